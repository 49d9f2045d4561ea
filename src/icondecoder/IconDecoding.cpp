/*
 * Decodes one icon file's bytes into an image that fits a bound. `decodeIcon` refuses an empty
 * bound, identifies the format by signature and dispatches. A raster image has its header size
 * checked before Qt reads it. It is then decoded, fitted with fittedSize, and shrunk by the box
 * filter, which pulls source rows through `premultipliedRow`. A drawing must pass the size limit
 * and scrutinizeSvg first. It is then rendered into a transparent image of the fitted size.
 */
#include "icondecoder/IconDecoding.h"

#include "icondecoder/IconBounds.h"
#include "icondecoder/IconScaling.h"
#include "icondecoder/SvgScrutiny.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plenwick {

namespace {

// Source row `y` of `image` as premultiplied 0xAARRGGBB words, read in place: a
// conversion of the whole image would be a second copy and may start threads.
void premultipliedRow(const QImage& image, int y, std::uint32_t* out) {
    const int width = image.width();
    const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    // Direct paths cover the 32-bit formats; any other format goes through pixel() one pixel at a
    // time.
    switch (image.format()) {
    case QImage::Format_ARGB32_Premultiplied:
        std::memcpy(out, line, static_cast<std::size_t>(width) * sizeof(std::uint32_t));
        return;
    case QImage::Format_RGB32:
        // The top byte of RGB32 isn't alpha, so it is forced opaque.
        for (int x = 0; x < width; ++x) out[x] = line[x] | 0xff000000u;
        return;
    case QImage::Format_ARGB32:
        for (int x = 0; x < width; ++x) out[x] = qPremultiply(line[x]);
        return;
    default:
        for (int x = 0; x < width; ++x) out[x] = qPremultiply(image.pixel(x, y));
        return;
    }
}

std::optional<QImage> decodeRaster(std::string_view bytes, IconFormat format, PixelSize bound) {
    const std::optional<PixelSize> size = format == IconFormat::png ? pngHeaderSize(bytes) : xpmHeaderSize(bytes);
    // The header's sides are checked before Qt decodes, so a huge declared image is refused before
    // any allocation.
    if (!size || size->width > maxReadImageSide || size->height > maxReadImageSide) return std::nullopt;
    // No copy is made: `bytes` outlives the buffer and the reader, which both end with this
    // function.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format == IconFormat::png ? "png" : "xpm");
    // Orientation metadata isn't applied, so the decoded sides are the ones checked against the
    // header.
    reader.setAutoTransform(false);
    const QImage source = reader.read();
    // Checked again, because the decoded size can differ from what the header said.
    if (source.isNull() || source.width() > maxReadImageSide || source.height() > maxReadImageSide) return std::nullopt;
    const FittedSize target = fittedSize(source.width(), source.height(), bound.width, bound.height);
    const ScaledPixels scaled = scaleDown(source.width(), source.height(), target,
                                          [&source](int y, std::uint32_t* out) { premultipliedRow(source, y, out); });
    // ScaledPixels' 0xAARRGGBB premultiplied words are this format's pixel layout, so rows copy
    // unchanged.
    QImage image(scaled.width, scaled.height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    for (int y = 0; y < scaled.height; ++y)
        std::memcpy(image.scanLine(y), scaled.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(scaled.width),
                    static_cast<std::size_t>(scaled.width) * sizeof(std::uint32_t));
    return image;
}

std::optional<QImage> decodeDrawing(std::string_view bytes, PixelSize bound) {
    if (bytes.size() > maxIconDrawingSize || scrutinizeSvg(bytes) != SvgVerdict::drawable) return std::nullopt;
    QSvgRenderer renderer(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!renderer.isValid()) return std::nullopt;
    // What it declares only gives the aspect: a drawing is as sharp at any size.
    QSizeF declared = renderer.defaultSize();
    // The size falls back from the declared default size to the viewBox, and then to the bound
    // itself.
    if (declared.isEmpty()) declared = renderer.viewBoxF().size();
    if (declared.isEmpty() || !std::isfinite(declared.width()) || !std::isfinite(declared.height()))
        declared = QSizeF(bound.width, bound.height);
    // For example, 48 × 32 fitted into 64 × 64 gives 64 × 42.67, which rounds to 64 × 43.
    const QSizeF fitted = declared.scaled(QSizeF(bound.width, bound.height), Qt::KeepAspectRatio);
    // Clamping keeps each side at least 1 and within the bound despite rounding.
    const int width = std::clamp(static_cast<int>(std::lround(fitted.width())), 1, bound.width);
    const int height = std::clamp(static_cast<int>(std::lround(fitted.height())), 1, bound.height);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    // Area the drawing leaves unpainted stays alpha 0 rather than uninitialised memory.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, width, height));
    // Painting is finished before the image is handed back.
    painter.end();
    return image;
}

} // namespace

std::optional<QImage> decodeIcon(std::string_view bytes, PixelSize bound) {
    if (bound.width < 1 || bound.height < 1) return std::nullopt;
    const std::optional<IconFormat> format = iconFormatOf(bytes);
    if (!format) return std::nullopt;
    if (*format == IconFormat::svg) return decodeDrawing(bytes, bound);
    return decodeRaster(bytes, *format, bound);
}

} // namespace plenwick
