/*
 * Decides whether the uninstaller must refuse an app, and with what message: an app that can't be
 * read, one that is this program itself by ID, bundle or installed layout, or one that the
 * system's package manager, Flatpak or Snap manages.
 */
#include "uninstaller/UninstallRefusal.h"

#include "apps/AppKinds.h"
#include "base/PathNames.h"
#include "base/Utf8.h"
#include "platform/PlenwickBundle.h"

namespace plenwick {

namespace {
constexpr const char* plenwickID = "tarnwell.Plenwick";
constexpr const char* helperID = "tarnwell.Plenwick.Helper";
// The launcher's name and the programs' names inside the bundles.
constexpr const char* programNames[] = {"plenwick", "Plenwick", "PlenwickHelper"};
} // namespace

// True on either own ID, on a path at or inside the running bundle, inside its installed lib
// folder or at the matching launcher, or for a menu entry whose separately started program bears
// one of the own names.
bool isPlenwickItself(const AppInfo& app, const std::string& ownBundle) {
    if (app.appID == plenwickID || app.appID == helperID) return true;
    const std::string url = normalizedPathOrSelf(app.url);
    if (!ownBundle.empty()) {
        const std::string bundle = normalizedPathOrSelf(ownBundle);
        if (isAtOrInsideFolder(url, bundle)) return true;
        // Installed: PREFIX/lib/plenwick/Plenwick.app, launched by PREFIX/bin/plenwick.
        const std::string folder = parentPath(bundle);
        const std::string lib = parentPath(folder);
        // With the bundle at /usr/local/lib/plenwick/Plenwick.app, folder is
        // /usr/local/lib/plenwick, lib is /usr/local/lib and the launcher checked is
        // /usr/local/bin/plenwick.
        if (lastPathComponent(folder) == "plenwick" && lastPathComponent(lib) == "lib") {
            if (isAtOrInsideFolder(url, folder)) return true;
            if (url == appendingPathComponent(parentPath(lib), "bin/plenwick")) return true;
        }
    }
    // A menu entry that starts one of Plenwick's programs, under whatever name.
    if (appKindRow(app.kind).startsProgramApart && app.executableName)
        for (const char* name : programNames)
            if (*app.executableName == name) return true;
    return false;
}

std::optional<std::string> uninstallRefusal(const std::string& appURL, const std::optional<AppInfo>& app,
                                            const std::string& ownBundle) {
    // The file name is repaired as UTF-8 so the message is valid text whatever bytes the path
    // holds.
    if (!app) return "“" + repairUtf8(lastPathComponent(appURL)) + "” isn’t an app Plenwick can read.";
    const std::string quoted = "“" + app->name + "”";
    if (isPlenwickItself(*app, ownBundle))
        return quoted + " is part of Plenwick, which can’t uninstall itself. Remove Plenwick the way it was "
                        "installed; for an installation from its source folder, the README gives the command.";
    switch (app->managedBy) {
    case AppManager::system:
        return quoted + " is managed by the system’s package manager and can’t be uninstalled here.";
    case AppManager::flatpak:
        return quoted + " is managed by Flatpak and can’t be uninstalled here. Remove it in your software centre.";
    case AppManager::snap:
        return quoted + " is managed by Snap and can’t be uninstalled here. Remove it in your software centre.";
    case AppManager::user:
        break;
    }
    // No refusal: a user-managed app that isn't this program may be uninstalled.
    return std::nullopt;
}

std::optional<std::string> uninstallRefusal(const std::string& appURL, const std::optional<AppInfo>& app) {
    // Uses the path of the bundle this program runs from.
    return uninstallRefusal(appURL, app, plenwickBundlePath());
}

} // namespace plenwick
