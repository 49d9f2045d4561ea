// What each entry counts for: sizes, hard links, links, sparse files,
// special files, packages and names that are not UTF-8.

#include "ScanTestSupport.h"

#include "scanner/HardLinkCarriers.h"
#include "scanner/ScannerDirectory.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstdio>
#include <limits>
#include <map>
#include <string>

using namespace plenwick;
using namespace plenwick::test;

namespace {
// Bytes in a mebibyte, 1048576. The hard-link test writes one file of this size, and the sparse
// test asks for 64 of them, 67108864 bytes of length.
constexpr std::size_t MiB = 1 << 20;
}

// The root node takes as its name the whole path it was given and has no parent. With nothing
// inside, its figures are the folder's own status and nothing more.
TEST(ScannerAccounting, EmptyFolderIsADirectoryWithNothingInIt) {
    TempTree t;
    NodeRef root = DiskScanner::scanQuietly(t.root(), {});
    ASSERT_TRUE(root);
    EXPECT_EQ(root->kind(), FileNode::Kind::directory);
    EXPECT_EQ(root->name(), t.root());
    EXPECT_EQ(root->childCount(), 0u);
    // Only its own blocks and length, as the file system gives them.
    EXPECT_EQ(root->size(), allocatedOf(t.root()));
    EXPECT_EQ(root->logicalSize(), lengthOf(t.root()));
    EXPECT_EQ(root->fileCount(), 0);
    EXPECT_EQ(root->parent(), nullptr);
}

// The same tree is scanned with 1, 2 and 8 workers, and every run must give the same totals. So
// the figures cannot depend on which worker handles which folder.
TEST(ScannerAccounting, FilesAndFoldersAddUpWithTheFoldersOwnBlocks) {
    TempTree t;
    t.dir("a");
    t.dir("a/b");
    t.dir("empty");
    t.file("one", 5000);
    t.file("a/two", 70000);
    t.file("a/b/three", 1);
    t.file("zero", 0);
    for (int workers : {1, 2, 8}) {
        EngineScan s = scanWithEngine(t.root(), withWorkers(workers));
        ASSERT_TRUE(s.root) << workers;
        const FileNode* root = s.root.get();
        // The zero-byte file counts as a file like any other, so one, a/two, a/b/three and zero
        // make 4.
        EXPECT_EQ(root->fileCount(), 4);
        // Worked figure: 5000 + 70000 + 1 = 75001 bytes of data, plus the lengths of the four
        // folders the scan entered, the root among them.
        EXPECT_EQ(root->logicalSize(), 5000 + 70000 + 1 + foldersLength(t, {".", "a", "a/b", "empty"}));
        EXPECT_EQ(root->size(), allocatedOf(t.path("one")) + allocatedOf(t.path("a/two")) +
                                    allocatedOf(t.path("a/b/three")) + foldersAllocated(t, {".", "a", "a/b", "empty"}));
        EXPECT_EQ(find(root, "a")->fileCount(), 2);
        // a/b holds only three, so its logical size is that file's single byte plus a/b's own
        // length.
        EXPECT_EQ(find(root, "a/b")->logicalSize(), 1 + lengthOf(t.path("a/b")));
        const FileNode* empty = find(root, "empty");
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->kind(), FileNode::Kind::directory);
        EXPECT_EQ(empty->fileCount(), 0);
        // An empty folder still weighs its own blocks, so its size is above zero although it holds
        // no file.
        EXPECT_GT(empty->size(), 0);
        EXPECT_EQ(empty->size(), allocatedOf(t.path("empty")));
        const FileNode* zero = find(root, "zero");
        ASSERT_NE(zero, nullptr);
        EXPECT_EQ(zero->kind(), FileNode::Kind::file);
        EXPECT_EQ(zero->fileCount(), 1);
        EXPECT_EQ(treeViolation(root), "");
        // The engine's counters agree with the tree: four files, four folders, bytesScanned equal
        // to the root's allocated total, and no errors.
        EXPECT_EQ(s.totals.filesScanned, 4);
        EXPECT_EQ(s.totals.directoriesScanned, 4); // root, a, a/b, empty
        EXPECT_EQ(s.totals.bytesScanned, root->size());
        EXPECT_EQ(s.totals.errorCount, 0);
    }
}

TEST(ScannerAccounting, ModificationTimeCarriesNanoseconds) {
    TempTree t;
    t.file("f", 1);
    t.dir("d");
    // The first entry is the access time and the second the modification time: 1234567890 seconds
    // and 500000000 nanoseconds. So modified() must give 1234567890.5, where a whole-second
    // reading would give 1234567890.
    const timespec times[2] = {{1000000000, 0}, {1234567890, 500000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, t.path("f").c_str(), times, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, t.path("d").c_str(), times, 0), 0);
    // The root's times are set after f and d exist, because creating entries changes a folder's
    // modification time.
    ASSERT_EQ(::utimensat(AT_FDCWD, t.root().c_str(), times, 0), 0);
    NodeRef root = DiskScanner::scanQuietly(t.root(), {});
    EXPECT_DOUBLE_EQ(find(root.get(), "f")->modified(), 1234567890.5);
    EXPECT_DOUBLE_EQ(find(root.get(), "d")->modified(), 1234567890.5);
    EXPECT_DOUBLE_EQ(root->modified(), 1234567890.5);
}

