/*
 * Makes one-period tiles of the stripe and dot patterns, and lays a tile over the pixels that a
 * set of sectors covers in one band of rows. A tile is drawn once with QPainter at its rounded
 * pixel size and kept in a static map. The fill rasterizes the sectors into a coverage mask over
 * the band's bounding box, then blends tile pixels into the picture, weighted by coverage and
 * opacity. Tile positions come from a fixed origin, so separate shapes and bands sample one grid.
 */
#include "chartviews/SunburstPatterns.h"

#include "charts/SunburstSectorRaster.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace plenwick {

namespace {

QSizeF pitchOf(SunburstPattern pattern) { return pattern == SunburstPattern::stripes ? QSizeF(6, 6) : QSizeF(5, 10); }

} // namespace

const QImage& sunburstPatternTile(SunburstPattern pattern, bool dark, double scale) {
    static std::map<std::tuple<SunburstPattern, bool, int>, QImage> tiles;
    const QSizeF pitch = pitchOf(pattern);
    // Rounded to whole pixels, at least one: a scale of 1.5 gives stripes of 9×9 and dots of 8×15.
    const QSize pixels(std::max(1, qRound(pitch.width() * scale)), std::max(1, qRound(pitch.height() * scale)));
    // A miss inserts a null image, which is filled in below; a 9×9 tile is keyed as 90009.
    QImage& image = tiles[{pattern, dark, pixels.width() * 10000 + pixels.height()}];
    if (!image.isNull()) return image;
    image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps points onto the rounded size, so one period fills the tile exactly and it repeats
    // without seams.
    p.scale(pixels.width() / pitch.width(), pixels.height() / pitch.height());
    if (pattern == SunburstPattern::stripes) {
        // Lines where x + y is a multiple of the pitch; three cover the tile's corners.
        p.setPen(QPen(dark ? QColor::fromRgbF(0, 0, 0, 0.32f) : QColor::fromRgbF(1, 1, 1, 0.75f), 1.6, Qt::SolidLine,
                      Qt::FlatCap));
        // Each segment keeps x + y = k and overshoots the tile, so its flat caps fall outside it.
        for (double k : {0.0, 6.0, 12.0}) p.drawLine(QPointF(k + 6, -6), QPointF(k - 12, 12));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(dark ? QColor::fromRgbF(1, 1, 1, 0.16f) : QColor::fromRgbF(0, 0, 0, 0.16f));
        const double r = 1.7 / 2;
        for (QPointF dot : {QPointF(0, 0), QPointF(5, 0), QPointF(0, 10), QPointF(5, 10), QPointF(2.5, 5)})
            p.drawEllipse(dot, r, r);
    }
    return image;
}

void fillSunburstPatternRows(const SunburstPixels& pixels, int rowBegin, int rowEnd,
                             const std::vector<SunburstSector>& shapes, const QImage& tile, const QPointF& origin,
                             double opacity) {
    // The test on opacity also rejects NaN.
    if (shapes.empty() || !(opacity > 0) || tile.isNull()) return;
    // The shapes' coverage of these rows into a mask, then the pattern laid over the
    // picture through it.
    QRect box;
    // Sector right and bottom are exclusive, hence the − 1 for QRect's inclusive corners.
    for (const SunburstSector& shape : shapes)
        box |= QRect(QPoint(shape.left(), shape.top()), QPoint(shape.right() - 1, shape.bottom() - 1));
    box &= QRect(pixels.left, pixels.top, pixels.width, pixels.height);
    box &= QRect(box.left(), rowBegin, box.width(), rowEnd - rowBegin);
    if (box.isEmpty()) return;
    std::vector<std::uint32_t> mask(static_cast<std::size_t>(box.width()) * static_cast<std::size_t>(box.height()), 0);
    // The mask shares the picture's coordinates, and its alpha holds each pixel's coverage.
    const SunburstPixels masked{mask.data(), box.width(), box.height(), box.width(), box.x(), box.y()};
    for (const SunburstSector& shape : shapes)
        if (shape.top() <= box.bottom() && shape.bottom() > box.top()) shape.fill(masked, box.top(), box.bottom() + 1);

    const int tw = tile.width(), th = tile.height();
    // Non-negative modulo: wrap(−3, 6) = 3.
    auto wrap = [](int v, int n) { return ((v % n) + n) % n; };
    const int ox = static_cast<int>(std::floor(origin.x())), oy = static_cast<int>(std::floor(origin.y()));
    const auto weight = static_cast<std::uint32_t>(std::min(opacity, 1.0) * 255 + 0.5);
    const auto* tileBits = reinterpret_cast<const quint32*>(tile.constBits());
    const std::ptrdiff_t tileStride = tile.bytesPerLine() / 4;
    for (int y = 0; y < box.height(); ++y) {
        const std::uint32_t* m = mask.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(box.width());
        std::uint32_t* d = pixels.bits + static_cast<std::ptrdiff_t>(box.y() + y - pixels.top) * pixels.stride +
                           (box.x() - pixels.left);
        const quint32* t = tileBits + wrap(box.y() + y - oy, th) * tileStride;
        int tx = wrap(box.x() - ox, tw);
        for (int x = 0; x < box.width(); ++x, tx = tx + 1 == tw ? 0 : tx + 1) {
            std::uint32_t coverage = m[x] >> 24;
            if (!coverage) continue;
            // Rounded product: coverage 255 at weight 128 gives (32640 + 127) / 255 = 128.
            if (weight < 255) coverage = (coverage * weight + 127) / 255;
            d[x] = sunburstBlendPixel(sunburstScalePixel(t[tx], coverage), d[x]);
        }
    }
}

} // namespace plenwick
