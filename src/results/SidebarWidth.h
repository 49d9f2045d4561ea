#pragma once
// How wide the results screen's sidebar (the outline) stands in a window of a given
// width. The width the user dragged it to holds; without one, the outline has its
// ideal width, and a window wider than the one that leaves the chart `chartShareFrom`
// shares what it has beyond that half and half between the outline and the chart.
// Either way a narrow window narrows the sidebar first, keeping `chartRoom` for the
// chart, down to the sidebar's minimum.

#include <optional>

namespace plenwick {

struct SidebarWidths {
    int minimum;
    int ideal;
    int maximum;
    int chartRoom;      // what a narrow window keeps for the chart
    int chartShareFrom; // the chart's width past which the outline shares the window's

    // `panes`: the split's width less its handle; `inspector`: the inspector column's
    // width with its handle, 0 when hidden; `chosen`: the user's width, if any.
    int fit(int panes, int inspector, std::optional<double> chosen) const;
};

} // namespace plenwick
