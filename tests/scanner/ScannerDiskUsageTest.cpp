// A scan's figures against du's: every folder's allocated and logical bytes equal
// what du -s -B1 and du -s -B1 --apparent-size say of it, folders' own blocks and
// hard links counted as du counts them.

#include "ScanTestSupport.h"

#include "common/Privileges.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace plenwick;
using namespace plenwick::test;

namespace {

// Folders nested four deep, an empty one, one of many names (whose listing takes
// more than one block), hard links within the tree and a link.
void makeMixedTree(const TempTree& t) {
    t.dir("a");
    t.dir("a/b");
    t.dir("a/b/c");
    t.file("a/b/c/deep", 10000);
    t.file("a/top", 5);
    t.dir("empty");
    t.dir("many");
    for (int i = 0; i < 3000; ++i) t.file("many/a-rather-long-name-" + std::to_string(i), i % 3 ? 0 : 100);
    t.dir("links");
    t.file("links/original", 50000);
    t.hardlink(t.path("links/original"), t.path("a/b/copy"));
    t.hardlink(t.path("links/original"), t.path("links/again"));
    t.symlink("original", "links/soft");
    t.sparse("a/sparse", 1 << 20, 4096);
}

// The folders of the tree that hold all links of their files or none (du of a folder
// alone counts a link whose twin lies outside it), the root first, and their nodes.
std::vector<std::pair<std::string, const FileNode*>> foldersOf(const TempTree& t, const FileNode* root) {
    std::vector<std::pair<std::string, const FileNode*>> out{{t.root(), root}};
    for (const char* f : {"a/b/c", "empty", "many"}) out.emplace_back(t.path(f), find(root, f));
    return out;
}

} // namespace

TEST(ScannerDiskUsage, EveryFolderTotalsAsDuCountsIt) {
    TempTree t;
    makeMixedTree(t);
    // Its many names make a folder larger than one block, on file systems that have blocks.
    if (allocatedOf(t.root()) > 0) {
        EXPECT_GT(allocatedOf(t.path("many")), allocatedOf(t.path("empty")));
    }
    for (int workers : {1, 8}) {
        EngineScan s = scanWithEngine(t.root(), withWorkers(workers));
        ASSERT_TRUE(s.root);
        EXPECT_EQ(s.totals.errorCount, 0);
        EXPECT_EQ(s.root->fileCount(), 3000 + 7); // files only
        for (const auto& [path, node] : foldersOf(t, s.root.get())) {
            ASSERT_NE(node, nullptr) << path;
            EXPECT_EQ(diskUsageOf(*node), diskUsageOf(path)) << path << ", " << workers << " workers";
        }
        EXPECT_EQ(find(s.root.get(), "empty")->size(), allocatedOf(t.path("empty")));
        EXPECT_EQ(treeViolation(s.root.get()), "");
    }
    // Sub-folders scanned on their own, as a rescan in place does it: each holds one
    // link of the file, which it then counts.
    for (const char* f : {"a", "a/b", "links"})
        EXPECT_EQ(diskUsageOf(*DiskScanner::scanQuietly(t.path(f), {})), diskUsageOf(t.path(f))) << f;
}

TEST(ScannerDiskUsage, UnreadableFoldersCountTheirOwnBlocksAsAnUnprivilegedUser) {
    TempTree t;
    makeMixedTree(t);
    t.dir("locked");
    t.file("locked/hidden", 70000);
    t.dir("locked/inner");
    t.dir("a/b/shut");
    t.file("a/b/shut/x", 3000);
    // The owner's alone: the scan, run as another user (or as the owner with the
    // owner's bits gone too), may not open them.
    for (const char* shut : {"locked", "a/b/shut"}) ::chmod(t.path(shut).c_str(), outsiderMode(0700));

    const std::string result = inChild(
        [&]() -> std::string {
            std::ostringstream out;
            EngineScan s = scanWithEngine(t.root());
            if (!s.root) return "no root";
            out << "errors=" << s.totals.errorCount << "\n";
            for (const auto& [path, node] : foldersOf(t, s.root.get()))
                if (!node || !(diskUsageOf(*node) == diskUsageOf(path)))
                    out << path << ": " << (node ? diskUsageOf(*node) : DiskUsage{}) << " against du's "
                        << diskUsageOf(path) << "\n";
            for (const char* shut : {"locked", "a/b/shut"}) {
                const FileNode* node = find(s.root.get(), shut);
                if (!node || node->kind() != FileNode::Kind::inaccessible || node->fileCount() != 0 ||
                    node->size() != allocatedOf(t.path(shut)) || node->logicalSize() != lengthOf(t.path(shut)))
                    out << shut << " is not an inaccessible folder of its own bytes\n";
            }
            return out.str();
        },
        true);
    EXPECT_EQ(result, "errors=2\n");
}
