#pragma once
// How an item is turned on or off and removed, by its kind and reach: one row per
// pair, naming the changes' functions (StartupChanges, UserUnitChange). The model looks
// its item's row up and runs what the row names: a change as the user in the
// background, one through the administrator while the password is asked for.

#include "startup/StartupActionError.h"
#include "startup/StartupChanges.h"
#include "startup/StartupItem.h"

#include "services/ProgramRunner.h"

#include <optional>
#include <string>

namespace plenwick {

// What a change made as the user needs.
struct UserChangeContext {
    ProgramRunner* runner = nullptr; // runs the user's systemctl
    std::string userAutostart;       // $XDG_CONFIG_HOME/autostart, where overrides go
};

struct StartupItemChanges {
    // Turns the item on or off as the user; none when it was made whole.
    using TurnAsUser = std::optional<StartupActionError> (*)(const StartupItem& item, bool enabled,
                                                             const UserChangeContext& context);
    // The administrator's command that turns it on or off.
    using TurnCommand = CommandLine (*)(const StartupItem& item, bool enabled);
    // Stops it as the user before its definition is deleted; what the user is told,
    // once the file is gone, when that failed.
    using StopAsUser = std::optional<StartupActionError> (*)(const StartupItem& item, ProgramRunner& runner);

    // How it is removed: its file deleted, as the user where the folder is theirs to
    // write, else by the administrator; or, a system service, stopped, disabled and
    // deleted by one run of the administrator's program, so the password is asked once.
    enum class Removal { file, systemService };

    TurnAsUser turnAsUser = nullptr;   // set, or `turnCommand`, or neither: it can't be turned
    TurnCommand turnCommand = nullptr;
    StopAsUser stopBeforeRemoving = nullptr; // none: nothing runs apart from its file
    Removal removal = Removal::file;
};

// The row of `kind` and `reach`. No item is an autostart entry of the system's: that
// row turns nothing and removes the file alone.
const StartupItemChanges& startupItemChanges(StartupItem::Kind kind, StartupItem::Reach reach);

} // namespace plenwick
