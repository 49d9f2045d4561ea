#include "outline/OutlineItemModel.h"

#include "outline/OutlineCellContent.h"
#include "outline/OutlineColumns.h"
#include "base/PointerTable.h"

#include <QTimer>

#include <algorithm>

namespace plenwick {

OutlineItemModel::OutlineItemModel(const NameCollation& names, QObject* parent)
    : QAbstractTableModel(parent), names_(names) {}

OutlineItemModel::~OutlineItemModel() = default;

namespace {

// A folder with children, which a row can open.
bool holdsRows(const FileNode* node) { return node && node->isContainer() && node->childCount() > 0; }

// Whether nodes lie in the tree below `root`. Each node met on the way up is noted, so
// that a chain of folders thousands deep is walked once, not once per folder in it.
class TreeMembership {
public:
    explicit TreeMembership(const FileNode* root) : known_{{root, true}} {}
    bool contains(const FileNode* node) {
        path_.clear();
        auto known = known_.end();
        for (; node && (known = known_.find(node)) == known_.end(); node = node->parent()) path_.push_back(node);
        const bool within = node && known->second;
        for (const FileNode* n : path_) known_.emplace(n, within);
        return within;
    }

private:
    std::unordered_map<const FileNode*, bool> known_;
    std::vector<const FileNode*> path_;
};

} // namespace

void OutlineItemModel::setSort(const OutlineSort& sort, std::shared_ptr<const FolderOrders> ready) {
    // The orders hold plain pointers: letting go of them costs a few frees, however
    // many children they list.
    sort_ = sort;
    sorted_.clear();
    ready_ = std::move(ready);
}

void OutlineItemModel::clearRows() {
    setSort(sort_);
    pending_.reset();
    rows_.clear();
    rows_.shrink_to_fit();
    spareRows_.clear();
    spareRows_.shrink_to_fit();
    depthCounts_.clear();
    open_.clear();
    openByParent_.clear();
    openLookup_.reset();
    openUnshown_ = false;
    lastRow_ = 0;
}

void OutlineItemModel::showTree(NodeRef root, const std::vector<NodeRef>& open) {
    abandonEdit();
    beginResetModel();
    clearRows();
    isTree_ = true;
    treeRoot_ = std::move(root);
    flat_.clear();
    markOpenInTree(open);
    listRows(rows_, depthCounts_);
    openUnshown_ = entered_ < open_.size();
    endResetModel();
}

void OutlineItemModel::showFlat(std::vector<NodeRef> nodes) {
    abandonEdit();
    beginResetModel();
    clearRows();
    isTree_ = false;
    treeRoot_.reset();
    flat_ = std::move(nodes);
    listRows(rows_, depthCounts_);
    endResetModel();
}

void OutlineItemModel::showNothing() { showFlat({}); }

void OutlineItemModel::beginEdit() {
    if (edit_) return;
    // The rows of a folder still coming are listed with the rest after the edit: their
    // walk reads the tree as it is now. The orders found hold the children of now.
    const bool rowsPending = pending_.has_value();
    pending_.reset();
    setSort(sort_);
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    Edit edit;
    edit.from = persistentIndexList();
    edit.nodes.reserve(static_cast<std::size_t>(edit.from.size()));
    for (const QModelIndex& index : edit.from) edit.nodes.push_back(retainNode(nodeAt(index)));
    edit.rowsPending = rowsPending;
    edit_ = std::move(edit);
}

void OutlineItemModel::abandonEdit() {
    // New content in the middle of an edit: the change of layout ends with the old rows,
    // which the reset after it forgets.
    if (!edit_) return;
    edit_.reset();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void OutlineItemModel::endTreeEdit(const TreeEditRecord* record) {
    if (edit_) endEdit(record);
}

void OutlineItemModel::endFlatEdit(std::vector<NodeRef> flatNodes) {
    if (!edit_) return;
    // The old list stays alive in `flatNodes` while the rows still point into it.
    if (!isTree_) std::swap(flat_, flatNodes);
    endEdit(nullptr);
}

void OutlineItemModel::endEdit(const TreeEditRecord* record) {
    const Edit edit = std::move(*edit_);
    edit_.reset();
    // The old rows are compared, never read: their nodes may have left the tree.
    std::vector<Row> listed = std::move(spareRows_);
    std::vector<int> depths;
    if (isTree_ && record && record->complete && !edit.rowsPending && listChangedRows(*record, listed, depths)) {
        forgetOpenThatLeft(record->left);
    } else {
        listRows(listed, depths);
        if (isTree_) {
            forgetOpenOutsideTree(entered_);
            openUnshown_ = entered_ < open_.size();
        }
    }
    std::swap(rows_, listed);
    depthCounts_ = std::move(depths);
    listed.clear();
    spareRows_ = std::move(listed);
    lastRow_ = 0;

    // The new row of each node that had an index, in one pass over the rows.
    PointerTable wanted(edit.nodes.size());
    std::vector<int> rowOfWanted;
    for (const NodeRef& node : edit.nodes)
        if (node && wanted.emplace(node.get(), static_cast<std::uint32_t>(rowOfWanted.size())).second)
            rowOfWanted.push_back(-1);
    std::size_t found = 0;
    for (std::size_t row = 0; row < rows_.size() && found < rowOfWanted.size(); ++row) {
        ++listingSteps_;
        if (const std::uint32_t* at = wanted.find(rows_[row].node); at && rowOfWanted[*at] < 0) {
            rowOfWanted[*at] = static_cast<int>(row);
            ++found;
        }
    }
    QModelIndexList to;
    to.reserve(edit.from.size());
    for (qsizetype i = 0; i < edit.from.size(); ++i) {
        const FileNode* node = edit.nodes[static_cast<std::size_t>(i)].get();
        const std::uint32_t* at = node ? wanted.find(node) : nullptr;
        const int row = at ? rowOfWanted[*at] : -1;
        to.append(row < 0 ? QModelIndex() : createIndex(row, edit.from[i].column()));
    }
    changePersistentIndexList(edit.from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void OutlineItemModel::relist(std::vector<NodeRef> flatNodes) {
    // The old list stays alive in `flatNodes` while the rows still point into it.
    if (!isTree_) std::swap(flat_, flatNodes);
    relist();
}

void OutlineItemModel::relist() {
    finishInsertingRows();
    std::vector<Row> listed = std::move(spareRows_);
    std::vector<int> depths;
    listRows(listed, depths);
    if (isTree_) openUnshown_ = entered_ < open_.size();
    // The same rows in a new order keep every row's place and height in the table:
    // the nodes move between the rows, the indexes that outlive the change (the
    // selection, the current row) follow their nodes, and the rows are repainted. As
    // a change of layout, the table's row header would walk a million sections for
    // it. Other rows are a change of layout.
    const bool sameRows = listed.size() == rows_.size();
    if (!sameRows) emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList from = persistentIndexList();
    std::vector<const FileNode*> fromNodes;
    fromNodes.reserve(static_cast<std::size_t>(from.size()));
    for (const QModelIndex& index : from) fromNodes.push_back(nodeAt(index));
    std::swap(rows_, listed);
    depthCounts_ = std::move(depths);
    listed.clear();
    spareRows_ = std::move(listed);
    lastRow_ = 0;
    QModelIndexList to;
    to.reserve(from.size());
    for (qsizetype i = 0; i < from.size(); ++i) {
        const int row = rowOf(fromNodes[static_cast<std::size_t>(i)]);
        to.append(row < 0 ? QModelIndex() : createIndex(row, from[i].column()));
    }
    changePersistentIndexList(from, to);
    if (!sameRows) {
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    } else if (!rows_.empty()) {
        emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, kOutlineColumnCount - 1));
    }
    emit rowsReordered();
}

void OutlineItemModel::listRows(std::vector<Row>& out, std::vector<int>& depths) {
    // Listed again into the array given, which keeps its pages.
    out.clear();
    depths.clear();
    lastRow_ = 0;
    entered_ = 0;
    if (!isTree_) {
        listingSteps_ += flat_.size();
        out.reserve(flat_.size());
        for (const NodeRef& node : flat_) out.push_back({node.get(), 0});
        if (!out.empty()) depths.push_back(static_cast<int>(out.size()));
        return;
    }
    if (!treeRoot_) return;
    out.push_back({treeRoot_.get(), 0});
    depths.push_back(1);
    if (isOpen(treeRoot_.get()) && treeRoot_->childCount() > 0) {
        RowWalk walk = walkBelow(*treeRoot_, 0);
        appendRows(walk, 0, out, depths);
    }
}

std::size_t OutlineItemModel::oldBlockEnd(std::size_t row) const {
    const int depth = rows_[row].depth;
    std::size_t end = row + 1;
    while (end < rows_.size() && rows_[end].depth > depth) ++end;
    return end;
}

bool OutlineItemModel::listChangedRows(const TreeEditRecord& record, std::vector<Row>& out, std::vector<int>& depths) {
    out.clear();
    depths.clear();
    lastRow_ = 0;
    if (!treeRoot_ || rows_.empty() || rows_.front().node != treeRoot_.get()) return false;
    // The nodes whose rows may change place: the changed folders (every ancestor of a
    // change among them), and the subtrees that left or came. Every other node's
    // subtree is as it was, its rows in the same order.
    enum : std::uint8_t { changed = 1, left = 2 };
    struct Touched {
        std::uint8_t how = 0;
        std::int64_t oldRow = -1;
    };
    std::vector<Touched> touched;
    PointerTable touchedIndex(record.changedFolders.size() + record.left.size() + record.arrived.size());
    const auto touch = [&](const FileNode* node, std::uint8_t how) {
        if (!node) return;
        const auto [at, fresh] = touchedIndex.emplace(node, static_cast<std::uint32_t>(touched.size()));
        if (fresh) touched.emplace_back();
        touched[at].how |= how;
    };
    for (const FileNode* node : record.changedFolders) touch(node, changed);
    for (const NodeRef& node : record.left) touch(node.get(), left);
    for (const NodeRef& node : record.arrived) touch(node.get(), 0);
    // Most rows are no touched node's: a bit per hash of the touched ones answers for
    // them before the table is asked.
    constexpr unsigned kFilterBits = 16;
    std::vector<std::uint64_t> filter(std::size_t{1} << (kFilterBits - 6));
    const auto bitOf = [](const FileNode* node) {
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node)) >> 3;
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - kFilterBits));
    };
    for (const FileNode* node : record.changedFolders) filter[bitOf(node) >> 6] |= std::uint64_t{1} << (bitOf(node) & 63);
    for (const auto* nodes : {&record.left, &record.arrived})
        for (const NodeRef& node : *nodes) filter[bitOf(node.get()) >> 6] |= std::uint64_t{1} << (bitOf(node.get()) & 63);
    const auto isTouched = [&](const FileNode* node) -> const std::uint32_t* {
        const std::size_t bit = bitOf(node);
        if (!(filter[bit >> 6] & (std::uint64_t{1} << (bit & 63)))) return nullptr;
        return touchedIndex.find(node);
    };

    // The old rows of the touched nodes, looked for only among the rows right below a
    // changed folder's: the rows of unchanged folders are passed over.
    std::vector<int> changedDepths;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        const int depth = rows_[row].depth;
        while (!changedDepths.empty() && depth <= changedDepths.back()) changedDepths.pop_back();
        if (row > 0 && (changedDepths.empty() || depth != changedDepths.back() + 1)) continue;
        const std::uint32_t* at = isTouched(rows_[row].node);
        if (!at) continue;
        touched[*at].oldRow = static_cast<std::int64_t>(row);
        if (touched[*at].how & changed) changedDepths.push_back(depth);
    }

    const auto count = [&depths](int depth, std::size_t n) {
        const auto at = static_cast<std::size_t>(depth);
        if (at >= depths.size()) depths.resize(at + 1, 0);
        depths[at] += static_cast<int>(n);
    };
    // Old rows are copied in runs: the rows of unchanged siblings next to each other
    // in one.
    depths.assign(depthCounts_.size(), 0); // as deep as any old row
    std::size_t runFirst = 0, runEnd = 0;
    const auto flush = [&] {
        out.insert(out.end(), rows_.begin() + static_cast<std::ptrdiff_t>(runFirst),
                   rows_.begin() + static_cast<std::ptrdiff_t>(runEnd));
        for (std::size_t row = runFirst; row < runEnd; ++row) ++depths[static_cast<std::size_t>(rows_[row].depth)];
        runFirst = runEnd = 0;
    };
    const auto copyOld = [&](std::size_t first, std::size_t end) {
        if (first != runEnd) {
            flush();
            runFirst = first;
        }
        runEnd = end;
    };
    // A changed open folder's children in their order now, beside its old rows.
    struct Level {
        ChildList children;
        std::size_t next = 0;
        std::size_t cursor = 0; // the old row of its next unchanged child, or of one before it
        int depth = 0;          // of the children
    };
    std::vector<Level> stack;
    const auto place = [&](FileNode* node, int depth) {
        const std::uint32_t* at = touchedIndex.find(node);
        const Touched* known = at ? &touched[*at] : nullptr;
        ++listingSteps_;
        flush();
        out.push_back({node, depth});
        count(depth, 1);
        const bool opened = isOpen(node) && node->childCount() > 0;
        if (!known || known->oldRow < 0) {
            // New, or shown for the first time: listed from the tree.
            if (opened) {
                RowWalk walk = walkBelow(*node, depth);
                appendRows(walk, 0, out, depths);
            }
            return;
        }
        // A changed folder's children are placed one by one; closed, or emptied, it
        // shows none.
        const auto row = static_cast<std::size_t>(known->oldRow);
        if (!(known->how & changed))
            copyOld(row + 1, oldBlockEnd(row));
        else if (opened)
            stack.push_back({childrenInOrder(*node), 0, row + 1, depth + 1});
    };

    place(treeRoot_.get(), 0);
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.children.size()) {
            stack.pop_back();
            continue;
        }
        FileNode* child = level.children.at(level.next++);
        const int depth = level.depth;
        std::size_t row = level.cursor;
        if (isTouched(child)) {
            place(child, depth); // `level` is no more once a level is pushed
            continue;
        }
        // An unchanged child: its rows come next among the old ones, past those of
        // children that left or moved.
        if (row >= rows_.size() || rows_[row].node != child) {
            while (row < rows_.size() && rows_[row].depth == depth && isTouched(rows_[row].node)) row = oldBlockEnd(row);
            if (row >= rows_.size() || rows_[row].depth != depth || rows_[row].node != child) {
                out.clear();
                depths.clear();
                return false;
            }
        }
        const std::size_t end = oldBlockEnd(row);
        copyOld(row, end);
        level.cursor = end;
    }
    flush();
    while (!depths.empty() && depths.back() == 0) depths.pop_back();
    return true;
}

