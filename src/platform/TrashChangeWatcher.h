#pragma once
// Tells when what lies in the user's Trash ($XDG_DATA_HOME/Trash) changes: an item
// moved in or out, the Trash emptied, the Trash or its files folder made or removed.
// The kernel's inotify reports to a descriptor that wakes the event loop; the events
// waiting are read at once and told as one change. A folder not there yet is watched
// from the folder above it, and taken up when it appears.

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace plenwick {

class TrashChangeWatcher final : public QObject {
    Q_OBJECT

public:
    // Watches the Trash in `dataHome` (the user's data folder).
    explicit TrashChangeWatcher(const QString& dataHome, QObject* parent = nullptr);
    ~TrashChangeWatcher() override;

    // The process-wide watcher of the user's Trash, made on first use and kept until
    // the application object goes.
    static TrashChangeWatcher& shared();

    bool isWatching() const noexcept { return fd_ >= 0; }

signals:
    // Once for each batch of changes the event loop noticed.
    void trashChanged();

private:
    // Watches each of the three folders that exists (again: a watch ends with its folder).
    void arm();
    void onReadable();

    QByteArray dataHome_, trash_, files_;
    int fd_ = -1;
    int dataHomeWatch_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace plenwick
