/*
 * Reads identifiers with statx: mountIDOf asks for an open descriptor's mount id, mountIdentity
 * falls back to the fstat device, and itemIdentity joins device, inode and birth time for a path.
 */
#include "base/FileIdentity.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace plenwick {

int mountIDOf(int fd, std::uint64_t& mount) {
    struct statx sx {};
    // AT_EMPTY_PATH with "" makes statx describe fd itself.
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_MNT_ID, &sx) != 0) return errno;
    // statx may succeed without filling the mount id; that case reports ENOSYS.
    if (!(sx.stx_mask & STATX_MNT_ID)) return ENOSYS;
    mount = sx.stx_mnt_id;
    return 0;
}

std::uint64_t mountIdentity(int fd) {
    std::uint64_t mount = 0;
    if (mountIDOf(fd, mount) == 0) return mount;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return 0;
    // The top bit keeps device fallbacks apart from mount ids below 2^63; 0 means fstat failed.
    return (std::uint64_t{1} << 63) | st.st_dev;
}

std::optional<std::string> itemIdentity(const std::string& path) {
    struct statx sx {};
    if (path.empty() ||
        ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_INO | STATX_BTIME, &sx) != 0 ||
        !(sx.stx_mask & STATX_INO))
        return std::nullopt;
    // Major in the high 32 bits, minor in the low: 8:1 gives 34359738369.
    const std::uint64_t device = (std::uint64_t{sx.stx_dev_major} << 32) | sx.stx_dev_minor;
    std::string identity = std::to_string(device) + ":" + std::to_string(sx.stx_ino) + ":";
    if (sx.stx_mask & STATX_BTIME)
        identity += std::to_string(static_cast<std::int64_t>(sx.stx_btime.tv_sec) * 1'000'000'000 + sx.stx_btime.tv_nsec);
    else
        identity += "-";
    return identity;
}

} // namespace plenwick