void OutlineItemModel::countDepths(std::vector<Row>::const_iterator first, std::vector<Row>::const_iterator end,
                                   int sign) {
    for (auto it = first; it != end; ++it) {
        const auto depth = static_cast<std::size_t>(it->depth);
        if (depth >= depthCounts_.size()) depthCounts_.resize(depth + 1, 0);
        depthCounts_[depth] += sign;
    }
    while (!depthCounts_.empty() && depthCounts_.back() == 0) depthCounts_.pop_back();
}

OutlineItemModel::ChildList OutlineItemModel::childrenInOrder(const FileNode& folder) {
    // Children in the order the tree keeps or its reverse need no copy; other orders
    // come from the background or are sorted here once per sort.
    ChildList list;
    if (sort_.key == OutlineSortKey::size) {
        list.stored = folder.children();
        list.reversed = sort_.ascending;
        return list;
    }
    if (ready_)
        if (const auto it = ready_->find(&folder); it != ready_->end() && it->second.children.size() == folder.childCount()) {
            list.ordered = &it->second.children;
            return list;
        }
    auto it = sorted_.find(&folder);
    if (it == sorted_.end()) it = sorted_.emplace(&folder, sort_.orderedChildren(folder, names_)).first;
    list.ordered = &it->second;
    return list;
}

