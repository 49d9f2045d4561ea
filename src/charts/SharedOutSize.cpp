/*
 * Returns the span a chart shares among a folder's children: its size, or, at largestSize, the
 * greater of that and the children's sum.
 */
#include "charts/SharedOutSize.h"

#include "base/SaturatingSize.h"

#include <algorithm>

namespace plenwick {

double sharedOutSize(const FileNode& folder) {
    const auto size = static_cast<double>(folder.size());
    if (folder.size() != largestSize) return size; // an exact sum holds its children
    double children = 0;
    for (const NodeRef& child : folder.children()) children += static_cast<double>(child->size());
    return std::max(size, children);
}

} // namespace plenwick
