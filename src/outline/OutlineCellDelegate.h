#pragma once
// Paints the outline's cells: the name with its icon, badge, detail line and
// collected mark; the right-aligned size, item count and date; the share bar with
// its percentage. Everything shown comes from OutlineCellContent; this only paints.

#include "outline/OutlineTextCache.h"

#include <QStyledItemDelegate>

namespace plenwick {

class OutlineTableCoordinator;

class OutlineCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    OutlineCellDelegate(const OutlineTableCoordinator& coordinator, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // What the cell of `index` shows as text: the name, the size, the share's
    // percentage ("—" when it has none), the item count or the date.
    QString cellText(const QModelIndex& index) const;
    // What the collected marks of the row of `index` say ("In the Collector", "Inside
    // a collected folder"); empty when it is not collected.
    QString collectedText(const QModelIndex& index) const;
    // The second line of a flat-list row (the folders it lies in); empty in the tree.
    QString detailText(const QModelIndex& index) const;

private:
    const OutlineTableCoordinator& coordinator_;
    mutable OutlineTextCache texts_;  // what painting keeps between paints
};

} // namespace plenwick
