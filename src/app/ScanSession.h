#pragma once
// One scan's road through the state: the target, the progress, when it started and
// how long it took, and the generation that tells a current report or result from a
// stale one. A new scan or a cancel makes every report of the earlier one stale. Its
// steps set what the main window shows (the phase).

#include "app/StateChanges.h"
#include "app/WindowPhase.h"
#include "scanner/DiskScanner.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

namespace plenwick {

class ScanSession {
public:
    ScanSession(StateChanges& changes, WindowPhase& phase) noexcept : changes_(changes), phase_(phase) {}
    // A scan under way stops with its session.
    ~ScanSession() { stop(); }
    ScanSession(const ScanSession&) = delete;
    ScanSession& operator=(const ScanSession&) = delete;

    const ScanProgress& progress() const noexcept { return progress_; }
    const std::optional<std::string>& target() const noexcept { return target_; }
    const std::optional<std::chrono::system_clock::time_point>& startedAt() const noexcept { return startedAt_; }
    double duration() const noexcept { return duration_; }
    const ScanOptions& options() const noexcept { return options_; }
    bool hasTask() const noexcept { return task_.has_value(); }
    std::int64_t generation() const noexcept { return generation_; }

    // A new scan of `target` (normalised): shows the scanning phase from empty progress
    // and starts the clock. Returns its generation; its task runs until `stop`.
    std::int64_t start(std::string target);
    // The stop source of the running scan (none stops nothing).
    std::stop_source task() const { return task_ ? *task_ : std::stop_source(std::nostopstate); }
    // Stops the running scan, if any, and makes its reports stale. The phase stays.
    void stop();
    // Whether a report or result of scan `generation` still counts.
    bool isCurrent(std::int64_t generation, const std::stop_source& task) const noexcept {
        return generation == generation_ && !task.stop_requested();
    }
    // A progress report; dropped unless scan `generation` is current and showing.
    void report(std::int64_t generation, ScanProgress progress);
    void fail(std::string message);
    // The results of the current scan are in: the task is done and its time taken.
    void finish();

private:
    StateChanges& changes_;
    WindowPhase& phase_;
    ScanProgress progress_;
    std::optional<std::string> target_;
    std::optional<std::chrono::system_clock::time_point> startedAt_;
    std::chrono::steady_clock::time_point startedMonotonic_{};
    double duration_ = 0;
    ScanOptions options_;
    std::optional<std::stop_source> task_;
    std::int64_t generation_ = 0;
};

} // namespace plenwick