// One MiB file gets a second name in a sibling folder, and the scan must count its blocks only
// once.
TEST(ScannerAccounting, HardLinksInsideTheScanAreCountedOnce) {
    TempTree t;
    t.dir("x");
    t.dir("y");
    t.file("x/original", MiB);
    t.hardlink(t.path("x/original"), t.path("y/copy"));
    const std::int64_t allocated = allocatedOf(t.path("x/original"));
    ASSERT_GT(allocated, 0);

    for (int workers : {1, 4}) {
        NodeRef root = DiskScanner::scanQuietly(t.root(), withWorkers(workers));
        // Deduplicated, the shared blocks enter the root once, next to the own blocks of the root,
        // x and y. fileCount still counts both names, giving 2.
        EXPECT_EQ(root->size(), allocated + foldersAllocated(t, {".", "x", "y"}));
        EXPECT_EQ(root->logicalSize(), static_cast<std::int64_t>(MiB) + foldersLength(t, {".", "x", "y"}));
        EXPECT_EQ(root->fileCount(), 2);
        const FileNode* a = find(root.get(), "x/original");
        const FileNode* b = find(root.get(), "y/copy");
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->fileCount(), 1);
        EXPECT_EQ(b->fileCount(), 1);
        EXPECT_EQ(a->size() + b->size(), allocated); // one of them carries the bytes
        EXPECT_TRUE(a->size() == 0 || b->size() == 0);
        // Logical bytes follow the same rule: the two names sum to one MiB, not two.
        EXPECT_EQ(a->logicalSize() + b->logicalSize(), static_cast<std::int64_t>(MiB));
        EXPECT_EQ(treeViolation(root.get()), "");
    }

    // With deduplicateHardLinks off, each name carries the whole file, so both allocated and
    // logical bytes are counted twice.
    ScanOptions noDedup;
    noDedup.deduplicateHardLinks = false;
    NodeRef twice = DiskScanner::scanQuietly(t.root(), noDedup);
    EXPECT_EQ(twice->size(), 2 * allocated + foldersAllocated(t, {".", "x", "y"}));
    EXPECT_EQ(twice->logicalSize(), 2 * static_cast<std::int64_t>(MiB) + foldersLength(t, {".", "x", "y"}));
}

// Whichever worker meets a name first, the name first by path carries the bytes: the
// root's own "z" is listed before "a" is opened, yet "a/m" carries them.
TEST(ScannerAccounting, TheNameFirstByPathCarriesAHardLinkedFileInEveryScan) {
    // Layout: z (16 × 4096 = 65536 bytes) is also named a/m and b/c/d, and x/q is also named x/p.
    // By path, "a/m" < "b/c/d" < "z" and "x/p" < "x/q", so a/m and x/p must carry the bytes.
    TempTree t;
    t.dir("a");
    t.dir("b");
    t.dir("b/c");
    t.dir("x");
    t.file("z", 16 * 4096);
    t.hardlink(t.path("z"), t.path("a/m"));
    t.hardlink(t.path("z"), t.path("b/c/d"));
    t.file("x/q", 4 * 4096);
    t.hardlink(t.path("x/q"), t.path("x/p"));
    const std::int64_t big = allocatedOf(t.path("z")), small = allocatedOf(t.path("x/q"));
    ASSERT_GT(small, 0);

    for (int workers : {1, 4, 8}) {
        // Five rounds per worker count give thread scheduling several chances to hand the names to
        // workers in a different order.
        for (int round = 0; round < 5; ++round) {
            const ScanWithHardLinks scan = DiskScanner::scanRecordingHardLinks(t.root(), withWorkers(workers));
            const FileNode* root = scan.root.get();
            ASSERT_TRUE(root);
            EXPECT_EQ(find(root, "a/m")->size(), big) << workers;
            EXPECT_EQ(find(root, "a/m")->logicalSize(), 16 * 4096);
            EXPECT_EQ(find(root, "z")->size(), 0) << workers;
            EXPECT_EQ(find(root, "b/c/d")->size(), 0) << workers;
            EXPECT_EQ(find(root, "x/p")->size(), small) << workers;
            EXPECT_EQ(find(root, "x/q")->size(), 0) << workers;
            // The folders' figures follow; the whole is as before.
            EXPECT_EQ(find(root, "a")->size(), big + allocatedOf(t.path("a")));
            // b holds only d, which carries nothing, so b weighs only its own blocks and those of
            // b/c.
            EXPECT_EQ(find(root, "b")->size(), foldersAllocated(t, {"b", "b/c"}));
            EXPECT_EQ(find(root, "b")->logicalSize(), foldersLength(t, {"b", "b/c"}));
            EXPECT_EQ(root->size(), big + small + foldersAllocated(t, {".", "a", "b", "b/c", "x"}));
            // The five names of two files (z, a/m, b/c/d, x/q and x/p) each count as one file.
            EXPECT_EQ(root->fileCount(), 5);
            EXPECT_EQ(treeViolation(root), "") << "children are in order again";
            // The record names the nodes as they count now.
            EXPECT_EQ(scan.hardLinks.size(), 5u);
        }
        EXPECT_EQ(find(DiskScanner::scanQuietly(t.root(), withWorkers(workers)).get(), "a/m")->size(), big)
            << "a scan that records nothing decides alike";
    }
}

