/*
 * Lays out sunburst rings as fractions of a turn: build walks down from the focus one ring per
 * round, giving each child of a frontier folder a share of its parent's range in proportion to its
 * bytes. Children too narrow to show fold into one trailing aggregate arc per parent, and bytes
 * hidden outside the focus get an arc closing ring 0. Placed children go into index, which arcRef
 * uses to map a node to its own arc, its aggregate or its nearest drawn ancestor. arcRange and
 * hitTest search each ring by start, which rises along the ring.
 */
#include "charts/SunburstLayout.h"

#include "base/SaturatingSize.h"
#include "charts/SharedOutSize.h"

#include <algorithm>
#include <cmath>

namespace plenwick {

namespace {

// A folder to split in the next ring, with its own arc's range [start, end) as fractions of a
// turn.
struct FrontierEntry {
    FileNode* parent;
    double start;
    double end;
};

constexpr std::size_t orderCheckWindow = 24; // the first small child and the 23 after it

bool hasChildren(const FileNode& node) { return node.childCount() > 0; }

} // namespace

std::vector<FileNode*> SunburstLayout::sortedChildren(const FileNode& node) {
    std::vector<FileNode*> sorted;
    sorted.reserve(node.childCount());
    for (const NodeRef& child : node.children()) sorted.push_back(child.get());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const FileNode* a, const FileNode* b) { return a->size() > b->size(); });
    return sorted;
}

