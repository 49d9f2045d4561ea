#pragma once
// Turning a unit of the user's own manager on or off, as the user, and what came of it.
// systemctl changes the unit's enablement first and then starts or stops it; that
// second step fails where no manager can be reached although the first was made, so
// after a failure the unit's state is asked again and decides what the user is told.
//
// A unit every user gets may be enabled for all of them (links in /etc/systemd/user),
// which this user's "disable" can't undo: such a unit is masked for this user to turn
// it off, and unmasked to turn it on, then started when that leaves it enabled for
// every user, else enabled for this user.

#include "startup/StartupActionError.h"
#include "startup/StartupChanges.h"

#include "services/ProgramRunner.h"

#include <optional>
#include <string>
#include <vector>

namespace plenwick {

struct UserUnitChange {
    std::string unit;  // the unit's name
    std::string name;  // what the window calls it
    bool enabled = false;
    bool everyUsers = false; // defined in a folder every user's manager reads

    // The command that makes the change; turning on a unit every user gets takes a
    // second one, which depends on what this leaves (see `run`).
    CommandLine firstCommand() const;
    // Runs the change; none when it was made whole.
    std::optional<StartupActionError> run(ProgramRunner& runner) const;

    // Stops and disables the user's unit before its file is deleted; what the user is
    // told, once the file is gone, when that failed with words.
    static std::optional<StartupActionError> disableBeforeRemoving(ProgramRunner& runner, const std::string& unit,
                                                                   const std::string& name);
    // The unit file's state as "systemctl --user is-enabled" gives it ("enabled",
    // "disabled", "masked", …); none when it gives no answer.
    static std::optional<std::string> stateOf(ProgramRunner& runner, const std::string& unit);
    // What a failed step came to, given the tool's words and the state it left.
    static std::optional<StartupActionError> outcome(const UserUnitChange& change, const std::string& errorOutput,
                                                     const std::optional<std::string>& stateAfter);
};

} // namespace plenwick
