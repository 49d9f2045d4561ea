/*
 * Keeps the outline table's rows in step with the content the sidebar asks for and with edits to
 * the scanned tree. update either switches content through applyContent, which saves the outgoing
 * tree's open folders, scroll and sort in savedTree_, or reloads in place. A tree edit splits a
 * reload into beginReload before it and endReload after it. reloadedForEdit_ then stops the next
 * update from reloading a second time. Sorts apply at once for flat lists and small folders; large
 * open folders are ordered in the background, and sortStop_ both marks that sort pending and
 * cancels it when a newer one supersedes it.
 */
#include "outline/OutlineTableListing.h"

#include "app/AppState.h"
#include "outline/OutlineColumns.h"
#include "outline/OutlineFolderOrders.h"
#include "outline/OutlineHeaderLayout.h"
#include "outline/OutlineItemModel.h"
#include "outline/OutlineTableView.h"
#include "runtime/BackgroundTask.h"
#include "runtime/Executor.h"

#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>

namespace plenwick {

OutlineTableListing::OutlineTableListing(AppState& state, OutlineTableView& view, OutlineItemModel& model,
                                         const LocaleNameCollation& names)
    : state_(state), view_(view), model_(model), names_(names) {
    // Before an edit the rows are frozen and the scroll saved. Folder orders are dropped even with
    // nothing listed, because they were found for children that are about to change.
    connect(&state_, &AppState::treeEditWillBegin, this, [this] {
        if (content_) beginReload();
        dropFolderOrders();
    });
    // Only a reload begun here is finished. The edit's record goes to the model, and the flag
    // makes the next update with treeChanged skip a second reload.
    connect(&state_, &AppState::treeEditDidEnd, this, [this] {
        if (!pendingReload_) return;
        endReload(state_.lastTreeEdit());
        reloadedForEdit_ = true;
    });
}

const OutlineTree* OutlineTableListing::tree() const noexcept {
    return content_ ? std::get_if<OutlineTree>(&*content_) : nullptr;
}

const OutlineFlatList* OutlineTableListing::flatList() const noexcept {
    return content_ ? std::get_if<OutlineFlatList>(&*content_) : nullptr;
}

OutlineFlatList* OutlineTableListing::mutableFlatList() noexcept {
    return content_ ? std::get_if<OutlineFlatList>(&*content_) : nullptr;
}

bool OutlineTableListing::inLoadedTree(const FileNode* node) const {
    const OutlineTree* shown = tree();
    return shown && node && isWithin(node, shown->root.get());
}

const FileNode* OutlineTableListing::listedSelfOrAncestor(const FileNode* node) {
    const OutlineFlatList* flat = flatList();
    if (!flat) return nullptr;
    // Built on first use and reset wherever the flat nodes change (new content, reload, relist,
    // clear), so the set follows the current list.
    if (!flatMembers_) {
        flatMembers_.emplace();
        for (const NodeRef& n : flat->nodes) flatMembers_->insert(n.get());
    }
    // Walks up the parents, so a file deep in a listed folder maps to that folder's row: with only
    // a/b listed, a/b/c.txt returns a/b.
    for (const FileNode* n = node; n; n = n->parent())
        if (flatMembers_->count(n)) return n;
    return nullptr;
}

OutlineTableListing::ContentKey OutlineTableListing::keyOf(const OutlineContent& content) {
    // A tree is identified by its root node and a flat list by its generation alone, so a flat
    // list with the listed generation counts as already listed.
    if (const auto* shown = std::get_if<OutlineTree>(&content)) return {false, shown->root.get(), 0};
    return {true, nullptr, std::get<OutlineFlatList>(content).generation};
}

// ---- Content ----

OutlineTableListing::Listed OutlineTableListing::update(const OutlineContent* content, bool treeChanged) {
    Listed listed;
    // Content is applied only when its key differs; a null content, or the same key, falls to the
    // reload branch.
    if (content && contentKey_ != keyOf(*content)) {
        // The last tree listed is the one shown, else the one left for a flat list.
        const FileNode* lastTree = tree() ? tree()->root.get() : savedTree_ ? savedTree_->root.get() : nullptr;
        applyContent(*content);
        listed.switched = true;
        // Returning from a flat list to the saved tree leaves newTree false, since that root is
        // lastTree.
        listed.newTree = tree() && tree()->root.get() != lastTree;
    } else if (treeChanged && content_ && !reloadedForEdit_) {
        dropFolderOrders();
        reloadPreservingState();
    }
    // Cleared on every call, so an edit's reload stands in only for the first update after it.
    reloadedForEdit_ = false;
    return listed;
}

void OutlineTableListing::clear() {
    if (!content_) return;
    // Without a scan nothing of the old tree is kept.
    stopBackgroundSort();
    dropFolderOrders();
    content_.reset();
    savedTree_.reset();
    contentKey_.reset();
    flatMembers_.reset();
    pendingReload_.reset();
    // changingRows_ is true only while the model empties, marking the selection change as not the
    // user's.
    QScopedValueRollback changing(changingRows_, true);
    model_.showNothing();
}

void OutlineTableListing::applyContent(OutlineContent content) {
    // Captured before anything changes, while the scroll bars and open folders still belong to the
    // outgoing tree.
    if (const OutlineTree* shown = tree()) savedTree_ = SavedTree{shown->root, model_.openFolders(), origin(), sort_};
    const auto* newTree = std::get_if<OutlineTree>(&content);
    auto* newFlat = std::get_if<OutlineFlatList>(&content);
    // A saved tree is kept only for a return to the same root; any other tree discards it.
    if (newTree && savedTree_ && savedTree_->root != newTree->root) savedTree_.reset();
    // New content is listed in the sort shown in the header at once.
    if (isSortPending()) {
        stopBackgroundSort();
        model_.setSort(sort_);
    }
    // The largest files come largest first when they are chosen, whatever order the
    // tree had; the tree comes back in the order it was left in.
    using Kind = OutlineFlatList::Source::Kind;
    // Only switching to the largest files from another list resets to size descending. A
    // placeholder leaves listedLargest_ unchanged, so largest, then placeholder, then largest
    // keeps a sort the user chose.
    if (newFlat && newFlat->source.kind == Kind::largest && !listedLargest_)
        showSort(OutlineSort{});
    else if (newTree && savedTree_)
        showSort(savedTree_->sort);
    if (!newFlat || newFlat->source.kind != Kind::placeholder) listedLargest_ = newFlat && newFlat->source.kind == Kind::largest;
    // A flat list is reordered here only for a sort other than size descending, with updateMaxSize
    // after the reorder as at each other place the nodes are reordered or pruned.
    if (newFlat && !sort_.isDefault()) {
        sort_.sort(newFlat->nodes, names_);
        newFlat->updateMaxSize();
    }
    std::optional<Origin> keptOrigin;
    // Must run before content_ is replaced, because flatList() still reads the old list: the
    // scroll is kept only when the same non-placeholder source is listed again.
    if (const OutlineFlatList* oldFlat = flatList(); oldFlat && newFlat && oldFlat->source == newFlat->source &&
                                                    newFlat->source.kind != OutlineFlatList::Source::Kind::placeholder)
        keptOrigin = origin();

    contentKey_ = keyOf(content);
    content_ = std::move(content);
    flatMembers_.reset();
    view_.setHoverNode(nullptr);
    {
        QScopedValueRollback changing(changingRows_, true);
        if (const OutlineTree* shown = tree()) {
            // A tree comes back with the folders it had open, and opens at its root.
            std::vector<NodeRef> open = savedTree_ ? savedTree_->expanded : std::vector<NodeRef>();
            // The root is always added, so a tree with no saved state still opens its first level.
            open.push_back(shown->root);
            model_.showTree(shown->root, open);
        } else {
            model_.showFlat(mutableFlatList()->nodes);
        }
    }
    // A flat list keeps its scroll only for the same source; a tree returns to its saved scroll;
    // anything else starts at the top left.
    if (flatList()) {
        if (keptOrigin) {
            restoreOrigin(*keptOrigin);
        } else {
            scrollToStart();
        }
        return;
    }
    if (savedTree_) {
        restoreOrigin(savedTree_->origin);
        return;
    }
    scrollToStart();
}

void OutlineTableListing::reloadPreservingState() {
    if (!content_) return;
    beginReload();
    endReload();
}

void OutlineTableListing::beginReload() {
    // A reload already begun is not begun again, so the first origin saved is the one restored.
    if (pendingReload_) return;
    pendingReload_ = PendingReload{origin()};
    view_.setHoverNode(nullptr);
    QScopedValueRollback changing(changingRows_, true);
    model_.beginEdit();
}

void OutlineTableListing::endReload(const TreeEditRecord* record) {
    if (!pendingReload_) return;
    // The pending reload is taken and cleared before the rows change.
    PendingReload pending = std::move(*pendingReload_);
    pendingReload_.reset();
    {
        QScopedValueRollback changing(changingRows_, true);
        if (OutlineFlatList* flat = mutableFlatList()) {
            // With a scan root, entries no longer inside the tree are dropped; without one the
            // flat list is left as it was.
            if (state_.root()) {
                std::erase_if(flat->nodes, [this](const NodeRef& n) { return !state_.isInsideTree(n.get()); });
                flat->updateMaxSize();
                flatMembers_.reset();
            }
            model_.endFlatEdit(flat->nodes);
        } else {
            model_.endTreeEdit(record);
        }
    }
    // The scroll saved before the edit is restored after the rows settle, then listeners show the
    // selection again.
    restoreOrigin(pending.origin);
    emit reloaded();
}

// ---- Sorting ----

void OutlineTableListing::sortRequested(int column, Qt::SortOrder order) {
    const std::optional<OutlineColumn> which = outlineColumnAt(column);
    // A column that is not an outline column is ignored.
    if (!which) return;
    const OutlineSort sort = OutlineSort::fromSortDescriptor(
        OutlineSortDescriptor{std::string(outlineColumn(*which).sortKey), order == Qt::AscendingOrder});
    // Asking for the current sort again does nothing, leaving any background order for it running.
    if (sort == sort_) return;
    sort_ = sort;
    // sort_ is set first because startBackgroundSort reads it; any older background order is
    // cancelled before that.
    stopBackgroundSort();
    // A wide folder ordered on the GUI thread would hold the frame up: until its order
    // comes the rows keep theirs.
    if (showsTree() && startBackgroundSort()) return;
    applySortNow();
}

void OutlineTableListing::showSort(const OutlineSort& sort) {
    if (sort == sort_) return;
    sort_ = sort;
    // Does not relist: the caller lists new content right after.
    model_.setSort(sort_);
    showOutlineSortIndicator(*view_.header(), sort_);
}

void OutlineTableListing::applySortNow() {
    model_.setSort(sort_);
    relist();
}

void OutlineTableListing::relist() {
    QScopedValueRollback changing(changingRows_, true);
    // Flat lists are always sorted here on the GUI thread, whatever their length.
    if (OutlineFlatList* flat = mutableFlatList()) {
        sort_.sort(flat->nodes, names_);
        flat->updateMaxSize();
        flatMembers_.reset();
        model_.relist(flat->nodes);
        return;
    }
    model_.relist();
}

bool OutlineTableListing::startBackgroundSort() {
    const OutlineTree* shown = tree();
    // The size orders come from the stored order.
    if (!shown || sort_.key == OutlineSortKey::size) return false;
    std::vector<NodeRef> folders;
    for (NodeRef& node : model_.openFolders())
        if (node->childCount() > kBackgroundSortMinimum) folders.push_back(std::move(node));
    if (folders.empty()) return false;
    // The new stop source marks the sort pending and gives each callback a token to notice it was
    // superseded.
    std::stop_source& stop = sortStop_.emplace();
    // The tree version and root let a result found for a tree that has changed since be rejected.
    const std::int64_t version = state_.treeVersion();
    const NodeRef root = shown->root;
    runInBackground(
        state_.executors().userInitiated, this,
        [sort = sort_, folders = std::move(folders), locale = names_.locale(), token = stop.get_token()] {
            const LocaleNameCollation collation(locale);
            return orderFolderChildren(sort, folders, collation, token);
        },
        [this, sort = sort_, version, root, token = stop.get_token()](OutlineFolderOrders orders) {
            // A stopped token means a newer sort or content took over; sortStop_ may now belong to
            // that newer sort, so it is left alone.
            if (token.stop_requested()) return;
            sortStop_.reset();
            const OutlineTree* now = tree();
            if (!orders.complete || sort != sort_ || !now || now->root != root || version != state_.treeVersion()) {
                // Found for a tree that has changed since: once more for the tree as it is.
                if (!startBackgroundSort()) applySortNow();
                return;
            }
            // Orders are keyed by folder pointer and handed to the model with the sort; the relist
            // then uses them.
            auto ready = std::make_shared<OutlineItemModel::FolderOrders>();
            for (OutlineFolderOrder& order : orders.folders) {
                const FileNode* folder = order.folder.get();
                ready->emplace(folder, std::move(order));
            }
            model_.setSort(sort_, std::move(ready));
            relist();
        },
        // A sort that fails (out of memory) leaves the rows sorted here.
        [this, token = stop.get_token()](std::exception_ptr) {
            if (token.stop_requested()) return;
            sortStop_.reset();
            applySortNow();
        });
    return true;
}

void OutlineTableListing::stopBackgroundSort() {
    if (!sortStop_) return;
    // Stop is requested before the source is dropped, so tokens already held by the callbacks
    // still report stop_requested.
    sortStop_->request_stop();
    sortStop_.reset();
}

// Setting the model's own sort again, with no orders, discards the folder orders it held.
void OutlineTableListing::dropFolderOrders() { model_.setSort(model_.sort()); }

// ---- Scroll position ----

OutlineTableListing::Origin OutlineTableListing::origin() const {
    return {view_.horizontalScrollBar()->value(), view_.verticalScrollBar()->value()};
}

void OutlineTableListing::scrollToStart() {
    view_.scrollToTop();
    view_.horizontalScrollBar()->setValue(0);
}

void OutlineTableListing::restoreOrigin(const Origin& origin) {
    // The layout is brought up to date first, since a scroll bar clamps a value to its current
    // range and the new rows may not have widened it yet.
    view_.layoutNow();
    view_.horizontalScrollBar()->setValue(origin.x);
    view_.verticalScrollBar()->setValue(origin.y);
}

} // namespace plenwick
