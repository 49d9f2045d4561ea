#include "startup/StartupItemChanges.h"

#include "startup/UserUnitChange.h"

namespace plenwick {
namespace {

using Kind = StartupItem::Kind;
using Reach = StartupItem::Reach;

std::optional<StartupActionError> failedWith(std::optional<std::string> message) {
    if (!message) return std::nullopt;
    return StartupActionError::failed(std::move(*message));
}

// The user's own entry says itself whether it starts.
std::optional<StartupActionError> turnYourEntry(const StartupItem& item, bool enabled, const UserChangeContext&) {
    return failedWith(setAutostartEntryEnabled(item.url, enabled));
}

// An entry every user gets: the user's own override turns it off for them.
std::optional<StartupActionError> turnEveryUsersEntry(const StartupItem& item, bool enabled,
                                                      const UserChangeContext& context) {
    return failedWith(enabled ? unhideAutostartEntry(context.userAutostart, *item.label)
                              : hideAutostartEntry(context.userAutostart, *item.label));
}

// A unit of the user's manager, their own or one every user gets.
std::optional<StartupActionError> turnUserUnit(const StartupItem& item, bool enabled,
                                               const UserChangeContext& context) {
    const UserUnitChange change{*item.label, item.name, enabled, item.reach == Reach::everyUser};
    return change.run(*context.runner);
}

CommandLine turnSystemService(const StartupItem& item, bool enabled) {
    return toggleCommand(ServiceScope::system, *item.label, enabled);
}

// Stopped and disabled first, so that no link is left to a unit that is gone.
std::optional<StartupActionError> stopUserUnit(const StartupItem& item, ProgramRunner& runner) {
    if (!item.label) return std::nullopt;
    return UserUnitChange::disableBeforeRemoving(runner, *item.label, item.name);
}

using Removal = StartupItemChanges::Removal;

// By kind, then by reach (yours, every user's, the system's).
const StartupItemChanges rows[2][3] = {
    {
        {.turnAsUser = turnYourEntry},
        {.turnAsUser = turnEveryUsersEntry},
        {},
    },
    {
        {.turnAsUser = turnUserUnit, .stopBeforeRemoving = stopUserUnit},
        {.turnAsUser = turnUserUnit, .stopBeforeRemoving = stopUserUnit},
        {.turnCommand = turnSystemService, .removal = Removal::systemService},
    },
};

} // namespace

const StartupItemChanges& startupItemChanges(Kind kind, Reach reach) {
    return rows[static_cast<int>(kind)][static_cast<int>(reach)];
}

} // namespace plenwick
