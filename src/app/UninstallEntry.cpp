/*
 * Turns uninstall requests into uninstall sessions and reflects their effects in the tree. A
 * chosen app path is read in the background through readAppThen, whose continuation either raises
 * a refusal alert or presents a session. presentUninstallSession wires the session's
 * closeRequested and trashed signals to lifetime_, so that closing goes through
 * closeUninstallSession and trashed URLs go through sessionTrashed, which prunes the tree and
 * rescans the home Trash. Leftover offers from the collector and after-trash searches also end in
 * presentUninstallSession. Only one session is held at a time, in alerts_.
 */
#include "app/UninstallEntry.h"

#include "app/Alerts.h"
#include "app/ScanResults.h"
#include "app/ScannedTrash.h"
#include "app/CollectorEdits.h"
#include "app/FolderRescan.h"
#include "app/TreeUpkeep.h"
#include "runtime/GuiThread.h"
#include "uninstaller/UninstallRefusal.h"

#include <QPointer>

namespace plenwick {

namespace {
// Title of the alert shown when uninstallApp refuses an app.
const char* const cantUninstallTitle = "Can’t Uninstall";
} // namespace

std::shared_ptr<UninstallSession> UninstallEntry::makeUninstallSession(const AppInfo& app,
                                                                       UninstallSession::Mode mode) const {
    return std::make_shared<UninstallSession>(app, mode, environment_.uninstall);
}

void UninstallEntry::readAppThen(std::string path, ReadApplied apply) {
    assertGuiThread();
    read_.start(*environment_.userInitiated, &lifetime_, std::move(path),
                [this, apply = std::move(apply)](std::optional<AppInfo> app) {
                    // One operation covers both the offers touch and whatever `apply` changes, so
                    // they are reported together.
                    StateChanges::Operation op(changes_);
                    // The offers held back meanwhile may be asked now.
                    if (!collector_.offers().empty()) changes_.touch(StateField::leftoverOffers);
                    apply(std::move(app));
                },
                environment_.trash.readApp);
}

void UninstallEntry::uninstallApp(const std::string& appPath) {
    assertGuiThread();
    readAppThen(appPath, [this, appPath](std::optional<AppInfo> app) {
        StateChanges::Operation op(changes_);
        // `*app` is used below only when no refusal came back, so an app that could not be read
        // has to be refused here.
        if (std::optional<std::string> refusal = uninstallRefusal(appPath, app)) {
            alerts_.setLastError(std::move(refusal), std::string(cantUninstallTitle));
            return;
        }
        presentUninstallSession(makeUninstallSession(*app, UninstallSession::Mode::uninstall));
    });
}

void UninstallEntry::presentUninstallSession(std::shared_ptr<UninstallSession> session) {
    assertGuiThread();
    if (!session) return;
    // Presenting a session again wires it once.
    UninstallSession* shown = session.get();
    // Without these disconnects, a second presentation would add a second connection, and one
    // closeRequested or trashed would close the session or prune the tree twice.
    QObject::disconnect(shown, &UninstallSession::closeRequested, &lifetime_, nullptr);
    QObject::disconnect(shown, &UninstallSession::trashed, &lifetime_, nullptr);
    // The raw pointer lets closeUninstallSession tell whether this session is still the one shown.
    QObject::connect(shown, &UninstallSession::closeRequested, &lifetime_,
                     [this, shown] { closeUninstallSession(shown); });
    QObject::connect(shown, &UninstallSession::trashed, &lifetime_,
                     [this](const std::vector<std::string>& urls) { sessionTrashed(urls); });
    StateChanges::Operation op(changes_);
    alerts_.setUninstallSession(std::move(session));
}

void UninstallEntry::closeUninstallSession(const UninstallSession* session) {
    assertGuiThread();
    // A close request from a session that has since been replaced, or from none, leaves the shown
    // session alone.
    if (!session || alerts_.uninstallSession().get() != session) return;
    StateChanges::Operation op(changes_);
    alerts_.setUninstallSession(nullptr);
}

void UninstallEntry::sessionTrashed(const std::vector<std::string>& urls) {
    assertGuiThread();
    StateChanges::Operation op(changes_);
    // The scanned folder itself, or a folder holding it, went: nothing of the results stands.
    if (upkeep_.closeIfRootRemoved(urls)) return;
    std::vector<NodeRef> nodes;
    for (const std::string& url : urls) {
        NodeRef node = results_.nodeForURL(url);
        // URLs with no node in the tree are skipped, and so is the root: it has no parent, and its
        // removal was handled above.
        if (node && node->parent()) nodes.push_back(std::move(node));
    }
    if (nodes.empty()) return;
    // Pruning comes first; then the Trash rescan puts the moved items back under the home Trash,
    // and the volume's figures are reloaded last.
    upkeep_.prune(nodes);
    // The session's moves go to the home Trash; inside the scan they still count.
    folderRescan_.rescanTrashes({homeTrashFolder()});
    upkeep_.refreshScanVolume();
}

void UninstallEntry::respondToLeftoverOffer(bool accept) {
    assertGuiThread();
    if (collector_.offers().empty()) return;
    StateChanges::Operation op(changes_);
    // The offered AppInfo is copied before takeFirstOffer, so it does not depend on the offer
    // still being held.
    const AppInfo* offered = collector_.offeredApp(collector_.offers().front().get());
    const std::optional<AppInfo> read = offered ? std::optional(*offered) : std::nullopt;
    const NodeRef app = collector_.takeFirstOffer();
    // A declined offer is still consumed, so the next offer comes first.
    if (!accept) return;
    // Read already for the offer: the session opens at once.
    if (read) {
        if (NodeRef target = collectedApp(app, app->url())) openCollectorSession(*read, target);
        return;
    }
    // An app that is no longer collected is not read at all.
    if (!collectedApp(app, app->url())) return;
    readAppThen(app->url(), [this, app, path = app->url(), generation = results_.generation()](
                                std::optional<AppInfo> info) {
        // The tree or the collector may have changed while the app was read; an offer
        // belongs to the results it was made for.
        if (!info || results_.generation() != generation) return;
        if (NodeRef target = collectedApp(app, path)) openCollectorSession(*info, target);
    });
}

NodeRef UninstallEntry::collectedApp(const NodeRef& app, const std::string& path) const {
    if (!app || !results_.root()) return {};
    // A node still in the tree must be collected itself. A node that a rescan replaced is looked
    // up again by its path, and that node must be collected.
    if (results_.isInsideTree(app.get())) return collector_.isCollected(app.get()) ? app : NodeRef();
    NodeRef now = results_.nodeForURL(path);
    return now && collector_.isCollected(now.get()) ? now : NodeRef();
}

void UninstallEntry::openCollectorSession(const AppInfo& info, const NodeRef& app) {
    StateChanges::Operation op(changes_);
    std::shared_ptr<UninstallSession> session = makeUninstallSession(info, UninstallSession::Mode::collector);
    // A rescan may have put a new node in the app's place meanwhile: then the collected
    // node at the app's path stands for it.
    QObject::connect(session.get(), &UninstallSession::leftoversChosen, &lifetime_,
                     [this, app, path = app->url()](const std::vector<Remnant>& remnants) {
                         NodeRef target = app;
                         // The same fallback as collectedApp, but without the collected check, so
                         // the choice goes to whatever node now holds the path.
                         if (!results_.isInsideTree(app.get())) target = results_.nodeForURL(path);
                         if (target) collectorEdits_.acceptLeftovers(remnants, target);
                     });
    presentUninstallSession(std::move(session));
}

void UninstallEntry::offerLeftoversAfterTrash(const AppInfo& app, std::optional<std::string> iconURL) {
    assertGuiThread();
    // With the setting off, no search is started.
    if (!collectorEdits_.offerLeftoversSetting()) return;
    if (isSystemApp(app)) return;
    std::shared_ptr<UninstallSession> session = makeUninstallSession(app, UninstallSession::Mode::afterTrash);
    session->setIconURL(std::move(iconURL));
    // The search's completion keeps the session alive until it has been judged.
    QPointer<QObject> alive(&lifetime_);
    UninstallSession* searched = session.get();
    searched->start([this, alive, session]() mutable {
        // A session the user already has open is never replaced, and a search that found nothing
        // shows nothing.
        if (alive && !session->remnants().empty() && !alerts_.uninstallSession())
            presentUninstallSession(std::move(session));
    });
}

} // namespace plenwick
