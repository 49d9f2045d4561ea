/*
 * Fits the sidebar into the width the panes leave beside the inspector, taking it from the sidebar
 * before the chart's room.
 */
#include "results/SidebarWidth.h"

#include <algorithm>
#include <cmath>

namespace plenwick {

int SidebarWidths::fit(int panes, int inspector, std::optional<double> chosen) const {
    const int rest = panes - inspector; // the sidebar's and the chart's
    int wanted = ideal;
    if (chosen) {
        wanted = static_cast<int>(std::lround(std::clamp(*chosen, double(minimum), double(maximum))));
    } else if (const int extra = rest - ideal - chartShareFrom; extra > 0) {
        wanted = std::min(maximum, ideal + extra / 2);
    }
    // std::max keeps the upper bound at or above minimum, as std::clamp needs; e.g. rest 450,
    // chartRoom 300, minimum 200, wanted 250 gives 200.
    return std::clamp(rest - chartRoom, minimum, std::max(minimum, wanted));
}

} // namespace plenwick
