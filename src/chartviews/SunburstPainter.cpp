/*
 * Turns a sunburst scene into sectors in the picture's pixels, pattern tiles and placed labels,
 * then paints them band by band. The constructor maps each ring's arcs through the pass and the
 * visible window, drops those too thin to show, and files each sector under all fills and, where
 * it applies, under collected items or hidden space. drawRows paints one band from that stored
 * state, and drawSunburstScene lays out once and hands the bands to forEachSunburstBand. The path
 * helpers give the same arcs as outlines in points.
 */
#include "chartviews/SunburstPainter.h"

#include "chartviews/SunburstPatterns.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace plenwick {

namespace {

// Spans of at least this fraction are drawn as a whole ring, so a span that misses 1 only by
// rounding still closes.
constexpr double fullTurn = 0.99999;

QRectF circleRect(const QPointF& c, double r) { return {c.x() - r, c.y() - r, 2 * r, 2 * r}; }

} // namespace

void addSunburstArcShape(QPainterPath& path, const QPointF& c, double a0, double a1, double ri, double ro) {
    // Two concentric circles, which the odd-even rule fills as an annulus.
    if (a1 - a0 >= fullTurn) {
        path.addEllipse(c, ro, ro);
        if (ri > 0) path.addEllipse(c, ri, ri);
        return;
    }
    // Negative degrees run clockwise in Qt: a0 = 0.25 and a1 = 0.5 give a sweep of −90.
    const double sweep = -360.0 * (a1 - a0);
    const QRectF outer = circleRect(c, ro);
    path.arcMoveTo(outer, sunburstQtDegrees(a0));
    path.arcTo(outer, sunburstQtDegrees(a0), sweep);
    // The inner arc runs back from a1 to a0, which closes one loop; an inner radius of 0.5 or less
    // becomes a wedge to the centre.
    if (ri > 0.5)
        path.arcTo(circleRect(c, ri), sunburstQtDegrees(a1), -sweep);
    else
        path.lineTo(c);
    path.closeSubpath();
}

QPainterPath sunburstArcPath(const SunburstArc& arc, const SunburstRingMetrics& metrics,
                             const SunburstChartGeometry& geometry) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    addSunburstArcShape(path, geometry.centre, arc.start, arc.end, metrics.ringRadius(arc.ring) * geometry.radius,
                        metrics.ringRadius(arc.ring + 1) * geometry.radius);
    return path;
}

RGB sunburstFillColor(const SunburstArcStyle& style, const SunburstAppearance& appearance) {
    if (style.dim <= 0) return style.rgb;
    const RGB& b = appearance.background;
    const double d = style.dim;
    // Per channel: a dim of 0.25 over red 0.8 on a background of 0 gives 0.8 + 0.25·(0 − 0.8) =
    // 0.6.
    return {style.rgb.red + d * (b.red - style.rgb.red), style.rgb.green + d * (b.green - style.rgb.green),
            style.rgb.blue + d * (b.blue - style.rgb.blue)};
}

