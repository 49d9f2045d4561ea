#pragma once
// How the collector's items changed since a view last looked: which left and which
// came. Every edit of the collector keeps the order of the items that stay (new ones
// go at the end, and items leave from anywhere), so one pass of identity comparisons
// finds them, asking the collector only where the two lists differ. A view keeps what
// it made for each item and makes anew only what came.

#include "scanner/FileNode.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace plenwick {

struct CollectorItemChanges {
    std::vector<std::size_t> left; // indices into the earlier items, ascending
    std::vector<std::size_t> came; // indices into the later items, ascending
};

// From `before` to `after` (the collector's items now; `isCollected` answers for
// them). None when the items that stayed changed their order.
std::optional<CollectorItemChanges> collectorItemChanges(const std::vector<NodeRef>& before,
                                                         const std::vector<NodeRef>& after,
                                                         const std::function<bool(const FileNode*)>& isCollected);
// The same for earlier items held otherwise: `nodeAt(i)` is the i-th, which the caller
// keeps alive.
std::optional<CollectorItemChanges> collectorItemChanges(std::size_t beforeCount,
                                                         const std::function<const FileNode*(std::size_t)>& nodeAt,
                                                         const std::vector<NodeRef>& after,
                                                         const std::function<bool(const FileNode*)>& isCollected);

// For each later item, the index of its earlier entry, or `cameItem` for one that came.
inline constexpr std::size_t cameItem = static_cast<std::size_t>(-1);
std::vector<std::size_t> collectorItemOrigins(const CollectorItemChanges& changes, std::size_t afterCount);

// Makes `kept`, one entry per earlier item, into one per later item: the entries of
// the items that left go, `make(index)` makes those of the items that came, the
// others move along.
template <class T, class Make>
void applyCollectorItemChanges(std::vector<T>& kept, const CollectorItemChanges& changes, std::size_t afterCount,
                               Make&& make) {
    std::vector<T> next;
    next.reserve(afterCount);
    const std::vector<std::size_t> origins = collectorItemOrigins(changes, afterCount);
    for (std::size_t to = 0; to < afterCount; ++to)
        next.push_back(origins[to] == cameItem ? make(to) : std::move(kept[origins[to]]));
    kept = std::move(next);
}

} // namespace plenwick
