#include "collector/ShellCollectorCache.h"

#include "app/AppState.h"
#include "app/SizeShare.h"
#include "collector/CollectorItemChanges.h"

#include <algorithm>
#include <limits>

namespace plenwick {

namespace {

bool largerFirst(const NodeRef& a, const NodeRef& b) { return a->size() > b->size(); }

} // namespace

void ShellCollectorCache::count(const FileNode& item, int sign) {
    // An unknown size adds no bytes, only the fact that more may go.
    if (isSizeKnown(item))
        itemsBytes_ += sign * static_cast<__int128>(item.size());
    else
        unknownItems_ += sign;
    ++itemsRead_;
}

void ShellCollectorCache::readAll(const std::vector<NodeRef>& items) {
    items_ = items;
    itemsBytes_ = 0;
    unknownItems_ = 0;
    for (const NodeRef& item : items_) count(*item, 1);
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
        for (const std::size_t i : changes->left) count(*items_[i], -1);
        for (const std::size_t j : changes->came) count(*items[j], 1);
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
    __int128 total = itemsBytes_;
    for (const auto& [node, remnants] : state.collectorLeftovers())
        for (const Remnant& remnant : remnants) total += remnant.size;
    for (const auto& [node, bytes] : kept_) total -= bytes;
    cachedTotal_ = static_cast<std::int64_t>(
        std::clamp<__int128>(total, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()));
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
