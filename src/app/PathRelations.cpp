/*
 * Splits standardised paths into their names, and tells what kind of app a tree node is by filling
 * a ListedItem from the node and its children's names and handing it to appKindOfListed.
 */
#include "app/PathRelations.h"

#include "apps/AppKinds.h"
#include "apps/AppEntryReading.h"

namespace plenwick {

std::vector<std::string_view> pathComponents(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        // Empty pieces are skipped, so "//a//b/" gives "a" and "b" and "/" gives nothing; the
        // parts are views into `path`, which must outlive them.
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::optional<AppKind> appKindOfNode(const FileNode& node) {
    const bool folder = node.kind() == FileNode::Kind::directory || node.kind() == FileNode::Kind::package;
    // Only folders, packages and files can be apps.
    if (!folder && node.kind() != FileNode::Kind::file) return std::nullopt; // a link, a device, …
    ListedItem item{node.url(), folder, node.kind() == FileNode::Kind::package, {}};
    // One name past what an app folder holds is enough to tell it is none, and one
    // folder past what its top holds.
    const auto namesOf = [](const FileNode& folder) {
        std::vector<std::string_view> names;
        for (const NodeRef& child : folder.children()) {
            // With a limit of 3, a fourth name is still taken and the loop then stops, so
            // appKindOfListed sees that the limit was passed.
            if (names.size() > maxAppFolderEntries) break;
            names.push_back(child->name());
        }
        return names;
    };
    item.topNames = namesOf(node);
    // Subfolders are listed only when the top level fits, and at most one past
    // maxAppFolderSubfolders of them.
    if (folder && item.topNames.size() <= maxAppFolderEntries)
        for (const NodeRef& child : node.children()) {
            if (item.subfolders.size() > maxAppFolderSubfolders) break;
            if (child->isContainer()) item.subfolders.emplace_back(child->name(), namesOf(*child));
        }
    return appKindOfListed(item);
}

bool isAppNode(const FileNode& node) { return appKindOfNode(node).has_value(); }

} // namespace plenwick