void OutlineItemModel::enter(RowWalk& walk, const FileNode& folder, int depth) {
    ++entered_;
    RowWalk::Level level;
    level.children = childrenInOrder(folder);
    level.depth = depth + 1;
    if (const std::uint32_t* at = openLookup().open.find(&folder); at && *at > 0) level.open = openLookup_->listed[*at - 1];
    walk.stack.push_back(level);
}

OutlineItemModel::RowWalk OutlineItemModel::walkBelow(const FileNode& folder, int depth) {
    RowWalk walk;
    enter(walk, folder, depth);
    return walk;
}

bool OutlineItemModel::appendRows(RowWalk& walk, std::size_t limit, std::vector<Row>& out, std::vector<int>& depths) {
    std::size_t left = limit == 0 ? static_cast<std::size_t>(-1) : limit;
    while (!walk.stack.empty() && left > 0) {
        RowWalk::Level& level = walk.stack.back();
        const std::size_t count = level.children.size();
        const int depth = level.depth;
        const auto at = static_cast<std::size_t>(depth);
        if (at >= depths.size()) depths.resize(at + 1, 0);
        if (!level.open) {
            // No open folder among them: a run at once.
            const std::size_t n = std::min(count - level.next, left);
            const std::size_t first = level.next;
            const ChildList& list = level.children;
            if (list.ordered) {
                FileNode* const* nodes = list.ordered->data();
                for (std::size_t i = first; i < first + n; ++i) out.push_back({nodes[i], depth});
            } else if (!list.reversed) {
                const NodeRef* nodes = list.stored.data();
                for (std::size_t i = first; i < first + n; ++i) out.push_back({nodes[i].get(), depth});
            } else {
                const NodeRef* last = list.stored.data() + count - 1;
                for (std::size_t i = first; i < first + n; ++i) out.push_back({(last - i)->get(), depth});
            }
            depths[at] += static_cast<int>(n);
            listingSteps_ += n;
            level.next += n;
            left -= n;
            if (level.next == count) walk.stack.pop_back();
            continue;
        }
        if (level.next == count) {
            walk.stack.pop_back();
            continue;
        }
        FileNode* child = level.children.at(level.next++);
        const std::vector<const FileNode*>& open = *level.open;
        out.push_back({child, depth});
        ++depths[at];
        --left;
        // `level` is no more once the walk enters the child. A few open children are
        // looked for among themselves; many (every child of a wide folder open) in
        // the set of all, or each child would search them all.
        const bool linear = open.size() <= kOpenListedLinearly;
        listingSteps_ += 1 + (linear ? open.size() : 1);
        const bool isOpenChild = linear ? std::find(open.begin(), open.end(), child) != open.end() : openLookup().open.contains(child);
        if (isOpenChild) enter(walk, *child, depth);
    }
    while (!depths.empty() && depths.back() == 0) depths.pop_back();
    return !walk.stack.empty();
}

