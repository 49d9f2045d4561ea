// What the decoder takes and how a request and its answer travel: formats by their
// first bytes alone, the sizes their headers give, the command line and the reply.

#include "icondecoder/IconFormat.h"
#include "icondecoder/IconReply.h"
#include "icondecoder/IconRequest.h"

#include "common/IconBombs.h"

#include <gtest/gtest.h>

using namespace plenwick;
using namespace plenwick::test;

namespace {

// Turns the optional format into a word so a failed expectation prints readably; "none" stands for
// no format recognised.
std::string formatName(std::string_view bytes) {
    const auto format = iconFormatOf(bytes);
    if (!format) return "none";
    switch (*format) {
    case IconFormat::png: return "png";
    case IconFormat::xpm: return "xpm";
    case IconFormat::svg: return "svg";
    }
    // Reached only if the enum holds a value outside its three cases, and "?" then fails every
    // expectation.
    return "?";
}

// Writes a size as "WxH", or "none" when no size was given, so sizes compare as text.
std::string sizeText(const std::optional<PixelSize>& size) {
    return size ? std::to_string(size->width) + "x" + std::to_string(size->height) : "none";
}

} // namespace

TEST(IconFormat, OnlyTheThreeIconFormatsAreTakenWhateverTheNameSays) {
    EXPECT_EQ(formatName(pngOf(4, 4)), "png");
    EXPECT_EQ(formatName(xpmOf(4, 4)), "xpm");
    EXPECT_EQ(formatName(svgOf(4, 4)), "svg");
    // Expected to look past a leading byte-order mark and white space to the markup.
    EXPECT_EQ(formatName("\xef\xbb\xbf \n\t<svg/>"), "svg") << "a byte-order mark and white space before the markup";
    EXPECT_EQ(formatName(encoded(QImage(4, 4, QImage::Format_RGB32), "JPEG")), "none");
    EXPECT_EQ(formatName(encoded(QImage(4, 4, QImage::Format_RGB32), "BMP")), "none");
    EXPECT_EQ(formatName(icoHolding(pngOf(4, 4))), "none");
    EXPECT_EQ(formatName(manyFrameGif(1)), "none");
    // A drawing behind a compression signature is not taken, because the format is judged by the
    // first bytes alone.
    EXPECT_EQ(formatName(std::string("\x1f\x8b\x08\x00", 4) + "<svg/>"), "none") << "a compressed drawing";
    // Markup that does not open the bytes is not a drawing.
    EXPECT_EQ(formatName("hello <svg/>"), "none");
    EXPECT_EQ(formatName(""), "none");
}

TEST(IconFormat, HeadersGiveTheSizeBeforeAnythingIsDecoded) {
    EXPECT_EQ(sizeText(pngHeaderSize(pngOf(7, 3))), "7x3");
    EXPECT_EQ(sizeText(pngHeaderSize(hugePng(30000))), "30000x30000");
    // A zero side is expected to give no size.
    EXPECT_EQ(sizeText(pngHeaderSize(pngHeaderOnly(0, 5))), "none");
    // 0x80000000 is one past the largest signed 32-bit value, so a side that would turn negative
    // as an int is refused.
    EXPECT_EQ(sizeText(pngHeaderSize(pngHeaderOnly(0x80000000u, 5))), "none") << "past a signed side";
    EXPECT_EQ(sizeText(pngHeaderSize(pngOf(7, 3).substr(0, 20))), "none") << "cut short";
    EXPECT_EQ(sizeText(xpmHeaderSize(xpmOf(5, 9))), "5x9");
    EXPECT_EQ(sizeText(xpmHeaderSize(hugeXpm())), "30000x30000");
    // A width that is not a number gives no size.
    EXPECT_EQ(sizeText(xpmHeaderSize("/* XPM */\nstatic char *x[] = {\n\"a b 1 1\"};")), "none");
    // Eleven digits are past what a 32-bit int holds, so the size is refused rather than wrapped.
    EXPECT_EQ(sizeText(xpmHeaderSize("/* XPM */\nstatic char *x[] = {\n\"99999999999 2 1 1\"};")), "none");
    EXPECT_EQ(sizeText(xpmHeaderSize("/* XPM */ no values")), "none");
}

