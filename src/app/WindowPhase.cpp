/*
 * Tracks the window phase and, per operation, the phase it started from.
 */
#include "app/WindowPhase.h"

#include <utility>

namespace plenwick {

void WindowPhase::set(Phase phase) {
    if (phase_ == phase) return;
    // Only the first change within an operation records where it started.
    if (!phaseBeforeOperation_) phaseBeforeOperation_ = phase_;
    phase_ = std::move(phase);
    changes_.touch(StateField::phase);
}

bool WindowPhase::settle() {
    if (!phaseBeforeOperation_) return false;
    const Phase before = *std::exchange(phaseBeforeOperation_, std::nullopt);
    // For example, scanning, then home, then scanning again: nothing changed, so the touch is
    // withdrawn.
    if (before == phase_) {
        changes_.forget(StateField::phase);
        return false;
    }
    // True only for a move out of results.
    return before.kind() == Phase::Kind::results && phase_.kind() != Phase::Kind::results;
}

} // namespace plenwick
