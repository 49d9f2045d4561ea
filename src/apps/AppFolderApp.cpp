#include "apps/AppFolderApp.h"

#include "base/Descriptor.h"
#include "base/PathNames.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>

namespace plenwick {
namespace {

// The deepest a program may lie in its app folder.
constexpr int maxProgramDepth = 32;

// Whether `relative` names an executable regular file in the open folder, reached
// without following a link on the way.
bool holdsProgram(int folder, std::string_view relative) {
    Descriptor current;
    int at = folder;
    for (int depth = 0; depth < maxProgramDepth; ++depth) {
        const auto slash = relative.find('/');
        const std::string name(relative.substr(0, slash));
        if (slash == std::string_view::npos) {
            struct stat st {};
            return !name.empty() && ::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                   S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
        }
        relative.remove_prefix(slash + 1);
        if (name.empty() || name == ".") continue;
        if (name == "..") return false;
        Descriptor next(::openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) return false;
        current = std::move(next);
        at = current.get();
    }
    return false;
}

// Where the folder open as `folder` lay when its entry was written, for an absolute
// program that lies nowhere now: the gone folder above `program` below which the same
// path names an executable file in this folder (a moved or renamed app folder whose
// entry still names its former place). The walk up ends at the first folder that
// exists: a program there is someone else's.
std::optional<std::string> formerLocationOf(const std::string& program, int folder) {
    for (std::string location = parentPath(program); location.size() > 1; location = parentPath(location)) {
        struct stat st {};
        if (::lstat(location.c_str(), &st) == 0 || errno != ENOENT) return std::nullopt;
        if (holdsProgram(folder, std::string_view(program).substr(location.size() + 1))) return location;
    }
    return std::nullopt;
}

// Whether the entry's program lies in the app folder open as `folder` as an
// executable file: an absolute program inside one of the folder's locations (the
// folder's own path, or where it was trashed from, or a former place its entry still
// names, which joins them), or a bare name of a file at its top.
bool runsFromFolder(const DesktopEntry& entry, int folder, std::vector<std::string>& locations) {
    const std::vector<std::string> arguments = programArguments(entry.exec);
    if (arguments.empty() || arguments.front().empty()) return false;
    const std::string& program = arguments.front();
    if (program.front() == '/') {
        const std::string normalized = normalizedPathOrSelf(program);
        if (std::any_of(locations.begin(), locations.end(), [&](const std::string& location) {
                return isInsideFolder(normalized, location) &&
                       holdsProgram(folder,
                                    std::string_view(normalized).substr(location == "/" ? 1 : location.size() + 1));
            }))
            return true;
        if (std::optional<std::string> former = formerLocationOf(normalized, folder)) {
            locations.push_back(std::move(*former));
            return true;
        }
        return false;
    }
    return program.find('/') == std::string::npos && holdsProgram(folder, program);
}

} // namespace

std::optional<AppFolderEntries> appFolderEntries(const std::string& path, const std::stop_token& stop,
                                                 EntryReads& reads) {
    Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) return std::nullopt;
    const std::optional<std::vector<std::string>> names = namesIn(folder.get(), maxAppFolderEntries, stop);
    if (!names) return std::nullopt;
    AppFolderEntries entries;
    entries.locations = locationsOf(path);
    // Every entry at the top is read: one that starts a program elsewhere is another
    // app's, and a folder holding another app is not this one. An entry left unread
    // (past the count, the budget or its size) could be one.
    std::size_t read = 0;
    for (const std::string& name : *names) {
        if (stop.stop_requested()) return std::nullopt;
        if (!isDesktopEntryName(name)) continue;
        if (read++ == maxAppFolderEntriesRead || reads.budget.spent()) return std::nullopt;
        std::optional<DesktopEntry> entry = readEntryAt(folder.get(), name, maxAppEntrySize, reads);
        if (!entry) return std::nullopt;
        if (entry->type != "Application") continue;
        if (!runsFromFolder(*entry, folder.get(), entries.locations)) return std::nullopt;
        if (!entries.identity) entries.identity.emplace(withoutDesktopEntrySuffix(name), std::move(*entry));
    }
    if (!entries.identity) return std::nullopt;
    return entries;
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

std::vector<std::string> appFolderIconFiles(const std::string& folder, const std::string& icon,
                                            const std::optional<std::string>& installedAt) {
    if (icon.empty()) return {};
    if (icon.front() == '/') {
        if (isInsideFolder(icon, folder)) return {icon};
        if (installedAt && isInsideFolder(icon, *installedAt)) return {folder + icon.substr(installedAt->size())};
        return {};
    }
    if (icon.find('/') != std::string::npos) return {};
    std::vector<std::string> files;
    for (const char* suffix : {"", ".png", ".svg"}) files.push_back(appendingPathComponent(folder, icon + suffix));
    return files;
}

} // namespace plenwick