// hidden is the bytes outside the focus, with negative read as zero; minArcDegrees is the
// narrowest arc drawn on its own.
SunburstLayout SunburstLayout::build(const NodeRef& focus, int ringCount, std::int64_t hidden, double minArcDegrees) {
    SunburstLayout layout;
    layout.focus = focus;
    if (ringCount != standardRingCount) layout.metrics = SunburstRingMetrics(ringCount, 0.27, 0.07);
    const double minArc = minArcDegrees / 360.0;
    // With minArcDegrees 1, minArc is 1/360 ≈ 0.0028 of a turn and the threshold ≈ 0.0004;
    // leftovers narrower than that stay open space.
    const double aggregateThreshold = 0.15 * minArc;

    const std::int64_t focusSize = focus->size();
    layout.focusSize = focusSize;
    const std::int64_t hiddenBytes = std::max<std::int64_t>(hidden, 0);
    const std::int64_t contentBytes = std::max<std::int64_t>(focusSize, 0);
    const double total = static_cast<double>(hiddenBytes) + static_cast<double>(contentBytes);
    // 900 content bytes and 100 hidden give 0.9; no bytes at all give the content the whole turn.
    layout.contentEnd = total > 0 ? static_cast<double>(contentBytes) / total : 1.0;
    // Too thin a hidden share is not drawn, and hiddenBytes then reports zero.
    if (1.0 - layout.contentEnd < aggregateThreshold) layout.contentEnd = 1.0;

    std::vector<FrontierEntry> frontier, next;
    if (focusSize > 0 && hasChildren(*focus)) frontier.push_back({focus.get(), 0.0, layout.contentEnd});

    std::vector<FileNode*> order;
    const int rounds = std::max(ringCount, 1);
    for (int r = 0; r < rounds; ++r) {
        std::vector<SunburstArc> arcs;
        next.clear();
        for (const FrontierEntry& entry : frontier) {
            FileNode& parent = *entry.parent;
            const auto children = parent.children();
            const std::size_t count = children.size();
            // Parents are queued only with a positive size, and sharedOutSize is at least that, so
            // the divisor is positive.
            const double scale = (entry.end - entry.start) / sharedOutSize(parent);
            auto isSmall = [&](const FileNode& child) { return static_cast<double>(child.size()) * scale < minArc; };

            // The stored order is trusted unless it is visibly wrong before the first
            // small child or just after it.
            bool needsSort = false;
            std::size_t firstSmall = count;
            for (std::size_t i = 0; i < count; ++i) {
                if (isSmall(*children[i])) {
                    firstSmall = i;
                    break;
                }
                if (i > 0 && children[i]->size() > children[i - 1]->size()) needsSort = true;
            }
            // A child wide enough to show inside that window would be lost to the aggregate, so it
            // forces a full sort.
            for (std::size_t i = firstSmall; i < std::min(firstSmall + orderCheckWindow, count) && !needsSort; ++i)
                if (!isSmall(*children[i])) needsSort = true;
            order.clear();
            if (needsSort) {
                order = sortedChildren(parent);
            } else {
                for (std::size_t i = 0; i < firstSmall; ++i) order.push_back(children[i].get());
            }

            double cursor = entry.start;
            std::size_t placed = 0;
            std::int64_t placedBytes = 0;
            for (FileNode* child : order) {
                if (isSmall(*child)) break;
                const double arcEnd = std::min(cursor + static_cast<double>(child->size()) * scale, entry.end);
                // r is also the arc's index in rings: a round without arcs queues no frontier, so
                // empty rings occur only at the end.
                layout.index.emplace(child, SunburstArcRef{r, static_cast<int>(arcs.size())});
                arcs.push_back({retainNode(child), &parent, r, cursor, arcEnd, child->size(), 0, false});
                if (child->isContainer() && child->size() > 0 && hasChildren(*child))
                    next.push_back({child, cursor, arcEnd});
                cursor = arcEnd;
                placedBytes = saturatingAdd(placedBytes, child->size());
                ++placed;
            }
            // The rest of the parent's arc: an aggregate for children too small to
            // show (the folder's own blocks with them), or, when none of those holds
            // a byte, the folder's own blocks alone, left open.
            const FileNode* firstLeft = placed >= count ? nullptr
                                        : needsSort     ? (placed < order.size() ? order[placed] : nullptr)
                                                        : children[placed].get();
            // firstLeft is the first unplaced child in the order used; with none left, or one of
            // zero bytes, no aggregate is drawn.
            if (firstLeft && firstLeft->size() >= 1) {
                // The parent's bytes not placed, its own blocks included, clamped at zero: a
                // folder of 1000 with 940 placed leaves 60.
                const std::int64_t restBytes = std::max<std::int64_t>(parent.size() - placedBytes, 0);
                const double restSpan = std::min(entry.end - cursor, scale * static_cast<double>(restBytes));
                // The aggregate is cut at the end of the parent's range, dropped below the
                // threshold, and records count - placed, the children without arcs of their own.
                if (restSpan >= aggregateThreshold)
                    arcs.push_back({NodeRef(), &parent, r, cursor, cursor + restSpan, restBytes,
                                    static_cast<int>(count - placed), false});
            }
        }
        // Appended after all the focus's arcs, so it ends ring 0, where hiddenSpaceArcRef looks
        // for it.
        if (r == 0 && layout.contentEnd < 1.0)
            arcs.push_back({NodeRef(), focus.get(), 0, layout.contentEnd, 1.0, hiddenBytes, 0, true});
        if (!arcs.empty()) layout.rings.push_back(std::move(arcs));
        std::swap(frontier, next);
    }
    layout.hiddenBytes = layout.contentEnd < 1.0 ? hiddenBytes : 0;
    return layout;
}

// Exact (true) for a placed node; else, walking up, the aggregate holding it or its nearest placed
// ancestor's arc (false); nullopt for null, the focus, or a node outside it.
std::optional<SunburstArcMatch> SunburstLayout::arcRef(const FileNode* node) const {
    if (!node) return std::nullopt;
    if (auto it = index.find(node); it != index.end()) return SunburstArcMatch{it->second, true};
    for (const FileNode* a = node->parent(); a; a = a->parent()) {
        if (a == focus.get()) {
            // Ring 0 up to contentEnd leaves out the hidden-space arc; an aggregate, pushed after
            // its siblings, is the last arc of its run.
            const SunburstIndexRange range = arcRange(0, 0.0, contentEnd);
            if (range.empty()) return std::nullopt;
            const SunburstArc& last = rings[0][range.last - 1];
            if (last.isAggregate() && last.owner == a)
                return SunburstArcMatch{{0, static_cast<int>(range.last - 1)}, false};
            return std::nullopt;
        }
        if (auto it = index.find(a); it != index.end()) {
            const SunburstArc& own = arc(it->second);
            const SunburstIndexRange range = arcRange(it->second.ring + 1, own.start, own.end);
            if (!range.empty()) {
                const SunburstArc& last = rings[static_cast<std::size_t>(it->second.ring + 1)][range.last - 1];
                if (last.isAggregate() && last.owner == a)
                    return SunburstArcMatch{{it->second.ring + 1, static_cast<int>(range.last - 1)}, false};
            }
            // No aggregate of this ancestor in the next ring, for instance past the last ring, so
            // its own arc stands in.
            return SunburstArcMatch{it->second, false};
        }
    }
    return std::nullopt;
}

