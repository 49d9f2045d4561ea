/*
 * Finds where an app identifier is installed by searching three sources in turn: ".app" bundles by
 * their Info.plist identifier, desktop entries in the menu folders, then kept apps in the app
 * places. Each resulting path is collected once. The helpers below filter those results. isInTrash
 * tests path components and the home trash, applicationURLOutsideTrash takes the first result
 * outside a Trash, and installedCopies keeps the existing results other than a given path.
 */
#include "apps/AppKinds.h"
#include "apps/BundleApp.h"
#include "apps/AppRegistry.h"

#include "apps/AppInfo.h"
#include "apps/DesktopEntry.h"
#include "apps/KeptApps.h"
#include "base/FolderEntries.h"
#include "apps/AppEntryReading.h"

#include "base/DesktopPlaces.h"
#include "base/HomeDirectory.h"
#include "base/PathNames.h"
#include "platform/TrashName.h"

#include <algorithm>
#include <sys/stat.h>

namespace plenwick {
namespace {

// Keeps only the folder's direct entries with extension "app", sorted so that bundles are visited
// in byte order.
std::vector<std::string> appNamesIn(const std::string& folder) {
    std::vector<std::string> names = folderEntryNames(folder);
    std::erase_if(names, [](const std::string& name) { return nameExtension(name) != "app"; });
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

FolderAppRegistry::FolderAppRegistry(std::vector<std::string> folders, std::vector<std::string> entryFolders,
                                     std::vector<std::string> appPlaces)
    : folders_(std::move(folders)), entryFolders_(std::move(entryFolders)), appPlaces_(std::move(appPlaces)) {}

std::vector<std::string> FolderAppRegistry::standardAppPlaces() { return placesUsersKeepApps(); }

std::vector<std::string> FolderAppRegistry::standardEntryFolders() { return applicationsFolders(); }

std::vector<std::string> FolderAppRegistry::standardApplicationFolders() {
    return {appendingPathComponent(homeDirectory(), "Applications"), "/opt"};
}

std::vector<std::string> FolderAppRegistry::applicationURLs(const std::string& appID) const {
    std::vector<std::string> found;
    for (const std::string& folder : folders_) {
        for (const std::string& name : appNamesIn(folder)) {
            const std::string bundle = appendingPathComponent(folder, name);
            const auto info = readInfoPlist(bundle);
            // A bundle without a readable Info.plist dictionary is skipped rather than failing the
            // lookup.
            if (!info) continue;
            const std::string* id = plistString(*info, "CFBundleIdentifier");
            if (id && *id == appID) found.push_back(bundle);
        }
    }
    // A desktop file ID names a file; one that could name another place names none.
    if (appID.empty() || appID.find('/') != std::string::npos || appID == "." || appID == "..")
        return found;
    // Normalised with the same function as each program, so that the prefix test below compares
    // like with like.
    const std::string home = normalizedPathOrSelf(homeDirectory());
    for (const std::string& folder : entryFolders_) {
        const std::string path = appendingPathComponent(folder, appID + ".desktop");
        const std::optional<DesktopEntry> entry = readDesktopEntryFile(path);
        // A missing or unparsable entry file reads as nothing; only non-Hidden entries of
        // Type=Application count.
        if (!entry || entry->type != "Application" || entry->hidden) continue;
        const std::string program = execProgram(entry->exec);
        struct stat st {};
        // An entry whose program path cannot be stat'ed, or that names no program, does not count
        // as installed.
        if (program.empty() || ::stat(program.c_str(), &st) != 0) continue;
        std::string app = path;
        const std::string normalizedProgram = normalizedPathOrSelf(program);
        // The trailing slash keeps a sibling such as "/home/ab/x" from matching the home
        // "/home/a". Only programs under the home are replaced by the AppImage or app folder
        // containing them.
        if (normalizedProgram.starts_with(home + "/"))
            if (std::optional<std::string> container = appContaining(normalizedProgram)) app = std::move(*container);
        // An app reached through several entry folders, or already found as a bundle, is listed
        // once, at its first position.
        if (std::find(found.begin(), found.end(), app) == found.end()) found.push_back(std::move(app));
    }
    // Kept apps come last and add only paths not already found.
    for (KeptApp& kept : readKeptApps(appPlaces_).apps)
        if (kept.id == appID && std::find(found.begin(), found.end(), kept.path) == found.end())
            found.push_back(std::move(kept.path));
    return found;
}

bool isInTrash(std::string_view path) {
    std::size_t start = 0;
    // The "<=" lets the part after the last slash be checked too. For "/a/.Trash/x" the parts are
    // "", "a", ".Trash", and the loop returns true at the third.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        // ".Trash-<uid>" is a mount's trash on Linux; ".Trash" also holds "$topdir/.Trash/<uid>".
        if (part == ".Trash" || part == ".Trashes" || part.starts_with(".Trash-")) return true;
        start = end + 1;
    }
    // The home trash has no such component.
    const std::string homeTrash = normalizedPathOrSelf(DesktopPlaces::fromEnvironment().homeTrash());
    const std::string standardised = normalizedPathOrSelf(path);
    return isAtOrInsideFolder(standardised, homeTrash);
}

std::optional<std::string> applicationURLOutsideTrash(const AppRegistry& registry, const std::string& appID) {
    for (std::string& url : registry.applicationURLs(appID))
        if (!isInTrash(url)) return std::move(url);
    return std::nullopt;
}

std::vector<std::string> installedCopies(const AppRegistry& registry, const std::string& appID,
                                         const std::string& leaveOut) {
    // Normalised like each result, so the same app written with a different spelling is still left
    // out.
    const std::string own = normalizedPathOrSelf(leaveOut);
    std::vector<std::string> copies;
    for (std::string& url : registry.applicationURLs(appID)) {
        const std::string path = normalizedPathOrSelf(url);
        struct stat st {};
        // isInTrash gets the path as the registry gave it, while stat checks the normalised one.
        // Copies that no longer exist are dropped.
        if (path == own || isInTrash(url) || ::stat(path.c_str(), &st) != 0) continue;
        copies.push_back(std::move(url));
    }
    return copies;
}

} // namespace plenwick