// The carrier is chosen by comparing names below the nearest common folder; the order
// is the paths' byte order wherever a name ends beside a longer one (bytes below and
// above the separator, bytes past 0x7F) and at any difference of depth.
TEST(ScannerAccounting, PathOrderWithoutPathsIsThePathsByteOrder) {
    // The same tree is built under a root named "/r" and under "/". pathPrecedes is then checked
    // against plain byte comparison of url() for every ordered pair, each node paired with itself
    // included.
    for (const char* rootName : {"/r", "/"}) {
        std::vector<NodeRef> nodes;
        const auto folder = [&nodes](std::string_view name, std::vector<NodeRef> children) {
            NodeRef n = FileNode::make(name, FileNode::Kind::directory, 0, 0, 0, 0);
            n->setChildren(std::move(children));
            nodes.push_back(n);
            return n;
        };
        const auto file = [&nodes](std::string_view name) {
            NodeRef n = FileNode::make(name, FileNode::Kind::file, 0, 0, 1, 0);
            nodes.push_back(n);
            return n;
        };
        // The names probe the separator: ' ' (0x20), '-' (0x2D) and '.' (0x2E) lie below '/'
        // (0x2F), '0' and 'b' lie above it, and 0xC3 lies past 0x7F. So "/r/a b/x" precedes
        // "/r/a/b/c" although the name "a" precedes "a b".
        NodeRef root = folder(rootName, {folder("a", {file("x"), folder("b", {file("c")})}), folder("a b", {file("x")}),
                                         folder("a-", {file("x")}), folder("a0", {file("x")}),
                                         folder("a\xc3\xa9", {file("x")}), file("ab"), file("a.txt"),
                                         folder("z", {folder("a", {folder("a", {file("a")})}), file("a!")})});
        // Depth differs under z: '!' (0x21) is below '/', so the path "/r/z/a!" comes before
        // "/r/z/a/a/a".
        for (const NodeRef& a : nodes)
            for (const NodeRef& b : nodes)
                EXPECT_EQ(pathPrecedes(*a, *b), a->url() < b->url()) << a->url() << " vs " << b->url();
    }
    // Nodes of different trees compare by their paths too.
    NodeRef lone = FileNode::make("b", FileNode::Kind::file, 0, 0, 1, 0);
    // As paths, "/a/c" precedes "b" because '/' (0x2F) is below 'b' (0x62), so the node inside a
    // tree comes before the lone one.
    NodeRef other = FileNode::make("/a", FileNode::Kind::directory, 0, 0, 0, 0);
    NodeRef inOther = FileNode::make("c", FileNode::Kind::file, 0, 0, 1, 0);
    other->setChildren({inOther});
    EXPECT_TRUE(pathPrecedes(*inOther, *lone));
    EXPECT_FALSE(pathPrecedes(*lone, *inOther));
}

// in/file has a second name in out, which a scan of in never meets. Its link count is 2, yet with
// no other name seen, its blocks are counted in full.
TEST(ScannerAccounting, HardLinkWhoseTwinIsOutsideTheScanCountsFully) {
    TempTree t;
    t.dir("in");
    t.dir("out");
    t.file("in/file", 3 * 4096);
    t.hardlink(t.path("in/file"), t.path("out/twin"));
    NodeRef root = DiskScanner::scanQuietly(t.path("in"), {});
    EXPECT_EQ(root->size(), allocatedOf(t.path("in/file")) + allocatedOf(t.path("in")));
    EXPECT_EQ(root->logicalSize(), 3 * 4096 + lengthOf(t.path("in")));
    // Two scans do not share what they have seen.
    NodeRef again = DiskScanner::scanQuietly(t.path("in"), {});
    EXPECT_EQ(again->size(), root->size());
}

