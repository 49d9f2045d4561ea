#include "outline/OutlineTableView.h"

#include "outline/OutlineColumns.h"
#include "outline/OutlineItemModel.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace plenwick {

OutlineTableView::OutlineTableView(QWidget* parent) : QTableView(parent) {
    setMouseTracking(true);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    // One row height for every row: the rows' places are then one array of the
    // vertical header, however many rows a folder opens.
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // The column header of a tree: columns move, but the first one stays first; the
    // last one fills what is left.
    QHeaderView* columns = horizontalHeader();
    columns->setSectionsMovable(true);
    columns->setFirstSectionMovable(false);
    columns->setStretchLastSection(true);
    columns->setHighlightSections(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The list also scrolls while the state tells its views of a change (a reveal, a
    // reload): the row under the mouse is reported once the event loop turns, never
    // from inside that, and once for a burst of scrolls.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (rehoverQueued_) return;
        rehoverQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            rehoverQueued_ = false;
            rehoverUnderMouse();
        });
    });
}

void OutlineTableView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    if (model) connect(model, &QAbstractItemModel::modelReset, this, &OutlineTableView::takeRowHeight);
    // Rows that show other nodes in a new order are news to assistive technologies,
    // as a change of layout would be.
    if (auto* rows = qobject_cast<OutlineItemModel*>(model))
        connect(rows, &OutlineItemModel::rowsReordered, this, [this] {
            if (!QAccessible::isActive()) return;
            QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
            QAccessible::updateAccessibility(&event);
        });
    takeRowHeight();
}

void OutlineTableView::takeRowHeight() {
    const int height = itemDelegate()->sizeHint(QStyleOptionViewItem(), QModelIndex()).height();
    if (height > 0 && height != verticalHeader()->defaultSectionSize()) verticalHeader()->setDefaultSectionSize(height);
}

OutlineItemModel* OutlineTableView::items() const { return qobject_cast<OutlineItemModel*>(model()); }

FileNode* OutlineTableView::nodeAt(const QPoint& viewportPos) const {
    const OutlineItemModel* rows = items();
    return rows ? rows->nodeAt(indexAt(viewportPos)) : nullptr;
}

FileNode* OutlineTableView::selectedNode() const {
    const OutlineItemModel* rows = items();
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedRows(0) : QModelIndexList();
    return rows && !selected.isEmpty() ? rows->nodeAt(selected.front()) : nullptr;
}

// ---- Open folders ----

bool OutlineTableView::isExpanded(const QModelIndex& index) const {
    const OutlineItemModel* rows = items();
    const FileNode* node = rows ? rows->nodeAt(index) : nullptr;
    return node && rows->isOpen(node);
}

void OutlineTableView::expand(const QModelIndex& index) {
    if (OutlineItemModel* rows = items()) rows->setOpen(rows->nodeAt(index), true);
}

void OutlineTableView::collapse(const QModelIndex& index) {
    if (OutlineItemModel* rows = items()) rows->setOpen(rows->nodeAt(index), false);
}

void OutlineTableView::setIndentation(int width) {
    indentation_ = std::max(0, width);
    viewport()->update();
}

int OutlineTableView::nameRoom() const {
    return outlineNameRoom(columnWidth(logicalIndex(OutlineColumn::name)), indentation_);
}

int OutlineTableView::nameOffset(const QModelIndex& index) const {
    const OutlineItemModel* rows = items();
    if (!rows || !rows->isTree()) return 0;
    // A row of the tree is indented a level more than its depth, for the triangles of
    // the top level. The rows keep the room of a name; when the deepest listed row
    // would have less, every level narrows alike so that each still shows its depth.
    const int width = columnWidth(logicalIndex(OutlineColumn::name));
    return outlineNameIndent(rows->levelOf(index) + 1, rows->deepestLevel() + 1, indentation_,
                             std::max(0, width - nameRoom()));
}

