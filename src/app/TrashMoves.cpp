/*
 * Moves collected items, or a single pending node, to the Trash and brings the tree in line
 * afterwards. Both paths first read any app bundles on the user-initiated executor and announce
 * them. Then the items move in the background, which gathers failure lines, freed bytes and the
 * Trash folders that lie inside the scanned tree. Back on the GUI thread, moved nodes are pruned
 * through TreeUpkeep, failures become the last error, and those Trash folders are rescanned. The
 * collector's trashing flag turns away a second collector move until the first has told its
 * caller.
 */
#include "app/TrashMoves.h"

#include "app/Alerts.h"
#include "app/FolderRescan.h"
#include "app/PathRelations.h"
#include "app/ScanResults.h"
#include "app/TreeUpkeep.h"
#include "app/ScannedTrash.h"
#include "base/FileIdentity.h"
#include "base/HomeDirectory.h"
#include "base/PathNames.h"
#include "base/PointerTable.h"
#include "base/SaturatingSize.h"
#include "platform/TrashFolders.h"
#include "runtime/BackgroundTask.h"
#include "runtime/GuiThread.h"

#include <algorithm>
#include <map>
#include <system_error>

namespace plenwick {

namespace {

// Example: "a.txt" and "Permission denied" give "a.txt: Permission denied".
std::string failureLine(const std::string& name, const std::string& reason) { return name + ": " + reason; }

// The reason of a failed move, for a failure line.
std::string reasonOf(const std::exception& e) {
    // A system_error gives its code's message rather than its what() text.
    if (const auto* system = dynamic_cast<const std::system_error*>(&e)) return system->code().message();
    return e.what();
}

std::string reasonOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return reasonOf(e);
    } catch (...) {
        // Used for errors not derived from std::exception.
        return "An unknown error occurred.";
    }
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        // Lines are joined with a newline between them and none after the last.
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

// The apps of `paths` that can be read, in order; those read before `stop`.
std::vector<AppInfo> readApps(const TrashServices& services, const std::vector<std::string>& paths,
                                       const std::stop_token& stop) {
    std::vector<AppInfo> apps;
    for (const std::string& path : paths) {
        // Stop is checked between bundles; apps read before it are returned.
        if (stop.stop_requested()) break;
        if (auto app = services.readApp(path, stop)) {
            // Identity is filled in for each app that could be read.
            app->identity = itemIdentity(app->url);
            apps.push_back(std::move(*app));
        }
    }
    return apps;
}

} // namespace

// ---- Moves ----

// What one move of the collector takes along and brings back.
struct TrashMoves::CollectorTrash {
    // leftovers are the collector's remnants of this item; they are trashed only if the item
    // itself moved.
    struct Item {
        NodeRef node;          // held on the GUI thread only
        std::string path;
        std::string name;      // the display name for a failure line
        std::int64_t size = 0; // as it was when the move began
        std::vector<Remnant> leftovers;
    };
    std::vector<Item> items;
    std::vector<std::string> appPaths; // collected apps, in collector order
    std::string rootPath;
    std::string treeRootPath;          // the root's path as the tree spells it

    // Filled in the background.
    std::vector<bool> moved;
    std::vector<std::string> failures;
    std::vector<std::string> trashedLeftovers;
    // A saturating sum of item and leftover sizes.
    std::int64_t freed = 0;
    std::vector<std::string> scannedTrashes; // Trash folders inside the tree that took items
};

void TrashMoves::announceAppsThenMove(std::vector<std::string> appPaths,
                                      std::function<void(std::vector<AppInfo>)> move) {
    // With no apps nothing is read, and the move runs at once, within this call.
    if (appPaths.empty()) {
        move({});
        return;
    }
    // The services are copied, so the background step does not read environment_.
    const TrashServices services = environment_.trash;
    runInBackground(
        *environment_.userInitiated, &lifetime_,
        [services, paths = std::move(appPaths), stop = stop_.get_token()] { return readApps(services, paths, stop); },
        [services, move](std::vector<AppInfo> apps) {
            // Only the apps that could be read are announced.
            if (!apps.empty()) services.postAppsHandled(apps);
            move(std::move(apps));
        },
        // Bundles that cannot be read are not announced; the move goes ahead.
        [move](std::exception_ptr) { move({}); });
}

