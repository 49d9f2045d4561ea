#include "ScanTestSupport.h"

#include "base/SaturatingSize.h"
#include "scanner/Color.h"
#include "scanner/FileCategory.h"
#include "scanner/FileTypeStatsBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <thread>

using namespace plenwick;
using Kind = FileNode::Kind;

namespace {

NodeRef file(std::string_view name, std::int64_t size, Kind kind = Kind::file) {
    return FileNode::make(name, kind, size, size, 1, 0);
}

NodeRef folder(std::string_view name, std::vector<NodeRef> children, Kind kind = Kind::directory) {
    std::int64_t size = 0, count = 0;
    for (const auto& c : children) {
        size = saturatingAdd(size, c->size());
        count += c->fileCount();
    }
    NodeRef node = FileNode::make(name, kind, size, size, count, 0);
    node->setChildren(std::move(children));
    return node;
}

// Every entry below `root` that is not a folder, as find ! -type d counts them.
std::int64_t nonFolderEntries(const std::string& root) {
    static std::int64_t count;
    count = 0;
    ::nftw(
        root.c_str(),
        [](const char*, const struct stat* st, int, struct FTW*) {
            if (!S_ISDIR(st->st_mode)) ++count;
            return 0;
        },
        16, FTW_PHYS);
    return count;
}

void expectColor(const RGB& actual, const RGB& expected) {
    EXPECT_NEAR(actual.red, expected.red, 1e-9);
    EXPECT_NEAR(actual.green, expected.green, 1e-9);
    EXPECT_NEAR(actual.blue, expected.blue, 1e-9);
}

} // namespace

TEST(Color, HueWrapsAndExtensionColorsContinueThePalette) {
    expectColor(hsbToRGB(-0.25, 0.5, 0.8), hsbToRGB(0.75, 0.5, 0.8));
    expectColor(hsbToRGB(1.0, 0.5, 0.8), hsbToRGB(0.0, 0.5, 0.8));
    expectColor(hsbToRGB(0.0, 0.5, 0.8), {0.8, 0.4, 0.4});
    expectColor(hsbToRGB(0.58, 0.62, 0.92), {0.3496, 0.646208, 0.92});
    expectColor(hsbToRGB(NAN, 0.5, 0.8), hsbToRGB(0.0, 0.5, 0.8));

    expectColor(extensionColorForIndex(11), {0.35, 0.65, 0.6});
    // 12 × 0.61803398875 = 7.416407865: hue 0.416407865 lies in sector 2.
    expectColor(extensionColorForIndex(12), hsbToRGB(0.416407865, 0.55, 0.85));
    const double f = 0.416407865 * 6 - 2;
    expectColor(extensionColorForIndex(12), {0.3825, 0.85, 0.85 * (1 - 0.55 * (1 - f))});

    const RGB a{1, 0.5, 0}, b{0, 0.5, 1};
    EXPECT_EQ(mixColor(a, 1, b), a);
    EXPECT_EQ(mixColor(a, 0, b), b);
    expectColor(mixColor(a, 0.25, b), {0.25, 0.5, 0.75});
    EXPECT_EQ(RGB{-0.0}, RGB{0.0});
    EXPECT_EQ(std::hash<RGB>{}(RGB{-0.0, 0, 0}), std::hash<RGB>{}(RGB{0.0, 0, 0}));
}

TEST(TypeStats, CountsFilesLinksAndChildlessPackagesOnce) {
    NodeRef hardLinkCopy = FileNode::make("copy.JPG", Kind::file, 0, 0, 1, 0);
    NodeRef tree = folder("/scan", {
        file("a.JPG", 400),
        file("b.jpeg", 300),
        file("c", 50),
        file(".DS_Store", 8),
        hardLinkCopy,
        file("link.jpg", 4, Kind::symlink),
        folder("Proj.xcodeproj", {file("project.pbxproj", 20), file("x.json", 10)}, Kind::package),
        FileNode::make("Notes.rtfd", Kind::package, 64, 64, 3, 0),
        FileNode::make("Locked", Kind::inaccessible, 0, 0, 0, 0),
        folder("deep", {folder("deeper", {file("z.JPG", 2)})}),
    });

    const auto entries = FileTypeStatsBuilder::collect(tree);
    ASSERT_TRUE(entries);
    using Entry = FileTypeStatsBuilder::Entry;
    EXPECT_EQ(entries->at("jpg"), (Entry{400 + 0 + 4 + 2, 4, FileCategory::images}));
    EXPECT_EQ(entries->at("jpeg"), (Entry{300, 1, FileCategory::images}));
    EXPECT_EQ(entries->at(""), (Entry{58, 2, FileCategory::other}));
    EXPECT_EQ(entries->at("pbxproj"), (Entry{20, 1, FileCategory::other}));
    EXPECT_EQ(entries->at("json"), (Entry{10, 1, FileCategory::documents}));
    // A package without children counts as its files, its category by extension.
    EXPECT_EQ(entries->at("rtfd"), (Entry{64, 3, FileCategory::documents}));
    EXPECT_FALSE(entries->contains("xcodeproj"));
    EXPECT_EQ(entries->size(), 6u);

    std::int64_t total = 0;
    for (const auto& [ext, entry] : *entries) total += entry.size;
    EXPECT_EQ(total, tree->size());
}

