/*
 * Maps where trashed items landed back onto the scanned tree. trashFolderOf turns a trashed item's
 * path into its Trash folder. trashFoldersInScan keeps those folders that lie under the scan root,
 * spelled the way the tree spells its root, so they can be looked up in the tree.
 */
#include "app/ScannedTrash.h"

#include "base/DesktopPlaces.h"
#include "base/PathNames.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

namespace plenwick {

namespace {

std::optional<std::string> resolved(const std::string& path) {
    // realpath allocates the result when given nullptr, and the unique_ptr frees it with free;
    // failure, such as a missing path, yields none.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
}

} // namespace

std::string trashFolderOf(const std::string& pathInTrash) {
    const std::string folder = parentPath(pathInTrash);
    // Example: "/t/files/a" gives parent "/t/files", whose last component is "files", so the
    // result is "/t"; "/x/a" gives "/x".
    return lastPathComponent(folder) == "files" ? parentPath(folder) : folder;
}

std::string homeTrashFolder() { return DesktopPlaces::fromEnvironment().homeTrash(); }

std::vector<std::string> trashFoldersInScan(const std::string& rootPath, const std::vector<std::string>& trashFolders) {
    std::vector<std::string> inside;
    const std::optional<std::string> root = resolved(rootPath);
    if (!root) return inside;
    const std::string treeRoot = normalizedPathOrSelf(rootPath);
    for (const std::string& folder : trashFolders) {
        const std::optional<std::string> real = resolved(folder);
        // Both sides are compared with links resolved.
        if (!real || !isAtOrInsideFolder(*real, *root)) continue;
        // The same folder below the tree's own spelling of the root.
        const std::string below = real->substr(*root == "/" ? 0 : root->size());
        std::string path = treeRoot == "/" ? below : treeRoot + below;
        // A folder equal to the root leaves below empty, so the root's own spelling is used.
        if (path.empty()) path = treeRoot;
        // Duplicates are dropped; first-seen order is kept.
        if (std::find(inside.begin(), inside.end(), path) == inside.end()) inside.push_back(std::move(path));
    }
    return inside;
}

} // namespace plenwick
