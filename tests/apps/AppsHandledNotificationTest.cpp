#include "apps/AppsHandledNotification.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace plenwick;

namespace {
AppInfo app(std::string path, std::string id) {
    return AppInfo{std::move(path), "App", std::move(id), std::nullopt, std::nullopt, {}};
}
} // namespace

// Other tests post on the same session bus while this one runs: each case names its
// apps under a folder of its own and keeps only the reports that carry one of them.
namespace {
std::string ownFolder(const char* name) {
    return "/tmp/" + std::string(name) + "-" + std::to_string(QCoreApplication::applicationPid());
}

// The reports the spy holds that name `marker` among their identifiers or paths, taken
// from the spy.
QList<QList<QVariant>> takeOwn(QSignalSpy& spy, const QString& marker) {
    QList<QList<QVariant>> own;
    for (; !spy.isEmpty(); spy.removeFirst()) {
        const QStringList keys = spy[0][0].toStringList() + spy[0][1].toStringList();
        if (std::any_of(keys.begin(), keys.end(), [&](const QString& key) { return key.contains(marker); }))
            own << spy[0];
    }
    return own;
}
} // namespace

TEST(AppsHandledNotification, ReachesTheReceiverAsPlainText) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "libdbus is not built for the thread sanitizer and reports its own locking";
#endif
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus (tools/dev test provides one)";
    AppsHandledReceiver receiver;
    ASSERT_TRUE(receiver.isConnected());
    QSignalSpy spy(&receiver, &AppsHandledReceiver::appsHandled);

    const std::string folder = ownFolder("plain-text");
    const QString marker = QString::fromStdString(folder);
    AppInfo withEntry = app(folder + "/Café ü.app", "com.x.two");
    withEntry.relatedIDs = {"appimagekit_1f-Cafe"}; // its menu entry, trashed with it as a leftover
    withEntry.identity = "2049:1234:1700000000000000000"; // the item the move took
    postAppsHandled({app(folder + "/My App.app", "com.x.one"), withEntry});
    QList<QList<QVariant>> own;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(own += takeOwn(spy, marker)).isEmpty(); }, 5000));
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own[0][0].toStringList(), (QStringList{"com.x.one", "com.x.two", "appimagekit_1f-Cafe"}));
    EXPECT_EQ(own[0][1].toStringList(), (QStringList{marker + "/My App.app", marker + "/Café ü.app"}));
    // Beside each key the item it names: the app's own identifier and path name the
    // item moved; a related identifier, or an app whose item is unknown, none.
    EXPECT_EQ(own[0][2].toStringList(), (QStringList{unknownItem, QString::fromStdString(*withEntry.identity), unknownItem}));
    EXPECT_EQ(own[0][3].toStringList(), (QStringList{unknownItem, QString::fromStdString(*withEntry.identity)}));

    // A sender with a missing or mistyped entry is read as empty lists.
    const QString odd = "com.x.three." + marker;
    QDBusMessage message = QDBusMessage::createSignal("/tarnwell/Plenwick", "tarnwell.Plenwick", "appsHandled");
    message << QVariantMap{{"appIDs", QStringList{odd}}, {"paths", 42}};
    QDBusConnection::sessionBus().send(message);
    own.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(own += takeOwn(spy, odd)).isEmpty(); }, 5000));
    EXPECT_EQ(own[0][0].toStringList(), (QStringList{odd}));
    EXPECT_TRUE(own[0][1].toStringList().isEmpty());
}

namespace {

// `count` apps, each with two related IDs (the menu entries that run it).
std::vector<AppInfo> appsWithEntries(int count, const std::string& folder = "/home/u/Applications") {
    std::vector<AppInfo> apps;
    for (int i = 0; i < count; ++i) {
        AppInfo one = app(folder + "/App " + std::to_string(i) + ".AppImage", "com.example.app" + std::to_string(i));
        one.relatedIDs = {"appimagekit_" + std::to_string(i) + "-App", "app" + std::to_string(i) + "-tray"};
        apps.push_back(std::move(one));
    }
    return apps;
}

// Every key of the apps, in order: identifiers (each app's own, then its related
// ones), then paths.
std::pair<QStringList, QStringList> keysOf(const std::vector<AppInfo>& apps) {
    QStringList ids, paths;
    for (const AppInfo& one : apps) {
        ids << QString::fromStdString(one.appID);
        for (const std::string& related : one.relatedIDs) ids << QString::fromStdString(related);
        paths << QString::fromStdString(one.url);
    }
    return {ids, paths};
}

// Whether the receiver keeps all of a report: 256 of each list, keys of 4 KiB, 128 KiB.
bool keptWhole(const AppsHandledReport& report) {
    qsizetype bytes = 0;
    if (report.appIDItems.size() != report.appIDs.size() || report.pathItems.size() != report.paths.size())
        return false;
    for (const QStringList* list : {&report.appIDs, &report.paths, &report.appIDItems, &report.pathItems})
        for (const QString& key : *list) {
            const qsizetype size = key.toUtf8().size();
            if (key.isEmpty() || size > maximumHandledKeyBytes) return false;
            bytes += size;
        }
    return report.appIDs.size() <= maximumHandledKeysPerList && report.paths.size() <= maximumHandledKeysPerList &&
           bytes <= maximumHandledBytes;
}

std::pair<QStringList, QStringList> joined(const std::vector<AppsHandledReport>& reports) {
    QStringList ids, paths;
    for (const AppsHandledReport& report : reports) {
        ids << report.appIDs;
        paths << report.paths;
    }
    return {ids, paths};
}

} // namespace

