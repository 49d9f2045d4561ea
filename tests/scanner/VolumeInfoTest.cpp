/*
 * Checks mount-table parsing and the volume list a file manager shows, against a recorded machine.
 * recordedSystem builds a VolumeSystem whose callbacks (mounts, space, readFile, realPath,
 * listFolder, mountID) answer from fixed maps, so mountedVolumes, make and containing never touch
 * the real file system. Later tests replace single callbacks to describe other machines while the
 * rest still answer from the recording. volumeSpace is checked on hand-set statvfs figures,
 * sortVolumes on hand-made volumes, and the last test runs against the live machine.
 */
#include "base/MountTable.h"
#include "scanner/VolumeInfo.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

using namespace plenwick;

namespace {

// Lines in /proc/self/mountinfo layout: mount ID, parent ID, major:minor, root within the file
// system, mount point, options, optional fields closed by "-", then type, source and super
// options. An octal escape such as \040 in a mount point stands for a space. The last line has too
// few fields, and the parse test counts 14 mounts, so it is dropped.
constexpr std::string_view recordedVolumeMounts =
    "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/root rw\n"
    "23 22 0:5 / /proc rw,nosuid - proc proc rw\n"
    "24 22 259:1 / /boot/efi rw,relatime shared:2 - vfat /dev/nvme0n1p1 rw,fmask=0077\n"
    "25 22 0:40 /@home /home/me rw,relatime shared:3 - btrfs /dev/nvme0n1p3 rw,ssd,subvol=/@home\n"
    "26 22 8:17 / /media/me/My\\040Backup rw,nosuid,nodev shared:4 - exfat /dev/sdb1 rw\n"
    "27 22 8:33 / /run/media/me/Disk\\04010 rw shared:5 - ext4 /dev/sdc1 rw\n"
    "28 22 8:49 / /run/media/me/Disk\\0409 rw shared:6 - ext4 /dev/sdd1 rw\n"
    "29 22 0:50 / /mnt/share rw,relatime shared:7 - nfs4 server:/export rw,vers=4.2,addr=10.0.0.1\n"
    "30 22 259:2 /srv/data /mnt/data-bind rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
    "31 22 7:0 / /snap/core/123 ro,nodev shared:8 - squashfs /dev/loop0 ro\n"
    "32 22 0:60 / /mnt/overlay rw - overlay overlay rw,lowerdir=/a,upperdir=/b\n"
    "33 22 254:0 / /mnt/archive rw shared:9 - ext4 /dev/mapper/vg-archive rw\n"
    "34 22 7:1 / /media/iso ro - iso9660 /dev/loop1 ro\n"
    "35 22 0:70 / /run/media/other/Stick rw - vfat /dev/sde1 rw\n"
    "malformed line\n";

// A machine as the recorded mount table describes it.
VolumeSystem recordedSystem() {
    // Link targets that realPath resolves: device numbers and block names lead to sysfs device
    // folders, where the removable flag and dm slaves are read. The mapper name leads to dm-0,
    // whose only slave is an nvme partition, so the archive volume is judged by the disk below it,
    // as the listing test expects.
    static const std::map<std::string, std::string> links{
        {"/sys/dev/block/259:2", "/sys/devices/pci0000:00/0000:00:1d.0/nvme/nvme0/nvme0n1/nvme0n1p2"},
        {"/sys/class/block/nvme0n1p3", "/sys/devices/pci0000:00/0000:00:1d.0/nvme/nvme0/nvme0n1/nvme0n1p3"},
        {"/sys/class/block/sdb1", "/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/block/sdb/sdb1"},
        {"/sys/class/block/sdc1", "/sys/devices/pci0000:00/0000:00:14.0/usb2/2-2/2-2:1.0/host7/block/sdc/sdc1"},
        {"/sys/class/block/sdd1", "/sys/devices/pci0000:00/0000:00:14.0/usb2/2-3/2-3:1.0/host8/block/sdd/sdd1"},
        {"/dev/mapper/vg-archive", "/dev/dm-0"},
        {"/sys/class/block/dm-0", "/sys/devices/virtual/block/dm-0"},
        {"/sys/devices/virtual/block/dm-0/slaves/nvme0n1p4",
         "/sys/devices/pci0000:00/0000:00:1d.0/nvme/nvme0/nvme0n1/nvme0n1p4"},
        {"/dev/disk/by-label/Backup\\x20Drive", "/dev/sdb1"},
        {"/run/media/me/Disk 10/photos", "/run/media/me/Disk 10/photos"},
    };
    // sysfs removable files sit on the whole disk, above the partition. Only sdb reads "1"; sdc
    // and sdd are also USB but read "0", which the listing uses to tell removable media from an
    // external fixed disk.
    static const std::map<std::string, std::string> files{
        {"/sys/devices/pci0000:00/0000:00:1d.0/nvme/nvme0/nvme0n1/removable", "0\n"},
        {"/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/block/sdb/removable", "1\n"},
        {"/sys/devices/pci0000:00/0000:00:14.0/usb2/2-2/2-2:1.0/host7/block/sdc/removable", "0\n"},
        {"/sys/devices/pci0000:00/0000:00:14.0/usb2/2-3/2-3:1.0/host8/block/sdd/removable", "0\n"},
    };
    // Figures per mount point, keyed by the unescaped path. A path with no entry makes space
    // return nullopt, so /media/iso is left out of the listing, while /mnt/share's {0, 0} is still
    // listed: zero is not the same as unmeasurable.
    static const std::map<std::string, VolumeSpace> spaces{
        {"/", {500'000'000'000, 100'000'000'000}},  {"/home/me", {1'000'000'000'000, 0}},
        {"/media/me/My Backup", {64'000'000'000, 1}}, {"/run/media/me/Disk 10", {10, 5}},
        {"/run/media/me/Disk 9", {9, 4}},           {"/mnt/share", {0, 0}},
        {"/mnt/archive", {2'000'000'000'000, 1'500'000'000'000}},
        {"/mnt/data-bind", {1, 1}}, {"/mnt/overlay", {1, 1}}, {"/boot/efi", {1, 1}},
        {"/snap/core/123", {1, 1}}, {"/run/media/other/Stick", {1, 1}},
        // "/media/iso" cannot be measured.
    };
    // Mount IDs reported for a path. 25 is the btrfs home mount and 24 the EFI mount. ID 0 matches
    // no recorded mount, so containing falls back to the longest mount point above the path.
    static const std::map<std::string, std::uint64_t> mountIDs{
        {"/", 22}, {"/home/me/Documents", 25}, {"/boot/efi/EFI", 24}, {"/run/media/me/Disk 10/photos", 0}};

    // Shared by every map: returns a copy of the value, or nullopt when the key is absent, so each
    // callback reports an unknown path as missing.
    auto find = [](const auto& map, const std::string& key) {
        const auto it = map.find(key);
        return it == map.end() ? std::nullopt : std::optional(it->second);
    };
    VolumeSystem s;
    // Parsed anew on each call, so a test that swaps only mounts gets its own table while the
    // other callbacks keep the recorded answers.
    s.mounts = [] { return parseMountInfo(recordedVolumeMounts); };
    s.space = [=](const std::string& p) { return find(spaces, p); };
    s.readFile = [=](const std::string& p) { return find(files, p); };
    s.realPath = [=](const std::string& p) -> std::optional<std::string> {
        // sysfs paths and /dev/root exist only if recorded, so /dev/root resolves to nothing. Any
        // other path resolves to its recorded target, or to itself as if no link lay on the way.
        if (p.starts_with("/sys/") || p == "/dev/root") return find(links, p); // only what is recorded exists
        return find(links, p).value_or(p);
    };
    s.listFolder = [](const std::string& p) {
        // The escaped label links to /dev/sdb1, so the USB stick is named "Backup Drive". "root"
        // has no link entry and resolves to itself.
        if (p == "/dev/disk/by-label") return std::vector<std::string>{"root", "Backup\\x20Drive"};
        if (p == "/sys/devices/virtual/block/dm-0/slaves") return std::vector<std::string>{"nvme0n1p4"};
        return std::vector<std::string>{};
    };
    s.mountID = [=](const std::string& p) { return find(mountIDs, p); };
    // With user name "me", /run/media/me is kept while /run/media/other counts as another user's
    // media and is left out.
    s.homeFolder = "/home/me/";
    s.userName = "me";
    return s;
}

// Keeps only the mount points, so a whole listing and its order are compared in one assertion.
std::vector<std::string> urls(const std::vector<VolumeInfo>& volumes) {
    std::vector<std::string> result;
    for (const auto& v : volumes) result.push_back(v.url);
    return result;
}

} // namespace

TEST(MountTable, ParsesEscapesBindMountsAndNetworkMounts) {
    const auto mounts = parseMountInfo(recordedVolumeMounts);
    // Fifteen lines minus the malformed one. Indices follow table order, so mounts[4] is the
    // backup stick with its \040 turned into a space.
    ASSERT_EQ(mounts.size(), 14u);
    EXPECT_EQ(mounts[4].path, "/media/me/My Backup");
    EXPECT_EQ(mounts[3].root, "/@home");
    EXPECT_EQ(mounts[3].superOptions, "rw,ssd,subvol=/@home");
    EXPECT_EQ(mounts[7].type, "nfs4");
    EXPECT_EQ(mounts[7].source, "server:/export");
    EXPECT_EQ(mounts[8].root, "/srv/data");
    // The bind mount shares device 259:2 with / but keeps /srv/data as its root; the listing below
    // leaves it out.
    EXPECT_EQ(mounts[8].device, mounts[0].device);
    EXPECT_EQ(mounts[8].mountID, 30u);
}

TEST(VolumeInfo, ListsWhatAFileManagerShowsInOrder) {
    // Root first, then the other internal volumes (archive, home), then the rest by name: Backup
    // Drive, Disk 9, Disk 10, share. Numbers compare by value, so Disk 9 precedes Disk 10.
    const auto volumes = VolumeInfo::mountedVolumes(recordedSystem());
    // Left out: pseudo file systems, /boot/efi, a bind mount of a sub-folder, snaps,
    // overlays, another user's media, and a volume that cannot be measured.
    EXPECT_EQ(urls(volumes),
              (std::vector<std::string>{"/", "/mnt/archive", "/home/me", "/media/me/My Backup",
                                        "/run/media/me/Disk 9", "/run/media/me/Disk 10", "/mnt/share"}));
    ASSERT_EQ(volumes.size(), 7u);

    // The root is named "File System", carries the figures recorded for "/", and keeps the type as
    // "ext4", while btrfs and exfat below get display names.
    EXPECT_EQ(volumes[0], (VolumeInfo{"/", "File System", 500'000'000'000, 100'000'000'000, true, false, true,
                                      false, "ext4"}));
    // An encrypted or LVM volume answers for the disk below it.
    EXPECT_TRUE(volumes[1].isInternal);
    EXPECT_EQ(volumes[1].name, "archive");
    EXPECT_EQ(volumes[2].name, "me");
    EXPECT_EQ(volumes[2].fileSystem, "Btrfs");
    // A USB stick: the label names it; removable, not internal.
    EXPECT_EQ(volumes[3].name, "Backup Drive");
    EXPECT_TRUE(volumes[3].isRemovable);
    EXPECT_FALSE(volumes[3].isInternal);
    EXPECT_EQ(volumes[3].fileSystem, "exFAT");
    // A USB disk that is not removable media is still not internal.
    EXPECT_FALSE(volumes[4].isRemovable);
    EXPECT_FALSE(volumes[4].isInternal);
    // The network share keeps its zero figures.
    EXPECT_TRUE(volumes[6].isNetwork);
    EXPECT_EQ(volumes[6].fileSystem, "Network (NFS)");
    // The share's {0, 0} figures pass through unchanged instead of dropping it.
    EXPECT_EQ(volumes[6].totalCapacity, 0);
    EXPECT_FALSE(volumes[0].isNetwork);
}

TEST(VolumeInfo, MakeAndContainingFindTheVolumeOfAPath) {
    const VolumeSystem system = recordedSystem();
    // make accepts a trailing slash and names the volume after its last path part. /proc is a
    // pseudo file system and /nowhere no mount point, so neither gives a volume.
    EXPECT_EQ(VolumeInfo::make("/mnt/share/", system)->name, "share");
    EXPECT_FALSE(VolumeInfo::make("/proc", system));
    EXPECT_FALSE(VolumeInfo::make("/nowhere", system));

    EXPECT_EQ(VolumeInfo::containing("/home/me/Documents", system)->url, "/home/me");
    EXPECT_EQ(VolumeInfo::containing("/", system)->url, "/");
    // Without a mount ID from the kernel, the longest mount point above the path.
    EXPECT_EQ(VolumeInfo::containing("/run/media/me/Disk 10/photos", system)->url, "/run/media/me/Disk 10");
    EXPECT_FALSE(VolumeInfo::containing("/no/such/path", system));
    // The mount ID leads to /boot/efi, which the listing drops, so containing gives nothing rather
    // than falling back to /.
    EXPECT_FALSE(VolumeInfo::containing("/boot/efi/EFI", system)); // not a listed volume
}

TEST(VolumeInfo, ASeparateHomePartitionIsListedAndHoldsTheHomeFolder) {
    VolumeSystem system = recordedSystem();
    // /home on its own partition beside /srv. All three measure, yet only /home is listed with /,
    // because it holds the home folder /home/me/.
    system.mounts = [] {
        return parseMountInfo("22 1 259:2 / / rw - ext4 /dev/root rw\n"
                              "40 22 259:5 / /home rw - ext4 /dev/nvme0n1p5 rw\n"
                              "41 22 259:6 / /srv rw - ext4 /dev/nvme0n1p6 rw\n");
    };
    system.space = [](const std::string& p) -> std::optional<VolumeSpace> {
        if (p == "/" || p == "/home" || p == "/srv") return VolumeSpace{100, 50};
        return std::nullopt;
    };
    // Only Music has an ID; 40 is the /home mount.
    system.mountID = [](const std::string& p) -> std::optional<std::uint64_t> {
        if (p == "/home/me/Music") return 40;
        return std::nullopt;
    };
    EXPECT_EQ(urls(VolumeInfo::mountedVolumes(system)), (std::vector<std::string>{"/", "/home"}));
    EXPECT_EQ(VolumeInfo::containing("/home/me/Music", system)->url, "/home");
}

TEST(VolumeInfo, FiguresLeaveTheRootReserveOutAsDfDoes) {
    // An ext4 volume of 66,053,021 blocks of 4 KiB with 61,439,157 free, of which
    // only 20,470,433 are available to the user: a reserve of 41 million blocks.
    struct statvfs s {};
    // Worked figures in 4096-byte blocks: used = 66,053,021 − 61,439,157 = 4,613,864; total = used
    // + available = 25,084,297, not f_blocks; reserve = 61,439,157 − 20,470,433 = 40,968,724.
    s.f_frsize = 4096;
    s.f_bsize = 4096;
    s.f_blocks = 66'053'021;
    s.f_bfree = 61'439'157;
    s.f_bavail = 20'470'433;
    const VolumeSpace space = volumeSpace(s);
    const std::int64_t used = (66'053'021LL - 61'439'157LL) * 4096;
    EXPECT_EQ(space.available, 20'470'433LL * 4096);
    EXPECT_EQ(space.total, used + space.available);
    EXPECT_EQ(space.reserved, (61'439'157LL - 20'470'433LL) * 4096);

    VolumeSystem system = recordedSystem();
    // Every path measures as these figures, so make("/") must carry them through to usedCapacity
    // and reservedCapacity.
    system.space = [&](const std::string&) -> std::optional<VolumeSpace> { return volumeSpace(s); };
    const auto root = VolumeInfo::make("/", system);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->usedCapacity(), used);
    EXPECT_EQ(root->reservedCapacity, space.reserved) << "told where the size is shown";
    // df's Use% for these figures is 19 (it rounds up 18.4); the reserve counted as
    // used would make it 70.
    EXPECT_NEAR(static_cast<double>(root->usedCapacity()) / static_cast<double>(root->totalCapacity), 0.184, 0.001);

    // Without a fragment size the block size is the unit; more free than blocks is nothing used.
    s.f_frsize = 0;
    // With f_frsize 0 the unit is f_bsize, 512 here. f_bfree above f_blocks clamps used to 0, so
    // total equals available, and the reserve is (f_blocks + 5 − 20,470,433) × 512.
    s.f_bsize = 512;
    s.f_bfree = s.f_blocks + 5;
    EXPECT_EQ(volumeSpace(s).total, volumeSpace(s).available);
    EXPECT_EQ(volumeSpace(s).available, 20'470'433LL * 512);
    EXPECT_EQ(volumeSpace(s).reserved, (s.f_bfree - s.f_bavail) * 512);
    s.f_bavail = s.f_bfree + 1; // more available than free: no reserve
    EXPECT_EQ(volumeSpace(s).reserved, 0);
    s.f_bavail = 20'470'433;
    // Figures beyond 64 bits saturate instead of wrapping.
    s.f_frsize = 1ULL << 40;
    s.f_bfree = 0;
    s.f_bavail = s.f_blocks = 1ULL << 40;
    EXPECT_EQ(volumeSpace(s).total, INT64_MAX);
}

TEST(VolumeInfo, MemoryFileSystemsAndRamDisksAreInternalDiskImagesAreNot) {
    VolumeSystem system = recordedSystem();
    system.mounts = [] {
        return parseMountInfo("22 1 259:2 / / rw - ext4 /dev/root rw\n"
                              "50 22 0:90 / /mnt/scratch ro - tmpfs tmpfs ro,size=4k\n"
                              "51 22 252:0 / /mnt/fast rw - ext4 /dev/zram0 rw\n"
                              "52 22 7:3 / /media/me/image ro - iso9660 /dev/loop3 ro\n");
    };
    // Each mount measures 4096 bytes with none free, so none is dropped as unmeasurable.
    system.space = [](const std::string&) -> std::optional<VolumeSpace> { return VolumeSpace{4096, 0}; };
    // Only zram0 and loop3 have sysfs entries, both under the virtual block folder. The test still
    // expects zram0 internal and loop3 not, so that folder alone does not settle it.
    system.realPath = [](const std::string& p) -> std::optional<std::string> {
        if (p == "/sys/class/block/zram0") return "/sys/devices/virtual/block/zram0";
        if (p == "/sys/class/block/loop3") return "/sys/devices/virtual/block/loop3";
        if (p.starts_with("/sys/")) return std::nullopt;
        return p;
    };
    const auto volumes = VolumeInfo::mountedVolumes(system);
    // Root, then the internal /mnt/fast and /mnt/scratch by name, then the disk image.
    ASSERT_EQ(urls(volumes), (std::vector<std::string>{"/", "/mnt/fast", "/mnt/scratch", "/media/me/image"}));
    EXPECT_TRUE(volumes[2].isInternal) << "a tmpfs is the machine's memory, not an external disk";
    EXPECT_FALSE(volumes[2].isRemovable);
    EXPECT_EQ(volumes[2].fileSystem, "Memory (tmpfs)");
    EXPECT_TRUE(volumes[1].isInternal) << "a RAM disk";
    EXPECT_FALSE(volumes[3].isInternal) << "a disk image";
}

TEST(VolumeInfo, UsedCapacityIsNeverNegative) {
    VolumeInfo v;
    v.totalCapacity = 100;
    // Available above total would give −30; usedCapacity clamps it to 0.
    v.availableCapacity = 130; // quotas, or figures read at two moments
    EXPECT_EQ(v.usedCapacity(), 0);
    v.availableCapacity = 30;
    EXPECT_EQ(v.usedCapacity(), 70);
}

TEST(VolumeInfo, SortPutsRootThenInternalThenNamesInBrowserOrder) {
    // Only name, url and the two flags are set; the url follows the name under /media.
    auto volume = [](std::string name, bool internal, bool root = false) {
        VolumeInfo v;
        v.url = "/media/" + name;
        v.name = std::move(name);
        v.isInternal = internal;
        v.isRootVolume = root;
        return v;
    };
    std::vector<VolumeInfo> volumes{volume("Backup", false), volume("Disk 10", false), volume("Archive", true),
                                    volume("disk 9", false),  volume("Root", true, true), volume("backup", false)};
    VolumeInfo::sortVolumes(volumes);
    std::vector<std::string> names;
    for (const auto& v : volumes) names.push_back(v.name);
    // Root leads whatever its name, then internal Archive, then the external ones by name with
    // case set aside: Backup and backup differ only in case and keep this order, and disk 9
    // precedes Disk 10 because numbers compare by value.
    EXPECT_EQ(names, (std::vector<std::string>{"Root", "Archive", "Backup", "backup", "disk 9", "Disk 10"}));
}

TEST(VolumeInfo, LiveListingHoldsTheRootWithItsCapacity) {
    // The overload without a VolumeSystem reads the running machine, so only what any root mount
    // has is checked: first place, a capacity, and available not above total.
    const auto volumes = VolumeInfo::mountedVolumes();
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.front().url, "/");
    EXPECT_TRUE(volumes.front().isRootVolume);
    EXPECT_GT(volumes.front().totalCapacity, 0);
    EXPECT_LE(volumes.front().availableCapacity, volumes.front().totalCapacity);
    EXPECT_FALSE(volumes.front().name.empty());

    const auto root = VolumeInfo::containing("/");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->url, "/");
    EXPECT_FALSE(VolumeInfo::containing("/definitely/not/here"));
}
