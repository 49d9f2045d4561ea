/*
 * Maps nodes of the tree as it was onto the tree after an edit. PrunedNodes handles removals: a
 * node still under the root stays itself, and one inside a removed subtree falls back to the
 * nearest surviving folder above where that subtree was. ReplacedFolder handles a folder swapped
 * for a new subtree, leaving the mapping to `mapIntoReplacement` with its child table.
 */
#include "app/NodeMapping.h"

#include "app/PathRelations.h"
#include "app/TreeEdits.h"
#include "base/PathNames.h"

#include <algorithm>

namespace plenwick {

PrunedNodes::PrunedNodes(NodeRef root, std::vector<Removal> removals)
    : root_(std::move(root)), removals_(std::move(removals)) {
    removalOf_.reserve(removals_.size());
    // The first removal of a node counts.
    for (std::size_t i = 0; i < removals_.size(); ++i) removalOf_.emplace(removals_[i].node.get(), static_cast<std::uint32_t>(i));
}

bool PrunedNodes::inTree(const FileNode* node) const {
    if (!root_) return false;
    // Nodes passed on the way up all share the answer found, so each is cached and later queries
    // from below stop early.
    std::vector<const FileNode*> walked;
    bool answer = false;
    for (const FileNode* n = node; n; n = n->parent()) {
        if (n == root_.get()) {
            answer = true;
            break;
        }
        // A cached 0 means a node whose chain ended in null, outside the root.
        if (const std::uint32_t* known = inTree_.find(n)) {
            answer = *known != 0;
            break;
        }
        walked.push_back(n);
    }
    for (const FileNode* n : walked) inTree_.emplace(n, answer ? 1 : 0);
    return answer;
}

NodeRef PrunedNodes::counterpart(const NodeRef& node) const { return node && inTree(node.get()) ? node : NodeRef(); }

NodeRef PrunedNodes::nearest(const NodeRef& node) const {
    if (!node || inTree(node.get())) return node;
    // The removed node that holds `node`: the nearest one above it.
    for (const FileNode* n = node.get(); n; n = n->parent()) {
        // The first node on the way up, `node` itself included, that the list removed.
        const std::uint32_t* removal = removalOf_.find(n);
        if (!removal) continue;
        // The former parent may have been detached by a later removal of the list.
        for (FileNode* up = removals_[*removal].formerParent; up; up = up->parent())
            if (inTree(up)) return retainNode(up);
        // Only the nearest removed node is considered; when none of its former ancestors is in the
        // tree, the root is the answer.
        break;
    }
    return root_;
}

bool PrunedNodes::removesPath(const std::string& path) const {
    const std::string normalized = normalizedPathOrSelf(path);
    const std::vector<std::string_view> shown = pathComponents(normalized);
    // Components are compared whole: a removal of /a/b covers /a/b/c but not /a/bc, and a removal
    // with no components covers nothing.
    return std::any_of(removals_.begin(), removals_.end(), [&shown](const Removal& removal) {
        const auto& removed = removal.pathComponents;
        return !removed.empty() && shown.size() >= removed.size() &&
               std::equal(removed.begin(), removed.end(), shown.begin());
    });
}

NodeRef ReplacedFolder::counterpart(const NodeRef& node) const {
    MappedNode mapped = mapIntoReplacement(node, old_, replacement_, &children_);
    // Gives nothing unless the mapping found the node itself, while `nearest` takes whatever node
    // the mapping reached.
    return mapped.found ? std::move(mapped.node) : NodeRef();
}

NodeRef ReplacedFolder::nearest(const NodeRef& node) const {
    // A node that became a file where the focus wants a folder climbs to its folder.
    NodeRef reached = mapIntoReplacement(node, old_, replacement_, &children_).node;
    while (reached && !reached->isContainer() && reached->parent()) reached = retainNode(reached->parent());
    return reached;
}

} // namespace plenwick
