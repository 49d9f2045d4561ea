// The scanner's sizes that change what it does, each met at it, just below and just
// above: a listing batch's buffer and the share of its names among idle workers (the
// least names shared, the chunk of names handed out), the files sorted early, the
// tree walk's batches and the folders it weighs on every thread, the one-thread walk,
// the descriptor budget, the depth of folders a worker walks inline, the folders taken
// from the queue at once, the entries of a listing between progress reports, and the
// sub-folders a folder orders early or takes whole, and the descriptor ledger's lines. Node
// memory's own (chunks, their doubling, giant nodes) are in NodeMemoryTest; folder
// widths around them in ScannerShapeSweepTest.

#include "ScanTestSupport.h"

#include <dirent.h>

#include "common/ShapeTrees.h"
#include "scanner/FileTreeLock.h"
#include "scanner/ParallelTreeWalk.h"
#include "scanner/ScannerDescriptorLedger.h"
#include "scanner/ScannerDirectory.h"
#include "scanner/ScannerDirectoryReader.h"
#include "scanner/ScannerListingShare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <thread>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

using namespace plenwick;
using namespace plenwick::test;

namespace {

// Each child of a folder: name → (kind, allocated, logical, files).
std::map<std::string, std::tuple<int, std::int64_t, std::int64_t, std::int64_t>> childrenOf(const FileNode* folder) {
    std::map<std::string, std::tuple<int, std::int64_t, std::int64_t, std::int64_t>> out;
    for (const NodeRef& c : folder->children())
        out[std::string(c->name())] = {static_cast<int>(c->kind()), c->size(), c->logicalSize(), c->fileCount()};
    return out;
}

// A folder of `count` files named by `nameLength` hexadecimal digits, every 16th holding
// a few bytes, and `folders` sub-folders.
void fillFolder(const TempTree& t, const std::string& folder, int count, int nameLength, int folders = 0) {
    t.dir(folder);
    char name[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "%0*x", nameLength, i);
        t.file(folder + "/" + name, sweepFileBytes(i));
    }
    for (int i = 0; i < folders; ++i) t.dir(folder + "/sub" + std::to_string(i));
}

// Scanned with one worker and with eight (whose idle ones help read the listing), the
// folder's children are the same, in child order, and its totals du's.
void expectSameAsOneWorker(const TempTree& t, const std::string& folder, const std::string& what) {
    const NodeRef alone = DiskScanner::scanQuietly(t.path(folder), withWorkers(1));
    const NodeRef shared = DiskScanner::scanQuietly(t.path(folder), withWorkers(8));
    ASSERT_TRUE(alone && shared) << what;
    EXPECT_EQ(childrenOf(shared.get()), childrenOf(alone.get())) << what;
    EXPECT_EQ(diskUsageOf(*shared), diskUsageOf(t.path(folder))) << what;
    EXPECT_EQ(treeViolation(shared.get()), "") << what;
}

// Records of a listing (24 bytes for a name of up to 4 bytes, 32 for up to 12).
constexpr std::size_t recordOf(std::size_t nameLength) { return (19 + nameLength + 1 + 7) / 8 * 8; }

TEST(ScannerLimitEdges, ListingsAroundOneBufferAndTheSharesLimitsGiveWhatOneWorkerGives) {
    TempTree t(sweepBase());
    // Names shared or not: below, at and above the least shared, and the chunk of
    // names handed out past it.
    const int least = static_cast<int>(ScannerListingShare::leastNames);
    const int chunk = static_cast<int>(ScannerListingShare::chunkSize);
    for (int count : {least - 1, least, least + 1, least + chunk - 1, least + chunk, least + chunk + 1})
        fillFolder(t, "least-" + std::to_string(count), count, 4);
    // A buffer full of the shortest records holds the most names a share takes; "."
    // and ".." come first. Then one of 32-byte records.
    const int shortest = static_cast<int>(ScannerDirectoryReader::bufferSize / recordOf(4)) - 2;
    static_assert(ScannerDirectoryReader::bufferSize / recordOf(4) == ScannerListingShare::maxNames);
    const int longer = static_cast<int>(ScannerDirectoryReader::bufferSize / recordOf(8)) - 2;
    for (int count : {shortest - 1, shortest, shortest + 1}) fillFolder(t, "full4-" + std::to_string(count), count, 4);
    for (int count : {longer - 1, longer, longer + 1}) fillFolder(t, "full8-" + std::to_string(count), count, 8);

    for (int count : {least - 1, least, least + 1, least + chunk - 1, least + chunk, least + chunk + 1})
        expectSameAsOneWorker(t, "least-" + std::to_string(count), std::to_string(count) + " names");
    for (int count : {shortest - 1, shortest, shortest + 1})
        expectSameAsOneWorker(t, "full4-" + std::to_string(count), std::to_string(count) + " short names");
    for (int count : {longer - 1, longer, longer + 1})
        expectSameAsOneWorker(t, "full8-" + std::to_string(count), std::to_string(count) + " longer names");
}

