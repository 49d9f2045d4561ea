#include "chartviews/SunburstArcsRenderer.h"

#include "chartviews/SunburstPainter.h"

#include <QPainter>

#include <optional>

namespace plenwick {

namespace {

using Parts = SunburstDrawParams::Parts;

// The premultiplied background colour.
std::uint32_t backgroundPixel(const SunburstAppearance& appearance) {
    return qPremultiply(sunburstColor(appearance.background).rgba());
}

// Rows [top, bottom) of a premultiplied picture as an image of their own on its pixels.
QImage rowsOf(const SunburstPixels& pixels, int top, int bottom) {
    return QImage(reinterpret_cast<uchar*>(pixels.bits + static_cast<std::ptrdiff_t>(top - pixels.top) * pixels.stride),
                  pixels.width, bottom - top, static_cast<qsizetype>(pixels.stride * 4),
                  QImage::Format_ARGB32_Premultiplied);
}

// Lays rows [top, bottom) of `source` over the same rows of `pixels` at `opacity`, as
// QPainter blends images (a band of rows apart from the others, on any thread).
void blendRows(const SunburstPixels& pixels, const SunburstPixels& source, int top, int bottom, double opacity) {
    QImage target = rowsOf(pixels, top, bottom);
    const QImage from = rowsOf(source, top, bottom);
    QPainter painter(&target);
    painter.setOpacity(opacity);
    painter.drawImage(QPointF(0, 0), from);
}

} // namespace

void SunburstArcsRenderer::release() {
    oldFills_ = newFills_ = QImage();
    crossfadeKey_ = {};
}

void SunburstArcsRenderer::render(QImage& image, const SunburstScene& scene, const SunburstTransition* transition,
                                  double progress, const SunburstChartGeometry& geometry,
                                  const SunburstAppearance& appearance) {
    const std::uint32_t background = backgroundPixel(appearance);
    const SunburstPixels pixels = sunburstPixels(image);
    // Each frame is laid out first, then drawn in one pass of bands over the picture:
    // the background, then each scene's layers in order.
    if (!transition || progress >= 1) {
        const SunburstSceneDrawing drawing(image, scene, {geometry, appearance, {}, {}});
        forEachSunburstBand(pixels, [&](int top, int bottom) {
            fillSunburstRows(pixels, top, bottom, background);
            drawing.drawRows(pixels, top, bottom);
        });
        return;
    }
    const SunburstFrame frame = transition->frame(progress);
    const SunburstPass oldPass = transition->oldPass(progress), newPass = transition->newPass(progress);

    if (transition->kind == SunburstTransition::Kind::crossfade) {
        // Nothing moves: each scene's fills are drawn once and faded as images.
        // Each is drawn when it first shows, so the first frames draw one scene each.
        const CrossfadeKey key{transition->id, image.size(), image.devicePixelRatio(), appearance};
        if (!(key == crossfadeKey_)) {
            crossfadeKey_ = key;
            oldFills_ = newFills_ = QImage();
        }
        struct Layer {
            std::optional<SunburstPixels> fills;
            std::optional<SunburstSceneDrawing> newFills; // the fills, drawn in this pass
            std::optional<SunburstSceneDrawing> labels;
            double opacity = 0;
        };
        auto layer = [&](const SunburstScene* drawn, QImage& fills, const SunburstPass& pass) {
            Layer out;
            if (!drawn || pass.opacity <= 0.001) return out;
            if (fills.isNull()) {
                fills = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
                fills.setDevicePixelRatio(image.devicePixelRatio());
                out.newFills.emplace(fills, *drawn, SunburstDrawParams{geometry, appearance, {}, {}, Parts::fills});
            }
            out.fills = sunburstPixels(fills);
            out.labels.emplace(image, *drawn,
                               SunburstDrawParams{geometry, appearance, {0, 1, 0, pass.opacity, pass.labelOpacity}, {},
                                                  Parts::labels});
            out.opacity = pass.opacity;
            return out;
        };
        const Layer layers[] = {layer(transition->from.get(), oldFills_, oldPass), layer(&scene, newFills_, newPass)};
        forEachSunburstBand(pixels, [&](int top, int bottom) {
            fillSunburstRows(pixels, top, bottom, background);
            for (const Layer& shown : layers) {
                if (!shown.fills) continue;
                if (shown.newFills) {
                    // The scene's first frame: its fills, kept for the frames after.
                    fillSunburstRows(*shown.fills, top, bottom, 0);
                    shown.newFills->drawRows(*shown.fills, top, bottom);
                }
                blendRows(pixels, *shown.fills, top, bottom, shown.opacity);
                shown.labels->drawRows(pixels, top, bottom);
            }
        });
        return;
    }

    // A zoom: every frame draws both scenes anew, each at its opacity.
    std::optional<SunburstSceneDrawing> before;
    if (transition->from) before.emplace(image, *transition->from, SunburstDrawParams{geometry, appearance, oldPass, frame});
    const SunburstSceneDrawing after(image, scene, {geometry, appearance, newPass, frame});
    forEachSunburstBand(pixels, [&](int top, int bottom) {
        fillSunburstRows(pixels, top, bottom, background);
        if (before) before->drawRows(pixels, top, bottom);
        after.drawRows(pixels, top, bottom);
    });
}

} // namespace plenwick
