#pragma once
// Wide folders for the scanner's sweeps: one folder of N sub-folders, of N files, or
// of N sub-folders holding a file each, made by descriptors (fast enough for 131,073
// entries), and the same folder deep inside a larger tree. Made on /dev/shm where it
// is a file system of its own (a tmpfs: quick to fill and to empty), else under /tmp.
// Files hold a few bytes here and there, so that allocated and logical totals differ
// from a count of entries.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace plenwick::test {

enum class WideShape { folders, files, foldersWithAFile };

inline const char* shapeName(WideShape shape) {
    switch (shape) {
    case WideShape::folders: return "Folders";
    case WideShape::files: return "Files";
    case WideShape::foldersWithAFile: return "FoldersWithAFile";
    }
    return "";
}
// Names the shape in a test's parameters.
inline void PrintTo(WideShape shape, std::ostream* out) { *out << shapeName(shape); }

// The widths of the sweeps: on both sides of every power of two from 2^12 to 2^17,
// and at it.
inline std::vector<int> sweepWidths() {
    std::vector<int> widths;
    for (int power = 12; power <= 17; ++power)
        for (int offset : {-1, 0, 1}) widths.push_back((1 << power) + offset);
    return widths;
}

// A sweep case's name: its shape and width ("Folders_4096").
inline std::string sweepCaseName(const ::testing::TestParamInfo<std::tuple<WideShape, int>>& info) {
    return std::string(shapeName(std::get<0>(info.param))) + "_" + std::to_string(std::get<1>(info.param));
}

// The widest folder a sweep scans in this build. The thread sanitizer slows every
// memory access many times over: there the sweeps keep to widths up to 2^15 + 1
// (a wider one takes a minute each), and the plain and the address-sanitizer runs
// scan every width.
#if defined(__SANITIZE_THREAD__)
inline constexpr int widestSweptWidth = (1 << 15) + 1;
#else
inline constexpr int widestSweptWidth = 1 << 30;
#endif

// Where a sweep's fixtures go: /dev/shm while it has room for the widest fixtures of
// a few tests side by side.
inline std::string sweepBase() {
    struct statfs shm {};
    if (::statfs("/dev/shm", &shm) == 0 && shm.f_type == 0x01021994 /* TMPFS_MAGIC */ &&
        ::access("/dev/shm", W_OK) == 0 && shm.f_ffree > 2'000'000 &&
        shm.f_bavail * shm.f_bsize > (std::uint64_t{4} << 30))
        return "/dev/shm";
    return "/tmp";
}

// Bytes of the i-th file of a wide folder: most empty, every 16th a little.
inline std::size_t sweepFileBytes(int i) { return i % 16 == 0 ? static_cast<std::size_t>(i % 5000 + 1) : 0; }

inline bool writeFileAt(int dirFd, const char* name, std::size_t bytes) {
    const int fd = ::openat(dirFd, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    if (bytes) {
        const std::string data(bytes, 'x');
        ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    }
    ::close(fd);
    return ok;
}

// Fills the empty folder open as `fd` with `width` entries of `shape`.
inline bool fillWideFolder(int fd, WideShape shape, int width) {
    char name[32];
    for (int i = 0; i < width; ++i) {
        std::snprintf(name, sizeof name, shape == WideShape::files ? "f%d" : "d%d", i);
        if (shape == WideShape::files) {
            if (!writeFileAt(fd, name, sweepFileBytes(i))) return false;
            continue;
        }
        if (::mkdirat(fd, name, 0755) != 0) return false;
        if (shape == WideShape::folders) continue;
        const int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (sub < 0) return false;
        const bool ok = writeFileAt(sub, "f", sweepFileBytes(i));
        ::close(sub);
        if (!ok) return false;
    }
    return true;
}

// Below the existing folder `root`: before/ (a few files), the chain a/b/c/d/e/f/g/h
// whose last folder holds wide/ (filled as told) and a file beside it, and after.txt.
// Returns the path of wide/, or "" when the disk refused.
inline std::string makeDeepWideTree(const std::string& root, WideShape shape, int width) {
    const int rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) return {};
    bool ok = ::mkdirat(rootFd, "before", 0755) == 0;
    if (ok) {
        const int before = ::openat(rootFd, "before", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; ok && i < 5; ++i) ok = writeFileAt(before, ("b" + std::to_string(i)).c_str(), 1000u * i);
        ::close(before);
    }
    ok = ok && writeFileAt(rootFd, "after.txt", 3000);
    std::string path = root;
    int fd = ::dup(rootFd);
    for (const char* level : {"a", "b", "c", "d", "e", "f", "g", "h", "wide"}) {
        if (!ok || fd < 0) break;
        if (std::string_view(level) == "wide") ok = writeFileAt(fd, "beside.txt", 700);
        ok = ok && ::mkdirat(fd, level, 0755) == 0;
        const int next = ok ? ::openat(fd, level, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close(fd);
        fd = next;
        path += "/";
        path += level;
    }
    ok = ok && fd >= 0 && fillWideFolder(fd, shape, width);
    if (fd >= 0) ::close(fd);
    ::close(rootFd);
    return ok ? path : std::string{};
}

// The path of wide/ below a tree makeDeepWideTree made.
inline std::string deepWideRelative() { return "a/b/c/d/e/f/g/h/wide"; }

} // namespace plenwick::test