void OutlineItemModel::insertPendingRows(std::size_t limit) {
    if (!pending_) return;
    const std::uint64_t id = pending_->id;
    std::vector<Row> part;
    part.reserve(limit == 0 ? pending_->folder->childCount() : limit);
    std::vector<int> depths;
    const bool more = appendRows(pending_->walk, limit, part, depths);
    if (!part.empty()) {
        const int first = static_cast<int>(pending_->at);
        beginInsertRows({}, first, first + static_cast<int>(part.size()) - 1);
        rows_.insert(rows_.begin() + first, part.begin(), part.end());
        if (depths.size() > depthCounts_.size()) depthCounts_.resize(depths.size(), 0);
        for (std::size_t d = 0; d < depths.size(); ++d) depthCounts_[d] += depths[d];
        pending_->at += part.size();
        endInsertRows();
        // Whoever heard of the rows may have asked for the rest, or for others.
        if (!pending_ || pending_->id != id) return;
    }
    if (!more) {
        pending_.reset();
        return;
    }
    // The next part once the event loop turns, unless something else took the rows
    // meanwhile.
    QTimer::singleShot(0, this, [this, id] {
        if (pending_ && pending_->id == id) insertPendingRows(kRowsPerTurn);
    });
}

void OutlineItemModel::finishInsertingRows() { insertPendingRows(0); }

