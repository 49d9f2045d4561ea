#pragma once
// Rescanning one folder in place: the folder is scanned again in the background on
// the scans' executor and its new subtree swapped into the tree, with every
// piece of state that pointed into the old subtree carried over to the new nodes or
// dropped. An outcome counts only while the results it was begun on are current.

#include "app/AppEnvironment.h"
#include "app/StateChanges.h"
#include "app/StatsUpdates.h"
#include "app/TypeStatsDelta.h"
#include "scanner/DiskScanner.h"
#include "scanner/FileNode.h"
#include "scanner/FileTypeStatsBuilder.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace plenwick {

class Alerts;
class ScanResults;
class ScanRun;
class StatsUpdates;
class TreeUpkeep;
class VolumeRefresh;

class FolderRescan {
public:
    struct Parts {
        ScanResults& results;
        Alerts& alerts;
        ScanRun& scan;
        const VolumeRefresh& volumes;
        // Swaps the new subtree in, or prunes a folder that vanished from disk.
        TreeUpkeep& upkeep;
        // The statistics the rescan's totals are checked against.
        const StatsUpdates& stats;
    };

    FolderRescan(StateChanges& changes, const AppEnvironment& environment, Parts parts) noexcept
        : changes_(changes), environment_(environment), parts_(parts) {}
    FolderRescan(const FolderRescan&) = delete;
    FolderRescan& operator=(const FolderRescan&) = delete;

    // Rescans a folder of the tree (the whole target for the root); one rescan per
    // folder at a time. A request while one runs is dropped, or with `againIfRunning`
    // (the folder changed since that scan began) scans it once more after it.
    void rescan(const NodeRef& folder, bool againIfRunning = false);
    // Swaps `fresh`, a new scan of `old`'s folder, into the tree in `old`'s place.
    // `totals` are the statistics' totals of `fresh`; `links`, when known, its scan's
    // record of files with other links.
    // `removed`, when given, are `old`'s totals collected before the swap.
    void apply(const NodeRef& old, const NodeRef& fresh, TypeTotals totals,
               std::optional<std::vector<ScannedHardLink>> links = std::nullopt,
               std::optional<CollectedRemoval> removed = std::nullopt);

    // After a move that may have put items into `trashFolders`: those inside the tree
    // are found in the background and scanned again in place.
    void rescanTrashes(std::vector<std::string> trashFolders);
    // Scans again the folders of the tree at `treePaths` (Trash folders found inside
    // it), each the nearest folder the tree has when the Trash is new, once more after
    // a rescan of it that runs.
    void rescanTrashFolders(const std::vector<std::string>& treePaths);

private:
    struct Outcome;
    void finish(const NodeRef& folder, std::int64_t generation, Outcome outcome);

    StateChanges& changes_;
    const AppEnvironment& environment_;
    Parts parts_;
    // Paths of folders asked for again while their rescan ran.
    std::set<std::string> again_;
    // The rescans' outcomes reach this object only while it lives.
    QObject lifetime_;
};

} // namespace plenwick
