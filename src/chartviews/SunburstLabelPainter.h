#pragma once
// Draws the two-line label of an arc (name over size) where it fits, turned along or
// across the ring when it does not fit upright.

#include "charts/SunburstLayout.h"
#include "scanner/Color.h"

#include <QImage>
#include <QPointF>

#include <optional>
#include <vector>

class QPainter;
class QPaintDevice;

namespace plenwick {

// An arc as drawn: its fill and its place in points and angular fractions.
struct SunburstLabelArc {
    const SunburstArc* arc = nullptr;
    RGB fill;
    bool collected = false;
    double ri = 0, ro = 0, a0 = 0, a1 = 0;
};

struct SunburstPixels;

// A label laid out on its arc: its picture (name over size, or the name alone, with
// its shadow) centred on `anchor` and turned by `rotation`.
struct SunburstPlacedLabel {
    QImage image;
    QPointF anchor;      // points
    double rotation = 0; // radians, clockwise on screen; upright labels sit on the pixel grid
};

// The label of a node's arc or of the hidden space laid out for a picture of `scale`
// pixels per point whose fonts `device` measures; none when it fits nowhere or the
// ring is thinner than 16 points. The pictures of labels are drawn once and kept:
// GUI thread only.
std::optional<SunburstPlacedLabel> layOutSunburstLabel(const SunburstLabelArc& label, const QPointF& centre,
                                                       double scale, const QPaintDevice* device);

// Draws `labels` in order at `opacity` over rows [rowBegin, rowEnd) of `pixels`, a
// premultiplied ARGB32 picture at `scale` pixels per point (the scale they were laid out
// for). Any thread: rows drawn apart give the picture drawn at once.
void drawSunburstLabelRows(const SunburstPixels& pixels, int rowBegin, int rowEnd,
                           const std::vector<SunburstPlacedLabel>& labels, double scale, double opacity);

// Lays out and draws the label through `painter`.
void drawSunburstLabel(QPainter& painter, const SunburstLabelArc& label, const QPointF& centre);

} // namespace plenwick
