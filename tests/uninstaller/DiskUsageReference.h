#pragma once
// What du counts of a leftover, for its size to be held against: read from du itself
// where it is installed, or walked here the way du -s -B1 -x walks.

#include "common/DuOutput.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace plenwick::test {

// Allocated bytes below `path` as du -s -B1 -x counts them: every entry's blocks, the
// folders' own included, a file of several names once, links not followed. Nothing on
// another mount counts, the folder it is mounted on included: bind mounts of the same
// file system too (which du -x, going by devices, would cross). Counts what lies at
// most `depth` levels below the path. One descriptor at a time, down by name and back
// up by "..", so no tree is too deep for it.
inline std::int64_t walkedDiskUsage(const std::string& path, std::size_t depth = std::numeric_limits<std::size_t>::max()) {
    constexpr int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;
    constexpr unsigned fields = STATX_BASIC_STATS | STATX_MNT_ID;
    const auto mountOf = [](const struct statx& sx) -> std::uint64_t {
        return (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : makedev(sx.stx_dev_major, sx.stx_dev_minor);
    };
    struct statx root {};
    if (::statx(AT_FDCWD, path.c_str(), flags, fields, &root) != 0) return 0;
    std::int64_t total = static_cast<std::int64_t>(root.stx_blocks) * 512;
    if (!S_ISDIR(root.stx_mode)) return total;
    const std::uint64_t mount = mountOf(root);
    std::set<std::pair<dev_t, std::uint64_t>> linked;
    const auto list = [&](int fd) {
        std::vector<std::string> folders;
        const int copy = ::dup(fd);
        DIR* listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
        if (!listing) {
            if (copy >= 0) ::close(copy);
            return folders;
        }
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            struct statx sx {};
            if (name == "." || name == ".." || ::statx(fd, entry->d_name, flags, fields, &sx) != 0 || mountOf(sx) != mount)
                continue;
            if (S_ISDIR(sx.stx_mode)) folders.push_back(name);
            else if (sx.stx_nlink > 1 && !linked.emplace(makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino).second)
                continue;
            total += static_cast<std::int64_t>(sx.stx_blocks) * 512;
        }
        ::closedir(listing);
        return folders;
    };
    int current = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (current < 0) return total;
    // The subfolders still to go into, one list per level from the path down.
    std::vector<std::vector<std::string>> levels{list(current)};
    while (!levels.empty()) {
        if (levels.back().empty()) {
            levels.pop_back();
            if (levels.empty()) break;
            const int up = ::openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(current);
            if ((current = up) < 0) return total;
            continue;
        }
        const std::string name = std::move(levels.back().back());
        levels.back().pop_back();
        if (levels.size() >= depth) continue;
        const int sub = ::openat(current, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) continue;
        ::close(current);
        current = sub;
        levels.push_back(list(current));
    }
    ::close(current);
    return total;
}

} // namespace plenwick::test
