/*
 * Watches the user's Trash through one non-blocking inotify descriptor, whose readiness a socket
 * notifier passes to the event loop. Watches go on the data folder, the Trash and Trash/files;
 * each wake drains every pending event, and if any concerns the Trash, the watches are re-added
 * and a single trashChanged is emitted.
 */
#include "platform/TrashChangeWatcher.h"

#include "base/HomeDirectory.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace plenwick {

namespace {

// IN_ONLYDIR makes a watch fail on anything but a folder; the self events report the watched
// folder itself being removed or moved.
constexpr std::uint32_t contentChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                         IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

TrashChangeWatcher::TrashChangeWatcher(const QString& dataHome, QObject* parent)
    : QObject(parent), dataHome_(QFile::encodeName(dataHome)), trash_(dataHome_ + "/Trash"), files_(trash_ + "/files") {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Without inotify the watcher stays inert: no notifier, and isWatching is false.
    if (fd_ < 0) return;
    arm();
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TrashChangeWatcher::onReadable);
}

TrashChangeWatcher::~TrashChangeWatcher() {
    delete notifier_;
    if (fd_ >= 0) ::close(fd_);
}

TrashChangeWatcher& TrashChangeWatcher::shared() {
    // QPointer clears when the application object deletes the watcher, so a later call makes a new
    // one.
    static QPointer<TrashChangeWatcher> watcher;
    if (!watcher)
        watcher = new TrashChangeWatcher(QFile::decodeName(QByteArray::fromStdString(xdgDataHome())), QCoreApplication::instance());
    return *watcher;
}

void TrashChangeWatcher::arm() {
    // Only the Trash's own name matters in the data folder; a folder watched already
    // keeps its watch.
    dataHomeWatch_ = ::inotify_add_watch(fd_, dataHome_.constData(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
    ::inotify_add_watch(fd_, trash_.constData(), contentChanges);
    ::inotify_add_watch(fd_, files_.constData(), contentChanges);
}

void TrashChangeWatcher::onReadable() {
    alignas(inotify_event) char buffer[8192];
    bool changed = false;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0) break;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Events from the data-folder watch count only when they name Trash; events from the
            // other watches always count.
            const bool aboutTrash = event->wd != dataHomeWatch_ || (event->len && std::strcmp(event->name, "Trash") == 0);
            if (aboutTrash && !(event->mask & IN_IGNORED)) changed = true;
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
    if (!changed) return;
    // Re-adding the watches takes up a Trash or files folder that has just appeared.
    arm();
    emit trashChanged();
}

} // namespace plenwick
