#include "apps/AppFolderApp.h"

#include "base/Descriptor.h"
#include "base/HomeDirectory.h"
#include "base/PathNames.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace plenwick {
namespace {

// Whether the entry's program lies in the app folder open as `folder`: an absolute
// program inside one of the folder's locations, or a relative one naming a file in it.
bool runsFromFolder(const DesktopEntry& entry, int folder, const std::vector<std::string>& locations) {
    const std::vector<std::string> arguments = programArguments(entry.exec);
    if (arguments.empty() || arguments.front().empty()) return false;
    const std::string& program = arguments.front();
    if (program.front() == '/') {
        const std::string normalized = normalizedPathOrSelf(program);
        return std::any_of(locations.begin(), locations.end(),
                           [&](const std::string& location) { return isInsideFolder(normalized, location); });
    }
    if (program.find('/') == std::string::npos) {
        // A bare name is the folder's own program only when the folder holds it.
        struct stat st {};
        return ::fstatat(folder, program.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    }
    return false;
}

} // namespace

std::optional<AppFolderEntries> appFolderEntries(const std::string& path, const std::stop_token& stop,
                                                 EntryReads& reads) {
    // The home folder, or one holding it, is never an app however its top level looks.
    const std::string normalized = normalizedPathOrSelf(path);
    if (isAtOrInsideFolder(normalizedPathOrSelf(homeDirectory()), normalized)) return std::nullopt;
    Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) return std::nullopt;
    const std::optional<std::vector<std::string>> names = namesIn(folder.get(), maxAppFolderEntries, stop);
    if (!names) return std::nullopt;
    AppFolderEntries entries;
    entries.locations = locationsOf(path);
    const std::size_t readBefore = reads.files.size();
    for (const std::string& name : *names) {
        if (stop.stop_requested()) return std::nullopt;
        if (!isDesktopEntryName(name)) continue;
        if (reads.files.size() - readBefore == maxAppFolderEntriesRead || reads.budget.spent()) break;
        std::optional<DesktopEntry> entry = readEntryAt(folder.get(), name, maxAppEntrySize, reads);
        if (!entry || entry->type != "Application" || !runsFromFolder(*entry, folder.get(), entries.locations))
            continue;
        entries.identity.emplace(withoutDesktopEntrySuffix(name), std::move(*entry));
        return entries;
    }
    return std::nullopt;
}

std::optional<AppFolderEntries> appFolderEntries(const std::string& path, const std::stop_token& stop) {
    EntryReads reads(appFolderBudget);
    return appFolderEntries(path, stop, reads);
}

std::optional<AppInfo> readAppFolderApp(const std::string& path, std::stop_token stop) {
    const std::optional<AppFolderEntries> entries = appFolderEntries(path, stop);
    if (!entries) return std::nullopt;
    AppInfo app = appFromEntry(path, AppKind::appFolder, entries->identity->first, entries->identity->second);
    app.managedBy = managerOfPath(app.url);
    addHomeEntriesRunning(app, entries->locations, true, stop);
    if (stop.stop_requested()) return std::nullopt;
    return app;
}

bool isAppFolder(const std::string& path, std::stop_token stop) { return appFolderEntries(path, stop).has_value(); }

} // namespace plenwick
