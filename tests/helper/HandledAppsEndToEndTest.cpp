// The main program moves an app to the Trash and says so on the session bus; the
// helper, watching the real Trash through the kernel, does not offer it, while an app
// dragged to the Trash without a word is offered.

#include "apps/AppKinds.h"
#include "apps/AppsHandledNotification.h"
#include "base/PathNames.h"
#include "helper/HelperState.h"
#include "helper/InotifyFolderEvents.h"

#include "HelperFakes.h"

#include "app/UninstallServices.h"
#include "platform/Trash.h"
#include "runtime/Executor.h"

#include <gtest/gtest.h>

#include "common/TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTest>

using namespace plenwick;
using namespace plenwick::test;

TEST(HandledAppsEndToEnd, AnAppTheMainProgramTrashedIsNotOffered) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "libdbus is not built for the thread sanitizer and reports its own locking";
#endif
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus (tools/dev test provides one)";
    HelperWorld world;
    setenv("XDG_DATA_HOME", (world.dir / "share").c_str(), 1);
    auto executor = std::make_shared<ThreadPoolExecutor>(2);

    // The helper: the kernel's events, real time, the bus.
    HelperEnvironment env = world.env;
    env.trashEvents = std::make_shared<InotifyFolderEvents>();
    env.clock = std::make_shared<TimerClock>();
    env.now = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    };
    env.uninstall.executor = nullptr; // real threads, real timers
    env.uninstall.clock = nullptr;
    env.uninstall = completedUninstallServices(env.uninstall, executor);
    env.listenForHandledApps = true;
    HelperState helper(env);
    ASSERT_EQ(helper.watcherStatus(), TrashWatcher::Status::watching);

    // The main program uninstalls one app, its leftovers kept: the real Trash, the real post.
    const std::string handled = world.makeApp(world.apps, "Handled", "com.example.handled");
    UninstallServices mainServices;
    mainServices.registry = world.registry;
    mainServices.runningApps = world.running;
    mainServices.searchRoots = env.uninstall.searchRoots;
    UninstallSession uninstall(*readApp(handled), UninstallSession::Mode::uninstall,
                               completedUninstallServices(mainServices, executor));
    bool searched = false;
    uninstall.start([&] { searched = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return searched; }, 5000));
    ASSERT_FALSE(uninstall.remnants().empty());
    uninstall.selectAll(false);
    uninstall.moveToTrash();
    ASSERT_TRUE(QTest::qWaitFor([&] { return uninstall.phase().kind() == UninstallSession::Phase::Kind::finished; }, 5000));
    ASSERT_TRUE(std::filesystem::exists(world.trash + "/Handled.app"));

    // Another one is dragged to the Trash by a file manager: no word on the bus.
    const std::string dragged = world.makeApp(world.apps, "Dragged", "com.example.dragged");
    moveToTrash(dragged);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.windows->made.empty(); }, 10000));
    QTest::qWait(1000);
    ASSERT_EQ(world.windows->made.size(), 1u);
    EXPECT_EQ(world.windows->made[0].title, "Leftovers of Dragged");
    EXPECT_EQ(world.windows->made[0].session->app().url, world.trash + "/Dragged.app");

    // A new copy of the uninstalled app, at the same place and within the report's two
    // minutes, dragged to the Trash: the report named the item it moved, not this one.
    moveToTrash(world.makeApp(world.apps, "Handled", "com.example.handled"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !helper.queue().empty(); }, 10000)) << "the new copy is offered";
    EXPECT_EQ(helper.queue()[0]->app().appID, "com.example.handled");
    unsetenv("XDG_DATA_HOME");
}

namespace {

// The helper as it runs: the kernel's events on a real Trash under `dataHome`, real
// time and threads, the real Trash for its sessions' moves, the bus.
HelperEnvironment realHelper(HelperWorld& world, const std::string& dataHome, std::shared_ptr<Executor> executor) {
    HelperEnvironment env = world.env;
    env.trashFolder = dataHome + "/Trash/files";
    std::filesystem::create_directories(env.trashFolder);
    env.trashEvents = std::make_shared<InotifyFolderEvents>();
    env.clock = std::make_shared<TimerClock>();
    env.now = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    };
    env.uninstall.executor = nullptr;
    env.uninstall.clock = nullptr;
    env.uninstall.trash = nullptr;
    env.uninstall = completedUninstallServices(env.uninstall, executor);
    env.listenForHandledApps = true;
    return env;
}

// The helper as it runs, listening on the bus and watching the Trash of the world's
// "share" folder, which XDG_DATA_HOME names while the test runs.
class HandledAppsOnTheBus : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "libdbus is not built for the thread sanitizer and reports its own locking";
#endif
        if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus (tools/dev test provides one)";
        environment.set("XDG_DATA_HOME", world.dir / "share");
        live = std::make_unique<HelperState>(
            realHelper(world, world.dir / "share", std::make_shared<ThreadPoolExecutor>(2)));
        ASSERT_EQ(live->watcherStatus(), TrashWatcher::Status::watching);
    }

    HelperWorld world;
    ScopedEnvironment environment;
    std::unique_ptr<HelperState> live;
};

void sendAppsHandled(const QStringList& appIDs, const QStringList& paths) {
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/tarnwell/Plenwick"), QStringLiteral("tarnwell.Plenwick"),
                                   QStringLiteral("appsHandled"));
    signal << QVariantMap{{QStringLiteral("appIDs"), appIDs}, {QStringLiteral("paths"), paths}};
    ASSERT_TRUE(QDBusConnection::sessionBus().send(signal));
}

} // namespace