TEST(TypeStats, AnEmptyPackageCountsNothingAsTheTreeCountsNothing) {
    NodeRef tree = folder("/scan", {FileNode::make("Empty.app", Kind::package, 0, 0, 0, 0), file("a.app", 3)});
    const auto entries = FileTypeStatsBuilder::collect(tree);
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->at("app").count, 1) << "the file alone";
    EXPECT_EQ(entries->at("app").count, tree->fileCount());

    EXPECT_TRUE(FileTypeStatsBuilder::collect(NodeRef())->empty());
}

TEST(TypeStats, CountsOfAScannedTreeAgreeWithItsFileCountAndWithTheDisk) {
    test::TempTree t;
    t.dir("Empty.app"); // empty packages, which once counted a file each
    t.dir("Notes.rtfd");
    t.dir("Tool.bundle");
    t.dir("Tool.bundle/Contents");
    t.file("Tool.bundle/Contents/run", 100);
    t.dir("empty");
    t.dir("lib");
    t.file("lib/libz.so.1.2.13", 5000);
    t.symlink("libz.so.1.2.13", "lib/libz.so.1");
    t.file("a.txt", 10);
    t.hardlink(t.path("a.txt"), t.path("lib/a-again.txt"));
    t.fifo("pipe");

    for (const bool packages : {true, false}) {
        ScanOptions options;
        options.descendIntoPackages = packages;
        NodeRef root = DiskScanner::scanQuietly(t.root(), options);
        const auto entries = FileTypeStatsBuilder::collect(root);
        ASSERT_TRUE(entries);
        std::int64_t count = 0, size = 0;
        for (const auto& [ext, entry] : *entries) {
            count += entry.count;
            size += entry.size;
        }
        EXPECT_EQ(count, root->fileCount()) << "descending into packages: " << packages;
        // The files' bytes: all but the folders' own blocks (a package whose contents
        // are not recorded stands for its files, its folders included).
        const std::int64_t folders =
            foldersAllocated(t, {".", "Empty.app", "Notes.rtfd", "empty", "lib"}) +
            (packages ? foldersAllocated(t, {"Tool.bundle", "Tool.bundle/Contents"}) : 0);
        EXPECT_EQ(size, root->size() - folders);
        EXPECT_EQ(root->fileCount(), nonFolderEntries(t.root()));
        EXPECT_FALSE(entries->contains("rtfd"));
        EXPECT_EQ(entries->at("so").count, 2) << "the library and its link";
    }
}

TEST(TypeStats, VersionedSharedLibrariesTotalAsSharedLibraries) {
    NodeRef tree = folder("/usr/lib", {file("libcusolver.so.12", 700), file("libcusolver.so.12.0.4", 200),
                                       file("libz.so", 100), file("backup.12", 1)});
    const auto entries = FileTypeStatsBuilder::collect(tree);
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->at("so"), (FileTypeStatsBuilder::Entry{1000, 3, FileCategory::developer}));
    EXPECT_EQ(entries->at("12").count, 1);
    EXPECT_EQ(entries->size(), 2u);
}