// The scanned folder holds a link pair inside it, a file whose twin is outside, a singly linked
// file and a symbolic link. It is scanned with 1 and 4 workers.
TEST(ScannerAccounting, AScanCanRecordItsFilesWithOtherLinks) {
    TempTree t;
    t.dir("scan");
    t.dir("scan/x");
    t.dir("scan/y");
    t.file("scan/x/original", 4096);
    t.hardlink(t.path("scan/x/original"), t.path("scan/y/copy"));
    t.dir("out");
    t.file("scan/twin", 4096);
    t.hardlink(t.path("scan/twin"), t.path("out/twin"));
    t.file("scan/single", 4096);
    t.symlink(t.path("scan/x/original"), "scan/link");

    for (int workers : {1, 4}) {
        const ScanWithHardLinks scan = DiskScanner::scanRecordingHardLinks(t.path("scan"), withWorkers(workers));
        ASSERT_TRUE(scan.root);
        std::map<std::string, const ScannedHardLink*> byPath;
        for (const ScannedHardLink& link : scan.hardLinks) {
            std::string path;
            // Each record's path is rebuilt by climbing parent() up to the scan root, for example
            // "/x/original". Duplicate records would collapse in the map, which is why both sizes
            // are checked below.
            for (const FileNode* n = link.node.get(); n && n != scan.root.get(); n = n->parent())
                path = "/" + std::string(n->name()) + path;
            byPath[path] = &link;
        }
        // Only regular files with other links, each once, as nodes of the tree.
        ASSERT_EQ(byPath.size(), 3u) << workers;
        ASSERT_EQ(scan.hardLinks.size(), 3u);
        // twin is recorded although its other name lies outside the scan. single, with one link,
        // and link, a symbolic link, are not recorded.
        for (const char* path : {"x/original", "y/copy", "twin"}) {
            ASSERT_TRUE(byPath.count(std::string("/") + path)) << path;
            EXPECT_EQ(byPath[std::string("/") + path]->node.get(), find(scan.root.get(), path));
            EXPECT_EQ(byPath[std::string("/") + path]->linkCount, 2u);
        }
        const ScannedHardLink& a = *byPath["/x/original"];
        const ScannedHardLink& b = *byPath["/y/copy"];
        // x/original and y/copy share a device and an inode, while twin has an inode of its own.
        EXPECT_EQ(a.inode, b.inode);
        EXPECT_EQ(a.device, b.device);
        EXPECT_NE(a.inode, byPath["/twin"]->inode);
        // Counted as a scan that records nothing counts.
        EXPECT_EQ(scan.root->size(), DiskScanner::scanQuietly(t.path("scan"), withWorkers(workers))->size());
    }
}

// Links inside the scan count by their own status. to-dir, to-file and dangling are three files
// next to small, making 4, and none adds its target's size.
TEST(ScannerAccounting, SymbolicLinksAreCountedThemselvesAndNeverFollowed) {
    TempTree t;
    t.dir("target");
    t.file("target/big", 200000);
    t.dir("scan");
    t.file("scan/small", 10);
    t.symlink(t.path("target"), "scan/to-dir");
    t.symlink(t.path("target/big"), "scan/to-file");
    t.symlink("/nonexistent/nowhere", "scan/dangling");

    NodeRef root = DiskScanner::scanQuietly(t.path("scan"), {});
    ASSERT_TRUE(root);
    EXPECT_EQ(root->fileCount(), 4);
    for (const char* name : {"to-dir", "to-file", "dangling"}) {
        const FileNode* link = find(root.get(), name);
        ASSERT_NE(link, nullptr) << name;
        EXPECT_EQ(link->kind(), FileNode::Kind::symlink) << name;
        EXPECT_EQ(link->childCount(), 0u);
        EXPECT_EQ(link->logicalSize(), lengthOf(t.path(std::string("scan/") + name))) << name;
        EXPECT_EQ(link->size(), allocatedOf(t.path(std::string("scan/") + name))) << name;
        EXPECT_EQ(link->fileCount(), 1);
    }
    // The 200000 bytes of target/big would push the total past this bound if any link were
    // followed.
    EXPECT_LT(root->logicalSize(), 200000);

    // A link given as the target is followed: it is scanned as its folder.
    t.symlink(t.path("target"), "link-to-target");
    // The node keeps the link's path as its name, while its contents are those of the target
    // folder: big plus target's own length.
    NodeRef followed = DiskScanner::scanQuietly(t.path("link-to-target"), {});
    EXPECT_EQ(followed->name(), t.path("link-to-target"));
    EXPECT_EQ(followed->kind(), FileNode::Kind::directory);
    EXPECT_EQ(followed->logicalSize(), 200000 + lengthOf(t.path("target")));
    ASSERT_NE(find(followed.get(), "big"), nullptr);
}

TEST(ScannerAccounting, SparseFilesReportAllocatedAndLogicalSizesApart) {
    TempTree t;
    // sparse has 64 MiB of length but only 4096 bytes written, so its allocated size stays far
    // below its length.
    t.sparse("sparse", 64 * MiB, 4096);
    t.file("dense", 8192);
    NodeRef root = DiskScanner::scanQuietly(t.root(), {});
    const FileNode* sparse = find(root.get(), "sparse");
    ASSERT_NE(sparse, nullptr);
    EXPECT_EQ(sparse->logicalSize(), static_cast<std::int64_t>(64 * MiB));
    EXPECT_EQ(sparse->size(), allocatedOf(t.path("sparse")));
    EXPECT_LT(sparse->size(), sparse->logicalSize());
    EXPECT_EQ(root->size(), sparse->size() + allocatedOf(t.path("dense")) + allocatedOf(t.root()));
    EXPECT_EQ(root->logicalSize(), static_cast<std::int64_t>(64 * MiB) + 8192 + lengthOf(t.root()));
    // The largest allocation comes first, whatever the logical size.
    if (allocatedOf(t.path("dense")) > sparse->size()) {
        EXPECT_EQ(root->children()[0]->name(), "dense");
    }
}