void OutlineItemModel::markOpen(const FileNode* node) {
    if (!open_.emplace(node, node->parent()).second) return;
    std::vector<const FileNode*>& siblings = openByParent_[node->parent()];
    siblings.push_back(node);
    if (!openLookup_) return;
    // The lookup is kept up to date rather than made again: folders opened one by one
    // would otherwise cost every open folder each time.
    OpenLookup& lookup = *openLookup_;
    std::uint32_t own = 0;
    if (const auto it = openByParent_.find(node); it != openByParent_.end() && !it->second.empty()) {
        lookup.listed.push_back(&it->second);
        own = static_cast<std::uint32_t>(lookup.listed.size());
    }
    lookup.open.assign(node, own);
    if (siblings.size() == 1 && node->parent() && open_.count(node->parent())) {
        lookup.listed.push_back(&siblings);
        lookup.open.assign(node->parent(), static_cast<std::uint32_t>(lookup.listed.size()));
    }
}

const OutlineItemModel::OpenLookup& OutlineItemModel::openLookup() {
    if (openLookup_) return *openLookup_;
    OpenLookup& lookup = openLookup_.emplace();
    lookup.open.reserve(open_.size());
    // Only open folders are walked into: those holding open folders first, with their
    // lists, then the rest.
    for (const auto& [parent, open] : openByParent_)
        if (parent && !open.empty() && open_.count(parent)) {
            lookup.listed.push_back(&open);
            lookup.open.emplace(parent, static_cast<std::uint32_t>(lookup.listed.size()));
        }
    for (const auto& [folder, parent] : open_) lookup.open.insert(folder);
    listingSteps_ += open_.size() + openByParent_.size();
    return lookup;
}

