// Icons a download carries, built to cost: each reaches the uninstaller's picture (the
// helper's offer shows the same view) as a download would carry it, in an AppImage or
// beside an app folder's entry. Asking for it costs the asking process nothing it
// keeps, and it and the decoder together stay within the decoder's limits.

#include "uninstallerview/AppPicture.h"

#include "common/AppImageFixture.h"
#include "common/IconBombs.h"
#include "common/PictureCost.h"
#include "common/TestSupport.h"

#include <QColor>

#include <gtest/gtest.h>

#include <filesystem>

using namespace plenwick;
using namespace plenwick::test;

namespace {

std::string entry(const std::string& icon) {
    return "[Desktop Entry]\nType=Application\nName=Bomb\nExec=bomb\nIcon=" + icon + "\n";
}

std::string outcome(const AppPicture& picture) {
    if (picture.image) return std::to_string(picture.image->width()) + "x" + std::to_string(picture.image->height());
    if (!picture.themeIcon.empty()) return "theme " + picture.themeIcon;
    return "none";
}

// Asking for the app's picture as the uninstaller's window asks for it, after an
// honest one's.
PictureAsked askFor(const std::string& app, const std::string& honest) {
    return costOfAsking(
        [&](long& decoderPeak) {
            const AppPicture picture = appPicture({app});
            if (picture.decoding) decoderPeak = picture.decoding->peakKiB;
            return outcome(picture);
        },
        [&] { appPicture({honest}); });
}

class Downloads {
public:
    // An AppImage whose .DirIcon is `icon`.
    std::string appImageWith(const std::string& name, const std::string& icon) {
        const std::string path = dir / (name + ".AppImage");
        writeFile(path, appImage({ImageNode::file("bomb.desktop", entry("bomb")), ImageNode::file(".DirIcon", icon)}));
        return path;
    }
    // An app folder whose entry names `icon`, a file at its top.
    std::string appFolderWith(const std::string& name, const std::string& icon) {
        const std::string folder = dir / name;
        std::filesystem::create_directories(folder);
        writeProgram(folder + "/bomb");
        writeFile(folder + "/bomb.desktop", entry("bomb-icon"));
        writeFile(folder + "/bomb-icon", icon);
        return folder;
    }
    TempFolder dir;
};

} // namespace

// What the bound is: at most the decoder's wall-clock limit and two seconds in all;
// at most 64 MB at the peak, the asking process and the decoder together; and nothing
// kept by the asking process once the answer is in. Every bomb gives the generic icon.
TEST(IconBombs, ADownloadsIconCostsNoMoreThanTheDecodersLimits) {
    Downloads downloads;
    const std::string scan = scanJpeg();
    ASSERT_GT(scan.size(), 160'000u);
    const std::string png = hugePng(5700);
    const std::vector<std::pair<std::string, std::string>> bombs = {
        {"progressive JPEG repeating its last scan", downloads.appImageWith("Scan", scan)},
        {"ICO of 256² holding a 5700² PNG", downloads.appImageWith("Ico", icoHolding(png))},
        {"3,000 rows of text at their own sizes", downloads.appFolderWith("Text", svgTextRows())},
        {"an <image> of a 5700² PNG", downloads.appFolderWith("Image", svgWithImages(png, "image/png", 1))},
        {"three <image>s of the scan JPEG", downloads.appFolderWith("Jpegs", svgWithImages(scan, "image/jpeg", 3))},
        {"20,000 opacity groups", downloads.appFolderWith("Groups", svgOpacityGroups())},
        {"21,000 thick strokes", downloads.appFolderWith("Strokes", svgThickStrokes())},
        {"nested <use>", downloads.appFolderWith("Use", svgNestedUse())},
        {"a 30,000² XPM", downloads.appFolderWith("Xpm", hugeXpm())},
        {"a GIF of 20,000 frames", downloads.appFolderWith("Gif", manyFrameGif())},
        {"a long path copied to just under the element bound", downloads.appFolderWith("Copies", svgCopiedPath())},
    };
    const std::string honest = downloads.appFolderWith("Honest", pngOf(64, 64));
    for (const auto& [bomb, app] : bombs) {
        const PictureAsked asked = askFor(app, honest);
        EXPECT_EQ(asked.outcome, "none") << bomb;
        EXPECT_LE(asked.wallMilliseconds, 2000) << bomb;
        EXPECT_LE(asked.peakGrowthKiB + asked.decoderPeakKiB, 64 * 1024)
            << bomb << ": " << asked.peakGrowthKiB << " KiB here, " << asked.decoderPeakKiB << " KiB in the decoder";
        EXPECT_LE(asked.growthAfterKiB, 1024) << bomb;
    }
}

// Honest icons of each format show, as large as the picture is shown on a dense screen
// (never enlarged but for a drawing, which is as sharp at any size).
TEST(IconBombs, HonestIconsOfEachFormatStillShow) {
    Downloads downloads;
    const auto picture = [](const std::string& app) {
        const AppPicture got = appPicture({app});
        if (!got.image) return std::string("none");
        const QColor centre = got.image->pixelColor(got.image->width() / 2, got.image->height() / 2);
        return outcome(got) + (centre == QColor(Qt::red) ? " red" : " " + centre.name().toStdString());
    };
    EXPECT_EQ(picture(downloads.appImageWith("Png", pngOf(48, 48))), "48x48 red");
    EXPECT_EQ(picture(downloads.appImageWith("Large", pngOf(1024, 512))), "256x128 red");
    EXPECT_EQ(picture(downloads.appImageWith("Svg", svgOf(48, 48))), "256x256 red");
    EXPECT_EQ(picture(downloads.appFolderWith("Xpm", xpmOf(32, 32))), "32x32 red");
    EXPECT_EQ(picture(downloads.appFolderWith("Wide", svgOf(96, 48))), "256x128 red");
    // A drawing's own PNG is drawn with it.
    EXPECT_EQ(picture(downloads.appFolderWith("Embedded", svgWithImages(pngOf(16, 16), "image/png", 1))), "256x256 red");
}
