/*
 * Resolves paths to nodes of one tree. It compares the normalised path's components with the
 * root's components as a prefix, then walks the children by name. A folder with fewer than 16
 * children is always looked through; a larger one is looked through on its first lookup and gets
 * an open-addressing table of its children on the second, kept in `folders_` by the folder's
 * address. `comparisons_` counts every name compared.
 */
#include "app/CollectorDropPaths.h"

#include "app/PathRelations.h"
#include "base/PathNames.h"

#include <algorithm>
#include <functional>

namespace plenwick {

DroppedPathFinder::DroppedPathFinder(NodeRef root) : root_(std::move(root)) {
    if (!root_) return;
    const std::string rootPath = normalizedPathOrSelf(root_->url());
    for (std::string_view part : pathComponents(rootPath)) rootParts_.emplace_back(part);
}

NodeRef DroppedPathFinder::find(const std::string& path) {
    if (!root_) return {};
    const std::string wanted = normalizedPathOrSelf(path);
    const std::vector<std::string_view> parts = pathComponents(wanted);
    // For example, with the root /a/b, the path /a/b/c/d walks c and then d, while /a/bx fails the
    // prefix test.
    if (parts.size() < rootParts_.size() || !std::equal(rootParts_.begin(), rootParts_.end(), parts.begin())) return {};
    const FileNode* node = root_.get();
    // A path equal to the root skips the loop and returns the root.
    for (std::size_t i = rootParts_.size(); i < parts.size(); ++i) {
        node = child(*node, parts[i]);
        if (!node) return {};
    }
    return retainNode(const_cast<FileNode*>(node));
}

const FileNode* DroppedPathFinder::child(const FileNode& folder, std::string_view name) {
    // A folder of few children, or asked once so far, is looked through: indexing it
    // would cost more than the look.
    constexpr std::size_t indexedFrom = 16;
    const std::span<const NodeRef> children = folder.children();
    const auto lookThrough = [&]() -> const FileNode* {
        for (const NodeRef& child : children) {
            ++comparisons_;
            if (child->name() == name) return child.get();
        }
        return nullptr;
    };
    if (children.size() < indexedFrom) return lookThrough();
    Index& index = folders_[&folder];
    if (index.table.empty()) {
        if (++index.lookups <= 1) return lookThrough();
        // The capacity is a power of two, so a mask can stand in for the modulo, and it is at
        // least twice the child count; for example, 20 children give 16, then 32, then 64, since
        // 32 is below 40.
        std::size_t capacity = 16;
        while (capacity < children.size() * 2) capacity *= 2;
        index.table.assign(capacity, nullptr);
        for (const NodeRef& child : children) {
            for (std::size_t i = std::hash<std::string_view>{}(child->name()) & (capacity - 1);; i = (i + 1) & (capacity - 1)) {
                const FileNode*& slot = index.table[i];
                if (!slot) {
                    slot = child.get();
                    break;
                }
                ++comparisons_;
                // Keeping the first child of a name matches lookThrough, which also returns the
                // first match.
                if (slot->name() == child->name()) break; // the first child of a name stays
            }
        }
    }
    const std::size_t mask = index.table.size() - 1;
    // Linear probing ends at an empty slot, and there always is one because the table is at most
    // half full.
    for (std::size_t i = std::hash<std::string_view>{}(name) & mask;; i = (i + 1) & mask) {
        const FileNode* slot = index.table[i];
        if (!slot) return nullptr;
        ++comparisons_;
        if (slot->name() == name) return slot;
    }
}

} // namespace plenwick
