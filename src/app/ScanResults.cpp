/*
 * Keeps the scan's root and bookkeeping, runs each tree edit under the write lock between the two
 * edit signals, and afterwards passes a mapping to every registered holder. Edits and remaps run
 * on the GUI thread, each inside one StateChanges operation, and an edit bumps the tree version
 * only after didEnd has been told.
 */
#include "app/ScanResults.h"

#include "app/NodeMapping.h"
#include "app/PathRelations.h"
#include "base/PathNames.h"
#include "runtime/GuiThread.h"
#include "scanner/FileTreeLock.h"

#include <algorithm>

namespace plenwick {

void ScanResults::bumpTreeVersion() noexcept {
    ++treeVersion_;
    changes_.touch(StateField::treeVersion);
}

void ScanResults::editTree(const std::function<void()>& edit) {
    editTree([&edit](TreeEditRecord&) { edit(); });
}

void ScanResults::editTree(const std::function<void(TreeEditRecord&)>& edit) {
    assertGuiThread();
    StateChanges::Operation op(changes_);
    // Told before the lock is taken, so views let go of their positions before the tree moves.
    if (edits_.willBegin) edits_.willBegin();
    TreeEditRecord record;
    {
        // The guard is released at the end of this block, before didEnd.
        FileTreeLock::WriteGuard lock;
        edit(record);
    }
    // Points at a local record, so it is exposed only while didEnd runs and cleared before the
    // record goes away.
    lastEdit_ = record.complete ? &record : nullptr;
    if (edits_.didEnd) edits_.didEnd();
    lastEdit_ = nullptr;
    bumpTreeVersion();
}

void ScanResults::remapNodes(const NodeMapping& mapping) {
    assertGuiThread();
    StateChanges::Operation op(changes_);
    // Holders run in the order they were added.
    for (const NodeHolder& holder : holders_) holder(mapping);
    hardLinks_.remap(mapping);
}

void ScanResults::remapNodesAfterDetach(const NodeMapping& mapping) {
    assertGuiThread();
    StateChanges::Operation op(changes_);
    // The hard-link record is left alone here: it dropped these nodes' names at detach.
    for (const NodeHolder& holder : holders_) holder(mapping);
}

void ScanResults::remapNodes(const NodeMapping& mapping, const FileNode* oldFolder,
                             std::vector<ScannedHardLink> links) {
    assertGuiThread();
    StateChanges::Operation op(changes_);
    for (const NodeHolder& holder : holders_) holder(mapping);
    // The old folder's names are replaced by those the rescan recorded, not remapped.
    hardLinks_.replaceFolder(oldFolder, std::move(links));
}

bool ScanResults::beginRefreshing(const NodeRef& folder) {
    // A folder already being refreshed is refused without touching the field.
    if (!refreshingFolders_.insert(folder).second) return false;
    changes_.touch(StateField::refreshingFolders);
    return true;
}

void ScanResults::endRefreshing(const NodeRef& folder) {
    // The field is touched only when the folder was in the set.
    if (refreshingFolders_.erase(folder)) changes_.touch(StateField::refreshingFolders);
}

NodeRef ScanResults::nodeForURL(const std::string& path) const {
    const PathReach reach = reachPath(path);
    // Only a full match gives a node, and it is retained for the caller.
    return reach.whole ? retainNode(const_cast<FileNode*>(reach.node)) : NodeRef();
}

ScanResults::PathReach ScanResults::reachPath(const std::string& path) const {
    if (!root_) return {};
    const std::string rootPath = normalizedPathOrSelf(root_->url());
    const std::string wanted = normalizedPathOrSelf(path);
    const auto rootParts = pathComponents(rootPath);
    const auto parts = pathComponents(wanted);
    // Root /a/b with path /a/b/c/d: the root's parts [a,b] match, then c and d are looked up; if d
    // is missing, the result is c's node with whole false.
    if (parts.size() < rootParts.size() || !std::equal(rootParts.begin(), rootParts.end(), parts.begin())) return {};
    const FileNode* node = root_.get();
    for (std::size_t i = rootParts.size(); i < parts.size(); ++i) {
        const FileNode* next = nullptr;
        // Children are searched in order, and the first with an equal name is taken.
        for (const NodeRef& child : node->children()) {
            if (child->name() == parts[i]) {
                next = child.get();
                break;
            }
        }
        if (!next) return {node, false};
        node = next;
    }
    return {node, true};
}

bool ScanResults::isInsideTree(const FileNode* node) const noexcept { return root_ && isWithin(node, root_.get()); }

std::vector<NodeRef> ScanResults::nodesBelowRoot(const std::vector<NodeRef>& nodes) const {
    std::vector<NodeRef> below;
    for (const NodeRef& node : nodes)
        if (node && node->parent() && isInsideTree(node.get())) below.push_back(node);
    return below;
}

} // namespace plenwick