std::optional<SunburstArcRef> SunburstLayout::hiddenSpaceArcRef() const {
    if (rings.empty() || rings[0].empty() || !rings[0].back().isHiddenSpace) return std::nullopt;
    return SunburstArcRef{0, static_cast<int>(rings[0].size() - 1)};
}

// [first, last) over the arcs within [from, to], with 1e-12 slack for cursor rounding; the scan
// stops at the first arc ending past to.
SunburstIndexRange SunburstLayout::arcRange(int ring, double from, double to) const {
    constexpr double epsilon = 1e-12;
    if (ring < 0 || static_cast<std::size_t>(ring) >= rings.size()) return {};
    const auto& arcs = rings[static_cast<std::size_t>(ring)];
    const auto first = std::partition_point(arcs.begin(), arcs.end(),
                                            [&](const SunburstArc& a) { return a.start < from - epsilon; });
    auto last = first;
    while (last != arcs.end() && last->end <= to + epsilon) ++last;
    return {static_cast<std::size_t>(first - arcs.begin()), static_cast<std::size_t>(last - arcs.begin())};
}

SunburstHit SunburstLayout::hitTest(double radius, double angle) const {
    if (radius < metrics.centreRadius) return SunburstHit::centre();
    // Ring i lies between edges[i] and edges[i + 1]: with edges {c, r1, r2}, a radius between c
    // and r1 finds r1, which is ring 0.
    const auto edge = std::upper_bound(metrics.edges.begin() + 1, metrics.edges.end(), radius);
    if (edge == metrics.edges.end()) return SunburstHit::none();
    const auto ring = static_cast<std::size_t>(edge - metrics.edges.begin() - 1);
    if (ring >= rings.size() || rings[ring].empty()) return SunburstHit::none();
    const double a = angle - std::floor(angle);
    const auto& arcs = rings[ring];
    // k is one past the last arc starting at or before a; an angle between that arc's end and the
    // next start is open space, a miss.
    const auto k = static_cast<std::size_t>(
        std::partition_point(arcs.begin(), arcs.end(), [&](const SunburstArc& arc) { return arc.start <= a; }) -
        arcs.begin());
    if (k == 0 || !(a < arcs[k - 1].end)) return SunburstHit::none();
    return SunburstHit::arc({static_cast<int>(ring), static_cast<int>(k - 1)});
}

// node's range within ancestor's turn and its depth below it, as if each level were ordered like
// sortedChildren, with no minimum arc or ring limit; nullopt unless node is strictly below
// ancestor.
std::optional<SunburstSpan> SunburstLayout::span(const FileNode* node, const FileNode* ancestor) {
    if (!node || !ancestor || node == ancestor) return std::nullopt;
    std::vector<const FileNode*> path; // from the node up to the ancestor's child
    const FileNode* n = node;
    for (; n && n != ancestor; n = n->parent()) path.push_back(n);
    if (n != ancestor) return std::nullopt;

    double start = 0, width = 1;
    const FileNode* parent = ancestor;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const FileNode* child = *it;
        if (parent->size() < 1) return std::nullopt;
        double offset = 0;
        bool before = true; // still at a sibling stored before the child
        for (const NodeRef& sibling : parent->children()) {
            if (sibling.get() == child) {
                before = false;
                continue;
            }
            // Stored sizes 20, 50, 20, 10 in a folder of 100: the second 20 follows 50 and the
            // first 20, for offset 70, start 0.7 and width 0.2.
            if (sibling->size() > child->size() || (before && sibling->size() == child->size()))
                offset += static_cast<double>(sibling->size());
        }
        const double parentSize = sharedOutSize(*parent);
        start += offset / parentSize * width;
        width *= static_cast<double>(child->size()) / parentSize;
        parent = child;
    }
    return SunburstSpan{start, start + width, static_cast<int>(path.size())};
}

} // namespace plenwick