TEST(ScannerLimitEdges, FilesSortedEarlyOrAtTheEndComeInChildOrder) {
    // Below, at and above the files a folder sorts early, beside sub-folders that
    // are merged in later (some larger than every file, some empty).
    TempTree t(sweepBase());
    for (int count : {255, 256, 257}) {
        const std::string folder = "sorted-" + std::to_string(count);
        fillFolder(t, folder, count, 3, 40);
        for (int i = 0; i < 40; i += 3) t.file(folder + "/sub" + std::to_string(i) + "/big", 9000 + i);
    }
    for (int workers : {1, 8}) {
        const NodeRef root = DiskScanner::scanQuietly(t.root(), withWorkers(workers));
        ASSERT_TRUE(root);
        for (int count : {255, 256, 257}) {
            const FileNode* folder = find(root.get(), "sorted-" + std::to_string(count));
            ASSERT_TRUE(folder);
            EXPECT_EQ(folder->childCount(), static_cast<std::size_t>(count + 40));
        }
        EXPECT_EQ(treeViolation(root.get()), "") << workers << " workers";
        EXPECT_EQ(diskUsageOf(*root), diskUsageOf(t.root()));
    }
}

TEST(ScannerLimitEdges, SubfoldersOrderedEarlyOrHandedOverWholeComeInChildOrder) {
    // Below, at and above the sub-folders a folder puts in name order early, and the
    // sub-folders whose listing it takes whole. Names come in no order; a third of the
    // sub-folders hold a file, of sizes that repeat (alike sizes stay in name order),
    // and a few a file of over a MiB, so that the size order takes more than one
    // byte's pass; a few files are merged in.
    TempTree t(sweepBase());
    const int early = static_cast<int>(ScannerDirectory::earlyOrderedFolders);
    const int whole = static_cast<int>(ScannerDirectory::handedOverFolders);
    const std::vector<int> counts{early - 1, early, early + 1, whole - 1, whole, whole + 1};
    char name[32];
    for (int count : counts) {
        const std::string folder = "subs-" + std::to_string(count);
        t.dir(folder);
        for (int i = 0; i < count; ++i) {
            std::snprintf(name, sizeof name, "%05x", (i * 7919) % 0xfffff);
            t.dir(folder + "/" + name);
            if (i % 3 == 0) t.file(folder + "/" + name + "/in", static_cast<std::size_t>((i * 37) % 20) * 4000);
            if (i % 128 == 5) t.file(folder + "/" + name + "/large", (std::size_t{11} << 20) / 10);
        }
        for (int i = 0; i < 5; ++i) t.file(folder + "/file" + std::to_string(i), static_cast<std::size_t>(i) * 30000);
    }
    // A name that is not UTF-8 leaves the order to the end.
    t.dir("unorderable");
    for (int i = 0; i < early + 1; ++i) {
        t.dir("unorderable/d" + std::to_string(i));
        if (i % 2) t.file("unorderable/d" + std::to_string(i) + "/in", static_cast<std::size_t>(i % 7) * 5000);
    }
    t.dir("unorderable/\xff-not-utf8");
    for (int workers : {1, 8}) {
        const NodeRef root = DiskScanner::scanQuietly(t.root(), withWorkers(workers));
        ASSERT_TRUE(root);
        for (int count : counts) {
            const FileNode* folder = find(root.get(), "subs-" + std::to_string(count));
            ASSERT_TRUE(folder);
            EXPECT_EQ(folder->childCount(), static_cast<std::size_t>(count + 5)) << count;
        }
        ASSERT_TRUE(find(root.get(), "unorderable"));
        EXPECT_EQ(find(root.get(), "unorderable")->childCount(), static_cast<std::size_t>(early + 2));
        EXPECT_EQ(treeViolation(root.get()), "") << workers << " workers";
        EXPECT_EQ(diskUsageOf(*root), diskUsageOf(t.root()));
    }
}

