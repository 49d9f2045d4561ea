#pragma once
// Tells the helper which apps the programs moved to the Trash themselves: a signal on
// the session bus. Without a session bus, posting does nothing.

#include "apps/AppInfo.h"

#include <QObject>
#include <QStringList>
#include <vector>

namespace plenwick {

extern const char* const appsHandledNotificationName; // "tarnwell.Plenwick.appsHandled"

// Posts nothing for an empty list.
void postAppsHandled(const std::vector<AppInfo>& apps);

// What one notification may carry: anyone on the session bus can send it, so more is
// dropped. Of each list the first `maximumHandledKeysPerList` entries count, an entry
// longer than `maximumHandledKeyBytes` (UTF-8) is skipped, and reading stops once the
// notification's entries reach `maximumHandledBytes`.
inline constexpr int maximumHandledKeysPerList = 256;
inline constexpr qsizetype maximumHandledKeyBytes = 4096;
inline constexpr qsizetype maximumHandledBytes = 128 * 1024;

// Receives the notification (the helper). A missing or mistyped entry reads as empty;
// what is over the bounds above is dropped.
class AppsHandledReceiver : public QObject {
    Q_OBJECT
public:
    explicit AppsHandledReceiver(QObject* parent = nullptr);
    bool isConnected() const { return connected_; }

signals:
    void appsHandled(const QStringList& appIDs, const QStringList& paths);

private slots:
    void receive(const QVariantMap& userInfo);

private:
    bool connected_ = false;
};

} // namespace plenwick