TEST(ScannerAccounting, SizesPastTheLargestFigureStopThereInsteadOfWrapping) {
    // Sparse files may claim up to 2^63 - 1 bytes where the file system allows it (tmpfs).
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    // /dev/shm is used when writable, since a 2^63 − 1 byte sparse file needs a file system such
    // as tmpfs.
    TempTree t(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    t.dir("one");
    t.file("one/small", 3);
    t.file("one/huge");
    // one holds small (3 bytes) and huge (2^63 − 1 bytes). Their sum, plus one's own length, would
    // wrap negative unless it stops at the maximum.
    if (::truncate(t.path("one/huge").c_str(), most) != 0)
        GTEST_SKIP() << "needs a file system that holds a file of 2^63 - 1 bytes, as tmpfs at /dev/shm does";
    // Twenty folders of 500 files of nearly 2^50 bytes: 20.5 EB together.
    constexpr std::int64_t near50 = (std::int64_t{1} << 50) - 4096;
    // Each folder sums to 500 × (2^50 − 4096) = 562949953419264000 bytes plus its length, which
    // fits. The twenty together pass 2^63 − 1, so many must stop at the maximum.
    t.dir("many");
    for (int i = 0; i < 20; ++i) {
        const std::string folder = "many/" + std::to_string(i);
        t.dir(folder);
        for (int j = 0; j < 500; ++j) t.sparse(folder + "/" + std::to_string(j), near50, 0);
    }
    // Runs with 1 and 8 workers, so that sums made across threads must saturate the same way.
    for (int workers : {1, 8}) {
        EngineScan s = scanWithEngine(t.root(), withWorkers(workers));
        ASSERT_TRUE(s.root) << workers;
        const FileNode* one = find(s.root.get(), "one");
        EXPECT_EQ(one->logicalSize(), most) << workers; // not -9.22 EB
        EXPECT_EQ(find(one, "huge")->logicalSize(), most);
        const FileNode* many = find(s.root.get(), "many");
        EXPECT_EQ(many->logicalSize(), most) << workers; // not 2.04 EB
        for (const NodeRef& folder : many->children())
            EXPECT_EQ(folder->logicalSize(), 500 * near50 + lengthOf(t.path("many/" + std::string(folder->name()))));
        EXPECT_EQ(s.root->logicalSize(), most);
        // What is allocated is little: sparse files hold no blocks.
        EXPECT_GT(s.root->size(), 0) << workers;
        EXPECT_LT(s.root->size(), std::int64_t{1} << 30) << workers;
    }
}

TEST(ScannerAccounting, PipesAndSocketsCountAsFiles) {
    TempTree t;
    t.fifo("pipe");
    // A bound Unix socket leaves a socket entry in the tree next to the FIFO.
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = t.path("sock");
    // sun_path holds a fixed number of bytes, so a longer temp path stops the test here rather
    // than being cut short.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    NodeRef root = DiskScanner::scanQuietly(t.root(), {});
    ::close(s);
    // Neither entry is a folder or a link, so both count as files, giving 2.
    EXPECT_EQ(root->fileCount(), 2);
    EXPECT_EQ(find(root.get(), "pipe")->kind(), FileNode::Kind::file);
    EXPECT_EQ(find(root.get(), "sock")->kind(), FileNode::Kind::file);
    // Each says what it is, for the views to name it.
    EXPECT_EQ(find(root.get(), "pipe")->special(), FileNode::Special::pipe);
    EXPECT_EQ(find(root.get(), "sock")->special(), FileNode::Special::socket);
    t.file("plain", 10);
    EXPECT_EQ(find(DiskScanner::scanQuietly(t.root(), {}).get(), "plain")->special(), FileNode::Special::none);
    // /dev is scanned for character devices, and null and zero are checked only where they are
    // present.
    NodeRef devices = DiskScanner::scanQuietly("/dev", {});
    for (const char* name : {"null", "zero"}) {
        if (const FileNode* device = find(devices.get(), name)) {
            EXPECT_EQ(device->special(), FileNode::Special::characterDevice) << name;
        }
    }
}

TEST(ScannerAccounting, ChildrenAreSortedBySizeThenName) {
    TempTree t;
    t.file("b", 8192);
    t.file("a", 8192);
    t.file("c", 1 << 16);
    t.file("0-empty", 0);
    t.dir("empty-dir");
    t.dir("sub");
    t.file("sub/x", 8192);
    t.dir("sub2");
    t.file("sub2/x", 8192);
    NodeRef root = DiskScanner::scanQuietly(t.root(), {});
    std::vector<std::string> names;
    for (const NodeRef& c : root->children()) names.emplace_back(c->name());
    // A folder weighs its own blocks too; equal sizes go by name.
    std::vector<std::pair<std::int64_t, std::string>> expected;
    // Keys are negated allocated sizes, so an ascending sort puts the largest first, and ties fall
    // to the name in byte order.
    for (const char* name : {"b", "a", "c", "0-empty", "empty-dir", "sub", "sub2"})
        expected.emplace_back(-allocatedOf(t.path(name)), name);
    // Entries 5 and 6 are sub and sub2, whose sizes also include the blocks of their file x.
    expected[5].first -= allocatedOf(t.path("sub/x"));
    expected[6].first -= allocatedOf(t.path("sub2/x"));
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> expectedNames;
    for (const auto& e : expected) expectedNames.push_back(e.second);
    EXPECT_EQ(names, expectedNames);
    // sub and sub2 are built alike, so they tie and go by name. a and b are both 8192 bytes, so a
    // comes first.
    EXPECT_LT(std::find(names.begin(), names.end(), "sub"), std::find(names.begin(), names.end(), "sub2"));
    EXPECT_LT(std::find(names.begin(), names.end(), "a"), std::find(names.begin(), names.end(), "b"));
}

TEST(ScannerAccounting, ChildOrderHoldsForNamesOfEveryLengthAndPrefix) {
    // Names of 0 to 40 bytes that share long prefixes and end at every point of the
    // 16 bytes a sort key holds; a few sizes, so that most ties go by name.
    std::vector<std::string> names;
    // 7 stems × 19 tail lengths (0 to 18) × 4 fill bytes give 532 names, plus two UTF-8 names, 534
    // in all. A tail of length 0 repeats its stem four times, so equal names occur too, the empty
    // name among them.
    const std::string stems[] = {"", "a", "file-12345", "file-1234567890ab", "file-1234567890abcdef-", "Z", "~~"};
    for (const std::string& stem : stems)
        for (int tailLength = 0; tailLength <= 18; ++tailLength)
            for (char c : {'0', '9', 'a', '~'}) names.push_back(stem + std::string(static_cast<std::size_t>(tailLength), c));
    names.push_back("caf\xc3\xa9");         // valid UTF-8
    names.push_back("caf\xc3\xa9-long-enough-name");
    const auto nodesOf = [&](bool withInvalid) {
        std::vector<NodeRef> nodes;
        std::uint64_t x = 42;
        for (const std::string& name : names) {
            // A linear congruential step seeded with 42. Its top two bits (x >> 62) give sizes 0
            // to 3, the same in every run.
            x = x * 6364136223846793005ull + 1442695040888963407ull;
            nodes.push_back(FileNode::make(name, FileNode::Kind::file, static_cast<std::int64_t>(x >> 62), 0, 1, 0));
        }
        // A lone 0xE9 byte is not valid UTF-8. This node is added only in the second round.
        if (withInvalid) nodes.push_back(FileNode::make("caf\xe9", FileNode::Kind::file, 1, 0, 1, 0));
        // The list is reversed so the input is not in the order the names were made.
        std::reverse(nodes.begin(), nodes.end());
        return nodes;
    };
    for (bool withInvalid : {false, true}) {
        std::vector<NodeRef> sorted = nodesOf(withInvalid);
        std::vector<NodeRef> expected = sorted;
        // The reference order is stable_sort with childOrder as the comparator. Sizes and names
        // are compared rather than pointers, since nodes equal in both may end up in either order.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const NodeRef& a, const NodeRef& b) { return FileNode::childOrder(*a, *b); });
        sortChildNodes(sorted);
        ASSERT_EQ(sorted.size(), expected.size());
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            EXPECT_EQ(sorted[i]->size(), expected[i]->size()) << i;
            EXPECT_EQ(sorted[i]->name(), expected[i]->name()) << i;
            EXPECT_EQ(sorted[i]->refCount(), 2u); // held by both lists, no more, no less
        }
    }
}

