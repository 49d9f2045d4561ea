#pragma once
// The sunburst's drawing times on a loaded state, for plenwick-ui-bench.

#include <string>

namespace plenwick {

class AppState;

// Key=value figures, each a typical (median) frame as NAME_ms and the slowest as
// NAME_max_ms, each frame its best of `runs`:
//   sunburst_paint          a full repaint of the focus at 1280×820 and 1×
//   sunburst_frame          every frame of the transitions below, as they play: the
//                           frame of the change, the moving frames at 60 a second, and
//                           the frame they settle in
//   sunburst_zoom_in, sunburst_zoom_out, sunburst_crossfade
//                           the same for a zoom into the largest folder, the zoom back
//                           out, and a crossfade to another colour mode
//   sunburst_hover          a hover change set in the state
//   sunburst_pointer_hover  the same hover change by the pointer moving between two arcs
// Leaves the focus and colour mode as they were.
std::string sunburstFigures(AppState& state, int runs = 3);

} // namespace plenwick
