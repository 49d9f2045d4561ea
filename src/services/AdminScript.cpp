#include "services/AdminScript.h"

#include "base/ToolPaths.h"
#include "platform/PrivilegeEscalation.h"

namespace plenwick {

const char* const AdminScript::prepareFailedMessage = "Couldn’t prepare the administrator script.";
const char* const AdminScript::scriptFailedMessage = "The administrator script failed.";
const char* const AdminScript::cancelledMessage = "The administrator password prompt was cancelled.";
const char* const AdminScript::noAuthorityMessage =
    "No password prompt is available on this system (the polkit authorization service can’t be reached).";
const char* const AdminScript::noAgentMessage =
    "No password prompt is available on this desktop (no polkit agent is running).";
const char* const AdminScript::notAuthorizedMessage = "Your account isn’t allowed to make changes as the administrator.";
const char* const AdminScript::escalationFailedMessage = "Plenwick couldn’t get the administrator’s rights.";

namespace {

std::string trimmedEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

} // namespace

AdminScript::Failure::Failure(Kind kind, std::string message, std::string detail, bool ranProgram)
    : kind_(kind), message_(kind == Kind::cancelled ? std::string(cancelledMessage) : std::move(message)),
      detail_(std::move(detail)), ranProgram_(ranProgram),
      description_(message_ + (detail_.empty() ? std::string() : "\n" + detail_)) {}

AdminScript::Failure AdminScript::Failure::programFailed(std::string errorOutput) {
    errorOutput = trimmedEnd(std::move(errorOutput));
    return Failure(Kind::failed, errorOutput.empty() ? scriptFailedMessage : std::move(errorOutput), {}, true);
}

std::string AdminScript::Failure::errorDescription() const { return description_; }

std::optional<std::string> AdminScript::escalationFailureMessage(int status, const std::string& errorOutput) {
    // pkexec ends with 127 whenever it ran nothing; its words are checked too, as a
    // program it ran may end with 127 as well (a shell that found no command).
    if (status != 127) return std::nullopt;
    const auto says = [&errorOutput](const char* text) { return errorOutput.find(text) != std::string::npos; };
    if (says("Error getting authority")) return noAuthorityMessage;
    if (says("No authentication agent found")) return noAgentMessage;
    if (says("Error executing command as another user: Not authorized")) return notAuthorizedMessage;
    if (errorOutput.rfind("Error executing command as another user", 0) == 0 ||
        errorOutput.rfind("Error checking for authorization", 0) == 0 || errorOutput.rfind("Cannot run program", 0) == 0 ||
        errorOutput.rfind("pkexec", 0) == 0 || errorOutput.rfind("Refusing to render service", 0) == 0)
        return escalationFailedMessage;
    return std::nullopt;
}

// The authentication agent shows its own message: pkexec takes no caller text.
std::string AdminScript::runProgram(const std::string& program, const std::vector<std::string>& arguments,
                                    const std::string& /*prompt*/, ProgramRunner& runner) {
    const ProcessResult result = runner.run(privilegeEscalationToolPath, elevatedProgramArguments(program, arguments));
    if (result.status == -1) throw Failure::failed(prepareFailedMessage, trimmedEnd(result.error));
    // The programs run this way end with 0 or 1, so 126 can only be pkexec's own.
    if (result.status == escalationDismissedStatus) throw Failure::cancelled();
    if (result.status != 0) {
        // pkexec's own words are never the whole message: they come below ours.
        if (auto sentence = escalationFailureMessage(result.status, result.error))
            throw Failure::failed(std::move(*sentence), trimmedEnd(result.error));
        throw Failure::programFailed(result.error);
    }
    return result.output;
}

} // namespace plenwick
