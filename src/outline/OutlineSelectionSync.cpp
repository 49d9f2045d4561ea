/*
 * Keeps the table's selection, current row, open folders, scroll position and hover highlight in
 * step with the app state's selection, focus and hover, and passes selections made in the table
 * back to the state. update records what is still unshown and syncs at once, or, for a tree whose
 * content did not switch, on a zero-time timer. sync selects and centres the selection, then
 * reveals the focus by opening the folders above it. isSyncing_ covers the changes made here, so
 * tableSelectionChanged does not echo them back into the state, and told_.selecting marks a
 * selection the table itself started, so update does not show it again.
 */
#include "outline/OutlineSelectionSync.h"

#include "app/AppState.h"
#include "outline/OutlineItemModel.h"
#include "outline/OutlineTableListing.h"
#include "outline/OutlineTableView.h"
#include "runtime/AfterNotifying.h"

#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>

namespace plenwick {

// The ancestors of `node` from the root down to its parent, stopping at `root`; empty when `node`
// is the root. For root R holding A holding N, the walk pushes A then R and is reversed to R, A,
// the outermost-first order that the model's open expects.
std::vector<const FileNode*> listedAncestors(const FileNode* node, const FileNode* root) {
    std::vector<const FileNode*> ancestors;
    if (node != root)
        for (const FileNode* a = node->parent(); a; a = a->parent()) {
            ancestors.push_back(a);
            if (a == root) break;
        }
    std::reverse(ancestors.begin(), ancestors.end());
    return ancestors;
}

OutlineSelectionSync::OutlineSelectionSync(AppState& state, OutlineTableView& view, OutlineItemModel& model,
                                           OutlineTableListing& listing)
    : state_(state), view_(view), model_(model), listing_(listing) {}

// ---- Selection and focus ----

bool OutlineSelectionSync::update(bool switched, bool newTree, bool selectionChanged, bool focusChanged) {
    // A switch of content leaves the selection unshown and forgets the hover last told, so the
    // next hover is passed on even for the same node.
    if (switched) {
        unshown_.selection = true;
        told_.hover.reset();
    }
    if (newTree) unshown_.focus = true;
    // A selection the table started is already on screen.
    if (selectionChanged && !told_.selecting) unshown_.selection = true;
    if (focusChanged) unshown_.focus = true;
    // Nothing is done without content, without a change that triggers a sync, or with nothing left
    // unshown.
    if (!listing_.content() || !(switched || selectionChanged || focusChanged) ||
        !(unshown_.selection || unshown_.focus))
        return false;
    // One timer at a time: any number of updates before it fires end in a single sync.
    if (!switched && listing_.showsTree()) {
        if (!isSyncScheduled_) {
            isSyncScheduled_ = true;
            QTimer::singleShot(0, this, &OutlineSelectionSync::deferredSync);
        }
        return false;
    }
    return sync();
}

void OutlineSelectionSync::clear() {
    pendingCentre_.reset();
    view_.setHoverNode(nullptr);
    unshown_ = {};
    told_.hover.reset();
}

void OutlineSelectionSync::deferredSync() {
    isSyncScheduled_ = false;
    const OutlineTree* tree = listing_.tree();
    // The sync is dropped when the listed tree is no longer the state's root.
    if (!tree || state_.root() != tree->root) return;
    if (sync()) view_.viewport()->update();
    // The rows moved: the highlight is drawn afresh.
    view_.setHoverNode(nullptr);
    showHover();
}

bool OutlineSelectionSync::sync() {
    bool mayCentreFocus = true;
    if (unshown_.selection) {
        selectAndCenter(state_.selection(), true);
        // With a selection, that row was just centred, so the focus is revealed without centring;
        // only with no selection may the focus be centred.
        mayCentreFocus = !state_.selection();
    }
    if (!unshown_.focus) return false;
    unshown_.focus = false;
    const NodeRef& focus = state_.focus();
    if (focus && listing_.showsTree()) revealNode(focus.get(), true, mayCentreFocus);
    return true;
}

void OutlineSelectionSync::showSelectionAfterReload() { selectAndCenter(state_.selection(), false); }

void OutlineSelectionSync::selectAndCenter(const NodeRef& node, bool scroll) {
    unshown_.selection = false;
    QItemSelectionModel* selection = view_.selectionModel();
    if (!node) {
        // isSyncing_ is set for the scope and restored after it, so tableSelectionChanged ignores
        // these changes.
        QScopedValueRollback syncing(isSyncing_, true);
        selection->clearSelection();
        return;
    }
    const bool tree = listing_.showsTree();
    if (tree) revealNode(node.get(), false, false);
    // In a tree, a node outside the loaded tree gets no row and the selection is cleared.
    const QModelIndex index = tree && !listing_.inLoadedTree(node.get()) ? QModelIndex() : model_.indexOf(node.get());
    // Centred before it becomes current, which would scroll it just into view.
    if (scroll && index.isValid()) centreIfHidden(index);
    {
        QScopedValueRollback syncing(isSyncing_, true);
        if (!index.isValid()) {
            selection->clearSelection();
        } else {
            selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            // NoUpdate makes the row current without touching the selection just set.
            selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        }
    }
}

void OutlineSelectionSync::revealNode(const FileNode* node, bool expandItself, bool centre) {
    const OutlineTree* tree = listing_.tree();
    if (!tree || !listing_.inLoadedTree(node)) return;
    std::vector<const FileNode*> toOpen = listedAncestors(node, tree->root.get());
    if (expandItself && node->isContainer()) toOpen.push_back(node);
    {
        QScopedValueRollback syncing(isSyncing_, true);
        model_.open(toOpen);
    }
    if (centre) {
        const QModelIndex index = model_.indexOf(node);
        if (index.isValid()) centreIfHidden(index);
    }
}

void OutlineSelectionSync::centreIfHidden(const QModelIndex& index) {
    // Before the table is on screen its size is not yet its own (a row may not even
    // fit): the row is centred once it is shown.
    if (!view_.isVisible()) {
        // The node is held and centred by centrePending once the table is shown.
        pendingCentre_ = retainNode(model_.nodeAt(index));
        return;
    }
    pendingCentre_.reset();
    // The layout is brought up to date first, so rowRect gives the row where it now lies.
    view_.layoutNow();
    const QRect row = view_.rowRect(index);
    if (row.isEmpty()) return;
    const QRect visible = view_.viewport()->rect();
    // A row wholly in view is left where it is.
    if (row.top() >= visible.top() && row.bottom() <= visible.bottom()) return;
    view_.scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void OutlineSelectionSync::centrePending() {
    // The pending node is taken out first, so a table still hidden stores it again in
    // centreIfHidden.
    NodeRef node = std::move(pendingCentre_);
    pendingCentre_.reset();
    if (!node) return;
    const QModelIndex index =
        listing_.inLoadedTree(node.get()) || listing_.flatList() ? model_.indexOf(node.get()) : QModelIndex();
    if (index.isValid()) centreIfHidden(index);
}

void OutlineSelectionSync::tableSelectionChanged() {
    // Changes made by this class, or while the listing changes rows, are not passed on.
    if (isSyncing_ || listing_.isChangingRows()) return;
    NodeRef node = retainNode(view_.selectedNode());
    unshown_.selection = false;
    if (state_.selection() == node) return;
    // Set while the state is told, so the update that follows does not mark the selection unshown.
    QScopedValueRollback selecting(told_.selecting, true);
    state_.select(std::move(node));
}

// ---- Hover ----

const FileNode* OutlineSelectionSync::hoverRowItem(const FileNode* node) {
    // The row that stands for a hovered node: in a tree its outermost closed ancestor, whose row
    // hides it, else its own; nothing outside the loaded tree; in a flat list, as the listing
    // finds it.
    if (!node) return nullptr;
    if (const OutlineTree* tree = listing_.tree()) {
        if (!listing_.inLoadedTree(node)) return nullptr;
        for (const FileNode* a : listedAncestors(node, tree->root.get()))
            if (!model_.isOpen(a)) return a;
        return node;
    }
    return listing_.listedSelfOrAncestor(node);
}

void OutlineSelectionSync::showHover() { view_.setHoverNode(hoverRowItem(state_.hovered().get())); }

void OutlineSelectionSync::rowHovered(FileNode* node) {
    NodeRef hovered = retainNode(node);
    // Hovering the same node again tells the state nothing.
    if (hovered == told_.hover) return;
    told_.hover = hovered;
    // The state is told through callAfterNotifying and set only if it holds another hover by then.
    callAfterNotifying(this, [this, hovered = std::move(hovered)] {
        if (state_.hovered() != hovered) state_.setHovered(hovered);
    });
}

} // namespace plenwick
