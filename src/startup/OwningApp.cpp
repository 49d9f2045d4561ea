#include "startup/OwningApp.h"

#include "apps/AppKinds.h"
#include "apps/AppFolderApp.h"
#include "apps/AppInfo.h"

#include <sys/stat.h>

namespace plenwick {

namespace {

// An app folder's icon that is a file of its own: its entry's Icon= as a path inside
// the folder, or a name of a file at its top (".png", ".svg").
std::optional<std::string> appFolderIconFile(const AppInfo& app, std::stop_token stop) {
    if (appKindRow(app.kind).picture != AppPictureHeld::inFolder) return std::nullopt;
    const std::optional<std::string> icon = appEntryIcon(app.url, stop);
    if (!icon) return std::nullopt;
    for (const std::string& file : appFolderIconFiles(app.url, *icon)) {
        struct stat st {};
        if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return file;
    }
    return std::nullopt;
}

} // namespace

std::optional<OwningApp> appOwningProgram(const std::string& program, std::stop_token stop) {
    const std::optional<std::string> app = appContaining(program, stop);
    if (!app) return std::nullopt;
    const std::optional<AppInfo> info = readApp(*app, stop);
    if (!info) return std::nullopt;
    // An icon file of the app folder's own, as its picture in the uninstaller; else the
    // theme icon its entry names.
    if (std::optional<std::string> file = appFolderIconFile(*info, stop)) return OwningApp{*app, info->name, *file};
    return OwningApp{*app, info->name, info->iconNames.empty() ? std::string() : info->iconNames.front()};
}

} // namespace plenwick
