#include "app/PathRelations.h"

#include "apps/AppKinds.h"
#include "apps/LinuxApps.h"

namespace plenwick {

std::vector<std::string_view> pathComponents(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::optional<AppKind> appKindOfNode(const FileNode& node) {
    const bool folder = node.kind() == FileNode::Kind::directory || node.kind() == FileNode::Kind::package;
    if (!folder && node.kind() != FileNode::Kind::file) return std::nullopt; // a link, a device, …
    ListedItem item{node.url(), folder, node.kind() == FileNode::Kind::package, {}};
    // One name past what an app folder holds is enough to tell it is none.
    for (const NodeRef& child : node.children()) {
        if (item.topNames.size() > maxAppFolderEntries) break;
        item.topNames.push_back(child->name());
    }
    return appKindOfListed(item);
}

bool isAppNode(const FileNode& node) { return appKindOfNode(node).has_value(); }

} // namespace plenwick
