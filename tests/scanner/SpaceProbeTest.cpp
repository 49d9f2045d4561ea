// A mount's space is asked on a thread of its own: one that never answers costs the
// caller the patience once, then nothing, and holds one thread however often it is asked.
#include "common/StuckMount.h"
#include "ScanTestSupport.h"
#include "common/TestSupport.h"
#include "scanner/SpaceProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace plenwick::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// An asker that blocks on the paths named "dead" until let go.
struct Asker {
    std::mutex lock;
    std::condition_variable freed;
    bool free = false;
    std::atomic<int> asked{0};

    SpaceProbe::Ask ask() {
        return [this](const std::string& path) -> std::optional<VolumeSpace> {
            ++asked;
            if (path == "/fails") return std::nullopt;
            if (path == "/throws") throw std::runtime_error("no");
            if (path.starts_with("/dead")) {
                std::unique_lock guard(lock);
                freed.wait(guard, [&] { return free; });
            }
            return VolumeSpace{100, 40, 5};
        };
    }
    void letGo() {
        {
            std::lock_guard guard(lock);
            free = true;
        }
        freed.notify_all();
    }
};

bool settles(const std::function<bool()>& done) {
    const auto until = Clock::now() + 5s;
    while (!done()) {
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

TEST(SpaceProbe, AnswersFailuresAndAMountThatNeverAnswers) {
    Asker asker;
    auto probe = std::make_unique<SpaceProbe>(asker.ask(), 50ms);

    const auto answer = (*probe)("/home");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->total, 100);
    EXPECT_EQ(answer->available, 40);
    EXPECT_FALSE((*probe)("/fails"));
    EXPECT_FALSE((*probe)("/throws"));
    EXPECT_TRUE(settles([&] { return probe->outstanding() == 0; }));

    // The first question waits the patience and gets none; the next ones about the
    // same path are not asked again while it is out, others are.
    EXPECT_FALSE((*probe)("/dead"));
    const int asked = asker.asked;
    const auto before = Clock::now();
    for (int i = 0; i < 100; ++i) EXPECT_FALSE((*probe)("/dead"));
    EXPECT_LT(Clock::now() - before, 50ms * 100 / 2) << "a question still out was waited for again";
    EXPECT_EQ(asker.asked, asked);
    EXPECT_EQ(probe->outstanding(), 1u);
    EXPECT_TRUE((*probe)("/home"));
    EXPECT_FALSE((*probe)("/dead/other"));
    EXPECT_EQ(probe->outstanding(), 2u);

    // The probe may go while its questions are out; once the mount answers they end,
    // and a new probe on the same mount is answered.
    probe.reset();
    asker.letGo();
    SpaceProbe again(asker.ask(), 5s);
    EXPECT_TRUE(again("/dead"));
}

// The running system's probe on a FUSE mount of the test's own that never answers.
TEST(SpaceProbe, TheSystemsOnAMountThatNeverAnswers) {
    const std::string result = inChild([]() -> std::string {
        TempTree t;
        t.dir("dead");
        StuckMount mount(t.path("dead"));
        if (!mount.mounted()) return "refused: " + mount.failure();
        const VolumeSystem system = VolumeSystem::live();
        auto start = Clock::now();
        if (system.space(t.path("dead"))) return "the dead mount answered";
        if (Clock::now() - start > 10s) return "the first question was not given up";
        start = Clock::now();
        for (int i = 0; i < 20; ++i)
            if (system.space(t.path("dead"))) return "the dead mount answered";
        if (Clock::now() - start > 1s) return "later questions waited again";
        mount.release();
        std::this_thread::sleep_for(100ms);
        for (int i = 0; i < 100 && !system.space(t.path("dead")); ++i) std::this_thread::sleep_for(50ms);
        if (!system.space(t.path("dead"))) return "no answer once the mount went";
        return {};
    });
    if (result.starts_with("refused: ")) GTEST_SKIP() << "no mount that never answers here (" << result.substr(9) << ")";
    std::printf("[ blocked  ] free space asked of a FUSE mount that never answers\n");
    EXPECT_EQ(result, "");
}

} // namespace
} // namespace plenwick::test
