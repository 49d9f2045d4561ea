#pragma once
// What kind of app a path is, told cheaply enough for any caller to ask, the GUI
// thread included: by a name, a file's first bytes or a folder's top-level names
// (at most maxAppFolderEntries of them). Never through a link, never by reading an
// entry or decompressing anything. Whether the app reads as one is its reader's to
// say (see ReadApp.h).
// - a regular file named "*.desktop" in a folder of installed entries (or trashed
//   from one): a desktop entry;
// - a regular file with an AppImage's header: an AppImage;
// - a folder named "*.app": a bundle-style folder;
// - another folder whose top level holds a desktop entry: an app folder.
// A folder NotAppFolders excludes (the home, the user's and the XDG folders, the menu
// folders, the Trash, and those holding them) is none of these.

#include "apps/AppInfo.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plenwick {

class NotAppFolders;

std::optional<AppKind> appKindAt(const std::string& path);
// The same with the excluded folders read once for several questions.
std::optional<AppKind> appKindAt(const std::string& path, const NotAppFolders& notApps);

// The same rules for an item known from a listing alone (a scanned tree), where a
// file's bytes are not at hand: an AppImage by its name, "*.AppImage" in any case.
// `topNames` are a folder's names, ignored for a file; `bundleStyle` says that the
// listing took the folder for a bundle.
struct ListedItem {
    std::string path;
    bool folder = false;
    bool bundleStyle = false;
    std::vector<std::string_view> topNames;
};
std::optional<AppKind> appKindOfListed(const ListedItem& item);

// The names by which the rules above go.
bool isBundleFolderName(std::string_view name) noexcept; // "*.app" in any case
bool isAppImageName(std::string_view name) noexcept;     // "*.AppImage" in any case

} // namespace plenwick
