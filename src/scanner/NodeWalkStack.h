#pragma once
// A stack of nodes still to visit, for walks that read the tree in batches under the
// read lock and let it change between them.

#include "scanner/FileNode.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace plenwick {

// Starts fetching a node's fields and the name stored after them.
inline void prefetchNode(const FileNode* node) noexcept {
    __builtin_prefetch(node);
    __builtin_prefetch(reinterpret_cast<const char*>(node) + sizeof(FileNode));
}

// Within a batch the tree cannot change, so entries pushed in the batch are plain
// pointers (a parent or a piece holds them). A tree edit between batches may detach
// an entry and free it, so at the end of each batch:
// - the children of a folder pushed together keep their folder instead: it takes one
//   reference, and when the tree changed before the next batch only those entries
//   still among its children (compared by address) stay;
// - any other entry takes a reference of its own.
// Such a reference, once let go of, goes to `held`, so that the caller can release it
// on the thread that edits the tree.
class NodeWalkStack {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    explicit NodeWalkStack(std::vector<NodeRef>& held) : held_(held) {}
    ~NodeWalkStack() {
        for (const Item& item : items_)
            if (item.owned) held_.emplace_back(item.node);
        for (const Frame& frame : frames_)
            if (frame.held) held_.emplace_back(frame.parent);
    }
    NodeWalkStack(const NodeWalkStack&) = delete;
    NodeWalkStack& operator=(const NodeWalkStack&) = delete;

    bool empty() const noexcept { return items_.empty(); }
    void push(FileNode* node) {
        prefetchNode(node);
        items_.push_back({node, false});
    }
    // Pushes the children, so that the last is popped first.
    void pushChildren(FileNode& node) {
        if (node.childCount() == 0) return;
        const std::size_t start = items_.size();
        // The walk is bound by memory latency: start fetching every child (its fields
        // and the name after them) before visiting the first.
        for (const NodeRef& child : node.children()) push(child.get());
        addFrame(node, start, 0);
    }
    // Pushes `children` of `parent`, which holds them, so that the last is popped
    // first: its children from `first` on, or (npos) some of them.
    void pushChildrenOf(FileNode& parent, std::span<FileNode* const> children, std::size_t first) {
        if (children.empty()) return;
        const std::size_t start = items_.size();
        for (FileNode* child : children) push(child);
        addFrame(parent, start, first);
    }
    FileNode* pop() {
        const Item item = items_.back();
        items_.pop_back();
        if (item.owned) held_.emplace_back(item.node); // adopts our reference
        while (!frames_.empty() && frames_.back().end > items_.size()) {
            Frame& frame = frames_.back();
            frame.end = items_.size();
            if (frame.end > frame.start) break;
            if (frame.held) held_.emplace_back(frame.parent);
            frames_.pop_back();
        }
        return item.node;
    }
    // At the end of a batch, still under the read lock, whose write count is `writes`.
    void holdAll(unsigned long long writes) {
        std::size_t i = items_.size();
        for (std::size_t f = frames_.size();;) {
            // The entries above frame f − 1 each take a reference, then its folder one.
            for (const std::size_t end = f > 0 ? frames_[f - 1].end : 0; i > end; --i) {
                Item& item = items_[i - 1];
                if (!item.owned) {
                    item.node->retain();
                    item.owned = true;
                }
            }
            if (f == 0) break;
            Frame& frame = frames_[--f];
            if (!frame.held) {
                frame.parent->retain();
                frame.held = true;
            }
            i = frame.start;
        }
        writes_ = writes;
    }
    // At the start of the next batch, under the read lock: when the tree changed
    // meanwhile, drops the entries of each folder that are no longer its children.
    void resume(unsigned long long writes) {
        if (writes == writes_ || frames_.empty()) return;
        std::vector<Item> kept;
        bool rebuilding = false; // some folder below lost a child: `kept` holds the entries up to `next`
        std::size_t next = 0;
        for (Frame& frame : frames_) {
            if (!rebuilding && unchanged(frame)) {
                next = frame.end; // nothing before it moved either
                continue;
            }
            if (!rebuilding) {
                rebuilding = true;
                kept.reserve(items_.size());
                kept.assign(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(next));
            }
            for (; next < frame.start; ++next) kept.push_back(items_[next]);
            const std::size_t keptBefore = kept.size();
            if (unchanged(frame)) {
                for (; next < frame.end; ++next) kept.push_back(items_[next]);
            } else {
                std::vector<const FileNode*> now;
                now.reserve(frame.parent->childCount());
                for (const NodeRef& child : frame.parent->children()) now.push_back(child.get());
                std::sort(now.begin(), now.end());
                for (; next < frame.end; ++next)
                    if (std::binary_search(now.begin(), now.end(), items_[next].node)) kept.push_back(items_[next]);
                frame.first = npos;
            }
            frame.start = keptBefore;
            frame.end = kept.size();
        }
        if (!rebuilding) return; // no folder lost a child
        for (; next < items_.size(); ++next) kept.push_back(items_[next]);
        items_ = std::move(kept);
        // A frame left empty lets its folder go.
        std::erase_if(frames_, [this](const Frame& frame) {
            if (frame.end > frame.start) return false;
            if (frame.held) held_.emplace_back(frame.parent);
            return true;
        });
    }

private:
    struct Item {
        FileNode* node;
        bool owned; // holds a reference of its own
    };
    // Children of `parent` pushed together: entries [start, end).
    // Folders of more children are not kept as one: sorting their children to tell
    // which left, after each edit, would hold an edit up too long.
    static constexpr std::size_t kFrameLimit = 65536;

    // Children of `parent` pushed together: entries [start, end), which were its
    // children from `first` on when pushed (npos: not all of those).
    struct Frame {
        FileNode* parent;
        std::size_t start, end;
        std::size_t first;
        bool held; // `parent` holds a reference taken by the stack
    };

    void addFrame(FileNode& parent, std::size_t start, std::size_t first) {
        // Entries of a folder too large stay alone: each takes a reference of its own.
        if (items_.size() - start > kFrameLimit) return;
        frames_.push_back({&parent, start, items_.size(), first, false});
    }

    // Whether the entries of `frame` are still its folder's children where they were,
    // compared by address in its list.
    bool unchanged(const Frame& frame) const noexcept {
        if (frame.first == npos) return false;
        const std::span<const NodeRef> children = frame.parent->children();
        if (frame.first + (frame.end - frame.start) > children.size()) return false;
        for (std::size_t i = frame.start; i < frame.end; ++i)
            if (children[frame.first + (i - frame.start)].get() != items_[i].node) return false;
        return true;
    }
    std::vector<Item> items_;
    std::vector<Frame> frames_;
    std::vector<NodeRef>& held_;
    unsigned long long writes_ = 0;
};

} // namespace plenwick
