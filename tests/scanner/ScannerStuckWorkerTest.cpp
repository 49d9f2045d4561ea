// A worker that can't stop, blocked in the kernel: on a mount that never answers (a
// FUSE file system of the test's own), or, where no such mount can be made, held in
// the engine's folder hook. A cancel returns at once and the cancelled scan soon after;
// a new scan completes beside the blocked worker; once let go, that worker ends and
// frees the scan it was left with. Each case runs in a child of its own, which a
// failure can't leave hanging.
#include "ScanTestSupport.h"

#include "base/Cancellation.h"
#include "common/StuckMount.h"
#include "common/TestSupport.h"
#include "scanner/DiskScanner.h"
#include "scanner/ScannerDirectory.h"
#include "scanner/ScannerEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

namespace plenwick::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What the child reports when it could not make the mount: the parent skips.
const std::string mountRefusedMark = "refused: ";

std::string inMilliseconds(Clock::duration d) {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()) + " ms";
}

// Waits for `done` at most `patience`.
bool settlesWithin(const std::function<bool()>& done, Clock::duration patience) {
    const auto until = Clock::now() + patience;
    while (!done()) {
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// A scan of a tree whose folder "a/stuck" blocks the worker that opens it: `block` makes it do so and
// returns an empty text (or why it can't), `release` lets the worker go.
std::string scanPastABlockedWorker(const TempTree& t, const std::function<std::string()>& block,
                                   const std::function<void()>& release) {
    const std::string why = block();
    if (!why.empty()) return mountRefusedMark + why;
    TempTree other;
    other.dir("x");
    other.file("x/f", 4096);
    const int baseline = ScannerDirectory::liveCount();

    std::stop_source stop;
    auto cancelled = std::async(std::launch::async, [&] {
        try {
            // Across volumes: a scan that stays on its own skips the mount points it knows of
            // without opening them.
            ScanOptions options = withWorkers(2);
            options.crossVolumes = true;
            DiskScanner::scan(t.root(), options, [](const ScanProgress&) {}, stop.get_token());
            return std::string("the scan ended though a worker was blocked");
        } catch (const CancellationError&) {
            return std::string();
        } catch (const std::exception& e) {
            return std::string("the scan failed: ") + e.what();
        }
    });
    std::string failure;
    // The rest of the tree is listed meanwhile; the blocked folder keeps the scan going.
    if (cancelled.wait_for(500ms) == std::future_status::ready) failure = cancelled.get();
    if (failure.empty()) {
        const auto asked = Clock::now();
        stop.request_stop();
        if (Clock::now() - asked > 100ms) failure = "the cancel took " + inMilliseconds(Clock::now() - asked);
        else if (cancelled.wait_for(ScannerEngine::windDownPatience + 1500ms) != std::future_status::ready)
            failure = "the cancelled scan did not return while its worker was blocked";
        else failure = cancelled.get();
    }
    if (failure.empty()) {
        // A new scan starts and completes beside the blocked worker.
        auto fresh = std::async(std::launch::async, [&] { return DiskScanner::scan(other.root(), withWorkers(2), nullptr); });
        if (fresh.wait_for(10s) != std::future_status::ready) failure = "a new scan did not complete";
        else if (const NodeRef root = fresh.get(); !root || root->fileCount() != 1) failure = "the new scan's tree is wrong";
    }
    // Let go, the worker ends and frees what it was left with.
    release();
    if (cancelled.valid()) cancelled.wait();
    if (failure.empty() && !settlesWithin([&] { return ScannerDirectory::liveCount() == baseline; }, 5s))
        failure = "the blocked worker, let go, left its scan's folders behind";
    return failure;
}

// The tree the cases scan: its folder "a/stuck" is where a worker is blocked.
void makeTreeWithStuckFolder(const TempTree& t) {
    t.dir("a");
    t.file("a/f", 4096);
    t.dir("a/stuck");
    for (int i = 0; i < 20; ++i) t.dir("b" + std::to_string(i));
}

void expectScanPastABlockedWorker(const std::string& result, const char* what) {
    if (result.starts_with(mountRefusedMark)) GTEST_SKIP() << "no mount that never answers here (" << result.substr(mountRefusedMark.size()) << "): the folder hook's case stands in";
    std::printf("[ blocked  ] %s\n", what);
    EXPECT_EQ(result, "");
}

TEST(ScannerStuckWorker, OnAMountThatNeverAnswers) {
    const std::string result = inChild([] {
        TempTree t;
        makeTreeWithStuckFolder(t);
        std::unique_ptr<StuckMount> mount;
        return scanPastABlockedWorker(
            t,
            [&] {
                mount = std::make_unique<StuckMount>(t.path("a/stuck"));
                return mount->mounted() ? std::string() : mount->failure();
            },
            [&] { mount->release(); });
    });
    expectScanPastABlockedWorker(result, "a worker blocked on a FUSE mount that never answers");
}

TEST(ScannerStuckWorker, HeldInTheFolderHook) {
    const std::string result = inChild([] {
        TempTree t;
        makeTreeWithStuckFolder(t);
        const std::string stuck = t.path("a/stuck");
        std::mutex lock;
        std::condition_variable released;
        bool free = false;
        FolderHook hook([&](const std::string& path) {
            if (path != stuck) return;
            std::unique_lock guard(lock);
            released.wait(guard, [&] { return free; });
        });
        return scanPastABlockedWorker(
            t, [] { return std::string(); },
            [&] {
                {
                    std::lock_guard guard(lock);
                    free = true;
                }
                released.notify_all();
            });
    });
    expectScanPastABlockedWorker(result, "a worker held in the folder hook");
}

} // namespace
} // namespace plenwick::test