SunburstSceneDrawing::SunburstSceneDrawing(const QImage& image, const SunburstScene& scene,
                                           const SunburstDrawParams& params) {
    const SunburstPass& pass = params.pass;
    if (pass.opacity <= 0.001) return;
    const SunburstLayout& layout = *scene.layout;
    const SunburstRingMetrics& metrics = layout.metrics;
    const QPointF c = params.geometry.centre;
    const double R = params.geometry.radius;
    const double windowStart = params.frame.windowStart;
    // Floored so that the angle mapping never divides by zero.
    const double windowWidth = std::max(params.frame.windowEnd - windowStart, 1e-9);
    // Arcs are filled in the image's pixels.
    const double scale = image.devicePixelRatio();
    const double gap = params.geometry.separatorWidth() * scale;
    const double cx = c.x() * scale, cy = c.y() * scale;
    scale_ = scale;
    opacity_ = pass.opacity;

    const bool fills = params.parts != SunburstDrawParams::Parts::labels;
    const bool withLabels = pass.labelOpacity > 0.01 && params.parts != SunburstDrawParams::Parts::fills;
    for (std::size_t i = 0; i < layout.rings.size(); ++i) {
        // Depth is fractional: ring 0 with baseDepth 1 and ringShift 0.5 spans ringRadius(0.5) to
        // ringRadius(1.5).
        const double r = static_cast<double>(i) + pass.baseDepth - params.frame.ringShift;
        const double ri = metrics.ringRadius(r) * R;
        const double ro = metrics.ringRadius(r + 1) * R;
        if (ro - ri <= 0.25) continue;
        const auto& arcs = layout.rings[i];
        const auto& styles = scene.styles[i];
        for (std::size_t j = 0; j < arcs.size(); ++j) {
            const SunburstArc& arc = arcs[j];
            // Scene fractions go to the common frame and then into the window: start 0.5,
            // baseWidth 0.5, baseStart 0 and window [0.25, 0.5] give 0. Clamping cuts arcs at the
            // window's edges.
            const double a0 =
                std::clamp((arc.start * pass.baseWidth + pass.baseStart - windowStart) / windowWidth, 0.0, 1.0);
            const double a1 =
                std::clamp((arc.end * pass.baseWidth + pass.baseStart - windowStart) / windowWidth, 0.0, 1.0);
            // An arc squeezed below a third of a point across (the scene coming in or going
            // out of a zoom) shows nothing a smooth edge would not hide anyway.
            if (a1 - a0 <= 1e-5 || (a1 - a0) * 2 * std::numbers::pi * ro < 0.35) continue;
            const SunburstArcStyle& style = styles[j];
            const RGB fill = sunburstFillColor(style, params.appearance);
            if (fills) {
                const SunburstSector sector(cx, cy, a0, a1, ri * scale, ro * scale, gap, sunburstColor(fill).rgba());
                if (!sector.isEmpty()) {
                    sectors_.push_back(sector);
                    // Collected and hidden-space sectors are also copied to their own lists, so
                    // the patterns cover the same shapes as the fills.
                    if (style.collected) collected_.push_back(sector);
                    if (arc.isHiddenSpace) hidden_.push_back(sector);
                }
            }
            // Labels appear only in the first three rings of the layout, on arcs of at least 7
            // degrees that have a node or are the hidden space.
            if (withLabels && i <= 2 && (a1 - a0) * 360 >= 7 && (arc.node || arc.isHiddenSpace)) {
                if (auto placed = layOutSunburstLabel({&arc, fill, style.collected, ri, ro, a0, a1}, c, scale, &image))
                    labels_.push_back(std::move(*placed));
            }
        }
    }
    if (!labels_.empty()) labelOpacity_ = pass.opacity * pass.labelOpacity;

    // Stripes over collected items and dots over the hidden space, anchored at the chart.
    const bool dark = params.appearance.isDark;
    if (!collected_.empty()) {
        stripes_ = sunburstPatternTile(SunburstPattern::stripes, dark, scale);
        // Both origins are in pixels: the stripes' lies 2·(R + 6) points left of the centre, and
        // the dots' sits at the centre.
        stripesOrigin_ = QPointF(c.x() - 2 * (R + 6), c.y()) * scale;
    }
    if (!hidden_.empty()) {
        dots_ = sunburstPatternTile(SunburstPattern::dots, dark, scale);
        dotsOrigin_ = QPointF(cx, cy);
    }
}

void SunburstSceneDrawing::drawRows(const SunburstPixels& pixels, int rowBegin, int rowEnd) const {
    // The fills, then stripes over collected items and dots over the hidden space, then
    // the labels.
    for (const SunburstSector& sector : sectors_)
        if (sector.top() < rowEnd && sector.bottom() > rowBegin) sector.fill(pixels, rowBegin, rowEnd, opacity_);
    fillSunburstPatternRows(pixels, rowBegin, rowEnd, collected_, stripes_, stripesOrigin_, opacity_);
    fillSunburstPatternRows(pixels, rowBegin, rowEnd, hidden_, dots_, dotsOrigin_, opacity_);
    if (!labels_.empty()) drawSunburstLabelRows(pixels, rowBegin, rowEnd, labels_, scale_, labelOpacity_);
}

SunburstPixels sunburstPixels(QImage& image) {
    // The stride is counted in 32-bit pixels of four bytes each.
    return {reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
            static_cast<std::ptrdiff_t>(image.bytesPerLine() / 4)};
}

void drawSunburstScene(QImage& image, const SunburstScene& scene, const SunburstDrawParams& params) {
    // Laid out once here, after which every band is drawn from the same read-only drawing.
    const SunburstSceneDrawing drawing(image, scene, params);
    const SunburstPixels pixels = sunburstPixels(image);
    forEachSunburstBand(pixels, [&](int top, int bottom) { drawing.drawRows(pixels, top, bottom); });
}

} // namespace plenwick
