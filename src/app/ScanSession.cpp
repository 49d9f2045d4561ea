/*
 * Keeps one scan's timeline in the state. start stops any earlier task, resets the target,
 * progress and clock, shows the scanning phase and creates a fresh stop source. stop requests stop
 * on that source and advances the generation, so earlier reports fail the checks in report and
 * isCurrent. finish closes the task and records the time taken, while fail only changes the phase.
 */
#include "app/ScanSession.h"

#include <utility>

namespace plenwick {

std::int64_t ScanSession::start(std::string target) {
    // stop advances the generation, so the value returned is new: starting from 0, the first scan
    // gets 1.
    stop();
    changes_.assign(target_, std::optional<std::string>(std::move(target)), StateField::scanTarget);
    changes_.assign(progress_, ScanProgress{}, StateField::scanProgress);
    changes_.assign(startedAt_, std::optional(std::chrono::system_clock::now()), StateField::scanStartedAt);
    // Duration is timed on the steady clock, which wall-clock changes do not affect; startedAt_ is
    // the wall time for display.
    startedMonotonic_ = std::chrono::steady_clock::now();
    phase_.set(WindowPhase::Phase::scanning());
    task_.emplace();
    return generation_;
}

void ScanSession::stop() {
    if (task_) {
        // The stop reaches every copy of this source held by the worker and callbacks; after
        // reset, task() hands out a no-state source.
        task_->request_stop();
        task_.reset();
    }
    // Advances even with no task, so a stop between scans still voids pending checks.
    ++generation_;
}

void ScanSession::report(std::int64_t generation, ScanProgress progress) {
    if (phase_.current().kind() != WindowPhase::Phase::Kind::scanning || generation != generation_) return;
    changes_.assign(progress_, std::move(progress), StateField::scanProgress);
}

void ScanSession::fail(std::string message) {
    phase_.set(WindowPhase::Phase::failed(std::move(message)));
}

void ScanSession::finish() {
    task_.reset();
    // With no recorded start the duration is 0.
    const double seconds =
        startedAt_ ? std::chrono::duration<double>(std::chrono::steady_clock::now() - startedMonotonic_).count() : 0.0;
    changes_.assign(duration_, seconds, StateField::scanDuration);
    phase_.set(WindowPhase::Phase::results());
}

} // namespace plenwick
