// The parallel engine: inline descent and the queue, finalisation from
// the bottom up, folders that vanish, cancellation, progress reports, threads.

#include "ScanTestSupport.h"

#include "common/SyscallFilter.h"

#include "base/Cancellation.h"
#include "scanner/NodeMemory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

using namespace plenwick;
using namespace plenwick::test;
using namespace std::chrono_literals;

TEST(ScannerEngine, WorkerCountIsFixedAtCreation) {
    // A request of 100 is capped at 64, and a request of 0 takes the second argument unchanged.
    EXPECT_EQ(ScannerEngine::resolveWorkerCount(100, 8), 64);
    EXPECT_EQ(ScannerEngine::resolveWorkerCount(0, 2), 2);
    EXPECT_EQ(ScannerEngine::resolveWorkerCount(-3, 16), 12);
}

TEST(ScannerEngine, DeepChainWithOneWorkerGoesThroughTheQueueBelowTheInlineLimit) {
    TempTree t;
    std::string relative;
    for (int i = 0; i < 30; ++i) {
        relative += (i ? "/" : "") + std::string("level") + std::to_string(i);
        t.dir(relative);
        // A second folder at each level keeps the queue non-empty, so the one
        // worker descends inline as far as the limit allows.
        t.dir(relative + "-side");
    }
    t.file(relative + "/bottom", 3000);
    std::atomic<int> opened{0};
    FolderHook hook([&](const std::string&) { ++opened; });
    EngineScan s = scanWithEngine(t.root(), withWorkers(1));
    ASSERT_TRUE(s.root);
    // The root, 30 chain folders and 30 side folders make 61 folders, and each is opened exactly
    // once.
    EXPECT_EQ(opened.load(), 61);
    EXPECT_EQ(s.totals.directoriesScanned, 61);
    EXPECT_EQ(s.totals.errorCount, 0);
    const FileNode* bottom = find(s.root.get(), relative + "/bottom");
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(bottom->logicalSize(), 3000);
    EXPECT_EQ(s.root->logicalSize(), referenceWalk(t.root()).logical); // 3000 and the folders' lengths
    EXPECT_EQ(s.root->fileCount(), 1);
    // The 61 folder nodes plus the single file.
    EXPECT_EQ(countNodes(s.root.get()), 62);
    EXPECT_EQ(treeViolation(s.root.get()), "");
    // The url is built from the parent links, so all 30 levels must be joined correctly.
    EXPECT_EQ(bottom->url(), t.path(relative + "/bottom"));
}

TEST(ScannerEngine, OneWorkerQueuesUntilEveryWorkerHasWorkThenDescendsInline) {
    TempTree t;
    for (const char* name : {"x", "y", "z"}) t.dir(name);
    // The order in which the kernel lists them (readdir reads the same records).
    std::vector<std::string> listed;
    // The root's listing is read here so the expected order follows the real readdir order and is
    // not assumed.
    DIR* dir = ::opendir(t.root().c_str());
    ASSERT_NE(dir, nullptr);
    while (const dirent* e = ::readdir(dir))
        if (e->d_name[0] != '.') listed.emplace_back(e->d_name);
    ::closedir(dir);
    ASSERT_EQ(listed.size(), 3u);

    std::vector<std::string> opened;
    FolderHook hook([&](const std::string& path) { opened.push_back(path); });
    EngineScan s = scanWithEngine(t.root(), withWorkers(1));
    ASSERT_TRUE(s.root);
    // The queue is empty, so the first sub-folder goes there; from then on it holds
    // one folder per worker, so the others are opened at once, and the queued one last.
    EXPECT_EQ(opened, (std::vector<std::string>{t.root(), t.path(listed[1]), t.path(listed[2]), t.path(listed[0])}));
}

TEST(ScannerEngine, TenThousandSubfoldersWithTwoWorkersAreAllPresentAndSorted) {
    TempTree t;
    t.dir("wide");
    for (int i = 0; i < 10000; ++i) {
        const std::string name = "wide/f" + std::to_string(i);
        t.dir(name);
        // Every 97th folder gets a file whose size cycles through 4096 times 1 to 5 as i % 5
        // changes.
        if (i % 97 == 0) t.file(name + "/data", static_cast<std::size_t>(4096 * (1 + i % 5)));
    }
    EngineScan s = scanWithEngine(t.path("wide"), withWorkers(2));
    ASSERT_TRUE(s.root);
    EXPECT_EQ(s.root->childCount(), 10000u);
    // The 10000 sub-folders plus "wide" itself.
    EXPECT_EQ(s.totals.directoriesScanned, 10001);
    EXPECT_EQ(s.root->fileCount(), 104); // i = 0, 97, …, 9991
    EXPECT_EQ(treeViolation(s.root.get()), "");
    // Largest first: the folders holding 5 pages, then by name.
    const auto kids = s.root->children();
    EXPECT_GE(kids[0]->size(), kids[1]->size());
    // Children are sorted largest first, so the last child is an empty folder whose size is only
    // its own allocated blocks.
    EXPECT_EQ(kids.back()->size(), allocatedOf(t.path("wide/" + std::string(kids.back()->name()))));
    std::set<std::string> names;
    for (const NodeRef& c : kids) names.emplace(c->name());
    EXPECT_EQ(names.size(), 10000u);
    // Every per-folder scan state is freed by the time the scan returns.
    EXPECT_EQ(ScannerDirectory::liveCount(), 0);
}

