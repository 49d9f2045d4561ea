#pragma once
// The changes of the tree after a scan: detaching nodes (moved to the Trash, or a
// vanished folder), swapping a rescanned folder in, and files taking over bytes
// counted elsewhere before. Each corrects every ancestor's totals by exactly the
// difference and restores the size order along the paths, moving only the nodes on
// them past strictly larger or smaller neighbours, so the name order among equal
// sizes stays as it was. Many nodes change in one pass: each folder's children are
// gone through once and each node of the paths is corrected once, however many of
// the changed nodes lie below it. The caller holds the tree's write lock.
//
// Sizes saturate (base/SaturatingSize.h). A saturated size from which something is
// taken is counted again from the children, the folder's own blocks left out: once
// saturated they are no longer known apart.

#include "app/TreeEditRecord.h"
#include "scanner/FileNode.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plenwick {

// One node's figures changing by these amounts.
struct FigureChange {
    FileNode* node = nullptr;
    std::int64_t size = 0;
    std::int64_t logicalSize = 0;
    std::int64_t fileCount = 0;
};

// Adds each change to its node's figures and to every ancestor's, then moves every
// node whose size changed, and each of `placed` (new in its place), among its
// siblings: towards the end while the next is strictly larger, towards the front
// while the previous is strictly smaller; several moved siblings keep their former
// order among equal sizes. Returns the work done (nodes and children gone through).
// Every node whose figures it corrected goes into `record`'s changed folders.
std::size_t changeFigures(std::span<const FigureChange> changes, std::span<FileNode* const> placed = {},
                          TreeEditRecord* record = nullptr);

// Nodes to detach, with their parents, and the work it took to choose them or to
// detach them (nodes and children gone through).
struct Detachment {
    NodeRef node;
    FileNode* formerParent = nullptr;
};
struct Detachments {
    std::vector<Detachment> nodes;
    std::size_t work = 0;
};

// The nodes of `nodes` to detach, in the order given: each that has a parent, lies
// below `root` (when given) and has no other node of the list above it, once. Reads
// the tree only.
Detachments detachableNodes(const FileNode* root, const std::vector<NodeRef>& nodes);
// Detaches nodes detachableNodes chose: removes them from their parents' children,
// clears their parents and subtracts their figures from every ancestor
// (changeFigures). A detached node keeps its own figures and children. Returns the
// work done; what changed goes into `record`.
std::size_t detachNodes(const std::vector<Detachment>& chosen, TreeEditRecord* record = nullptr);

// One node: returns its former parent, or null when it had none (nothing changes then).
FileNode* detachNode(FileNode& node);

// Puts `replacement` in the place of `old` among its parent's children, adds the
// differences (replacement minus old) to every ancestor and restores the order from
// the replacement up. `old` loses its parent. Returns false (changing nothing) when
// `old` has no parent. What changed goes into `record`.
bool replaceNode(FileNode& old, const NodeRef& replacement, TreeEditRecord* record = nullptr);

// Finds a folder's first child of a name. A wide folder asked again and again has its
// names indexed once, so that many lookups in it cost about one pass over its
// children; the index holds the nodes, which must stay in place while it is used.
class ChildFinder {
public:
    FileNode* find(const FileNode& folder, std::string_view name);

private:
    struct Index {
        std::uint32_t lookups = 0;  // made before the index
        std::vector<FileNode*> table; // open addressing by the name's hash
    };
    std::unordered_map<const FileNode*, Index> folders_;
};

// A node's counterpart after `old` was replaced by `replacement`: the node itself
// when it lies outside `old`; the replacement for `old`; else the node reached by
// following the names of its path below `old` down from the replacement. `found` is
// false when a name is missing; `node` is then the deepest node reached.
struct MappedNode {
    NodeRef node;
    bool found = false;
};
MappedNode mapIntoReplacement(const NodeRef& node, const FileNode* old, const NodeRef& replacement,
                              ChildFinder* finder = nullptr);

} // namespace plenwick
