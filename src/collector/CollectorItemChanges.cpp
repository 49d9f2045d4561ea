/*
 * Finds which collector items left and which came between two lists in one merge-like pass,
 * relying on the items that stay keeping their order, then maps each later index back to its
 * earlier one.
 */
#include "collector/CollectorItemChanges.h"

namespace plenwick {

std::optional<CollectorItemChanges> collectorItemChanges(const std::vector<NodeRef>& before,
                                                         const std::vector<NodeRef>& after,
                                                         const std::function<bool(const FileNode*)>& isCollected) {
    return collectorItemChanges(
        before.size(), [&before](std::size_t i) { return before[i].get(); }, after, isCollected);
}

std::optional<CollectorItemChanges> collectorItemChanges(std::size_t beforeCount,
                                                         const std::function<const FileNode*(std::size_t)>& nodeAt,
                                                         const std::vector<NodeRef>& after,
                                                         const std::function<bool(const FileNode*)>& isCollected) {
    CollectorItemChanges changes;
    // `i` walks the earlier items and `j` the later ones; matching identities advance both.
    // Example: before A B C and after A C D, with B no longer collected. A matches, B goes to left
    // as 1, C matches, and D at the tail goes to came as 2.
    std::size_t i = 0, j = 0;
    while (i < beforeCount && j < after.size()) {
        const FileNode* node = nodeAt(i);
        if (node == after[j].get()) {
            ++i;
            ++j;
        } else if (!isCollected(node)) {
            changes.left.push_back(i++);
        } else {
            // Still collected, so met further on in `after` when the order held: what
            // stands here came.
            changes.came.push_back(j++);
        }
    }
    for (; i < beforeCount; ++i) {
        // One still collected but passed over stands elsewhere now: the order moved.
        if (isCollected(nodeAt(i))) return std::nullopt;
        changes.left.push_back(i);
    }
    for (; j < after.size(); ++j) changes.came.push_back(j);
    return changes;
}

std::vector<std::size_t> collectorItemOrigins(const CollectorItemChanges& changes, std::size_t afterCount) {
    std::vector<std::size_t> origins;
    origins.reserve(afterCount);
    // `from` walks the earlier indices, skipping those listed in `left`, and each later index not
    // in `came` takes the next surviving one. With left {1} and came {2} over three later items,
    // the origins are 0, 2, cameItem.
    std::size_t from = 0, left = 0, came = 0;
    for (std::size_t to = 0; to < afterCount; ++to) {
        if (came < changes.came.size() && changes.came[came] == to) {
            origins.push_back(cameItem);
            ++came;
            continue;
        }
        while (left < changes.left.size() && changes.left[left] == from) {
            ++left;
            ++from;
        }
        origins.push_back(from++);
    }
    return origins;
}

} // namespace plenwick