QRect OutlineTableView::disclosureRect(const QModelIndex& index) const {
    const OutlineItemModel* rows = items();
    if (!rows || !rows->opens(index)) return {};
    const int column = logicalIndex(OutlineColumn::name);
    // Just before the row's name.
    const int x = nameOffset(index) - indentation_;
    if (x < 0 || isColumnHidden(column)) return {};
    return QRect(columnViewportPosition(column) + x, rowViewportPosition(index.row()), indentation_,
                 rowHeight(index.row()));
}

QRect OutlineTableView::visualRect(const QModelIndex& index) const {
    QRect cell = QTableView::visualRect(index);
    if (index.isValid() && index.column() == logicalIndex(OutlineColumn::name) && !cell.isEmpty())
        cell.setLeft(cell.left() + nameOffset(index));
    return cell;
}

// ---- Hover ----

void OutlineTableView::setHoverNode(const FileNode* node) {
    if (hoverNode_ == node) return;
    const OutlineItemModel* rows = items();
    auto repaintRowOf = [&](const FileNode* n) {
        if (!n || !rows) return;
        const QRect rect = rowRect(rows->shownIndexOf(n));
        if (!rect.isEmpty()) viewport()->update(rect);
    };
    repaintRowOf(hoverNode_);
    hoverNode_ = node;
    repaintRowOf(hoverNode_);
}

QRect OutlineTableView::rowRect(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    return QRect(0, rowViewportPosition(index.row()), viewport()->width(), rowHeight(index.row()));
}

void OutlineTableView::rehoverUnderMouse() {
    if (!window() || !window()->isActiveWindow()) return;
    const QPoint pos = viewport()->mapFromGlobal(QCursor::pos());
    if (!viewport()->rect().contains(pos)) return;
    emit rowHovered(nodeAt(pos));
}

void OutlineTableView::paintEvent(QPaintEvent* event) {
    // The hover highlight goes under the cells, which draw no background of their own
    // unless selected.
    const OutlineItemModel* rows = items();
    const QModelIndex hovered = hoverNode_ && rows ? rows->shownIndexOf(hoverNode_) : QModelIndex();
    if (hovered.isValid() && !selectionModel()->isRowSelected(hovered.row(), {})) {
        const QRect row = rowRect(hovered);
        QPainter painter(viewport());
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.07);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(row).adjusted(10, 0, -10, 0), 5, 5);
    }
    QTableView::paintEvent(event);
}

// ---- Layout and scrolling ----

void OutlineTableView::layoutNow() {
    executeDelayedItemsLayout();
    updateGeometries();
}

void OutlineTableView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QScrollBar* sideways = horizontalScrollBar();
    const int x = sideways->value();
    QTableView::scrollTo(index, hint);
    sideways->setValue(x);
}

void OutlineTableView::keyboardSearch(const QString& search) {
    // Type-select goes by the name column, whatever column holds the current cell.
    const QModelIndex current = currentIndex();
    const int name = logicalIndex(OutlineColumn::name);
    if (current.isValid() && current.column() != name)
        selectionModel()->setCurrentIndex(current.siblingAtColumn(name), QItemSelectionModel::NoUpdate);
    QTableView::keyboardSearch(search);
}

// ---- Input ----

void OutlineTableView::mouseMoveEvent(QMouseEvent* event) {
    QTableView::mouseMoveEvent(event);
    if (window() && window()->isActiveWindow()) emit rowHovered(nodeAt(event->position().toPoint()));
}

void OutlineTableView::mousePressEvent(QMouseEvent* event) {
    // A right click opens the menu of the clicked row without selecting it.
    if (event->button() == Qt::RightButton) return;
    // A click on a triangle opens or closes its folder, and selects nothing.
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (event->button() == Qt::LeftButton && disclosureRect(index).contains(pos)) {
        if (isExpanded(index)) {
            collapse(index);
        } else {
            expand(index);
        }
        return;
    }
    QTableView::mousePressEvent(event);
}

void OutlineTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second click on a triangle is another click on it, not a double click.
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && disclosureRect(indexAt(pos)).contains(pos)) {
        mousePressEvent(event);
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void OutlineTableView::leaveEvent(QEvent* event) {
    QTableView::leaveEvent(event);
    emit rowHovered(nullptr);
}

void OutlineTableView::keyPressEvent(QKeyEvent* event) {
    // Keys move among all the rows, also those of a folder just opened still coming.
    if (OutlineItemModel* rows = items()) rows->finishInsertingRows();
    const bool wasAccepted = event->isAccepted();
    event->ignore();
    emit keyPressed(event);
    if (event->isAccepted()) return;
    event->setAccepted(wasAccepted);
    // Plus and minus open and close the current row, as in any tree: the keypad's, and
    // the main keyboard's, where plus is Shift and "=" (reported as either key).
    const QModelIndex current = currentIndex();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool shifted = modifiers & Qt::ShiftModifier;
    const bool plus = event->key() == Qt::Key_Plus || (event->key() == Qt::Key_Equal && shifted);
    const bool minus = event->key() == Qt::Key_Minus && !shifted;
    if (current.isValid() && (plus || minus) && !(modifiers & ~(Qt::KeypadModifier | Qt::ShiftModifier))) {
        if (plus) {
            expand(current);
        } else {
            collapse(current);
        }
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

QModelIndex OutlineTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    const OutlineItemModel* rows = items();
    // Home and End go to the first and last row, as in any list, not along the row.
    if (action == MoveHome || action == MoveEnd) {
        const QModelIndex row = QTableView::moveCursor(action, modifiers | Qt::ControlModifier);
        return current.isValid() && row.isValid() ? row.siblingAtColumn(current.column()) : row;
    }
    if (!current.isValid() || !rows || (action != MoveLeft && action != MoveRight))
        return QTableView::moveCursor(action, modifiers);
    // Left closes an open row, else goes to its parent; Right opens a closed one, else
    // goes to its first child. Neither moves between columns.
    if (action == MoveLeft) {
        if (isExpanded(current)) {
            collapse(current);
            return current;
        }
        const FileNode* node = rows->nodeAt(current);
        const QModelIndex parent = rows->isTree() && node && node != rows->treeRoot().get() && node->parent()
                                       ? rows->indexOf(node->parent())
                                       : QModelIndex();
        return parent.isValid() ? parent.siblingAtColumn(current.column()) : current;
    }
    if (!rows->opens(current)) return current;
    if (!isExpanded(current)) {
        expand(current);
        return current;
    }
    const QModelIndex next = current.siblingAtRow(current.row() + 1);
    return next.isValid() && rows->levelOf(next) > rows->levelOf(current) ? next : current;
}

void OutlineTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The table's own event names a cell by the table's count of cells and headers.
    if (QAccessible::isActive() && current.isValid() && current.row() != previous.row()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::currentChanged(current, previous);
}

void OutlineTableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    if (QAccessible::isActive()) {
        auto tell = [this](const QItemSelection& rows, QAccessible::Event type) {
            for (const QItemSelectionRange& range : rows) {
                // One event for a row, not one for each of its cells.
                if (range.left() != 0) continue;
                for (int row = range.top(); row <= range.bottom(); ++row) {
                    QAccessibleEvent event(this, type);
                    event.setChild(row);
                    QAccessible::updateAccessibility(&event);
                }
            }
        };
        tell(deselected, QAccessible::SelectionRemove);
        tell(selected, QAccessible::SelectionAdd);
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

void OutlineTableView::contextMenuEvent(QContextMenuEvent* event) {
    emit contextMenuRequested(nodeAt(event->pos()), event->globalPos());
}

void OutlineTableView::startDrag(Qt::DropActions) {
    emit dragStarted();
}

void OutlineTableView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    noteViewportWidth();
}

void OutlineTableView::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    noteViewportWidth();
}

void OutlineTableView::noteViewportWidth() {
    const int width = viewport()->width();
    if (width == lastViewportWidth_ || !isVisible()) return;
    lastViewportWidth_ = width;
    emit viewportResized();
}

} // namespace plenwick
