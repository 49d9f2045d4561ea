#pragma once
// Decoding an icon file that anybody may have written (a download's, an autostart
// entry's): only an image whose header gives a size an icon has is decoded, scaled to
// the side it is shown at as it is read, and a drawing only uncompressed and small,
// so that no file costs more than a few MB and milliseconds however it is built.

#include <QImage>

#include <cstddef>
#include <optional>
#include <string>

namespace plenwick {

// Largest side of a raster image decoded, by its header; a larger one counts as none.
inline constexpr int maxIconSourceSide = 2048;
// Largest drawing (SVG) decoded; a compressed one is never decoded.
inline constexpr std::size_t maxIconDrawingSize = 2 * 1024 * 1024;

// The image in an icon file's bytes, no larger than `side` × `side`; nothing when it
// can't be read, is larger than maxIconSourceSide, doesn't give its size in its
// header, or is a drawing that is compressed or over maxIconDrawingSize. Any thread.
std::optional<QImage> decodeIconImage(const std::string& bytes, int side);

} // namespace plenwick
