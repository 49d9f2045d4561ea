/*
 * Identifies an icon format from leading bytes and reads image sizes from headers without decoding
 * anything. `iconFormatOf` checks the PNG and XPM signatures on the raw bytes, then looks for
 * markup. `pngHeaderSize` and `xpmHeaderSize` read only the header their format puts first, and
 * turn out-of-range numbers into none through `dimension`.
 */
#include "icondecoder/IconFormat.h"

#include <charconv>
#include <cstdint>

namespace plenwick {

namespace {

constexpr std::string_view pngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::string_view xpmSignature = "/* XPM */";
constexpr std::string_view utf8Mark = "\xef\xbb\xbf";

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    // Callers ensure that four bytes exist at `at`.
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// A dimension as the formats allow it: positive and within a signed int.
std::optional<int> dimension(std::uint64_t value) {
    // For example, 0x80000000 would turn negative as an int, so it is refused.
    if (value == 0 || value > 0x7fffffff) return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

std::optional<IconFormat> iconFormatOf(std::string_view bytes) {
    if (bytes.starts_with(pngSignature)) return IconFormat::png;
    if (bytes.starts_with(xpmSignature)) return IconFormat::xpm;
    // The byte-order mark is skipped only for the markup test; PNG and XPM are matched on the raw
    // bytes.
    if (bytes.starts_with(utf8Mark)) bytes.remove_prefix(utf8Mark.size());
    std::size_t at = 0;
    while (at < bytes.size() && isXmlSpace(bytes[at])) ++at;
    // Empty or all-white-space bytes are no format.
    if (at < bytes.size() && bytes[at] == '<') return IconFormat::svg;
    return std::nullopt;
}

std::optional<PixelSize> pngHeaderSize(std::string_view bytes) {
    // The signature, then the first chunk: length 13, type IHDR, width, height.
    if (!bytes.starts_with(pngSignature) || bytes.size() < 24) return std::nullopt;
    if (bigEndian32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") return std::nullopt;
    const auto width = dimension(bigEndian32(bytes, 16));
    const auto height = dimension(bigEndian32(bytes, 20));
    if (!width || !height) return std::nullopt;
    return PixelSize{*width, *height};
}

std::optional<PixelSize> xpmHeaderSize(std::string_view bytes) {
    if (!bytes.starts_with(xpmSignature)) return std::nullopt;
    // The values line is the first string after the array's opening brace.
    const std::size_t brace = bytes.find('{');
    if (brace == std::string_view::npos) return std::nullopt;
    const std::size_t open = bytes.find('"', brace);
    if (open == std::string_view::npos) return std::nullopt;
    const std::size_t close = bytes.find('"', open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view values = bytes.substr(open + 1, close - open - 1);
    std::uint64_t numbers[2] = {};
    const char* at = values.data();
    const char* const end = values.data() + values.size();
    // Only the first two numbers, width then height, are read; e.g. "48 32 16 1" gives 48 × 32,
    // and the rest of the line is ignored.
    for (std::uint64_t& number : numbers) {
        while (at < end && (*at == ' ' || *at == '\t')) ++at;
        // from_chars doesn't skip white space, which is why the loop above does. A sign, a
        // non-digit or a value beyond 64 bits fails.
        const auto [next, error] = std::from_chars(at, end, number);
        if (error != std::errc() || next == at) return std::nullopt;
        at = next;
    }
    const auto width = dimension(numbers[0]);
    const auto height = dimension(numbers[1]);
    if (!width || !height) return std::nullopt;
    return PixelSize{*width, *height};
}

} // namespace plenwick