TEST(ScannerEngine, BushyTreeGivesExactTotalsWithAnyWorkerCount) {
    // Wide and deep folders, files of many sizes, hard links across folders and
    // links: many workers hand folders to each other all the time.
    TempTree t;
    int made = 0;
    for (int i = 0; i < 24; ++i) {
        const std::string a = "a" + std::to_string(i);
        t.dir(a);
        for (int j = 0; j < 40; ++j) {
            const std::string b = a + "/b" + std::to_string(j);
            t.dir(b);
            // The logical lengths run from 1 byte to 512 KiB, so allocated and logical totals
            // differ.
            t.sparse(b + "/s", 1 << (j % 20), j % 3 ? 0 : 4096);
            t.file(b + "/f", static_cast<std::size_t>((i * 40 + j) % 7) * 100);
            if (j % 5 == 0) {
                t.dir(b + "/c");
                t.dir(b + "/c/d");
                t.file(b + "/c/d/g", 10);
            }
            // Every 97th folder made gets a hard link to its f from the top folder, so one inode
            // appears in two folders.
            if (++made % 97 == 0) t.hardlink(t.path(b + "/f"), t.path(a + "/link" + std::to_string(j)));
            if (made % 89 == 0) t.symlink("f", b + "/l");
        }
    }
    // The reference totals are computed once, and every engine run below must match them exactly.
    const ReferenceTotals expected = referenceWalk(t.root());
    for (int workers : {2, 8, 64}) {
        // Each worker count runs three times, because the handoffs between workers differ from run
        // to run.
        for (int run = 0; run < 3; ++run) {
            EngineScan s = scanWithEngine(t.root(), withWorkers(workers));
            ASSERT_TRUE(s.root);
            EXPECT_EQ(totalsOf(s.root.get()), expected) << workers << " workers";
            EXPECT_EQ(s.totals.errorCount, 0);
            EXPECT_EQ(s.totals.directoriesScanned, expected.folders);
            EXPECT_EQ(treeViolation(s.root.get()), "");
        }
    }
    EXPECT_EQ(ScannerDirectory::liveCount(), 0);
}

TEST(ScannerEngine, FolderRemovedBeforeItIsOpenedIsLeftOutWithoutAnError) {
    TempTree t;
    t.dir("keep");
    t.file("keep/a", 100);
    t.dir("gone");
    t.dir("gone/inner");
    t.file("gone/b", 100);
    t.dir("swapped");
    t.file("swapped/c", 100);
    // The hook gets each folder's path as it is about to be opened, so removing "gone" here makes
    // that open find nothing, and the scan must treat this as absent, not as an error.
    FolderHook hook([&](const std::string& path) {
        if (path == t.path("gone")) {
            ::unlink(t.path("gone/b").c_str());
            ::rmdir(t.path("gone/inner").c_str());
            ::rmdir(t.path("gone").c_str());
        }
        if (path == t.path("swapped")) { // a link put in a folder's place is not followed
            ::unlink(t.path("swapped/c").c_str());
            ::rmdir(t.path("swapped").c_str());
            ::symlink(t.path("keep").c_str(), t.path("swapped").c_str());
        }
    });
    for (int workers : {1, 3}) {
        if (workers == 3) { // build it again for the second run
            ::unlink(t.path("swapped").c_str());
            t.dir("gone");
            t.dir("gone/inner");
            t.file("gone/b", 100);
            t.dir("swapped");
            t.file("swapped/c", 100);
        }
        EngineScan s = scanWithEngine(t.root(), withWorkers(workers));
        ASSERT_TRUE(s.root);
        EXPECT_EQ(s.totals.errorCount, 0);
        EXPECT_EQ(find(s.root.get(), "gone"), nullptr);
        EXPECT_EQ(find(s.root.get(), "swapped"), nullptr);
        ASSERT_NE(find(s.root.get(), "keep/a"), nullptr);
        EXPECT_EQ(s.root->fileCount(), 1);
        // Only keep/a's 100 bytes are left, plus the lengths of the root folder and "keep"
        // themselves.
        EXPECT_EQ(s.root->logicalSize(), 100 + foldersLength(t, {".", "keep"}));
        EXPECT_EQ(s.root->childCount(), 1u);
    }
}