NodeRef flatFolder(const std::string& name, std::size_t children) {
    std::vector<NodeRef> nodes;
    nodes.reserve(children);
    for (std::size_t i = 0; i < children; ++i)
        nodes.push_back(FileNode::make("f" + std::to_string(i), FileNode::Kind::file, 1, 1, 1, 0));
    NodeRef folder = FileNode::make(name, FileNode::Kind::directory, static_cast<std::int64_t>(children),
                                    static_cast<std::int64_t>(children), static_cast<std::int64_t>(children), 0);
    folder->setChildren(std::move(nodes));
    return folder;
}

// Every node once, in the one-thread order, and every reference given back.
std::string walkViolation(const NodeRef& root, const WalkSpread& spread, std::size_t nodes) {
    std::vector<std::vector<std::pair<WalkOrder, const FileNode*>>> perThread(spread.resolvedThreads());
    std::vector<NodeRef> held;
    if (!walkTreeInParallel(root, {}, held, FileTreeLock::shared(), spread,
                            [&](unsigned thread, FileNode& node, WalkOrder order) {
                                perThread[thread].emplace_back(order, &node);
                            }))
        return "stopped";
    std::vector<std::pair<WalkOrder, const FileNode*>> all;
    for (const auto& visits : perThread) all.insert(all.end(), visits.begin(), visits.end());
    std::sort(all.begin(), all.end());
    if (all.size() != nodes) return std::to_string(all.size()) + " visits";
    // The one-thread order: the root, then each folder's children from the last.
    std::vector<const FileNode*> stack{root.get()};
    for (const auto& [order, node] : all) {
        if (stack.empty() || node != stack.back()) return "out of order at " + std::to_string(order);
        stack.pop_back();
        for (const NodeRef& c : node->children()) stack.push_back(c.get());
    }
    held.clear();
    if (root->refCount() != 1) return "references kept";
    return "";
}

TEST(ScannerLimitEdges, TreeWalksAroundTheirBatchesVisitEveryNodeOnceInOrder) {
    const std::size_t batch = kTreeWalkBatch;
    const std::size_t oneThread = WalkSpread{}.oneThreadBelow;
    // Trees whose node count meets a batch of the read lock, the folders weighed on
    // every thread (4 batches) and the walk on one thread: one folder of that many
    // nodes, and the same folder below another beside a few more.
    for (const std::size_t edge : {batch, 4 * batch, oneThread}) {
        for (const std::size_t nodes : {edge - 1, edge, edge + 1}) {
            const NodeRef flat = flatFolder("/flat", nodes - 1);
            const NodeRef outer = flatFolder("/outer", 3);
            std::vector<NodeRef> children(outer->children().begin(), outer->children().end());
            children.push_back(flatFolder("inner", nodes - 1));
            outer->setChildren(std::move(children));
            for (const WalkSpread spread : {WalkSpread{1}, WalkSpread{3, 64, 4, 0}, WalkSpread{4}}) {
                EXPECT_EQ(walkViolation(flat, spread, nodes), "") << nodes << " nodes, " << spread.threads << " threads";
                EXPECT_EQ(walkViolation(outer, spread, nodes + 4), "")
                    << nodes << " nodes inside, " << spread.threads << " threads";
            }
        }
    }
}

TEST(ScannerLimitEdges, TheDescriptorBudgetKeepsAReserveAndStopsAtTheLimit) {
    // Half the free descriptors less 26 a worker (24 inline levels, one open, one more),
    // at most the anchor limit.
    const int limit = ScannerEngine::anchorLimit;
    const long reserve = 4L * (ScannerEngine::inlineDepthLimit + 2);
    EXPECT_EQ(ScannerEngine::anchorBudget(2 * reserve - 2, 4), 0);
    EXPECT_EQ(ScannerEngine::anchorBudget(2 * reserve, 4), 0);
    EXPECT_EQ(ScannerEngine::anchorBudget(2 * reserve + 2, 4), 1);
    EXPECT_EQ(ScannerEngine::anchorBudget(2 * (reserve + limit) - 2, 4), limit - 1);
    EXPECT_EQ(ScannerEngine::anchorBudget(2 * (reserve + limit), 4), limit);
    EXPECT_EQ(ScannerEngine::anchorBudget(2 * (reserve + limit) + 2, 4), limit);
}

