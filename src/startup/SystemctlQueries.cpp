/*
 * Turns systemctl's plain listings into maps keyed by unit name and combines them into one
 * service's state. query starts every list-unit-files batch and the single list-units call on
 * threads of their own through the program runner, then waits for each in turn; any call that
 * failed or ran past its time limit is dropped. parseListUnitFiles and parseListUnits read the
 * output line by line. of() then looks a service up in those maps, and the manager's answer
 * replaces the [Install] section's verdict only when the service's file appears in it.
 */
#include "startup/SystemctlQueries.h"

#include "startup/ServiceUnits.h"

#include "base/PathNames.h"
#include "base/TextLines.h"

#include <algorithm>
#include <future>

namespace plenwick {
namespace {

// The line's fields, split at blanks and tabs.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> found;
    std::size_t at = 0;
    while (at < line.size()) {
        // Any run of blanks, tabs or carriage returns separates two fields, so leading, trailing
        // and repeated separators give no empty field. For example "  a.service\tenabled " gives
        // "a.service" and "enabled", and a line of blanks gives an empty list.
        const std::size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string_view::npos) break;
        std::size_t end = line.find_first_of(" \t\r", start);
        if (end == std::string_view::npos) end = line.size();
        found.push_back(line.substr(start, end - start));
        at = end;
    }
    return found;
}

bool isServiceName(std::string_view name) { return hasNameSuffix(name, ".service"); }

bool isOnState(std::string_view state) { return state == "enabled" || state == "enabled-runtime"; }

bool isStatusMark(std::string_view field) { return field == "●" || field == "*" || field == "×"; }

} // namespace

std::map<std::string, std::string> parseListUnitFiles(std::string_view output) {
    std::map<std::string, std::string> states;
    forEachLine(output, [&states](std::string_view line) {
        const auto parts = fields(lineContent(line));
        // Both name and state are needed; other lines and non-service lines are dropped. emplace
        // keeps the first state when a name repeats.
        if (parts.size() < 2 || !isServiceName(parts[0])) return;
        states.emplace(std::string(parts[0]), std::string(parts[1]));
    });
    return states;
}

std::map<std::string, std::string> parseListUnits(std::string_view output) {
    std::map<std::string, std::string> states;
    forEachLine(output, [&states](std::string_view line) {
        auto parts = fields(lineContent(line));
        // Dropping the mark shifts the columns so that UNIT is parts[0] and ACTIVE is parts[2],
        // whether or not the line carried a mark.
        if (!parts.empty() && isStatusMark(parts[0])) parts.erase(parts.begin());
        // UNIT LOAD ACTIVE SUB DESCRIPTION…
        if (parts.size() < 4 || !isServiceName(parts[0])) return;
        states.emplace(std::string(parts[0]), std::string(parts[2]));
    });
    return states;
}

std::vector<std::string> systemctlArguments(ServiceScope scope, const std::vector<std::string>& command,
                                            const std::vector<std::string>& units) {
    std::vector<std::string> arguments;
    // The order is --user, then the command with its options, then "--" and the units. "--" is
    // added even when there are no units. For example, user scope with {"is-enabled"} and
    // {"a.service"} gives --user is-enabled -- a.service.
    if (scope == ServiceScope::user) arguments.emplace_back("--user");
    arguments.insert(arguments.end(), command.begin(), command.end());
    arguments.emplace_back("--");
    arguments.insert(arguments.end(), units.begin(), units.end());
    return arguments;
}

