#pragma once
// What the main window shows: the home page, a scan under way, the results, or the
// failure of a scan. The workflows set it through `set`; the state settles it as its
// outermost operation ends.

#include "app/StateChanges.h"

#include <optional>
#include <string>

namespace plenwick {

class WindowPhase {
public:
    class Phase {
    public:
        enum class Kind { failed, home, scanning, results };
        static Phase home() { return Phase(Kind::home, {}); }
        static Phase scanning() { return Phase(Kind::scanning, {}); }
        static Phase results() { return Phase(Kind::results, {}); }
        static Phase failed(std::string message) { return Phase(Kind::failed, std::move(message)); }
        Kind kind() const noexcept { return kind_; }
        // The user-facing message of a failed phase.
        const std::string& message() const noexcept { return message_; }
        friend bool operator==(const Phase&, const Phase&) = default;

    private:
        Phase(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}
        Kind kind_;
        std::string message_;
    };

    explicit WindowPhase(StateChanges& changes) noexcept : changes_(changes) {}
    WindowPhase(const WindowPhase&) = delete;
    WindowPhase& operator=(const WindowPhase&) = delete;

    const Phase& current() const noexcept { return phase_; }
    // The phase may pass through another value within one operation (a scan started
    // during a scan leaves and re-enters scanning); `settle` takes such a change back.
    void set(Phase phase);
    // As the state's outermost operation ends: forgets a phase that came back to where
    // it was, and says whether the phase left the results.
    bool settle();

private:
    StateChanges& changes_;
    Phase phase_ = Phase::home();
    std::optional<Phase> phaseBeforeOperation_;
};

} // namespace plenwick
