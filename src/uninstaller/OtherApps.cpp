#include "uninstaller/OtherApps.h"

#include "uninstaller/Identifiers.h"

#include "apps/AppKinds.h"
#include "apps/DesktopEntry.h"
#include "apps/KeptApps.h"
#include "apps/AppEntryReading.h"
#include "base/Descriptor.h"
#include "base/FolderEntries.h"
#include "base/PathNames.h"
#include "base/Utf8.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plenwick {
namespace {

// The menu entries looked at in all the menu folders, however many they hold.
constexpr std::size_t maxEntries = 8192;
// The names taken from any one folder of declarations (services, schemas, …).
constexpr std::size_t maxDeclaringNames = 8192;

std::optional<std::string> realPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return std::nullopt;
    return std::string(resolved);
}

// At most `max` names of the folder's entries, never through a link.
std::vector<std::string> someNames(const std::string& folder, std::size_t max) {
    std::vector<std::string> names;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (names.size() < max) {
        const dirent* entry = ::readdir(dir);
        if (!entry) break;
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

// The name without `suffix`; nothing when it doesn't end in it or is nothing more.
std::optional<std::string> withoutSuffix(std::string_view name, std::string_view suffix) {
    if (name.size() <= suffix.size() || !name.ends_with(suffix)) return std::nullopt;
    return std::string(name.substr(0, name.size() - suffix.size()));
}

} // namespace

OtherApps::OtherApps(const AppInfo& app, const RemnantSearchRoots& roots,
                     const std::optional<std::string>& formerLocation, std::stop_token stop)
    : roots_(roots), stop_(std::move(stop)), appPath_(normalizedPathOrSelf(app.url)) {
    const auto own = [this](const std::string& path) {
        // The root holds every program: it is no app's.
        if (auto real = realPath(path); real && *real != "/") ownPrograms_.push_back(std::move(*real));
    };
    own(app.url);
    if (formerLocation) own(*formerLocation);
    // A desktop entry that is an app of its own: the entries running its program are its.
    if (const std::optional<AppKind> kind = appKindAt(appPath_); kind && appKindRow(*kind).startsProgramApart)
        if (const auto entry = readDesktopEntryFile(appPath_))
            if (const std::string program = execProgram(entry->exec); !program.empty()) own(program);

    std::size_t left = maxEntries;
    const auto add = [&](const std::string& folder, const std::string& prefix) {
        for (const std::string& name : folderEntryNames(folder)) {
            if (left == 0) return;
            --left;
            if (!isDesktopEntryName(name)) continue;
            const std::string id = asciiLower(prefix + withoutDesktopEntrySuffix(name));
            std::vector<std::string>& paths = entries_[id];
            const std::string path = appendingPathComponent(folder, name);
            if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
        }
    };
    for (const std::string& folder : roots.installedEntryFolders) {
        add(folder, {});
        for (const std::string& name : folderEntryNames(folder)) {
            if (left == 0) break;
            const std::string sub = appendingPathComponent(folder, name);
            struct stat st {};
            // A vendor's subfolder: its entries' IDs take the folder's name as a
            // prefix, and they declare their bare names as well.
            if (::lstat(sub.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                add(sub, name + "-");
                add(sub, {});
            }
        }
    }
}

bool OtherApps::isOwnProgram(const std::string& program) const {
    const std::optional<std::string> real = program.empty() ? std::nullopt : realPath(program);
    return real && std::any_of(ownPrograms_.begin(), ownPrograms_.end(),
                               [&](const std::string& own) { return isAtOrInsideFolder(*real, own); });
}

bool OtherApps::isOtherApp(const std::string& entryPath) {
    const auto known = judged_.find(entryPath);
    if (known != judged_.end()) return known->second;
    bool other = false;
    if (normalizedPathOrSelf(entryPath) != appPath_) {
        const std::optional<DesktopEntry> entry = readDesktopEntryFile(entryPath);
        if (entry && entry->type == "Application" && !entry->hidden) {
            // Installed: its program is there. Another app's unless that program is this one's.
            const std::string program = execProgram(entry->exec);
            other = !program.empty() && realPath(program) && !isOwnProgram(program);
        }
    }
    judged_.emplace(entryPath, other);
    return other;
}

bool OtherApps::claim(std::string_view name) {
    if (entries_.empty()) return false;
    const std::string lowered = asciiLower(name);
    // The IDs that could name the place: the whole name, and each of its beginnings
    // that ends before a dot.
    for (std::size_t end = lowered.size(); end > 0;) {
        const std::string id = lowered.substr(0, end);
        const auto found = entries_.find(id);
        if (found != entries_.end()) {
            // Every entry of the ID: one of the app's own earlier in the menu folders
            // hides no other program's.
            if (identifierNames(id, lowered) && std::any_of(found->second.begin(), found->second.end(),
                                     [&](const std::string& path) { return isOtherApp(path); }))
                return true;
        }
        const std::size_t dot = lowered.rfind('.', end - 1);
        if (dot == std::string::npos || dot == 0) break;
        end = dot;
    }
    return false;
}

void OtherApps::readDeclarations() {
    declarationsRead_ = true;
    // Every AppImage and app folder in the places users keep apps but the app: its
    // ID and icon, whether or not a menu entry starts it. Another copy of the app
    // declares the app's ID too.
    std::set<std::string> appsRead;
    const KeptApps kept = readKeptApps(roots_.appPlaces, stop_);
    cutShort_ = kept.cutShort;
    for (const KeptApp& other : kept.apps) {
        appsRead.insert(other.path);
        if (isOwnProgram(other.path)) continue;
        declaredIDs_.insert(asciiLower(other.id));
        if (!other.icon.empty()) declaredIcons_.insert(other.icon);
    }
    // Every menu entry that isn't the app's own: its ID, its icon, and the ID and
    // icons of the AppImage or app folder of the user's it runs.
    EntryReads reads(entryFolderBudget);
    for (const auto& [id, paths] : entries_) {
        for (const std::string& path : paths) {
            if (stop_.stop_requested()) return;
            if (normalizedPathOrSelf(path) == appPath_) continue;
            std::optional<DesktopEntry> entry;
            const bool unread = reads.budget.spent();
            if (!unread) {
                const Descriptor folder(::open(parentPath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                if (folder) entry = readEntryAt(folder.get(), lastPathComponent(path), maxAppEntrySize, reads);
            }
            // Left unread for the budget, it still declares its ID: that takes no more
            // than its name. Read, it declares it when it starts a program that is
            // there and isn't the app; a deletion marker (Hidden), an entry whose
            // program is gone or no entry at all declares nothing.
            if (unread) {
                declaredIDs_.insert(id);
                continue;
            }
            if (!entry || entry->hidden) continue;
            const std::string program = execProgram(entry->exec);
            if (program.empty() || !realPath(program) || isOwnProgram(program)) continue;
            declaredIDs_.insert(id);
            if (!entry->icon.empty()) declaredIcons_.insert(entry->icon);
            if (managerOfPath(program) != AppManager::user) continue;
            const std::optional<std::string> holder = appContaining(program, stop_);
            if (!holder || appsRead.contains(*holder)) continue;
            // Past the apps a reading may take, what the rest declare is unknown.
            if (appsRead.size() >= maxKeptApps) {
                cutShort_ = true;
                continue;
            }
            appsRead.insert(*holder);
            if (const std::optional<AppInfo> other = readApp(*holder, stop_)) {
                declaredIDs_.insert(asciiLower(other->appID));
                declaredIcons_.insert(other->iconNames.begin(), other->iconNames.end());
            }
        }
    }

    const auto declareNames = [&](const std::string& folder, std::initializer_list<std::string_view> suffixes) {
        for (const std::string& name : someNames(folder, maxDeclaringNames)) {
            for (const std::string_view suffix : suffixes) {
                std::optional<std::string> id = withoutSuffix(name, suffix);
                if (!id) continue;
                // A description may name its app by its desktop entry's file name.
                if (auto bare = withoutSuffix(*id, desktopEntrySuffix)) id = std::move(bare);
                declaredIDs_.insert(asciiLower(*id));
                break;
            }
        }
    };
    for (const std::string& installation : roots_.flatpakInstallations) {
        declareNames(appendingPathComponent(installation, "app"), {""});
        declareNames(appendingPathComponent(installation, "runtime"), {""});
    }
    for (const std::string& data : roots_.declaringDataFolders) {
        if (stop_.stop_requested()) return;
        declareNames(appendingPathComponent(data, "dbus-1/services"), {".service"});
        declareNames(appendingPathComponent(data, "glib-2.0/schemas"), {".gschema.xml"});
        declareNames(appendingPathComponent(data, "metainfo"), {".metainfo.xml", ".appdata.xml"});
        declareNames(appendingPathComponent(data, "appdata"), {".appdata.xml", ".metainfo.xml"});
    }
    if (roots_.systemRoot)
        declareNames(appendingPathComponent(*roots_.systemRoot, "etc/xdg/autostart"), {desktopEntrySuffix});
}

bool OtherApps::cutShort() {
    if (!declarationsRead_) readDeclarations();
    return cutShort_ || stop_.stop_requested();
}

bool OtherApps::declares(std::string_view id) {
    if (!declarationsRead_) readDeclarations();
    return declaredIDs_.contains(asciiLower(id));
}

bool OtherApps::declaresIcon(std::string_view name) {
    if (!declarationsRead_) readDeclarations();
    return declaredIcons_.contains(std::string(name)) || declaredIDs_.contains(asciiLower(name));
}

} // namespace plenwick
