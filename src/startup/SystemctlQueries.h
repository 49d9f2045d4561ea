#pragma once
// What the service manager says about services: each unit file's enablement
// ("list-unit-files") and each loaded unit's activity ("list-units"). systemctl runs
// through the program runner with the units asked about as arguments, which keeps it
// from working out the state of every other unit. A missing or failing tool, or no
// running manager, gives no answer, so the states stay unknown rather than wrong; so
// does one that runs past its time limit (it parses every unit file asked about, and a
// file built to cost can take it seconds), which is killed.

#include "startup/ServiceScope.h"

#include "services/ProgramRunner.h"

#include "base/ToolPaths.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plenwick {

struct ServiceDefinition;

// The STATE column ("enabled", "disabled", "static", "masked", …) by unit name.
// Lines that don't read as "<name>.service <state> …" are skipped.
std::map<std::string, std::string> parseListUnitFiles(std::string_view output);
// The ACTIVE column ("active", "inactive", "failed", …) by unit name; a leading
// status mark ("●", "*") is skipped, and so are lines of another shape.
std::map<std::string, std::string> parseListUnits(std::string_view output);

// The arguments of systemctl for `command` ("list-unit-files", "enable", …), its
// options and then the units, after "--" so no name is taken for an option.
std::vector<std::string> systemctlArguments(ServiceScope scope, const std::vector<std::string>& command,
                                            const std::vector<std::string>& units);

// What the manager's answers say of one service.
struct ServiceState {
    bool listed = false;         // it can start on its own: the window lists it
    std::optional<bool> enabled; // none when the manager said nothing of its file
    std::optional<bool> running; // none when the manager gave no answer at all
    friend bool operator==(const ServiceState&, const ServiceState&) = default;
};

// One manager's answers for the units asked about.
struct ServiceStates {
    static constexpr std::size_t unitFileBatch = 40;
    // The unit-file bytes one batch has systemctl read at most (a larger file is a
    // batch of its own), so that a file built to cost holds up no other unit's answer.
    static constexpr std::size_t unitFileBatchBytes = 256 * 1024;
    // How long each query may run: real answers take tens of milliseconds.
    static constexpr std::chrono::milliseconds timeLimit{1000};

    std::optional<std::map<std::string, std::string>> unitFileStates; // none: no answer
    std::optional<std::map<std::string, std::string>> activeStates;   // none: no answer

    // Runs "list-unit-files" for `unitFiles` (in batches of `unitFileBatch` files and
    // at most `unitFileBatchBytes` of them, `unitFileBytes` giving each file's size by
    // its place, none counting as 0) and "list-units --all" for `units`, all at once and
    // each within `timeLimit`; asks nothing about an empty list. A batch that fails or
    // runs out of time leaves its units unknown.
    static ServiceStates query(ProgramRunner& runner, ServiceScope scope, const std::vector<std::string>& unitFiles,
                               const std::vector<std::string>& units,
                               const std::vector<std::size_t>& unitFileBytes = {});

    // The service's state. Its file is listed when the manager calls it enabled or
    // disabled, a template's also when "indirect" (only instances other than its default
    // one enabled); one the manager said nothing of is judged by its [Install] section,
    // its state unknown. Masked in the user's own folder, it is off for them whatever
    // every user's configuration says; an instance found by the link that enables it is
    // on whatever its template says. Running means "active" or "reloading".
    ServiceState of(const ServiceDefinition& service) const;
};

// Whether systemctl's error output says it reached no service manager (no bus to the
// user's manager, a system not started by systemd).
bool saysNoManagerReached(std::string_view errorOutput);

// Whether a state from "list-unit-files" is one of a unit that starts on its own
// when enabled: "enabled", "enabled-runtime" or "disabled".
bool isSwitchableState(std::string_view state);

} // namespace plenwick
