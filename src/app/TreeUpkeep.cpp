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
#include "runtime/GuiThread.h"

namespace plenwick {

std::int64_t TreeUpkeep::prune(const std::vector<NodeRef>& nodes) {
    assertGuiThread();
    ScanResults& results = parts_.results;
    const NodeRef root = results.root();
    if (!root) return 0;
    const std::vector<NodeRef> candidates = results.nodesBelowRoot(nodes);
    if (candidates.empty()) return 0;

    StateChanges::Operation op(changes_);
    // A preview shows a removed item, or one inside it, when the components of its
    // path begin with those of the item's; paths are taken before anything moves.
    std::vector<std::vector<std::string>> candidatePaths(candidates.size());
    if (parts_.presentation.quickLookURL()) {
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const std::string path = normalizedPathOrSelf(candidates[i]->url());
            for (std::string_view part : pathComponents(path)) candidatePaths[i].emplace_back(part);
        }
    }
    std::vector<PrunedNodes::Removal> removals;
    std::vector<TreeHardLinks::Handover> handovers;
    results.editTree([&] {
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const NodeRef& node = candidates[i];
            // An earlier node of the list may have taken this one along.
            if (!node->parent() || !results.isInsideTree(node.get())) continue;
            FileNode* parent = detachNode(*node);
            removals.push_back({node, parent, std::move(candidatePaths[i])});
        }
        if (!removals.empty()) handovers = results.hardLinks().handOverBytes(root.get());
    });
    const PrunedNodes pruned(root, std::move(removals));
    results.remapNodes(pruned);
    std::vector<NodeRef> removed;
    for (const PrunedNodes::Removal& removal : pruned.removals()) removed.push_back(removal.node);
    // The removed subtrees take their bytes off the statistics; a name that took a
    // file's bytes over gives them back, its file already counted there.
    TypeTotals added;
    std::int64_t kept = 0;
    for (const TreeHardLinks::Handover& handover : handovers) {
        const FileTypeStatsBuilder::Entry none{0, 0, handover.taker->category()};
        added.try_emplace(handover.taker->fileExtension(), none).first->second.size += handover.size;
        kept += handover.size;
    }
    parts_.stats.schedule(std::move(removed), std::move(added));
    return kept;
}

void TreeUpkeep::replace(const NodeRef& old, const NodeRef& replacement, TypeTotals added) {
    assertGuiThread();
    StateChanges::Operation op(changes_);
    parts_.results.editTree([&] { replaceNode(*old, replacement); });
    parts_.results.remapNodes(ReplacedFolder(old.get(), replacement));
    parts_.stats.schedule({old}, std::move(added));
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
