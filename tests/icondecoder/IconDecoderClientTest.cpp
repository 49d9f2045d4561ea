// The decoder as the programs run it, through its client: honest icons come back at the
// size asked for; whatever a decoder (the real one, or a stand-in that misbehaves)
// answers beyond the bound, too late or with a failure is no picture, and the client
// reads no more than the bound's pixels.

#include "icondecoder/IconBounds.h"
#include "icondecoder/IconDecoderClient.h"

#include "common/AppImageFixture.h"
#include "common/IconBombs.h"
#include "common/ResourceLimits.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

using namespace plenwick;
using namespace plenwick::test;
using namespace std::chrono_literals;

namespace {

const IconDecoderClient decoder(PLENWICK_ICON_DECODER);

std::string described(const IconDecodeOutcome& outcome) {
    if (!outcome.cost) return "not run";
    if (outcome.foundNothing) return "nothing read";
    if (!outcome.image) return "none";
    const QImage& image = *outcome.image;
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    return std::to_string(image.width()) + "x" + std::to_string(image.height()) + " " + centre.name().toStdString();
}

IconRequest files(std::vector<std::string> paths, int side = 64) { return {{side, side}, std::move(paths), std::nullopt, {}}; }

// A stand-in decoder: a shell script that answers as `script` says.
std::string standIn(const TempFolder& dir, const std::string& name, const std::string& script) {
    const std::string path = dir / name;
    writeProgram(path, "#!/bin/sh\n" + script + "\n");
    return path;
}

// A reply header for width × height, as printf writes it.
std::string header(int width, int height) {
    const auto octal = [](int value) {
        std::string out;
        for (int i = 0; i < 4; ++i) {
            char digits[8];
            std::snprintf(digits, sizeof digits, "\\%03o", (value >> (8 * i)) & 0xff);
            out += digits;
        }
        return out;
    };
    return "printf 'PWI1" + octal(width) + octal(height) + "'";
}

} // namespace

TEST(IconDecoderClient, TheDecoderLiesInTheMainBundleWhicheverProgramAsks) {
    EXPECT_EQ(iconDecoderProgramPath("/opt/Plenwick.app"), "/opt/Plenwick.app/Contents/Helpers/PlenwickIconDecoder");
    EXPECT_EQ(iconDecoderProgramPath("/opt/Plenwick.app/Contents/Library/LoginItems/PlenwickHelper.app"),
              "/opt/Plenwick.app/Contents/Helpers/PlenwickIconDecoder");
    const std::filesystem::path built(PLENWICK_ICON_DECODER);
    EXPECT_EQ(iconDecoderProgramPath(built.parent_path().parent_path().parent_path()), built.string())
        << "the build lays it out there";
}

TEST(IconDecoderClient, HonestIconsComeBackAtTheSizeAskedFor) {
    TempFolder dir;
    writeFile(dir / "icon.png", pngOf(512, 512));
    writeFile(dir / "icon.xpm", xpmOf(48, 48, "#00FF00"));
    writeFile(dir / "icon.svg", svgOf(16, 16, "blue"));
    // As a row shows them at 32 points, on a plain screen and a dense one.
    for (const int side : {32, 64}) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        EXPECT_EQ(described(decoder.decode(files({dir / "icon.png"}, side))), size + " #ff0000");
        EXPECT_EQ(described(decoder.decode(files({dir / "icon.svg"}, side))), size + " #0000ff");
    }
    EXPECT_EQ(described(decoder.decode(files({dir / "icon.xpm"}))), "48x48 #00ff00");
    // The first of the files that decodes; none read at all is told apart.
    writeFile(dir / "broken.png", pngOf(8, 8).substr(0, 30));
    EXPECT_EQ(described(decoder.decode(files({dir / "missing.png", dir / "broken.png", dir / "icon.xpm"}))), "48x48 #00ff00");
    EXPECT_EQ(described(decoder.decode(files({dir / "broken.png"}))), "none");
    EXPECT_EQ(described(decoder.decode(files({dir / "missing.png", dir.path()}))), "nothing read");
    // A file of maxIconFileSize is read; one byte more, and it is none.
    const std::string png = pngOf(8, 8);
    writeFile(dir / "padded.png", png + std::string(maxIconFileSize - png.size(), '\0'));
    writeFile(dir / "over.png", png + std::string(maxIconFileSize - png.size() + 1, '\0'));
    EXPECT_EQ(described(decoder.decode(files({dir / "padded.png"}))), "8x8 #ff0000");
    EXPECT_EQ(described(decoder.decode(files({dir / "over.png"}))), "nothing read");
    // An AppImage's .DirIcon, else the file its entry names at its top.
    const auto app = [&](const std::string& name, std::vector<ImageNode> nodes) {
        nodes.push_back(ImageNode::file("app.desktop", "[Desktop Entry]\nType=Application\nName=A\nExec=a\nIcon=a\n"));
        writeFile(dir / name, appImage(nodes));
        return dir / name;
    };
    const std::string dirIcon = app("DirIcon.AppImage", {ImageNode::file(".DirIcon", svgOf(8, 8))});
    const std::string named = app("Named.AppImage", {ImageNode::file("a.png", pngOf(8, 8, Qt::blue))});
    const std::string bare = app("Bare.AppImage", {});
    const auto icon = [](const std::string& appImage, const std::string& name) {
        return described(decoder.decode(IconRequest{{64, 64}, {}, appImage, name}));
    };
    EXPECT_EQ(icon(dirIcon, "a"), "64x64 #ff0000");
    EXPECT_EQ(icon(named, "a"), "8x8 #0000ff");
    EXPECT_EQ(icon(named, ""), "nothing read");
    EXPECT_EQ(icon(bare, "a"), "nothing read");
    EXPECT_EQ(described(IconDecoderClient(dir / "no-decoder").decode(files({dir / "icon.png"}))), "not run");
}

