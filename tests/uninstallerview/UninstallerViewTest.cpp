/*
 * Drives UninstallerView and its parts (list, rows, banners, footer and app picture) as real Qt
 * widgets, over sessions from the shared fixture. ViewTest::show builds the view from a shared
 * session, shows it and processes pending events, so the work done on showing has already run
 * before any check. The fixture's background queue holds the search and trash steps until runAll
 * drains them. A few tests swap services.trash or the executor to count or hold back those steps.
 * The picture tests write bundles, AppImages, desktop entries and icon themes into the temporary
 * folder and compare the centre pixel of what is decoded.
 */
#include "uninstallerview/UninstallerView.h"

#include "uninstaller/SessionFixture.h"
#include "common/AppImageFixture.h"
#include "common/IconBombs.h"

#include "uninstallerview/AppPicture.h"
#include "uninstallerview/RemnantList.h"
#include "uninstallerview/RemnantRow.h"
#include "uninstallerview/UninstallBanner.h"
#include "uninstallerview/UninstallerFooter.h"

#include "icondecoder/IconBounds.h"
#include "runtime/Executor.h"
#include "shell/ActivitySpinner.h"
#include "shell/FileIconCache.h"
#include "shell/ShellIconImage.h"
#include "shell/ShellText.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <fstream>
#include <sys/stat.h>

using namespace plenwick;
using namespace plenwick::test;
using Mode = UninstallSession::Mode;

namespace {

class ViewTest : public SessionTest {
protected:
    // Takes the session by value and moves it into the view. The returned pointer owns the view,
    // so the view goes away at the end of the test.
    std::unique_ptr<UninstallerView> show(std::shared_ptr<UninstallSession> session) {
        auto view = std::make_unique<UninstallerView>(std::move(session));
        view->show();
        QApplication::processEvents();
        return view;
    }
    // Both wrap the fixture's session into a shared_ptr, the form the view is built from;
    // searchedShared's session has already searched.
    std::shared_ptr<UninstallSession> shared(Mode mode) { return std::shared_ptr<UninstallSession>(makeSession(mode)); }
    std::shared_ptr<UninstallSession> searchedShared(Mode mode) { return std::shared_ptr<UninstallSession>(searched(mode)); }
};

} // namespace

// Showing a session that is still scanning queues exactly one search, and hiding then showing
// again adds none.
TEST_F(ViewTest, AppearingStartsOneSearchOnlyWhileScanning) {
    auto view = show(shared(Mode::uninstall));
    EXPECT_EQ(background.size(), 1u);
    view->hide();
    view->show();
    EXPECT_EQ(background.size(), 1u);
    EXPECT_EQ(view->width(), 560);
    EXPECT_EQ(view->titleText()->text(), QStringLiteral("Uninstall “Example App”"));
    EXPECT_EQ(view->statusText()->text(), QStringLiteral("Looking for its settings, caches and data…"));
    EXPECT_FALSE(view->footer()->primaryButton()->isEnabled());
    EXPECT_FALSE(view->footer()->selectAll()->isVisible());

    background.runAll();
    // 34 * 6 + 20 = 224 for three headings and three rows, inside the 140 to 340 bounds of
    // listHeight.
    EXPECT_EQ(view->list()->height(), 34 * 6 + 20); // three sections, three rows
    EXPECT_EQ(view->list()->rows().size(), 3u);
    EXPECT_TRUE(view->footer()->primaryButton()->isEnabled());
    EXPECT_EQ(view->footer()->primaryButton()->text(), QStringLiteral("Move 3 Items to Trash"));

    // A session that has already searched queues nothing when shown.
    auto searchedBefore = searchedShared(Mode::afterTrash);
    auto second = show(searchedBefore);
    EXPECT_TRUE(background.empty());
}

