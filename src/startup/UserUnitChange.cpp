/*
 * Carries out a change to a user unit through systemctl --user and turns the result into what the
 * user is told. run executes firstCommand. For a unit every user gets, a successful unmask is
 * followed by either start or enable --now, chosen by what is-enabled reports. After any failure
 * run asks is-enabled again, so outcome can tell a change that was never made from one that was
 * made but whose start or stop failed. disableBeforeRemoving disables a unit before its file is
 * deleted and does not report on a unit the user masked.
 */
#include "startup/UserUnitChange.h"

#include "startup/SystemctlQueries.h"

#include "base/ToolPaths.h"

namespace plenwick {
namespace {

// Only trailing newlines, spaces and carriage returns are removed, so "enabled\n" becomes
// "enabled" while leading blanks stay.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) text.pop_back();
    return text;
}

CommandLine userCommand(std::vector<std::string> command, const std::string& unit) {
    return {systemctlToolPath, systemctlArguments(ServiceScope::user, command, {unit})};
}

bool isOnState(const std::string& state) { return state == "enabled" || state == "enabled-runtime"; }
// Unlike isSwitchableState, the masked states count as off here, because masking is how a unit
// every user gets is turned off for this user.
bool isOffState(const std::string& state) {
    return state == "disabled" || state == "masked" || state == "masked-runtime";
}

} // namespace

CommandLine UserUnitChange::firstCommand() const {
    // Turning on is unmask for a unit every user gets (run adds the rest) and enable --now for the
    // user's own unit. Turning off is mask --now or disable --now.
    if (enabled) return everyUsers ? userCommand({"unmask"}, unit) : userCommand({"enable", "--now"}, unit);
    return userCommand({everyUsers ? "mask" : "disable", "--now"}, unit);
}

std::optional<std::string> UserUnitChange::stateOf(ProgramRunner& runner, const std::string& unit) {
    // It prints the state also when its status says "not enabled".
    const ProcessResult result = runner.run(systemctlToolPath, systemctlArguments(ServiceScope::user, {"is-enabled"}, {unit}));
    const std::string output = trimmed(result.output);
    // A negative status, an empty output or more than one word gives no answer. A positive nonzero
    // status still yields the printed word.
    if (result.status < 0 || output.empty() || output.find_first_of(" \n\t") != std::string::npos) return std::nullopt;
    return output;
}

std::optional<StartupActionError> UserUnitChange::outcome(const UserUnitChange& change, const std::string& errorOutput,
                                                          const std::optional<std::string>& stateAfter) {
    const std::string detail = trimmed(errorOutput);
    // Whether the change was made depends only on the state afterwards. An enable whose start
    // failed still counts as made, and a change with no readable state counts as not made.
    const bool made = stateAfter && (change.enabled ? isOnState(*stateAfter) : isOffState(*stateAfter));
    const std::string quoted = "“" + change.name + "”";
    if (!made) {
        // A failure without words: the refreshed list shows what is true.
        if (detail.empty()) return std::nullopt;
        return StartupActionError::failed(
            std::string("Couldn’t turn ") + (change.enabled ? "on " : "off ") + quoted + ".", detail);
    }
    // The explanation in brackets is added only when the error text says no manager was reached.
    const std::string why = saysNoManagerReached(detail) ? " (no service manager is running)." : ".";
    if (change.enabled)
        return StartupActionError{StartupActionError::Outcome::turnedOnNotStarted,
                                  quoted + " is turned on and starts at your next login, but it couldn’t be started now" + why,
                                  detail};
    return StartupActionError{StartupActionError::Outcome::turnedOffNotStopped,
                              quoted + " is turned off and won’t start again, but it couldn’t be stopped now" + why,
                              detail};
}

std::optional<StartupActionError> UserUnitChange::disableBeforeRemoving(ProgramRunner& runner, const std::string& unit,
                                                                       const std::string& name) {
    const CommandLine command = disableCommand(ServiceScope::user, unit);
    const ProcessResult result = runner.run(command.program, command.arguments);
    const std::string detail = trimmed(result.error);
    // Success, or a failure without error text, reports nothing.
    if (result.status == 0 || detail.empty()) return std::nullopt;
    // One the user masked (turned off for them) is stopped and can't be disabled: nothing is wrong.
    if (stateOf(runner, unit) == "masked") return std::nullopt;
    // An unreadable state compares unequal to "masked", so the error is reported.
    return StartupActionError{StartupActionError::Outcome::removedNotStopped,
                              "“" + name + "” is deleted, but it couldn’t be stopped and turned off first" +
                                  (saysNoManagerReached(detail) ? " (no service manager is running)." : "."),
                              detail};
}

std::optional<StartupActionError> UserUnitChange::run(ProgramRunner& runner) const {
    const CommandLine first = firstCommand();
    ProcessResult result = runner.run(first.program, first.arguments);
    // Only a successful unmask of a unit every user gets takes the second step; a failed unmask
    // goes straight to outcome.
    if (result.status == 0 && enabled && everyUsers) {
        // Unmasked: on again when every user's configuration enables it, else enabled
        // for this user as their own unit would be.
        const auto state = stateOf(runner, unit);
        const bool onForEveryone = state && isOnState(*state);
        const CommandLine next = onForEveryone ? userCommand({"start"}, unit) : userCommand({"enable", "--now"}, unit);
        // The second command's result replaces the first's, so both the success check and the
        // reported error concern it.
        result = runner.run(next.program, next.arguments);
    }
    if (result.status == 0) return std::nullopt;
    // The state is read after the failure, so outcome can judge whether the enablement step took
    // effect.
    return outcome(*this, result.error, stateOf(runner, unit));
}

} // namespace plenwick
