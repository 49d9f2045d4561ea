#include "platform/TrashChangeWatcher.h"

#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace plenwick::test {
namespace {

// Whether the watcher tells a change within a while after `act` (a second when it
// tells none).
bool toldAfter(TrashChangeWatcher& watcher, const std::function<void()>& act) {
    bool told = false;
    QEventLoop loop;
    const QMetaObject::Connection heard = QObject::connect(&watcher, &TrashChangeWatcher::trashChanged, &loop, [&] {
        told = true;
        loop.quit();
    });
    act();
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(heard);
    // What the same act still reports belongs to it.
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    return told;
}

// The event loop the watcher reports through.
struct Application {
    int argc = 1;
    char name[20] = "trash-watcher-test";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
};

// The Trash is followed through being made, emptied, removed and made again; the
// data folder's other entries say nothing.
TEST(TrashChangeWatcher, FollowsTheTrashFromBeforeItIsMadeThroughItsRemoval) {
    Application application;
    TempFolder data;
    const std::string trash = data.path() + "/Trash";
    TrashChangeWatcher watcher(QString::fromStdString(data.path()));
    ASSERT_TRUE(watcher.isWatching());
    EXPECT_TRUE(toldAfter(watcher, [&] { std::filesystem::create_directories(trash + "/files"); }));
    EXPECT_TRUE(toldAfter(watcher, [&] { writeFile(trash + "/files/a.iso", "a"); }));
    EXPECT_TRUE(toldAfter(watcher, [&] { std::filesystem::remove(trash + "/files/a.iso"); }));
    EXPECT_TRUE(toldAfter(watcher, [&] { std::filesystem::remove_all(trash); }));
    EXPECT_TRUE(toldAfter(watcher, [&] { std::filesystem::create_directories(trash + "/files"); }));
    EXPECT_TRUE(toldAfter(watcher, [&] { writeFile(trash + "/files/b.iso", "b"); })) << "the new files folder is watched";
    EXPECT_FALSE(toldAfter(watcher, [&] { std::filesystem::create_directories(data.path() + "/Other/files"); }));
}

TEST(TrashChangeWatcher, AMissingDataFolderIsWatchedForNothing) {
    Application application;
    TrashChangeWatcher watcher(QStringLiteral("/nonexistent/data"));
    EXPECT_FALSE(toldAfter(watcher, [] {}));
}

} // namespace
} // namespace plenwick::test
