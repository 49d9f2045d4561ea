#pragma once
// What tells files and mounts apart, read from open descriptors.

#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace plenwick {

// The same file: one device and inode.
inline bool sameFile(const struct stat& a, const struct stat& b) noexcept {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The mount `fd` lies on (statx STATX_MNT_ID): 0, or the errno (ENOSYS when the
// kernel cannot tell). Bind mounts of one file system have different ids.
int mountIDOf(int fd, std::uint64_t& mount);

// The mount's id, or the device where the kernel gives no id: for comparisons only.
std::uint64_t mountIdentity(int fd);

// The item at `path` itself (a link is not followed), as text that stays the same
// while the item is renamed or moved within its file system, the Trash included:
// "device:inode:birth" (birth in nanoseconds, "-" where the file system keeps none),
// which also tells apart a later file that reuses a freed inode. Nothing when the
// item can't be read.
std::optional<std::string> itemIdentity(const std::string& path);

} // namespace plenwick