void TrashMoves::trashCollected(TrashDone done) {
    assertGuiThread();
    if (collector_.isTrashing()) {
        // The move under way reports to its own caller; this one moved nothing.
        if (done) done({});
        return;
    }
    auto job = std::make_shared<CollectorTrash>();
    // App paths come from every collected item, including those outside the tree.
    for (const NodeRef& node : collector_.items())
        if (isAppNode(*node)) job->appPaths.push_back(node->url());
    // With no root the item list stays empty: apps are announced, but nothing moves.
    if (const NodeRef& root = results_.root()) {
        job->rootPath = normalizedPathOrSelf(root->url());
        job->treeRootPath = root->url();
        for (const NodeRef& node : collector_.items()) {
            // Items detached from or outside the current tree are skipped.
            if (!node->parent() || !results_.isInsideTree(node.get())) continue;
            job->items.push_back(
                {node, node->url(), node->displayName(), node->size(), collector_.leftoversOf(node.get())});
        }
    }
    {
        StateChanges::Operation op(changes_);
        // The flag is set in its own operation before the work begins, so it is told of at once.
        collector_.setTrashing(true);
    }

    const TrashServices services = environment_.trash;
    auto move = [this, services, job, done = std::move(done)](std::vector<AppInfo>) {
        runInBackground(
            *environment_.userInitiated, &lifetime_,
            [services, job] {
                std::vector<std::string> trashes;
                // Each item moves on its own; one failure does not stop the rest.
                for (const CollectorTrash::Item& item : job->items) {
                    try {
                        const std::optional<std::string> placed = services.trashItem(item.path);
                        // When no landing path comes back, the home Trash is assumed.
                        trashes.push_back(placed ? trashFolderOf(*placed) : homeTrashFolder());
                        job->moved.push_back(true);
                        // Counts the size as recorded when the move began.
                        job->freed = saturatingAdd(job->freed, item.size);
                    } catch (const std::exception& e) {
                        job->moved.push_back(false);
                        job->failures.push_back(failureLine(item.name, reasonOf(e)));
                    }
                }
                // Runs at both exits of this step.
                const auto findScannedTrashes = [&] {
                    if (!job->treeRootPath.empty()) job->scannedTrashes = trashFoldersInScan(job->treeRootPath, trashes);
                };
                // The leftovers of the apps that went, each path once: two apps may
                // name the same file. The scanned folder or one holding it never goes.
                std::vector<std::string> paths;
                std::map<std::string, std::int64_t> sizes;
                for (std::size_t i = 0; i < job->items.size(); ++i) {
                    // Only moved items' leftovers go.
                    if (!job->moved[i]) continue;
                    for (const Remnant& remnant : job->items[i].leftovers) {
                        std::string path = normalizedPathOrSelf(remnant.url);
                        // Example: with root "/h/u", a leftover "/h" holds the root and is
                        // skipped.
                        if (!job->rootPath.empty() && isAtOrInsideFolder(job->rootPath, path)) continue;
                        // For a path named twice, the first size is kept.
                        if (sizes.emplace(path, remnant.size).second) paths.push_back(std::move(path));
                    }
                }
                if (paths.empty()) {
                    findScannedTrashes();
                    return job;
                }
                // All leftovers move in one call; a throw here reaches the failure handler below.
                const ItemTrasher::Result result = services.trashItems(paths);
                for (const std::string& url : result.trashed) {
                    const auto it = sizes.find(url);
                    if (it != sizes.end()) job->freed = saturatingAdd(job->freed, it->second);
                    job->trashedLeftovers.push_back(url);
                }
                // Trashed leftovers are taken to be in the home Trash.
                if (!result.trashed.empty()) trashes.push_back(homeTrashFolder());
                for (const ItemTrasher::Failure& failure : result.failures)
                    job->failures.push_back(failureLine(lastPathComponent(failure.url), failure.message));
                findScannedTrashes();
                return job;
            },
            [this, done](std::shared_ptr<CollectorTrash> finished) { finishCollectorTrash(std::move(finished), done); },
            // Only the leftovers' step can get here: what moved before it is pruned,
            // the leftovers count as not moved.
            [this, job, done](std::exception_ptr error) {
                // Flags already set are kept; items the loop never reached count as not moved.
                job->moved.resize(job->items.size(), false);
                job->failures.push_back(reasonOf(error));
                finishCollectorTrash(job, done);
            });
    };
    announceAppsThenMove(job->appPaths, std::move(move));
}

