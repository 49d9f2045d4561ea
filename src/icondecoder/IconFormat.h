#pragma once
// What kind of picture a file's bytes hold, told by their first bytes alone: only the
// three formats icon themes ship, PNG, XPM and SVG, are icons. Anything else (JPEG,
// ICO, BMP, GIF, a compressed drawing, …) is none, whatever the file's name says.

#include <optional>
#include <string_view>

namespace plenwick {

enum class IconFormat { png, xpm, svg };

// By signature: PNG's eight bytes; "/* XPM */" at the start; for a drawing, markup
// (a "<" after an optional UTF-8 byte-order mark and white space), which the drawing's
// own check then reads as SVG or not.
std::optional<IconFormat> iconFormatOf(std::string_view bytes);

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// The size a PNG's header chunk gives; none when the bytes hold no sound header.
std::optional<PixelSize> pngHeaderSize(std::string_view bytes);
// The size an XPM's values line (its first string) gives; none when it gives none.
std::optional<PixelSize> xpmHeaderSize(std::string_view bytes);

} // namespace plenwick