TEST_F(ViewTest, TheHeaderShowsWhereTheAppLiesUnderItsName) {
    ScopedEnvironment environment;
    // With HOME at the temporary folder, the app's path is shown starting with ~.
    environment.set("HOME", dir.path());
    auto view = show(shared(Mode::uninstall));
    EXPECT_EQ(view->pathText()->text(), QStringLiteral("~/Applications/Example App.app"));
    EXPECT_TRUE(view->pathText()->isVisible());
    // A long path is shortened in its middle, whole in its tool tip.
    AppInfo far = app;
    // Forty d's and eighty e's make the path long enough to need shortening. The text keeps its
    // ending with an ellipsis in the middle, while the tool tip holds the whole ~-relative path.
    far.url = dir / (std::string(40, 'd') + "/" + std::string(80, 'e') + "/Far Away.app");
    auto farView = show(std::make_shared<UninstallSession>(far, Mode::afterTrash, services));
    EXPECT_TRUE(farView->pathText()->text().contains(QChar(0x2026)));
    EXPECT_TRUE(farView->pathText()->text().endsWith(QStringLiteral("Far Away.app")));
    EXPECT_EQ(farView->pathText()->toolTip(), QString::fromStdString("~/" + std::string(40, 'd') + "/" +
                                                                     std::string(80, 'e') + "/Far Away.app"));
}

TEST_F(ViewTest, RowsAndSelectAllFollowTheSession) {
    auto session = searchedShared(Mode::uninstall);
    auto view = show(session);
    // The first row is support(), the possible match left unticked. Clicking the middle of the row
    // ticks it, and because the other two were already ticked, select-all turns checked.
    RemnantRow* possible = view->list()->rows()[0];
    ASSERT_EQ(possible->remnant().url, support());
    EXPECT_FALSE(possible->isSelected());
    QTest::mouseClick(possible, Qt::LeftButton, {}, QPoint(possible->width() / 2, possible->height() / 2));
    EXPECT_TRUE(session->selected().count(support()));
    EXPECT_TRUE(possible->isSelected());
    EXPECT_TRUE(view->footer()->selectAll()->isChecked());

    // The check box unticks the same item. Select-all then ticks all three and every row follows
    // the session.
    possible->checkBox()->click();
    EXPECT_FALSE(session->selected().count(support()));
    EXPECT_FALSE(view->footer()->selectAll()->isChecked());
    view->footer()->selectAll()->click();
    EXPECT_EQ(session->selected().size(), 3u);
    for (RemnantRow* row : view->list()->rows()) EXPECT_TRUE(row->isSelected());
}

TEST_F(ViewTest, BannersAndTheirQuitButton) {
    running->running["com.example.app"] = {{7, app.url}};
    // These extra files widen the kinds found, yet only the running-app banner appears.
    for (const char* more : {".local/state/com.example.app/w", ".config/autostart/com.example.app.desktop",
                             ".var/app/com.example.app/data", ".local/share/icons/hicolor/48x48/apps/com.example.app.png"})
        make(home + "/" + more, 100);
    auto session = shared(Mode::uninstall);
    auto view = show(session);
    background.runAll();
    ASSERT_EQ(view->banners().size(), 1u);
    // The wrapped text gets all the lines it needs.
    QLabel* text = view->banners()[0]->findChildren<QLabel*>().back();
    // The wrapped label is at least as tall as its text needs at its width.
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    EXPECT_EQ(view->banners()[0]->text(),
              QStringLiteral("Example App is running. Quit it first so it doesn’t recreate its files."));
    ASSERT_TRUE(view->banners()[0]->actionButton());
    EXPECT_EQ(view->banners()[0]->actionButton()->text(), QStringLiteral("Quit Example App"));
    // With quitOnTerminate, the fake registry drops the app once it is terminated. Advancing the
    // fixture clock by 250 ms is then enough for the banner to disappear.
    running->quitOnTerminate = true;
    view->banners()[0]->actionButton()->click();
    EXPECT_EQ(running->terminated.size(), 1u);
    clock->advance(std::chrono::milliseconds(250));
    EXPECT_TRUE(view->banners().empty());
}