// A move is told in as many reports as the receiver needs to keep every key: 256 of a
// list, 128 KiB in all. An app's keys stay together unless they alone are too many.
TEST(AppsHandledNotification, AMoveIsToldInReportsTheReceiverKeepsWhole) {
    struct Case {
        const char* what;
        std::vector<AppInfo> apps;
        std::size_t reports;
    };
    std::vector<Case> cases;
    cases.push_back({"85 apps: 255 identifiers", appsWithEntries(85), 1});
    cases.push_back({"86 apps: 258 identifiers", appsWithEntries(86), 2});
    cases.push_back({"300 apps", appsWithEntries(300), 4});
    std::vector<AppInfo> ids256, ids257, paths256, paths257;
    for (int i = 0; i < 128; ++i) {
        ids256.push_back(app("/A/" + std::to_string(i), "one." + std::to_string(i)));
        ids256.back().relatedIDs = {"two." + std::to_string(i)};
    }
    ids257 = ids256;
    ids257.push_back(app("/A/last", "one.last"));
    for (int i = 0; i < 256; ++i) paths256.push_back(app("/P/" + std::to_string(i), "p." + std::to_string(i)));
    paths257 = paths256;
    paths257.push_back(app("/P/last", "p.last"));
    cases.push_back({"256 identifiers", ids256, 1});
    cases.push_back({"257 identifiers", ids257, 2});
    cases.push_back({"256 paths", paths256, 1});
    cases.push_back({"257 paths", paths257, 2});
    // Paths of 4,000 bytes: 32 apps and their identifiers fill 128 KiB.
    const std::string deep = "/home/u/" + std::string(3900, 'd');
    std::vector<AppInfo> deepApps;
    for (int i = 0; i < 70; ++i)
        deepApps.push_back(app(deep + "/App " + std::to_string(100 + i), "id" + std::to_string(100 + i)));
    cases.push_back({"70 paths of 4 KB", deepApps, 3});
    // The items beside the keys count toward the bytes: 100 apps whose items take 1 KiB
    // each side (about 2 KiB an app) fill two notifications, their keys alone one.
    std::vector<AppInfo> withItems = ids256;
    withItems.resize(100);
    for (AppInfo& one : withItems) one.identity = std::string(1024, '7');
    cases.push_back({"100 apps with items of 1 KiB", withItems, 2});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<AppsHandledReport> reports = appsHandledReports(c.apps);
        EXPECT_EQ(reports.size(), c.reports);
        for (const AppsHandledReport& report : reports) EXPECT_TRUE(keptWhole(report));
        EXPECT_TRUE(joined(reports) == keysOf(c.apps)) << "every key once, in order";
        // An app's identifiers and path in one report.
        for (const AppsHandledReport& report : reports) {
            for (const QString& path : report.paths) {
                const auto one = std::find_if(c.apps.begin(), c.apps.end(),
                                              [&](const AppInfo& a) { return QString::fromStdString(a.url) == path; });
                ASSERT_NE(one, c.apps.end());
                EXPECT_TRUE(report.appIDs.contains(QString::fromStdString(one->appID))) << path.toStdString();
            }
        }
    }

    // One app with more related IDs than a report carries is told key by key; keys the
    // receiver would skip (empty, over 4 KiB) are left out.
    AppInfo many = app("/Apps/Many", "com.many");
    for (int i = 0; i < 600; ++i) many.relatedIDs.push_back("com.many.entry" + std::to_string(i));
    many.relatedIDs.push_back("");
    many.relatedIDs.push_back(std::string(maximumHandledKeyBytes + 1, 'x'));
    many.relatedIDs.push_back(std::string(maximumHandledKeyBytes, 'y'));
    const std::vector<AppsHandledReport> split = appsHandledReports({many});
    ASSERT_EQ(split.size(), 3u);
    for (const AppsHandledReport& report : split) EXPECT_TRUE(keptWhole(report));
    const auto [ids, paths] = joined(split);
    EXPECT_EQ(ids.size(), 1 + 600 + 1);
    EXPECT_EQ(ids.back(), QString(maximumHandledKeyBytes, 'y'));
    EXPECT_EQ(paths, QStringList{"/Apps/Many"});
    EXPECT_TRUE(appsHandledReports({}).empty());
}

// Through the bus: at 85 apps with two related IDs each (255 identifiers), at 86 and at
// 300, the receiver hears every identifier and path.
TEST(AppsHandledNotification, TheReceiverHearsEveryAppOfALargeMove) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "libdbus is not built for the thread sanitizer and reports its own locking";
#endif
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus (tools/dev test provides one)";
    for (const int count : {85, 86, 300}) {
        SCOPED_TRACE(count);
        AppsHandledReceiver receiver;
        ASSERT_TRUE(receiver.isConnected());
        QSignalSpy spy(&receiver, &AppsHandledReceiver::appsHandled);
        const std::string folder = ownFolder("large-move");
        const std::vector<AppInfo> apps = appsWithEntries(count, folder);
        postAppsHandled(apps);
        const auto [ids, paths] = keysOf(apps);
        QStringList heardIDs, heardPaths;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (const QList<QVariant>& report : takeOwn(spy, QString::fromStdString(folder))) {
                    heardIDs << report[0].toStringList();
                    heardPaths << report[1].toStringList();
                }
                return heardPaths.size() >= paths.size();
            },
            5000));
        EXPECT_EQ(heardIDs.size(), ids.size());
        EXPECT_EQ(heardPaths.size(), paths.size());
        EXPECT_TRUE(heardIDs == ids && heardPaths == paths) << "every key once, in order";
    }
}
