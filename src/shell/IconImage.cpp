#include "shell/IconImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace plenwick {

namespace {
bool isGzip(const std::string& bytes) { return bytes.size() >= 2 && bytes[0] == '\x1f' && bytes[1] == '\x8b'; }
} // namespace

std::optional<QImage> decodeIconImage(const std::string& bytes, int side) {
    // A compressed drawing could inflate without end.
    if (isGzip(bytes)) return std::nullopt;
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead()) return std::nullopt;
    const bool drawing = reader.format().startsWith("svg");
    if (drawing && bytes.size() > maxIconDrawingSize) return std::nullopt;
    // The size its header gives, before anything is decoded: a raster image costs its
    // pixels' worth of work even when scaled as it is read, so an oversized one (or one
    // that doesn't say) is refused; a drawing is drawn at the icon's size whatever it
    // declares.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return std::nullopt;
    if (!drawing && (size.width() > maxIconSourceSide || size.height() > maxIconSourceSide)) return std::nullopt;
    if (size.width() > side || size.height() > side)
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    // A reader that ignores the scaled size still hands over no more than the side.
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace plenwick