TEST_F(ViewTest, EmptyAndFinishedAreasAndDone) {
    std::filesystem::remove_all(home);
    auto empty = show(searchedShared(Mode::uninstall));
    // The empty area is 120 high, and the button still offers to move the app alone.
    EXPECT_EQ(empty->phaseArea()->height(), 120);
    EXPECT_FALSE(empty->footer()->selectAll()->isVisible());
    EXPECT_EQ(empty->footer()->primaryButton()->text(), QStringLiteral("Move 1 Item to Trash"));

    // The trash step fails on the app itself, so the finished area shows the problem headline and
    // lists "name: error", at the 160 height of finishedHeight(true).
    failing[app.url] = "Permission denied";
    auto session = searchedShared(Mode::uninstall);
    int closed = 0;
    QObject::connect(session.get(), &UninstallSession::closeRequested, [&] { ++closed; });
    auto view = show(session);
    view->footer()->primaryButton()->click();
    background.runAll();
    QApplication::processEvents();
    EXPECT_EQ(view->finishedHeadline()->text(), QStringLiteral("Finished with problems"));
    EXPECT_EQ(view->failuresText()->text(), QStringLiteral("Example App.app: Permission denied"));
    EXPECT_EQ(view->phaseArea()->height(), 160);
    EXPECT_TRUE(view->footer()->doneButton()->isVisible());
    EXPECT_FALSE(view->footer()->primaryButton()->isVisible());
    // Return on the finished view counts as Done and emits closeRequested once.
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(closed, 1);
}

// The file chooser that opens the window takes Return on its press; the key held on
// repeats into the new window, and those repeats must not move anything to the Trash.
TEST_F(ViewTest, AHeldReturnMovesNothingOnlyAFreshPressDoes) {
    int steps = 0;
    // The replacement trash step only counts its calls and reports every url as moved.
    services.trash = [&](const std::vector<std::string>& urls) {
        ++steps;
        return ItemTrasher::Result{urls, {}};
    };
    auto view = show(searchedShared(Mode::uninstall));
    ASSERT_TRUE(view->footer()->primaryButton()->isEnabled());
    for (int i = 0; i < 3; ++i) {
        // The last argument marks each press as an auto-repeat. Three repeats each of Return and
        // keypad Enter start no step and leave the primary button in place.
        QTest::simulateEvent(view.get(), true, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QTest::simulateEvent(view.get(), true, Qt::Key_Enter, Qt::KeypadModifier, QString(), true);
    }
    background.runAll();
    QApplication::processEvents();
    EXPECT_EQ(steps, 0);
    EXPECT_TRUE(view->footer()->primaryButton()->isVisible());

    // A fresh press of Return runs the step exactly once, and the footer switches to Done.
    QTest::keyClick(view.get(), Qt::Key_Return);
    background.runAll();
    QApplication::processEvents();
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(view->footer()->doneButton()->isVisible());
}

// A Trash step that waits (on the administrator's password prompt, say) runs on a
// thread of its own: the window paints and answers meanwhile, can't be closed and
// takes no second press, and shows the outcome once the step ends.
TEST_F(ViewTest, TheWindowStaysAliveWhileTheTrashStepWaits) {
    // The promise holds the trash step until the test releases it; the shared future is copied
    // into the step so it can wait from another thread.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> stepRan = false, stepTimedOut = false;
    services.trash = [&, released](const std::vector<std::string>& urls) {
        stepRan = true;
        // Bounded, so that a step wrongly run on the GUI thread fails the test rather than hanging it.
        if (released.wait_for(std::chrono::seconds(5)) != std::future_status::ready) stepTimedOut = true;
        return ItemTrasher::Result{urls, {}};
    };
    auto session = searchedShared(Mode::uninstall);
    // A one-thread pool runs the session's work. The no-op deleter leaves the stack-owned pool
    // alone, and waitForDone at the end lets the step finish before the pool goes out of scope.
    ThreadPoolExecutor pool(1);
    UninstallServices slow = services;
    slow.executor = std::shared_ptr<Executor>(&pool, [](Executor*) {});
    // The session is rebuilt with the slow services and searched on the pool, and qWaitFor keeps
    // processing events until the callback has run.
    session = std::make_shared<UninstallSession>(app, Mode::uninstall, slow);
    bool searchedNow = false;
    session->start([&] { searchedNow = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return searchedNow; }, 5000));

    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new UninstallerView(session, &window);
    layout->addWidget(view);
    window.show();
    QApplication::processEvents();

    view->footer()->primaryButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stepRan.load(); }, 5000));
    EXPECT_EQ(session->phase().kind(), UninstallSession::Phase::Kind::working);
    // The window paints meanwhile, its progress indicator turning, and its buttons are off.
    ActivitySpinner* spinner = view->footer()->progress();
    ASSERT_TRUE(spinner->isVisible());
    EXPECT_TRUE(spinner->isAnimating());
    const QImage picture = window.grab().toImage();
    const QRect spun = QRect(spinner->mapTo(&window, QPoint(0, 0)), spinner->size());
    // The grabbed image is scaled by the device pixel ratio, so the spinner's rectangle is scaled
    // the same way before it is cut out.
    const QImage drawn = picture.copy(QRect(spun.topLeft() * picture.devicePixelRatio(), spun.size() * picture.devicePixelRatio()));
    std::set<QRgb> colours;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) colours.insert(drawn.pixel(x, y));
    EXPECT_GT(colours.size(), 2u) << "the indicator is drawn, not just the footer's background";
    EXPECT_FALSE(view->footer()->primaryButton()->isEnabled());
    // Neither its close button nor Escape closes it.
    window.close();
    QTest::keyClick(&window, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(window.isVisible());

    // Once released, the step ends, the session reaches finished, Done shows and the window can
    // close again.
    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->phase().kind() == UninstallSession::Phase::Kind::finished; }, 5000));
    EXPECT_FALSE(stepTimedOut.load());
    EXPECT_TRUE(view->footer()->doneButton()->isVisible());
    window.close();
    EXPECT_FALSE(window.isVisible());
    pool.waitForDone();
}

