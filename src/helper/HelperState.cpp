/*
 * Watches the Trash for applications, judges each arrival off the GUI thread, and shows the
 * uninstall sessions it queues one at a time in the leftovers window. State changes go through
 * observed_ inside Operation scopes. handled_ collects the keys of apps this program's sessions
 * moved (via each session's trashed signal) and of apps reported on the bus; passes consults it so
 * those arrivals are not offered. Trashed URLs wait trashCheckDelay and are then taken strictly
 * one after another: read, judged, and, when they pass, searched for remnants before the next. A
 * chosen uninstall goes to the queue's front, and a second session for the same app url is
 * dropped.
 */
#include "helper/HelperState.h"

#include "base/FileIdentity.h"
#include "base/PathNames.h"
#include "platform/TrashInfo.h"
#include "runtime/BackgroundTask.h"
#include "apps/AppInfo.h"
#include "apps/AppKinds.h"
#include "apps/AppsHandledNotification.h"
#include "uninstaller/UninstallRefusal.h"

#include <QPointer>

#include <cassert>
#include <sys/stat.h>

namespace plenwick {

// What is read from disk about one trashed app before it is judged.
struct HelperState::Candidate {
    // True only when lstat succeeds and the item is not a symbolic link.
    bool exists = false;
    std::optional<AppInfo> app;
    // Installed copies elsewhere; any entry here makes the arrival fail.
    std::vector<std::string> otherCopies;
    std::optional<std::string> formerLocation;
    std::optional<std::int64_t> deletedAt;
    // Read only for an existing item; it keeps an entry from silencing a later, different item at
    // the same place.
    std::optional<std::string> identity; // of the item in the Trash
};

HelperState::HelperState(HelperEnvironment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)) {
    // These members must be set; activate, chooseApp, alert, watchExits and wallClock may be empty
    // and are checked where they are used.
    assert(env_.preferences && env_.trashEvents && env_.clock && env_.now && env_.runningApps && env_.registry &&
           env_.windows && env_.uninstall.executor);
    // The first values are stored without telling anyone: nobody can have read others.
    const std::vector<RunningApp> running = env_.runningApps->instances(mainAppID);
    isMainAppRunning_ = !running.empty();
    // Asking defaults to on when no preference is stored.
    askOnTrash_ = env_.preferences->boolValue(askOnTrashKey, true);

    watcher_ = new TrashWatcher(env_.trashFolder, env_.trashEvents, env_.clock, this);
    watcher_->onStatusChange = [this](TrashWatcher::Status status) { setWatcherStatus(status); };
    watcher_->onAppsTrashed = [this](const std::vector<std::string>& urls) { handleTrashedApps(urls); };
    if (askOnTrash_) watcher_->start();

    // Bus reports are only received when the environment asks for it; otherwise only this
    // program's own moves fill handled_.
    if (env_.listenForHandledApps) {
        receiver_ = new AppsHandledReceiver(this);
        connect(receiver_, &AppsHandledReceiver::appsHandled, this, &HelperState::appsHandled);
    }
    // Done only when copies run, so their exits are watched and the flag clears when they end.
    if (!running.empty()) refreshMainAppRunning(); // watches the copies for their exit
}

HelperState::~HelperState() = default;

void HelperState::setWatcherStatus(TrashWatcher::Status status) {
    Operation op(observed_);
    observed_.assign(watcherStatus_, status, Field::watcherStatus);
}

void HelperState::setAskOnTrash(bool ask) {
    Operation op(observed_);
    observed_.assign(askOnTrash_, ask, Field::askOnTrash);
    // The choice is persisted, and the watcher runs exactly while asking is on.
    env_.preferences->setValue(askOnTrashKey, ask);
    if (ask) watcher_->start();
    else watcher_->stop();
}

void HelperState::refreshMainAppRunning() {
    Operation op(observed_);
    const std::vector<RunningApp> running = env_.runningApps->instances(mainAppID);
    observed_.assign(isMainAppRunning_, !running.empty(), Field::isMainAppRunning);
    if (!env_.watchExits || running.empty()) return;
    std::vector<int> pids;
    for (const RunningApp& app : running) pids.push_back(app.pid);
    // Each refresh re-arms the watch for the copies then running. The QPointer drops the callback
    // if the helper was destroyed before they exit.
    env_.watchExits(pids, [self = QPointer<HelperState>(this)] {
        if (self) self->refreshMainAppRunning();
    });
}

