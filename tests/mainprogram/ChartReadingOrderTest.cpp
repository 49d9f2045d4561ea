// The chart as assistive technologies find it in the real window: switched, the new
// chart is read where the old one was, above the collector's bar.
#include "ResultsWindowFixture.h"

#include <QAccessible>

namespace plenwick::test {
namespace {

TEST_F(ResultsWindowTest, ASwitchedChartIsReadInTheOldOnesPlace) {
    scan(makeFiles({{"a.bin", 9000}, {"b.txt", 10}}));
    QWidget* column = results()->chart()->parentWidget();
    QAccessibleInterface* parent = QAccessible::queryAccessibleInterface(column);
    ASSERT_TRUE(parent);
    auto indexOf = [&](QWidget* widget) { return parent->indexOfChild(QAccessible::queryAccessibleInterface(widget)); };
    const int place = indexOf(results()->chart());
    ASSERT_GE(place, 0);
    ASSERT_LT(place, indexOf(results()->collectorBar()));
    for (Visualization each : {Visualization::treemap, Visualization::sunburst}) {
        state().setVisualization(each);
        settle();
        EXPECT_EQ(indexOf(results()->chart()), place);
        EXPECT_LT(indexOf(results()->chart()), indexOf(results()->collectorBar()));
    }
}

} // namespace
} // namespace plenwick::test