// The scroll bars stay hidden on the short list, on the finished page and on a page with one
// failure, because each fits.
TEST_F(ViewTest, ScrollBarsShowOnlyOverMoreThanFits) {
    // A few leftovers, then the finished page: each fits, so neither shows a scroll bar.
    auto session = searchedShared(Mode::uninstall);
    auto view = show(session);
    ASSERT_TRUE(view->list()->isVisible());
    EXPECT_FALSE(view->list()->verticalScrollBar()->isVisible());
    view->footer()->primaryButton()->click();
    background.runAll();
    QApplication::processEvents();
    ASSERT_TRUE(view->finishedArea()->isVisible());
    EXPECT_FALSE(view->finishedArea()->verticalScrollBar()->isVisible());

    failing[app.url] = "Permission denied";
    auto failed = show(searchedShared(Mode::uninstall));
    failed->footer()->primaryButton()->click();
    background.runAll();
    QApplication::processEvents();
    ASSERT_TRUE(failed->failuresText()->isVisible());
    EXPECT_FALSE(failed->finishedArea()->verticalScrollBar()->isVisible());
}

// In the collector, with nothing ticked, the primary button reads zero and is off. Escape requests
// closing exactly once.
TEST_F(ViewTest, CollectorFooterAndEscape) {
    auto session = searchedShared(Mode::collector);
    int closed = 0;
    QObject::connect(session.get(), &UninstallSession::closeRequested, [&] { ++closed; });
    session->selectAll(false);
    auto view = show(session);
    EXPECT_EQ(view->footer()->primaryButton()->text(), QStringLiteral("Add 0 Items to Collector"));
    EXPECT_FALSE(view->footer()->primaryButton()->isEnabled());
    EXPECT_EQ(view->footer()->secondaryButton()->text(), QStringLiteral("Just the App"));
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(closed, 1);
}


TEST_F(ViewTest, AppIconComesFromTheFirstBundleThatExists) {
    // Icons are compared as 32 by 32 images, so equality means the same picture, not the same
    // QIcon object.
    const auto image = [](const QIcon& icon) { return icon.pixmap(QSize(32, 32)).toImage(); };
    const QImage generic = image(genericApplicationIcon());
    // A path that does not exist, or a bundle naming no icon file, yields the generic application
    // icon.
    EXPECT_EQ(image(appIcon(appPictureImage({dir / "gone.app"}))), generic);
    EXPECT_EQ(image(appIcon(appPictureImage({appPath}))), generic); // a bundle without a picture

    // An app in the Trash with a picture of its own.
    const std::string trashed = dir / "Trash/Example App.app";
    makeBundle(trashed, {{"CFBundleIdentifier", "com.example.app"}, {"CFBundleIconFile", "AppIcon"}});
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    std::filesystem::create_directories(trashed + "/Contents/Resources");
    ASSERT_TRUE(red.save(QString::fromStdString(trashed + "/Contents/Resources/AppIcon.png")));
    // Candidates are tried in the order given: the trashed bundle wins when listed first, and a
    // missing path before it is skipped.
    EXPECT_EQ(appPictureImage({trashed, appPath})->pixel(16, 16), QColor(Qt::red).rgb());
    EXPECT_EQ(appPictureImage({dir / "gone.app", trashed})->pixel(16, 16), QColor(Qt::red).rgb());

    // The view shows the bundle's own icon once it is read.
    auto session = searchedShared(Mode::afterTrash);
    // The view shows the icon of the url set here once reading ends, which qWaitFor waits for.
    session->setIconURL(trashed);
    auto view = show(session);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isReadingIcon(); }, 5000));
    EXPECT_EQ(image(view->findChild<ShellIconImage*>()->icon()).pixel(16, 16), QColor(Qt::red).rgb());
}

