#pragma once
// A view's memo of what the collector would free (the collected nodes plus the
// leftovers recorded outside the scan) and of the collected nodes largest first,
// brought up to date only when the collector's or the tree's version moves. The total
// is the known bytes: items whose size is unknown are counted apart, and the bytes
// that stay on disk under other names are left out (and kept per item, for their rows).
//
// The items' own sizes are a running sum: when only the collector changed, the items
// that came are added and those that left taken off, and the order largest first takes
// in and lets go the same way; only a change of the tree (which can change any item's
// size) reads every item again.

#include "collector/CollectorFigure.h"
#include "scanner/FileNode.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace plenwick {

class AppState;

class ShellCollectorCache {
public:
    struct Key {
        std::int64_t collector = 0;
        std::int64_t tree = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };

    // Brings `cachedTotal` up to date for `state`.
    void refresh(const AppState& state);
    // The collected nodes, largest first; equal sizes keep their collector order.
    const std::vector<NodeRef>& largestFirst(const AppState& state);

    std::int64_t cachedTotal() const noexcept { return cachedTotal_; }
    // The total with the number of items whose size is unknown.
    CollectorFigure cachedFigure() const noexcept { return {cachedTotal_, unknownItems_}; }
    // The bytes counted in a collected item that stay under other names, as of `key`.
    std::int64_t keptBytes(const FileNode* node) const;
    bool keepsAnyBytes() const noexcept { return !kept_.empty(); }
    const std::optional<Key>& key() const noexcept { return key_; }

    // The work done so far: items whose size was read, and items placed in the order
    // largest first (sorted or put in their place).
    std::int64_t itemsRead() const noexcept { return itemsRead_; }
    std::int64_t itemsOrdered() const noexcept { return itemsOrdered_; }

private:
    void readAll(const std::vector<NodeRef>& items);
    // Counts an item's own size in (`sign` 1) or out (-1).
    void count(const FileNode& item, int sign);

    std::optional<Key> key_;
    std::vector<NodeRef> items_;  // the collector's items as of `key`
    // Their own sizes, leftovers and kept bytes aside: wide enough that taking items in
    // and out never overflows on the way, whatever the sizes.
    __int128 itemsBytes_ = 0;
    std::int64_t unknownItems_ = 0; // items whose size is unknown
    std::int64_t cachedTotal_ = 0;
    CollectorKeptBytes kept_;
    std::optional<std::vector<NodeRef>> cachedLargestFirst_;
    std::int64_t itemsRead_ = 0;
    std::int64_t itemsOrdered_ = 0;
};

} // namespace plenwick
