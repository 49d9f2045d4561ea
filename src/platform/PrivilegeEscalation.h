#pragma once
// Running a program as root: pkexec, whose authentication agent asks for the
// password. The program gets its arguments as they are, no shell in between.

#include <string>
#include <vector>

namespace plenwick {

// pkexec's status when the user dismissed the authentication dialog.
constexpr int escalationDismissedStatus = 126;
// pkexec's status when authorisation could not be obtained.
constexpr int escalationRefusedStatus = 127;

// The arguments after the tool (privilegeEscalationToolPath) for a program (an
// absolute path) and its arguments.
std::vector<std::string> elevatedProgramArguments(const std::string& program,
                                                  const std::vector<std::string>& arguments);

} // namespace plenwick
