/*
 * Finds the Icon value of the entry that serves as an app's identity, choosing the reader by the
 * kind appKindAt reports.
 */
#include "apps/AppEntryIcon.h"

#include "apps/AppFolderApp.h"
#include "apps/AppImage.h"
#include "apps/AppKindOf.h"
#include "apps/DesktopEntry.h"

namespace plenwick {

std::optional<std::string> appEntryIcon(const std::string& path, std::stop_token stop) {
    std::optional<DesktopEntry> entry;
    // An unknown kind falls to bundleFolder, which reads nothing; a failed read or an empty Icon
    // also yields none.
    switch (appKindAt(path).value_or(AppKind::bundleFolder)) {
    case AppKind::appFolder:
        if (std::optional<AppFolderEntries> entries = appFolderEntries(path, stop)) entry = entries->identity->second;
        break;
    case AppKind::desktopEntry: entry = readDesktopEntryFile(path); break;
    case AppKind::appImage:
        if (std::optional<AppImageContents> contents = readAppImage(path, stop)) entry = std::move(contents->entry);
        break;
    case AppKind::bundleFolder: break;
    }
    if (!entry || entry->icon.empty()) return std::nullopt;
    return entry->icon;
}

} // namespace plenwick
