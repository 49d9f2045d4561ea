#include "outline/OutlineItemModel.h"

#include "outline/OutlineCellContent.h"
#include "outline/OutlineColumns.h"

#include <QTimer>

#include <algorithm>

namespace plenwick {

OutlineItemModel::OutlineItemModel(const NameCollation& names, QObject* parent)
    : QAbstractTableModel(parent), names_(names) {}

OutlineItemModel::~OutlineItemModel() = default;

namespace {

// Past this many children held, letting go of them (a reference each) waits for the
// next turn of the event loop, out of the frame that changed the rows.
constexpr std::size_t kFreedLater = 20000;

// A folder with children, which a row can open.
bool holdsRows(const FileNode* node) { return node && node->isContainer() && node->childCount() > 0; }

} // namespace

void OutlineItemModel::setSort(const OutlineSort& sort, std::shared_ptr<const FolderOrders> ready) {
    sort_ = sort;
    std::size_t entries = 0;
    for (const auto& [folder, children] : sorted_) entries += children.size();
    if (ready_)
        for (const auto& [folder, order] : *ready_) entries += order.children.size();
    if (entries > kFreedLater) {
        auto freed = std::make_shared<std::pair<decltype(sorted_), decltype(ready_)>>(std::move(sorted_), std::move(ready_));
        QTimer::singleShot(0, this, [freed] {});
    }
    sorted_.clear();
    ready_ = std::move(ready);
}

void OutlineItemModel::clearRows() {
    setSort(sort_);
    rows_.clear();
    rows_.shrink_to_fit();
    depthCounts_.clear();
    open_.clear();
    openByParent_.clear();
    lastRow_ = 0;
}

void OutlineItemModel::showTree(NodeRef root, const std::vector<NodeRef>& open) {
    beginResetModel();
    clearRows();
    isTree_ = true;
    treeRoot_ = std::move(root);
    flat_.clear();
    markOpenInTree(open);
    listRows();
    endResetModel();
}

void OutlineItemModel::showFlat(std::vector<NodeRef> nodes) {
    beginResetModel();
    clearRows();
    isTree_ = false;
    treeRoot_.reset();
    flat_ = std::move(nodes);
    listRows();
    endResetModel();
}

void OutlineItemModel::showNothing() { showFlat({}); }

void OutlineItemModel::beginReload() {
    beginResetModel();
    clearRows();
}

void OutlineItemModel::endTreeReload(const std::vector<NodeRef>& open) {
    markOpenInTree(open);
    listRows();
    endResetModel();
}

void OutlineItemModel::endFlatReload(std::vector<NodeRef> flatNodes) {
    if (!isTree_) flat_ = std::move(flatNodes);
    listRows();
    endResetModel();
}

void OutlineItemModel::relist(std::vector<NodeRef> flatNodes) {
    // The old list stays alive in `flatNodes` while the rows still point into it.
    if (!isTree_) std::swap(flat_, flatNodes);
    relist();
}

void OutlineItemModel::relist() {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The table's indexes that outlive the change (its selection, its current row)
    // follow their nodes.
    const QModelIndexList from = persistentIndexList();
    std::vector<const FileNode*> fromNodes;
    fromNodes.reserve(static_cast<std::size_t>(from.size()));
    for (const QModelIndex& index : from) fromNodes.push_back(nodeAt(index));
    listRows();
    QModelIndexList to;
    to.reserve(from.size());
    for (qsizetype i = 0; i < from.size(); ++i) {
        const int row = rowOf(fromNodes[static_cast<std::size_t>(i)]);
        to.append(row < 0 ? QModelIndex() : createIndex(row, from[i].column()));
    }
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void OutlineItemModel::listRows() {
    // Listed again into the same array: a new one of 250,000 rows would cost the frame
    // its pages.
    rows_.clear();
    if (!isTree_) {
        rows_.reserve(flat_.size());
        for (const NodeRef& node : flat_) rows_.push_back({node.get(), 0});
    } else if (treeRoot_) {
        rows_.push_back({treeRoot_.get(), 0});
        if (isOpen(treeRoot_.get()) && treeRoot_->childCount() > 0) appendRowsBelow(*treeRoot_, 0, rows_);
    }
    depthCounts_.clear();
    countDepths(rows_.begin(), rows_.end(), 1);
    lastRow_ = 0;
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

std::span<const NodeRef> OutlineItemModel::childrenInOrder(const FileNode& folder, bool& reversed) {
    // Children in the order the tree keeps or its reverse need no copy; other orders
    // come from the background or are sorted here once per sort.
    reversed = false;
    if (sort_.key == OutlineSortKey::size) {
        reversed = sort_.ascending;
        return folder.children();
    }
    if (ready_)
        if (const auto it = ready_->find(&folder); it != ready_->end() && it->second.children.size() == folder.childCount())
            return it->second.children;
    auto it = sorted_.find(&folder);
    if (it == sorted_.end()) it = sorted_.emplace(&folder, sort_.sortedChildren(folder, names_)).first;
    return it->second;
}

void OutlineItemModel::appendRowsBelow(const FileNode& folder, int depth, std::vector<Row>& out) {
    // Depth first without recursion: a chain of folders may be thousands deep.
    struct Level {
        std::span<const NodeRef> children;
        bool reversed = false;
        std::size_t next = 0;
        int depth = 0;
        const std::vector<const FileNode*>* open = nullptr; // of its children
    };
    std::vector<Level> stack;
    auto enter = [&](const FileNode& f, int d) {
        Level level;
        level.children = childrenInOrder(f, level.reversed);
        level.depth = d + 1;
        if (const auto it = openByParent_.find(&f); it != openByParent_.end() && !it->second.empty())
            level.open = &it->second;
        stack.push_back(level);
    };
    enter(folder, depth);
    while (!stack.empty()) {
        Level& level = stack.back();
        const std::size_t count = level.children.size();
        auto at = [&level, count](std::size_t i) {
            return (level.reversed ? level.children[count - 1 - i] : level.children[i]).get();
        };
        if (!level.open) {
            // No open folder among them: all at once.
            for (std::size_t i = level.next; i < count; ++i) out.push_back({at(i), level.depth});
            stack.pop_back();
            continue;
        }
        if (level.next == count) {
            stack.pop_back();
            continue;
        }
        FileNode* child = at(level.next++);
        const int childDepth = level.depth;
        out.push_back({child, childDepth});
        if (std::find(level.open->begin(), level.open->end(), child) != level.open->end()) enter(*child, childDepth);
    }
}

void OutlineItemModel::markOpen(const FileNode* node) {
    if (open_.insert(node).second) openByParent_[node->parent()].push_back(node);
}

void OutlineItemModel::markOpenInTree(const std::vector<NodeRef>& open) {
    // Whether each node on the way up lies in the tree is noted, so that a chain of
    // open folders thousands deep is walked once, not once per folder.
    std::unordered_map<const FileNode*, bool> inTree{{treeRoot_.get(), true}};
    std::vector<const FileNode*> path;
    for (const NodeRef& folder : open) {
        path.clear();
        const FileNode* node = folder.get();
        auto known = inTree.end();
        for (; node && (known = inTree.find(node)) == inTree.end(); node = node->parent()) path.push_back(node);
        const bool within = node && known->second;
        for (const FileNode* n : path) inTree.emplace(n, within);
        if (within) markOpen(folder.get());
    }
}

void OutlineItemModel::markClosed(const FileNode* node) {
    if (!open_.erase(node)) return;
    const auto it = openByParent_.find(node->parent());
    if (it == openByParent_.end()) return;
    std::erase(it->second, node);
    if (it->second.empty()) openByParent_.erase(it);
}

void OutlineItemModel::setOpen(const FileNode* node, bool open) {
    if (open) {
        const FileNode* folders[] = {node};
        this->open(folders);
        return;
    }
    if (!isTree_ || !node || !isOpen(node)) return;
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
    std::vector<const FileNode*> opened;
    for (const FileNode* node : folders)
        if (holdsRows(node) && !isOpen(node)) {
            markOpen(node);
            opened.push_back(node);
        }
    // The outermost folder shown lists those inside it with its own rows; a folder
    // whose rows are listed already, or that has no row, needs nothing more.
    for (const FileNode* node : opened) {
        const int row = rowOf(node);
        if (row < 0) continue;
        const std::size_t at = static_cast<std::size_t>(row);
        const int depth = rows_[at].depth;
        if (at + 1 < rows_.size() && rows_[at + 1].depth > depth) continue;
        std::vector<Row> below;
        appendRowsBelow(*node, depth, below);
        if (below.empty()) continue;
        beginInsertRows({}, row + 1, row + static_cast<int>(below.size()));
        rows_.insert(rows_.begin() + row + 1, below.begin(), below.end());
        countDepths(below.begin(), below.end(), 1);
        endInsertRows();
    }
    for (const FileNode* node : opened)
        if (rowOf(node) >= 0) emit folderOpenChanged(node, true);
}

std::vector<NodeRef> OutlineItemModel::openFolders() const {
    std::vector<NodeRef> out;
    out.reserve(open_.size());
    for (const FileNode* node : open_) out.push_back(retainNode(const_cast<FileNode*>(node)));
    return out;
}

int OutlineItemModel::rowOf(const FileNode* node) const {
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
