/*
 * Chooses which treemap cells carry the hover and selection outlines and paints them on a
 * see-through widget above the chart. treemapHighlight picks the cells, treemapHighlightPaint
 * turns them into the pixels they touch, and treemapHighlightDirty compares two such paints. The
 * overlay stores the last highlight, its paint and the layout's identity, and refresh repaints
 * only the difference. paintEvent draws from the stored highlight a band at a time.
 */
#include "chartviews/TreemapHighlightOverlay.h"

#include "app/AppState.h"
#include "chartviews/PaintBands.h"
#include "chartviews/TreemapModel.h"

#include <QPainter>
#include <QPaintEvent>

#include <cmath>

namespace plenwick {

TreemapHighlight treemapHighlight(const TreemapLayout* layout, std::optional<std::int32_t> hoverCell,
                                  const FileNode* hovered, const FileNode* selection) {
    TreemapHighlight out;
    // This also keeps treemapCellRect from dividing by zero, and the negated tests reject NaN
    // sizes too.
    if (!layout || layout->empty() || !(layout->size.width > 0) || !(layout->size.height > 0)) return out;
    const std::optional<std::int32_t> sel = selection ? layout->cellIndexOfNode(selection) : std::nullopt;
    std::optional<std::int32_t> hv;
    // A pointer cell counts only inside the layout. A hovered node other than that cell's own is
    // looked up by node, and with no hovered node only a rest cell stays.
    if (hoverCell && *hoverCell >= 0 && static_cast<std::size_t>(*hoverCell) < layout->nodes.size()) {
        const auto h = static_cast<std::size_t>(*hoverCell);
        if (hovered)
            hv = layout->nodes[h].get() == hovered ? hoverCell : layout->cellIndexOfNode(hovered);
        else if (layout->cells[h].restCount > 0)
            hv = hoverCell;
    } else if (hovered) {
        hv = layout->cellIndexOfNode(hovered);
    }
    // Cell 0 is never outlined, and a hover on the selected cell gives way to the selection.
    if (hv && *hv != 0 && hv != sel) out.hover = hv;
    if (sel && *sel != 0) out.selection = sel;
    return out;
}

QRectF treemapCellRect(const TreemapLayout& layout, std::int32_t cell, QSizeF canvas) {
    const double sx = canvas.width() / layout.size.width, sy = canvas.height() / layout.size.height;
    const TreemapRect& r = layout.cells[static_cast<std::size_t>(cell)].rect;
    return {r.x0 * sx, r.y0 * sy, (r.x1 - r.x0) * sx, (r.y1 - r.y0) * sy};
}

TreemapHighlightOverlay::TreemapHighlightOverlay(AppState& state, TreemapModel& model, QWidget* parent)
    : QWidget(parent), state_(state), model_(model) {
    // No pointer, focus or background, so the chart shows through.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    connect(&model_, &TreemapModel::layoutChanged, this, &TreemapHighlightOverlay::refresh);
    connect(&model_, &TreemapModel::hoverCellChanged, this, &TreemapHighlightOverlay::refresh);
    connect(&state_, &AppState::changed, this, [this](quint64 fields) {
        using F = AppState::Field;
        if (fields & (AppState::bit(F::selection) | AppState::bit(F::hovered))) refresh();
    });
}

TreemapHighlightPaint treemapHighlightPaint(const TreemapLayout* layout, const TreemapHighlight& highlight,
                                            QSizeF canvas) {
    TreemapHighlightPaint paint;
    if (!layout) return paint;
    for (const std::optional<std::int32_t>& cell : {highlight.hover, highlight.selection}) {
        if (!cell) continue;
        const QRectF r = treemapCellRect(*layout, *cell, canvas);
        // The selection's outline reaches 3.25 pixels into its cell.
        QRegion frame(r.adjusted(-2, -2, 2, 2).toAlignedRect());
        const QRect inside(QPoint(static_cast<int>(std::ceil(r.left() + 4)), static_cast<int>(std::ceil(r.top() + 4))),
                           QPoint(static_cast<int>(std::floor(r.right() - 4)) - 1,
                                  static_cast<int>(std::floor(r.bottom() - 4)) - 1));
        // A cell 8 pixels wide or less has no inside, so its frame stays solid.
        if (inside.isValid()) frame -= QRegion(inside);
        paint.edges += frame;
        if (cell == highlight.hover) paint.wash = r.toAlignedRect();
    }
    return paint;
}

QRegion treemapHighlightDirty(const TreemapHighlightPaint& before, const TreemapHighlightPaint& after) {
    // A wash present in both cancels in the xor: moving into a nested cell repaints the ring
    // between the two rectangles, plus both frames.
    return QRegion(before.wash).xored(QRegion(after.wash)) + before.edges + after.edges;
}

void TreemapHighlightOverlay::refresh() {
    const TreemapLayout* layout = model_.layout().get();
    const TreemapHighlight next =
        treemapHighlight(layout, model_.hoverCell(), state_.hovered().get(), state_.selection().get());
    // A new layout repaints even when the indices are equal, because the same indices may name
    // other cells there.
    if (next == highlight_ && layout == shownLayout_) return;
    highlight_ = next;
    shownLayout_ = layout;
    TreemapHighlightPaint now = treemapHighlightPaint(layout, highlight_, size());
    const QRegion dirty = treemapHighlightDirty(shown_, now);
    shown_ = std::move(now);
    if (!dirty.isEmpty()) update(dirty);
}

void TreemapHighlightOverlay::resizeEvent(QResizeEvent*) {
    // A resize moves every cell, so the paint is rebuilt and the whole layer is repainted.
    shown_ = treemapHighlightPaint(model_.layout().get(), highlight_, size());
    update();
}

void TreemapHighlightOverlay::paintEvent(QPaintEvent* event) {
    const TreemapLayout* layout = model_.layout().get();
    if (!layout || (!highlight_.hover && !highlight_.selection)) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    std::optional<QRectF> hover, whole;
    // Inset by half a pixel so that the 1-pixel pen lands on whole pixels.
    if (highlight_.hover) hover = treemapCellRect(*layout, *highlight_.hover, size()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (highlight_.selection) whole = treemapCellRect(*layout, *highlight_.selection, size());
    // A band at a time: the outlines of a cell as large as the chart are thin but tall.
    for (const QRect& band : paintBands(event->region())) {
        p.setClipRect(band);
        if (hover) {
            // The wash on whole pixels (its edge lies under the outline): a plain fill.
            p.fillRect(hover->toAlignedRect(), QColor::fromRgbF(1, 1, 1, 0.16f));
            p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.95f), 1));
            p.drawRect(*hover);
        }
        if (whole) {
            // A dark 3-pixel stroke is centred 1.5 in (covering 0 to 3) and a white 1.5-pixel
            // stroke is centred 2.5 in. A cell too small for the inset takes the white stroke on
            // its own edge.
            const QRectF dark = whole->adjusted(1.5, 1.5, -1.5, -1.5);
            const QRectF light = whole->adjusted(2.5, 2.5, -2.5, -2.5);
            if (dark.width() > 0 && dark.height() > 0) {
                p.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.7f), 3));
                p.drawRect(dark);
            }
            p.setPen(QPen(Qt::white, 1.5));
            p.drawRect(light.width() > 0 && light.height() > 0 ? light : *whole);
        }
    }
}

} // namespace plenwick
