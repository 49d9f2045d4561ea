#include "app/FolderRescan.h"

#include "app/Alerts.h"
#include "app/FailureText.h"
#include "app/RescanHardLinks.h"
#include "app/RescanTarget.h"
#include "app/ScanResults.h"
#include "app/ScanRun.h"
#include "app/ScannedTrash.h"
#include "app/StatsUpdates.h"
#include "app/TreeHardLinks.h"
#include "app/TreeUpkeep.h"
#include "app/VolumeNameMap.h"
#include "app/VolumeRefresh.h"
#include "base/PathNames.h"
#include "scanner/FileTreeLock.h"
#include "runtime/BackgroundTask.h"
#include "runtime/GuiThread.h"

#include <algorithm>
#include <optional>
#include <string>

namespace plenwick {

namespace {

const char* const cantRescanTitle = "Couldn’t Rescan Folder";

// Up to this many files, a folder's old totals are collected along with its new scan,
// which they lengthen by well under a millisecond: the statistics' update then has
// nothing to collect after the swap, and nothing to apply when the files came back
// as they were. A larger folder's are collected after the swap, which they would
// otherwise hold up.
constexpr std::int64_t kTotalsWithScan = 16384;

// The node that takes `old`'s place for `fresh`, its new scan: the scanner's root
// carries the full path, the tree keeps the entry's own name, and a package stays a
// package. `fresh` itself when it has them already.
NodeRef replacementFor(const FileNode& old, const NodeRef& fresh) {
    const FileNode::Kind kind = fresh->isContainer() ? old.kind() : fresh->kind();
    if (fresh->name() == old.name() && fresh->kind() == kind && !fresh->parent()) return fresh;
    const NodeRef replacement =
        FileNode::make(old.name(), kind, fresh->size(), fresh->logicalSize(), fresh->fileCount(), fresh->modified());
    std::vector<NodeRef> children(fresh->children().begin(), fresh->children().end());
    replacement->setChildren(std::move(children));
    fresh->adoptChildren({});
    return replacement;
}

// The totals `folder` has in the tree, read under the tree's read lock in batches,
// when no edit of the tree came between them, and whether with `added` in their place
// they give back `table`, the statistics' table `tableVersion`.
std::optional<CollectedRemoval> collectRemoval(const NodeRef& folder, const TypeTotals& added,
                                               const TypeStatsTable& table, std::uint64_t tableVersion,
                                               const std::stop_token& stop) {
    FileTreeLock& lock = FileTreeLock::shared();
    CollectedRemoval removal;
    {
        FileTreeLock::ReadGuard guard(lock);
        removal.treeWrites = lock.writes();
    }
    auto totals = FileTypeStatsBuilder::collect(folder, stop, removal.heldNodes, lock);
    {
        FileTreeLock::ReadGuard guard(lock);
        if (!totals || lock.writes() != removal.treeWrites) return std::nullopt;
    }
    removal.totals = std::move(*totals);
    removal.tableVersion = tableVersion;
    removal.givesBack = typeTotalsGiveBack(table.index, removal.totals, added);
    return removal;
}

} // namespace

struct FolderRescan::Outcome {
    NodeRef root;               // the new subtree, or none
    TypeTotals totals;
    std::optional<std::vector<ScannedHardLink>> hardLinks; // its files with other links, when scanned
    std::optional<CollectedRemoval> removed; // the folder's totals as the tree had them
    bool gone = false;          // nothing to scan there any more
    std::optional<std::string> error;
};

void FolderRescan::rescan(const NodeRef& folder, bool againIfRunning) {
    assertGuiThread();
    ScanResults& results = parts_.results;
    if (!folder || !folder->isContainer() || !results.root() || !results.isInsideTree(folder.get())) return;
    if (!folder->parent()) {
        parts_.scan.rescanAll();
        return;
    }
    if (results.refreshingFolders().count(folder)) {
        // What changed there after the running scan listed it (a move into a Trash
        // inside the tree) is picked up by one more scan after it.
        if (againIfRunning) again_.insert(folder->url());
        return;
    }
    StateChanges::Operation op(changes_);
    results.beginRefreshing(folder);

    const std::int64_t generation = results.generation();
    const TypeStatistics& statistics = parts_.stats.statistics();
    runInBackground(
        *environment_.scans, &lifetime_,
        [folder, path = folder->url(), rootPath = results.root()->url(), options = parts_.scan.session().options(),
         volume = results.rootVolume(), stop = results.rescansStop(),
         table = folder->fileCount() <= kTotalsWithScan ? statistics.table() : nullptr,
         tableVersion = statistics.tableVersion()]() mutable {
            // Let go of here, whatever happens: a large table takes long to free.
            const std::shared_ptr<const TypeStatsTable> statsTable = std::move(table);
            Outcome outcome;
            RescanTarget target =
                probeRescanTarget(rootPath, path, volume ? volume : volumeOfScanTarget(rootPath), options.crossVolumes);
            switch (target.kind) {
            case RescanTarget::Kind::gone:
                outcome.gone = true;
                return outcome;
            case RescanTarget::Kind::leaf:
                outcome.root = target.leaf;
                break;
            case RescanTarget::Kind::folder: {
                try {
                    // Scanned from the folder the probe opened, however deep it lies.
                    ScanWithHardLinks scan =
                        target.folder ? DiskScanner::scanRecordingHardLinks(path, target.folder.get(), options, stop)
                                      : DiskScanner::scanRecordingHardLinks(path, options, stop);
                    outcome.root = std::move(scan.root);
                    outcome.hardLinks = std::move(scan.hardLinks);
                } catch (const ScanError& e) {
                    // Any other failure reaches the user as the rescan's error.
                    if (e.kind() != ScanError::Kind::notFound) throw;
                    outcome.gone = true;
                    return outcome;
                }
                if (options.deduplicateHardLinks)
                    reconcileRescannedHardLinks(outcome.root, *outcome.hardLinks, folder);
                TreeHardLinks::sortByFile(*outcome.hardLinks);
                break;
            }
            }
            if (auto totals = FileTypeStatsBuilder::collect(outcome.root)) outcome.totals = std::move(*totals);
            if (statsTable) outcome.removed = collectRemoval(folder, outcome.totals, *statsTable, tableVersion, stop);
            // Made here, the node that takes the folder's place costs the GUI thread nothing.
            outcome.root = replacementFor(*folder, outcome.root);
            return outcome;
        },
        [this, folder, generation](Outcome outcome) { finish(folder, generation, std::move(outcome)); },
        [this, folder, generation](std::exception_ptr error) {
            Outcome outcome;
            outcome.error = failureText(error, "The folder couldn’t be scanned again.");
            finish(folder, generation, std::move(outcome));
        });
}

void FolderRescan::finish(const NodeRef& folder, std::int64_t generation, Outcome outcome) {
    ScanResults& results = parts_.results;
    const std::string path = folder->url();
    const bool again = again_.erase(path) > 0;
    if (results.generation() != generation) return;
    StateChanges::Operation op(changes_);
    results.endRefreshing(folder);
    if (!results.root() || !results.isInsideTree(folder.get())) return;
    if (outcome.error) {
        parts_.alerts.setLastError(displayName(*folder, *parts_.volumes.volumes().names()) + ": " + *outcome.error, std::string(cantRescanTitle));
        return;
    }
    if (outcome.gone)
        parts_.upkeep.prune({folder});
    else
        apply(folder, outcome.root, std::move(outcome.totals), std::move(outcome.hardLinks),
              std::move(outcome.removed));
    parts_.upkeep.refreshScanVolume();
    if (again)
        if (const NodeRef fresh = results.nodeForURL(path)) rescan(fresh);
}

void FolderRescan::apply(const NodeRef& old, const NodeRef& fresh, TypeTotals totals,
                         std::optional<std::vector<ScannedHardLink>> links, std::optional<CollectedRemoval> removed) {
    assertGuiThread();
    if (!old || !fresh || !old->parent()) return;
    StateChanges::Operation op(changes_);
    parts_.upkeep.replace(old, replacementFor(*old, fresh), std::move(totals), std::move(links), std::move(removed));
}

void FolderRescan::rescanTrashes(std::vector<std::string> trashFolders) {
    assertGuiThread();
    const ScanResults& results = parts_.results;
    if (!results.root() || trashFolders.empty()) return;
    const std::int64_t generation = results.generation();
    runInBackground(
        *environment_.utility, &lifetime_,
        [rootPath = results.root()->url(), folders = std::move(trashFolders)] {
            return trashFoldersInScan(rootPath, folders);
        },
        [this, generation](std::vector<std::string> treePaths) {
            // Found for results that are gone: nothing of theirs to rescan.
            if (parts_.results.generation() == generation) rescanTrashFolders(treePaths);
        },
        [](std::exception_ptr) {});
}

void FolderRescan::rescanTrashFolders(const std::vector<std::string>& treePaths) {
    const ScanResults& results = parts_.results;
    if (!results.root()) return;
    std::vector<NodeRef> folders;
    for (const std::string& treePath : treePaths) {
        // A Trash made by this move is new to the tree: the nearest folder holding it.
        NodeRef folder;
        for (std::string path = treePath; !folder; path = parentPath(path)) {
            folder = results.nodeForURL(path);
            if (folder && !folder->isContainer()) folder = {};
            if (path == "/" || path == "." || path.empty()) break;
        }
        if (folder && std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    for (const NodeRef& folder : folders) rescan(folder, true);
}

} // namespace plenwick
