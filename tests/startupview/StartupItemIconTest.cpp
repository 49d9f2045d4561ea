#include "startupview/StartupIconFile.h"
#include "startupview/StartupItemIcon.h"

#include "icondecoder/IconBounds.h"
#include "icondecoder/IconDecoderClient.h"

#include "common/IconBombs.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QImage>

#include <filesystem>
#include <sys/stat.h>

using namespace plenwick;
using namespace plenwick::test;

namespace {

void writePng(const std::string& path, int side) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
}

// A BMP whose header says `width` × `height` and which holds almost nothing: a reader
// that believed the header would allocate gigabytes.
std::string bmpClaiming(std::uint32_t width, std::uint32_t height) {
    std::string bytes = "BM";
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    };
    put(54 + 64, 4); // file size
    put(0, 4);       // reserved
    put(54, 4);      // pixels' offset
    put(40, 4);      // header size
    put(width, 4);
    put(height, 4);
    put(1, 2);  // planes
    put(24, 2); // bits per pixel
    put(0, 4);  // no compression
    put(0, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    return bytes + std::string(64, '\x7f');
}

StartupItem entryWithIcon(std::optional<std::string> icon, std::optional<std::string> app = std::nullopt) {
    StartupItem item;
    item.name = "Notes";
    item.url = "/nowhere/notes.desktop";
    item.icon = std::move(icon);
    item.appURL = std::move(app);
    return item;
}

} // namespace