TEST(ScannerEngine, FolderWhoseStatusFailsAfterOpeningIsAnUnreadableFolderAndAnError) {
    TempTree t;
    t.file("a.txt", 100);
    t.dir("bad");
    t.file("bad/hidden", 5000);
    // inChild runs the lambda in a child process, so the syscall filter installed below cannot
    // affect later tests.
    const std::string result = inChild([&]() -> std::string {
        // From "bad" on, the worker's status call on an open folder fails.
        bool filtered = false;
        FolderHook hook([&](const std::string& path) {
            if (path == t.path("bad"))
                filtered = filterSyscall(__NR_statx, 2, AT_EMPTY_PATH, SECCOMP_RET_ERRNO | EIO);
        });
        EngineScan s = scanWithEngine(t.root(), withWorkers(1));
        // If the filter could not be installed, the result string differs and the expectation
        // fails.
        if (!filtered) return "no filter";
        if (!s.root) return "no root";
        const FileNode* bad = find(s.root.get(), "bad");
        std::ostringstream out;
        out << "errors=" << s.totals.errorCount << " files=" << s.root->fileCount() << " bad=";
        if (bad) out << static_cast<int>(bad->kind()) << "/" << bad->size() << "/" << bad->childCount();
        out << " " << treeViolation(s.root.get());
        return out.str();
    });
    // "bad" keeps a node with size 0 and no children, hidden's 5000 bytes are not counted, and
    // a.txt is the only file.
    EXPECT_EQ(result, "errors=1 files=1 bad=4/0/0 ");
}

TEST(ScannerEngine, RootThatVanishesAfterTheProbeEndsAsUnreadable) {
    TempTree t;
    t.dir("root");
    const std::string root = t.path("root");
    FolderHook hook([&](const std::string& path) {
        // The root passed the probe but is removed just before it is opened.
        if (path == root) ::rmdir(root.c_str());
    });
    try {
        DiskScanner::scanQuietly(root, {});
        FAIL() << "no error";
    } catch (const ScanError& e) {
        EXPECT_EQ(e.kind(), ScanError::Kind::unreadable);
        EXPECT_EQ(e.path(), root);
        // The description wraps the path in curly quotation marks.
        EXPECT_EQ(e.errorDescription(), "\u201C" + root + "\u201D could not be read.");
    }
}

namespace {
// A tree big enough to take a while when every folder open sleeps a little.
void makeBushyTree(const TempTree& t, int top, int below, int files) {
    // This builds top*below leaf folders, each holding `files` 10-byte files, under top folders
    // and the root.
    for (int i = 0; i < top; ++i) {
        const std::string a = "t" + std::to_string(i);
        t.dir(a);
        for (int j = 0; j < below; ++j) {
            const std::string b = a + "/s" + std::to_string(j);
            t.dir(b);
            for (int k = 0; k < files; ++k) t.file(b + "/f" + std::to_string(k), 10);
        }
    }
}
} // namespace

TEST(ScannerEngine, CancellationEndsWithOneErrorNoLaterReportAndNoThreadsLeft) {
    TempTree t;
    makeBushyTree(t, 20, 20, 2);
    // The thread count is taken before the scan, so leftover workers would show up as a
    // difference.
    const int baseline = quietThreadCount();
    // The short sleep on each open keeps the 421-folder scan running long enough to be cancelled
    // partway through.
    FolderHook hook([](const std::string&) { std::this_thread::sleep_for(2ms); });

    std::stop_source stop;
    std::atomic<int> reports{0};
    std::atomic<bool> thrown{false};
    std::atomic<int> reportsAfterThrow{0};
    int errors = 0;
    // Stop is requested only after the first report, so cancellation hits a scan that is already
    // running.
    std::thread canceller([&] {
        while (reports.load() == 0) std::this_thread::sleep_for(1ms);
        stop.request_stop();
    });
    try {
        DiskScanner::scan(
            t.root(), withWorkers(4),
            [&](const ScanProgress&) {
                // Any report that arrives after the exception has been caught is counted as a late
                // report.
                if (thrown.load()) ++reportsAfterThrow;
                ++reports;
            },
            stop.get_token());
    } catch (const CancellationError&) {
        ++errors;
        thrown = true;
    }
    canceller.join();
    EXPECT_EQ(errors, 1);
    std::this_thread::sleep_for(100ms); // time for any straggler to report
    EXPECT_EQ(reportsAfterThrow.load(), 0);
    // This waits until the process's thread count settles back to the baseline.
    EXPECT_EQ(threadCountSettlingTo(baseline), baseline);
    EXPECT_EQ(ScannerDirectory::liveCount(), 0);
}

