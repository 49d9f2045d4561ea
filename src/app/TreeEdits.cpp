/*
 * Edits a scanned tree in place while each folder's figures stay the sum of its children's and
 * each child list stays in descending size order. Removals and replacements become per-node figure
 * changes. changeFigures enters every node on the paths up from those changes and settles each
 * node bottom-up once its changed children are done. It passes each real difference to the parent,
 * and only then re-sorts the siblings of every resized node. ChildFinder and mapIntoReplacement
 * follow a node's names down a replacement tree.
 */
#include "app/TreeEdits.h"

#include "base/PointerTable.h"
#include "base/SaturatingSize.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace plenwick {

namespace {

using Wide = __int128; // holds any sum of 64-bit figures over a folder's children

// A node on the paths a change reaches, while its figures are brought up to date:
// what to add (its own change and what its changed children passed up), whether any
// of it takes something away, and how many of its children on the paths are not done.
struct PathNode {
    Wide size = 0, logical = 0, files = 0;
    // Set when any contribution lowered the figure. When the old figure is saturated, this forces
    // a recount instead of a subtraction.
    bool sizeFalls = false, logicalFalls = false;
    // The number of children on the paths not yet settled; the node is ready at zero.
    std::uint32_t waiting = 0;
};

// Clamps into [0, largestSize]. For example, a delta that takes 5 below zero gives 0, and anything
// beyond the largest figure stays saturated at it.
std::int64_t clampFigure(Wide value) {
    return value < 0 ? 0 : value > largestSize ? largestSize : static_cast<std::int64_t>(value);
}

// A folder's saturated figure after something left it: what its children hold now.
std::int64_t recount(const FileNode& folder, bool logical, std::size_t& work) {
    // Uses saturatingAdd, so the recount saturates the same way the stored figure did. Each child
    // visited counts one step of work.
    std::int64_t sum = 0;
    for (const NodeRef& child : folder.children()) {
        sum = saturatingAdd(sum, logical ? child->logicalSize() : child->size());
        ++work;
    }
    return sum;
}

std::int64_t updated(const FileNode& node, std::int64_t old, Wide delta, bool falls, bool logical,
                     std::size_t& work) {
    // A figure at largestSize no longer holds its true total, so subtracting from it would be
    // wrong. A container that lost something is summed again from its children, which are already
    // settled because nodes are processed bottom-up. Otherwise, an old figure of 100 with a delta
    // of -30 simply gives 70.
    if (old == largestSize && falls && node.isContainer()) return recount(node, logical, work);
    return clampFigure(static_cast<Wide>(old) + delta);
}

// Moves the one child at `i`, whose size changed, past strictly larger siblings after
// it or strictly smaller ones before it; the others are in order.
void placeOne(std::span<NodeRef> children, std::size_t i, std::size_t& work) {
    // Children are kept in descending size. Example: for sizes [9,5,3,7,1] with i=3 (size 7), the
    // sibling before is 3 < 7. The search over [9,5,3] for sizes ≥ 7 stops at index 1, and the
    // rotation gives [9,7,5,3,1].
    const std::int64_t size = children[i]->size();
    if (i + 1 < children.size() && children[i + 1]->size() > size) {
        // The strictly larger siblings form a prefix of what follows, so partition_point finds
        // where that prefix ends. The rotation shifts them left by one and drops the child just
        // before `end`.
        const auto end = std::partition_point(children.begin() + static_cast<std::ptrdiff_t>(i) + 1, children.end(),
                                              [size](const NodeRef& c) { return c->size() > size; });
        work += static_cast<std::size_t>(end - children.begin()) - i;
        std::rotate(children.begin() + static_cast<std::ptrdiff_t>(i), children.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                    end);
    } else if (i > 0 && children[i - 1]->size() < size) {
        // Finds the first sibling strictly smaller than the child. The rotation puts the child
        // there and shifts the smaller ones right, so equal sizes stay ahead of it.
        const auto start = std::partition_point(children.begin(), children.begin() + static_cast<std::ptrdiff_t>(i),
                                                [size](const NodeRef& c) { return c->size() >= size; });
        work += i - static_cast<std::size_t>(start - children.begin());
        std::rotate(start, children.begin() + static_cast<std::ptrdiff_t>(i),
                    children.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
}

// Puts `moved` (children of `parent` whose sizes changed) back in size order among
// the others, which are in order. Among equal sizes everyone keeps the order they had,
// which is where moving each past strictly larger or smaller neighbours leaves it.
void placeAmongSiblings(FileNode& parent, const std::vector<FileNode*>& moved, std::size_t& work) {
    const std::span<NodeRef> children = parent.reorderableChildren();
    work += children.size();
    // A single mover is found by a scan and shifted with rotations, without the table and the
    // merge below.
    if (moved.size() == 1) {
        for (std::size_t i = 0; i < children.size(); ++i)
            if (children[i].get() == moved.front()) {
                placeOne(children, i, work);
                return;
            }
        return;
    }
    PointerTable movedSet(moved.size());
    for (const FileNode* node : moved) movedSet.insert(node);
    // The others close up in place, in their order; the moved ones wait aside.
    struct Moving {
        NodeRef node;
        std::uint32_t index;
    };
    std::vector<Moving> moving;
    moving.reserve(moved.size());
    std::vector<std::uint32_t> stayingIndex;
    stayingIndex.reserve(children.size());
    // The staying children close up at the front in their old order, so they remain sorted. The
    // moved ones are taken out with their old index, which serves as the tie-break.
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (movedSet.contains(children[i].get())) {
            moving.push_back({std::move(children[i]), static_cast<std::uint32_t>(i)});
        } else {
            if (stayingIndex.size() != i) children[stayingIndex.size()] = std::move(children[i]);
            stayingIndex.push_back(static_cast<std::uint32_t>(i));
        }
    }
    // Sorting by descending size, with old position breaking ties, matches the order the staying
    // children already have.
    std::sort(moving.begin(), moving.end(), [](const Moving& a, const Moving& b) {
        const std::int64_t sa = a.node->size(), sb = b.node->size();
        return sa != sb ? sa > sb : a.index < b.index;
    });
    work += moving.size();
    // Merged from the end: the later of the two last ones takes the last free place.
    std::size_t s = stayingIndex.size(), m = moving.size(), out = children.size();
    while (m > 0) {
        const Moving& last = moving[m - 1];
        bool stayingLater = false;
        if (s > 0) {
            const std::int64_t ss = children[s - 1]->size(), ms = last.node->size();
            // The staying child goes later when it is smaller, or when it is equal in size and
            // came later before. For example, staying sizes [8,4] and a moved 6 fill the slots as
            // 8, 6, 4.
            stayingLater = ss != ms ? ss < ms : stayingIndex[s - 1] > last.index;
        }
        if (stayingLater) {
            children[--out] = std::move(children[--s]);
        } else {
            children[--out] = std::move(moving[--m].node);
        }
    }
}

} // namespace

std::size_t changeFigures(std::span<const FigureChange> changes, std::span<FileNode* const> placed,
                          TreeEditRecord* record) {
    std::size_t work = 0;
    // Every node on the paths, each once; a node is done once its children on them are.
    std::vector<FileNode*> nodes;
    std::vector<PathNode> entries;
    PointerTable indexOf(changes.size() * 2);
    // Adds a node and then its ancestors, giving each parent one waiting count per distinct child
    // on the paths. The climb stops at the first ancestor already entered, because everything
    // above it was entered along with it.
    const auto enter = [&](FileNode* node) {
        const auto [index, fresh] = indexOf.emplace(node, static_cast<std::uint32_t>(nodes.size()));
        if (!fresh) return index;
        nodes.push_back(node);
        entries.emplace_back();
        for (FileNode* parent = node->parent(); parent; parent = parent->parent()) {
            ++work;
            const auto [above, new_] = indexOf.emplace(parent, static_cast<std::uint32_t>(nodes.size()));
            if (new_) {
                nodes.push_back(parent);
                entries.emplace_back();
            }
            ++entries[above].waiting;
            if (!new_) break;
        }
        return index;
    };
    // Changes without a node are skipped; several changes to one node add up in its entry.
    for (const FigureChange& change : changes) {
        if (!change.node) continue;
        PathNode& entry = entries[enter(change.node)];
        entry.size += change.size;
        entry.logical += change.logicalSize;
        entry.files += change.fileCount;
        entry.sizeFalls = entry.sizeFalls || change.size < 0;
        entry.logicalFalls = entry.logicalFalls || change.logicalSize < 0;
    }

    std::vector<std::uint32_t> ready;
    // Nodes that no child on the paths waits on start the bottom-up pass.
    for (std::uint32_t i = 0; i < entries.size(); ++i)
        if (entries[i].waiting == 0) ready.push_back(i);
    // Parents with their children whose size changed.
    std::vector<std::pair<FileNode*, FileNode*>> moved;
    // These are nodes whose size the caller already changed, such as a replacement; they are
    // reordered among their siblings even when their own figures are not touched here.
    for (FileNode* node : placed)
        if (node && node->parent()) moved.emplace_back(node->parent(), node);
    while (!ready.empty()) {
        const std::uint32_t index = ready.back();
        ready.pop_back();
        ++work;
        FileNode* node = nodes[index];
        const PathNode entry = entries[index];
        const std::int64_t oldSize = node->size(), oldLogical = node->logicalSize();
        const std::int64_t size = updated(*node, oldSize, entry.size, entry.sizeFalls, false, work);
        const std::int64_t logical = updated(*node, oldLogical, entry.logical, entry.logicalFalls, true, work);
        node->setSize(size);
        node->setLogicalSize(logical);
        node->setFileCount(clampFigure(static_cast<Wide>(node->fileCount()) + entry.files));
        FileNode* parent = node->parent();
        if (!parent) continue;
        // Every entered node's ancestors were entered with it, so this lookup always finds the
        // parent.
        const std::uint32_t aboveIndex = *indexOf.find(parent);
        PathNode& above = entries[aboveIndex];
        // The parent receives the difference actually applied after clamping or recounting, not
        // the raw delta.
        above.size += static_cast<Wide>(size) - oldSize;
        above.logical += static_cast<Wide>(logical) - oldLogical;
        // The file count, by contrast, passes up the raw accumulated change.
        above.files += entry.files;
        above.sizeFalls = above.sizeFalls || size < oldSize;
        above.logicalFalls = above.logicalFalls || logical < oldLogical;
        // Only a changed size can break the parent's child order.
        if (size != oldSize) moved.emplace_back(parent, node);
        if (--above.waiting == 0) ready.push_back(aboveIndex);
    }

    // Every node on the paths is listed, the nodes where changes started included.
    if (record) record->changedFolders.insert(record->changedFolders.end(), nodes.begin(), nodes.end());
    // Sorting groups the pairs by parent, and the dedup drops a child listed twice (both placed
    // and resized, say). Reordering runs only now, when every size is final.
    std::sort(moved.begin(), moved.end());
    moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
    std::vector<FileNode*> siblings;
    for (std::size_t i = 0; i < moved.size();) {
        FileNode* parent = moved[i].first;
        siblings.clear();
        for (; i < moved.size() && moved[i].first == parent; ++i) siblings.push_back(moved[i].second);
        placeAmongSiblings(*parent, siblings, work);
    }
    return work;
}

// Picks the nodes to cut out of `nodes`. Each must have a parent, must not be the root and must
// appear once, with no listed ancestor up to the root, since a node under a listed ancestor leaves
// with it. For [A, A/B] under root R, only A is chosen. The results keep the list's order, each
// with its parent at the time.
Detachments detachableNodes(const FileNode* root, const std::vector<NodeRef>& nodes) {
    Detachments result;
    PointerTable listed(nodes.size());
    for (const NodeRef& node : nodes)
        if (node) listed.insert(node.get());
    // Whether the chain from a node up reaches the root (or, without one, its top)
    // through no node of the list; what a walk learns is kept for the next ones.
    PointerTable clear(nodes.size());
    std::vector<const FileNode*> walked;
    const auto chainClear = [&](const FileNode* start) {
        walked.clear();
        bool answer = false;
        for (const FileNode* n = start;; n = n->parent()) {
            ++result.work;
            // Running off the top counts as clear only when no root was given; when one was, the
            // node lies outside it.
            if (!n) {
                answer = !root;
                break;
            }
            if (const std::uint32_t* known = clear.find(n)) {
                answer = *known != 0;
                break;
            }
            // The root is checked before the list, so a listed root does not block its
            // descendants.
            if (n == root) {
                answer = true;
                break;
            }
            if (listed.contains(n)) break;
            walked.push_back(n);
        }
        // Every node walked is cached with the answer, which keeps later walks short.
        for (const FileNode* n : walked) clear.emplace(n, answer ? 1 : 0);
        return answer;
    };
    PointerTable chosen(nodes.size());
    for (const NodeRef& node : nodes) {
        if (!node || !node->parent() || node.get() == root || !chainClear(node->parent())) continue;
        if (chosen.insert(node.get())) result.nodes.push_back({node, node->parent()});
    }
    return result;
}

std::size_t detachNodes(const std::vector<Detachment>& chosen, TreeEditRecord* record) {
    std::size_t work = 0;
    PointerTable leaving(chosen.size());
    // What each parent loses, in the order its first detached child came.
    PointerTable changeOf;
    std::vector<FigureChange> changes;
    std::vector<Wide> sizes, logicals;
    // Losses are summed per former parent in the wide type and clamped only later.
    for (const Detachment& d : chosen) {
        leaving.insert(d.node.get());
        const auto [index, fresh] = changeOf.emplace(d.formerParent, static_cast<std::uint32_t>(changes.size()));
        if (fresh) {
            changes.push_back({d.formerParent, 0, 0, 0});
            sizes.push_back(0);
            logicals.push_back(0);
        }
        sizes[index] += d.node->size();
        logicals[index] += d.node->logicalSize();
        changes[index].fileCount -= d.node->fileCount();
    }
    for (std::size_t i = 0; i < changes.size(); ++i) {
        FileNode& parent = *changes[i].node;
        work += parent.childCount();
        // Children are removed before the figures change, so a saturated parent that is recounted
        // in changeFigures sees only the children that stay.
        parent.removeChildrenIf([&leaving](const FileNode& child) { return leaving.contains(&child); });
        // More than the largest figure can only leave a saturated parent, which is counted again.
        changes[i].size = -clampFigure(sizes[i]);
        changes[i].logicalSize = -clampFigure(logicals[i]);
    }
    for (const Detachment& d : chosen) d.node->setParent(nullptr);
    if (record)
        for (const Detachment& d : chosen) record->left.push_back(d.node);
    // The remaining siblings keep their order, but the shrunken parents may need new places among
    // their own siblings, and changeFigures handles that.
    return work + changeFigures(changes, {}, record);
}

// With no root given and only this node listed, the node is detachable whenever it has a parent.
// Returns the former parent, or null for a node without one; no record is kept.
FileNode* detachNode(FileNode& node) {
    const Detachments chosen = detachableNodes(nullptr, {retainNode(&node)});
    if (chosen.nodes.empty()) return nullptr;
    detachNodes(chosen.nodes);
    return chosen.nodes.front().formerParent;
}

bool replaceNode(FileNode& old, const NodeRef& replacement, TreeEditRecord* record) {
    FileNode* parent = old.parent();
    // Fails without changing anything when `old` has no parent or the replacement is null, and
    // below when `old` is not found among its parent's children.
    if (!parent || !replacement) return false;
    const std::ptrdiff_t index = parent->indexOfChild(&old);
    if (index < 0) return false;
    const NodeRef keep = retainNode(&old);
    parent->replaceChildAt(static_cast<std::size_t>(index), replacement);
    old.setParent(nullptr);
    // The difference goes to the parent as its own change. For example, an old size of 10 and a
    // replacement of 4 give -6, which marks the parent's size as falling.
    const FigureChange change{parent, replacement->size() - old.size(), replacement->logicalSize() - old.logicalSize(),
                              replacement->fileCount() - old.fileCount()};
    // Passing the replacement as placed puts it in size order among its new siblings.
    FileNode* const placed = replacement.get();
    if (record) {
        record->left.push_back(keep);
        record->arrived.push_back(replacement);
    }
    changeFigures(std::span<const FigureChange>(&change, 1), std::span<FileNode* const>(&placed, 1), record);
    return true;
}

FileNode* ChildFinder::find(const FileNode& folder, std::string_view name) {
    // Fewer children, or fewer lookups so far, are looked through.
    constexpr std::size_t indexedFrom = 16;
    constexpr std::uint32_t lookupsBeforeIndex = 8;
    const std::span<const NodeRef> children = folder.children();
    const auto lookThrough = [&]() -> FileNode* {
        for (const NodeRef& child : children)
            if (child->name() == name) return child.get();
        return nullptr;
    };
    if (children.size() < indexedFrom) return lookThrough();
    // Each large folder gets its own entry, which is kept across calls.
    Index& index = folders_[&folder];
    if (index.table.empty()) {
        // Lookups one to eight scan the children; the ninth builds the table.
        if (++index.lookups <= lookupsBeforeIndex) return lookThrough();
        // Capacity is the least power of two, starting from 16, that is at least twice the child
        // count; 20 children give 64. At least half the slots stay empty, so probing always ends,
        // and the power of two lets the hash be masked.
        std::size_t capacity = 16;
        while (capacity < children.size() * 2) capacity *= 2;
        index.table.assign(capacity, nullptr);
        for (const NodeRef& child : children) {
            for (std::size_t i = std::hash<std::string_view>{}(child->name()) & (capacity - 1);; i = (i + 1) & (capacity - 1)) {
                FileNode*& slot = index.table[i];
                if (!slot) {
                    slot = child.get();
                    break;
                }
                if (slot->name() == child->name()) break; // the first one of a name stays
            }
        }
    }
    const std::size_t mask = index.table.size() - 1;
    // Linear probing stops at an empty slot, meaning no such child, or at the first child with the
    // name.
    for (std::size_t i = std::hash<std::string_view>{}(name) & mask;; i = (i + 1) & mask) {
        FileNode* slot = index.table[i];
        if (!slot || slot->name() == name) return slot;
    }
}

// Finds where a node under `old` sits in `replacement` by following its names down from the top.
// Nodes outside `old` come back unchanged. When a name is missing, the deepest folder reached is
// returned with false: for old/a/b/c, where the replacement has a but no b, the result is
// replacement/a and false.
MappedNode mapIntoReplacement(const NodeRef& node, const FileNode* old, const NodeRef& replacement,
                              ChildFinder* finder) {
    if (!node || !isWithin(node.get(), old)) return {node, true};
    if (node.get() == old) return {replacement, true};
    std::vector<std::string_view> names; // innermost first
    for (const FileNode* n = node.get(); n != old; n = n->parent()) names.push_back(n->name());
    const auto childNamed = [finder](const FileNode& folder, std::string_view name) -> FileNode* {
        if (finder) return finder->find(folder, name);
        for (const NodeRef& child : folder.children())
            if (child->name() == name) return child.get();
        return nullptr;
    };
    FileNode* reached = replacement.get();
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        FileNode* next = childNamed(*reached, *it);
        if (!next) return {retainNode(reached), false};
        reached = next;
    }
    return {retainNode(reached), true};
}

} // namespace plenwick
