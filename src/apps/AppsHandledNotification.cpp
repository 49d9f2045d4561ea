#include "apps/AppsHandledNotification.h"

#include "base/Utf8.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace plenwick {

const char* const appsHandledNotificationName = "tarnwell.Plenwick.appsHandled";

namespace {
// The notification's name split the bus's way: interface "tarnwell.Plenwick", member "appsHandled".
const QString busPath = QStringLiteral("/tarnwell/Plenwick");
const QString busInterface = QStringLiteral("tarnwell.Plenwick");
const QString busMember = QStringLiteral("appsHandled");

// The entry's strings within the bounds; `budget` is what the notification may still carry.
QStringList listEntry(const QVariantMap& userInfo, const QString& key, qsizetype& budget) {
    const auto it = userInfo.find(key);
    if (it == userInfo.end() || it->typeId() != QMetaType::QStringList) return {};
    const QStringList& all = *static_cast<const QStringList*>(it->constData());
    QStringList kept;
    for (const QString& text : all) {
        if (kept.size() >= maximumHandledKeysPerList || budget <= 0) break;
        // A UTF-16 unit takes one to three UTF-8 bytes: what is too long is never converted.
        if (text.isEmpty() || text.size() > maximumHandledKeyBytes) continue;
        const qsizetype bytes = text.toUtf8().size();
        if (bytes > maximumHandledKeyBytes) continue;
        if (bytes > budget) break;
        budget -= bytes;
        kept << text;
    }
    return kept;
}
} // namespace

void postAppsHandled(const std::vector<AppInfo>& apps) {
    if (apps.empty()) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QStringList appIDs, paths;
    for (const AppInfo& app : apps) {
        appIDs << QString::fromStdString(repairUtf8(app.appID));
        // The user's menu entries that run the app go with it as leftovers, and may
        // reach the Trash under IDs of their own.
        for (const std::string& related : app.relatedIDs) appIDs << QString::fromStdString(repairUtf8(related));
        // The bus carries text: a path that is not UTF-8 is sent repaired.
        paths << QString::fromStdString(repairUtf8(app.url));
    }
    QDBusMessage signal = QDBusMessage::createSignal(busPath, busInterface, busMember);
    signal << QVariantMap{{QStringLiteral("appIDs"), appIDs}, {QStringLiteral("paths"), paths}};
    bus.send(signal);
}

AppsHandledReceiver::AppsHandledReceiver(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    connected_ = bus.connect(QString(), busPath, busInterface, busMember, this, SLOT(receive(QVariantMap)));
}

void AppsHandledReceiver::receive(const QVariantMap& userInfo) {
    qsizetype budget = maximumHandledBytes;
    const QStringList appIDs = listEntry(userInfo, QStringLiteral("appIDs"), budget);
    const QStringList paths = listEntry(userInfo, QStringLiteral("paths"), budget);
    emit appsHandled(appIDs, paths);
}

} // namespace plenwick
