/*
 * Builds a treemap breadth first and in slices. addRoot makes cell 0, then runSlice moves a cursor
 * through the cells in the order they were created. Each pending cell is expanded, and expand
 * appends the children behind the cursor, so the walk can stop and resume between slices. Each
 * cell gets its colour once: when it is made, or when its pending expansion is refused or fails.
 * topIndex_ records which child of the anchor a cell lies under, for folder colouring. takeLayout
 * moves the cells and nodes out.
 */
#include "charts/TreemapLayoutEngine.h"

#include "base/SaturatingSize.h"
#include "charts/SharedOutSize.h"
#include "charts/TreemapSquarify.h"

#include <algorithm>
#include <limits>

namespace plenwick {

namespace {

// Matches the size of folderColors_; anchor children past this index share the first 24 slots'
// colours.
constexpr std::size_t folderPaletteLength = 24; // the state's folder palette repeats after this

// Perceived brightness using the Rec. 601 weights.
double luma(const RGB& c) noexcept { return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue; }

} // namespace

RGB TreemapLayoutEngine::dimmedColor(const RGB& c) noexcept {
    // The colour is mostly replaced by a darkened grey of its own luma. Pure red has luma 0.299,
    // so l ≈ 0.34 and the result is about (0.33, 0.22, 0.22).
    const double l = luma(c) * 0.3 + 0.25;
    return {(0.85 * l + 0.15 * c.red) * 0.75, (0.85 * l + 0.15 * c.green) * 0.75, (0.85 * l + 0.15 * c.blue) * 0.75};
}

const FileNode* TreemapLayoutEngine::representative(const FileNode* node) noexcept {
    // Follows the first child while it is non-empty; that is the largest child, since children are
    // sorted by size.
    while (node->isContainer() && node->childCount() > 0 && node->children()[0]->size() >= 1)
        node = node->children()[0].get();
    return node;
}

TreemapLayoutEngine::Builder::Builder(NodeRef focus, const ChartState& state, Options options)
    : focus_(std::move(focus)), state_(state), options_(options), colorMode_(state.colorMode()),
      filterActive_(state.typeFilter().has_value()) {
    // The anchor colours only what lies below the focus.
    for (const FileNode* a = state.folderColoringAnchor(); a; a = a->parent()) {
        if (a == focus_.get()) {
            anchor_ = state.folderColoringAnchor();
            break;
        }
    }
    focusCollected_ = state.isCollectedOrInside(focus_.get());
}

void TreemapLayoutEngine::Builder::addCell(const TreemapRect& rect, std::int32_t parent, std::int32_t depth,
                                           std::int32_t restCount, NodeRef node, std::int32_t topIndex,
                                           bool collected) {
    TreemapCell cell;
    cell.rect = rect;
    cell.parent = parent;
    cell.depth = depth;
    cell.restCount = restCount;
    cell.collected = collected;
    cells_.push_back(cell);
    nodes_.push_back(std::move(node));
    topIndex_.push_back(topIndex);
    pending_.push_back(false);
}

void TreemapLayoutEngine::Builder::addRoot(double width, double height) {
    addCell({0, 0, width, height}, -1, 0, 0, focus_, -1, focusCollected_ || state_.isCollected(focus_.get()));
    // Only a container large enough on both sides waits to be divided; anything else is coloured
    // now.
    if (options_.minSubdivideSide <= width && options_.minSubdivideSide <= height && focus_->isContainer())
        pending_[0] = true;
    else
        cellColor(0, representative(focus_.get()));
}

bool TreemapLayoutEngine::Builder::expand(std::size_t i) {
    const FileNode* node = nodes_[i].get();
    const auto children = node->children();
    // Children are sorted by size, so an empty first child means every child is empty.
    if (node->size() <= 0 || children.empty() || children[0]->size() <= 0) return false;

    const TreemapRect r = cells_[i].rect;
    const double areaPerByte = r.width() * r.height() / sharedOutSize(*node);
    // Leaves one cell free for a rest or own-area cell, and always allows at least one child. With
    // maxCells 250000 and 249990 cells, the limit is 9.
    const std::size_t limit = static_cast<std::size_t>(
        std::max<std::int64_t>(1, std::int64_t{options_.maxCells} - static_cast<std::int64_t>(cells_.size()) - 1));

    weights_.clear();
    std::int64_t shown = 0;
    std::size_t taken = 0;
    for (; taken < children.size() && taken < limit; ++taken) {
        const std::int64_t size = children[taken]->size();
        // Because of the sort, the first child too small for minCellArea ends the shown run; every
        // later child is no larger.
        if (size < 1 || areaPerByte * static_cast<double>(size) < options_.minCellArea) break;
        weights_.push_back(static_cast<double>(size));
        shown = saturatingAdd(shown, size);
    }
    // What the shown children leave of the folder: a rest cell for the hidden
    // non-empty children (the folder's own blocks with them), else the folder's own
    // blocks alone, an area in the folder's colour (a point there finds the folder), so
    // that the children keep their share. Children are sorted by size, so the empty
    // ones start where a binary search says.
    const auto firstHidden = children.begin() + static_cast<std::ptrdiff_t>(taken);
    const auto firstEmpty =
        std::partition_point(firstHidden, children.end(), [](const NodeRef& c) { return c->size() >= 1; });
    const auto hidden = static_cast<std::int64_t>(firstEmpty - firstHidden);
    // Covers the hidden children and the folder's own blocks together.
    const std::int64_t rest = node->size() - shown;
    // With no hidden non-empty children, any leftover is the folder's own blocks, which get an
    // own-area cell instead of a rest cell.
    const bool hasRest = hidden > 0 && rest >= 1;
    if (rest >= 1) weights_.push_back(static_cast<double>(rest));
    const std::vector<TreemapRect> rects = squarify(weights_, r);

    const auto firstNew = static_cast<std::int32_t>(cells_.size());
    const bool isAnchor = node == anchor_;
    const TreemapCell parent = cells_[i];
    const auto parentIndex = static_cast<std::int32_t>(i);
    for (std::size_t k = 0; k < taken; ++k) {
        const NodeRef& child = children[k];
        // Directly under the anchor, each child's position becomes its top index; deeper cells
        // inherit their parent's. The own-area cell gets -1 below, so it takes the folder's own
        // colour.
        const std::int32_t top = isAnchor ? static_cast<std::int32_t>(k) : topIndex_[i];
        addCell(rects[k], parentIndex, parent.depth + 1, 0, child, top,
                parent.collected || state_.isCollected(child.get()));
        const std::size_t c = cells_.size() - 1;
        if (child->isContainer() && rects[k].width() >= options_.minSubdivideSide &&
            rects[k].height() >= options_.minSubdivideSide)
            pending_[c] = true;
        else
            cellColor(c, representative(child.get()));
    }
    if (hasRest) {
        const auto restCount = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(hidden, 1, std::numeric_limits<std::int32_t>::max()));
        const std::int32_t top = isAnchor ? static_cast<std::int32_t>(taken) : topIndex_[i];
        addCell(rects.back(), parentIndex, parent.depth + 1, restCount, nodes_[i], top, parent.collected);
        // The rest cell takes its colour from the first hidden child, the largest of those it
        // stands for.
        cellColor(cells_.size() - 1, representative(children[taken].get()));
    } else if (rest >= 1) {
        const std::int32_t top = isAnchor ? -1 : topIndex_[i];
        addCell(rects.back(), parentIndex, parent.depth + 1, 0, nodes_[i], top, parent.collected);
        cells_.back().ownArea = true;
        cellColor(cells_.size() - 1, representative(node));
    }
    cells_[i].firstChild = firstNew;
    // Every cell added in this call is a child of i, which keeps the child range contiguous.
    cells_[i].childCount = static_cast<std::int32_t>(cells_.size()) - firstNew;
    return true;
}

