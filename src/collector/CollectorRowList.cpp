/*
 * A scrolling list of equal-height rows, one per node, drawn straight onto the viewport; each
 * row's painting, help text and remove button come from the caller's RowMaker. Rows are made
 * lazily, only when painted or queried, and cached by index until setRows replaces them. Scroll
 * position, padding and row height map indices to rectangles and points back to indices. It tracks
 * the hovered and pressed rows and reports enters, leaves, clicks, remove clicks and context menus
 * as signals carrying the node rather than the index.
 */
#include "collector/CollectorRowList.h"

#include "shell/FileIconCache.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace plenwick {

CollectorRowList::CollectorRowList(int rowHeight, int padding, QWidget* parent)
    : QAbstractScrollArea(parent), rowHeight_(rowHeight), padding_(padding) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(rowHeight_ / 2);
    installCollectorAccessibleFactory();
    // Repaints when an icon arrives only if a row in view shows a node with that path.
    whenIconReady(
        *this,
        [this](const std::string& path) {
            const auto [first, end] = rowsInView();
            for (std::size_t i = first; i < end; ++i)
                if (nodes_[i] && nodes_[i]->url() == path) return true;
            return false;
        },
        [this] { viewport()->update(); });
}

void CollectorRowList::setRows(std::vector<NodeRef> nodes, RowMaker make) {
    const NodeRef keep = hoveredNode_;
    nodes_ = std::move(nodes);
    make_ = std::move(make);
    made_.clear();
    hovered_ = -1;
    // The hovered row is found again by node identity, so hover follows a node that moved to
    // another index in the new list.
    for (std::size_t i = 0; keep && i < nodes_.size(); ++i)
        if (nodes_[i] == keep) hovered_ = static_cast<int>(i);
    if (hovered_ < 0 && hoveredNode_) {
        // The row under the pointer went. Rows are set from observers of the state: its
        // leave is told once the notification is over.
        QMetaObject::invokeMethod(
            this, [this, left = std::exchange(hoveredNode_, NodeRef())] { emit rowLeft(left); }, Qt::QueuedConnection);
    }
    // A press made before the rows changed cannot complete a click on whatever now sits at that
    // index.
    pressed_ = -1;
    updateScrollRange();
    viewport()->update();
}

const CollectorRowList::Row& CollectorRowList::row(std::size_t index) const {
    const auto it = made_.find(index);
    if (it != made_.end()) return it->second;
    // Counted each time a row is made; with no maker the row is still made, carrying only its
    // node.
    ++rowsMade_;
    Row made = make_ ? make_(nodes_[index]) : Row{};
    made.node = nodes_[index];
    return made_.emplace(index, std::move(made)).first->second;
}

std::pair<std::size_t, std::size_t> CollectorRowList::rowsInView() const {
    // Rows start `padding_` below the content top. Example: row height 20, padding 4, scroll 50,
    // viewport 100 give top 46, first row 2, and end 146/20+1 = 8, both clamped to the node count.
    const int top = verticalScrollBar()->value() - padding_;
    const auto first = static_cast<std::size_t>(std::max(0, top / rowHeight_));
    const auto end = static_cast<std::size_t>(std::max(0, (top + viewport()->height()) / rowHeight_ + 1));
    return {std::min(first, nodes_.size()), std::min(end, nodes_.size())};
}

void CollectorRowList::updateScrollRange() {
    const int content = static_cast<int>(nodes_.size()) * rowHeight_ + 2 * padding_;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
}

QRectF CollectorRowList::rowRect(std::size_t index) const {
    const qreal top = padding_ + static_cast<qreal>(index) * rowHeight_ - verticalScrollBar()->value();
    return {0, top, static_cast<qreal>(viewport()->width()), static_cast<qreal>(rowHeight_)};
}

int CollectorRowList::rowAt(QPointF point) const {
    const qreal y = point.y() + verticalScrollBar()->value() - padding_;
    // Points above the first row or outside the width hit nothing, and below the last row the
    // index reaches the count and also gives -1.
    if (y < 0 || point.x() < 0 || point.x() >= viewport()->width()) return -1;
    const auto index = static_cast<std::size_t>(y / rowHeight_);
    return index < nodes_.size() ? static_cast<int>(index) : -1;
}

