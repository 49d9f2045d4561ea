#include "apps/AppContaining.h"

#include "apps/AppFolderApp.h"
#include "apps/AppImage.h"
#include "apps/AppKindOf.h"
#include "apps/BundleApp.h"
#include "apps/NotAppFolders.h"
#include "base/HomeDirectory.h"
#include "base/PathNames.h"

namespace plenwick {
namespace {

// The folders above a program looked at for the app holding it, and what reading
// their entries may cost in all.
constexpr std::size_t maxContainingLevels = 16;
constexpr EntryReadBudget containingBudget{32, 2 * 1024 * 1024};

} // namespace

std::optional<std::string> appContaining(const std::string& programPath, std::stop_token stop) {
    if (programPath.empty() || programPath.front() != '/') return std::nullopt;
    const std::string program = normalizedPathOrSelf(programPath);
    if (isAppImageFile(program)) return program;
    const std::string home = normalizedPathOrSelf(homeDirectory());
    // One budget for the whole walk: folders full of entries built to cost, one above
    // the other, are read only so far.
    EntryReads reads(containingBudget);
    const NotAppFolders notApps;
    std::size_t levels = 0;
    for (std::string folder = parentPath(program); folder != "/" && parentPath(folder) != "/";
         folder = parentPath(folder)) {
        if (folder == home || levels++ == maxContainingLevels || reads.budget.spent() || stop.stop_requested()) break;
        // The kind every caller asks; then the folder is read to confirm it.
        const std::optional<AppKind> kind = appKindAt(folder, notApps);
        if (kind == AppKind::bundleFolder && readInfoPlist(folder)) return folder;
        if (kind == AppKind::appFolder && appFolderEntries(folder, stop, reads)) return folder;
    }
    return std::nullopt;
}

} // namespace plenwick
