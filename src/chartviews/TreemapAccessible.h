#pragma once
// The treemap as assistive technology sees it: the chart area is one picture named
// after its focus ("Treemap of …"); the outline layer drawn over it stays hidden.

class QAccessibleInterface;
class QWidget;

namespace plenwick {

// The interface of the treemap's chart area; its name is the chart's accessible name.
QAccessibleInterface* makeTreemapChartAccessible(QWidget* chart);

} // namespace plenwick