TEST(ScannerEngine, CancellingFromTheProgressCallbackIsPrompt) {
    TempTree t;
    makeBushyTree(t, 10, 30, 1);
    const int baseline = quietThreadCount();
    FolderHook hook([](const std::string&) { std::this_thread::sleep_for(1ms); });
    std::stop_source stop;
    int reports = 0;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(DiskScanner::scan(
                     t.root(), withWorkers(2),
                     [&](const ScanProgress&) {
                         ++reports;
                         // Stop is requested from inside the first report, so no second report may
                         // follow.
                         stop.request_stop();
                     },
                     stop.get_token()),
                 CancellationError);
    EXPECT_EQ(reports, 1);
    // A 2-second bound shows the workers stop well before the scan would finish.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_EQ(threadCountSettlingTo(baseline), baseline);
}

TEST(ScannerEngine, AlreadyCancelledScanStartsNothing) {
    TempTree t;
    t.file("f", 1);
    std::stop_source stop;
    stop.request_stop();
    std::atomic<int> opened{0};
    FolderHook hook([&](const std::string&) { ++opened; });
    // Both a folder root and a plain-file root must throw before any folder is opened.
    EXPECT_THROW(DiskScanner::scan(t.root(), {}, [](const ScanProgress&) {}, stop.get_token()), CancellationError);
    EXPECT_THROW(DiskScanner::scan(t.path("f"), {}, [](const ScanProgress&) {}, stop.get_token()), CancellationError);
    EXPECT_EQ(opened.load(), 0);
}

TEST(ScannerEngine, ProgressIsThrottledAndNeverSentForTheCompletion) {
    TempTree t;
    makeBushyTree(t, 8, 10, 3);
    // An 8 ms sleep on each of the 89 folder opens makes the scan span many report intervals.
    FolderHook hook([](const std::string&) { std::this_thread::sleep_for(8ms); });
    std::mutex lock;
    std::vector<std::pair<std::chrono::steady_clock::time_point, ScanProgress>> seen;
    const auto scanStart = std::chrono::steady_clock::now();
    EngineScan s = scanWithEngine(t.root(), withWorkers(2), [&](const ScanProgress& p) {
        std::lock_guard guard(lock);
        seen.emplace_back(std::chrono::steady_clock::now(), p);
    });
    ASSERT_TRUE(s.root);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_GE(seen[0].first - scanStart, 60ms); // none in the first interval
    for (std::size_t i = 1; i < seen.size(); ++i) {
        // 66 ms apart on the raw clock when taken; the calls themselves may lag.
        EXPECT_GE(seen[i].first - seen[i - 1].first, 30ms);
        // The counters never go backwards between reports.
        EXPECT_GE(seen[i].second.filesScanned, seen[i - 1].second.filesScanned);
        EXPECT_GE(seen[i].second.directoriesScanned, seen[i - 1].second.directoriesScanned);
    }
    for (const auto& [when, p] : seen) {
        // Each reported path lies inside the scanned tree.
        EXPECT_EQ(p.currentPath.rfind(t.root(), 0), 0u) << p.currentPath;
        EXPECT_EQ(p.errorCount, 0);
        // The files and the folders listed so far, each folder with its own blocks.
        EXPECT_EQ(p.bytesScanned,
                  p.filesScanned * allocatedOf(t.path("t0/s0/f0")) + p.directoriesScanned * allocatedOf(t.root()));
    }
    // The tree holds 8 times 10 times 3, or 240, files, so no report can count more.
    EXPECT_LE(seen.back().second.filesScanned, 240);

    // A scan shorter than one interval reports nothing.
    ScannerEngine::folderHookForTesting() = nullptr;
    TempTree small;
    small.file("x", 1);
    int reports = 0;
    const auto started = std::chrono::steady_clock::now();
    NodeRef quick = DiskScanner::scan(small.root(), {}, [&](const ScanProgress&) { ++reports; });
    if (std::chrono::steady_clock::now() - started < 60ms) {
        EXPECT_EQ(reports, 0); // (a loaded machine, or a sanitizer, may make it slower)
    }
    EXPECT_EQ(quick->fileCount(), 1);
}

