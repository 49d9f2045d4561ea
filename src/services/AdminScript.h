#pragma once
// Runs a program with administrator rights behind a password prompt, keeping a
// dismissed prompt apart from a failed program.

#include "services/ProgramRunner.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plenwick {

class AdminScript {
public:
    class Failure : public std::exception {
    public:
        enum class Kind { failed, cancelled };
        // Nothing ran as root, or our own step failed: `message` is a sentence of ours,
        // `detail` the tool's own words behind it (none when empty).
        static Failure failed(std::string message, std::string detail = {}) {
            return Failure(Kind::failed, std::move(message), std::move(detail), false);
        }
        // The program ran as root and failed: `errorOutput` is what it printed.
        static Failure programFailed(std::string errorOutput);
        static Failure cancelled() { return Failure(Kind::cancelled, {}, {}, false); }

        Kind kind() const noexcept { return kind_; }
        // A sentence of ours, or the program's own error output (see ranProgram).
        const std::string& message() const noexcept { return message_; }
        const std::string& detail() const noexcept { return detail_; }
        // The program was started as root and failed by itself, so `message` is its
        // output: a caller that ran another's tool words the failure itself.
        bool ranProgram() const noexcept { return ranProgram_; }
        // What the user sees: the message, then the detail on a line of its own.
        std::string errorDescription() const;
        const char* what() const noexcept override { return description_.c_str(); }

    private:
        Failure(Kind kind, std::string message, std::string detail, bool ranProgram);
        Kind kind_;
        std::string message_;
        std::string detail_;
        bool ranProgram_;
        std::string description_;
    };

    // The sentence for a failure of the privilege escalation itself (pkexec's own exit
    // status 127 and its words): no authorization service, no agent to ask for the
    // password, a refusal. None when `errorOutput` is not pkexec's.
    static std::optional<std::string> escalationFailureMessage(int status, const std::string& errorOutput);

    // Runs `program` (an absolute path) as root with `arguments`, no shell in between,
    // through the desktop's privilege escalation and returns its standard output.
    // Throws Failure and nothing else. Blocks the caller. The program never exits with
    // pkexec's own statuses.
    static std::string runProgram(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::string& prompt, ProgramRunner& runner = systemProgramRunner());

    // The texts of the failures.
    static const char* const prepareFailedMessage;
    static const char* const scriptFailedMessage;
    static const char* const cancelledMessage;
    static const char* const noAuthorityMessage;
    static const char* const noAgentMessage;
    static const char* const notAuthorizedMessage;
    static const char* const escalationFailedMessage;

};

// How callers run administrator programs, so tests can run them without privileges.
using AdminProgramRunner = std::function<std::string(const std::string& program, const std::vector<std::string>& arguments,
                                                     const std::string& prompt)>;

} // namespace plenwick
