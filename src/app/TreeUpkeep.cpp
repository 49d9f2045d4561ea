#include "app/TreeUpkeep.h"

#include "app/NodeMapping.h"
#include "app/PathRelations.h"
#include "app/Presentation.h"
#include "app/ScanResults.h"
#include "app/ScanRun.h"
#include "app/StatsUpdates.h"
#include "app/TreeEdits.h"
#include "app/VolumeRefresh.h"
#include "app/WindowPhase.h"
#include "base/PathNames.h"
#include "base/PointerTable.h"
#include "base/SaturatingSize.h"
#include "scanner/FileTreeLock.h"
#include "runtime/GuiThread.h"


#include <algorithm>
#include <ctime>


namespace plenwick {

namespace {

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

} // namespace

TreeUpkeep::TreeUpkeep(StateChanges& changes, Parts parts) : changes_(changes), parts_(parts) {
    parts_.stats.setRelease([this](std::vector<NodeRef> nodes) { dispose(std::move(nodes)); });
}

void TreeUpkeep::dispose(std::vector<NodeRef> nodes) {
    // A small subtree, or one held elsewhere, goes at once; the rest of a large one
    // in slices of its own turns. The first step waits for a turn of its own too:
    // whoever handed the nodes over may hold some of them until its turn ends (a
    // rescan's job holds its folder until its outcome is delivered), and a node held
    // elsewhere is only let go of here, so that the last holder would free all of
    // its subtree at once.
    constexpr std::size_t atOnce = 2048;
    const bool idle = disposal_.empty();
    disposal_.add(std::move(nodes));
    if (!idle || disposal_.empty()) return;
    QMetaObject::invokeMethod(
        &lifetime_,
        [this] {
            disposal_.step(atOnce);
            if (!disposal_.empty())
                QMetaObject::invokeMethod(&lifetime_, [this] { disposeNextSlice(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void TreeUpkeep::disposeNextSlice() {
    constexpr double turnBudgetMs = 3;
    constexpr std::size_t smallestSlice = 1024, largestSlice = std::size_t{1} << 20;
    const double startMs = threadCpuMs();
    const std::size_t done = disposal_.step(disposalSlice_);
    ++disposalSlices_;
    // The next slice as large as the budget allows at this one's pace.
    const double ms = std::max(0.05, threadCpuMs() - startMs);
    const double fitting = static_cast<double>(std::max<std::size_t>(done, 1)) * std::min(2.0, turnBudgetMs / ms);
    disposalSlice_ = static_cast<std::size_t>(std::clamp(fitting, double(smallestSlice), double(largestSlice)));
    if (!disposal_.empty())
        QMetaObject::invokeMethod(&lifetime_, [this] { disposeNextSlice(); }, Qt::QueuedConnection);
}

std::int64_t TreeUpkeep::prune(const std::vector<NodeRef>& nodes) {
    StateChanges::Operation op(changes_);
    StatsChange stats;
    const std::int64_t kept = pruneSlice(nodes, stats);
    if (!stats.removed.empty()) parts_.stats.schedule(std::move(stats.removed), std::move(stats.added));
    return kept;
}

std::int64_t TreeUpkeep::pruneSlice(const std::vector<NodeRef>& nodes, StatsChange& stats) {
    assertGuiThread();
    ScanResults& results = parts_.results;
    const NodeRef root = results.root();
    if (!root) return 0;
    // Only this thread changes the tree: choosing needs no lock.
    Detachments chosen = detachableNodes(root.get(), nodes);
    if (chosen.nodes.empty()) return 0;

    StateChanges::Operation op(changes_);
    // A preview shows a removed item, or one inside it, when the components of its
    // path begin with those of the item's: the removed item on the preview's way is
    // found, and its path taken, before anything moves.
    std::vector<std::vector<std::string>> previewPaths(chosen.nodes.size());
    if (const std::optional<std::string>& preview = parts_.presentation.quickLookURL()) {
        PointerTable indexOf(chosen.nodes.size());
        for (std::size_t i = 0; i < chosen.nodes.size(); ++i)
            indexOf.emplace(chosen.nodes[i].node.get(), static_cast<std::uint32_t>(i));
        for (const FileNode* n = results.reachPath(*preview).node; n; n = n->parent()) {
            const std::uint32_t* index = indexOf.find(n);
            if (!index) continue;
            const std::string path = normalizedPathOrSelf(n->url());
            for (std::string_view part : pathComponents(path)) previewPaths[*index].emplace_back(part);
            break;
        }
    }
    std::vector<TreeHardLinks::Handover> handovers;
    results.editTree([&](TreeEditRecord& record) {
        detachNodes(chosen.nodes, &record);
        record.complete = true;
        std::vector<NodeRef> detached;
        detached.reserve(chosen.nodes.size());
        for (const Detachment& d : chosen.nodes) detached.push_back(d.node);
        handovers = results.hardLinks().detach(detached, root.get(), &record).handovers;
    });
    std::vector<PrunedNodes::Removal> removals;
    removals.reserve(chosen.nodes.size());
    for (std::size_t i = 0; i < chosen.nodes.size(); ++i)
        removals.push_back({chosen.nodes[i].node, chosen.nodes[i].formerParent, std::move(previewPaths[i])});
    const PrunedNodes pruned(root, std::move(removals));
    results.remapNodesAfterDetach(pruned);
    stats.removed.reserve(stats.removed.size() + pruned.removals().size());
    for (const PrunedNodes::Removal& removal : pruned.removals()) stats.removed.push_back(removal.node);
    // The removed subtrees take their bytes off the statistics; a name that took a
    // file's bytes over gives them back, its file already counted there.
    std::int64_t kept = 0;
    for (const TreeHardLinks::Handover& handover : handovers) {
        const FileTypeStatsBuilder::Entry none{0, 0, handover.taker->category()};
        auto& entry = stats.added.try_emplace(handover.taker->fileExtension(), none).first->second;
        entry.size = saturatingAdd(entry.size, handover.size);
        kept = saturatingAdd(kept, handover.size);
    }
    return kept;
}

// Nodes pruned a slice at a time.
struct TreeUpkeep::Slices {
    std::vector<NodeRef> nodes;
    std::size_t next = 0;     // the first node not yet pruned
    // Nodes in the next slice: the first is the smallest, as each node of it may cost
    // a view a good deal (a row among many open folders); the next ones follow the pace.
    std::size_t size = 256;
    std::int64_t generation = 0;
    std::int64_t kept = 0;
    StatsChange stats; // for one update of the statistics after the last slice
    PruneDone done;
};

void TreeUpkeep::pruneInSlices(std::vector<NodeRef> nodes, PruneDone done) {
    assertGuiThread();
    auto slices = std::make_shared<Slices>();
    slices->nodes = std::move(nodes);
    slices->generation = parts_.results.generation();
    slices->done = std::move(done);
    ++slicesUnderWay_;
    pruneNextSlice(std::move(slices));
}

void TreeUpkeep::pruneNextSlice(std::shared_ptr<Slices> slices) {
    // What a turn may take, and the bounds of a slice's size.
    constexpr double turnBudgetMs = 3;
    constexpr std::size_t smallestSlice = 256, largestSlice = std::size_t{1} << 18;
    Slices& s = *slices;
    if (s.next < s.nodes.size() && parts_.results.generation() == s.generation) {
        const std::size_t end = std::min(s.nodes.size(), s.next + s.size);
        const std::vector<NodeRef> slice(s.nodes.begin() + static_cast<std::ptrdiff_t>(s.next),
                                         s.nodes.begin() + static_cast<std::ptrdiff_t>(end));
        const double startMs = threadCpuMs();
        s.kept = saturatingAdd(s.kept, pruneSlice(slice, s.stats));
        // The next slice as large as the budget allows at this one's pace, on this
        // thread's own processor time: other programs' turns do not count.
        const double ms = std::max(0.05, threadCpuMs() - startMs);
        const double fitting = static_cast<double>(end - s.next) * std::min(2.0, turnBudgetMs / ms);
        s.size = static_cast<std::size_t>(std::clamp(fitting, double(smallestSlice), double(largestSlice)));
        s.next = end;
        if (s.next < s.nodes.size() && parts_.results.generation() == s.generation) {
            // Posted: the views repaint between two slices.
            QMetaObject::invokeMethod(
                &lifetime_, [this, slices = std::move(slices)]() mutable { pruneNextSlice(std::move(slices)); },
                Qt::QueuedConnection);
            return;
        }
    }
    --slicesUnderWay_;
    if (!s.stats.removed.empty() && parts_.results.generation() == s.generation) {
        StateChanges::Operation op(changes_);
        parts_.stats.schedule(std::move(s.stats.removed), std::move(s.stats.added));
    }
    const PruneDone done = std::move(s.done);
    const std::int64_t kept = s.kept;
    slices.reset(); // the nodes go before the caller hears
    if (done) done(kept);
}

void TreeUpkeep::replace(const NodeRef& old, const NodeRef& replacement, TypeTotals added,
                         std::optional<std::vector<ScannedHardLink>> links, std::optional<CollectedRemoval> removed) {
    assertGuiThread();
    StateChanges::Operation op(changes_);
    // Only this thread writes the tree: the count it reads is the current one.
    if (removed && removed->treeWrites != FileTreeLock::shared().writes()) {
        dispose(std::move(removed->heldNodes));
        removed.reset();
    }
    parts_.results.editTree([&](TreeEditRecord& record) { record.complete = replaceNode(*old, replacement, &record); });
    if (links)
        parts_.results.remapNodes(ReplacedFolder(old.get(), replacement), old.get(), std::move(*links));
    else
        parts_.results.remapNodes(ReplacedFolder(old.get(), replacement));
    if (removed) parts_.stats.schedule({old}, std::move(added), std::move(*removed));
    else parts_.stats.schedule({old}, std::move(added));
    // The hard-link record takes the new names in slices of their own turns.
    if (parts_.results.hardLinks().hasPending() && !linksUnderWay_) {
        linksUnderWay_ = true;
        QMetaObject::invokeMethod(&lifetime_, [this] { updateLinksNextSlice(); }, Qt::QueuedConnection);
    }
}

void TreeUpkeep::updateLinksNextSlice() {
    constexpr double turnBudgetMs = 3;
    constexpr std::size_t smallestSlice = 1024, largestSlice = std::size_t{1} << 20;
    const double startMs = threadCpuMs();
    const bool more = parts_.results.hardLinks().advance(linksSlice_);
    ++linkSlices_;
    const double ms = std::max(0.05, threadCpuMs() - startMs);
    const double fitting = static_cast<double>(linksSlice_) * std::min(2.0, turnBudgetMs / ms);
    linksSlice_ = static_cast<std::size_t>(std::clamp(fitting, double(smallestSlice), double(largestSlice)));
    if (!more) {
        linksUnderWay_ = false;
        return;
    }
    QMetaObject::invokeMethod(&lifetime_, [this] { updateLinksNextSlice(); }, Qt::QueuedConnection);
}

void TreeUpkeep::refreshScanVolume() { parts_.volumes.refreshScanVolumeForRoot(); }

void TreeUpkeep::closeResults() {
    assertGuiThread();
    StateChanges::Operation op(changes_);
    parts_.scan.cancel();
    parts_.scan.reset();
    parts_.phase.set(WindowPhase::Phase::home());
    parts_.volumes.refreshVolumes();
}

bool TreeUpkeep::closeIfRootRemoved(const std::vector<std::string>& removedPaths) {
    const ScanResults& results = parts_.results;
    if (!results.root()) return false;
    const std::string rootPath = normalizedPathOrSelf(results.root()->url());
    for (const std::string& path : removedPaths) {
        if (!isAtOrInsideFolder(rootPath, normalizedPathOrSelf(path))) continue;
        closeResults();
        return true;
    }
    return false;
}

} // namespace plenwick