TEST_F(ViewTest, LinuxAppsTakeTheirEntrysIcon) {
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "PNG"));
    const std::string pngBytes = png.toStdString();
    // Builds a minimal desktop entry whose only varying field is Icon.
    const auto entry = [](const std::string& icon) {
        return "[Desktop Entry]\nType=Application\nName=Foo\nExec=foo\nIcon=" + icon + "\n";
    };
    const auto redAt = [](const AppPicture& picture) { return picture.image && picture.image->pixel(16, 16) == QColor(Qt::red).rgb(); };

    // The AppImage's icon comes from its image, by .DirIcon or by the entry's Icon.
    writeFile(dir / "Foo.AppImage", appImage({ImageNode::file("foo.desktop", entry("foo")), ImageNode::file("foo.png", pngBytes)}));
    EXPECT_TRUE(redAt(appPicture({dir / "Foo.AppImage"})));
    // An app folder's entry names a file at its top.
    std::filesystem::create_directories(dir / "Bar");
    writeProgram(dir / "Bar/foo"); // the program its entry runs
    writeFile(dir / "Bar/bar.desktop", entry("bar-icon"));
    writeFile(dir / "Bar/bar-icon.png", pngBytes);
    EXPECT_TRUE(redAt(appPicture({dir / "Bar"})));
    // A desktop entry, where menus find it, names a path.
    ScopedEnvironment environment;
    // XDG_DATA_HOME points at the temporary folder, so entries under its applications folder count
    // as entries the menus find.
    environment.set("XDG_DATA_HOME", dir.path());
    std::filesystem::create_directories(dir / "applications");
    writeFile(dir / "applications/tool.desktop", entry(dir / "Bar/bar-icon.png"));
    EXPECT_TRUE(redAt(appPicture({dir / "applications/tool.desktop"})));
    // An app folder in the Trash names its icon where it was installed: the same file
    // inside the folder now.
    const std::string trashed = dir / "Trash/files/Zed";
    std::filesystem::create_directories(trashed + "/icons");
    std::filesystem::create_directories(dir / "Trash/info");
    ::chmod((dir / "Trash").c_str(), 0700);
    writeProgram(trashed + "/foo");
    writeFile(trashed + "/zed.desktop", entry("/home/u/Applications/Zed/icons/zed.png"));
    writeFile(trashed + "/icons/zed.png", pngBytes);
    writeFile(dir / "Trash/info/Zed.trashinfo",
              "[Trash Info]\nPath=/home/u/Applications/Zed\nDeletionDate=2026-01-01T10:00:00\n");
    EXPECT_TRUE(redAt(appPicture({trashed})));
    // A name without a file is the theme's icon.
    writeFile(dir / "applications/themed.desktop", entry("folder"));
    const AppPicture themed = appPicture({dir / "applications/themed.desktop"});
    EXPECT_FALSE(themed.image);
    EXPECT_EQ(themed.themeIcon, "folder");
    {
        // Drawn by the theme that holds the name; a name no theme holds is the generic icon.
        TempFolder themes;
        std::filesystem::create_directories(themes / "test-theme/32x32/places");
        writeFile(themes / "test-theme/index.theme",
                  "[Icon Theme]\nName=Test\nDirectories=32x32/places\n\n[32x32/places]\nSize=32\nType=Fixed\n");
        writeFile(themes / "test-theme/32x32/places/folder.png", pngBytes);
        QImage blue(32, 32, QImage::Format_ARGB32);
        blue.fill(Qt::blue);
        // The test theme draws the generic icon blue and the folder name red, and a name no theme
        // holds falls back to the blue generic. The theme paths and name are restored afterwards.
        ASSERT_TRUE(blue.save(QString::fromStdString(themes / "test-theme/32x32/places/application-x-executable.png")));
        const QStringList searchPaths = QIcon::themeSearchPaths();
        const QString themeName = QIcon::themeName();
        QIcon::setThemeSearchPaths({QString::fromStdString(themes.path())});
        QIcon::setThemeName(QStringLiteral("test-theme"));
        const auto pixelOf = [](const QIcon& icon) { return icon.pixmap(QSize(32, 32)).toImage().pixel(16, 16); };
        EXPECT_EQ(pixelOf(genericApplicationIcon()), QColor(Qt::blue).rgb());
        EXPECT_EQ(pixelOf(appIcon(themed)), QColor(Qt::red).rgb());
        EXPECT_EQ(pixelOf(appIcon(AppPicture{std::nullopt, "no-such-icon", std::nullopt})), QColor(Qt::blue).rgb());
        QIcon::setThemeName(themeName);
        QIcon::setThemeSearchPaths(searchPaths);
    }
    // A name an icon folder outside the system's holds (the home folder's, where apps
    // put theirs) is decoded from there, and never left to the theme, even when that
    // file is no icon.
    const std::string icons = dir / "icons";
    std::filesystem::create_directories(icons + "/hicolor/48x48/apps");
    writeFile(icons + "/hicolor/index.theme", "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n");
    writeFile(icons + "/hicolor/48x48/apps/mine.png", pngBytes);
    // The icons folder passed as an extra search place holds mine.png, decoded directly. It also
    // holds folder.png in icoHolding form, and for that one neither an image nor a theme name is
    // returned.
    writeFile(icons + "/hicolor/48x48/apps/folder.png", icoHolding(pngBytes));
    writeFile(dir / "applications/mine.desktop", entry("mine"));
    EXPECT_TRUE(redAt(appPicture({dir / "applications/mine.desktop"}, {icons})));
    const AppPicture planted = appPicture({dir / "applications/themed.desktop"}, {icons});
    EXPECT_FALSE(planted.image);
    EXPECT_EQ(planted.themeIcon, "");
}

