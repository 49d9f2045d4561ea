#pragma once
// A region to paint cut into bands of a few rows. Qt's raster engine hands a fill or
// a blit of many rows to its thread pool in parts and waits for them; for the thin
// frames and strips a pointer move repaints, waking those threads (and, on a busy
// machine, waiting for them to run) costs far more than the pixels. A band stays
// below the rows at which it does so, even where antialiased edges give a row
// several spans.

#include <QRect>
#include <QRegion>

#include <vector>

namespace plenwick {

inline constexpr int kPaintBandRows = 30;

// The rectangles of `region`, each cut into bands of at most `rows` rows, top first.
std::vector<QRect> paintBands(const QRegion& region, int rows = kPaintBandRows);

} // namespace plenwick
