// What the decoder does with a file's bytes, in this process: a picture fitted into the
// size asked for, averaged as it shrinks, from the three formats only, within their
// bounds.

#include "icondecoder/IconBounds.h"
#include "icondecoder/IconDecoding.h"
#include "icondecoder/IconScaling.h"

#include "common/IconBombs.h"

#include <gtest/gtest.h>

using namespace plenwick;
using namespace plenwick::test;

namespace {

std::string decoded(const std::string& bytes, PixelSize bound) {
    const std::optional<QImage> image = decodeIcon(bytes, bound);
    if (!image) return "none";
    const QColor centre = image->pixelColor(image->width() / 2, image->height() / 2);
    return std::to_string(image->width()) + "x" + std::to_string(image->height()) + " " + centre.name().toStdString();
}

} // namespace

TEST(IconScaling, APictureIsFittedIntoItsBoundAndNeverEnlarged) {
    const auto fitted = [](int width, int height, int boundWidth, int boundHeight) {
        const FittedSize size = fittedSize(width, height, boundWidth, boundHeight);
        return std::to_string(size.width) + "x" + std::to_string(size.height);
    };
    EXPECT_EQ(fitted(16, 16, 64, 64), "16x16");
    EXPECT_EQ(fitted(64, 64, 64, 64), "64x64");
    EXPECT_EQ(fitted(65, 64, 64, 64), "64x63");
    EXPECT_EQ(fitted(1024, 512, 256, 256), "256x128");
    EXPECT_EQ(fitted(2048, 1, 64, 64), "64x1") << "no side below one pixel";
    EXPECT_EQ(fitted(100, 300, 64, 64), "21x64");
}

TEST(IconScaling, EachTargetPixelAveragesTheSourcePixelsItCovers) {
    // A 4 × 2 picture of two halves, opaque red and clear: halved, each side keeps its own;
    // to one pixel, the average of all (premultiplied: half-transparent, half red).
    const auto rows = [](int, std::uint32_t* out) {
        out[0] = out[1] = 0xffff0000u;
        out[2] = out[3] = 0;
    };
    ScaledPixels half = scaleDown(4, 2, {2, 1}, rows);
    EXPECT_EQ(half.pixels, (std::vector<std::uint32_t>{0xffff0000u, 0}));
    ScaledPixels one = scaleDown(4, 2, {1, 1}, rows);
    EXPECT_EQ(one.pixels, (std::vector<std::uint32_t>{0x80800000u}));
    // Every source row is read once, in order, even where the spans are uneven.
    std::vector<int> read;
    scaleDown(5, 7, {3, 3}, [&read](int y, std::uint32_t* out) {
        read.push_back(y);
        std::fill(out, out + 5, 0xff0000ffu);
    });
    EXPECT_EQ(read, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    // Asked to enlarge, it copies.
    const auto pair = [](int, std::uint32_t* out) { out[0] = out[1] = 0xffff0000u; };
    EXPECT_EQ(scaleDown(2, 1, {8, 8}, pair).pixels, (std::vector<std::uint32_t>{0xffff0000u, 0xffff0000u}));
}

TEST(IconDecoding, HonestIconsOfEachFormatAreDecodedToTheBound) {
    EXPECT_EQ(decoded(pngOf(48, 48), {64, 64}), "48x48 #ff0000");
    EXPECT_EQ(decoded(pngOf(512, 256), {64, 64}), "64x32 #ff0000");
    EXPECT_EQ(decoded(pngOf(maxReadImageSide, 8), {256, 256}), "256x1 #ff0000");
    EXPECT_EQ(decoded(xpmOf(32, 16), {64, 64}), "32x16 #ff0000");
    EXPECT_EQ(decoded(xpmOf(128, 128, "#00FF00"), {64, 64}), "64x64 #00ff00");
    EXPECT_EQ(decoded(svgOf(16, 16), {64, 64}), "64x64 #ff0000") << "a drawing is drawn as large as fits";
    EXPECT_EQ(decoded(svgOf(100000, 50000), {128, 128}), "128x64 #ff0000");
    EXPECT_EQ(decoded("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"9\" height=\"9\" fill=\"red\"/></svg>",
                      {32, 32}),
              "32x32 #ff0000")
        << "without a size, what it draws gives it";
}

TEST(IconDecoding, WhatIsNoIconOrPastItsBoundsIsNone) {
    EXPECT_EQ(decoded(hugePng(maxReadImageSide + 1, 1), {64, 64}), "none");
    EXPECT_EQ(decoded(hugePng(1, maxReadImageSide + 1), {64, 64}), "none");
    EXPECT_EQ(decoded(hugePng(maxReadImageSide, 1), {64, 64}), "64x1 #000000");
    EXPECT_EQ(decoded(hugeXpm(), {64, 64}), "none");
    EXPECT_EQ(decoded(xpmOf(maxReadImageSide + 1, 1), {64, 64}), "none");
    EXPECT_EQ(decoded(encoded(QImage(8, 8, QImage::Format_RGB32), "JPEG"), {64, 64}), "none");
    EXPECT_EQ(decoded(encoded(QImage(8, 8, QImage::Format_RGB32), "BMP"), {64, 64}), "none");
    EXPECT_EQ(decoded(icoHolding(pngOf(8, 8)), {64, 64}), "none");
    EXPECT_EQ(decoded(manyFrameGif(2), {64, 64}), "none");
    EXPECT_EQ(decoded(pngOf(8, 8).substr(0, 40), {64, 64}), "none") << "cut short";
    EXPECT_EQ(decoded(pngOf(8, 8), {0, 64}), "none");
    // A drawing of maxIconDrawingSize and one byte more.
    const std::string drawing = svgOf(8, 8);
    const std::string padded = drawing + std::string(maxIconDrawingSize - drawing.size(), ' ');
    EXPECT_EQ(decoded(padded, {8, 8}), "8x8 #ff0000");
    EXPECT_EQ(decoded(padded + " ", {8, 8}), "none");
    EXPECT_EQ(decoded(svgDocument("<image width=\"9\" height=\"9\" xlink:href=\"/etc/hostname\"/>"), {8, 8}), "none");
}
