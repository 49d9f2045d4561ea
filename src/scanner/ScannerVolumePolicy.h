#pragma once
// The volume rules of one scan: stay on the scanned mount, never wander
// into device, automount and pseudo file systems.
//
// On Linux "another volume" means another mount. Mounts are compared by their mount
// ID (statx STATX_MNT_ID, the first field of mountinfo), not by st_dev: a btrfs
// subvolume has its own st_dev inside one mount and must not be left out. Device
// numbers are only the fallback where the kernel gives no mount ID. Linux has no
// snapshot mount flag: no mount is excluded as a snapshot.

#include "base/StringHash.h"
#include "base/MountTable.h"
#include "scanner/ScannerEntry.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace plenwick {

// Where a file system object lives: its device and, when the kernel says, its mount.
struct VolumeIdentity {
    std::uint64_t device = 0;
    std::optional<std::uint64_t> mountID;
    friend bool operator==(const VolumeIdentity&, const VolumeIdentity&) = default;
};

// statx of `path` (links followed); none when it fails.
std::optional<VolumeIdentity> volumeIdentityOf(const char* path);

class ScannerVolumePolicy {
public:
    bool crossVolumes = false;
    std::unordered_set<std::uint64_t> allowedDevices;
    std::unordered_set<std::uint64_t> allowedMountIDs;
    StringMap<std::string> mountPoints;          // mount path → file-system type
    StringSet excludedMountPoints;
    StringSet mountPointNames;
    // Mounts (and, without mount IDs, devices) of local file systems whose listings
    // give each folder's real inode and which hold no automount points of their own.
    std::unordered_set<std::uint64_t> realInodeMountIDs;
    std::unordered_set<std::uint64_t> realInodeDevices;

    ScannerVolumePolicy() = default;
    // The rules for a scan of the volume `root`, with the mount table `table`.
    ScannerVolumePolicy(const std::vector<Mount>& table, VolumeIdentity root, bool crossVolumes);

    // Whether an opened folder on `volume` may be descended into.
    bool allowsDevice(const VolumeIdentity& volume) const;
    // Whether a listed folder entry is skipped. `name` is the entry's raw name,
    // `prefix` the listed folder's path ("" when that folder is "/").
    bool shouldSkip(std::string_view name, std::string_view prefix, const ScannerEntry& entry) const;
    // False when shouldSkip is false whatever the prefix: the listed folder's path is
    // then not needed.
    bool mayNeedSkipping(std::string_view name, const ScannerEntry& entry) const;
    // Whether folders listed on `volume` may be taken from the listing alone (the
    // reader's deferFolders): their inode is real and opening one triggers no mount.
    bool listsRealInodes(const VolumeIdentity& volume) const;
    static bool isRealInodeFileSystemType(std::string_view type) noexcept;

    static bool isSkippedFileSystemType(std::string_view type) noexcept;

private:
    // Whether `name` may be among mountPointNames: false for most names without
    // hashing them (every listed folder is asked). Built with the names; a set that
    // grew or shrank since is looked up in full.
    bool mayBeMountPointName(std::string_view name) const noexcept;
    std::uint64_t nameLengths_ = 0;          // bit min(length, 63) of each name
    std::uint64_t nameFirstBytes_[4] = {};   // bit of each name's first byte
    std::size_t filteredNames_ = 0;          // mountPointNames.size() when built
};

} // namespace plenwick
