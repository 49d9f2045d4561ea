/*
 * Reads one directory's raw getdents64 records into a fixed buffer and turns each listed name into
 * a ScannerEntry by calling statx relative to the directory's descriptor. readBatch fills buffer_
 * and rewinds offset_. nextName then walks the records from offset_, and describeListed either
 * describes a folder from the listing alone or fills the entry from statx. next joins the two
 * steps, while takeNames hands out raw names for describe to handle later. ListedName pointers
 * lead into buffer_, so readBatchAside moves the previous batch into spare_ to keep those names
 * readable. readFallback walks the same folder through readdir and fstatat instead.
 */
#include "scanner/ScannerDirectoryReader.h"

#include "base/SaturatingSize.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace plenwick {
namespace {

// The kernel's record, as getdents64 writes it.
struct LinuxDirent64 {
    std::uint64_t d_ino;
    std::int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};
// Byte offset of the name inside a record: 8 + 8 + 2 + 1 = 19, since the char array needs no
// alignment.
constexpr std::size_t direntNameOffset = offsetof(LinuxDirent64, d_name);

// Fields asked of statx for every described entry. Mount IDs are left out because the containing
// folder supplies them when folders are deferred.
constexpr unsigned fileMask = STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_INO | STATX_MTIME | STATX_SIZE | STATX_BLOCKS;
// Where folders are listed with their status too, their mount as well.
constexpr unsigned entryMask = fileMask | STATX_MNT_ID;
// Describe a symlink itself rather than its target, never trigger an automount, and accept cached
// attributes instead of forcing a refresh from a remote file system.
constexpr int statxFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC;

// Only the file-type bits count. Anything that is not a regular file, folder or link is "other",
// which specialOfMode refines.
ScannerEntry::Type typeOfMode(unsigned mode) noexcept {
    switch (mode & S_IFMT) {
    case S_IFREG: return ScannerEntry::Type::file;
    case S_IFDIR: return ScannerEntry::Type::directory;
    case S_IFLNK: return ScannerEntry::Type::symlink;
    default: return ScannerEntry::Type::other;
    }
}

FileNode::Special specialOfMode(unsigned mode) noexcept {
    switch (mode & S_IFMT) {
    case S_IFIFO: return FileNode::Special::pipe;
    case S_IFSOCK: return FileNode::Special::socket;
    case S_IFCHR: return FileNode::Special::characterDevice;
    case S_IFBLK: return FileNode::Special::blockDevice;
    default: return FileNode::Special::none;
    }
}

// Reads name[0], so callers must pass a length of at least 1; nextName rejects empty names before
// calling this.
bool isDotOrDotDot(const char* name, std::size_t length) noexcept {
    return name[0] == '.' && (length == 1 || (length == 2 && name[1] == '.'));
}

// The length of a record's name. The kernel pads a record to 8 bytes after the
// name's zero byte, so that zero lies in the record's last 8 bytes: the first zero
// there (past the header) ends the name. What follows it is not cleared.
std::size_t nameLengthOf(const char* record, std::size_t recordLength) noexcept {
    // Records shorter than the header plus one word, or not a multiple of 8, do not follow the
    // padding rule, so a bounded scan is used.
    if (recordLength < direntNameOffset + 8 || recordLength % 8 != 0)
        return ::strnlen(record + direntNameOffset, recordLength - direntNameOffset);
    std::uint64_t word;
    // The word is read byte by byte through memcpy, and the later bit positions assume
    // little-endian order, with the lowest byte first.
    std::memcpy(&word, record + recordLength - 8, 8);
    const std::size_t start = recordLength - 8;
    // For a 24-byte record, start is 16 and bytes 16..18 are still header (d_reclen and d_type).
    // The 3 low bytes are set to 0xFF so that header zeros are never taken for the name's end.
    if (start < direntNameOffset) word |= (std::uint64_t{1} << (8 * (direntNameOffset - start))) - 1; // header bytes
    // Sets the top bit of each zero byte. The lowest flagged byte is always a true zero, though
    // higher ones may be false.
    const std::uint64_t zeros = (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
    if (!zeros) return ::strnlen(record + direntNameOffset, recordLength - direntNameOffset);
    // Example: a 24-byte record holding "a" has its zero at byte 20, which is bit index 4 of the
    // word. ctz gives 39, 39/8 = 4, and 16 + 4 − 19 = 1.
    return start + static_cast<std::size_t>(__builtin_ctzll(zeros)) / 8 - direntNameOffset;
}

// What a statx gave, into the entry (whose other fields are at their defaults).
inline void fill(const struct statx& stx, ScannerEntry& e) noexcept {
    const unsigned mask = stx.stx_mask;
    constexpr unsigned usual = STATX_TYPE | STATX_INO | STATX_NLINK | STATX_BLOCKS | STATX_SIZE | STATX_MTIME;
    // Fast path: with every usual field present, no per-field mask test is needed.
    if ((mask & usual) == usual) { // what every local file system gives
        e.type = typeOfMode(stx.stx_mode);
        if (e.type == ScannerEntry::Type::other) e.special = specialOfMode(stx.stx_mode);
        e.fileID = stx.stx_ino;
        e.linkCount = stx.stx_nlink;
        e.allocatedSize = bytesOfBlocks(stx.stx_blocks);
        e.totalSize = reportedLength(stx.stx_size);
        // The modification time becomes fractional seconds, e.g. 10 s + 500000000 ns gives 10.5.
        e.modified = static_cast<double>(stx.stx_mtime.tv_sec) + static_cast<double>(stx.stx_mtime.tv_nsec) / 1e9;
        // The device tells hard links and folders apart; a file with one link needs none.
        if (e.type == ScannerEntry::Type::file && e.linkCount == 1) return;
    } else {
        // Only fields whose mask bit is set are copied; the rest keep the defaults set by the
        // entry's reset.
        e.type = (mask & STATX_TYPE) ? typeOfMode(stx.stx_mode) : ScannerEntry::Type::other;
        if (mask & STATX_TYPE) e.special = specialOfMode(stx.stx_mode);
        if (mask & STATX_INO) e.fileID = stx.stx_ino;
        if (mask & STATX_NLINK) e.linkCount = stx.stx_nlink;
        if (mask & STATX_BLOCKS) e.allocatedSize = bytesOfBlocks(stx.stx_blocks);
        if (mask & STATX_SIZE) e.totalSize = reportedLength(stx.stx_size);
        if (mask & STATX_MTIME)
            e.modified = static_cast<double>(stx.stx_mtime.tv_sec) + static_cast<double>(stx.stx_mtime.tv_nsec) / 1e9;
    }
    e.device = makedev(stx.stx_dev_major, stx.stx_dev_minor);
    if (e.type != ScannerEntry::Type::directory) return; // the rest matters for folders only
    // The mount ID is present only when the kernel filled it, which needs entryMask.
    if (mask & STATX_MNT_ID) {
        e.mountID = stx.stx_mnt_id;
        e.hasMountID = true;
    }
    // Attributes are trusted only when attributes_mask says the kernel knows them. Otherwise the
    // defaults stay and describeListed infers mount roots itself.
    if (stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) e.isMountPoint = (stx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    if (stx.stx_attributes_mask & STATX_ATTR_AUTOMOUNT) e.isTrigger = (stx.stx_attributes & STATX_ATTR_AUTOMOUNT) != 0;
    // flags stays 0: Linux inode flags are not the BSD flags the rules test.
}

} // namespace

// The main buffer is allocated once for the reader's life, while the spare is made only when
// readBatchAside needs it.
ScannerDirectoryReader::ScannerDirectoryReader() : buffer_(static_cast<char*>(std::malloc(bufferSize))) {
    if (!buffer_) throw std::bad_alloc();
}

ScannerDirectoryReader::~ScannerDirectoryReader() {
    std::free(buffer_);
    std::free(spare_);
}

void ScannerDirectoryReader::makeSpare() {
    if (spare_) return;
    spare_ = static_cast<char*>(std::malloc(bufferSize));
    if (!spare_) throw std::bad_alloc();
}

// The old buffer becomes spare_, so names already taken from it stay readable until releaseSpare
// or the next swap.
long ScannerDirectoryReader::readBatchAside(int fd) {
    makeSpare();
    std::swap(buffer_, spare_);
    return readBatch(fd);
}

void ScannerDirectoryReader::releaseSpare() noexcept {
    std::free(spare_);
    spare_ = nullptr;
}

// Retries only on EINTR. The result is bytes read, 0 at the end of the folder, or negative with
// errno set; both of the last two leave nothing for nextName.
long ScannerDirectoryReader::readBatch(int fd) {
    for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, buffer_, bufferSize);
        if (n < 0 && errno == EINTR) continue;
        batchBytes_ = n > 0 ? static_cast<std::size_t>(n) : 0;
        offset_ = 0;
        return n;
    }
}

