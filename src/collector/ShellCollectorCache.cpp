#include "collector/ShellCollectorCache.h"

#include "app/AppState.h"
#include "app/SizeShare.h"
#include "collector/CollectorItemChanges.h"

#include <algorithm>

namespace plenwick {

namespace {

// An item's own size as the total counts it, leftovers and kept bytes aside.
CollectorFigure ownFigure(const FileNode& node) {
    return isSizeKnown(node) ? CollectorFigure{node.size(), 0} : CollectorFigure{0, 1};
}

bool largerFirst(const NodeRef& a, const NodeRef& b) { return a->size() > b->size(); }

} // namespace

void ShellCollectorCache::readAll(const std::vector<NodeRef>& items) {
    items_ = items;
    itemsFigure_ = {};
    for (const NodeRef& item : items_) itemsFigure_ += ownFigure(*item);
    itemsRead_ += static_cast<std::int64_t>(items_.size());
    cachedLargestFirst_.reset();
}

void ShellCollectorCache::refresh(const AppState& state) {
    const Key now{state.collectorVersion(), state.treeVersion()};
    if (key_ && *key_ == now) return;
    const std::vector<NodeRef>& items = state.collector();
    // Sizes change only with the tree: while it stays, what came and what left is all
    // that needs reading.
    std::optional<CollectorItemChanges> changes;
    if (key_ && key_->tree == now.tree)
        changes = collectorItemChanges(items_, items, [&state](const FileNode* node) { return state.isCollected(node); });
    key_ = now;
    if (!changes) {
        readAll(items);
    } else {
        for (const std::size_t i : changes->left) itemsFigure_ -= ownFigure(*items_[i]);
        for (const std::size_t j : changes->came) itemsFigure_ += ownFigure(*items[j]);
        itemsRead_ += static_cast<std::int64_t>(changes->left.size() + changes->came.size());
        applyCollectorItemChanges(items_, *changes, items.size(), [&items](std::size_t j) { return items[j]; });
        // The order largest first lets the items that left go and takes in those that
        // came at the end of the collector after every item of their size.
        const bool cameLast = changes->came.empty() || changes->came.front() == items.size() - changes->came.size();
        if (cachedLargestFirst_ && cameLast) {
            if (!changes->left.empty())
                std::erase_if(*cachedLargestFirst_, [&state](const NodeRef& node) { return !state.isCollected(node.get()); });
            for (const std::size_t j : changes->came) {
                std::vector<NodeRef>& sorted = *cachedLargestFirst_;
                sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), items[j], largerFirst), items[j]);
            }
            itemsOrdered_ += static_cast<std::int64_t>(changes->came.size());
        } else {
            cachedLargestFirst_.reset();
        }
    }
    // Bytes that stay on disk under another name in the tree are not freed.
    kept_ = state.collectedBytesKeptUnderOtherNames();
    std::int64_t total = itemsFigure_.knownBytes;
    for (const auto& [node, remnants] : state.collectorLeftovers())
        for (const Remnant& remnant : remnants) total += remnant.size;
    for (const auto& [node, bytes] : kept_) total -= bytes;
    cachedTotal_ = total;
}

std::int64_t ShellCollectorCache::keptBytes(const FileNode* node) const {
    if (kept_.empty()) return 0;
    const auto it = kept_.find(node);
    return it == kept_.end() ? 0 : it->second;
}

const std::vector<NodeRef>& ShellCollectorCache::largestFirst(const AppState& state) {
    refresh(state);
    if (!cachedLargestFirst_) {
        std::vector<NodeRef> sorted = items_;
        std::stable_sort(sorted.begin(), sorted.end(), largerFirst);
        itemsOrdered_ += static_cast<std::int64_t>(sorted.size());
        cachedLargestFirst_ = std::move(sorted);
    }
    return *cachedLargestFirst_;
}

} // namespace plenwick
