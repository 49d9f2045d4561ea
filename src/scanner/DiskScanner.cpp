#include "scanner/DiskScanner.h"

#include "base/Cancellation.h"
#include "base/PathNames.h"
#include "base/Utf8.h"
#include "base/MountTable.h"
#include "base/SaturatingSize.h"
#include "scanner/HardLinkCarriers.h"
#include "scanner/ScanCompletion.h"
#include "scanner/ScannerDirectory.h"
#include "scanner/ScannerEngine.h"
#include "scanner/ScannerPackageDetector.h"
#include "scanner/ScannerVolumePolicy.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

namespace plenwick {
namespace {

// The target's status, links followed, with its mount when the kernel says.
struct TargetStatus {
    bool isDirectory = false;
    std::uint64_t device = 0;
    std::optional<std::uint64_t> mountID;
    std::int64_t blocks = 0;
    std::int64_t size = 0;
    double modified = 0;
};

// 0 on success, else the error number. With `folder` (a descriptor of the target),
// the target is that folder, whatever the path's length.
int statTarget(const std::string& path, int folder, TargetStatus& out) {
    struct statx stx;
    stx.stx_mask = 0;
    const int statxBase = folder >= 0 ? folder : AT_FDCWD;
    const char* statxPath = folder >= 0 ? "" : path.c_str();
    if (::statx(statxBase, statxPath, AT_STATX_SYNC_AS_STAT | (folder >= 0 ? AT_EMPTY_PATH : 0),
                STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_BLOCKS | STATX_MTIME | STATX_MNT_ID, &stx) == 0) {
        out.isDirectory = S_ISDIR(stx.stx_mode);
        out.device = makedev(stx.stx_dev_major, stx.stx_dev_minor);
        if (stx.stx_mask & STATX_MNT_ID) out.mountID = stx.stx_mnt_id;
        out.blocks = reportedLength(stx.stx_blocks);
        out.size = reportedLength(stx.stx_size);
        out.modified = static_cast<double>(stx.stx_mtime.tv_sec) + static_cast<double>(stx.stx_mtime.tv_nsec) / 1e9;
        return 0;
    }
    if (errno != ENOSYS) return errno;
    struct stat st;
    if ((folder >= 0 ? ::fstat(folder, &st) : ::stat(path.c_str(), &st)) != 0) return errno;
    out.isDirectory = S_ISDIR(st.st_mode);
    out.device = st.st_dev;
    out.blocks = st.st_blocks;
    out.size = st.st_size;
    out.modified = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
    return 0;
}

// The root's kind from its last component's extension: the text after the last "."
// (not a leading one), lowercased, of any length. Unlike a listed folder's, it is not
// cut at 16 bytes, so a root such as "Old.migratedphotolibrary" is a package.
FileNode::Kind rootKind(const std::string& path) {
    const std::string last = lastPathComponent(path);
    const auto dot = last.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == last.size()) return FileNode::Kind::directory;
    return ScannerPackageDetector::isPackage(asciiLower(repairUtf8(std::string_view(last).substr(dot + 1))))
               ? FileNode::Kind::package
               : FileNode::Kind::directory;
}

void raiseOpenFileLimit() {
    rlimit limits{};
    if (getrlimit(RLIMIT_NOFILE, &limits) != 0) return;
    const rlim_t target = std::min<rlim_t>(limits.rlim_max, 10240);
    if (limits.rlim_cur < target) {
        limits.rlim_cur = target;
        setrlimit(RLIMIT_NOFILE, &limits); // a failure leaves the old limit
    }
}

// Why `target` (or `folder`, when given) can't be scanned, if it can't: it must be
// found, and a folder opened. `normalized` and `status` receive what was found.
std::optional<ScanError> targetFailure(std::string_view target, int folder, std::string& normalized,
                                       TargetStatus& status) {
    std::optional<std::string> path = normalizePath(target);
    if (!path) return ScanError(ScanError::Kind::unreadable, std::string(target));
    normalized = std::move(*path);
    const std::string& p = normalized;
    if (const int error = statTarget(p, folder, status)) {
        if (error == EPERM || error == EACCES) return ScanError(ScanError::Kind::permissionDenied, p);
        if (error == ENOENT || error == ENOTDIR) return ScanError(ScanError::Kind::notFound, p);
        return ScanError(ScanError::Kind::unreadable, p);
    }
    if (!status.isDirectory) return std::nullopt;
    const int probe = folder >= 0 ? ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                  : ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (probe < 0) {
        const int error = errno;
        if (error == EPERM || error == EACCES) return ScanError(ScanError::Kind::permissionDenied, p);
        return ScanError(ScanError::Kind::unreadable, p);
    }
    ::close(probe);
    return std::nullopt;
}

// `hardLinks`, when given, receives the record of the tree's files with other links;
// `folder`, when given, is the target open already.
NodeRef runScan(std::string_view target, const ScanOptions& options, const ScanProgressCallback& progress,
                std::stop_token stop, std::vector<ScannedHardLink>* hardLinks = nullptr, int folder = -1) {
    if (stop.stop_requested()) throw CancellationError();
    std::string p;
    TargetStatus status;
    if (std::optional<ScanError> failure = targetFailure(target, folder, p, status)) throw std::move(*failure);

    if (!status.isDirectory) {
        NodeRef node = FileNode::make(p, FileNode::Kind::file, bytesOfBlocks(status.blocks),
                                      std::max<std::int64_t>(0, status.size), 1, status.modified);
        if (progress) progress(ScanProgress{1, 0, node->size(), p, 0});
        return node;
    }

    const FileNode::Kind kind = rootKind(p);
    ScannerVolumePolicy policy(readMountTable(), {status.device, status.mountID}, options.crossVolumes);
    raiseOpenFileLimit();
    auto engine = std::make_shared<ScannerEngine>(ScannerDirectory::create(p, kind, status.modified, nullptr, true),
                                                  options, options.workerCount, std::move(policy), progress);
    // Files with several links are recorded whenever they count once, so that the
    // same name carries their bytes in every scan.
    if (hardLinks || options.deduplicateHardLinks) engine->recordHardLinks();
    engine->useRootFolder(folder);

    auto completion = std::make_shared<ScanCompletion>();
    {
        std::stop_callback onStop(stop, [&engine] { engine->cancel(); });
        engine->start(completion);
        completion->waitUntilDone();
    }
    const bool complete = completion->hasNode();
    if (complete) {
        // Every worker ends once the root is complete, each handing over its record.
        engine->awaitWorkers();
    } else {
        // Cancelled or failed: no report is made from now on. A worker that does not end
        // in time (blocked in the kernel on a mount that stopped answering) is left
        // with the engine, which it frees whenever it ends.
        engine->cancel();
        engine->awaitWorkers(ScannerEngine::windDownPatience);
    }
    NodeRef root = completion->wait();
    std::vector<ScannedHardLink> links = engine->takeHardLinks();
    // Every worker has ended: the tree is this thread's alone.
    if (complete && root && options.deduplicateHardLinks) settleHardLinkCarriers(links);
    if (hardLinks) *hardLinks = std::move(links);
    return root;
}

} // namespace