TEST(ScannerEngine, WorkerThreadsAreNamedAndEndWithTheScan) {
    TempTree t;
    makeBushyTree(t, 4, 4, 1);
    const int baseline = quietThreadCount();
    std::mutex lock;
    std::set<std::string> names;
    FolderHook hook([&](const std::string&) {
        // 16 bytes is the largest name pthread_getname_np can return, terminator included.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        std::lock_guard guard(lock);
        names.emplace(name);
    });
    NodeRef root = DiskScanner::scanQuietly(t.root(), withWorkers(3));
    ASSERT_TRUE(root);
    // Every folder is opened by one of the three named workers, and at least one of them is seen.
    for (const std::string& n : names) EXPECT_TRUE(n == "PlenwickScan.0" || n == "PlenwickScan.1" || n == "PlenwickScan.2") << n;
    EXPECT_TRUE(names.count("PlenwickScan.0") || names.count("PlenwickScan.1") || names.count("PlenwickScan.2"));
    EXPECT_EQ(threadCountSettlingTo(baseline), baseline);
}

TEST(ScannerEngine, NoWorkerThreadEndsTheScanWithAnError) {
    TempTree t;
    t.file("f", 1);
    // An unprivileged child whose process limit leaves no room for a thread.
    const std::string result = inChild(
        [&]() -> std::string {
            // A process limit of 1 leaves no room to create a worker thread.
            rlimit none{1, 1};
            if (setrlimit(RLIMIT_NPROC, &none) != 0) return "setrlimit failed";
            try {
                DiskScanner::scanQuietly(t.root(), {});
                return "scanned";
            } catch (const ScanError& e) {
                return e.errorDescription();
            }
        },
        true);
    // Failing to start any worker is reported as an unreadable root.
    EXPECT_EQ(result, "\u201C" + t.root() + "\u201D could not be read.");
}

TEST(ScannerEngine, FolderStatesAreFreedAsTheScanGoes) {
    TempTree t;
    makeBushyTree(t, 6, 6, 1);
    std::atomic<std::int64_t> most{0};
    FolderHook hook([&](const std::string&) {
        const std::int64_t live = ScannerDirectory::liveCount();
        std::int64_t seen = most.load();
        // The compare-exchange loop keeps the highest live count seen on any folder open, even
        // when several threads race.
        while (live > seen && !most.compare_exchange_weak(seen, live)) {}
    });
    NodeRef root = DiskScanner::scanQuietly(t.root(), withWorkers(1));
    // 6 times 6 leaf folders, with one file each.
    EXPECT_EQ(root->fileCount(), 36);
    EXPECT_EQ(ScannerDirectory::liveCount(), 0);
    // 43 folders in all; one worker never holds them all at once.
    EXPECT_LT(most.load(), 43);
}

TEST(ScannerEngine, NodeChunksAreGivenBackWhenTheTreeGoes) {
    TempTree t;
    makeBushyTree(t, 5, 5, 20);
    // The chunk count before the scan, so only chunks the scan adds are measured.
    const std::int64_t before = nodeChunksInUse();
    NodeRef root = DiskScanner::scanQuietly(t.root(), withWorkers(4));
    EXPECT_EQ(root->fileCount(), 500);
    // The workers are never joined: each gives its thread's chunk back as its thread
    // ends, a moment after the scan. Wait (boundedly) for that.
    const auto settlesAt = [](std::int64_t most) {
        for (int i = 0; i < 500 && nodeChunksInUse() > most; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return nodeChunksInUse();
    };
    // Keep one leaf alive past its tree: its chunk must stay.
    NodeRef survivor = retainNode(find(root.get(), "t0/s0/f0"));
    root.reset();
    // Once the tree is gone, the surviving leaf has no parent but keeps its name.
    EXPECT_EQ(survivor->parent(), nullptr);
    EXPECT_EQ(survivor->name(), "f0");
    // The survivor's chunk alone may stay in use.
    EXPECT_LE(settlesAt(before + 1), before + 1);
    survivor.reset();
    EXPECT_EQ(settlesAt(before), before);

    // Nodes made on a thread that has ended, released on another.
    NodeRef made;
    std::thread maker([&] {
        made = FileNode::make("x", FileNode::Kind::file, 1, 1, 1, 0);
        // The maker thread gives back its chunk before it ends, while the node it made is still
        // alive.
        releaseThreadNodeChunk();
    });
    maker.join();
    EXPECT_EQ(made->name(), "x");
    made.reset();
    // Releasing the last node of that chunk on this thread returns the chunk at once, with no wait
    // for settling.
    EXPECT_EQ(nodeChunksInUse(), before);
}
