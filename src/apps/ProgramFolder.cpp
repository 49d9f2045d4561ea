/*
 * Decides whether the folder holding a program belongs to that one app alone. The folder must lie
 * or be named as the app's and must not be one NotAppFolders excludes. It is then opened once and
 * checked through that descriptor: no desktop entry or app in its listing, the program an
 * executable regular file, and no other program beside it.
 */
#include "apps/ProgramFolder.h"

#include "apps/AppPlaces.h"
#include "apps/DesktopEntry.h"
#include "apps/FolderListing.h"
#include "apps/AppEntryReading.h"
#include "apps/NotAppFolders.h"
#include "base/Descriptor.h"
#include "base/PathNames.h"
#include "base/Utf8.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace plenwick {
namespace {

// Any one execute bit (owner, group or other) makes a regular file a program; a link examined
// without following it is never one.
bool isProgram(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0; }

// Whether the folder is the app's by where or how it lies: directly in a place users
// keep apps, or named after the app.
bool liesAsTheApps(const std::string& folder, const std::set<std::string>& appNames) {
    const std::string parent = parentPath(folder);
    const std::vector<std::string> places = placesUsersKeepApps();
    if (std::any_of(places.begin(), places.end(), [&](const std::string& place) { return normalizedPathOrSelf(place) == parent; }))
        return true;
    // A substring match ignoring ASCII case: a folder named "Tools-Editor" holds the name
    // "editor".
    const std::string name = asciiLower(lastPathComponent(folder));
    return std::any_of(appNames.begin(), appNames.end(),
                       [&](const std::string& app) { return name.find(asciiLower(app)) != std::string::npos; });
}

} // namespace

bool isSharedLibraryName(std::string_view name) noexcept {
    // For example, "libfoo.so" passes by its suffix and "libfoo.so.1.2" by the inner ".so.", but
    // ".so.1" is refused because the mark starts the name.
    return hasNameSuffix(name, ".so") || (name.find(".so.") != std::string_view::npos && !name.starts_with(".so."));
}

std::optional<std::string> programFolderOfOneApp(const std::string& programPath, const std::set<std::string>& appNames) {
    if (programPath.empty() || programPath.front() != '/') return std::nullopt;
    const std::string program = normalizedPathOrSelf(programPath);
    const std::string folder = parentPath(program), own = lastPathComponent(program);
    if (folder == "/" || !liesAsTheApps(folder, appNames) || NotAppFolders().excludes(folder)) return std::nullopt;
    // O_NOFOLLOW refuses a folder that is itself a link, and every later lookup goes through this
    // descriptor, so all of them see the same folder.
    const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return std::nullopt;
    const std::optional<std::vector<std::string>> names = namesIn(fd.get(), maxAppFolderEntries, {});
    if (!names || std::any_of(names->begin(), names->end(), [](const std::string& name) { return isDesktopEntryName(name); }) ||
        holdsAnApp(*names, subfoldersIn(fd.get(), *names)))
        return std::nullopt;
    struct stat st {};
    if (::fstatat(fd.get(), own.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !isProgram(st)) return std::nullopt;
    for (const std::string& name : *names) {
        // Shared libraries beside a program are often executable, so they are not counted as a
        // second program.
        if (name == own || isSharedLibraryName(name)) continue;
        if (::fstatat(fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && isProgram(st)) return std::nullopt;
    }
    return folder;
}

} // namespace plenwick
