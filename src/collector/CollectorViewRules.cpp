/*
 * Holds the collector's layout and ordering rules as free functions that keep no state and draw no
 * widgets. The caller passes in what they need: widths, row counts, the stored strip width by
 * reference, and a path lookup. Each function works only on those arguments, so the same inputs
 * always give the same layout, metrics, node list or height.
 */
#include "collector/CollectorViewRules.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace plenwick {

// Wide is tried first, so if wideMinimum is below mediumMinimum, every width that fits medium also
// fits wide. For example, with minimums 600 and 400, a width of 500 gives medium and 399 gives
// compact.
CollectorBarLayout chooseCollectorBarLayout(int available, int wideMinimum, int mediumMinimum) {
    if (available >= wideMinimum) return CollectorBarLayout::wide;
    if (available >= mediumMinimum) return CollectorBarLayout::medium;
    return CollectorBarLayout::compact;
}

ShellCollectorChipMetrics collectorChipMetrics(std::optional<double> stripWidth) {
    if (!stripWidth || !std::isfinite(*stripWidth)) return {};
    const double w = *stripWidth;
    ShellCollectorChipMetrics metrics;
    metrics.showsSize = w >= 260;
    // Showing the size takes 138 points of chrome and hiding it takes 72. For example, a width of
    // 300 shows the size and leaves 162 points, clamped to 150. A width of 200 hides it and leaves
    // 128. A width of 100 leaves 28, raised to 48.
    const double name = std::floor(w - (metrics.showsSize ? 138 : 72));
    metrics.nameMaxWidth = static_cast<int>(std::clamp(name, 48.0, 150.0));
    return metrics;
}

bool storeChipStripWidth(std::optional<double>& stored, double width) {
    // A stored width that is not a number counts as none, so that it can be replaced;
    // a difference that is not a number keeps what is stored.
    if (stored && std::isfinite(*stored) && !(std::abs(*stored - width) >= 1)) return false;
    stored = width;
    return true;
}

std::vector<NodeRef> collectorDropNodes(const std::vector<std::string>& paths,
                                        const std::function<NodeRef(const std::string&)>& nodeForPath) {
    std::vector<NodeRef> kept;
    std::unordered_set<const FileNode*> seen;
    for (const std::string& path : paths) {
        NodeRef node = nodeForPath(path);
        // A null result, the root (the only node without a parent) and any node already taken by
        // pointer are skipped, so the first of duplicate paths wins.
        if (!node || !node->parent() || !seen.insert(node.get()).second) continue;
        kept.push_back(std::move(node));
    }
    return kept;
}

std::vector<NodeRef> collectorConfirmOrder(std::vector<NodeRef> items, const CollectorLeftovers& leftovers) {
    std::vector<std::pair<std::int64_t, NodeRef>> sized;
    sized.reserve(items.size());
    // Each size is read once here, not on every comparison. Every item must be non-null, since it
    // is dereferenced.
    for (NodeRef& node : items) sized.emplace_back(sizeWithLeftovers(*node, leftovers), std::move(node));
    std::stable_sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<NodeRef> ordered;
    ordered.reserve(sized.size());
    for (auto& [size, node] : sized) ordered.push_back(std::move(node));
    return ordered;
}

std::int64_t collectorConfirmItemCount(const std::vector<NodeRef>& items, const CollectorLeftovers& leftovers) {
    std::int64_t count = static_cast<std::int64_t>(items.size());
    // Every entry in the leftovers is counted, including one whose node is not among the items.
    for (const auto& [node, remnants] : leftovers) count += static_cast<std::int64_t>(remnants.size());
    return count;
}

int collectorItemsListHeight(std::size_t rows) {
    // For example, 5 rows give 208 points, and 9 rows would give 368, capped at 360.
    return static_cast<int>(std::min<std::size_t>(360, rows * 40 + 8));
}

int collectorConfirmListHeight(std::size_t rows) {
    // For example, no rows give the floor of 60, 6 rows give 264, and 7 rows would give 306,
    // capped at 280.
    return static_cast<int>(std::min<std::size_t>(280, std::max<std::size_t>(60, rows * 42 + 12)));
}

} // namespace plenwick