TEST_F(ViewTest, APictureThatTakesTheDecodersWholeLimitHoldsUpTheNextNoLonger) {
    const auto image = [](const QIcon& icon) { return icon.pixmap(QSize(32, 32)).toImage(); };
    // Each app folder holds a program, an entry whose Icon names app-icon, and that icon file with
    // the given bytes.
    const auto appFolder = [this](const std::string& name, const std::string& icon) {
        const std::string folder = dir / name;
        std::filesystem::create_directories(folder);
        writeProgram(folder + "/app");
        writeFile(folder + "/app.desktop", "[Desktop Entry]\nType=Application\nName=App\nExec=app\nIcon=app-icon\n");
        writeFile(folder + "/app-icon", icon);
        return folder;
    };
    const std::string slow = appFolder("Slow", svgCopiedPath());
    const std::string honest = appFolder("Honest", pngOf(32, 32));
    auto session = searchedShared(Mode::afterTrash);
    session->setIconURL(slow);
    auto view = show(session);
    // The generic icon stands in at once, while the drawing is decoded.
    EXPECT_TRUE(view->isReadingIcon());
    EXPECT_EQ(image(view->findChild<ShellIconImage*>()->icon()), image(genericApplicationIcon()));
    // The next picture asked for arrives once the slow one's limit has run out, no later.
    const auto start = std::chrono::steady_clock::now();
    session->setIconURL(honest);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isReadingIcon(); }, 5000));
    // The wait is bounded by the decoder's defaultWallLimit plus one second of slack.
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              IconDecoderClient::defaultWallLimit + std::chrono::milliseconds(1000));
    EXPECT_EQ(image(view->findChild<ShellIconImage*>()->icon()).pixel(16, 16), QColor(Qt::red).rgb());
}