int CollectorRowList::removeButtonCount() const {
    // Reports either every row as having a remove button or none, judged by whether the first
    // row's maker gives a remove rectangle.
    return !nodes_.empty() && row(0).removeRect ? static_cast<int>(nodes_.size()) : 0;
}

QString CollectorRowList::removeButtonName(int index) const { return row(static_cast<std::size_t>(index)).removeName; }

QRect CollectorRowList::removeButtonRect(int index) const {
    // The remove rectangle comes in viewport coordinates; shifting by the viewport's position puts
    // it in the list widget's own coordinates.
    const QRectF inViewport = row(static_cast<std::size_t>(index)).removeRect(rowRect(static_cast<std::size_t>(index)));
    return inViewport.translated(viewport()->pos()).toAlignedRect();
}

void CollectorRowList::pressRemoveButton(int index) {
    const NodeRef node = nodes_[static_cast<std::size_t>(index)]; // the rows may be replaced by what follows
    emit removeClicked(node);
}

bool CollectorRowList::onRemove(int row, QPointF point) const {
    if (row < 0) return false;
    const Row& made = this->row(static_cast<std::size_t>(row));
    return made.removeRect && made.removeRect(rowRect(row)).contains(point);
}

void CollectorRowList::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const auto [first, end] = rowsInView();
    for (std::size_t i = first; i < end; ++i) {
        const QRectF rect = rowRect(i);
        if (rect.top() > viewport()->height()) break;
        if (const Row& made = row(i); made.paint) made.paint(painter, rect, static_cast<int>(i) == hovered_);
    }
}

void CollectorRowList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void CollectorRowList::scrollContentsBy(int, int) { viewport()->update(); }

void CollectorRowList::hoverAt(QPointF point) {
    const int index = rowAt(point);
    if (index == hovered_) return;
    const NodeRef left = hoveredNode_;
    hovered_ = index;
    hoveredNode_ = index >= 0 ? nodes_[index] : NodeRef();
    // The new row's enter is emitted before the old row's leave.
    if (hoveredNode_) emit rowEntered(hoveredNode_);
    if (left) emit rowLeft(left);
    viewport()->update();
}

void CollectorRowList::releaseHover() {
    const NodeRef left = std::move(hoveredNode_);
    hoveredNode_.reset();
    hovered_ = -1;
    if (left) emit rowLeft(left);
    viewport()->update();
}

void CollectorRowList::mouseMoveEvent(QMouseEvent* event) { hoverAt(event->position()); }

void CollectorRowList::mousePressEvent(QMouseEvent* event) {
    // Only a left press records a row, and whether it landed on the remove button is kept so the
    // release must match it.
    pressed_ = event->button() == Qt::LeftButton ? rowAt(event->position()) : -1;
    pressedOnRemove_ = onRemove(pressed_, event->position());
}

void CollectorRowList::mouseReleaseEvent(QMouseEvent* event) {
    const int index = rowAt(event->position());
    const bool remove = onRemove(index, event->position());
    // A click needs a left release on the pressed row and on the same part of it, button or body;
    // pressing the remove button and releasing on the body does nothing.
    const bool click = event->button() == Qt::LeftButton && index >= 0 && index == pressed_ && remove == pressedOnRemove_;
    pressed_ = -1;
    if (!click) return;
    const NodeRef node = nodes_[index]; // the rows may be replaced by what follows
    if (remove)
        emit removeClicked(node);
    else
        emit rowClicked(node);
}

void CollectorRowList::leaveEvent(QEvent* event) {
    QAbstractScrollArea::leaveEvent(event);
    releaseHover();
}

void CollectorRowList::hideEvent(QHideEvent* event) {
    QAbstractScrollArea::hideEvent(event);
    releaseHover();
}

void CollectorRowList::contextMenuEvent(QContextMenuEvent* event) {
    const int index = rowAt(event->pos());
    if (index >= 0) emit contextMenuRequested(nodes_[index], event->globalPos());
}

bool CollectorRowList::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave) releaseHover();
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = rowAt(help->pos());
        // Outside any row the tooltip is hidden and the event is still consumed.
        if (index < 0) {
            QToolTip::hideText();
            return true;
        }
        const bool remove = onRemove(index, help->pos());
        const QString text = remove ? QStringLiteral("Remove from Collector") : row(index).help;
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport(), rowRect(index).toAlignedRect());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace plenwick
