#pragma once
// Draws one sunburst scene into an image: the filled arcs with the separators cut
// between them, stripes over collected items, dots over the hidden space, and the
// labels of the three inner rings. The same routine draws a scene zoomed, shifted by
// rings and faded, which is how the zoom transitions are made. Its fills are
// antialiased in every frame: they are our own (SunburstSectorRaster), where
// QPainter's smooth fills would take several frames' time. Everything is laid out
// first and then drawn in bands of rows on the pool, so that a frame of several
// layers is one pass over the picture.

#include "charts/SunburstScene.h"
#include "charts/SunburstTransition.h"
#include "chartviews/SunburstAppearance.h"
#include "chartviews/SunburstChartGeometry.h"

#include "charts/SunburstSectorRaster.h"
#include "chartviews/SunburstLabelPainter.h"

#include <QImage>
#include <QPainterPath>

#include <vector>

namespace plenwick {

struct SunburstDrawParams {
    SunburstChartGeometry geometry;
    SunburstAppearance appearance = SunburstAppearance::light;
    SunburstPass pass;   // the scene's place in the common frame and its opacities
    SunburstFrame frame; // the visible window of the common frame and the ring shift
    enum class Parts { all, fills, labels };
    Parts parts = Parts::all;
};

// Adds the outline of an arc between angular fractions a0 < a1 and radii ri < ro
// (points) around `centre`: a full ring when it covers the turn, closed through the
// centre when ri is 0.5 points or less. Fill with the odd-even rule.
void addSunburstArcShape(QPainterPath& path, const QPointF& centre, double a0, double a1, double ri, double ro);

// The outline of one arc at its own ring and angles.
QPainterPath sunburstArcPath(const SunburstArc& arc, const SunburstRingMetrics& metrics,
                             const SunburstChartGeometry& geometry);

// The fill of an arc's style: its colour moved towards the background by its dimming.
RGB sunburstFillColor(const SunburstArcStyle& style, const SunburstAppearance& appearance);

// A scene laid out for a picture: its arcs as sectors in the picture's pixels, the
// patterns over them and its labels. Laid out on the GUI thread (labels need fonts),
// then drawn a band of rows at a time on any threads, bands in any order.
class SunburstSceneDrawing {
public:
    // For a premultiplied ARGB32 picture like `image`, whose device pixel ratio maps
    // the points of `params` to its pixels.
    SunburstSceneDrawing(const QImage& image, const SunburstScene& scene, const SunburstDrawParams& params);

    // Draws rows [rowBegin, rowEnd) of `pixels`, the picture's pixels.
    void drawRows(const SunburstPixels& pixels, int rowBegin, int rowEnd) const;

private:
    double scale_ = 1;
    double opacity_ = 0;      // the fills' and patterns'
    double labelOpacity_ = 0; // the labels'
    std::vector<SunburstSector> sectors_, collected_, hidden_;
    QImage stripes_, dots_;
    QPointF stripesOrigin_, dotsOrigin_;
    std::vector<SunburstPlacedLabel> labels_;
};

// The pixels of a premultiplied ARGB32 image, for drawing on any thread.
SunburstPixels sunburstPixels(QImage& image);

// Draws over `image`, a premultiplied ARGB32 image (QImage::Format_ARGB32_Premultiplied)
// whose device pixel ratio maps the points of `params` to its pixels.
void drawSunburstScene(QImage& image, const SunburstScene& scene, const SunburstDrawParams& params);

} // namespace plenwick