// Anyone on the session bus may send the report: large ones leave the helper small,
// and one naming an app by its file name in another folder silences nothing.
TEST_F(HandledAppsOnTheBus, ForgedAndOversizedReportsNeitherSilenceNorGrowTheHelper) {
    HelperState& helper = *live;

    // Twenty reports of 20,000 paths each (about 4 MB apiece as UTF-16).
    QStringList large;
    for (int i = 0; i < 20'000; ++i) large << QStringLiteral("/home/someone/%1/Forged.app").arg(i, 80, 10, QChar('0'));
    for (int report = 0; report < 20; ++report) sendAppsHandled(large, large);
    // The app to silence, named by a path elsewhere that ends in its name.
    const std::string dragged = world.makeApp(world.apps, "Dragged", "com.example.dragged");
    sendAppsHandled({}, {QStringLiteral("/elsewhere/Dragged.app")});
    QTest::qWait(2000); // the bus delivers them in order
    ASSERT_GE(helper.handled().size(), 2u);
    EXPECT_LE(helper.handled().size(), HandledApps::maximumEntries);
    EXPECT_LE(helper.handled().bytes(), HandledApps::maximumBytes);

    // The user drags it to the Trash: offered.
    moveToTrash(dragged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.windows->made.empty(); }, 10000));
    EXPECT_EQ(world.windows->made[0].title, "Leftovers of Dragged");
}

// The helper's own offer moves an app's menu entry; the Trash holds one of that name
// already, so it lands renamed. It is known by where it came from: no second offer.
TEST(HandledAppsEndToEnd, WhatAnOfferMovedIsNeverOfferedAgain) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "libdbus is not built for the thread sanitizer and reports its own locking";
#endif
    HelperWorld world;
    const std::string dataHome = world.dir / "home/.local/share";
    ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", dataHome);
    const std::string menu = dataHome + "/applications";
    std::filesystem::create_directories(menu);
    const std::string entryText = "[Desktop Entry]\nType=Application\nName=Quill Pen\nExec=quill\n";
    writeFile(menu + "/com.example.quill.desktop", entryText);
    // An entry of that name trashed long ago.
    writeFile(menu + "/old.desktop", entryText);
    std::filesystem::create_directories(dataHome + "/Trash/files");
    const std::string earlier = moveToTrash(menu + "/old.desktop");
    std::filesystem::rename(earlier, dataHome + "/Trash/files/com.example.quill.desktop");
    std::filesystem::rename(dataHome + "/Trash/info/" + lastPathComponent(earlier) + ".trashinfo",
                            dataHome + "/Trash/info/com.example.quill.desktop.trashinfo");

    HelperState helper(realHelper(world, dataHome, std::make_shared<ThreadPoolExecutor>(2)));
    ASSERT_EQ(helper.watcherStatus(), TrashWatcher::Status::watching);
    moveToTrash(world.makeApp(world.apps, "Quill", "com.example.quill"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.windows->made.empty(); }, 10000));
    const std::shared_ptr<UninstallSession> offer = world.windows->made[0].session;
    ASSERT_EQ(world.windows->made[0].title, "Leftovers of Quill");

    // The user moves the menu entry and keeps the settings.
    offer->selectAll(false);
    offer->toggle(menu + "/com.example.quill.desktop");
    ASSERT_EQ(offer->selectedRemnants().size(), 1u) << "the menu entry is one of the leftovers";
    offer->moveToTrash();
    ASSERT_TRUE(QTest::qWaitFor([&] { return offer->phase().kind() == UninstallSession::Phase::Kind::finished; }, 5000));
    ASSERT_FALSE(std::filesystem::exists(menu + "/com.example.quill.desktop"));
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dataHome + "/Trash/files"),
                            std::filesystem::directory_iterator()),
              3)
        << "the entry landed beside the older one, renamed";
    offer->requestClose();

    QTest::qWait(5000); // the watcher's quiet time, the check delay and a search
    EXPECT_EQ(world.windows->made.size(), 1u) << "no second offer for the moved entry";
}

// The main program moves 300 apps to the Trash, each with two menu entries of its own:
// their report takes several notifications, and the helper keeps every key of them, so
// none is offered; an app dragged to the Trash beside them without a word still is.
TEST_F(HandledAppsOnTheBus, EveryAppOfALargeMoveIsHeardAndNoneIsOffered) {
    HelperState& helper = *live;

    constexpr int count = 300;
    std::vector<AppInfo> apps;
    for (int i = 0; i < count; ++i) {
        const std::string id = "com.example.app" + std::to_string(i);
        std::optional<AppInfo> app = readApp(world.makeApp(world.apps, "App " + std::to_string(i), id));
        ASSERT_TRUE(app);
        app->relatedIDs = {id + ".entry", "app" + std::to_string(i) + "-tray"};
        apps.push_back(std::move(*app));
    }
    postAppsHandled(apps);
    ASSERT_TRUE(QTest::qWaitFor([&] { return helper.handled().size() >= 4u * count; }, 5000))
        << helper.handled().size() << " keys heard";

    const std::string dragged = world.makeApp(world.apps, "Dragged", "com.example.dragged");
    for (const AppInfo& app : apps) moveToTrash(app.url);
    moveToTrash(dragged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.windows->made.empty(); }, 20000));
    QTest::qWait(3000); // every arrival judged
    ASSERT_EQ(world.windows->made.size(), 1u);
    EXPECT_EQ(world.windows->made[0].title, "Leftovers of Dragged");
    EXPECT_TRUE(helper.queue().empty()) << helper.queue().size() << " more offered";
}