TEST(ScannerLimitEdges, TheDescriptorLedgerAddsUpEveryThreadsLineWhereverADescriptorCloses) {
    // Threads take the ledger's lines in turn: below, at and above as many threads as
    // lines, each opens descriptors that others close (and pin), so that a line's own
    // count goes below zero; what the ledger holds and has released stays exact.
    constexpr int lines = static_cast<int>(ScannerDescriptorLedger::lineCount);
    for (int threads : {lines - 1, lines, lines + 1}) {
        ScannerDescriptorLedger ledger;
        const auto onThreads = [&](auto work) {
            std::vector<std::thread> running;
            for (int i = 0; i < threads; ++i) running.emplace_back([&work, i] { work(i); });
            for (std::thread& t : running) t.join();
        };
        onThreads([&](int) {
            for (int k = 0; k < 8; ++k) ledger.opened();
        });
        EXPECT_EQ(ledger.snapshot().held, static_cast<std::uint32_t>(8 * threads)) << threads;
        EXPECT_EQ(ledger.snapshot().releases, 0u) << threads;
        // Closed, and one of each thread's pinned, on other threads (and other lines).
        onThreads([&](int i) {
            if (i % 2) return;
            for (int k = 0; k < 6; ++k) ledger.closed();
            ledger.pinned();
        });
        const int closers = (threads + 1) / 2;
        EXPECT_EQ(ledger.snapshot().held, static_cast<std::uint32_t>(8 * threads - 7 * closers)) << threads;
        EXPECT_EQ(ledger.snapshot().releases, static_cast<std::uint32_t>(6 * closers)) << threads;
        onThreads([&](int i) {
            if (i % 2 == 0) ledger.unpinned();
        });
        EXPECT_EQ(ledger.snapshot().held, static_cast<std::uint32_t>(8 * threads - 7 * closers)) << threads;
        EXPECT_EQ(ledger.snapshot().releases, static_cast<std::uint32_t>(7 * closers)) << threads;
    }
}

// Descriptors open in the process.
// A folder's names in the order the volume lists them.
std::vector<std::string> listedNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..") names.emplace_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

int descriptorCount() {
    int count = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (const dirent* e = ::readdir(d)) count += e->d_name[0] != '.';
        ::closedir(d);
    }
    return count;
}

// Scanned with one worker and with `workers`, a tree gives du's totals, the same
// children everywhere, and leaves no folder state or descriptor behind.
void expectScansAlike(const TempTree& t, int workers, const std::string& what) {
    const int descriptors = descriptorCount();
    const NodeRef alone = DiskScanner::scanQuietly(t.root(), withWorkers(1));
    const NodeRef many = DiskScanner::scanQuietly(t.root(), withWorkers(workers));
    ASSERT_TRUE(alone && many) << what;
    EXPECT_EQ(diskUsageOf(*alone), diskUsageOf(t.root())) << what;
    EXPECT_EQ(diskUsageOf(*many), diskUsageOf(t.root())) << what;
    EXPECT_EQ(totalsOf(many.get()).files, totalsOf(alone.get()).files) << what;
    EXPECT_EQ(countNodes(many.get()), countNodes(alone.get())) << what;
    EXPECT_EQ(treeViolation(alone.get()), "") << what;
    EXPECT_EQ(treeViolation(many.get()), "") << what;
    EXPECT_EQ(ScannerDirectory::liveCount(), 0) << what;
    EXPECT_EQ(descriptorCount(), descriptors) << what;
}

