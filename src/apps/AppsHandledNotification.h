#pragma once
// Tells the helper which apps the programs moved to the Trash themselves: a signal on
// the session bus. Without a session bus, posting does nothing.

#include "apps/AppInfo.h"

#include <QObject>
#include <QStringList>
#include <vector>

namespace plenwick {

extern const char* const appsHandledNotificationName; // "tarnwell.Plenwick.appsHandled"

// What one notification may carry: anyone on the session bus can send it, so more is
// dropped. Of each list the first `maximumHandledKeysPerList` entries count, an entry
// longer than `maximumHandledKeyBytes` (UTF-8) is skipped, and reading stops once the
// notification's entries reach `maximumHandledBytes`.
inline constexpr int maximumHandledKeysPerList = 256;
inline constexpr qsizetype maximumHandledKeyBytes = 4096;
inline constexpr qsizetype maximumHandledBytes = 128 * 1024;

// The lists of one notification: the apps' identifiers (each app's own, then its
// related ones) and their paths, and beside each list the identity on disk of the
// item each key names (itemIdentity), `unknownItem` where none is known: an app's
// own identifier and its path name the app's file or folder; a related identifier
// names entries that were not read, so never an item. Older senders send no item
// lists: their keys name every item.
struct AppsHandledReport {
    QStringList appIDs;
    QStringList paths;
    QStringList appIDItems;
    QStringList pathItems;
};
inline const QString unknownItem = QStringLiteral("-");
// The notifications that announce `apps`, in order, each within what the receiver
// keeps of one (above), so that every app of a move counts however many there are. An
// app's identifiers and path go in one notification, unless they alone are more than
// one carries; an empty entry, or one too long to be kept, is left out.
std::vector<AppsHandledReport> appsHandledReports(const std::vector<AppInfo>& apps);

// Posts `appsHandledReports(apps)`, one signal each; nothing for an empty list.
void postAppsHandled(const std::vector<AppInfo>& apps);

// Receives the notification (the helper). A missing or mistyped entry reads as empty;
// what is over the bounds above is dropped.
class AppsHandledReceiver : public QObject {
    Q_OBJECT
public:
    explicit AppsHandledReceiver(QObject* parent = nullptr);
    bool isConnected() const { return connected_; }

signals:
    // The item lists as sent; a key past its list's end names no item.
    void appsHandled(const QStringList& appIDs, const QStringList& paths, const QStringList& appIDItems,
                     const QStringList& pathItems);

private slots:
    void receive(const QVariantMap& userInfo);

private:
    bool connected_ = false;
};

} // namespace plenwick
