#include "startupview/StartupIconFile.h"
#include "startupview/StartupItemIcon.h"

#include "common/ResourceLimits.h"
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

// An entry is anybody's text: its Icon= file is read only within a size cap, from a
// regular file, and decoded only when the header's size is an icon's, scaled to the row.
TEST(StartupItemIcon, IconFilesAreReadWithinBounds) {
    TempFolder dir;
    writePng(dir / "small.png", 16);
    writePng(dir / "large.png", 512);
    writeFile(dir / "bomb.bmp", bmpClaiming(30000, 30000));
    std::filesystem::create_directories(dir / "icons");
    writeFile(dir / "big.png", std::string(maxIconFileSize + 1, 'x'));
    ASSERT_EQ(mkfifo((dir / "fifo.png").c_str(), 0600), 0);

    ASSERT_TRUE(readIconFile(dir / "small.png", 64));
    EXPECT_EQ(readIconFile(dir / "small.png", 64)->size(), QSize(16, 16));
    ASSERT_TRUE(readIconFile(dir / "large.png", 64));
    EXPECT_EQ(readIconFile(dir / "large.png", 64)->size(), QSize(64, 64));
    EXPECT_FALSE(readIconFile("small.png", 64)) << "a relative path names no file";
    EXPECT_FALSE(readIconFile(dir / "big.png", 64));
    EXPECT_FALSE(readIconFile(dir / "fifo.png", 64)) << "never waits on a pipe";
    EXPECT_FALSE(readIconFile(dir / "icons", 64));
    EXPECT_EQ(withinLimits([&] { return readIconFile(dir / "bomb.bmp", 64) ? std::string("decoded") : std::string(); },
                           {sanitized ? 1'000 : 100, 16 * 1024}),
              "");
}

// The picture comes from the entry's Icon= in the icon theme (never a name that climbs
// out of the theme's folders), or from an absolute Icon= path read in the background;
// an app folder's own file icon, a folder's, is no app's picture.
TEST(StartupItemIcon, ThePictureIsTheEntrysIcon) {
    TempFolder dir;
    const QStringList paths = QIcon::themeSearchPaths();
    const QString theme = QIcon::themeName();
    writePng(dir / "icons/plenwicktest/32x32/apps/plenwick-notes.png", 32);
    writeFile(dir / "icons/plenwicktest/index.theme",
              "[Icon Theme]\nName=Test\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\nType=Fixed\n");
    writePng(dir / "outside.png", 32);
    QIcon::setThemeSearchPaths({QString::fromStdString(dir / "icons")});
    QIcon::setThemeName(QStringLiteral("plenwicktest"));

    EXPECT_EQ(StartupItemIcon(entryWithIcon("plenwick-notes")).picture(), StartupItemIcon::Picture::themeIcon);
    EXPECT_EQ(StartupItemIcon(entryWithIcon("../../outside")).picture(), StartupItemIcon::Picture::symbol);
    EXPECT_EQ(StartupItemIcon(entryWithIcon("no-such-icon")).picture(), StartupItemIcon::Picture::symbol);
    EXPECT_EQ(StartupItemIcon(entryWithIcon("tarnwell.Plenwick")).picture(), StartupItemIcon::Picture::themeIcon)
        << "the helper's entry shows Plenwick's icon where the theme has none (a copy run from its build)";
    EXPECT_EQ(StartupItemIcon(entryWithIcon(std::nullopt, dir / "icons")).picture(), StartupItemIcon::Picture::symbol)
        << "an app folder is no picture";
    EXPECT_EQ(StartupItemIcon(entryWithIcon(std::nullopt, dir / "outside.png")).picture(),
              StartupItemIcon::Picture::appFile);
    EXPECT_EQ(StartupItemIcon::themeIconName(std::string("a\0b", 3)), std::nullopt);
    EXPECT_EQ(StartupItemIcon::themeIconName(std::string(300, 'a')), std::nullopt);

    StartupItemIcon fromFile(entryWithIcon(dir / "outside.png"));
    QElapsedTimer waited;
    waited.start();
    while (fromFile.picture() != StartupItemIcon::Picture::iconFile && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(fromFile.picture(), StartupItemIcon::Picture::iconFile);
    const QImage shown = fromFile.grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::red));

    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(theme);
}
