#pragma once
// What a scan knows about the descriptors it holds, so that a worker refused one
// (EMFILE, ENFILE) can tell a passing shortage from a scan that cannot go on: how
// many descriptors the scan holds that it will release, and how many it has released
// so far.
//
// Every folder opened and closed is counted, on every worker, so the counts are kept
// on lines of their own that each thread writes (a few threads share one), and added
// up when a worker asks. Each line holds one word: its releases times 2^32 plus its
// held descriptors, wrapping. A descriptor may be closed on another line than the one
// it was counted open on, so a line's share of the held ones may be below zero; the
// words' sum is exact all the same, and the whole scan's held count is never below
// zero. A worker reads the lines one after another: a release after it began always
// shows as a changed release count, and what it reads as held may be off only by
// descriptors opened or closed while it reads, which costs no more than a retry.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace plenwick {

class ScannerDescriptorLedger {
public:
    struct Snapshot {
        std::uint32_t held = 0;     // open now, to be released by the scan
        std::uint32_t releases = 0; // released so far (wrapping)
    };

    // A descriptor the scan opened and will close.
    void opened() noexcept { line().fetch_add(1); }
    // One it closed; wakes waiting workers.
    void closed() noexcept {
        line().fetch_add(releaseUnit - 1);
        wakeWaiters();
    }
    // One it keeps until the scan ends: no longer counted as to be released.
    void pinned() noexcept { line().fetch_sub(1); }
    // A pinned one closed after all.
    void unpinned() noexcept {
        line().fetch_add(releaseUnit);
        wakeWaiters();
    }

    Snapshot snapshot() const noexcept {
        std::uint64_t s = 0;
        for (const Line& l : lines_) s += l.state.load();
        return {static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(s >> 32)};
    }

    // Waits until the release count differs from `since.releases`, or `timeout`
    // has passed; true when it differs.
    bool waitForRelease(Snapshot since, std::chrono::microseconds timeout);

    static constexpr std::size_t lineCount = 16;

private:
    static constexpr std::uint64_t releaseUnit = std::uint64_t{1} << 32;
    struct alignas(64) Line {
        std::atomic<std::uint64_t> state{0};
    };
    // The calling thread's line.
    std::atomic<std::uint64_t>& line() noexcept { return lines_[threadLine()].state; }
    static std::size_t threadLine() noexcept;
    void wakeWaiters() noexcept {
        if (waiters_.load() == 0) return;
        std::lock_guard guard(lock_);
        condition_.notify_all();
    }

    Line lines_[lineCount];
    // Read on every release, written only while a worker waits: a line of its own.
    alignas(64) std::atomic<int> waiters_{0};
    std::mutex lock_;
    std::condition_variable condition_;
};

} // namespace plenwick
