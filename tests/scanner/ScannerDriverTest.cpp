// The driver: the target's path, its errors, a single file, permissions
// (checked as the user nobody in a child), the open-file limit and very long paths.

#include "ScanTestSupport.h"

#include "base/Cancellation.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

using namespace plenwick;
using namespace plenwick::test;

namespace {
// The expected messages are assembled the same way ScanError builds its descriptions, with the
// path between curly quotes, so each test compares whole messages rather than fragments.
std::string notFoundText(const std::string& p) { return "\u201C" + p + "\u201D could not be found."; }
std::string unreadableText(const std::string& p) { return "\u201C" + p + "\u201D could not be read."; }
std::string permissionText(const std::string& p) {
    return "Plenwick doesn\u2019t have permission to read \u201C" + p +
           "\u201D. Its permissions, or those of a folder above it, deny Plenwick access.";
}

// Scans and returns the error's text, or "scanned".
std::string errorOf(const std::string& path) {
    // The node that scanQuietly returns is discarded; only whether the scan throws matters. An
    // exception other than ScanError is not caught here, so it propagates and fails the test.
    try {
        DiskScanner::scanQuietly(path, {});
        return "scanned";
    } catch (const ScanError& e) {
        return e.errorDescription();
    }
}
} // namespace

// Each of the three kinds is checked against its full text, and what() must return the same text
// as errorDescription. path() must keep the path exactly as given, including its space.
TEST(ScannerDriver, ErrorTextsOfEveryCase) {
    EXPECT_EQ(ScanError(ScanError::Kind::notFound, "/x").errorDescription(), "\u201C/x\u201D could not be found.");
    EXPECT_EQ(ScanError(ScanError::Kind::unreadable, "/x").errorDescription(), "\u201C/x\u201D could not be read.");
    EXPECT_EQ(ScanError(ScanError::Kind::permissionDenied, "/x").errorDescription(),
              "Plenwick doesn\u2019t have permission to read \u201C/x\u201D. Its permissions, or those of a "
              "folder above it, deny Plenwick access.");
    const ScanError e(ScanError::Kind::notFound, "/a b");
    EXPECT_EQ(e.path(), "/a b");
    EXPECT_STREQ(e.what(), "\u201C/a b\u201D could not be found.");
}

TEST(ScannerDriver, TargetsThatCannotBeScanned) {
    TempTree t;
    t.file("plain", 10);
    // The two links point at each other, so resolving either one never ends (ELOOP). The scanner
    // reports this as unreadable, not as not found.
    t.symlink(t.path("loop-b"), "loop-a");
    t.symlink(t.path("loop-a"), "loop-b");

    EXPECT_EQ(errorOf(t.path("missing")), notFoundText(t.path("missing")));
    // The trailing slash is dropped before the error is built, so the message names the path
    // without it.
    EXPECT_EQ(errorOf(t.path("missing/")), notFoundText(t.path("missing")));
    // A path that continues through a regular file fails with ENOTDIR, and the scanner reports it
    // with the same not-found text as a missing entry.
    EXPECT_EQ(errorOf(t.path("plain/below")), notFoundText(t.path("plain/below"))); // ENOTDIR
    EXPECT_EQ(errorOf(t.path("loop-a")), unreadableText(t.path("loop-a")));        // ELOOP
    // The same missing target is scanned again to read the error's kind and its path, not just its
    // text.
    try {
        DiskScanner::scanQuietly(t.path("missing"), {});
    } catch (const ScanError& e) {
        EXPECT_EQ(e.kind(), ScanError::Kind::notFound);
        EXPECT_EQ(e.path(), t.path("missing"));
    }
}