TEST(ScannerAccounting, PackagesAreDecidedByTheirExtension) {
    TempTree t;
    t.dir("Foo.app");
    t.dir("Foo.app/Contents");
    t.file("Foo.app/Contents/binary", 4096);
    t.dir("Shout.APP");
    t.dir("Foo.lproj");
    t.dir("Foo.bar baz");
    t.dir("Foo.abcdefghijklmnopq"); // 17 bytes after the dot
    t.dir("Foo.abcdefghijklmnop");  // 16, but not a package extension
    t.dir(".app");                  // the dot comes first
    t.dir("Lib.photoslibrary");
    t.dir("Old.migratedphotolibrary"); // a package extension of 20 bytes: too long below the root
    t.file("file.app", 10); // a file is never a package

    NodeRef root = DiskScanner::scanQuietly(t.root(), {});
    // Foo.app is a package but is still descended into by default, so its Contents child is
    // recorded.
    EXPECT_EQ(find(root.get(), "Foo.app")->kind(), FileNode::Kind::package);
    EXPECT_EQ(find(root.get(), "Foo.app")->childCount(), 1u);
    EXPECT_EQ(find(root.get(), "Foo.app/Contents/binary")->kind(), FileNode::Kind::file);
    // The extension is matched without regard to case.
    EXPECT_EQ(find(root.get(), "Shout.APP")->kind(), FileNode::Kind::package);
    EXPECT_EQ(find(root.get(), "Foo.lproj")->kind(), FileNode::Kind::directory);
    EXPECT_EQ(find(root.get(), "Foo.bar baz")->kind(), FileNode::Kind::directory);
    EXPECT_EQ(find(root.get(), "Foo.abcdefghijklmnopq")->kind(), FileNode::Kind::directory);
    EXPECT_EQ(find(root.get(), "Foo.abcdefghijklmnop")->kind(), FileNode::Kind::directory);
    EXPECT_EQ(find(root.get(), ".app")->kind(), FileNode::Kind::directory);
    EXPECT_EQ(find(root.get(), "Lib.photoslibrary")->kind(), FileNode::Kind::package);
    EXPECT_EQ(find(root.get(), "Old.migratedphotolibrary")->kind(), FileNode::Kind::directory);
    EXPECT_EQ(find(root.get(), "file.app")->kind(), FileNode::Kind::file);

    // Not descending: the package keeps its totals but records no children; its
    // contents are still counted.
    ScanOptions flat;
    flat.descendIntoPackages = false;
    // The engine is run directly so that filesScanned can be read: binary and file.app make 2,
    // with the package's content counted though not recorded.
    EngineScan s = scanWithEngine(t.root(), flat);
    const FileNode* app = find(s.root.get(), "Foo.app");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->kind(), FileNode::Kind::package);
    EXPECT_EQ(app->childCount(), 0u);
    EXPECT_EQ(app->fileCount(), 1);
    // 4096 bytes plus the lengths of Foo.app and Contents, which were entered though not listed as
    // children.
    EXPECT_EQ(app->logicalSize(), 4096 + foldersLength(t, {"Foo.app", "Foo.app/Contents"}));
    EXPECT_EQ(app->size(), allocatedOf(t.path("Foo.app/Contents/binary")) +
                               foldersAllocated(t, {"Foo.app", "Foo.app/Contents"}));
    EXPECT_EQ(s.totals.filesScanned, 2);
    EXPECT_EQ(treeViolation(s.root.get()), "");

    // The scan root itself.
    NodeRef rootPackage = DiskScanner::scanQuietly(t.path("Foo.app"), {});
    EXPECT_EQ(rootPackage->kind(), FileNode::Kind::package);
    EXPECT_EQ(DiskScanner::scanQuietly(t.path("Foo.lproj"), {})->kind(), FileNode::Kind::directory);
    // The root takes its whole extension, whatever its length.
    EXPECT_EQ(DiskScanner::scanQuietly(t.path("Old.migratedphotolibrary"), {})->kind(), FileNode::Kind::package);
    EXPECT_EQ(DiskScanner::scanQuietly(t.path("Shout.APP"), {})->kind(), FileNode::Kind::package);
    EXPECT_EQ(DiskScanner::scanQuietly(t.path(".app"), {})->kind(), FileNode::Kind::directory);
    EXPECT_EQ(DiskScanner::scanQuietly(t.path("Foo.bar baz"), {})->kind(), FileNode::Kind::directory);
}

