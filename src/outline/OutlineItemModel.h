#pragma once
// The rows of the outline table as a Qt item model: one row per row on screen, the
// whole tree under one top-level row with its open folders' children below them, or
// a flat list. GUI thread only.
//
// The rows are one array of (node, depth) in display order, built from the open
// folders and each folder's children in the current order: the order the tree keeps
// (or its reverse) for the size orders, an order found in the background for wide
// folders, else sorted here. Opening a folder inserts its rows, closing removes
// them, and a new order is one change of layout in which the selection follows its
// node: the table never lays out 100,000 rows anew for it. A reset forgets every row
// and every open folder; the coordinator resets around every edit of the tree and
// opens them again, so no row outlives its node.

#include "app/VolumeNameMap.h"
#include "outline/NameCollation.h"
#include "outline/OutlineFolderOrders.h"
#include "outline/OutlineSort.h"

#include <QAbstractTableModel>

#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace plenwick {

class OutlineItemModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    OutlineItemModel(const NameCollation& names, QObject* parent = nullptr);
    ~OutlineItemModel() override;

    // Replace what is listed; each resets the model. `open` are the folders shown
    // open, the root among them when it is; those no longer in the tree are left out.
    void showTree(NodeRef root, const std::vector<NodeRef>& open);
    void showFlat(std::vector<NodeRef> nodes);
    void showNothing();
    // Children of folders already in some order, by folder.
    using FolderOrders = std::unordered_map<const FileNode*, OutlineFolderOrder>;
    // Lists children in `sort` from the next listing on, those of the folders in
    // `ready` (found in this sort, for the tree as it is) as they stand there.
    void setSort(const OutlineSort& sort, std::shared_ptr<const FolderOrders> ready = nullptr);
    const OutlineSort& sort() const noexcept { return sort_; }
    // Lists the same rows again in the current sort (a flat list as `flatNodes`, in
    // its new order), open folders and the selection kept, as one change of layout.
    void relist();
    void relist(std::vector<NodeRef> flatNodes);
    // The volumes' names the name column calls a scanned volume's root by.
    void setVolumeNames(std::shared_ptr<const VolumeNameMap> names) { volumeNames_ = std::move(names); }
    // A reload in two halves, with an edit of the tree between them: the first forgets
    // every row and lets the table know, the second lists the content again with the
    // folders `open` still in the tree shown open (for a flat list, `flatNodes` in
    // place of the old nodes).
    void beginReload();
    void endTreeReload(const std::vector<NodeRef>& open);
    void endFlatReload(std::vector<NodeRef> flatNodes);

    bool isTree() const noexcept { return isTree_; }
    const NodeRef& treeRoot() const noexcept { return treeRoot_; }
    // The node of a row; null for an invalid index.
    FileNode* nodeAt(const QModelIndex& index) const;
    // The row of `node` in column 0; invalid when it has none (outside the tree, in a
    // closed folder, or not in the flat list).
    QModelIndex indexOf(const FileNode* node) const;
    // How deep the row of `index` lies: 0 for the top level, as the table indents it.
    int levelOf(const QModelIndex& index) const;
    // How deep the deepest row lies (0 with none or only top-level rows).
    int deepestLevel() const noexcept { return depthCounts_.empty() ? 0 : static_cast<int>(depthCounts_.size()) - 1; }
    // Whether the row of `index` is a folder with children, which can be opened.
    bool opens(const QModelIndex& index) const;

    // ---- Open folders ----
    bool isOpen(const FileNode* node) const { return open_.count(node) > 0; }
    // Opens or closes a folder with children in the tree. Its rows show when every
    // folder above it is open; a folder closed keeps the state of those inside it.
    void setOpen(const FileNode* node, bool open);
    // Opens `folders` (outermost first, as a path down the tree), with one insertion
    // of rows for those that come to show together.
    void open(std::span<const FileNode* const> folders);
    // The open folders, in no particular order.
    std::vector<NodeRef> openFolders() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The table asks to sort by a header: passed on as `sortRequested`; the
    // coordinator decides.
    void sort(int column, Qt::SortOrder order) override;

signals:
    void sortRequested(int column, Qt::SortOrder order);
    // A folder's row was opened or closed (setOpen, open), after its rows changed.
    void folderOpenChanged(const plenwick::FileNode* node, bool open);

private:
    struct Row {
        FileNode* node = nullptr;
        int depth = 0;
    };

    void clearRows();
    void markOpen(const FileNode* node);
    // Marks open the folders of `open` that lie in the shown tree.
    void markOpenInTree(const std::vector<NodeRef>& open);
    void markClosed(const FileNode* node);
    // The rows of the content: the flat list, or the tree's visible rows.
    void listRows();
    // The children of `folder` in the current order, read from the end when `reversed`.
    std::span<const NodeRef> childrenInOrder(const FileNode& folder, bool& reversed);
    // Appends the rows below the open folder `folder`, whose row lies at `depth`.
    void appendRowsBelow(const FileNode& folder, int depth, std::vector<Row>& out);
    // Counts the depths of the rows `first` to `end` in (`sign` 1) or out (-1).
    void countDepths(std::vector<Row>::const_iterator first, std::vector<Row>::const_iterator end, int sign);
    // The row index of `node`, or -1.
    int rowOf(const FileNode* node) const;

    const NameCollation& names_;
    std::shared_ptr<const VolumeNameMap> volumeNames_ = std::make_shared<const VolumeNameMap>();
    OutlineSort sort_;
    std::shared_ptr<const FolderOrders> ready_;
    // Children sorted here in the current sort, by folder, until the sort or the tree
    // changes.
    std::unordered_map<const FileNode*, std::vector<NodeRef>> sorted_;
    bool isTree_ = false;
    NodeRef treeRoot_;
    std::vector<NodeRef> flat_;
    std::unordered_set<const FileNode*> open_;
    // The open folders by the folder that holds them: the rows of a folder are listed
    // without a lookup for each child.
    std::unordered_map<const FileNode*, std::vector<const FileNode*>> openByParent_;
    std::vector<Row> rows_;
    // How many rows lie at each depth; the last is the deepest.
    std::vector<int> depthCounts_;
    // Where the last row looked up was: the next is mostly near it.
    mutable int lastRow_ = 0;
};

} // namespace plenwick
