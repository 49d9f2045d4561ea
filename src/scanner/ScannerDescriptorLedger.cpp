#include "scanner/ScannerDescriptorLedger.h"

namespace plenwick {

std::size_t ScannerDescriptorLedger::threadLine() noexcept {
    // Threads take the lines in turn, so that the workers of one scan share none
    // while there are no more of them than lines.
    static std::atomic<std::size_t> next{0};
    thread_local const std::size_t index = next.fetch_add(1, std::memory_order_relaxed) % lineCount;
    return index;
}

bool ScannerDescriptorLedger::waitForRelease(Snapshot since, std::chrono::microseconds timeout) {
    const auto released = [&] { return snapshot().releases != since.releases; };
    std::unique_lock guard(lock_);
    waiters_.fetch_add(1);
    // A release between the caller's snapshot and the count above is seen by the
    // first test; one after it finds the waiter counted and notifies under the lock.
    const bool changed = condition_.wait_for(guard, timeout, released);
    waiters_.fetch_sub(1);
    return changed;
}

} // namespace plenwick
