/*
 * Helpers for reading the desktop entries that describe Linux apps, with every read bounded:
 * listings are capped by count, and entry reads are capped per file and by an EntryReads budget
 * that also remembers each file by device and inode. namesIn and readEntryAt are the building
 * blocks, and addHomeEntriesRunning combines them into a walk of the user's applications folder.
 * The remaining functions map a path to its manager, its desktop file ID or where its entry is
 * installed.
 */
#include "apps/AppEntryReading.h"

#include "apps/DesktopEntry.h"

#include "base/Descriptor.h"
#include "base/DesktopPlaces.h"
#include "base/PathNames.h"
#include "base/RegularFile.h"
#include "base/TextLines.h"
#include "base/Utf8.h"
#include "platform/TrashFolders.h"
#include "platform/TrashInfo.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plenwick {
namespace {

// The names of $XDG_DATA_HOME/applications and its subfolders listed for the entries
// running an app.
constexpr std::size_t maxHomeEntries = 4096;

// A StartupWMClass that names one window class: one word of three characters or
// more, no generic word, nothing a list or a path would split.
bool namesOneThing(const std::string& value) {
    // Invalid UTF-8, whitespace, control bytes, DEL and the separators ; , / * rule the value out
    // before matchableNames decides whether anything usable remains of it.
    if (!isValidUtf8(value)) return false;
    for (const char c : value)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f || c == ';' || c == ',' || c == '/' || c == '*')
            return false;
    return !matchableNames({value}).empty();
}

std::string findOnPath(const std::string& name) {
    const char* value = std::getenv("PATH");
    // An unset or empty PATH falls back to a fixed list of three system folders; relative PATH
    // entries are skipped, so a result is absolute or empty.
    const std::string_view list = value && *value ? value : "/usr/local/bin:/usr/bin:/bin";
    std::string found;
    forEachPart(list, ':', [&](std::string_view folder) {
        if (!folder.starts_with('/')) return true;
        const std::string candidate = appendingPathComponent(folder, name);
        struct stat st {};
        // stat follows links, so a link to an executable counts; access checks execute permission
        // for the real user.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            found = candidate;
        return found.empty();
    });
    return found;
}

std::optional<std::string> nonEmpty(const std::string& value) {
    if (value.empty()) return std::nullopt;
    return value;
}

} // namespace