void TrashMoves::finishCollectorTrash(std::shared_ptr<CollectorTrash> job, const TrashDone& done) {
    std::vector<NodeRef> moved;
    PointerTable movedSet;
    for (std::size_t i = 0; i < job->items.size(); ++i)
        if (job->moved[i]) {
            moved.push_back(job->items[i].node);
            movedSet.insert(job->items[i].node.get());
        }
    // Keeps the items that are not leaving and are still inside the tree.
    const auto keepCollected = [this](const PointerTable& leaving) {
        std::vector<NodeRef> kept;
        for (const NodeRef& node : collector_.items())
            if (!leaving.contains(node.get()) && results_.isInsideTree(node.get())) kept.push_back(node);
        collector_.sync(std::move(kept));
    };
    // The caller hears once the state has told of the whole move: a move pruned in
    // one slice, here, is told of in one change.
    struct Telling {
        // Lets done run after this call's operation closes when pruning finishes synchronously, or
        // from the callback when it finishes later.
        bool withinThisCall = true;
        std::optional<TrashOutcome> outcome;
    };
    const auto telling = std::make_shared<Telling>();
    {
        StateChanges::Operation op(changes_);
        // What moved leaves the collector at once; the tree follows a slice at a time.
        keepCollected(movedSet);
        upkeep_.pruneInSlices(std::move(moved), [this, job, done, keepCollected, telling](std::int64_t keptUnderOtherNames) {
            {
                StateChanges::Operation op(changes_);
                collector_.setTrashing(false);
                // A file that keeps another name in the tree freed nothing.
                job->freed = lessPart(job->freed, keptUnderOtherNames);
                // Now also drops items that the prune took out of the tree.
                keepCollected(PointerTable());
                // No failures clears the last error.
                alerts_.setLastError(job->failures.empty() ? std::nullopt
                                                           : std::optional<std::string>(joinLines(job->failures)),
                                     std::nullopt);
                // When the removed leftovers took the root away, there is no tree left to rescan.
                if (!upkeep_.closeIfRootRemoved(job->trashedLeftovers)) {
                    folderRescan_.rescanTrashFolders(job->scannedTrashes);
                    upkeep_.refreshScanVolume();
                }
            }
            const TrashOutcome outcome{job->freed, !job->scannedTrashes.empty()};
            if (telling->withinThisCall)
                telling->outcome = outcome;
            else if (done)
                done(outcome);
        });
        // Set once pruneInSlices has returned; a callback after this point calls done directly.
        telling->withinThisCall = false;
    }
    // Runs after the operation above has closed.
    if (telling->outcome && done) done(*telling->outcome);
}

void TrashMoves::trashPending(const NodeRef& node, AppTrashed appTrashed) {
    assertGuiThread();
    // Requires a node with a parent, inside the current tree, so the root itself never goes this
    // way.
    if (!node || !node->parent() || !results_.root() || !results_.isInsideTree(node.get())) return;
    const TrashServices services = environment_.trash;
    const std::string path = node->url();
    const std::string name = node->displayName();

    struct Outcome {
        std::optional<std::string> trashURL;
        std::optional<std::string> failure;
        std::vector<std::string> scannedTrashes;
    };
    auto move = [this, services, path, name, node,
                 appTrashed = std::move(appTrashed)](std::vector<AppInfo> apps) {
        std::optional<AppInfo> trashedApp;
        // Only one path is read, so there is at most one app.
        if (!apps.empty()) trashedApp = std::move(apps.front());
        runInBackground(
            *environment_.userInitiated, &lifetime_,
            [services, path, name, rootPath = results_.root()->url()] {
                Outcome outcome;
                try {
                    outcome.trashURL = services.trashItem(path);
                    outcome.scannedTrashes = trashFoldersInScan(
                        rootPath, {outcome.trashURL ? trashFolderOf(*outcome.trashURL) : homeTrashFolder()});
                } catch (const std::exception& e) {
                    outcome.failure = failureLine(name, reasonOf(e));
                }
                return outcome;
            },
            [this, node, trashedApp, appTrashed](Outcome outcome) {
                StateChanges::Operation op(changes_);
                if (outcome.failure) {
                    // On failure the node stays in the tree.
                    alerts_.setLastError(outcome.failure, std::nullopt);
                    return;
                }
                // Pruned at once rather than in slices.
                upkeep_.prune({node});
                folderRescan_.rescanTrashFolders(outcome.scannedTrashes);
                upkeep_.refreshScanVolume();
                // Called after the prune, and only for an app that was read before the move.
                if (trashedApp && appTrashed) appTrashed(*trashedApp, outcome.trashURL);
            },
            [this, name](std::exception_ptr error) {
                StateChanges::Operation op(changes_);
                alerts_.setLastError(failureLine(name, reasonOf(error)), std::nullopt);
            });
    };
    // Only an app node is read and announced.
    announceAppsThenMove(isAppNode(*node) ? std::vector<std::string>{path} : std::vector<std::string>{},
                         std::move(move));
}

} // namespace plenwick
