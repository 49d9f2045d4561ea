/*
 * Supplies the live functions behind VolumeSystem: the mount table, free space through a
 * two-second probe, small file reads, realpath, folder listings and mount IDs, plus the current
 * user's name and home folder. volumeSpace turns statvfs block counts into byte counts that
 * saturate at INT64_MAX rather than wrapping.
 */
#include "scanner/VolumeSystem.h"

#include "base/HomeDirectory.h"
#include "scanner/SpaceProbe.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace plenwick {
namespace {

// Both a 64-bit overflow and a product above INT64_MAX saturate to INT64_MAX.
std::int64_t bytes(std::uint64_t blocks, std::uint64_t blockSize) noexcept {
    std::uint64_t product = 0;
    if (__builtin_mul_overflow(blocks, blockSize, &product) || product > static_cast<std::uint64_t>(INT64_MAX))
        return INT64_MAX;
    return static_cast<std::int64_t>(product);
}

std::optional<VolumeSpace> statSpace(const std::string& path) {
    struct statvfs s {};
    if (::statvfs(path.c_str(), &s) != 0) return std::nullopt;
    return volumeSpace(s);
}

// Reads at most 4 KiB, without blocking on anything that is not a plain file.
std::optional<std::string> readSmallFile(const std::string& path) {
    // O_NONBLOCK keeps a FIFO or device from stalling the open or the reads.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        // The request shrinks as text grows, so the total never passes 4096: after 1000 bytes, at
        // most 3096 more are asked for.
        const ssize_t n = ::read(fd, buffer, sizeof buffer - text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() >= sizeof buffer) break;
    }
    ::close(fd);
    return text;
}

std::optional<std::string> resolvePath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return std::nullopt;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

std::vector<std::string> folderNames(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

std::optional<std::uint64_t> mountIDOf(const std::string& path) {
    struct statx stx {};
#ifdef STATX_MNT_ID
    // AT_STATX_DONT_SYNC lets a network file system answer from cached attributes instead of
    // asking its server.
    if (::statx(AT_FDCWD, path.c_str(), AT_STATX_DONT_SYNC, STATX_MNT_ID, &stx) != 0) return std::nullopt;
    // Zero means the kernel gave no mount ID; VolumeInfo::containing then falls back to the
    // longest matching mount point.
    return (stx.stx_mask & STATX_MNT_ID) ? stx.stx_mnt_id : 0;
#else
    // Built without STATX_MNT_ID, success only shows the path exists, and zero is returned for the
    // ID.
    if (::statx(AT_FDCWD, path.c_str(), AT_STATX_DONT_SYNC, STATX_BASIC_STATS, &stx) != 0) return std::nullopt;
    return 0;
#endif
}

} // namespace

VolumeSpace volumeSpace(const struct statvfs& s) noexcept {
    // Block counts are in units of f_frsize; f_bsize is used only when that is zero.
    const std::uint64_t unit = s.f_frsize ? s.f_frsize : s.f_bsize;
    const std::uint64_t usedBlocks = s.f_blocks > s.f_bfree ? s.f_blocks - s.f_bfree : 0;
    const std::int64_t used = bytes(usedBlocks, unit);
    const std::int64_t available = bytes(s.f_bavail, unit);
    // Total is used plus available, so blocks reserved for root are left out. With 100 blocks, 30
    // free, 20 available and 4096-byte units: used is 70×4096, available 20×4096, total 90×4096
    // and reserved 10×4096.
    const std::int64_t total = used > INT64_MAX - available ? INT64_MAX : used + available;
    const std::int64_t reserved = bytes(s.f_bfree > s.f_bavail ? s.f_bfree - s.f_bavail : 0, unit);
    return VolumeSpace{total, available, reserved};
}

VolumeSystem VolumeSystem::live() {
    VolumeSystem system;
    system.mounts = readMountTable;
    // One probe for the program's life: a mount that stopped answering holds one
    // thread however often the volumes are listed.
    static const SpaceProbe probe(statSpace, std::chrono::seconds(2));
    // The lambda refers to the function-local static, so every VolumeSystem from live() shares one
    // probe and its set of outstanding paths.
    system.space = [](const std::string& path) { return probe(path); };
    system.readFile = readSmallFile;
    system.realPath = resolvePath;
    system.listFolder = folderNames;
    system.mountID = mountIDOf;

    // sysconf returns -1 when there is no set limit, and the buffer then falls back to 16384
    // bytes.
    long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(bufferSize > 0 ? static_cast<std::size_t>(bufferSize) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // On a failed lookup, userName stays empty and VolumeInfo skips the /run/media/<user> rule.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        system.userName = found->pw_name;
    system.homeFolder = homeDirectory();
    return system;
}

} // namespace plenwick
