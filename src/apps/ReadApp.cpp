#include "apps/ReadApp.h"

#include "apps/AppFolderApp.h"
#include "apps/AppImageApp.h"
#include "apps/AppKindOf.h"
#include "apps/BundleApp.h"
#include "apps/DesktopEntryApp.h"

#include <sys/stat.h>

namespace plenwick {

std::optional<AppInfo> readApp(const std::string& path, std::stop_token stop) {
    const std::optional<AppKind> kind = appKindAt(path);
    if (kind == AppKind::appImage) return readAppImageApp(path, stop);
    if (kind == AppKind::desktopEntry) return readDesktopEntryApp(path, stop);
    // Any folder is read by its Info.plist, then by its top level: the cheap test's
    // name and listing bounds decide nothing a reader can tell better.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    if (std::optional<AppInfo> bundle = readBundleApp(path, stop)) return bundle;
    return readAppFolderApp(path, stop);
}

} // namespace plenwick
