#pragma once
// A stack of nodes still to visit, for walks that read the tree in batches under the
// read lock and let it change between them.

#include "scanner/FileNode.h"

#include <cstddef>
#include <vector>

namespace plenwick {

// Starts fetching a node's fields and the name stored after them.
inline void prefetchNode(const FileNode* node) noexcept {
    __builtin_prefetch(node);
    __builtin_prefetch(reinterpret_cast<const char*>(node) + sizeof(FileNode));
}

// Within a batch the tree cannot change, so entries pushed in the batch are plain
// pointers (a parent or a piece holds them). At the end of each batch every entry
// takes a reference of its own, since a tree edit may detach it before the next; such
// a reference, once popped, or left over when the walk stops early, goes to `held`,
// so that the caller can release it on the thread that edits the tree.
class NodeWalkStack {
public:
    explicit NodeWalkStack(std::vector<NodeRef>& held) : held_(held) {}
    ~NodeWalkStack() {
        for (std::size_t i = 0; i < owned_; ++i) held_.emplace_back(items_[i]);
    }
    NodeWalkStack(const NodeWalkStack&) = delete;
    NodeWalkStack& operator=(const NodeWalkStack&) = delete;

    bool empty() const noexcept { return items_.empty(); }
    void push(FileNode* node) {
        prefetchNode(node);
        items_.push_back(node);
    }
    // Pushes the children, so that the last is popped first.
    void pushChildren(const FileNode& node) {
        // The walk is bound by memory latency: start fetching every child (its fields
        // and the name after them) before visiting the first.
        for (const NodeRef& child : node.children()) push(child.get());
    }
    FileNode* pop() {
        FileNode* node = items_.back();
        items_.pop_back();
        if (items_.size() < owned_) {
            owned_ = items_.size();
            held_.emplace_back(node); // adopts our reference
        }
        return node;
    }
    // At the end of a batch, still under the read lock.
    void holdAll() {
        for (std::size_t i = owned_; i < items_.size(); ++i) items_[i]->retain();
        owned_ = items_.size();
    }

private:
    std::vector<FileNode*> items_;
    std::size_t owned_ = 0; // entries [0, owned_) hold a reference
    std::vector<NodeRef>& held_;
};

} // namespace plenwick
