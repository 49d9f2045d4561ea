#pragma once
// The two patterns drawn over arcs: white (light) or black (dark) stripes over
// collected items, and a grid of dots over the hidden space. Both are anchored at
// the chart, so they line up across neighbouring arcs and stay put between paints.

#include <QPointF>

#include <vector>

class QImage;

namespace plenwick {

class SunburstSector;
struct SunburstPixels;

enum class SunburstPattern {
    stripes, // 1.6 points wide, 6 points apart, lower left to upper right
    dots,    // 1.7 points across, rows 5 points apart, every other row moved by 2.5
};

// One period of the pattern in the appearance's colour at `scale` pixels per point,
// drawn once and kept. GUI thread only.
const QImage& sunburstPatternTile(SunburstPattern pattern, bool dark, double scale);

// Covers `shapes` with `tile` (a period of a pattern) at `opacity` in rows
// [rowBegin, rowEnd) of `pixels`, premultiplied: the shapes are sectors in its pixels
// and the pattern's grid passes through `origin` (in its pixels too). Any thread: rows
// drawn apart give the picture drawn at once.
void fillSunburstPatternRows(const SunburstPixels& pixels, int rowBegin, int rowEnd,
                             const std::vector<SunburstSector>& shapes, const QImage& tile, const QPointF& origin,
                             double opacity);

} // namespace plenwick