void TreemapLayoutEngine::Builder::cellColor(std::size_t i, const FileNode* node) {
    RGB c;
    const std::int32_t top = topIndex_[i];
    if (colorMode_ == ColorMode::byFolder && top >= 0 && anchor_) {
        // One colour per palette slot, fetched from the anchor's child at that slot on first use
        // and cached.
        const std::size_t slot = static_cast<std::size_t>(top) % folderPaletteLength;
        if (!folderColors_[slot]) folderColors_[slot] = state_.color(*anchor_->children()[slot]);
        c = *folderColors_[slot];
    } else {
        c = state_.color(*node);
    }
    // Scales the colour to a channel mean of 0.6 so every cell starts equally bright. (0.2, 0.4,
    // 0.6) has mean 0.4, so f = 1.5 and it becomes (0.3, 0.6, 0.9). Near-black becomes a neutral
    // grey.
    const double mean = (c.red + c.green + c.blue) / 3;
    if (mean <= 0.001) {
        c = {0.6, 0.6, 0.6};
    } else {
        const double f = 0.6 / mean;
        c = {c.red * f, c.green * f, c.blue * f};
    }
    if (filterActive_ && !state_.matchesTypeFilter(*node)) c = dimmedColor(c);
    // A collected cell keeps only 20% of its hue, mixed with 80% of its luma.
    if (cells_[i].collected) {
        const double l = luma(c);
        c = {0.8 * l + 0.2 * c.red, 0.8 * l + 0.2 * c.green, 0.8 * l + 0.2 * c.blue};
    }
    cells_[i].color = {static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue)};
}

bool TreemapLayoutEngine::Builder::runSlice(std::size_t positions) {
    const auto maxCells = static_cast<std::size_t>(std::max(options_.maxCells, 0));
    // The cursor persists between calls, and `positions` counts every cell passed, not only
    // pending ones.
    for (std::size_t n = 0; n < positions && cursor_ < cells_.size(); ++n, ++cursor_) {
        // Only pending cells are divided or coloured here: the others were coloured
        // when they were made, and a rest cell's folder must not be divided again.
        if (!pending_[cursor_]) continue;
        pending_[cursor_] = false;
        // When fewer than two more cells fit under maxCells, the container is not divided and is
        // coloured as a leaf.
        if (cells_.size() + 2 > maxCells || !expand(cursor_))
            cellColor(cursor_, representative(nodes_[cursor_].get()));
    }
    return finished();
}

TreemapLayout TreemapLayoutEngine::Builder::takeLayout(TreemapSize size) {
    // After this the builder's cells are empty, so finished() is true and the builder has nothing
    // left to give.
    return TreemapLayout{size, std::move(cells_), std::move(nodes_)};
}

} // namespace plenwick