TEST(IconRequest, TravelsOnTheCommandLineAndNothingElseIsTaken) {
    // The bound, the files, no AppImage and no icon name.
    const IconRequest files{{64, 32}, {"/a/icon.png", "/b/icon.svg"}, std::nullopt, {}};
    EXPECT_EQ(iconRequestArguments(files),
              (std::vector<std::string>{"--fit", "64x32", "--", "/a/icon.png", "/b/icon.svg"}));
    // Parsing the arguments must give back a request equal to the one they were made from.
    EXPECT_EQ(parseIconRequest(iconRequestArguments(files)), files);
    const IconRequest appImage{{256, 256}, {}, std::string("/apps/Foo.AppImage"), "foo"};
    EXPECT_EQ(parseIconRequest(iconRequestArguments(appImage)), appImage);
    // An AppImage with no icon name must come back with the name still absent.
    const IconRequest unnamed{{256, 256}, {}, std::string("/apps/Foo.AppImage"), {}};
    EXPECT_EQ(parseIconRequest(iconRequestArguments(unnamed)), unnamed);

    // True when parseIconRequest gives nothing back.
    const auto refused = [](std::vector<std::string> arguments) { return !parseIconRequest(arguments); };
    EXPECT_TRUE(refused({"--fit", "64x64", "--", "icon.png"})) << "a relative path";
    EXPECT_TRUE(refused({"--fit", "64x64", "--"})) << "no file";
    EXPECT_TRUE(refused({"--fit", "0x64", "--", "/a"}));
    EXPECT_TRUE(refused({"--fit", "64", "--", "/a"}));
    EXPECT_TRUE(refused({"--fit", "64x64x", "--", "/a"}));
    EXPECT_TRUE(refused({"--fit", "64x64", "/a"})) << "files come after --";
    // After --appimage come a path and a name at most, so a third argument is refused.
    EXPECT_TRUE(refused({"--fit", "64x64", "--appimage", "/a", "b", "c"}));
    EXPECT_TRUE(refused({"--fit", "64x64", "--appimage", "a"}));
    // The largest side and the most files taken, and one past them.
    EXPECT_FALSE(refused({"--fit", std::to_string(maxIconRequestSide) + "x1", "--", "/a"}));
    EXPECT_TRUE(refused({"--fit", std::to_string(maxIconRequestSide + 1) + "x1", "--", "/a"}));
    std::vector<std::string> many{"--fit", "8x8", "--"};
    // Three option words plus exactly maxIconRequestFiles paths, which is taken; the path pushed
    // next is one past the limit.
    many.resize(3 + maxIconRequestFiles, "/a");
    EXPECT_FALSE(refused(many));
    many.push_back("/a");
    EXPECT_TRUE(refused(many));
}

TEST(IconReply, AHeaderIsTakenOnlyForASizeWithinTheBound) {
    QImage image(3, 2, QImage::Format_ARGB32_Premultiplied);
    // Each channel is at most the alpha, so these values are valid premultiplied ones and are
    // stored as given.
    image.fill(qRgba(0x80, 0x40, 0x20, 0x80)); // premultiplied already
    const std::string reply = iconReply(image);
    // A reply is its header followed by four bytes per pixel: 3 × 2 × 4 = 24 bytes here.
    ASSERT_EQ(reply.size(), iconReplyHeaderSize + 3 * 2 * 4);
    EXPECT_EQ(reply.substr(iconReplyHeaderSize, 4), std::string("\x80\x40\x20\x80", 4)) << "red, green, blue, alpha";
    const std::string header = reply.substr(0, iconReplyHeaderSize);
    EXPECT_EQ(sizeText(iconReplySize(header, {3, 2})), "3x2") << "at the bound";
    EXPECT_EQ(sizeText(iconReplySize(header, {2, 2})), "none") << "wider than asked";
    EXPECT_EQ(sizeText(iconReplySize(header, {3, 1})), "none") << "taller than asked";
    EXPECT_EQ(sizeText(iconReplySize(iconReply(QImage()).substr(0, iconReplyHeaderSize), {3, 2})), "none") << "empty";
    // The same header with its first four bytes changed is not taken.
    EXPECT_EQ(sizeText(iconReplySize("XXXX" + header.substr(4), {3, 2})), "none");
    // A header cut to eleven bytes gives no size.
    EXPECT_EQ(sizeText(iconReplySize(header.substr(0, 11), {3, 2})), "none");
}