std::optional<std::vector<std::string>> namesIn(int fd, std::size_t max, const std::stop_token& stop) {
    // fdopendir takes over the descriptor it is given and closedir closes it, so the listing runs
    // on a duplicate and the caller's fd stays open.
    const int listingFD = ::dup(fd);
    if (listingFD < 0) return std::nullopt;
    DIR* listing = ::fdopendir(listingFD);
    if (!listing) {
        ::close(listingFD);
        return std::nullopt;
    }
    ::rewinddir(listing);
    std::vector<std::string> names;
    bool tooMany = false;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Exceeding the limit gives nothing rather than a partial list. With max 256, a folder of
        // exactly 256 names is returned, but one of 257 is refused when the 257th name is reached.
        // A stop is handled the same way.
        if (names.size() >= max || stop.stop_requested()) {
            tooMany = true;
            break;
        }
        names.emplace_back(name);
    }
    ::closedir(listing);
    if (tooMany) return std::nullopt;
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<DesktopEntry> readEntryAt(int folder, const std::string& name, std::size_t maxSize, EntryReads& reads) {
    if (reads.budget.spent()) return std::nullopt;
    // O_NOFOLLOW refuses a final link, and O_NONBLOCK keeps a FIFO put under the name from hanging
    // the open.
    Descriptor fd(::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    // Keying by device and inode means a second name for a file already read, whether a hard link
    // or the same name again, returns nothing and spends no budget.
    if (!fd || ::fstat(fd.get(), &st) != 0 || !reads.files.insert({st.st_dev, st.st_ino}).second) return std::nullopt;
    const std::optional<std::string> bytes = readOpenRegularFile(fd.get(), reads.budget.nextCap(maxSize));
    // Only the bytes actually read are charged; a failed read costs nothing, though the file still
    // counts as read.
    reads.budget.take(bytes ? bytes->size() : 0);
    if (!bytes) return std::nullopt;
    return parseDesktopEntry(*bytes);
}

std::vector<std::string> locationsOf(const std::string& path) {
    std::vector<std::string> locations{normalizedPathOrSelf(path)};
    if (std::optional<std::string> original = originalPathOfTrashedItem(locations.front()))
        locations.push_back(normalizedPathOrSelf(*original));
    return locations;
}

std::vector<std::string> programArguments(std::string_view exec) {
    std::vector<std::string> arguments = execArguments(exec);
    // An env launcher is recognised by its last path component, so /usr/bin/env also counts. For
    // example, env -u FOO LANG=C /opt/app/run --x drops env, -u with its value FOO, and LANG=C,
    // leaving /opt/app/run --x. If only assignments follow env, the result is empty.
    if (!arguments.empty() && lastPathComponent(arguments.front()) == "env") {
        auto program = arguments.begin() + 1;
        while (program != arguments.end() &&
               (program->find('=') != std::string::npos || program->starts_with('-'))) {
            // These two options take the next argument as their value.
            const bool takesValue = *program == "-u" || *program == "--unset" || *program == "-C" || *program == "--chdir";
            ++program;
            if (takesValue && program != arguments.end()) ++program;
        }
        arguments.erase(arguments.begin(), program);
    }
    return arguments;
}

void addRelated(AppInfo& app, const std::string& id) {
    if (id.empty() || id == app.appID) return;
    if (std::find(app.relatedIDs.begin(), app.relatedIDs.end(), id) == app.relatedIDs.end())
        app.relatedIDs.push_back(id);
}

void addIcon(AppInfo& app, const std::string& icon) {
    const std::optional<std::string> name = iconThemeName(icon);
    if (name && std::find(app.iconNames.begin(), app.iconNames.end(), *name) == app.iconNames.end())
        app.iconNames.push_back(*name);
}

void addWindowClass(AppInfo& app, const DesktopEntry& entry) {
    if (namesOneThing(entry.startupWMClass)) addRelated(app, entry.startupWMClass);
}

AppInfo appFromEntry(const std::string& url, AppKind kind, const std::string& id, const DesktopEntry& entry) {
    AppInfo app;
    app.url = normalizedPathOrSelf(url);
    app.kind = kind;
    app.appID = id;
    // A blank Name falls back to the app's base name, repaired to valid UTF-8 because a file name
    // need not be valid UTF-8.
    app.name = isBlank(entry.name) ? repairUtf8(appBaseName(app.url)) : entry.name;
    const std::vector<std::string> arguments = programArguments(entry.exec);
    if (!arguments.empty() && !arguments.front().empty()) app.executableName = lastPathComponent(arguments.front());
    app.version = nonEmpty(entry.appImageVersion);
    addWindowClass(app, entry);
    addIcon(app, entry.icon);
    return app;
}

void addHomeEntriesRunning(AppInfo& app, const std::vector<std::string>& locations, bool folder,
                           const std::stop_token& stop) {
    const std::string applications = normalizedPathOrSelf(DesktopPlaces::fromEnvironment().userApplications());
    // The name count is shared by the whole walk: each folder may list only what earlier folders
    // left, and a folder holding more than that is skipped entirely because namesIn then returns
    // nothing.
    std::size_t namesLeft = maxHomeEntries;
    EntryReads reads(entryFolderBudget);
    std::vector<std::string> pending{applications};
    while (!pending.empty() && namesLeft > 0 && !reads.budget.spent() && !stop.stop_requested()) {
        const std::string current = std::move(pending.back());
        pending.pop_back();
        Descriptor fd(::open(current.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd) continue;
        const std::optional<std::vector<std::string>> names = namesIn(fd.get(), namesLeft, stop);
        if (!names) continue;
        namesLeft -= names->size();
        for (const std::string& name : *names) {
            struct stat st {};
            // Because links are not followed, a linked folder is never descended into and a linked
            // entry is never read.
            if (::fstatat(fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                pending.push_back(appendingPathComponent(current, name));
                continue;
            }
            if (!S_ISREG(st.st_mode) || !isDesktopEntryName(name)) continue;
            if (stop.stop_requested() || reads.budget.spent()) break;
            const std::optional<DesktopEntry> entry = readEntryAt(fd.get(), name, maxAppEntrySize, reads);
            if (!entry) continue;
            const std::vector<std::string> arguments = programArguments(entry->exec);
            // Only an absolute program can be compared with the locations, so an entry that runs a
            // bare name found on PATH never matches.
            if (arguments.empty() || !arguments.front().starts_with('/')) continue;
            const std::string program = normalizedPathOrSelf(arguments.front());
            const bool runs = std::any_of(locations.begin(), locations.end(), [&](const std::string& location) {
                // For a folder app the program must lie inside one of the locations; for an
                // AppImage it must be that file itself.
                return folder ? isInsideFolder(program, location) : program == location;
            });
            if (!runs) continue;
            addRelated(app, withoutDesktopEntrySuffix(desktopFileID(appendingPathComponent(current, name), applications)));
            // An integrator names the icons it installs for the app as its entry does.
            addIcon(app, entry->icon);
        }
    }
}

AppManager managerOfPath(std::string_view path) {
    const std::string normalized = normalizedPathOrSelf(path);
    for (const std::string& installation : DesktopPlaces::fromEnvironment().flatpakInstallations())
        if (isAtOrInsideFolder(normalized, normalizedPathOrSelf(installation))) return AppManager::flatpak;
    // The order of the tests matters. Flatpak installations come first, and /usr/local is tested
    // before /usr so that it maps to user. A path that matches none, such as /opt/Foo or a home
    // folder, also counts as the user's.
    if (isAtOrInsideFolder(normalized, "/snap") || isAtOrInsideFolder(normalized, "/var/lib/snapd")) return AppManager::snap;
    if (isAtOrInsideFolder(normalized, "/usr/local")) return AppManager::user;
    if (isInsideFolder(normalized, "/usr") || isInsideFolder(normalized, "/bin") || isInsideFolder(normalized, "/sbin"))
        return AppManager::system;
    return AppManager::user;
}

std::string execProgram(std::string_view exec) {
    const std::vector<std::string> arguments = programArguments(exec);
    if (arguments.empty() || arguments.front().empty()) return {};
    const std::string& program = arguments.front();
    // A name without a slash is resolved through PATH; one with a slash, even a relative one, is
    // returned unchanged.
    if (program.find('/') == std::string::npos) return findOnPath(program);
    return program;
}

std::vector<std::string> applicationsFolders() { return DesktopPlaces::fromEnvironment().applicationsFolders(); }

std::string desktopEntryID(const std::string& path) {
    const std::string normalized = normalizedPathOrSelf(path);
    for (const std::string& folder : applicationsFolders()) {
        const std::string applications = normalizedPathOrSelf(folder);
        if (isInsideFolder(normalized, applications))
            return withoutDesktopEntrySuffix(desktopFileID(normalized, applications));
    }
    // Outside all the applications folders only the file name counts, so /home/u/Desktop/x.desktop
    // gives x.
    return withoutDesktopEntrySuffix(lastPathComponent(normalized));
}

std::optional<std::string> installedEntryPath(const std::string& path) {
    const std::string normalized = normalizedPathOrSelf(path);
    // Only the home Trash holds the user's own entries: one in a mount's Trash came
    // with the medium, whatever its record says.
    const std::optional<std::string> original =
        isInHomeTrash(normalized) ? originalPathOfTrashedItem(normalized) : std::nullopt;
    // A Trash record naming something that is not a desktop entry is ignored, and the trashed path
    // itself is checked instead.
    const std::string installed =
        original && isDesktopEntryName(lastPathComponent(*original)) ? normalizedPathOrSelf(*original) : normalized;
    const std::vector<std::string> folders = applicationsFolders();
    if (std::none_of(folders.begin(), folders.end(), [&](const std::string& folder) {
            return isInsideFolder(installed, normalizedPathOrSelf(folder));
        }))
        return std::nullopt;
    return installed;
}

} // namespace plenwick
