#include "platform/TrashFolders.h"

#include "base/Descriptor.h"
#include "base/FileIdentity.h"
#include "base/DesktopPlaces.h"
#include "base/LongPaths.h"
#include "base/PathNames.h"
#include "platform/MountTop.h"
#include "platform/TrashErrors.h"

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace plenwick {

bool isMountTrashName(std::string_view name) { return name == ".Trash" || name.starts_with(".Trash-"); }

namespace {

// Calls `visit(name)` for each name of the absolute `path`; stops when `visit`
// returns true, and says so.
template <typename Visit>
bool eachName(std::string_view path, Visit visit) {
    std::size_t pos = 1;
    while (pos < path.size()) {
        std::size_t slash = path.find('/', pos);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > pos && visit(path.substr(pos, slash - pos))) return true;
        pos = slash + 1;
    }
    return false;
}

} // namespace

std::error_code partOfTrashError() { return trashRefusalError(TrashRefusal::partOfTrash); }

bool isPartOfTrash(std::string_view path, const std::string& homeTrash) {
    struct stat home {};
    const bool hasHome = !homeTrash.empty() && ::stat(homeTrash.c_str(), &home) == 0 && S_ISDIR(home.st_mode);
    if (path.empty() || path[0] != '/') return false;
    Descriptor folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return false;
    bool folderIsTop = true; // "/" is the top of its mount
    std::uint64_t folderMount = mountIdentity(folder.get());
    struct stat folderStat {};
    if (::fstat(folder.get(), &folderStat) != 0) return false;
    bool lost = false; // a name that cannot be found, or something else than a folder on the way
    const bool stopped = eachName(path, [&](std::string_view name) {
        const std::string copy(name);
        Descriptor entry(::openat(folder.get(), copy.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (!entry || ::fstat(entry.get(), &st) != 0) return lost = true;
        if (folderIsTop && isMountTrashName(name)) return true;
        if (hasHome && st.st_dev == home.st_dev && st.st_ino == home.st_ino) return true;
        if (!S_ISDIR(st.st_mode)) return lost = true;
        // A top where the mount changes, or the device (a file system's own volumes),
        // as the move finds a mount's top.
        const std::uint64_t mount = mountIdentity(entry.get());
        folderIsTop = mount != folderMount || st.st_dev != folderStat.st_dev;
        folderMount = mount;
        folderStat = st;
        folder = std::move(entry);
        return false;
    });
    return stopped && !lost;
}

bool isPartOfUsersTrash(const std::string& path) {
    const std::string_view trimmed = withoutTrailingSlashes(path);
    const std::string name = lastPathComponent(trimmed);
    if (trimmed.empty() || trimmed[0] != '/' || name.empty() || name == "." || name == "..") return false;
    const Descriptor folder(openFolderAnyLength(parentPath(trimmed)));
    const std::optional<std::string> folderPath = folder ? pathOfOpenFolder(folder.get()) : std::nullopt;
    if (!folderPath) return false; // gone: nothing there to keep
    return isPartOfTrash(appendingPathComponent(*folderPath, name), DesktopPlaces::fromEnvironment().homeTrash());
}

namespace {

// The folder `name` in the open `parent`, opened O_PATH without following a link.
Descriptor folderAt(int parent, const char* name, struct stat& st) {
    Descriptor folder(::openat(parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder && ::fstat(folder.get(), &st) != 0) folder.reset();
    return folder;
}

// Whether the folder open as `fd` (its `st`) is one only `uid` may change: owned by
// that user, as both moves require of the Trash they move into, and writable by no
// one else, so that nobody else can have put a record in it.
bool isPrivateTo(const struct stat& st, uid_t uid) {
    return S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Whether the Trash open as `trash` (its `st`) and its files/ and info/ are the
// user's own, none of them a link.
bool isUsersOwnTrash(int trash, const struct stat& st, uid_t uid) {
    if (!isPrivateTo(st, uid)) return false;
    for (const char* name : {"files", "info"}) {
        struct stat inner {};
        if (!folderAt(trash, name, inner) || !isPrivateTo(inner, uid)) return false;
    }
    return true;
}

// Whether `parent` holds the entry `name`, not a link, as the very file `st`.
bool holdsAs(int parent, const std::string& name, const struct stat& st) {
    struct stat there {};
    return ::fstatat(parent, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(there, st);
}

} // namespace

std::optional<UsersTrash> usersTrashHolding(const std::string& itemPath) {
    const std::string_view item = withoutTrailingSlashes(itemPath);
    if (item.empty() || item.front() != '/') return std::nullopt;
    const std::string files = parentPath(item);
    if (lastPathComponent(files) != "files") return std::nullopt;
    const std::string trashPath = parentPath(files);
    UsersTrash trash{Descriptor(::open(trashPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)), {}};
    struct stat trashStat {}, filesStat {};
    if (!trash.folder || ::fstat(trash.folder.get(), &trashStat) != 0 ||
        !folderAt(trash.folder.get(), "files", filesStat))
        return std::nullopt;

    struct stat home {};
    if (::stat((DesktopPlaces::fromEnvironment().homeTrash()).c_str(), &home) == 0 && sameFile(home, trashStat)) return trash;

    // A mount's: named for the user, at the mount's top, or in the top's shared .Trash.
    const std::string uid = std::to_string(::getuid());
    const std::string name = lastPathComponent(trashPath);
    struct stat topStat {};
    Descriptor top;
    if (name == ".Trash-" + uid) {
        top = folderAt(trash.folder.get(), "..", topStat);
        if (!top || !holdsAs(top.get(), name, trashStat)) return std::nullopt;
    } else if (name == uid && lastPathComponent(parentPath(trashPath)) == ".Trash") {
        struct stat sharedStat {};
        const Descriptor shared = folderAt(trash.folder.get(), "..", sharedStat);
        if (!shared || !holdsAs(shared.get(), name, trashStat)) return std::nullopt;
        top = folderAt(shared.get(), "..", topStat);
        if (!top || !holdsAs(top.get(), ".Trash", sharedStat) || !isUsableSharedTrash(sharedStat, topStat))
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Another user may make a folder of the user's name on a shared mount and fill it
    // with records.
    if (!isUsersOwnTrash(trash.folder.get(), trashStat, ::getuid())) return std::nullopt;
    MountTop mountTop = findMountTop(top.get());
    if (!mountTop || !sameFile(mountTop.st, topStat)) return std::nullopt;
    trash.top = std::move(mountTop.path);
    return trash;
}

bool isInHomeTrash(const std::string& itemPath) {
    const std::optional<UsersTrash> trash = usersTrashHolding(itemPath);
    return trash && trash->top.empty();
}

} // namespace plenwick