TEST(ScannerDriver, PermissionCasesAsAnUnprivilegedUser) {
    TempTree t;
    t.dir("closed");
    t.file("closed/secret", 100);
    t.dir("open");
    t.file("open/a", 100);
    t.dir("open/locked");
    t.file("open/locked/hidden", 5000);
    t.dir("open/nosearch");
    t.file("open/nosearch/f", 100);
    t.dir("open/nosearch/sub");
    // Modes for the user the check runs as (nobody when the tests run as root):
    t.dir("closed", outsiderMode(0700));      // it may not list it
    t.dir("open/locked", outsiderMode(0700)); // inside the scan: an inaccessible node
    t.dir("open/nosearch", outsiderMode(0744)); // listable, but no entry's attributes can be read

    // Per the file's heading, the lambda runs in a child. All its findings are gathered into one
    // string, so the parent can compare them with a single expectation.
    const std::string result = inChild(
        [&]() -> std::string {
            std::ostringstream out;
            // Both the closed folder and the file inside it produce the permission text, and each
            // message names its own path.
            out << errorOf(t.path("closed")) << "\n" << errorOf(t.path("closed/secret")) << "\n";
            EngineScan s = scanWithEngine(t.path("open"));
            if (!s.root) return "no root";
            const FileNode* locked = find(s.root.get(), "locked");
            const FileNode* nosearch = find(s.root.get(), "nosearch");
            out << "files=" << s.root->fileCount() << " size=" << s.root->logicalSize()
                << " errors=" << s.totals.errorCount << "\n";
            // Kinds are printed as integers. A missing node prints -1 (or 99 for the child count),
            // so its absence shows up as a mismatch in the compared text instead of a null
            // dereference.
            out << "locked=" << (locked ? static_cast<int>(locked->kind()) : -1) << "/"
                << (locked ? locked->size() : -1) << "/" << (locked ? locked->fileCount() : -1) << "\n";
            out << "nosearch=" << (nosearch ? static_cast<int>(nosearch->kind()) : -1) << "/"
                << (nosearch ? nosearch->childCount() : 99) << "/" << (nosearch ? nosearch->fileCount() : -1);
            if (nosearch)
                for (const NodeRef& c : nosearch->children())
                    out << " " << c->name() << ":" << static_cast<int>(c->kind()) << ":" << c->size();
            out << "\n" << treeViolation(s.root.get());
            return out.str();
        },
        true);
    // The expected text follows the child's output line by line. treeViolation must return an
    // empty string, so nothing follows the last newline.
    std::ostringstream expected;
    expected << permissionText(t.path("closed")) << "\n" << permissionText(t.path("closed/secret")) << "\n";
    // a and the own bytes of the folders whose status can be read (the unreadable
    // locked among them, not nosearch/sub), nothing below the unreadable ones; errors:
    // locked (1), the two entries of nosearch (2) and its sub-folder that cannot be
    // opened (1).
    expected << "files=1 size=" << 100 + foldersLength(t, {"open", "open/locked", "open/nosearch"})
             << " errors=4\n";
    // locked has kind 4, its own allocated blocks as its size, and no files counted.
    expected << "locked=4/" << allocatedOf(t.path("open/locked")) << "/0\n";
    // nosearch can be listed, so it has two children, f and sub. Their attributes cannot be read,
    // so both have kind 4 and size 0, and fileCount stays 0.
    expected << "nosearch=1/2/0 f:4:0 sub:4:0\n";
    EXPECT_EQ(result, expected.str());
}

TEST(ScannerDriver, RelativeTargetWithoutAWorkingFolderIsUnreadable) {
    TempTree t;
    t.dir("cwd");
    t.dir("cwd/rel");
    const std::string result = inChild([&]() -> std::string {
        // The working folder is deleted: its path can no longer be found.
        if (::chdir(t.path("cwd").c_str()) != 0 || ::rmdir(t.path("cwd/rel").c_str()) != 0 ||
            ::rmdir(t.path("cwd").c_str()) != 0)
            return "setup";
        // With the working folder gone, a relative path and the empty path must both give a false
        // result. An absolute path is still resolved by its text alone: "/a/../b" becomes "/b".
        if (normalizePath("rel") || normalizePath("")) return "normalised";
        if (normalizePath("/a/../b") != "/b") return "absolute";
        // The scan of "rel" must then fail as unreadable, naming "rel" exactly as it was given.
        return errorOf("rel");
    });
    EXPECT_EQ(result, unreadableText("rel"));
}