TEST(TypeStats, TotalsPastTheLargestFigureStopThere) {
    // Three images of 2^62 bytes in folders of their own, walked by one thread and by
    // several: their total stops at the largest figure, never wraps.
    const std::int64_t quarter = std::int64_t{1} << 62;
    std::vector<NodeRef> folders;
    for (int i = 0; i < 3; ++i) folders.push_back(folder("d" + std::to_string(i), {file("i.img", quarter), file("t.txt", 3)}));
    NodeRef tree = folder("/big", std::move(folders));
    for (const std::size_t pieceNodes : {std::size_t{1}, std::size_t{400}}) {
        const auto entries = FileTypeStatsBuilder::collect(tree, {}, FileTreeLock::shared(), {4, pieceNodes, 8, 0});
        ASSERT_TRUE(entries);
        EXPECT_EQ(entries->at("img").size, largestSize) << pieceNodes;
        EXPECT_EQ(entries->at("img").count, 3);
        EXPECT_EQ(entries->at("txt").size, 9);
    }

}

TEST(TypeStats, MakeStatsSortsBySizeThenExtensionAndColoursByPosition) {
    FileTypeStatsBuilder::Entries entries;
    for (int i = 0; i < 14; ++i) entries["e" + std::to_string(100 + i)] = {1000 - i, 1, FileCategory::other};
    entries["b"] = {5000, 2, FileCategory::documents};
    entries["a"] = {5000, 3, FileCategory::images};

    const auto stats = FileTypeStatsBuilder::makeStats(entries);
    ASSERT_EQ(stats.size(), 16u);
    EXPECT_EQ(stats[0], (FileTypeStat{"a", FileCategory::images, 5000, 3, extensionPalette()[0]}));
    EXPECT_EQ(stats[1].ext, "b");
    EXPECT_EQ(stats[1].rgb, (RGB{0.95, 0.35, 0.35}));
    EXPECT_EQ(stats[2].ext, "e100");
    EXPECT_EQ(stats[11].rgb, (RGB{0.35, 0.65, 0.6}));
    EXPECT_EQ(stats[12].ext, "e110");
    expectColor(stats[12].rgb, hsbToRGB(0.416407865, 0.55, 0.85));
    EXPECT_EQ(stats[15].ext, "e113");
    EXPECT_TRUE(FileTypeStatsBuilder::makeStats({}).empty());
}

TEST(TypeStats, CancelledWalkReturnsNone) {
    std::vector<NodeRef> files;
    for (int i = 0; i < 3 * static_cast<int>(FileTypeStatsBuilder::batchSize); ++i) files.push_back(file("f.txt", 1));
    NodeRef tree = folder("/scan", std::move(files));

    std::stop_source source;
    source.request_stop();
    EXPECT_FALSE(FileTypeStatsBuilder::collect(tree, source.get_token()));

    // Stopped while a writer holds the lock: the walk gives up at its next check.
    std::stop_source later;
    std::optional<FileTypeStatsBuilder::Entries> result{FileTypeStatsBuilder::Entries{}};
    FileTreeLock::shared().lockWrite();
    std::thread walker([&] { result = FileTypeStatsBuilder::collect(tree, later.get_token()); });
    later.request_stop();
    FileTreeLock::shared().unlockWrite();
    walker.join();
    EXPECT_FALSE(result);
}