// Public entry point for names gathered through takeNames; next calls the inline version directly.
bool ScannerDirectoryReader::describe(int fd, const ListedName& listed, std::uint64_t folderDevice,
                                      std::uint64_t folderMountID, bool folderHasMountID, bool deferFolders,
                                      ScannerEntry& entry) {
    return describeListed(fd, listed, folderDevice, folderMountID, folderHasMountID, deferFolders, entry);
}

// Returns false only when the name has vanished (ENOENT). Any other statx failure still yields an
// entry marked hasError.
inline bool ScannerDirectoryReader::describeListed(int fd, const ListedName& listed, std::uint64_t folderDevice,
                                                   std::uint64_t folderMountID, bool folderHasMountID,
                                                   bool deferFolders, ScannerEntry& entry) {
    entry.reset(listed.name, listed.length);
    // A deferred folder gets no statx. Its device and mount come from the containing folder, and
    // its status is left to be read later.
    if (deferFolders && listed.type == DT_DIR) {
        entry.type = ScannerEntry::Type::directory;
        entry.fileID = listed.inode;
        entry.device = folderDevice;
        entry.mountID = folderMountID;
        entry.hasMountID = folderHasMountID;
        entry.statusDeferred = true;
        return true;
    }
    struct statx stx;
    int rc;
    do {
        stx.stx_mask = 0;
        stx.stx_attributes_mask = 0;
        // With deferFolders set, only entries not listed as folders reach here, for example
        // DT_UNKNOWN, so no mount ID is asked.
        rc = ::statx(fd, listed.name, statxFlags, deferFolders ? fileMask : entryMask, &stx);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        if (errno == ENOENT) return false; // vanished after the listing: dropped, nothing counted
        entry.hasError = true;
        // Without a status, only the listing's type hint is left to go on.
        entry.type = listed.type == DT_DIR ? ScannerEntry::Type::directory : ScannerEntry::Type::other;
        return true;
    }
    fill(stx, entry);
    // Example: a folder whose mount ID is 42 inside a folder whose mount ID is 7 is a mount root.
    // Without both IDs, differing devices decide instead.
    if (!(stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && entry.type == ScannerEntry::Type::directory) {
        // Kernels before 5.8 do not say which folders are mount roots.
        entry.isMountPoint = (entry.hasMountID && folderHasMountID) ? entry.mountID != folderMountID
                                                                    : entry.device != folderDevice;
    }
    return true;
}

// offset_ moves past each record before any skip, so a skipped record is never read twice.
inline bool ScannerDirectoryReader::nextName(ListedName& listed) {
    while (offset_ < batchBytes_) {
        auto* record = reinterpret_cast<const LinuxDirent64*>(buffer_ + offset_);
        const std::size_t recordLength = record->d_reclen;
        if (recordLength == 0) { // a malformed batch ends here
            offset_ = batchBytes_;
            break;
        }
        offset_ += recordLength;
        // A record that ends at or before the name field holds no name.
        if (recordLength <= direntNameOffset) continue;
        const char* name = record->d_name;
        const std::size_t length = nameLengthOf(reinterpret_cast<const char*>(record), recordLength);
        if (length == 0 || isDotOrDotDot(name, length)) continue;
        // The name points into buffer_ and stays valid only until buffer_ is refilled.
        listed = {name, static_cast<std::uint32_t>(length), record->d_type, record->d_ino};
        return true;
    }
    return false;
}

// Skips names that vanished. A false result means the batch is used up and readBatch must run
// again.
bool ScannerDirectoryReader::next(int fd, std::uint64_t folderDevice, std::uint64_t folderMountID,
                                  bool folderHasMountID, bool deferFolders, ScannerEntry& entry) {
    ListedName listed;
    while (nextName(listed))
        if (describeListed(fd, listed, folderDevice, folderMountID, folderHasMountID, deferFolders, entry))
            return true;
    return false;
}

// Counts every remaining record, including "." and ".." and any that nextName would skip, so the
// count can exceed what nextName yields.
std::size_t ScannerDirectoryReader::recordsToDescribe(bool deferFolders) const noexcept {
    std::size_t count = 0;
    for (std::size_t at = offset_; at < batchBytes_;) {
        auto* record = reinterpret_cast<const LinuxDirent64*>(buffer_ + at);
        if (record->d_reclen == 0) break;
        at += record->d_reclen;
        count += !(deferFolders && record->d_type == DT_DIR);
    }
    return count;
}

// Fills at most capacity names, each pointing into the current buffer.
std::size_t ScannerDirectoryReader::takeNames(ListedName* names, std::size_t capacity) {
    std::size_t count = 0;
    while (count < capacity && nextName(names[count])) ++count;
    return count;
}

ScannerDirectoryReader::FallbackResult
ScannerDirectoryReader::readFallback(int fd, std::uint64_t folderDevice, const std::function<bool()>& isCancelled,
                                     const std::function<void(const ScannerEntry&)>& consume) {
    // A duplicate is needed because closedir closes the descriptor it wraps, while fd itself must
    // stay open for fstatat and for the caller.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0); // never inherited by a program started meanwhile
    if (copy < 0) return {FallbackStatus::failed, errno};
    DIR* stream = ::fdopendir(copy);
    if (!stream) {
        const int error = errno;
        ::close(copy);
        if (error == EPERM || error == EACCES) return {FallbackStatus::permissionRefused, error};
        return {FallbackStatus::failed, error};
    }
    ::rewinddir(stream);
    std::uint64_t step = 1;
    int lastError = 0;
    for (;;) {
        // Cancellation is checked every 256 steps, first at step 256, so isCancelled is not called
        // for each entry.
        if ((step & 0xFF) == 0 && isCancelled()) {
            ::closedir(stream);
            return {FallbackStatus::cancelled, 0};
        }
        // readdir returns null both at the end and on error; only a nonzero errno marks an error.
        errno = 0;
        const dirent* item = ::readdir(stream);
        if (!item) {
            lastError = errno;
            break;
        }
        const std::size_t length = ::strnlen(item->d_name, 1024);
        if (isDotOrDotDot(item->d_name, length)) {
            ++step;
            continue;
        }
        ScannerEntry entry;
        // The name points into readdir's storage, which the next readdir may overwrite, so consume
        // must copy anything it keeps.
        entry.name = item->d_name;
        entry.nameLength = length;
        struct stat st;
        if (::fstatat(fd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            entry.hasError = true;
            entry.type = item->d_type == DT_DIR ? ScannerEntry::Type::directory : ScannerEntry::Type::other;
        } else {
            entry.type = typeOfMode(st.st_mode);
            entry.special = specialOfMode(st.st_mode);
            entry.device = st.st_dev;
            entry.fileID = st.st_ino;
            entry.linkCount = static_cast<std::uint32_t>(st.st_nlink);
            entry.allocatedSize = bytesOfBlocks(st.st_blocks);
            entry.totalSize = st.st_size;
            entry.modified = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
            // Mount roots are found here only by a device change from the containing folder.
            entry.isMountPoint = entry.type == ScannerEntry::Type::directory && st.st_dev != folderDevice;
        }
        consume(entry);
        ++step;
    }
    ::closedir(stream);
    if (lastError) return {FallbackStatus::failed, lastError};
    return {FallbackStatus::completed, 0};
}

} // namespace plenwick
