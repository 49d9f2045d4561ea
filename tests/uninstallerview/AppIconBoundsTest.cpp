// Icons a download carries, built to cost: each is read in a forked child under an
// address-space cap, within the bounds of any one app file.

#include "uninstallerview/AppPicture.h"

#include "shell/IconImage.h"

#include "common/AppImageFixture.h"
#include "common/ResourceLimits.h"
#include "common/TestSupport.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>

using namespace plenwick;
using namespace plenwick::test;

namespace {

void put32(std::string& out, std::uint32_t value, bool bigEndian) {
    for (int i = 0; i < 4; ++i) {
        const int shift = bigEndian ? 24 - 8 * i : 8 * i;
        out += static_cast<char>((value >> shift) & 0xff);
    }
}

void put16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>(value >> 8);
}

std::uint32_t crc32(const std::string& bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (const char byte : bytes) c = table[(c ^ static_cast<unsigned char>(byte)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

std::string pngChunk(const std::string& type, const std::string& data) {
    std::string out;
    put32(out, static_cast<std::uint32_t>(data.size()), true);
    out += type + data;
    put32(out, crc32(type + data), true);
    return out;
}

// Bits written first to last, each field from its lowest bit, as deflate packs them.
class BitWriter {
public:
    void put(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) bit((value >> i) & 1);
    }
    // A Huffman code, from its highest bit.
    void code(std::uint32_t value, int length) {
        for (int i = length - 1; i >= 0; --i) bit((value >> i) & 1);
    }
    void zeros(std::uint64_t count) { at_ += count; }
    std::string bytes() const {
        std::string out = bytes_;
        out.resize((at_ + 7) / 8, '\0');
        return out;
    }

private:
    void bit(std::uint32_t b) {
        if (bytes_.size() <= at_ / 8) bytes_.resize(at_ / 8 + 1, '\0');
        if (b) bytes_[at_ / 8] = static_cast<char>(bytes_[at_ / 8] | (1 << (at_ % 8)));
        ++at_;
    }
    std::string bytes_;
    std::uint64_t at_ = 0;
};

// A zlib stream of `size` zero bytes in one dynamic block whose codes make each
// 258-byte repeat two bits: as small as the format allows, written at once.
std::string zeroStream(std::uint64_t size) {
    BitWriter w;
    w.put(1, 1); // the last block
    w.put(2, 2); // dynamic codes
    w.put(286 - 257, 5);
    w.put(0, 5);           // one distance code
    w.put(18 - 4, 4);      // code length codes given, in their order:
    for (const int length : {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2}) w.put(length, 3);
    // Code lengths, coded as 18 → 0, 1 → 10, 2 → 11: literal 0 and the end 2 bits,
    // length 258 (code 285) 1 bit, distance 1 1 bit.
    const auto zerosRun = [&](int count) { w.code(0, 1); w.put(count - 11, 7); };
    w.code(3, 2);
    zerosRun(138);
    zerosRun(117);
    w.code(3, 2);
    zerosRun(28);
    w.code(2, 2);
    w.code(2, 2);
    // Literal 0 is 10, the end 11, length 258 is 0 and distance 1 is 0.
    w.code(2, 2);
    const std::uint64_t repeats = (size - 1) / 258;
    w.zeros(2 * repeats);
    for (std::uint64_t i = 1 + repeats * 258; i < size; ++i) w.code(2, 2);
    w.code(3, 2);
    std::string out = std::string("\x78\x9c", 2) + w.bytes();
    put32(out, static_cast<std::uint32_t>((size % 65521) << 16 | 1), true); // Adler-32 of zeros
    return out;
}

// A transparent PNG of side × side pixels, all of them there: a few MB that decode to
// side² pixels.
std::string hugePng(int side) {
    std::string header;
    put32(header, static_cast<std::uint32_t>(side), true);
    put32(header, static_cast<std::uint32_t>(side), true);
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter, no interlace
    const std::uint64_t rows = static_cast<std::uint64_t>(side) * (1 + 4 * static_cast<std::uint64_t>(side));
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zeroStream(rows)) +
           pngChunk("IEND", {});
}

// A run-length BMP of side × side 8-bit pixels whose data ends at once: a kilobyte
// whose reader makes room for all of them.
std::string rleBmp(int side) {
    std::string info;
    put32(info, 40, false);
    put32(info, static_cast<std::uint32_t>(side), false);
    put32(info, static_cast<std::uint32_t>(side), false);
    put16(info, 1);
    put16(info, 8);
    put32(info, 1, false); // BI_RLE8
    put32(info, 2, false);
    put32(info, 2835, false);
    put32(info, 2835, false);
    put32(info, 256, false);
    put32(info, 0, false);
    const std::string palette(256 * 4, '\0');
    const std::string data("\x00\x01", 2); // the end of the bitmap
    std::string file = "BM";
    put32(file, static_cast<std::uint32_t>(14 + info.size() + palette.size() + data.size()), false);
    put32(file, 0, false);
    put32(file, static_cast<std::uint32_t>(14 + info.size() + palette.size()), false);
    return file + info + palette + data;
}

std::string pngOf(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::string entry(const std::string& icon) {
    return "[Desktop Entry]\nType=Application\nName=Bomb\nExec=bomb\nIcon=" + icon + "\n";
}

// What decoding gave, as a word: "none" or the image's size.
std::string outcome(const std::optional<QImage>& image) {
    if (!image) return "none";
    return std::to_string(image->width()) + "x" + std::to_string(image->height());
}

} // namespace

TEST(AppIconBounds, ImagesLargerThanTheirHeadersAllowAreNeverDecoded) {
    // Small ones of the same making are sound images.
    EXPECT_EQ(outcome(decodeIconImage(hugePng(64), maxIconSide)), "64x64");
    EXPECT_EQ(outcome(decodeIconImage(rleBmp(64), maxIconSide)), "64x64");
    const std::string png = hugePng(30000);
    const std::string bmp = rleBmp(5000);
    EXPECT_EQ(withinLimits([&] { return outcome(decodeIconImage(png, maxIconSide)); }, appFileBounds), "none");
    EXPECT_EQ(withinLimits([&] { return outcome(decodeIconImage(bmp, maxIconSide)); }, appFileBounds), "none");

    // As a download carries them: an AppImage's .DirIcon, an app folder's icon file.
    TempFolder dir;
    writeFile(dir / "Bomb.AppImage",
              appImage({ImageNode::file("bomb.desktop", entry("bomb")), ImageNode::file(".DirIcon", png)}));
    std::filesystem::create_directories(dir / "Bomb");
    writeProgram(dir / "Bomb/bomb");
    writeFile(dir / "Bomb/bomb.desktop", entry("bomb-icon"));
    writeFile(dir / "Bomb/bomb-icon.png", png);
    std::filesystem::create_directories(dir / "Rle");
    writeProgram(dir / "Rle/bomb");
    writeFile(dir / "Rle/bomb.desktop", entry("bomb-icon"));
    writeFile(dir / "Rle/bomb-icon", bmp);
    for (const char* app : {"Bomb.AppImage", "Bomb", "Rle"})
        EXPECT_EQ(withinLimits([&] { return outcome(appPicture({dir / app}).image); }, appFileBounds), "none") << app;

    // An honest icon is still shown, a large one scaled to a few hundred pixels.
    EXPECT_EQ(outcome(decodeIconImage(pngOf(64, 64), maxIconSide)), "64x64");
    EXPECT_EQ(outcome(decodeIconImage(pngOf(1024, 512), maxIconSide)), "256x128");
    EXPECT_EQ(outcome(decodeIconImage(pngOf(maxIconSourceSide, 16), maxIconSide)), "256x2");
}

TEST(AppIconBounds, DrawingsAreDrawnAtTheIconsSizeAndNeverInflated) {
    if (!QImageReader::supportedImageFormats().contains("svg")) GTEST_SKIP() << "no SVG image plugin is installed";
    const std::string huge = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"100000\">"
                             "<rect width=\"100000\" height=\"100000\" fill=\"red\"/></svg>";
    EXPECT_EQ(withinLimits([&] { return outcome(decodeIconImage(huge, maxIconSide)); }, appFileBounds), "256x256");
    // A compressed drawing: 16 MB of zeros behind a gzip header.
    const QByteArray packed = qCompress(QByteArray(16 << 20, '\0'), 9);
    const std::string gzip = std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) +
                             std::string(packed.constData() + 6, static_cast<std::size_t>(packed.size() - 6));
    EXPECT_EQ(withinLimits([&] { return outcome(decodeIconImage(gzip, maxIconSide)); }, appFileBounds), "none");
    EXPECT_EQ(outcome(decodeIconImage(std::string(maxIconDrawingSize, ' ') + huge, maxIconSide)), "none");
}
