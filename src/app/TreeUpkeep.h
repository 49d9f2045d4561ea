#pragma once
// The tree's upkeep around every edit a workflow makes: the edit under the tree's
// write lock with its signals, the repair of every part that holds a node of the
// tree, the statistics' update and the scan volume's refresh; the prune of what left
// the disk, and the end of the results when the scanned folder itself went.

#include "app/NodeDisposal.h"
#include "app/StateChanges.h"
#include "app/StatsUpdates.h"
#include "app/TypeStatsDelta.h"
#include "scanner/DiskScanner.h"
#include "scanner/FileNode.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plenwick {

class Presentation;
class ScanResults;
class ScanRun;
class VolumeRefresh;
class WindowPhase;

class TreeUpkeep {
public:
    // What an edit repairs and refreshes, and what the end of the results resets.
    struct Parts {
        ScanResults& results;
        const Presentation& presentation;
        StatsUpdates& stats;
        VolumeRefresh& volumes;
        WindowPhase& phase;
        ScanRun& scan;
    };

    // Subtrees that left the tree are let go of a slice at a time once their
    // statistics update is collected.
    TreeUpkeep(StateChanges& changes, Parts parts);
    TreeUpkeep(const TreeUpkeep&) = delete;
    TreeUpkeep& operator=(const TreeUpkeep&) = delete;

    // Detaches the nodes from the tree, corrects their ancestors and repairs
    // everything that pointed into them. A file that went under one name and keeps
    // others in the tree is counted on one of those; returns the bytes that stayed so.
    std::int64_t prune(const std::vector<NodeRef>& nodes);
    // The same for any number of nodes, a slice at a time, each slice a prune of its
    // own in one turn of the event loop, sized so that no turn takes long. `done`
    // hears the bytes that stayed once the last slice is pruned (at once when there is
    // nothing to prune); the slices stop early when the results they began on go.
    using PruneDone = std::function<void(std::int64_t kept)>;
    void pruneInSlices(std::vector<NodeRef> nodes, PruneDone done);
    // Whether slices are still to be pruned.
    bool isPruning() const noexcept { return slicesUnderWay_ > 0; }
    // Swaps `replacement` into the tree in `old`'s place; `added` are its totals and
    // `links`, when known, its scan's record of files with other links.
    // `removed`, when given, are `old`'s totals collected before: used while the tree
    // has not changed since.
    void replace(const NodeRef& old, const NodeRef& replacement, TypeTotals added,
                 std::optional<std::vector<ScannedHardLink>> links = std::nullopt,
                 std::optional<CollectedRemoval> removed = std::nullopt);
    // Whether subtrees that left the tree are still being let go of.
    bool isDisposing() const noexcept { return !disposal_.empty(); }
    // Whether the hard-link record is still taking a rescan's names in.
    bool isUpdatingLinks() const noexcept { return linksUnderWay_; }
    // Slices of the disposal, and of the hard-link record's update after rescans,
    // made so far; for checks.
    std::size_t disposalSlices() const noexcept { return disposalSlices_; }
    std::size_t linkSlices() const noexcept { return linkSlices_; }

    // After an edit that changed the disk: the scanned volume's figures are read again.
    void refreshScanVolume();

    // Any scan stops, the results go, the home page shows and the volumes are read
    // again: what went changed the disks.
    void closeResults();
    // When one of `removedPaths` was the scanned folder or held it: the results close.
    bool closeIfRootRemoved(const std::vector<std::string>& removedPaths);

private:
    // What a prune changes of the statistics.
    struct StatsChange {
        std::vector<NodeRef> removed;
        TypeTotals added;
    };
    // A prune that adds what it changes of the statistics to `stats`.
    std::int64_t pruneSlice(const std::vector<NodeRef>& nodes, StatsChange& stats);
    struct Slices;
    void pruneNextSlice(std::shared_ptr<Slices> slices);

    void dispose(std::vector<NodeRef> nodes);
    void disposeNextSlice();
    void updateLinksNextSlice();

    StateChanges& changes_;
    Parts parts_;
    int slicesUnderWay_ = 0;
    NodeDisposal disposal_;
    std::size_t disposalSlice_ = 16384; // nodes in the next slice
    std::size_t disposalSlices_ = 0;
    bool linksUnderWay_ = false;
    std::size_t linksSlice_ = 8192; // names in the next slice of the hard-link record's update
    std::size_t linkSlices_ = 0;
    // Slices still to come reach this object only while it lives.
    QObject lifetime_;
};

} // namespace plenwick
