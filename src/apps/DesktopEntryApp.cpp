#include "apps/DesktopEntryApp.h"

#include "apps/AppEntryReading.h"
#include "base/DesktopPlaces.h"
#include "base/HomeDirectory.h"
#include "base/PathNames.h"

namespace plenwick {

std::optional<AppInfo> readDesktopEntryApp(const std::string& path, std::stop_token stop,
                                           AppHoldingProgram appHolding) {
    const std::optional<std::string> installedPath = installedEntryPath(path);
    if (!installedPath) return std::nullopt;
    const std::string& installed = *installedPath;
    // Only the user's own menu folder holds entries that are apps of the user's. The
    // system's and other managers' folders are read only to say who removes their apps.
    const bool usersEntry =
        isInsideFolder(installed, normalizedPathOrSelf(DesktopPlaces::fromEnvironment().userApplications()));
    const std::optional<DesktopEntry> entry = readDesktopEntryFile(path);
    if (!entry || entry->type != "Application") return std::nullopt;
    const std::string id = desktopEntryID(installed);
    if (id.empty()) return std::nullopt;
    const std::string program = execProgram(entry->exec);
    const std::string normalizedProgram = program.empty() ? std::string() : normalizedPathOrSelf(program);

    // The user's entry that runs an AppImage or an app folder under the home folder
    // stands for that app: uninstalling it moves the app, and the entry goes with it
    // as the app's.
    const std::string home = normalizedPathOrSelf(homeDirectory());
    if (usersEntry && !normalizedProgram.empty() && home != "/" && isInsideFolder(normalizedProgram, home)) {
        if (std::optional<AppInfo> app = appHolding(normalizedProgram, stop)) {
            addRelated(*app, id);
            addWindowClass(*app, *entry);
            addIcon(*app, entry->icon);
            return app;
        }
    }
    if (stop.stop_requested()) return std::nullopt;

    AppInfo app = appFromEntry(path, AppKind::desktopEntry, id, *entry);
    if (!entry->flatpakID.empty()) {
        app.managedBy = AppManager::flatpak;
    } else {
        app.managedBy = managerOfPath(app.url);
        const std::string programName = lastPathComponent(normalizedProgram);
        if (app.managedBy == AppManager::user && (programName == "flatpak" || programName == "snap"))
            app.managedBy = programName == "flatpak" ? AppManager::flatpak : AppManager::snap;
        if (app.managedBy == AppManager::user && !normalizedProgram.empty())
            app.managedBy = managerOfPath(normalizedProgram);
    }
    if (!usersEntry && app.managedBy == AppManager::user) return std::nullopt;
    return app;
}

} // namespace plenwick