ServiceStates ServiceStates::query(ProgramRunner& runner, ServiceScope scope, const std::vector<std::string>& unitFiles,
                                   const std::vector<std::string>& units,
                                   const std::vector<std::size_t>& unitFileBytes) {
    ServiceStates states;
    // Without a running manager systemctl works out each unit file's state itself, a
    // millisecond or more apiece: a long list is asked about in batches, and all of
    // them and the activity query run at once.
    const auto start = [&runner, scope](std::vector<std::string> command, std::vector<std::string> names) {
        // Command and names are moved into the task so each thread owns its arguments. The runner
        // is captured by reference, which is sound because a std::async future blocks until its
        // task ends, at get() or at destruction.
        return std::async(std::launch::async, [&runner, scope, command = std::move(command), names = std::move(names)] {
            return runner.runWithin(systemctlToolPath, systemctlArguments(scope, command, names), timeLimit);
        });
    };
    // A file with no size given counts as 0 bytes, so a short or empty unitFileBytes limits
    // batches by count alone.
    const auto bytesOf = [&unitFileBytes](std::size_t at) { return at < unitFileBytes.size() ? unitFileBytes[at] : 0; };
    std::vector<std::future<ProcessResult>> batches;
    // Each batch takes its first file whatever its size, then adds files while it holds fewer than
    // unitFileBatch and the running total stays within unitFileBatchBytes. Sizes of 200, 100 and
    // 10 KiB give [0] (200 + 100 > 256), then [1, 2] (110 KiB).
    for (std::size_t first = 0; first < unitFiles.size();) {
        std::size_t end = first + 1, bytes = bytesOf(first);
        while (end < unitFiles.size() && end - first < unitFileBatch && bytes + bytesOf(end) <= unitFileBatchBytes)
            bytes += bytesOf(end++);
        std::vector<std::string> batch(unitFiles.begin() + static_cast<std::ptrdiff_t>(first),
                                       unitFiles.begin() + static_cast<std::ptrdiff_t>(end));
        batches.push_back(
            start({"list-unit-files", "--type=service", "--no-legend", "--no-pager", "--plain"}, std::move(batch)));
        first = end;
    }
    std::optional<std::future<ProcessResult>> activity;
    if (!units.empty())
        activity = start({"list-units", "--type=service", "--all", "--no-legend", "--no-pager", "--plain"}, units);
    // unitFileStates stays absent only if every batch failed. Once one batch succeeds, a failed
    // batch's units are merely missing from the map, which of() reads as no answer for those
    // files. merge never overwrites a state that is already there.
    for (auto& batch : batches) {
        const ProcessResult result = batch.get();
        if (result.status != 0 || result.timedOut) continue;
        if (!states.unitFileStates) states.unitFileStates.emplace();
        states.unitFileStates->merge(parseListUnitFiles(result.output));
    }
    if (activity) {
        const ProcessResult result = activity->get();
        // A failed activity query leaves activeStates empty, so running stays unknown rather than
        // false.
        if (result.status == 0 && !result.timedOut) states.activeStates = parseListUnits(result.output);
    }
    return states;
}

ServiceState ServiceStates::of(const ServiceDefinition& service) const {
    ServiceState state;
    if (activeStates) {
        const auto it = activeStates->find(service.unit);
        // A unit missing from a successful answer is not running (false), as distinct from unknown
        // when there was no answer.
        state.running = it != activeStates->end() && (it->second == "active" || it->second == "reloading");
    }
    // The [Install] section decides listed first; that value stands when the file's state is
    // unknown or the user masked the unit.
    state.listed = service.file.installable;
    if (service.maskedByUser) {
        state.enabled = false;
        return state;
    }
    const std::string* fileState = nullptr;
    if (unitFileStates) {
        const auto it = unitFileStates->find(service.unitFile);
        if (it != unitFileStates->end()) fileState = &it->second;
    }
    if (!fileState) return state;
    // A unit whose name differs from its file's name is an instance of a template, and only an
    // instance is listed on "indirect".
    const bool instance = service.unit != service.unitFile;
    state.listed = isSwitchableState(*fileState) || (instance && *fileState == "indirect");
    // enabled is set only for a listed file, so a "static" or "masked" state leaves it unknown. A
    // link that enables the instance turns it on even when the file state is "disabled" or
    // "indirect".
    if (state.listed) state.enabled = service.enabledByLink || isOnState(*fileState);
    return state;
}

// A plain substring match anywhere in the error text; any other failure is read as having reached
// a manager.
bool saysNoManagerReached(std::string_view errorOutput) {
    return errorOutput.find("Failed to connect to bus") != std::string_view::npos ||
           errorOutput.find("has not been booted with systemd") != std::string_view::npos;
}

bool isSwitchableState(std::string_view state) { return isOnState(state) || state == "disabled"; }

} // namespace plenwick
