#pragma once
// The file-type statistics of the tree: replaced by a whole scan, updated by
// difference after each edit of the tree. An update collects the totals of what left
// the tree in the background on the utility executor and applies, in the order
// scheduled, while the results it was made for are current: the new table is made
// there too, and tables swapped out are let go of there.

#include "app/AppEnvironment.h"
#include "app/StateChanges.h"
#include "app/TypeStatistics.h"
#include "scanner/FileNode.h"
#include "scanner/FileTypeStatsBuilder.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

namespace plenwick {

class ScanResults;

// The totals of a subtree collected before it left the tree. They hold while the tree
// saw no write after `treeWrites` (FileTreeLock::writes). `givesBack`: with what
// entered in its place they give back the statistics of table `tableVersion` as they
// are (typeTotalsGiveBack), as a rescan that found the same files.
struct CollectedRemoval {
    TypeTotals totals;
    unsigned long long treeWrites = 0;
    std::uint64_t tableVersion = 0;
    bool givesBack = false;
    std::vector<NodeRef> heldNodes; // the collection's references, let go of with the subtree
};

class StatsUpdates {
public:
    StatsUpdates(StateChanges& changes, const AppEnvironment& environment, const ScanResults& results);
    // Updates under way stop; their outcomes are dropped.
    ~StatsUpdates() { statistics_.cancelUpdates(); }
    StatsUpdates(const StatsUpdates&) = delete;
    StatsUpdates& operator=(const StatsUpdates&) = delete;

    const TypeStatistics& statistics() const noexcept { return statistics_; }
    TypeStatistics& statistics() noexcept { return statistics_; }

    // Whole-tree statistics; empty when cancelled. Any thread.
    static std::vector<FileTypeStat> compute(const NodeRef& root, std::stop_token stop = {});
    // The statistics of a whole new tree.
    void apply(std::vector<FileTypeStat> stats);
    // `removed` are subtrees already detached from the tree; `added` the totals of
    // what entered it.
    void schedule(std::vector<NodeRef> removed, TypeTotals added);
    // The same with the totals of what left already collected (and still holding):
    // nothing to collect, and nothing to apply when they give back the table of now
    // with no other update before them.
    void schedule(std::vector<NodeRef> removed, TypeTotals added, CollectedRemoval collected);
    // Takes the removed subtrees and the walk's references once an update is
    // collected, to let go of them (a large subtree a little at a time); without one
    // they are let go of at once.
    using Release = std::function<void(std::vector<NodeRef>)>;
    void setRelease(Release release) { release_ = std::move(release); }

private:
    void finish(std::uint64_t id, std::optional<TypeTotals> removed);
    // Runs an application of ready updates on the utility executor and swaps its table in.
    void runApplication(TypeStatistics::Application application);

    StateChanges& changes_;
    const AppEnvironment& environment_;
    const ScanResults& results_;
    TypeStatistics statistics_;
    Release release_;
    // The collections' outcomes reach this object only while it lives.
    QObject lifetime_;
};

} // namespace plenwick
