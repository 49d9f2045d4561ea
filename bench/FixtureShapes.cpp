// The extreme tree shapes a user can have, for the benchmarks: each made by
// makeShape(NAME, DIR) into DIR (new or empty), deterministically and on every
// processor. Files are sparse or empty unless the shape needs real blocks.

#include "FixtureShapes.h"

#include "base/ProcessorCount.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace plenwick::bench {

namespace {

[[noreturn]] void fail(const char* what, const std::string& path) {
    std::fprintf(stderr, "plenwick-make-fixture: %s %s: %s\n", what, path.c_str(), std::strerror(errno));
    std::_Exit(1); // other threads may still be working: no exit handlers
}

std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

template <typename Work>
void eachIndex(std::uint64_t count, const Work& work) {
    std::atomic<std::uint64_t> next{0};
    std::vector<std::jthread> pool;
    for (unsigned t = 0; t < availableProcessors(); ++t)
        pool.emplace_back([&] {
            for (std::uint64_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) work(i);
        });
}

int openFolder(int at, const std::string& name, bool make) {
    if (make && mkdirat(at, name.c_str(), 0755) != 0 && errno != EEXIST) fail("cannot make", name);
    const int fd = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail("cannot open", name);
    return fd;
}

// A file `name` in `dir` of `size` bytes, of which the first `written` are data and
// the rest a hole.
void makeFile(int dir, const std::string& name, off_t size, std::size_t written = 0) {
    static constexpr char kBlock[4096] = {'x'};
    const int fd = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) fail("cannot make file", name);
    for (std::size_t done = 0; done < written; done += sizeof kBlock) {
        const std::size_t part = std::min(sizeof kBlock, written - done);
        if (write(fd, kBlock, part) != static_cast<ssize_t>(part)) fail("cannot write", name);
    }
    if (size > static_cast<off_t>(written) && ftruncate(fd, size) != 0) fail("cannot size", name);
    close(fd);
}

std::string numbered(const char* stem, std::uint64_t i) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%07llu", stem, static_cast<unsigned long long>(i));
    return text;
}

constexpr const char* kExtensions[] = {".txt", ".jpg", ".png", ".o", ".h", ".cpp", ".json", ".log", ".mp4", ".pdf", ""};

// `folders` folders "dNNNNNNN" in `root`, each holding `files` files; sparse files of
// varied sizes, or empty ones.
void folderGrid(int root, std::uint64_t folders, std::uint64_t files, bool empty) {
    eachIndex(folders, [&](std::uint64_t f) {
        const int dir = openFolder(root, numbered("d", f), true);
        for (std::uint64_t k = 0; k < files; ++k) {
            const std::uint64_t h = mix(f * files + k);
            makeFile(dir, numbered("f", k) + kExtensions[h % std::size(kExtensions)],
                     empty ? 0 : static_cast<off_t>(h >> 40));
        }
        close(dir);
    });
}

// `count` files in one folder "big" of `root`, sparse, of varied sizes.
void oneFolder(int root, std::uint64_t count) {
    const int dir = openFolder(root, "big", true);
    eachIndex(count, [&](std::uint64_t i) {
        const std::uint64_t h = mix(i);
        makeFile(dir, numbered("file-", i) + kExtensions[h % std::size(kExtensions)], static_cast<off_t>(h >> 36));
    });
    close(dir);
}

// A chain of `depth` folders "level-NNNN" (paths past PATH_MAX) whose deepest holds
// `width` files.
void deepChain(int root, std::uint64_t depth, std::uint64_t width) {
    int fd = dup(root);
    for (std::uint64_t level = 0; level < depth; ++level) {
        char name[32];
        std::snprintf(name, sizeof name, "level-%04llu", static_cast<unsigned long long>(level));
        const int next = openFolder(fd, name, true);
        close(fd);
        fd = next;
    }
    eachIndex(width, [&](std::uint64_t i) {
        const std::uint64_t h = mix(i);
        makeFile(fd, numbered("f", i) + kExtensions[h % std::size(kExtensions)], static_cast<off_t>(h >> 44));
    });
    close(fd);
}

// Sparse files whose sizes sum past 2^63: twenty folders of 500 files of 2^50 bytes,
// and one holding a file of 2^63 - 1 bytes beside a 3-byte one.
bool sparseFiles(int root) {
    struct statfs fs {};
    if (fstatfs(root, &fs) != 0 || fs.f_type != TMPFS_MAGIC) {
        std::fprintf(stderr, "plenwick-make-fixture: the sparse shape needs a folder on a tmpfs\n");
        return false;
    }
    eachIndex(20, [&](std::uint64_t f) {
        const int dir = openFolder(root, numbered("d", f), true);
        for (std::uint64_t k = 0; k < 500; ++k) makeFile(dir, numbered("f", k), off_t{1} << 50);
        close(dir);
    });
    const int dir = openFolder(root, "huge", true);
    makeFile(dir, "largest", INT64_MAX);
    makeFile(dir, "small", 3, 3);
    close(dir);
    return true;
}