TEST(IconDecoderClient, AnAnswerPastTheBoundLateOrFailedIsNoPicture) {
    TempFolder dir;
    const std::string pixels4 = "printf '\\377\\0\\0\\377%.0s' 1 2 3 4";
    const auto run = [&](const std::string& name, const std::string& script, std::chrono::milliseconds limit = 5000ms) {
        const auto start = std::chrono::steady_clock::now();
        const IconDecodeOutcome outcome = IconDecoderClient(standIn(dir, name, script), limit).decode(files({"/x"}, 2));
        const auto took = std::chrono::steady_clock::now() - start;
        return std::make_pair(described(outcome), took);
    };
    EXPECT_EQ(run("good", header(2, 2) + "\n" + pixels4).first, "2x2 #ff0000") << "the stand-in speaks the reply";
    EXPECT_EQ(run("wide", header(3, 2) + "\n" + pixels4 + "\n" + pixels4).first, "none") << "wider than asked";
    EXPECT_EQ(run("failed", header(2, 2) + "\n" + pixels4 + "\nexit 1").first, "none");
    EXPECT_EQ(run("short", header(2, 2) + "\nprintf '\\377\\0\\0\\377'").first, "none");
    // Each answer above ends on its own, well within the limit, which a busy machine may
    // need to start a shell. One that writes on after its pixels: the rest is never
    // read, and the broken pipe ends it, long before the limit.
    const auto [endless, endlessTook] = run("endless", header(2, 2) + "\n" + pixels4 + "\nwhile :; do printf x; done");
    EXPECT_EQ(endless, "none");
    EXPECT_LT(endlessTook, 4000ms);
    // Silent, or stopping halfway: killed at the wall-clock limit.
    const auto [silent, silentTook] = run("silent", "exec sleep 30", 300ms);
    EXPECT_EQ(silent, "none");
    EXPECT_GE(silentTook, 300ms);
    EXPECT_LT(silentTook, 5000ms) << "not the 30 s it would sleep";
    const auto [halfway, halfwayTook] = run("halfway", header(2, 2) + "\nprintf '\\377\\0\\0\\377'\nexec sleep 30", 300ms);
    EXPECT_EQ(halfway, "none");
    EXPECT_LT(halfwayTook, 5000ms);
    // Its pixels all written but never ending.
    EXPECT_EQ(run("lingering", header(2, 2) + "\n" + pixels4 + "\nexec sleep 30", 300ms).first, "none");
}

// One picture that takes the decoder its whole limit holds up no other asked for meanwhile.
TEST(IconDecoderClient, ASlowPictureHoldsUpNoOtherOne) {
    TempFolder dir;
    writeFile(dir / "slow.svg", svgCopiedPath());
    writeFile(dir / "honest.png", pngOf(64, 64));
    const auto start = std::chrono::steady_clock::now();
    auto slow = std::async(std::launch::async, [&] { return decoder.decode(files({dir / "slow.svg"}, 256)); });
    std::this_thread::sleep_for(50ms);
    const IconDecodeOutcome honest = decoder.decode(files({dir / "honest.png"}));
    const auto honestTook = std::chrono::steady_clock::now() - start;
    const IconDecodeOutcome slowOutcome = slow.get();
    const auto slowTook = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(described(honest), "64x64 #ff0000");
    EXPECT_LT(honestTook, IconDecoderClient::defaultWallLimit) << "it didn't wait for the slow one";
    EXPECT_EQ(described(slowOutcome), "none");
    EXPECT_GE(slowTook, IconDecoderClient::defaultWallLimit);
    EXPECT_LT(slowTook, IconDecoderClient::defaultWallLimit + 500ms);
    ASSERT_TRUE(slowOutcome.cost);
    if (!sanitized) {
        EXPECT_LE(slowOutcome.cost->peakKiB, 64 * 1024);
    }
}
