/*
 * Exposes the outline table to assistive technologies as a tree. A factory installed once maps
 * each OutlineTableView to an OutlineTreeAccessible, which reports one child per model row. Row
 * items are created only when asked for, registered with Qt and cached by FileNode pointer. A
 * helper QObject watches the model: resets and layout changes drop every item, removed rows drop
 * theirs, and insertions and removals shift the remembered rows of the rest. Each row item finds
 * its current row from a hint, falling back to a lookup by node. It builds its name, description,
 * state, rectangle and actions from the model, the cell delegate and the header.
 */
#include "outline/OutlineAccessible.h"

#include "outline/AtSpiStateChange.h"
#include "outline/OutlineCellDelegate.h"
#include "outline/OutlineColumns.h"
#include "outline/OutlineItemModel.h"
#include "outline/OutlineTableView.h"
#include "scanner/FileNode.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QWidget>

namespace plenwick {

namespace {

QAccessibleInterface* makeOutlineAccessible(const QString& className, QObject* object) {
    // Any other class gets nullptr, which leaves it to Qt.
    if (className != QLatin1String(OutlineTableView::staticMetaObject.className())) return nullptr;
    auto* view = qobject_cast<OutlineTableView*>(object);
    return view ? new OutlineTreeAccessible(view) : nullptr;
}

OutlineItemModel* itemsOf(const OutlineTableView* view) {
    return view ? qobject_cast<OutlineItemModel*>(view->model()) : nullptr;
}

// What a row is, in a word or two: folders must not sound like files.
QString kindText(const FileNode& node) {
    // The kind is checked first; only plain files go on to be told apart by their special type.
    switch (node.kind()) {
    case FileNode::Kind::directory: return QStringLiteral("Folder");
    case FileNode::Kind::package: return QStringLiteral("Package");
    case FileNode::Kind::symlink: return QStringLiteral("Symbolic link");
    case FileNode::Kind::inaccessible: return QStringLiteral("Unreadable folder");
    case FileNode::Kind::file: break;
    }
    switch (node.special()) {
    case FileNode::Special::pipe: return QStringLiteral("Named pipe");
    case FileNode::Special::socket: return QStringLiteral("Socket");
    case FileNode::Special::characterDevice: return QStringLiteral("Character device");
    case FileNode::Special::blockDevice: return QStringLiteral("Block device");
    case FileNode::Special::none: break;
    }
    return QStringLiteral("File");
}

// A column by the name it goes by when read aloud: the share column's header is only
// "%", so it is read as its entry in the header's menu.
QString spokenColumnName(OutlineColumn column) {
    const OutlineColumnInfo& info = outlineColumn(column);
    // An empty menu title falls back to the header title.
    return info.menuTitle.isEmpty() ? info.title : info.menuTitle;
}

} // namespace

void installOutlineAccessibility() {
    // A function-local static runs the installation exactly once, even with concurrent first
    // calls.
    static const bool installed = [] {
        QAccessible::installFactory(&makeOutlineAccessible);
        return true;
    }();
    (void)installed;
}

// ---- The tree ----

OutlineTreeAccessible::OutlineTreeAccessible(OutlineTableView* view)
    : QAccessibleWidget(view, QAccessible::Tree), watcher_(std::make_unique<QObject>()) {
    // Without an OutlineItemModel nothing is watched, and the tree reports no children.
    if (OutlineItemModel* model = itemsOf(view)) {
        // A reset forgets every node, and so does a change of layout (an edit of the
        // tree, which may take any node's row); rows that go take their items with
        // them. A new order or an insertion only moves rows: the items find theirs by
        // node.
        QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, watcher_.get(), [this] { forgetItems(); });
        QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, watcher_.get(), [this] { forgetItems(); });
        // Removed rows' items are dropped before the removal, while their rows still resolve in
        // the model.
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, watcher_.get(),
                         [this](const QModelIndex&, int first, int last) { forgetItems(first, last); });
        // first - last - 1 is minus the count removed. Example: removing rows 3 to 5 shifts the
        // item at row 6 to row 3.
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, watcher_.get(),
                         [this](const QModelIndex&, int first, int last) { shiftItems(first, first - last - 1); });
        // Example: inserting rows 2 to 3 moves every item at row 2 or later down by 2.
        QObject::connect(model, &QAbstractItemModel::rowsInserted, watcher_.get(),
                         [this](const QModelIndex&, int first, int last) { shiftItems(first, last - first + 1); });
        QObject::connect(model, &OutlineItemModel::folderOpenChanged, watcher_.get(),
                         [this](const FileNode* node, bool open) { tellOpenChanged(node, open); });
    }
}

