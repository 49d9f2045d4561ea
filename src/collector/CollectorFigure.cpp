/*
 * Works out the byte figures the collector shows. For one item, that is its size with leftovers,
 * plus whether its own size is unknown. Over all items, it is a saturating total that keeps
 * unknown items as a separate count. collectorKeptBytes gathers per-node kept bytes, and
 * collectorTotalFigure applies them to each item before adding it in.
 */
#include "collector/CollectorFigure.h"

#include "app/SizeShare.h"
#include "base/SaturatingSize.h"

namespace plenwick {

// Pairs items with `each` by index and stops at the shorter list; zero entries add no key, and a
// node listed twice gets the sum of its entries.
CollectorKeptBytes collectorKeptBytes(const std::vector<NodeRef>& items, const std::vector<std::int64_t>& each) {
    CollectorKeptBytes kept;
    for (std::size_t i = 0; i < items.size() && i < each.size(); ++i)
        if (each[i] != 0) kept[items[i].get()] = saturatingAdd(kept[items[i].get()], each[i]);
    return kept;
}

CollectorFigure collectorItemFigure(const FileNode& node, const CollectorLeftovers& leftovers) {
    const std::int64_t withLeftovers = sizeWithLeftovers(node, leftovers);
    if (isSizeKnown(node)) return {withLeftovers, 0};
    return {withLeftovers - node.size(), 1};
}

CollectorFigure collectorTotalFigure(const std::vector<NodeRef>& items, const CollectorLeftovers& leftovers,
                                     const CollectorKeptBytes& kept) {
    CollectorFigure total;
    for (const NodeRef& item : items) {
        const CollectorFigure one = collectorItemFigure(*item, leftovers);
        std::int64_t known = one.knownBytes;
        if (const auto it = kept.find(item.get()); it != kept.end()) known = lessPart(known, it->second);
        total.knownBytes = saturatingAdd(total.knownBytes, known);
        total.unknownItems += one.unknownItems;
    }
    return total;
}

} // namespace plenwick