void OutlineItemModel::markOpenInTree(const std::vector<NodeRef>& open) {
    TreeMembership inTree(treeRoot_.get());
    for (const NodeRef& folder : open)
        if (inTree.contains(folder.get())) markOpen(folder.get());
}

void OutlineItemModel::markClosed(const FileNode* node) {
    const auto found = open_.find(node);
    if (found == open_.end()) return;
    const FileNode* parent = found->second;
    open_.erase(found);
    openLookup_.reset();
    const auto it = openByParent_.find(parent);
    if (it == openByParent_.end()) return;
    std::erase(it->second, node);
    if (it->second.empty()) openByParent_.erase(it);
}

void OutlineItemModel::forgetOpenThatLeft(const std::vector<NodeRef>& left) {
    if (open_.empty()) return;
    std::vector<const FileNode*> gone, below;
    // With every open folder shown, each one below a folder that left hangs from it by
    // open folders. Else a closed folder may hold open ones: every folder below is
    // looked at, until that costs more than looking at every open folder.
    std::size_t budget = open_.size();
    for (const NodeRef& node : left) {
        if (!node || !node->isContainer()) continue;
        if (!openUnshown_ && !open_.count(node.get())) continue;
        for (below.assign(1, node.get()); !below.empty();) {
            const FileNode* folder = below.back();
            below.pop_back();
            ++listingSteps_;
            const bool isOpenFolder = open_.count(folder) > 0;
            if (isOpenFolder) gone.push_back(folder);
            if (!openUnshown_) {
                if (const auto it = openByParent_.find(folder); it != openByParent_.end())
                    below.insert(below.end(), it->second.begin(), it->second.end());
                continue;
            }
            for (const NodeRef& child : folder->children()) {
                if (!child->isContainer()) continue;
                if (budget-- == 0) {
                    forgetOpenOutsideTree(0);
                    return;
                }
                below.push_back(child.get());
            }
        }
    }
    forgetOpen(gone);
}

