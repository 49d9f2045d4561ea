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

// Where `child` is among `children`, searched outwards from `hint`; npos when it is
// not there. Compares addresses only: `child` may be gone.
inline std::size_t findChildNear(std::span<const NodeRef> children, const FileNode* child, std::size_t hint) noexcept {
    const std::size_t count = children.size();
    if (count == 0) return static_cast<std::size_t>(-1);
    hint = std::min(hint, count - 1);
    for (std::size_t d = 0; d <= hint || hint + d < count; ++d) {
        if (hint + d < count && children[hint + d].get() == child) return hint + d;
        if (d > 0 && d <= hint && children[hint - d].get() == child) return hint - d;
    }
    return static_cast<std::size_t>(-1);
}

// Within a batch the tree cannot change, so entries pushed in the batch are plain
// pointers (a parent or a piece holds them). A tree edit between batches may detach
// an entry and free it, so at the end of each batch:
// - the children of a folder pushed together keep their folder instead: it takes one
//   reference, and when the tree changed before the next batch only those entries
//   still among its children (compared by address) stay;
// - the children of a folder wider than kFrameLimit are not pushed at all: one entry,
//   a cursor, hands them out by their index in the folder, from the last to the
//   first. It keeps a reference to the folder and to three of the children (the
//   next, the last handed out, and the first of its range), and when the tree
//   changed goes on from where they are now, found near where they were, so that
//   neither a batch nor an edit waiting for one costs work in proportion to the
//   folder's width;
// - any other entry takes a reference of its own.
// Such a reference, once let go of, goes to `held`, so that the caller can release it
// on the thread that edits the tree.
class NodeWalkStack {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    explicit NodeWalkStack(std::vector<NodeRef>& held) : held_(held) {}
    // Folders of more children are not kept as one frame: sorting their children to
    // tell which left, after each edit, would hold an edit up too long. They get a
    // cursor.
    static constexpr std::size_t kFrameLimit = 65536;

    ~NodeWalkStack() {
        for (const Item& item : items_)
            if (item.owned) held_.emplace_back(item.node);
        for (const Frame& frame : frames_)
            if (frame.held) held_.emplace_back(frame.parent);
        for (const Cursor& cursor : cursors_) releaseAnchors(cursor);
    }
    NodeWalkStack(const NodeWalkStack&) = delete;
    NodeWalkStack& operator=(const NodeWalkStack&) = delete;

    bool empty() const noexcept { return items_.empty(); }
    void push(FileNode* node) {
        prefetchNode(node);
        items_.push_back({node, false, false});
    }
    // Pushes the children, so that the last is popped first.
    void pushChildren(FileNode& node) {
        if (node.childCount() == 0) return;
        if (node.childCount() > kFrameLimit) {
            pushCursor(node, 0, node.childCount());
            return;
        }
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
    // Pushes the children [first, end) of `parent` as one cursor, so that the one at
    // end − 1 is popped first.
    void pushCursor(FileNode& parent, std::size_t first, std::size_t end) {
        if (end <= first) return;
        items_.push_back({&parent, false, true});
        cursors_.push_back({&parent, first, end});
    }
    // The next entry; null when the stack emptied without one (a cursor whose children
    // left the folder).
    FileNode* pop() {
        while (!items_.empty() && items_.back().cursor) {
            Cursor& cursor = cursors_.back();
            if (cursor.next > cursor.first) {
                const auto children = cursor.parent->children();
                FileNode* child = children[--cursor.next].get();
                constexpr std::size_t ahead = 16;
                if (cursor.next >= cursor.first + ahead) prefetchNode(children[cursor.next - ahead].get());
                if (cursor.next > cursor.first) return child;
                popCursor();
                return child;
            }
            popCursor();
        }
        if (items_.empty()) return nullptr;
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
        // Each cursor keeps the children it hands out first and last, to find its
        // place again.
        for (Cursor& cursor : cursors_) {
            if (cursor.next <= cursor.first) continue;
            const auto children = cursor.parent->children();
            hold(cursor.nextChild, children[cursor.next - 1].get());
            hold(cursor.firstChild, children[cursor.first].get());
            hold(cursor.pastChild, cursor.next < children.size() ? children[cursor.next].get() : nullptr);
        }
        writes_ = writes;
    }
    // At the start of the next batch, under the read lock: when the tree changed
    // meanwhile, drops the entries of each folder that are no longer its children.
    void resume(unsigned long long writes) {
        if (writes == writes_) return;
        for (Cursor& cursor : cursors_) relocate(cursor);
        if (frames_.empty()) return;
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
        bool owned;  // holds a reference of its own
        bool cursor; // stands for the top cursor's children; `node` is their folder
    };
    // The children [first, next) of `parent` still to hand out, the last first. Over a
    // batch boundary it holds the children at next − 1, at first and at next (the one
    // it handed out last; null: none), to find its place again.
    struct Cursor {
        FileNode* parent;
        std::size_t first, next;
        FileNode* nextChild = nullptr;
        FileNode* firstChild = nullptr;
        FileNode* pastChild = nullptr;
    };

    void hold(FileNode*& kept, FileNode* child) {
        if (kept == child) return;
        if (kept) held_.emplace_back(kept);
        if (child) child->retain();
        kept = child;
    }
    void releaseAnchors(const Cursor& cursor) {
        for (FileNode* kept : {cursor.nextChild, cursor.firstChild, cursor.pastChild})
            if (kept) held_.emplace_back(kept);
    }
    void popCursor() {
        releaseAnchors(cursors_.back());
        cursors_.pop_back();
        const Item item = items_.back();
        items_.pop_back();
        if (item.owned) held_.emplace_back(item.node);
    }
    // After an edit: the cursor's range where its children are now. When they all
    // left the folder it goes on about where it was (children may then be met twice
    // or not at all, as anywhere the tree changes under a walk).
    void relocate(Cursor& cursor) {
        if (!cursor.nextChild) return;
        const auto children = cursor.parent->children();
        // Where the child is now; npos when it left.
        auto place = [&](const FileNode* child, std::size_t was) {
            if (was < children.size() && children[was].get() == child) return was;
            if (child->parent() != cursor.parent) return npos;
            return findChildNear(children, child, was);
        };
        const std::size_t last = place(cursor.nextChild, cursor.next - 1);
        const std::size_t first = place(cursor.firstChild, cursor.first);
        std::size_t next = cursor.next - 1; // both left: about where they were
        if (last != npos) {
            next = last + 1;
        } else if (cursor.pastChild) {
            // The next one left: those before the one handed out last are still to come.
            if (const std::size_t past = place(cursor.pastChild, cursor.next); past != npos) next = past;
        }
        cursor.next = std::min(next, children.size());
        cursor.first = std::min(first != npos ? first : cursor.first, cursor.next);
    }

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
    std::vector<Cursor> cursors_;
    std::vector<NodeRef>& held_;
    unsigned long long writes_ = 0;
};

} // namespace plenwick
