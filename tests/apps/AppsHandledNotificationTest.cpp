#include "apps/AppsHandledNotification.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>

using namespace plenwick;

namespace {
AppInfo app(std::string path, std::string id) {
    return AppInfo{std::move(path), "App", std::move(id), std::nullopt, std::nullopt, {}};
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

    postAppsHandled({});
    AppInfo withEntry = app("/Applications/Café ü.app", "com.x.two");
    withEntry.relatedIDs = {"appimagekit_1f-Cafe"}; // its menu entry, trashed with it as a leftover
    postAppsHandled({app("/Applications/My App.app", "com.x.one"), withEntry});
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_FALSE(spy.wait(300)) << "an empty list posts nothing";
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toStringList(), (QStringList{"com.x.one", "com.x.two", "appimagekit_1f-Cafe"}));
    EXPECT_EQ(spy[0][1].toStringList(), (QStringList{"/Applications/My App.app", "/Applications/Café ü.app"}));

    // A sender with a missing or mistyped entry is read as empty lists.
    QDBusMessage odd = QDBusMessage::createSignal("/tarnwell/Plenwick", "tarnwell.Plenwick", "appsHandled");
    odd << QVariantMap{{"appIDs", QStringList{"com.x.three"}}, {"paths", 42}};
    QDBusConnection::sessionBus().send(odd);
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy[1][0].toStringList(), (QStringList{"com.x.three"}));
    EXPECT_TRUE(spy[1][1].toStringList().isEmpty());
}