TEST_F(ViewTest, APlantedIconFileNeverHoldsTheWindowUp) {
    // The icon file a bundle names is a FIFO nobody writes to, a device, an oversized
    // file: none is read, and showing the window waits for none of them.
    const std::string resources = appPath + "/Contents/Resources";
    std::filesystem::create_directories(resources);
    // A FIFO, a symlink to /dev/zero and a file one byte over maxIconFileSize are each named in
    // turn as the bundle's icon file.
    ASSERT_EQ(::mkfifo((resources + "/Fifo").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", resources + "/Device");
    writeFile(resources + "/Huge.png", std::string(maxIconFileSize + 1, 'x'));
    for (const char* file : {"Fifo", "Device", "Huge"}) {
        makeBundle(appPath, {{"CFBundleIdentifier", "com.example.app"}, {"CFBundleIconFile", file}});
        const auto start = std::chrono::steady_clock::now();
        // Each gives no picture within two seconds, and the view shown with the FIFO as its icon
        // also appears within two seconds.
        EXPECT_FALSE(appPictureImage({appPath})) << file;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << file;
    }
    makeBundle(appPath, {{"CFBundleIdentifier", "com.example.app"}, {"CFBundleIconFile", "Fifo"}});
    const auto start = std::chrono::steady_clock::now();
    auto view = show(shared(Mode::uninstall));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(RemnantRowTest, TheItemsOwnIconReplacesTheStandInWhenItArrives) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/Example Notes";
    std::ofstream(path) << "%PDF-1.4\n";
    // The row is built for a file whose icon the cache does not yet hold. The test waits up to ten
    // seconds for the cache to fill, then checks that the row shows the cached icon by comparing
    // cacheKey values.
    QSignalSpy ready(&FileIconCache::shared(), &FileIconCache::iconReady);
    RemnantRow row(Remnant{path, Remnant::Kind::data, Remnant::Confidence::certain, false, 10}, false, [] {});
    ASSERT_FALSE(FileIconCache::shared().contains(path)) << "a miss: the type's icon stands in";
    ASSERT_TRUE(QTest::qWaitFor([&] { return FileIconCache::shared().contains(path); }, 10000));
    EXPECT_EQ(row.iconImage()->icon().cacheKey(), fileIcon(path, false, "").cacheKey()) << "the cached icon is shown";
}

TEST(RemnantRowTest, LockRevealAndDetail) {
    int toggles = 0;
    // Only this remnant sets the flag, and its row carries a label with the password tool tip. The
    // row's tool tip is the full path, the check box's accessible name is the file name, and the
    // detail shows the untinted parent folder.
    const Remnant owned{"/etc/systemd/system/com.example.app.service", Remnant::Kind::startsOnItsOwn,
                        Remnant::Confidence::certain, true, 4096};
    RemnantRow row(owned, true, [&] { ++toggles; });
    row.resize(520, RemnantRow::rowHeight);
    row.show();
    EXPECT_EQ(row.toolTip(), QStringLiteral("/etc/systemd/system/com.example.app.service"));
    EXPECT_EQ(row.checkBox()->accessibleName(), QStringLiteral("com.example.app.service"));
    bool locked = false;
    for (QLabel* label : row.findChildren<QLabel*>())
        locked = locked || label->toolTip() == QStringLiteral("Owned by the system — moving it needs your password");
    EXPECT_TRUE(locked);
    EXPECT_EQ(row.detailText()->text(), QStringLiteral("/etc/systemd/system"));
    EXPECT_FALSE(row.detailText()->tint());

    // The reveal button shows only while the pointer is over the row.
    EXPECT_FALSE(row.revealButton()->isVisible());
    // Enter and leave events are sent directly, so the reveal button's visibility follows them
    // without a real pointer.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&row, &enter);
    EXPECT_TRUE(row.revealButton()->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&row, &leave);
    EXPECT_FALSE(row.revealButton()->isVisible());
    // Nor while the row is off, as it is during the move to the Trash.
    row.setEnabled(false);
    QApplication::sendEvent(&row, &enter);
    EXPECT_FALSE(row.revealButton()->isVisible());
    row.setEnabled(true);

    const Remnant byName{"/L/Caches/Example", Remnant::Kind::cache, Remnant::Confidence::possible, false, 1,
                         Remnant::Reason::olderThanApp};
    RemnantRow possible(byName, false, [] {});
    // The row's own wording for olderThanApp is tinted. toggles stays 0 because none of these
    // steps ticked anything.
    EXPECT_EQ(possible.detailText()->text(), QStringLiteral("Older than this copy of the app — an earlier copy or another program made it"));
    EXPECT_TRUE(possible.detailText()->tint());
    EXPECT_EQ(toggles, 0);
}
