/*
 * Gives the treemap's chart widget an accessible interface with the Graphic role and no children.
 * Assistive technology therefore reads the chart area as one picture and never walks into what is
 * drawn over it.
 */
#include "chartviews/TreemapAccessible.h"

#include <QAccessibleWidget>

namespace plenwick {

namespace {

class TreemapChartAccessible final : public QAccessibleWidget {
public:
    explicit TreemapChartAccessible(QWidget* chart) : QAccessibleWidget(chart, QAccessible::Graphic) {}

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

} // namespace

QAccessibleInterface* makeTreemapChartAccessible(QWidget* chart) { return new TreemapChartAccessible(chart); }

} // namespace plenwick