TEST(ScannerLimitEdges, ASpineWalkedInlineHoldsNoMoreFoldersOpenThanTheDepthLimit) {
    // A spine of folders, each the third of five in the order the volume lists them
    // (hashed on most disks): one worker walks each next spine folder inline, one
    // level deeper, holding the folders above it open, until the depth limit, and
    // queues what lies past it. Then it holds no more open however deep the spine.
    const int limit = ScannerEngine::inlineDepthLimit;
    std::map<int, int> mostOpen; // levels → most descriptors open at once beyond the baseline
    for (const int levels : {limit - 1, limit, limit + 1, limit + 2, 2 * limit}) {
        TempTree t(sweepBase());
        std::string at;
        for (int level = 0; level < levels; ++level) {
            for (int i = 0; i < 5; ++i) t.dir(at + "x" + std::to_string(i));
            const std::vector<std::string> listed = listedNames(t.path(at));
            ASSERT_EQ(listed.size(), 5u);
            for (int i = 0; i < 5; ++i)
                if (i != 2) t.file(at + listed[static_cast<std::size_t>(i)] + "/f", sweepFileBytes(level * 4 + i));
            at += listed[2] + "/";
        }
        t.file(at + "deepest", 100);
        const std::string what = std::to_string(levels) + " levels";
        expectScansAlike(t, 4, what);

        const int baseline = descriptorCount();
        std::atomic<int> most{0};
        FolderHook hook([&](const std::string&) {
            const int open = descriptorCount() - baseline;
            int seen = most.load();
            while (open > seen && !most.compare_exchange_weak(seen, open)) {}
        });
        const NodeRef root = DiskScanner::scanQuietly(t.root(), withWorkers(1));
        ASSERT_TRUE(root);
        EXPECT_TRUE(find(root.get(), at + "deepest")) << what;
        mostOpen[levels] = most.load();
    }
    // The scan root's folder and one per inline level below it.
    for (const auto& [levels, open] : mostOpen) EXPECT_EQ(open, std::min(levels, limit + 1)) << levels << " levels";
}

TEST(ScannerLimitEdges, RunsAroundTheQueuesBatchAreTakenWhole) {
    // A folder hands half its sub-folders to the queue, which gives a worker 1 per 2
    // workers of what is left at once, at most the batch limit: folders whose first
    // batch would be one below the limit, the limit and one above it (then capped),
    // with one worker and with four.
    const auto most = static_cast<int>(ScannerEngine::queueBatchLimit);
    for (const int workers : {1, 4}) {
        for (const int batch : {most - 1, most, most + 1}) {
            TempTree t(sweepBase());
            const int width = 2 * 2 * workers * batch; // half queued, then a batch of 1 in 2w
            for (int i = 0; i < width; ++i) {
                t.dir("d" + std::to_string(i));
                if (i % 3 == 0) t.file("d" + std::to_string(i) + "/f", sweepFileBytes(i));
            }
            expectScansAlike(t, workers, std::to_string(width) + " folders, " + std::to_string(workers) + " workers");
        }
    }
}

TEST(ScannerLimitEdges, ALongListingReportsEveryFourThousandAndNinetySixEntries) {
    // The progress callback takes longer than the report interval, so that every look
    // at whether a report is due finds one: a listing reports (the files counted
    // before the entry) at each multiple of the interval among its entries, and once
    // more when it ends.
    const int every = ScannerEngine::entriesPerFlush;
    for (const int files : {every - 1, every, every + 1, 2 * every - 1, 2 * every, 2 * every + 1}) {
        TempTree t(sweepBase());
        fillFolder(t, "big", files, 5);
        const auto interval = std::chrono::nanoseconds(ScannerEngine::reportInterval);
        std::atomic<bool> started{false};
        FolderHook hook([&](const std::string&) {
            // The first report is due an interval after the start.
            if (!started.exchange(true)) std::this_thread::sleep_for(2 * interval);
        });
        std::vector<std::int64_t> seen;
        const NodeRef root = DiskScanner::scan(t.root(), withWorkers(1), [&](const ScanProgress& p) {
            seen.push_back(p.filesScanned);
            std::this_thread::sleep_for(2 * interval);
        });
        ASSERT_TRUE(root);
        std::vector<std::int64_t> expected{0}; // the root's listing, of one folder
        for (int entry = every; entry <= files; entry += every) expected.push_back(entry - 1);
        expected.push_back(files);
        EXPECT_EQ(seen, expected) << files << " files";
        EXPECT_EQ(root->fileCount(), files);
    }
}

} // namespace