TEST(ScannerDriver, SingleFileTargetIsOneNodeAndOneReport) {
    TempTree t;
    t.file("only.txt", 5000);
    std::vector<ScanProgress> reports;
    // The callback collects every progress report the scan sends.
    NodeRef node = DiskScanner::scan(t.path("only.txt"), {}, [&](const ScanProgress& p) { reports.push_back(p); });
    ASSERT_TRUE(node);
    // The root node's name and url are the full path, while displayName is only its last
    // component.
    EXPECT_EQ(node->name(), t.path("only.txt"));
    EXPECT_EQ(node->kind(), FileNode::Kind::file);
    EXPECT_EQ(node->fileCount(), 1);
    EXPECT_EQ(node->logicalSize(), 5000);
    EXPECT_EQ(node->size(), allocatedOf(t.path("only.txt")));
    EXPECT_EQ(node->childCount(), 0u);
    EXPECT_EQ(node->url(), t.path("only.txt"));
    EXPECT_EQ(node->displayName(), "only.txt");
    ASSERT_EQ(reports.size(), 1u);
    // Exactly one report is expected: 1 in its first field, the node's allocated size, the file's
    // path, and 0 in the other two fields.
    EXPECT_EQ(reports[0], (ScanProgress{1, 0, node->size(), t.path("only.txt"), 0}));
    // Quietly: no report at all, same node.
    EXPECT_EQ(DiskScanner::scanQuietly(t.path("only.txt"), {})->size(), node->size());
}

TEST(ScannerDriver, TargetsAreNormalisedByTheirText) {
    TempTree t;
    t.dir("d");
    t.file("d/f", 1);
    NodeRef plain = DiskScanner::scanQuietly(t.path("d"), {});
    NodeRef slash = DiskScanner::scanQuietly(t.path("d/"), {});
    // The path is reduced by its text: each "." is dropped and "x/.." cancels out even though x
    // does not exist, which leaves root/d.
    NodeRef dotted = DiskScanner::scanQuietly(t.root() + "/./x/../d/.", {});
    EXPECT_EQ(plain->name(), t.path("d"));
    EXPECT_EQ(slash->name(), t.path("d"));
    EXPECT_EQ(dotted->name(), t.path("d"));
    // A child's url is built on the normalised root name, so a trailing slash in the target leaves
    // no doubled slash.
    EXPECT_EQ(find(slash.get(), "f")->url(), t.path("d/f"));
}

TEST(ScannerDriver, PathLongerThanPathMaxIsScannedCompletely) {
    TempTree t;
    // 24 components of 200 bytes: about 4,800 bytes below the root.
    const std::string component(200, 'L');
    // The chain is built with mkdirat and openat relative to an open descriptor, because the full
    // path grows too long for path-based calls. fd moves down one level per step, and the parent's
    // descriptor is closed.
    int fd = ::open(t.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string relative;
    std::int64_t foldersLength = 0; // the folders are too deep for a path
    const auto addLength = [&foldersLength](int folder) {
        struct stat st;
        if (::fstat(folder, &st) == 0) foldersLength += st.st_size;
    };
    for (int i = 0; i < 24; ++i) {
        const std::string name = component + std::to_string(i);
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        // A 5-byte "side" file goes into the folder fd is on before descending: the root and the
        // first 23 folders, 24 files in all. With "deepest" that makes 25 files and 24*5+7 = 127
        // bytes.
        const int side = ::openat(fd, "side", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(side, 0);
        ASSERT_EQ(::write(side, "12345", 5), 5);
        ::close(side);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // fstat runs on the parent before it is closed, which covers the root and the first 23
        // folders. The line after the loop adds the 24th, so foldersLength sums 25 folders.
        addLength(fd);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
        relative += (i ? "/" : "") + name;
    }
    const int last = ::openat(fd, "deepest", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(last, 0);
    ASSERT_EQ(::write(last, "1234567", 7), 7);
    ::close(last);
    addLength(fd);
    ::close(fd);
    // This guards that the deepest path really is longer than PATH_MAX; otherwise the test would
    // not reach the long-path case.
    ASSERT_GT(t.path(relative).size(), static_cast<std::size_t>(PATH_MAX));

    for (int workers : {1, 4}) {
        EngineScan s = scanWithEngine(t.root(), withWorkers(workers));
        ASSERT_TRUE(s.root);
        EXPECT_EQ(s.totals.errorCount, 0);
        EXPECT_EQ(s.root->fileCount(), 25);
        // The expected logical size is 127 bytes of file data plus the lengths of all 25 folders.
        EXPECT_EQ(s.root->logicalSize(), 24 * 5 + 7 + foldersLength);
        const FileNode* deepest = find(s.root.get(), relative + "/deepest");
        ASSERT_NE(deepest, nullptr);
        // The url is still the full textual path, even though it is too long to pass to a system
        // call.
        EXPECT_EQ(deepest->url(), t.path(relative + "/deepest"));
        EXPECT_EQ(treeViolation(s.root.get()), "");
    }
}
