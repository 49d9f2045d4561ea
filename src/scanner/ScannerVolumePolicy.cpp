/*
 * Builds one scan's volume rules from the mount table and answers, for each folder, whether it may
 * be entered, must be skipped, or may be taken from its listing alone. The constructor fills every
 * set and the name filter once, and the queries only read them afterwards. shouldSkip and
 * mayNeedSkipping both try the cheap name filter first, so most folders cost no hash lookup.
 */
#include "scanner/ScannerVolumePolicy.h"

#include "base/PathNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <array>
#include <string>

namespace plenwick {
namespace {

// Device, automount and null file systems, and the Linux pseudo file systems:
// nothing on them is disk usage.
constexpr std::array<std::string_view, 22> skippedFileSystemTypes{
    "autofs",  "devfs",   "devicefs", "nullfs",    "proc",    "sysfs",     "devtmpfs",    "devpts",
    "cgroup",  "cgroup2", "securityfs", "debugfs", "tracefs", "configfs",  "pstore",      "bpf",
    "mqueue",  "hugetlbfs", "fusectl", "binfmt_misc", "efivarfs", "nsfs"};
// Local file systems that list a folder's real inode and hold no automount points
// (zfs is left out for its snapshot folders, which mount when opened).
constexpr std::array<std::string_view, 12> realInodeFileSystemTypes{
    "ext2", "ext3", "ext4", "xfs", "btrfs", "tmpfs", "ramfs", "f2fs", "jfs", "reiserfs", "nilfs2", "bcachefs"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& set, std::string_view value) noexcept {
    for (std::string_view x : set)
        if (x == value) return true;
    return false;
}

} // namespace

std::optional<VolumeIdentity> volumeIdentityOf(const char* path) {
    struct statx stx {};
    // AT_STATX_DONT_SYNC asks for no refresh from a network file system. The mount ID is kept only
    // when the kernel set STATX_MNT_ID in the mask; otherwise the identity holds the device alone.
    if (::statx(AT_FDCWD, path, AT_STATX_DONT_SYNC, STATX_MNT_ID, &stx) == 0) {
        VolumeIdentity id{makedev(stx.stx_dev_major, stx.stx_dev_minor), std::nullopt};
        if (stx.stx_mask & STATX_MNT_ID) id.mountID = stx.stx_mnt_id;
        return id;
    }
    struct stat st {};
    if (::stat(path, &st) == 0) return VolumeIdentity{st.st_dev, std::nullopt};
    return std::nullopt;
}

bool ScannerVolumePolicy::isSkippedFileSystemType(std::string_view type) noexcept {
    return contains(skippedFileSystemTypes, type);
}
bool ScannerVolumePolicy::isRealInodeFileSystemType(std::string_view type) noexcept {
    return contains(realInodeFileSystemTypes, type);
}

ScannerVolumePolicy::ScannerVolumePolicy(const std::vector<Mount>& table, VolumeIdentity root, bool cross)
    : crossVolumes(cross) {
    allowedDevices.insert(root.device);
    if (root.mountID) allowedMountIDs.insert(*root.mountID);

    for (const Mount& m : table) {
        // A path mounted over again keeps the type of its later table entry.
        mountPoints.insert_or_assign(m.path, m.type);
        // No Linux mount flag means "snapshot": only the type decides.
        if (isSkippedFileSystemType(m.type)) excludedMountPoints.insert(m.path);
        if (isRealInodeFileSystemType(m.type)) {
            realInodeMountIDs.insert(m.mountID);
            realInodeDevices.insert(m.device);
        }
    }
    for (const auto& [path, type] : mountPoints) {
        std::string last = lastPathComponent(path);
        if (!last.empty() && last != "/") mountPointNames.emplace(std::move(last));
    }
    for (const std::string& name : mountPointNames) {
        const auto first = static_cast<unsigned char>(name[0]);
        // Lengths of 63 or more share bit 63. For example, "proc" sets bit 4 here, and its first
        // byte 'p' (112) sets bit 48 of word 1. name[0] exists because empty names were not kept.
        nameLengths_ |= std::uint64_t{1} << std::min<std::size_t>(name.size(), 63);
        nameFirstBytes_[first >> 6] |= std::uint64_t{1} << (first & 63);
    }
    // Recorded so that mayBeMountPointName notices a set changed since and falls back to the full
    // lookup.
    filteredNames_ = mountPointNames.size();
}

bool ScannerVolumePolicy::mayBeMountPointName(std::string_view name) const noexcept {
    if (mountPointNames.empty()) return false;
    if (filteredNames_ != mountPointNames.size() || name.empty()) return true;
    const auto first = static_cast<unsigned char>(name[0]);
    // Both bits must be set, so a name whose length or first byte no mount name has is rejected. A
    // pass may still be false and is checked against the set.
    return (nameLengths_ >> std::min<std::size_t>(name.size(), 63) & 1) &&
           (nameFirstBytes_[first >> 6] >> (first & 63) & 1);
}

bool ScannerVolumePolicy::allowsDevice(const VolumeIdentity& volume) const {
    if (crossVolumes) return true;
    // The mount ID decides when both sides have one, so a btrfs subvolume's own st_dev inside the
    // allowed mount still passes.
    if (volume.mountID && !allowedMountIDs.empty()) return allowedMountIDs.count(*volume.mountID) != 0;
    return allowedDevices.count(volume.device) != 0;
}

bool ScannerVolumePolicy::shouldSkip(std::string_view name, std::string_view prefix, const ScannerEntry& entry) const {
    if (entry.isTrigger) return true;
    // Neither flagged as a mount point nor named like a mount path's last part: no path needs
    // building.
    if (!entry.isMountPoint && (!mayBeMountPointName(name) || mountPointNames.find(name) == mountPointNames.end()))
        return false;
    std::string path;
    path.reserve(prefix.size() + 1 + name.size());
    path.append(prefix).append("/").append(name);
    if (path == "/dev") return true;
    // A matching last name under another prefix, such as "proc" in "/home/x", gives a path that is
    // no mount.
    if (mountPoints.find(path) == mountPoints.end() && !entry.isMountPoint) return false;
    if (excludedMountPoints.find(path) != excludedMountPoints.end()) return true;
    // A mount that is not excluded is skipped only when the scan stays on its volume.
    return !crossVolumes;
}

bool ScannerVolumePolicy::mayNeedSkipping(std::string_view name, const ScannerEntry& entry) const {
    return entry.isTrigger || entry.isMountPoint ||
           (mayBeMountPointName(name) && mountPointNames.find(name) != mountPointNames.end());
}

bool ScannerVolumePolicy::listsRealInodes(const VolumeIdentity& volume) const {
    if (volume.mountID) return realInodeMountIDs.count(*volume.mountID) != 0;
    return realInodeDevices.count(volume.device) != 0;
}

} // namespace plenwick