void HelperState::applicationBecameActive() {
    // A watcher that had no access is started again each time the application becomes active.
    if (askOnTrash_ && watcherStatus_ == TrashWatcher::Status::noAccess) watcher_->start();
}

std::int64_t HelperState::wallSeconds() const {
    // An injected wall clock takes precedence over the system clock.
    if (env_.wallClock) return env_.wallClock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void HelperState::markHandled(const std::vector<std::string>& keys,
                              const std::vector<std::optional<std::string>>& identities) {
    handled_.mark(keys, HandledApps::Source::ownSession, env_.now(), wallSeconds(), identities);
}

void HelperState::appsHandled(const QStringList& appIDs, const QStringList& paths, const QStringList& appIDItems,
                              const QStringList& pathItems) {
    std::vector<std::string> keys;
    std::vector<std::optional<std::string>> identities;
    const auto add = [&](const QStringList& list, const QStringList& items) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            keys.push_back(list[i].toStdString());
            // Each key is paired with the item of the same index unless that item is missing or
            // equals unknownItem. appIDs [a, b] with appIDItems [x] give identities [x, none].
            if (i < items.size() && items[i] != unknownItem) identities.push_back(items[i].toStdString());
            else identities.push_back(std::nullopt);
        }
    };
    add(appIDs, appIDItems);
    // App identifiers come first, then paths, and both are marked with the same report time.
    add(paths, pathItems);
    handled_.mark(keys, HandledApps::Source::bus, env_.now(), wallSeconds(), identities);
}

void HelperState::uninstallApp() {
    if (env_.activate) env_.activate();
    const std::optional<std::string> chosen = env_.chooseApp ? env_.chooseApp() : std::nullopt;
    // No choice, or no chooser at all, does nothing.
    if (!chosen) return;
    // Reading the app touches the disk: off the GUI thread. Only the latest choice
    // counts; an earlier read still under way is stopped.
    appRead_.start(*env_.uninstall.executor, this, *chosen, [this, path = *chosen](std::optional<AppInfo> app) {
        if (const std::optional<std::string> refusal = uninstallRefusal(path, app)) {
            if (env_.alert) env_.alert(*refusal);
            return;
        }
        // A chosen uninstall is put at the front of the queue.
        enqueue(std::make_shared<UninstallSession>(*app, UninstallSession::Mode::uninstall, env_.uninstall), true);
    });
}

void HelperState::handleTrashedApps(const std::vector<std::string>& urls) {
    if (urls.empty()) return;
    // Shared by every step of the chain that follows.
    auto list = std::make_shared<const std::vector<std::string>>(urls);
    // Reports of the handled-apps notification that arrive meanwhile already count.
    env_.clock->schedule(trashCheckDelay, this, [this, list] { considerFrom(list, 0); });
}

// One app after the other: each is read, judged and, when it passes, searched before
// the next is looked at.
void HelperState::considerFrom(std::shared_ptr<const std::vector<std::string>> urls, std::size_t index) {
    // The chain ends past the last URL.
    if (index >= urls->size()) return;
    const std::string url = (*urls)[index];
    // If asking was turned off meanwhile, the remaining URLs are passed over one by one without
    // reading anything.
    if (!askOnTrash_) {
        considerFrom(std::move(urls), index + 1);
        return;
    }
    // Reading the app and looking for other copies touch the disk: off the GUI thread.
    // An app that can't be judged is skipped, never left holding up the next.
    runInBackground(
        *env_.uninstall.executor, this,
        [url, registry = env_.registry] {
            Candidate candidate;
            // The item itself is judged, never what a link in the Trash points to.
            struct stat st {};
            // lstat does not follow links, so a link in the Trash counts as absent.
            candidate.exists = ::lstat(url.c_str(), &st) == 0 && !S_ISLNK(st.st_mode);
            if (candidate.exists) candidate.identity = itemIdentity(url);
            if (candidate.exists) candidate.app = readApp(url);
            // An entry that stands for an app still installed elsewhere: the app stays.
            if (candidate.app && candidate.app->url != normalizedPathOrSelf(url)) candidate.app.reset();
            if (candidate.app) {
                candidate.otherCopies = installedCopies(*registry, candidate.app->appID, url);
                candidate.formerLocation = originalPathOfTrashedItem(url);
                // The deletion date is only read when the info file gives a former location, so a
                // deletedAt without a place never occurs.
                if (candidate.formerLocation) candidate.deletedAt = deletionDateOfTrashedItem(url);
            }
            return candidate;
        },
        [this, url, urls, index](Candidate candidate) {
            if (!passes(candidate, url)) {
                // A failing app moves the chain on at once.
                considerFrom(urls, index + 1);
                return;
            }
            auto session =
                std::make_shared<UninstallSession>(*candidate.app, UninstallSession::Mode::afterTrash, env_.uninstall);
            session->setFormerURL(candidate.formerLocation);
            session->start([self = QPointer<HelperState>(this), session, urls, index] {
                if (!self) return;
                // Nothing is shown for an app without leftovers.
                if (!session->remnants().empty()) self->enqueue(session, false);
                self->considerFrom(urls, index + 1);
            });
        },
        [this, urls, index](std::exception_ptr) { considerFrom(urls, index + 1); });
}

