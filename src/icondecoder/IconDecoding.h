#pragma once
// Decoding one icon file's bytes, as the decoder program does it under its limits:
// PNG and XPM only when their header gives a side of at most maxReadImageSide, an
// SVG only when it is no larger than maxIconDrawingSize and self-contained; the
// picture fitted into the size asked for.

#include "icondecoder/IconFormat.h"

#include <QImage>

#include <optional>
#include <string_view>

namespace plenwick {

// The picture fitted into `bound` (its aspect kept): a raster image never enlarged, a
// drawing drawn as large as fits. Format_ARGB32_Premultiplied. None when the bytes are
// no icon this takes. Needs a QGuiApplication when the drawing holds text.
std::optional<QImage> decodeIcon(std::string_view bytes, PixelSize bound);

} // namespace plenwick