OutlineTreeAccessible::~OutlineTreeAccessible() {
    // Dropping the watcher first disconnects its lambdas, so no model signal reaches this object
    // while its items are deleted.
    watcher_.reset();
    forgetItems();
}

OutlineTableView* OutlineTreeAccessible::view() const { return qobject_cast<OutlineTableView*>(object()); }

int OutlineTreeAccessible::childCount() const {
    const OutlineItemModel* model = itemsOf(view());
    return model ? model->rowCount() : 0;
}

void OutlineTreeAccessible::tellOpenChanged(const FileNode* node, bool open) {
    const OutlineItemModel* model = itemsOf(view());
    if (!model) return;
    const QModelIndex index = model->shownIndexOf(node);
    QAccessibleInterface* item = index.isValid() ? child(index.row()) : nullptr;
    if (!item) return;
    // Both flags are marked as changed, since opening and closing flip both.
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(item, changed);
    QAccessible::updateAccessibility(&event);
    // Qt's own bridge passes neither state on: the item's own signals.
    sendAtSpiStateChange(item, QStringLiteral("expanded"), open);
    sendAtSpiStateChange(item, QStringLiteral("collapsed"), !open);
}

// Items are cached by node, not row, so an item keeps its identity when rows are reordered.
QAccessibleInterface* OutlineTreeAccessible::child(int index) const {
    const OutlineItemModel* model = itemsOf(view());
    if (!model || index < 0 || index >= model->rowCount()) return nullptr;
    const FileNode* node = model->nodeAt(model->index(index, 0));
    if (!node) return nullptr;
    if (const auto found = items_.find(node); found != items_.end())
        return QAccessible::accessibleInterface(found->second);
    auto* item = new OutlineRowAccessible(view(), node, index);
    // Qt's registry owns the registered item; forgetItems releases it through
    // deleteAccessibleInterface.
    items_.emplace(node, QAccessible::registerAccessibleInterface(item));
    return item;
}

int OutlineTreeAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* item = dynamic_cast<const OutlineRowAccessible*>(child);
    // Only items currently in this tree's cache count as its children.
    if (!item || !items_.count(item->node())) return -1;
    return item->row();
}

QAccessibleInterface* OutlineTreeAccessible::childAt(int x, int y) const {
    const OutlineTableView* table = view();
    if (!table) return nullptr;
    // Qt passes screen coordinates, and the view's indexAt wants viewport coordinates.
    const QPoint pos = table->viewport()->mapFromGlobal(QPoint(x, y));
    if (!table->viewport()->rect().contains(pos)) return nullptr;
    const QModelIndex index = table->indexAt(pos);
    return index.isValid() ? child(index.row()) : nullptr;
}

void OutlineTreeAccessible::forgetItems() {
    // The map is emptied before deleting, so nothing reached during a deletion sees ids that are
    // being removed.
    auto items = std::exchange(items_, {});
    for (const auto& [node, id] : items) QAccessible::deleteAccessibleInterface(id);
}

OutlineRowAccessible* OutlineTreeAccessible::item(QAccessible::Id id) {
    // The static_cast holds because items_ only ever stores ids of OutlineRowAccessible items.
    return static_cast<OutlineRowAccessible*>(QAccessible::accessibleInterface(id));
}

void OutlineTreeAccessible::forgetItems(int first, int last) {
    for (auto it = items_.begin(); it != items_.end();) {
        // row() may look the node up in the model when the hint is stale.
        const int row = item(it->second)->row();
        if (row >= first && row <= last) {
            QAccessible::deleteAccessibleInterface(it->second);
            it = items_.erase(it);
        } else {
            ++it;
        }
    }
}

void OutlineTreeAccessible::shiftItems(int from, int by) {
    for (const auto& [node, id] : items_) item(id)->rowMoved(from, by);
}

// ---- A row ----

OutlineRowAccessible::OutlineRowAccessible(OutlineTableView* view, const FileNode* node, int row)
    : view_(view), node_(node), rowHint_(row) {}

int OutlineRowAccessible::row() const {
    const OutlineItemModel* model = itemsOf(view_);
    if (!model) return -1;
    // Where it was last, unless rows moved without word (a new order); then searched.
    if (rowHint_ >= 0 && rowHint_ < model->rowCount() && model->nodeAt(model->index(rowHint_, 0)) == node_)
        return rowHint_;
    // A node no longer shown gets an invalid index, whose row is -1.
    return rowHint_ = model->shownIndexOf(node_).row();
}

bool OutlineRowAccessible::isValid() const { return row() >= 0; }