// `count` files in folders of 1,000, each with an extension of its own; one in four
// holds a block of data, the rest are empty.
void extensions(int root, std::uint64_t count) {
    const std::uint64_t folders = (count + 999) / 1000;
    eachIndex(folders, [&](std::uint64_t f) {
        const int dir = openFolder(root, numbered("d", f), true);
        for (std::uint64_t i = f * 1000; i < std::min(count, (f + 1) * 1000); ++i) {
            char name[48];
            std::snprintf(name, sizeof name, "file.x%llx", static_cast<unsigned long long>(mix(i) % 0xfffffffffull));
            // Unique however the hash falls: the index, too.
            std::string unique = name + std::to_string(i);
            makeFile(dir, unique, 0, mix(i) % 4 == 0 ? 4096 : 0);
        }
        close(dir);
    });
}

// A name of exactly 255 bytes in one of four scripts, starting with `i` so names are
// unique and mixing letters a query can match.
std::string longName(std::uint64_t i) {
    static constexpr const char* kLetters[4][6] = {
        {"a", "e", "é", "ü", "s", "n"},              // Latin, some letters with accents
        {"д", "и", "с", "к", "а", "п"},              // Cyrillic
        {"α", "β", "γ", "δ", "ε", "ω"},              // Greek
        {"文", "件", "夹", "数", "据", "图"},        // CJK
    };
    std::string name = std::to_string(i) + "-";
    const auto& letters = kLetters[i % 4];
    for (std::uint64_t h = mix(i);; h = mix(h)) {
        const char* letter = letters[h % 6];
        if (name.size() + std::strlen(letter) > 255) break;
        name += letter;
    }
    name.append(255 - name.size(), '_');
    return name;
}

// `count` files with 255-byte names, in folders of 1,000.
void longNames(int root, std::uint64_t count) {
    const std::uint64_t folders = (count + 999) / 1000;
    eachIndex(folders, [&](std::uint64_t f) {
        const int dir = openFolder(root, numbered("d", f), true);
        for (std::uint64_t i = f * 1000; i < std::min(count, (f + 1) * 1000); ++i)
            makeFile(dir, longName(i), static_cast<off_t>(mix(i) >> 44));
        close(dir);
    });
}

// One file of 1 MiB with `count` further names, in folders of 1,000.
void hardLinks(int root, std::uint64_t count) {
    makeFile(root, "original", 1 << 20, 1 << 20);
    const std::uint64_t folders = (count + 999) / 1000;
    eachIndex(folders, [&](std::uint64_t f) {
        const int dir = openFolder(root, numbered("d", f), true);
        for (std::uint64_t i = f * 1000; i < std::min(count, (f + 1) * 1000); ++i)
            if (linkat(root, "original", dir, numbered("link-", i).c_str(), 0) != 0) fail("cannot link", "original");
        close(dir);
    });
}

} // namespace

const std::vector<Shape>& shapes() {
    static const std::vector<Shape> list = {
        {"one-folder-1m", "one folder of 1,000,000 files"},
        {"folders-70k-of-1", "70,000 folders of one file"},
        {"folders-12k-of-100", "12,000 folders of 100 files"},
        {"deep-chain-2000", "a 2,000-deep chain with 100,000 files at its bottom"},
        {"sparse-2e63", "sparse files summing past 2^63 (tmpfs)"},
        {"extensions-200k", "200,000 distinct extensions"},
        {"names-255", "500,000 255-byte names in four scripts"},
        {"empty-3m", "3,000,000 empty files in 300 folders"},
        {"hard-links-60k", "one file with 60,000 hard links"},
    };
    return list;
}

int makeShape(const std::string& name, const std::string& path) {
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) fail("cannot make", path);
    const int root = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) fail("cannot open", path);
    bool made = true;
    if (name == "one-folder-1m") oneFolder(root, 1'000'000);
    else if (name == "folders-70k-of-1") folderGrid(root, 70'000, 1, false);
    else if (name == "folders-12k-of-100") folderGrid(root, 12'000, 100, false);
    else if (name == "deep-chain-2000") deepChain(root, 2'000, 100'000);
    else if (name == "sparse-2e63") made = sparseFiles(root);
    else if (name == "extensions-200k") extensions(root, 200'000);
    else if (name == "names-255") longNames(root, 500'000);
    else if (name == "empty-3m") folderGrid(root, 300, 10'000, true);
    else if (name == "hard-links-60k") hardLinks(root, 60'000);
    else {
        std::fprintf(stderr, "plenwick-make-fixture: no shape %s\n", name.c_str());
        made = false;
    }
    close(root);
    if (!made) return 2;
    std::printf("made %s in %s\n", name.c_str(), path.c_str());
    return 0;
}

} // namespace plenwick::bench