void OutlineItemModel::forgetOpenOutsideTree(std::size_t entered) {
    // Every open folder met below the root lies in the tree: when those are all, no
    // folder needs looking up.
    if (entered >= open_.size()) return;
    TreeMembership inTree(treeRoot_.get());
    std::vector<const FileNode*> gone;
    for (const auto& [folder, parent] : open_) {
        ++listingSteps_;
        if (!inTree.contains(folder)) gone.push_back(folder);
    }
    forgetOpen(gone);
}

void OutlineItemModel::forgetOpen(const std::vector<const FileNode*>& gone) {
    if (gone.empty()) return;
    openLookup_.reset();
    PointerTable goneSet(gone.size());
    std::vector<const FileNode*> parents;
    for (const FileNode* folder : gone) {
        const auto it = open_.find(folder);
        if (it == open_.end() || !goneSet.insert(folder)) continue;
        parents.push_back(it->second);
        open_.erase(it);
    }
    // Each folder's list of open children once, however many of them went.
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    for (const FileNode* parent : parents) {
        const auto it = openByParent_.find(parent);
        if (it == openByParent_.end()) continue;
        listingSteps_ += it->second.size();
        std::erase_if(it->second, [&goneSet](const FileNode* folder) { return goneSet.contains(folder); });
        if (it->second.empty()) openByParent_.erase(it);
    }
}

void OutlineItemModel::setOpen(const FileNode* node, bool open) {
    if (open) {
        const FileNode* folders[] = {node};
        this->open(folders);
        return;
    }
    if (!isTree_ || !node || !isOpen(node)) return;
    // The open folders inside it keep their state without rows.
    if (openByParent_.count(node)) openUnshown_ = true;
    // Closing the folder whose rows are still coming takes those in already.
    if (pending_ && pending_->folder == node) pending_.reset();
    finishInsertingRows();
    markClosed(node);
    const int row = rowOf(node);
    if (row < 0) return;
    const int depth = rows_[static_cast<std::size_t>(row)].depth;
    const auto first = rows_.begin() + row + 1;
    const auto end = std::find_if(first, rows_.end(), [depth](const Row& r) { return r.depth <= depth; });
    if (first != end) {
        beginRemoveRows({}, row + 1, row + static_cast<int>(end - first));
        countDepths(first, end, -1);
        rows_.erase(first, end);
        endRemoveRows();
    }
    emit folderOpenChanged(node, false);
}

void OutlineItemModel::open(std::span<const FileNode* const> folders) {
    if (!isTree_) return;
    finishInsertingRows();
    std::vector<const FileNode*> opened;
    for (const FileNode* node : folders)
        if (holdsRows(node) && !isOpen(node)) {
            markOpen(node);
            opened.push_back(node);
        }
    // The outermost folder shown lists those inside it with its own rows; a folder
    // whose rows are listed already, or that has no row, needs nothing more.
    for (const FileNode* node : opened) {
        finishInsertingRows();
        const int row = rowOf(node);
        if (row < 0) continue;
        const std::size_t at = static_cast<std::size_t>(row);
        const int depth = rows_[at].depth;
        if (at + 1 < rows_.size() && rows_[at + 1].depth > depth) continue;
        pending_ = PendingRows{node, walkBelow(*node, depth), at + 1, ++pendingIds_};
        insertPendingRows(kRowsPerTurn);
    }
    for (const FileNode* node : opened) {
        if (rowOf(node) >= 0)
            emit folderOpenChanged(node, true);
        else
            openUnshown_ = true;
    }
}

std::vector<NodeRef> OutlineItemModel::openFolders() const {
    std::vector<NodeRef> out;
    out.reserve(open_.size());
    for (const auto& [node, parent] : open_) out.push_back(retainNode(const_cast<FileNode*>(node)));
    return out;
}