// Edits between batches must not pull nodes out from under the walk: run it against
// a writer that keeps detaching folders (the sanitizer build turns a slip into a
// failure).
TEST(TypeStats, TreeEditsBetweenBatchesAreSafe) {
    std::vector<NodeRef> folders;
    for (int f = 0; f < 64; ++f) {
        std::vector<NodeRef> files;
        for (int i = 0; i < 2000; ++i) files.push_back(file("x.dat", 1));
        folders.push_back(folder("d", std::move(files)));
    }
    NodeRef tree = folder("/scan", std::move(folders));

    // The walk visits the last folder first, so removing the first ones takes nodes
    // that it has pushed but not reached yet.
    std::atomic<bool> done = false;
    std::thread writer([&] {
        while (!done) {
            {
                FileTreeLock::WriteGuard guard;
                if (tree->childCount() == 0) break;
                tree->removeChildAt(0);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    std::vector<NodeRef> held;
    const auto entries = FileTypeStatsBuilder::collect(tree, {}, held);
    done = true;
    writer.join();
    ASSERT_TRUE(entries);
    EXPECT_LE(entries->at("dat").count, 64 * 2000);
}

// The totals spread over threads equal one thread's, whatever the pieces: on a scanned
// tree with hard links, links, packages and empty folders, and on one where an
// extension's first file decides its category.
TEST(TypeStats, ThreadsAddUpToTheTotalsOfOneThread) {
    test::TempTree t;
    for (int d = 0; d < 12; ++d) {
        const std::string dir = "d" + std::to_string(d);
        t.dir(dir);
        t.dir(dir + "/empty");
        t.dir(dir + "/Thing.app");
        t.file(dir + "/Thing.app/run", 300);
        for (int i = 0; i < 20 + d * 9; ++i) t.file(dir + "/f" + std::to_string(i) + (i % 3 ? ".txt" : ".JPG"), 10 * i);
        t.hardlink(t.path(dir + "/f1.txt"), t.path(dir + "/again-" + std::to_string(d) + ".txt"));
        t.symlink("f1.txt", dir + "/link.lnk");
        t.file(dir + "/lib.so.1." + std::to_string(d), 4000);
    }
    t.dir("Notes.rtfd");
    t.file("Notes.rtfd/text.rtf", 5000);

    for (const bool packages : {true, false}) {
        ScanOptions options;
        options.descendIntoPackages = packages;
        NodeRef root = DiskScanner::scanQuietly(t.root(), options);
        const auto serial = FileTypeStatsBuilder::collect(root, {}, FileTreeLock::shared(), {1});
        ASSERT_TRUE(serial);
        for (const std::size_t pieceNodes : {1, 7, 60, 400}) {
            const auto parallel = FileTypeStatsBuilder::collect(root, {}, FileTreeLock::shared(), {4, pieceNodes, 8, 0});
            ASSERT_TRUE(parallel);
            EXPECT_EQ(*parallel, *serial) << "pieces of " << pieceNodes;
        }
        EXPECT_EQ(FileTypeStatsBuilder::makeStats(*FileTypeStatsBuilder::collect(root)),
                  FileTypeStatsBuilder::makeStats(*serial));
    }

    // "foo" is other for a file and a folder for a package: the first one met (the
    // walk visits the last child first) gives the category, also when the threads
    // that meet either first are others (a large folder keeps the first busy).
    for (const bool packageFirst : {true, false}) {
        std::vector<NodeRef> children;
        for (int i = 0; i < 200; ++i) children.push_back(folder("d" + std::to_string(i), {file("x.foo", 1), file("y", 1)}));
        NodeRef package = FileNode::make("P.foo", Kind::package, 5, 5, 2, 0);
        if (packageFirst) children.push_back(package);
        else children.insert(children.begin(), package);
        std::vector<NodeRef> many;
        for (int i = 0; i < 20000; ++i) many.push_back(file("z.dat", 1));
        children.push_back(folder("many", std::move(many)));
        NodeRef tree = folder("/scan", std::move(children));
        const FileCategory expected = packageFirst ? FileCategory::folder : FileCategory::other;
        EXPECT_EQ(FileTypeStatsBuilder::collect(tree, {}, FileTreeLock::shared(), {1})->at("foo").category, expected);
        for (int run = 0; run < 5; ++run) {
            for (const std::size_t pieceNodes : {1, 3, 10, 400}) {
                const auto entries = FileTypeStatsBuilder::collect(tree, {}, FileTreeLock::shared(), {8, pieceNodes, 8, 0});
                EXPECT_EQ(entries->at("foo"), (FileTypeStatsBuilder::Entry{205, 202, expected})) << pieceNodes;
            }
        }
    }
}

TEST(TypeStatsBuilder, StatisticsStraightFromTheWalkEqualThoseMadeFromItsTotals) {
    // Many extensions of few sizes, sharing their first eight bytes or not, longer and
    // shorter than that, over enough files to be walked on several threads.
    std::vector<NodeRef> folders;
    for (int f = 0; f < 40; ++f) {
        std::vector<NodeRef> files;
        for (int i = 0; i < 2000; ++i) {
            const int n = f * 2000 + i;
            const std::string ext = n % 3 == 0 ? "extension" + std::to_string(n % 997) : n % 3 == 1 ? "e" + std::to_string(n % 50) : "";
            files.push_back(file("f" + std::to_string(n) + (ext.empty() ? "" : "." + ext), 4096 * (n % 4)));
        }
        folders.push_back(folder("d" + std::to_string(f), std::move(files)));
    }
    const NodeRef root = folder("/r", std::move(folders));
    const std::vector<FileTypeStat> expected = FileTypeStatsBuilder::makeStats(*FileTypeStatsBuilder::collect(root));
    ASSERT_GT(expected.size(), 1000u);
    for (const unsigned threads : {1u, 8u}) {
        const auto stats = FileTypeStatsBuilder::collectStats(root, {}, FileTreeLock::shared(), {threads, 64, 8, 0});
        ASSERT_TRUE(stats);
        EXPECT_EQ(*stats, expected) << threads << " threads";
    }
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_FALSE(FileTypeStatsBuilder::collectStats(root, stopped.get_token()));
}

// Past a few thousand extensions the threads merge and sort them in parts split by
// hash; the statistics still equal those of one thread, in order and colour, and an
// extension's category is still that of its first file in the one-thread order.
TEST(TypeStatsBuilder, ManyExtensionsMergedInPartsEqualOneThread) {
    std::vector<NodeRef> folders;
    for (int f = 0; f < 60; ++f) {
        std::vector<NodeRef> children;
        for (int i = 0; i < 1000; ++i) {
            const int n = f * 1000 + i;
            // 24,000 extensions, some beyond 16 bytes (eight "é" and a number), many
            // sharing their first eight bytes, of few sizes so that the extensions
            // decide most of the order.
            const int e = n % 24000;
            std::string ext = "x" + std::to_string(e);
            if (e % 5 == 0) {
                ext.clear();
                for (int k = 0; k < 8; ++k) ext += "\xc3\xa9";
                ext += std::to_string(e);
            } else if (e % 11 == 0) {
                // Sixteen bytes in common, the extension itself one of them or longer.
                ext = "abcdefghijklmnop" + (e % 3 == 0 ? std::string() : std::to_string(e % 97));
            } else if (e % 13 == 0) {
                ext = "\xff" + std::to_string(e); // bytes past ASCII order after every other
            }
            if (n % 7 == 0) children.push_back(FileNode::make("p" + std::to_string(n) + "." + ext, Kind::package, 4096, 4096, 1, 0));
            else children.push_back(file("f" + std::to_string(n) + "." + ext, 4096 * (n % 3)));
        }
        folders.push_back(folder("d" + std::to_string(f), std::move(children)));
    }
    const NodeRef root = folder("/r", std::move(folders));
    const auto serial = FileTypeStatsBuilder::collect(root, {}, FileTreeLock::shared(), {1});
    ASSERT_TRUE(serial);
    ASSERT_GT(serial->size(), 20000u);
    const std::vector<FileTypeStat> expected = FileTypeStatsBuilder::makeStats(*serial);
    for (const unsigned threads : {2u, 3u, 8u}) {
        EXPECT_EQ(*FileTypeStatsBuilder::collect(root, {}, FileTreeLock::shared(), {threads, 64, 8, 0}), *serial)
            << threads << " threads";
        const auto stats = FileTypeStatsBuilder::collectStats(root, {}, FileTreeLock::shared(), {threads, 64, 8, 0});
        ASSERT_TRUE(stats);
        EXPECT_EQ(*stats, expected) << threads << " threads";
    }
}

namespace {

// The statistics as a plain count makes them: one recursive walk in the one-thread
// order (a node, then its children from the last to the first), an ordered map of
// totals whose category is that of the first node met, then sorted by size and
// extension and coloured by place.
std::vector<FileTypeStat> plainStats(const NodeRef& root) {
    struct Total {
        std::int64_t size = 0, count = 0;
        FileCategory category = FileCategory::other;
    };
    std::map<std::string, Total> totals;
    std::function<void(const FileNode&)> visit = [&](const FileNode& node) {
        const bool counts = node.kind() == Kind::file || node.kind() == Kind::symlink ||
                            (node.kind() == Kind::package && node.childCount() == 0 && node.fileCount() > 0);
        if (counts) {
            ExtensionBuffer buffer;
            const std::string ext(fileExtensionView(node.name(), buffer));
            auto [it, fresh] = totals.try_emplace(ext);
            if (fresh) it->second.category = categoryFor(node.kind(), ext);
            it->second.size = saturatingAdd(it->second.size, node.size());
            it->second.count += node.fileCount();
        }
        const auto children = node.children();
        for (std::size_t i = children.size(); i-- > 0;) visit(*children[i]);
    };
    visit(*root);
    std::vector<FileTypeStat> stats;
    for (const auto& [ext, total] : totals) stats.push_back({ext, total.category, total.size, total.count, {}});
    std::sort(stats.begin(), stats.end(), [](const FileTypeStat& a, const FileTypeStat& b) {
        return a.size != b.size ? a.size > b.size : a.ext < b.ext;
    });
    for (std::size_t i = 0; i < stats.size(); ++i) stats[i].rgb = extensionColorForIndex(i);
    return stats;
}

// A random tree of about `nodes` nodes whose files take their extensions from
// `extensions` distinct ones (cased, longer than sixteen bytes, past ASCII, versioned
// libraries, none), with folders, packages with and without contents, links and
// unreadable entries, a few sizes near the largest figure among them.
NodeRef randomTree(std::mt19937& rng, std::size_t nodes, std::size_t extensions) {
    auto extension = [&]() -> std::string {
        const std::size_t e = rng() % extensions;
        switch (e % 9) {
        case 0: return ".jpg";
        case 1: return ".JPG";
        case 2: return "";
        case 3: return ".so." + std::to_string(e % 7);
        case 4: return ".long-extension-" + std::to_string(e); // past sixteen bytes
        case 5: return ".\xc3\xa9t\xc3\xa9" + std::to_string(e % 100);
        default: return ".x" + std::to_string(e);
        }
    };
    auto size = [&]() -> std::int64_t {
        if (rng() % 500 == 0) return std::numeric_limits<std::int64_t>::max() - static_cast<std::int64_t>(rng() % 10);
        return static_cast<std::int64_t>(rng() % 4) * 4096;
    };
    std::size_t made = 0;
    std::function<NodeRef(int, const std::string&)> make = [&](int depth, const std::string& name) -> NodeRef {
        std::vector<NodeRef> children;
        const std::size_t width = depth > 5 ? 0 : depth == 0 ? 20 + rng() % 40 : 1 + rng() % 300;
        for (std::size_t i = 0; i < width && made < nodes; ++i, ++made) {
            const std::uint32_t roll = rng() % 100;
            const std::string child = "n" + std::to_string(made) + extension();
            if (roll < 8) children.push_back(make(depth + 1, "dir" + std::to_string(made)));
            else if (roll < 10) children.push_back(make(depth + 1, "P" + std::to_string(made) + extension()));
            else if (roll < 12) children.push_back(FileNode::make(child, Kind::package, 4096, 4096, 3, 0));
            else if (roll < 13) children.push_back(FileNode::make(child, Kind::package, 0, 0, 0, 0));
            else if (roll < 16) children.push_back(file(child, 0, Kind::symlink));
            else if (roll < 17) children.push_back(FileNode::make(child, Kind::inaccessible, 0, 0, 0, 0));
            else children.push_back(file(child, size()));
        }
        NodeRef node = folder(name, std::move(children), name[0] == 'P' ? Kind::package : Kind::directory);
        node->sortChildren();
        return node;
    };
    return make(0, "/r");
}

} // namespace

// The statistics, made on any number of threads (cut into small pieces, and with
// enough extensions that threads group and merge them in parts), equal those of a
// plain count, in order, figures, category and colour.
TEST(TypeStatsBuilder, StatisticsEqualAPlainCountOnRandomTrees) {
    std::mt19937 rng(2024);
    for (int round = 0; round < 9; ++round) {
        const std::size_t extensions = round % 3 == 0 ? 20 : round % 3 == 1 ? 3000 : 200000;
        const NodeRef root = randomTree(rng, round % 3 == 2 ? 150000 : round % 2 ? 30000 : 70000, extensions);
        const std::vector<FileTypeStat> expected = plainStats(root);
        std::int64_t files = 0;
        for (const FileTypeStat& stat : expected) files += stat.count;
        ASSERT_EQ(files, root->fileCount()) << "round " << round;
        for (const unsigned threads : {1u, 3u, 8u}) {
            const auto stats = FileTypeStatsBuilder::collectStats(root, {}, FileTreeLock::shared(), {threads, 64, 8, 0});
            ASSERT_TRUE(stats);
            ASSERT_EQ(*stats, expected) << "round " << round << ", " << threads << " threads";
            const auto totals = FileTypeStatsBuilder::collect(root, {}, FileTreeLock::shared(), {threads, 64, 8, 0});
            ASSERT_TRUE(totals);
            ASSERT_EQ(FileTypeStatsBuilder::makeStats(*totals), expected) << "round " << round << ", " << threads;
        }
    }
}
