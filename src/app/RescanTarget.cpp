#include "app/RescanTarget.h"

#include "app/PathRelations.h"
#include "base/LongPaths.h"
#include "base/PathNames.h"
#include "base/SaturatingSize.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace plenwick {

namespace {

struct Status {
    mode_t mode = 0;
    FolderVolume volume;
    std::int64_t blocks = 0;
    std::int64_t size = 0;
    double modified = 0;
};

// 0, or the error number: `name` in the open folder `folder`, or a path for AT_FDCWD.
int statusOf(int folder, const char* name, bool followLinks, Status& out) {
    struct statx stx;
    stx.stx_mask = 0;
    const int flags = AT_STATX_SYNC_AS_STAT | (followLinks ? 0 : AT_SYMLINK_NOFOLLOW);
    if (::statx(folder, name, flags, STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_BLOCKS | STATX_MTIME | STATX_MNT_ID,
                &stx) != 0)
        return errno;
    out.mode = stx.stx_mode;
    out.volume.device = makedev(stx.stx_dev_major, stx.stx_dev_minor);
    if (stx.stx_mask & STATX_MNT_ID) out.volume.mountID = stx.stx_mnt_id;
    out.blocks = reportedLength(stx.stx_blocks);
    out.size = reportedLength(stx.stx_size);
    out.modified = static_cast<double>(stx.stx_mtime.tv_sec) + static_cast<double>(stx.stx_mtime.tv_nsec) / 1e9;
    return 0;
}

bool isMissing(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

} // namespace

bool FolderVolume::sameVolume(const FolderVolume& other) const noexcept {
    if (mountID && other.mountID) return *mountID == *other.mountID;
    return device == other.device;
}

std::optional<FolderVolume> volumeOfScanTarget(const std::string& path) {
    Status status;
    if (statusOf(AT_FDCWD, path.c_str(), true, status) != 0) return std::nullopt;
    return status.volume;
}

RescanTarget probeRescanTarget(const std::string& rootPath, const std::string& folderPath,
                               const std::optional<FolderVolume>& rootVolume, bool crossVolumes) {
    const std::string root = normalizedPathOrSelf(rootPath);
    const std::string folder = normalizedPathOrSelf(folderPath);
    RescanTarget target;
    if (!isInsideFolder(folder, root)) return target;
    // What the scanner should say is wrong: an error other than a missing path.
    const auto scannerSays = [&target](int error) {
        if (!isMissing(error)) target.kind = RescanTarget::Kind::folder;
        return std::move(target);
    };

    // The root as the scan took it, links followed; below it every folder on the way,
    // and the folder itself, name by name from the one before: a path of any length.
    Descriptor current(openFolderAnyLength(root));
    if (!current) return scannerSays(errno);
    const std::vector<std::string_view> names = pathComponents(std::string_view(folder).substr(root.size()));
    Status status;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string name(names[i]);
        if (const int error = statusOf(current.get(), name.c_str(), false, status)) return scannerSays(error);
        if (!S_ISDIR(status.mode)) {
            if (i + 1 < names.size()) return target; // a link or a file has taken a folder's place
            break;
        }
        Descriptor next(::openat(current.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) return scannerSays(errno);
        current = std::move(next);
    }

    if (S_ISDIR(status.mode)) {
        if (!crossVolumes && rootVolume && !status.volume.sameVolume(*rootVolume)) return target;
        target.kind = RescanTarget::Kind::folder;
        target.folder = std::move(current);
        return target;
    }
    // Counted as a scan counts a listed entry: its own allocated and logical size.
    target.kind = RescanTarget::Kind::leaf;
    target.leaf = FileNode::make(lastPathComponent(folder),
                                 S_ISLNK(status.mode) ? FileNode::Kind::symlink : FileNode::Kind::file,
                                 bytesOfBlocks(status.blocks), std::max<std::int64_t>(0, status.size), 1,
                                 status.modified);
    return target;
}

} // namespace plenwick
