#include "apps/AppsHandledNotification.h"

#include "base/Utf8.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include <optional>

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

std::vector<AppsHandledReport> appsHandledReports(const std::vector<AppInfo>& apps) {
    struct Key {
        QString text;
        qsizetype bytes;
    };
    // The bus carries text: what is not UTF-8 is sent repaired, and measured as the
    // receiver measures it.
    const auto keyOf = [](const std::string& raw) -> std::optional<Key> {
        QString text = QString::fromStdString(repairUtf8(raw));
        const qsizetype bytes = text.toUtf8().size();
        if (text.isEmpty() || bytes > maximumHandledKeyBytes) return std::nullopt;
        return Key{std::move(text), bytes};
    };
    std::vector<AppsHandledReport> reports;
    AppsHandledReport report;
    qsizetype bytes = 0;
    const auto fits = [&](qsizetype ids, qsizetype paths, qsizetype more) {
        return report.appIDs.size() + ids <= maximumHandledKeysPerList &&
               report.paths.size() + paths <= maximumHandledKeysPerList && bytes + more <= maximumHandledBytes;
    };
    const auto isEmpty = [&] { return report.appIDs.isEmpty() && report.paths.isEmpty(); };
    const auto next = [&] {
        reports.push_back(std::move(report));
        report = {};
        bytes = 0;
    };
    for (const AppInfo& app : apps) {
        // The user's menu entries that run the app go with it as leftovers, and may
        // reach the Trash under IDs of their own.
        std::vector<Key> ids;
        std::optional<Key> own = keyOf(app.appID);
        const bool ownID = own.has_value(); // then it comes first
        if (own) ids.push_back(std::move(*own));
        for (const std::string& related : app.relatedIDs)
            if (auto id = keyOf(related)) ids.push_back(std::move(*id));
        const std::optional<Key> path = keyOf(app.url);
        // The app's item; what can't be sent whole is not sent at all.
        const std::optional<Key> item = app.identity ? keyOf(*app.identity) : std::nullopt;
        const QString itemText = item ? item->text : unknownItem;
        const qsizetype itemBytes = itemText.toUtf8().size();
        const qsizetype unknownBytes = unknownItem.toUtf8().size();
        qsizetype appBytes = path ? path->bytes + itemBytes : 0;
        for (std::size_t i = 0; i < ids.size(); ++i)
            appBytes += ids[i].bytes + (ownID && i == 0 ? itemBytes : unknownBytes);
        const qsizetype pathCount = path ? 1 : 0;
        if (!fits(static_cast<qsizetype>(ids.size()), pathCount, appBytes) && !isEmpty()) next();
        // Within one notification as a rule; one app with more than it carries, key by key.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const QString& idItem = ownID && i == 0 ? itemText : unknownItem;
            const qsizetype keyBytes = ids[i].bytes + idItem.toUtf8().size();
            if (!fits(1, 0, keyBytes)) next();
            report.appIDs << std::move(ids[i].text);
            report.appIDItems << idItem;
            bytes += keyBytes;
        }
        if (path) {
            if (!fits(0, 1, path->bytes + itemBytes)) next();
            report.paths << path->text;
            report.pathItems << itemText;
            bytes += path->bytes + itemBytes;
        }
    }
    if (!isEmpty()) reports.push_back(std::move(report));
    return reports;
}

void postAppsHandled(const std::vector<AppInfo>& apps) {
    if (apps.empty()) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    for (const AppsHandledReport& report : appsHandledReports(apps)) {
        QDBusMessage signal = QDBusMessage::createSignal(busPath, busInterface, busMember);
        signal << QVariantMap{{QStringLiteral("appIDs"), report.appIDs},
                              {QStringLiteral("paths"), report.paths},
                              {QStringLiteral("appIDItems"), report.appIDItems},
                              {QStringLiteral("pathItems"), report.pathItems}};
        bus.send(signal);
    }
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
    const QStringList appIDItems = listEntry(userInfo, QStringLiteral("appIDItems"), budget);
    const QStringList pathItems = listEntry(userInfo, QStringLiteral("pathItems"), budget);
    emit appsHandled(appIDs, paths, appIDItems, pathItems);
}

} // namespace plenwick
