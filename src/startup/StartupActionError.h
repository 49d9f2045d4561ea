#pragma once
// What the Startup Items window's alert says of a change: one that failed, or one that
// was made although what should follow it at once (stopping or starting the service,
// stopping it before its file went) could not be done.

#include <string>

namespace plenwick {

struct StartupActionError {
    enum class Outcome {
        failed,              // nothing (or not all) of the change was made
        turnedOffNotStopped, // it won't start again, but it couldn't be stopped now
        turnedOnNotStarted,  // it starts from now on, but couldn't be started now
        removedNotStopped,   // its definition is gone, but it couldn't be stopped first
    };
    Outcome outcome = Outcome::failed;
    std::string message; // a sentence of ours
    std::string detail;  // a tool's own words, shown below it; empty when none

    static StartupActionError failed(std::string message, std::string detail = {}) {
        return {Outcome::failed, std::move(message), std::move(detail)};
    }
    friend bool operator==(const StartupActionError&, const StartupActionError&) = default;
};

} // namespace plenwick