namespace {

// The picture once the entry's icon has been read.
StartupItemIcon::Picture settled(const StartupItemIcon& icon) {
    QElapsedTimer waited;
    waited.start();
    while (icon.picture() == StartupItemIcon::Picture::pending && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return icon.picture();
}

std::string answered(const StartupIconAnswer& answer) {
    if (answer.image) return std::to_string(answer.image->width()) + "x" + std::to_string(answer.image->height());
    return answer.systemTheme ? "system theme" : "none";
}

} // namespace

// An entry is anybody's text and its Icon= file anybody's: the file is decoded by the
// icon decoder, only within a size cap, from a regular file, scaled to the row; what it
// can't decode is no picture, whatever it holds.
TEST(StartupItemIcon, IconFilesAreDecodedWithinBounds) {
    TempFolder dir;
    writePng(dir / "small.png", 16);
    writePng(dir / "large.png", 512);
    writeFile(dir / "bomb.bmp", bmpClaiming(30000, 30000));
    writeFile(dir / "bomb.svg", svgCopiedPath(StartupIconFiles::side));
    std::filesystem::create_directories(dir / "icons");
    writeFile(dir / "big.png", std::string(maxIconFileSize + 1, 'x'));
    ASSERT_EQ(mkfifo((dir / "fifo.png").c_str(), 0600), 0);

    EXPECT_EQ(answered(readStartupIcon(dir / "small.png", {}, 64)), "16x16");
    EXPECT_EQ(answered(readStartupIcon(dir / "large.png", {}, 64)), "64x64");
    EXPECT_EQ(answered(readStartupIcon(dir / "big.png", {}, 64)), "none");
    EXPECT_EQ(answered(readStartupIcon(dir / "icons", {}, 64)), "none");
    EXPECT_EQ(answered(readStartupIcon(dir / "bomb.bmp", {}, 64)), "none");
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(answered(readStartupIcon(dir / "fifo.png", {}, 64)), "none") << "never waits on a pipe";
    EXPECT_LT(took.elapsed(), 1000);
    took.restart();
    EXPECT_EQ(answered(readStartupIcon(dir / "bomb.svg", {}, 64)), "none");
    EXPECT_LT(took.elapsed(), 2000) << "the decoder's limit ends it";
    // A value without a slash is a theme icon's name, never a file.
    EXPECT_EQ(answered(readStartupIcon("small.png", {dir.path()}, 64)), "system theme");
}

// The picture comes from the entry's Icon=: an absolute path, or a theme icon's name,
// decoded when an icon folder outside the system's holds it and drawn by the theme when
// only the system's do (never a name that climbs out of the theme's folders); an app
// folder's own file icon, a folder's, is no app's picture.
TEST(StartupItemIcon, ThePictureIsTheEntrysIcon) {
    TempFolder dir;
    const QStringList paths = QIcon::themeSearchPaths();
    const QString theme = QIcon::themeName();
    writePng(dir / "icons/plenwicktest/32x32/apps/plenwick-notes.png", 32);
    // A bomb where the theme looks, as an app may put one in ~/.local/share/icons.
    writeFile(dir / "icons/plenwicktest/32x32/apps/plenwick-bomb.png", bmpClaiming(30000, 30000));
    writeFile(dir / "icons/plenwicktest/index.theme",
              "[Icon Theme]\nName=Test\nInherits=Adwaita\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\nType=Fixed\n");
    writePng(dir / "outside.png", 32);
    QIcon::setThemeSearchPaths({QString::fromStdString(dir / "icons"), QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("plenwicktest"));

    EXPECT_EQ(settled(StartupItemIcon(entryWithIcon("plenwick-notes"))), StartupItemIcon::Picture::iconFile);
    EXPECT_EQ(settled(StartupItemIcon(entryWithIcon("plenwick-bomb"))), StartupItemIcon::Picture::symbol)
        << "not the theme's drawing of it either";
    if (!QIcon::fromTheme(QStringLiteral("folder")).isNull()) {
        EXPECT_EQ(settled(StartupItemIcon(entryWithIcon("folder"))), StartupItemIcon::Picture::themeIcon)
            << "the system's own icon, under /usr";
    }
    EXPECT_EQ(settled(StartupItemIcon(entryWithIcon("../../outside"))), StartupItemIcon::Picture::symbol);
    EXPECT_EQ(settled(StartupItemIcon(entryWithIcon("no-such-icon"))), StartupItemIcon::Picture::symbol);
    EXPECT_EQ(settled(StartupItemIcon(entryWithIcon("tarnwell.Plenwick"))), StartupItemIcon::Picture::themeIcon)
        << "the helper's entry shows Plenwick's icon where the theme has none (a copy run from its build)";
    EXPECT_EQ(settled(StartupItemIcon(entryWithIcon(std::nullopt, dir / "icons"))), StartupItemIcon::Picture::symbol)
        << "an app folder is no picture";
    EXPECT_EQ(settled(StartupItemIcon(entryWithIcon(std::nullopt, dir / "outside.png"))),
              StartupItemIcon::Picture::appFile);
    EXPECT_EQ(StartupItemIcon::themeIconName(std::string("a\0b", 3)), std::nullopt);
    EXPECT_EQ(StartupItemIcon::themeIconName(std::string(300, 'a')), std::nullopt);

    StartupItemIcon fromFile(entryWithIcon(dir / "outside.png"));
    EXPECT_EQ(settled(fromFile), StartupItemIcon::Picture::iconFile);
    const QImage shown = fromFile.grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::red));

    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(theme);
}

// Rows ask for their pictures together: one whose file takes the decoder its whole
// limit holds up the others no longer than that, and only on the reader it took.
TEST(StartupItemIcon, ASlowIconFileHoldsUpTheOtherRowsNoLongerThanTheLimit) {
    TempFolder dir;
    writeFile(dir / "slow.svg", svgCopiedPath(StartupIconFiles::side));
    writePng(dir / "honest.png", 32);
    StartupItemIcon slow(entryWithIcon(dir / "slow.svg"));
    QElapsedTimer took;
    took.start();
    ASSERT_EQ(slow.picture(), StartupItemIcon::Picture::pending);
    StartupItemIcon honest(entryWithIcon(dir / "honest.png"));
    EXPECT_EQ(settled(honest), StartupItemIcon::Picture::iconFile);
    EXPECT_LT(took.elapsed(), IconDecoderClient::defaultWallLimit.count()) << "it didn't wait for the slow one";
    EXPECT_EQ(settled(slow), StartupItemIcon::Picture::symbol);
    EXPECT_LT(took.elapsed(), IconDecoderClient::defaultWallLimit.count() + 1000);
}