int OutlineItemModel::rowOf(const FileNode* node) const {
    const int row = shownRowOf(node);
    if (row >= 0 || !pending_ || !node) return row;
    // A node below the folder whose rows are still coming gets its row now.
    for (const FileNode* n = node->parent(); n; n = n->parent())
        if (n == pending_->folder) {
            const_cast<OutlineItemModel*>(this)->finishInsertingRows();
            return shownRowOf(node);
        }
    return -1;
}

int OutlineItemModel::shownRowOf(const FileNode* node) const {
    if (!node || rows_.empty()) return -1;
    // Outwards from the row last found, as the hover and the selection move a row at
    // a time, then the rest.
    const int count = static_cast<int>(rows_.size());
    const int start = std::clamp(lastRow_, 0, count - 1);
    constexpr int kNear = 256;
    for (int d = 0; d <= kNear; ++d) {
        if (start + d < count && rows_[static_cast<std::size_t>(start + d)].node == node) return lastRow_ = start + d;
        if (d > 0 && start - d >= 0 && rows_[static_cast<std::size_t>(start - d)].node == node) return lastRow_ = start - d;
    }
    const auto it = std::find_if(rows_.begin(), rows_.end(), [node](const Row& r) { return r.node == node; });
    if (it == rows_.end()) return -1;
    return lastRow_ = static_cast<int>(it - rows_.begin());
}

FileNode* OutlineItemModel::nodeAt(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this || index.row() >= static_cast<int>(rows_.size())) return nullptr;
    return rows_[static_cast<std::size_t>(index.row())].node;
}

QModelIndex OutlineItemModel::indexOf(const FileNode* node) const {
    const int row = rowOf(node);
    return row < 0 ? QModelIndex() : createIndex(row, 0);
}

QModelIndex OutlineItemModel::shownIndexOf(const FileNode* node) const {
    const int row = shownRowOf(node);
    return row < 0 ? QModelIndex() : createIndex(row, 0);
}

int OutlineItemModel::levelOf(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return 0;
    return rows_[static_cast<std::size_t>(index.row())].depth;
}

bool OutlineItemModel::opens(const QModelIndex& index) const {
    return isTree_ && holdsRows(nodeAt(index));
}

int OutlineItemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int OutlineItemModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kOutlineColumnCount; }

QVariant OutlineItemModel::data(const QModelIndex& index, int role) const {
    const FileNode* shown = nodeAt(index);
    const std::optional<OutlineColumn> column = outlineColumnAt(index.column());
    if (!shown || !column) return {};
    const FileNode& node = *shown;
    switch (role) {
    case Qt::DisplayRole:
        switch (*column) {
        case OutlineColumn::name: return QString::fromStdString(displayName(node, *volumeNames_));
        case OutlineColumn::size: return outlineSizeText(node);
        case OutlineColumn::items: return outlineItemsText(node);
        case OutlineColumn::modified: return outlineModifiedText(node);
        case OutlineColumn::share: return {};
        }
        return {};
    case Qt::TextAlignmentRole:
        return outlineColumn(*column).alignRight ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default: return {};
    }
}

QVariant OutlineItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const std::optional<OutlineColumn> column = outlineColumnAt(section);
    if (orientation != Qt::Horizontal || !column) return {};
    const OutlineColumnInfo& info = outlineColumn(*column);
    switch (role) {
    case Qt::DisplayRole: return info.title;
    case Qt::ToolTipRole: return info.toolTip.isEmpty() ? QVariant() : QVariant(info.toolTip);
    case Qt::TextAlignmentRole:
        return int((info.alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::InitialSortOrderRole: return int(info.firstAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    default: return {};
    }
}

Qt::ItemFlags OutlineItemModel::flags(const QModelIndex& index) const {
    if (!nodeAt(index)) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

void OutlineItemModel::sort(int column, Qt::SortOrder order) { emit sortRequested(column, order); }

} // namespace plenwick
