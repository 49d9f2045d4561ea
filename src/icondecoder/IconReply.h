#pragma once
// What the decoder writes on its standard output: a fixed header, the four bytes
// "PWI1" then the width and the height as 32-bit little-endian numbers, followed by
// width × height pixels of four bytes each (red, green, blue, alpha; the colours
// premultiplied by alpha), row by row, top first. Nothing else.

#include "icondecoder/IconFormat.h"

#include <QImage>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plenwick {

inline constexpr std::size_t iconReplyHeaderSize = 12;

// The decoder's exit status: a picture written; none (nothing decoded); a request it
// doesn't take; none of the files could be read (or the AppImage holds no icon).
inline constexpr int iconDecodedStatus = 0;
inline constexpr int iconUndecodedStatus = 1;
inline constexpr int iconRequestRefusedStatus = 2;
inline constexpr int iconNothingReadStatus = 3;

// The header and pixels of `image` (Format_ARGB32_Premultiplied).
std::string iconReply(const QImage& image);
// The size a header gives; none unless it is one and both sides lie in 1 … `bound`.
std::optional<PixelSize> iconReplySize(std::string_view header, PixelSize bound);

} // namespace plenwick