std::optional<ScanError> DiskScanner::startFailure(std::string_view path) {
    std::string normalized;
    TargetStatus status;
    return targetFailure(path, -1, normalized, status);
}

NodeRef DiskScanner::scan(std::string_view path, const ScanOptions& options, ScanProgressCallback progress,
                          std::stop_token stop) {
    return runScan(path, options, progress, std::move(stop));
}

NodeRef DiskScanner::scanQuietly(std::string_view path, const ScanOptions& options, std::stop_token stop) {
    return runScan(path, options, nullptr, std::move(stop));
}

ScanWithHardLinks DiskScanner::scanRecordingHardLinks(std::string_view path, const ScanOptions& options,
                                                      std::stop_token stop) {
    ScanWithHardLinks scan;
    scan.root = runScan(path, options, nullptr, std::move(stop), &scan.hardLinks);
    return scan;
}

ScanWithHardLinks DiskScanner::scanRecordingHardLinks(std::string_view path, int folder, const ScanOptions& options,
                                                      std::stop_token stop) {
    ScanWithHardLinks scan;
    scan.root = runScan(path, options, nullptr, std::move(stop), &scan.hardLinks, folder);
    return scan;
}

ScanWithHardLinks DiskScanner::scanRecordingHardLinks(std::string_view path, const ScanOptions& options,
                                                      ScanProgressCallback progress, std::stop_token stop) {
    ScanWithHardLinks scan;
    scan.root = runScan(path, options, progress, std::move(stop), &scan.hardLinks);
    return scan;
}

} // namespace plenwick
