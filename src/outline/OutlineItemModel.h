#pragma once
// The rows of the outline table as a Qt item model: one row per row on screen, the
// whole tree under one top-level row with its open folders' children below them, or
// a flat list. GUI thread only.
//
// The rows are one array of (node, depth) in display order, built from the open
// folders and each folder's children in the current order: the order the tree keeps
// (or its reverse) for the size orders, an order found in the background for wide
// folders, else sorted here. Opening a folder inserts its rows (a very wide one over
// a few turns), closing removes them, and a new order moves the nodes between the
// rows with the selection following its node: the table never lays out 100,000 rows
// anew for it. An edit of the tree is one change of layout around it: the rows are
// listed again in one pass, the open folders that left it forgotten, and the
// selection and current row follow their nodes, so no row outlives its node and
// removing rows from many places costs the rows shown, not a pass per removal. An edit
// that says what it changed lists only the children of the folders it changed: the
// rows of every other folder are copied over in runs.

#include "app/TreeEditRecord.h"
#include "app/VolumeNameMap.h"
#include "base/PointerTable.h"
#include "outline/NameCollation.h"
#include "outline/OutlineFolderOrders.h"
#include "outline/OutlineSort.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <memory>
#include <optional>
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
    // its new order), open folders and the selection kept; rowsReordered follows.
    void relist();
    void relist(std::vector<NodeRef> flatNodes);
    // The volumes' names the name column calls a scanned volume's root by.
    void setVolumeNames(std::shared_ptr<const VolumeNameMap> names) { volumeNames_ = std::move(names); }
    // An edit of the tree in two halves, the edit between them: the first tells the
    // table that the layout is about to change (no row is read until the second), the
    // second lists the content again, the open folders still in the tree open (for a
    // flat list, `flatNodes` in place of the old nodes), with the indexes that outlive
    // the change (the selection, the current row) on their nodes' new rows. With the
    // edit's `record` only the children of the folders it changed are listed again.
    void beginEdit();
    void endTreeEdit(const TreeEditRecord* record = nullptr);
    void endFlatEdit(std::vector<NodeRef> flatNodes);
    bool isEditing() const noexcept { return edit_.has_value(); }
    // Steps taken listing rows so far: rows listed, open folders looked for among a
    // folder's children, open folders checked after an edit, rows of an edit's changed
    // nodes placed anew; for checks of the cost. Rows copied over in runs after an
    // edit are not listed.
    std::uint64_t listingSteps() const noexcept { return listingSteps_; }

    bool isTree() const noexcept { return isTree_; }
    const NodeRef& treeRoot() const noexcept { return treeRoot_; }
    // The node of a row; null for an invalid index.
    FileNode* nodeAt(const QModelIndex& index) const;
    // The row of `node` in column 0; invalid when it has none (outside the tree, in a
    // closed folder, or not in the flat list).
    // A node whose row still waits to be inserted gets it inserted first.
    QModelIndex indexOf(const FileNode* node) const;
    // The same among the rows inserted so far, never inserting any (for painting).
    QModelIndex shownIndexOf(const FileNode* node) const;
    // How deep the row of `index` lies: 0 for the top level, as the table indents it.
    int levelOf(const QModelIndex& index) const;
    // How deep the deepest row lies (0 with none or only top-level rows).
    int deepestLevel() const noexcept { return depthCounts_.empty() ? 0 : static_cast<int>(depthCounts_.size()) - 1; }
    // Whether the row of `index` is a folder with children, which can be opened.
    bool opens(const QModelIndex& index) const;

    // ---- Open folders ----
    bool isOpen(const FileNode* node) const { return open_.count(node) > 0; }
    std::size_t openCount() const noexcept { return open_.size(); }
    // Opens or closes a folder with children in the tree. Its rows show when every
    // folder above it is open; a folder closed keeps the state of those inside it.
    void setOpen(const FileNode* node, bool open);
    // Opens `folders` (outermost first, as a path down the tree), with one insertion
    // of rows for those that come to show together.
    void open(std::span<const FileNode* const> folders);
    // The open folders, in no particular order.
    std::vector<NodeRef> openFolders() const;

    // ---- Rows inserted over several turns ----
    // A folder opening more rows than this inserts them this many at a time, one part
    // per turn of the event loop, so that no frame lays out a million rows at once.
    // Until the last part is in, closing or opening a folder, a new order, or asking
    // for the row of a node still waiting inserts the rest first.
    static constexpr std::size_t kRowsPerTurn = 131072;
    bool isInsertingRows() const noexcept { return pending_.has_value(); }
    // Inserts every row still waiting, at once.
    void finishInsertingRows();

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
    // The rows were listed again in a new order (relist): the same number of rows in
    // place, showing other nodes.
    void rowsReordered();

