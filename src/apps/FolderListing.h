#pragma once
// What a folder's top level tells of the apps it holds, from its names alone, the same
// on the disk and from a scan's listing: whether it holds a desktop entry, and
// whether it holds an app of its own beside whatever else it holds.

#include "apps/AppKinds.h"
#include "apps/DesktopEntry.h"
#include "apps/AppEntryReading.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace plenwick {

// Whether a top level of `names` (no more than an app folder holds) has a desktop entry.
template <typename Names>
bool holdsDesktopEntry(const Names& names) {
    return names.size() <= maxAppFolderEntries &&
           std::any_of(names.begin(), names.end(), [](const auto& name) { return isDesktopEntryName(name); });
}

// Whether a folder whose top level holds `names` holds an app of its own: an
// AppImage, or among `subfolders` (each a folder's name and top-level names) a
// bundle-style folder or one holding a desktop entry at its top; or more folders than
// an app's top holds, which can't all be told apart.
template <typename Names, typename Folders>
bool holdsAnApp(const Names& names, const Folders& subfolders) {
    if (subfolders.size() > maxAppFolderSubfolders) return true;
    if (std::any_of(names.begin(), names.end(), [](const auto& name) { return isAppImageName(name); })) return true;
    return std::any_of(subfolders.begin(), subfolders.end(), [](const auto& folder) {
        return isBundleFolderName(folder.first) || holdsDesktopEntry(folder.second);
    });
}

// The folders among `names` in the folder open as `fd`, never through a link, each
// with its own top-level names (a folder too full to be an app folder, or unreadable,
// with none). Stops one folder past maxAppFolderSubfolders.
std::vector<std::pair<std::string, std::vector<std::string>>> subfoldersIn(int fd, const std::vector<std::string>& names);

} // namespace plenwick
