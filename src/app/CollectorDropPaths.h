#pragma once
// Finds the nodes of many dropped paths in one tree. A path is followed name by name
// down from the root, as a single lookup does (the first child of a name wins); a
// folder asked more than once has its children's names indexed, so that a drop of
// many items of one folder costs about one pass over its children, not one per item.
// The index holds the nodes, which must stay in place while the finder is used.

#include "scanner/FileNode.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plenwick {

class DroppedPathFinder {
public:
    explicit DroppedPathFinder(NodeRef root);

    // The node at `path` (normalised first), the root included; none when the path
    // lies outside the tree or a name on the way is missing.
    NodeRef find(const std::string& path);

    // Names compared so far, in looks through children and in the indices; for tests.
    std::uint64_t nameComparisons() const noexcept { return comparisons_; }

private:
    const FileNode* child(const FileNode& folder, std::string_view name);

    struct Index {
        std::uint32_t lookups = 0;           // made before the index
        std::vector<const FileNode*> table;  // open addressing by the name's hash
    };

    NodeRef root_;
    std::vector<std::string> rootParts_;
    std::unordered_map<const FileNode*, Index> folders_;
    std::uint64_t comparisons_ = 0;
};

} // namespace plenwick