TEST(ScannerAccounting, NamesThatAreNotUtf8AreScannedByTheirBytes) {
    TempTree t;
    // The folder name ends in 0xFF 0xFE. The file name has a 0xC3 lead byte followed by '('
    // instead of a continuation byte. plain holds a file named by a lone 0x80.
    const std::string badDir = "dir-\xff\xfe";
    const std::string badFile = "file-\xc3(.txt";
    t.dir(badDir);
    t.file(badDir + "/" + badFile, 12345);
    t.file(badDir + "/ok.txt", 100);
    t.dir("plain");
    t.file("plain/\x80", 7);

    EngineScan s = scanWithEngine(t.root());
    ASSERT_TRUE(s.root);
    // Such names are not scan errors, so errorCount stays 0.
    EXPECT_EQ(s.totals.errorCount, 0);
    EXPECT_EQ(s.root->fileCount(), 3);
    EXPECT_EQ(s.root->logicalSize(), 12345 + 100 + 7 + foldersLength(t, {".", badDir, "plain"}));
    // child() compares raw bytes, so the names are found exactly as created.
    const FileNode* dir = child(s.root.get(), badDir);
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(dir->kind(), FileNode::Kind::directory);
    EXPECT_EQ(dir->fileCount(), 2);
    const FileNode* file = child(dir, badFile);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->logicalSize(), 12345);
    // displayName puts U+FFFD (EF BF BD) in place of each bad byte: two for 0xFF 0xFE, and one for
    // 0xC3 while '(' is kept.
    EXPECT_EQ(dir->displayName(), "dir-\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(file->displayName(), "file-\xEF\xBF\xBD(.txt");

    // The URL is the raw bytes, and it reaches the very file.
    const std::string url = file->url();
    EXPECT_EQ(url, t.path(badDir + "/" + badFile));
    // Opening url() and reading a size of 12345 shows that the bytes name the very file written.
    const int fd = ::open(url.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_size, 12345);
    ::close(fd);
    EXPECT_EQ(treeViolation(s.root.get()), "");

    // And a root whose own path is not UTF-8.
    NodeRef badRoot = DiskScanner::scanQuietly(t.path(badDir), {});
    EXPECT_EQ(badRoot->name(), t.path(badDir));
    EXPECT_EQ(badRoot->fileCount(), 2);
}

namespace {

// Every node of a tree, one line each: path, kind, sizes, files and date.
std::string treeText(const FileNode* node, const std::string& path = "") {
    // One line per node. The root's path is empty, so its line starts with the space. Children
    // follow in stored order, so two texts match only when order, kinds, sizes, counts and dates
    // to the millisecond all match.
    char line[160];
    std::snprintf(line, sizeof line, " %d %lld %lld %lld %.3f\n", static_cast<int>(node->kind()),
                  static_cast<long long>(node->size()), static_cast<long long>(node->logicalSize()),
                  static_cast<long long>(node->fileCount()), node->modified());
    std::string text = path + line;
    for (const NodeRef& c : node->children()) text += treeText(c.get(), path + "/" + std::string(c->name()));
    return text;
}

} // namespace

TEST(ScannerAccounting, FoldersListedWithTheirOwnStatusCountAsThoseListedByInodeAlone) {
    // On volumes whose listings give no real inode, each sub-folder's status is read as
    // it is listed (its date and its own blocks travel with it until it is scanned).
    TempTree t;
    // wide gets 300 folders, each with a file of i bytes (0 to 299), giving the workers many
    // folders to share.
    for (const char* d : {"a", "a/b", "a/b/c", "e", "p.app", "p.app/in", "wide"}) t.dir(d);
    for (int i = 0; i < 300; ++i) {
        t.dir("wide/" + std::to_string(i));
        t.file("wide/" + std::to_string(i) + "/f", static_cast<std::size_t>(i));
    }
    t.file("a/b/c/f", 5000);
    t.file("p.app/in/g", 700);
    // a/b and e get the modification time 1234567890.25 only after their contents exist, so later
    // creations cannot move it.
    const timespec times[2] = {{1000000000, 0}, {1234567890, 250000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, t.path("a/b").c_str(), times, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, t.path("e").c_str(), times, 0), 0);
    // normalizePath gives the path form the engine is given; .value() throws if it yields nothing.
    const std::string root = normalizePath(t.root()).value();
    const auto identity = volumeIdentityOf(root.c_str());
    ASSERT_TRUE(identity);
    // Builds and runs the engine as scanWithEngine does, except that the volume policy can be
    // altered first.
    const auto scan = [&](bool realInodes, int workers) {
        ScannerVolumePolicy policy(readMountTable(), *identity, false);
        // Emptying both real-inode sets makes the policy treat the volume as one whose listings
        // give no real inode. Each sub-folder's status is then read as it is listed.
        if (!realInodes) {
            policy.realInodeMountIDs.clear();
            policy.realInodeDevices.clear();
        }
        auto engine = std::make_shared<ScannerEngine>(
            ScannerDirectory::create(root, FileNode::Kind::directory, 0, nullptr, true), withWorkers(workers),
            workers, std::move(policy), nullptr);
        auto completion = std::make_shared<ScanCompletion>();
        engine->start(completion);
        completion->waitUntilDone();
        engine->awaitWorkers();
        return completion->wait();
    };
    const NodeRef byInode = scan(true, 1);
    ASSERT_TRUE(byInode);
    // The inode-based scan is checked against du -s -B1, or against the reference walk where du is
    // absent.
    EXPECT_EQ(diskUsageOf(*byInode), diskUsageOf(t.root()));
    for (const int workers : {1, 4}) {
        const NodeRef byStatus = scan(false, workers);
        ASSERT_TRUE(byStatus);
        // Equal texts cover every node: kind, both sizes, file count and date.
        EXPECT_EQ(treeText(byStatus.get()), treeText(byInode.get())) << workers << " workers";
        EXPECT_DOUBLE_EQ(find(byStatus.get(), "a/b")->modified(), 1234567890.25);
        EXPECT_DOUBLE_EQ(find(byStatus.get(), "e")->modified(), 1234567890.25);
        EXPECT_EQ(find(byStatus.get(), "e")->size(), allocatedOf(t.path("e")));
        EXPECT_EQ(find(byStatus.get(), "p.app")->kind(), FileNode::Kind::package);
    }
    // Once the scans are done and their engines gone, no ScannerDirectory may remain alive.
    EXPECT_EQ(ScannerDirectory::liveCount(), 0);
}