bool HelperState::passes(const Candidate& candidate, const std::string& url) {
    // The cheap checks come first; handled_ is consulted only for a real, non-system app.
    if (!askOnTrash_ || !candidate.exists || !candidate.app) return false;
    const std::string& id = candidate.app->appID;
    if (isSystemApp(*candidate.app) || id == mainAppID || id == helperAppID) return false;
    // Known by where it came from: an item renamed on its way into the Trash ("quill
    // 2.desktop") is still the one a session moved.
    const HandledApps::Arrival arrival{id, lastPathComponent(url), candidate.formerLocation, candidate.deletedAt,
                                       candidate.identity};
    if (handled_.wasRecentlyHandled(arrival, env_.now())) return false;
    // An app still installed somewhere else is not offered.
    return candidate.otherCopies.empty();
}

void HelperState::enqueue(std::shared_ptr<UninstallSession> session, bool front) {
    Operation op(observed_);
    // An empty session is ignored.
    if (!session) return;
    const std::string& url = session->app().url;
    // Deduplicated by app url against both the session on screen and the queue.
    if (current_ && current_->app().url == url) return;
    for (const auto& queued : queue_)
        if (queued->app().url == url) return;
    if (front) queue_.push_front(std::move(session));
    else queue_.push_back(std::move(session));
    observed_.touch(Field::queue);
    showNext();
}

void HelperState::showNext() {
    Operation op(observed_);
    // Only one session is shown at a time; the next waits for windowClosed.
    if (current_ || queue_.empty()) return;
    std::shared_ptr<UninstallSession> session = queue_.front();
    queue_.pop_front();
    observed_.touch(Field::queue);
    observed_.assign(current_, session, Field::current);

    QPointer<HelperState> self(this);
    // Apps a session moves are marked as handled, so the watcher's later report of them is not
    // offered.
    connect(session.get(), &UninstallSession::trashed, this, &HelperState::markHandled);
    std::weak_ptr<HelperWindows> windows = env_.windows;
    // A weak reference, so this closure does not keep the window presenter alive and does nothing
    // once it is gone.
    connect(session.get(), &UninstallSession::closeRequested, this, [windows] {
        if (auto presenter = windows.lock()) presenter->closeWindow(QString::fromLatin1(leftoversWindow));
    });
    const std::string& name = session->app().name;
    const std::string title =
        (session->mode() == UninstallSession::Mode::uninstall ? "Uninstall " : "Leftovers of ") + name;
    env_.windows->presentUninstaller(QString::fromLatin1(leftoversWindow), QString::fromStdString(title), false,
                                     [self] {
                                         // Guarded so a window closing after the helper is
                                         // destroyed does nothing.
                                         if (self) self->windowClosed();
                                     },
                                     session);
}

void HelperState::windowClosed() {
    Operation op(observed_);
    // current_ is cleared before showNext, which would otherwise return at once.
    observed_.assign(current_, std::shared_ptr<UninstallSession>(), Field::current);
    showNext();
}

} // namespace plenwick