QWindow* OutlineRowAccessible::window() const {
    return view_ && view_->window() ? view_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* OutlineRowAccessible::parent() const { return QAccessible::queryAccessibleInterface(view_); }

QString OutlineRowAccessible::text(QAccessible::Text t) const {
    const OutlineItemModel* model = itemsOf(view_);
    const int at = row();
    if (!model || at < 0) return {};
    // The name column's logical index, which stays fixed when columns are dragged into a new
    // order.
    const QModelIndex index = model->index(at, logicalIndex(OutlineColumn::name));
    const auto* cells = qobject_cast<const OutlineCellDelegate*>(view_->itemDelegate());
    switch (t) {
    // The delegate's text matches what is drawn on screen; without a delegate the model's display
    // data is used.
    case QAccessible::Name: return cells ? cells->cellText(index) : index.data().toString();
    case QAccessible::Description: {
        // Its kind and level, then each shown column by name, in the order on screen.
        QStringList parts{kindText(*node_)};
        // Levels are spoken from 1, so levelOf 0 reads "level 1".
        if (model->isTree()) parts << QStringLiteral("level %1").arg(model->levelOf(index) + 1);
        if (cells) {
            if (const QString detail = cells->detailText(index); !detail.isEmpty())
                parts << QStringLiteral("in ") + detail;
            const QHeaderView* header = view_->header();
            // Columns are walked in visual order, so values are read in the order the user sees
            // them.
            for (int visual = 0; visual < header->count(); ++visual) {
                const int logical = header->logicalIndex(visual);
                const std::optional<OutlineColumn> column = outlineColumnAt(logical);
                // The name is already the item's Name. Hidden and unknown columns are left out.
                if (!column || *column == OutlineColumn::name || header->isSectionHidden(logical)) continue;
                const QString value = cells->cellText(index.siblingAtColumn(logical));
                if (!value.isEmpty()) parts << spokenColumnName(*column) + QStringLiteral(": ") + value;
            }
            if (const QString collected = cells->collectedText(index); !collected.isEmpty()) parts << collected;
        }
        return parts.join(QStringLiteral(", "));
    }
    default: return {};
    }
}

QRect OutlineRowAccessible::rect() const {
    const int at = row();
    if (!view_ || at < 0) return {};
    // The row's rectangle is clipped to the viewport; a row scrolled out of view yields an empty
    // rectangle.
    const QRect onViewport = view_->rowRect(view_->model()->index(at, 0)).intersected(view_->viewport()->rect());
    if (onViewport.isEmpty()) return {};
    return QRect(view_->viewport()->mapToGlobal(onViewport.topLeft()), onViewport.size());
}

QAccessible::State OutlineRowAccessible::state() const {
    QAccessible::State state;
    const OutlineItemModel* model = itemsOf(view_);
    const int at = row();
    if (!model || at < 0) {
        state.invalid = true;
        return state;
    }
    const QModelIndex index = model->index(at, 0);
    state.selectable = true;
    state.focusable = true;
    if (const QItemSelectionModel* selection = view_->selectionModel()) {
        state.selected = selection->isRowSelected(at, {});
        state.active = view_->currentIndex().row() == at;
        // Focused only when the row is current and the table itself has keyboard focus.
        state.focused = state.active && view_->hasFocus();
    }
    // Only rows that can open report expandable, expanded and collapsed.
    if (model->opens(index)) {
        const bool open = model->isOpen(node_);
        state.expandable = true;
        state.expanded = open;
        state.collapsed = !open;
    }
    // An empty rectangle means the row is scrolled out of view.
    if (rect().isEmpty()) state.offscreen = true;
    return state;
}

void* OutlineRowAccessible::interface_cast(QAccessible::InterfaceType type) {
    // Only the action interface is offered.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList OutlineRowAccessible::actionNames() const {
    const OutlineItemModel* model = itemsOf(view_);
    const int at = row();
    QStringList names;
    // The toggle action is listed only for rows that can open; setting focus is always offered.
    if (model && at >= 0 && model->opens(model->index(at, 0))) names << toggleAction();
    names << setFocusAction();
    return names;
}

void OutlineRowAccessible::doAction(const QString& actionName) {
    const int at = row();
    if (!view_ || at < 0) return;
    const QModelIndex index = view_->model()->index(at, 0);
    if (actionName == toggleAction()) {
        // Toggles by the view's own expanded state, so the view's open and close handling runs as
        // it would for a click.
        if (view_->isExpanded(index)) {
            view_->collapse(index);
        } else {
            view_->expand(index);
        }
    } else if (actionName == setFocusAction()) {
        view_->setCurrentIndex(index);
    }
}

QStringList OutlineRowAccessible::keyBindingsForAction(const QString& actionName) const {
    // Both keys are listed for the one toggle action, "+" to open and "-" to close.
    if (actionName == toggleAction()) return {QStringLiteral("+"), QStringLiteral("-")};
    return {};
}

} // namespace plenwick
