/*
 * Writes and checks the reply header the decoder and its client share. `iconReply`, on the
 * decoder's side, writes the mark, the two sides and every pixel. `iconReplySize`, on the client's
 * side, accepts a header only when its sides fit the bound that was asked for, before any pixel
 * buffer is allocated.
 */
#include "icondecoder/IconReply.h"

#include <cstdint>

namespace plenwick {

namespace {

constexpr std::string_view replyMark = "PWI1";

void putLittleEndian(std::string& out, std::uint32_t value) {
    // Lowest byte first: for example, 48 is written as 30 00 00 00.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

std::uint32_t littleEndian(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

} // namespace

std::string iconReply(const QImage& image) {
    std::string out(replyMark);
    putLittleEndian(out, static_cast<std::uint32_t>(image.width()));
    putLittleEndian(out, static_cast<std::uint32_t>(image.height()));
    out.reserve(out.size() + static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()) * 4);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Reading each pixel as a 32-bit word and shifting makes the R, G, B, A output
            // independent of the machine's byte order.
            const std::uint32_t pixel = line[x];
            out += static_cast<char>((pixel >> 16) & 0xff);
            out += static_cast<char>((pixel >> 8) & 0xff);
            out += static_cast<char>(pixel & 0xff);
            out += static_cast<char>(pixel >> 24);
        }
    }
    return out;
}

std::optional<PixelSize> iconReplySize(std::string_view header, PixelSize bound) {
    if (header.size() != iconReplyHeaderSize || !header.starts_with(replyMark)) return std::nullopt;
    const std::uint32_t width = littleEndian(header, 4), height = littleEndian(header, 8);
    // The comparison is unsigned, so a huge width such as 0xffffffff is refused rather than cast
    // to a negative int.
    if (width < 1 || height < 1 || width > std::uint32_t(bound.width) || height > std::uint32_t(bound.height))
        return std::nullopt;
    return PixelSize{static_cast<int>(width), static_cast<int>(height)};
}

} // namespace plenwick