private:
    struct Row {
        FileNode* node = nullptr;
        int depth = 0;
    };

    // A folder's children in the current order: the tree's own list (read from the
    // end when `reversed`) or an ordered list of them.
    struct ChildList {
        std::span<const NodeRef> stored;
        bool reversed = false;
        const std::vector<FileNode*>* ordered = nullptr;
        std::size_t size() const noexcept { return ordered ? ordered->size() : stored.size(); }
        FileNode* at(std::size_t i) const noexcept {
            if (ordered) return (*ordered)[i];
            return (reversed ? stored[stored.size() - 1 - i] : stored[i]).get();
        }
    };
    // The rows below an open folder, depth first without recursion (a chain of folders
    // may be thousands deep), listed a part at a time.
    struct RowWalk {
        struct Level {
            ChildList children;
            std::size_t next = 0;
            int depth = 0;
            const std::vector<const FileNode*>* open = nullptr; // of its children
        };
        std::vector<Level> stack;
    };
    // Rows of a folder opened, still to insert after row `at`.
    struct PendingRows {
        const FileNode* folder = nullptr;
        RowWalk walk;
        std::size_t at = 0; // where the next part goes
        std::uint64_t id = 0;
    };

    // The open folders as the listing looks them up, made again after they change: a
    // listing of 100,000 open folders looks each up in one array, not in a hash map
    // of nodes.
    struct OpenLookup {
        // The open folders; for one with open children, 1 + the index of their list
        // in `listed`, else 0.
        PointerTable open;
        std::vector<const std::vector<const FileNode*>*> listed;
    };
    const OpenLookup& openLookup();

    // What an edit keeps from before it: the indexes that outlive it, by node.
    struct Edit {
        QModelIndexList from;
        std::vector<NodeRef> nodes;
        // Rows were still to be inserted: the old rows are not all there are.
        bool rowsPending = false;
    };

    void clearRows();
    void markOpen(const FileNode* node);
    // Marks open the folders of `open` that lie in the shown tree.
    void markOpenInTree(const std::vector<NodeRef>& open);
    void markClosed(const FileNode* node);
    // Forgets the open folders no longer in the shown tree; `entered` of them were
    // found open below its root by the last listing.
    void forgetOpenOutsideTree(std::size_t entered);
    void forgetOpen(const std::vector<const FileNode*>& gone);
    // Lists the rows again in place of the old ones, the indexes that outlived the
    // change moved to their nodes' new rows, and ends the change of layout.
    void endEdit(const TreeEditRecord* record);
    // The rows after the edit of `record` into `out`, their depths counted into
    // `depths`: the old ones copied, those of the changed folders' children placed
    // anew. False when the old rows do not fit the record (nothing is changed then).
    bool listChangedRows(const TreeEditRecord& record, std::vector<Row>& out, std::vector<int>& depths);
    // The end of the rows below the old row `row`: the first row not deeper.
    std::size_t oldBlockEnd(std::size_t row) const;
    // Forgets the open folders in the subtrees that left with an edit.
    void forgetOpenThatLeft(const std::vector<NodeRef>& left);
    // Ends an edit begun without listing anything again (a reset follows).
    void abandonEdit();
    // The rows of the content into `out`, their depths counted into `depths`: the flat
    // list, or the tree's visible rows.
    void listRows(std::vector<Row>& out, std::vector<int>& depths);
    ChildList childrenInOrder(const FileNode& folder);
    // The walk of the rows below the open folder `folder`, whose row lies at `depth`.
    RowWalk walkBelow(const FileNode& folder, int depth);
    void enter(RowWalk& walk, const FileNode& folder, int depth);
    // Appends up to `limit` rows of `walk` to `out`, counting their depths into
    // `depths`; false once the walk has listed every row.
    bool appendRows(RowWalk& walk, std::size_t limit, std::vector<Row>& out, std::vector<int>& depths);
    // Inserts the next part of the pending rows (all of them for `limit` 0).
    void insertPendingRows(std::size_t limit);
    // Counts the depths of the rows `first` to `end` in (`sign` 1) or out (-1).
    void countDepths(std::vector<Row>::const_iterator first, std::vector<Row>::const_iterator end, int sign);
    // The row index of `node`, or -1; a node whose row waits to be inserted gets it
    // inserted first.
    int rowOf(const FileNode* node) const;
    int shownRowOf(const FileNode* node) const;

    // Up to this many open children of one folder are found by a search of their list.
    static constexpr std::size_t kOpenListedLinearly = 16;

    const NameCollation& names_;
    std::shared_ptr<const VolumeNameMap> volumeNames_ = std::make_shared<const VolumeNameMap>();
    OutlineSort sort_;
    std::shared_ptr<const FolderOrders> ready_;
    // Children sorted here in the current sort, by folder, until the sort or the tree
    // changes. Like the rows, plain pointers: every tree edit drops them first.
    std::unordered_map<const FileNode*, std::vector<FileNode*>> sorted_;
    bool isTree_ = false;
    NodeRef treeRoot_;
    std::vector<NodeRef> flat_;
    // The open folders, each with the folder that held it when it was opened (after an
    // edit took it out of the tree its parent is another).
    std::unordered_map<const FileNode*, const FileNode*> open_;
    // The open folders by the folder that holds them: the rows of a folder are listed
    // without a lookup for each child.
    std::unordered_map<const FileNode*, std::vector<const FileNode*>> openByParent_;
    std::optional<OpenLookup> openLookup_;
    // Open folders the listing walked into (each in the tree).
    std::size_t entered_ = 0;
    // Some open folder may have no row (one closed holds it, or its row is still to
    // come): those that leave with an edit are then looked for among every folder
    // below the ones that left, not only among their open folders.
    bool openUnshown_ = false;
    std::optional<Edit> edit_;
    std::uint64_t listingSteps_ = 0;
    std::vector<Row> rows_;
    // The rows of the last listing, kept for the next one to list into: a new array of
    // a million rows would cost the frame its pages.
    std::vector<Row> spareRows_;
    std::optional<PendingRows> pending_;
    std::uint64_t pendingIds_ = 0;
    // How many rows lie at each depth; the last is the deepest.
    std::vector<int> depthCounts_;
    // Where the last row looked up was: the next is mostly near it.
    mutable int lastRow_ = 0;
};

} // namespace plenwick
