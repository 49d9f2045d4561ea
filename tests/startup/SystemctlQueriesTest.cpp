/*
 * Checks how recorded systemctl output is parsed by column and how ServiceStates turns unit-file
 * and active states into each service's enabled, running and listed answers. It also checks how
 * ServiceStates::query drives a ScriptedRunner: one list-unit-files and one list-units command per
 * scope, split into batches by count and by file bytes. A failed, missing or killed command leaves
 * only its own units' states unknown.
 */
#include "startup/SystemctlQueries.h"

#include "startup/ServiceUnits.h"

#include "ScriptedRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

using namespace plenwick;
using namespace plenwick::test;

namespace {

// A service whose file is its own (no template's instance), with no [Install] section.
ServiceDefinition service(const std::string& unit) {
    ServiceDefinition definition;
    // Unit and unit file are the same name, so states.of looks the file state up under the unit
    // itself; the template instance below sets them apart.
    definition.unit = definition.unitFile = unit;
    return definition;
}

// Recorded from systemd 252 with --no-legend --no-pager --plain.
const char* const unitFiles = "console-getty.service                  disabled disabled\n"
                              "dbus.service                           static   -\n"
                              "cryptdisks.service                     masked   enabled\n"
                              "dbus-org.freedesktop.login1.service    alias    -\n"
                              "getty@.service                         enabled  enabled\n"
                              "postgresql@.service                    disabled enabled\n"
                              "systemd-timesyncd.service              enabled  enabled\n"
                              "run-once.service                       enabled-runtime enabled\n"
                              "\n"
                              "2 unit files listed.\n"
                              "garbage\n";

// The leading ● before gone.service is a status mark and not a column, and "half" has too few
// columns to be a unit line.
const char* const units = "dbus.service        loaded    active   running D-Bus System Message Bus\n"
                          "● gone.service      not-found inactive dead    gone.service\n"
                          "getty@tty1.service  loaded    active   running Getty on tty1\n"
                          "backup.service      loaded    failed   failed  Nightly backup\n"
                          "half\n";

} // namespace

TEST(SystemctlQueries, RecordedOutputsParseByColumn) {
    const auto states = parseListUnitFiles(unitFiles);
    // Eight of the eleven lines are units; the blank line, the count line and "garbage" are
    // dropped.
    EXPECT_EQ(states.size(), 8u);
    EXPECT_EQ(states.at("dbus.service"), "static");
    EXPECT_EQ(states.at("getty@.service"), "enabled");
    EXPECT_EQ(states.at("run-once.service"), "enabled-runtime");
    EXPECT_FALSE(states.count("2")) << "the count line is no unit";

    const auto active = parseListUnits(units);
    // Four of the five lines are kept; the one-word "half" line is dropped.
    EXPECT_EQ(active.size(), 4u);
    EXPECT_EQ(active.at("gone.service"), "inactive") << "the status mark is skipped";
    EXPECT_EQ(active.at("getty@tty1.service"), "active");
    EXPECT_TRUE(parseListUnitFiles("").empty());
}

TEST(SystemctlQueries, OnlySwitchableStatesAreListedAsEnabledOrDisabled) {
    ServiceStates states;
    states.unitFileStates = parseListUnitFiles(unitFiles);
    states.activeStates = parseListUnits(units);
    EXPECT_EQ(states.of(service("systemd-timesyncd.service")).enabled, true);
    // enabled-runtime counts as enabled, like enabled.
    EXPECT_EQ(states.of(service("run-once.service")).enabled, true);
    EXPECT_EQ(states.of(service("console-getty.service")).enabled, false);
    // States that can't be switched, such as static or masked, leave enabled unknown rather than
    // false.
    EXPECT_EQ(states.of(service("dbus.service")).enabled, std::nullopt) << "static";
    EXPECT_EQ(states.of(service("cryptdisks.service")).enabled, std::nullopt) << "masked";
    EXPECT_EQ(states.of(service("never-heard-of.service")).enabled, std::nullopt);
    EXPECT_EQ(states.of(service("dbus.service")).running, true);
    EXPECT_EQ(states.of(service("backup.service")).running, false);
    // The list-units query was answered and this unit is absent from it, so it is known not to
    // run; a failed query gives unknown instead (see the bus error below).
    EXPECT_EQ(states.of(service("not-loaded.service")).running, false) << "the manager answered: not loaded";
    for (const char* state : {"static", "masked", "alias", "generated", "transient", "indirect", "linked"})
        EXPECT_FALSE(isSwitchableState(state)) << state;
    // console-getty is disabled but switchable, so it is listed; dbus is static, so it is not.
    EXPECT_TRUE(states.of(service("console-getty.service")).listed);
    EXPECT_FALSE(states.of(service("dbus.service")).listed);

    // An instance by its template's file: "indirect" lists it, its link enables it.
    ServiceDefinition instance = service("postgresql@15-main.service");
    instance.unitFile = "postgresql@.service";
    // The instance has no file state of its own and takes the template's, disabled, so it reads as
    // not enabled.
    EXPECT_EQ(states.of(instance), (ServiceState{true, false, false}));
    states.unitFileStates->at("postgresql@.service") = "indirect";
    // Indirect alone gives no answer; together with enabledByLink the instance reads as enabled.
    instance.enabledByLink = true;
    EXPECT_EQ(states.of(instance), (ServiceState{true, true, false}));
    // Masked in the user's own folder: off whatever the manager says of the file.
    ServiceDefinition masked = service("systemd-timesyncd.service");
    masked.maskedByUser = true;
    masked.file.installable = true;
    // maskedByUser overrides the manager's "enabled" for this file.
    EXPECT_EQ(states.of(masked), (ServiceState{true, false, false}));
    // Nothing said of it: judged by its [Install] section, its state unknown.
    ServiceDefinition unheard = service("never-heard-of.service");
    unheard.file.installable = true;
    // With no file state, installable decides whether it is listed, and enabled stays unknown.
    EXPECT_EQ(states.of(unheard), (ServiceState{true, std::nullopt, false}));
}

TEST(SystemctlQueries, AsksForTheUnitsGivenAndFailuresLeaveStatesUnknown) {
    ScriptedRunner runner;
    // -b.service comes after "--", so systemctl takes it as a unit name and not as an option.
    const std::string files = "/bin/systemctl --user list-unit-files --type=service --no-legend --no-pager --plain -- "
                              "a.service -b.service";
    const std::string loaded = "/bin/systemctl --user list-units --type=service --all --no-legend --no-pager --plain -- "
                               "a.service -b.service";
    runner.succeed(files, "a.service enabled enabled\n");
    // Exit status 1 with only a bus error fails list-units, so running stays unknown while enabled
    // still comes from list-unit-files.
    runner.answer(loaded, {1, {}, "Failed to connect to bus: No medium found\n"});
    ServiceStates states =
        ServiceStates::query(runner, ServiceScope::user, {"a.service", "-b.service"}, {"a.service", "-b.service"});
    // The two queries run together and may be recorded in either order, so sorting makes the
    // comparison fixed.
    std::sort(runner.calls.begin(), runner.calls.end()); // asked at once
    EXPECT_EQ(runner.calls, (std::vector<std::string>{files, loaded})) << "a name after -- is no option";
    EXPECT_EQ(states.of(service("a.service")).enabled, true);
    EXPECT_EQ(states.of(service("a.service")).running, std::nullopt) << "no running manager";

    // A machine without systemctl at all.
    runner.answers.clear();
    // With no scripted answers, both commands fail, so both states stay unknown.
    states = ServiceStates::query(runner, ServiceScope::system, {"a.service"}, {"a.service"});
    EXPECT_EQ(states.of(service("a.service")).enabled, std::nullopt);
    EXPECT_EQ(states.of(service("a.service")).running, std::nullopt);
    std::sort(runner.calls.begin(), runner.calls.end());
    // After sorting, "list-units" comes after "list-unit-files" because '-' sorts before 's', so
    // back() is the list-units call.
    EXPECT_EQ(runner.calls.back().rfind("/bin/systemctl list-units", 0), 0u) << "no --user for the system";

    // A long list in batches, each one's answer kept.
    std::vector<std::string> many;
    for (int i = 0; i < 85; ++i) many.push_back("u" + std::to_string(i) + ".service");
    for (std::size_t first = 0; first < many.size(); first += ServiceStates::unitFileBatch) {
        std::string line = "/bin/systemctl list-unit-files --type=service --no-legend --no-pager --plain --";
        for (std::size_t i = first; i < std::min(many.size(), first + ServiceStates::unitFileBatch); ++i)
            line += " " + many[i];
        // Each batch answers only its first name. With batches of 40 those names are u0, u40 and
        // u80, which matches three calls and u80 being known.
        runner.succeed(line, many[first] + " disabled enabled\n");
    }
    runner.calls.clear();
    // The running list is empty, so no list-units call is made and only the three list-unit-files
    // calls are counted.
    states = ServiceStates::query(runner, ServiceScope::system, many, {});
    EXPECT_EQ(runner.calls.size(), 3u);
    EXPECT_EQ(states.of(service("u0.service")).enabled, false);
    EXPECT_EQ(states.of(service("u80.service")).enabled, false);
    EXPECT_EQ(states.of(service("u1.service")).enabled, std::nullopt);

    // Nothing to ask about: nothing run (systemctl would list every unit).
    runner.calls.clear();
    // An empty unit list after "--" would make systemctl list every unit, so nothing is run.
    ServiceStates::query(runner, ServiceScope::system, {}, {});
    EXPECT_TRUE(runner.calls.empty());
}

// systemctl reads every unit file it is asked about: files built to cost are asked
// about apart, so that the others' answers come, and a query past its time limit
// leaves only its own units unknown.
TEST(SystemctlQueries, LargeUnitFilesAreAskedAboutApartAndAQueryOutOfTimeLeavesOnlyItsOwnUnknown) {
    ScriptedRunner runner;
    const std::string list = "/bin/systemctl --user list-unit-files --type=service --no-legend --no-pager --plain --";
    const std::size_t limit = ServiceStates::unitFileBatchBytes;
    const auto batches = [&](const std::vector<std::size_t>& bytes) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < bytes.size(); ++i) names.push_back("u" + std::to_string(i) + ".service");
        runner.calls.clear();
        ServiceStates::query(runner, ServiceScope::user, names, {}, bytes);
        std::sort(runner.calls.begin(), runner.calls.end());
        std::vector<std::string> asked;
        // Cutting off the shared command prefix leaves only " name name…" for each batch.
        for (const std::string& call : runner.calls) asked.push_back(call.substr(list.size()));
        return asked;
    };
    // Up to the limit together; a byte more is the next batch's; a file over it alone.
    EXPECT_EQ(batches({limit / 2, limit / 2, 10}), (std::vector<std::string>{" u0.service u1.service", " u2.service"}));
    // limit/2 + (limit/2 - 1) + 1 is exactly the limit, so all three share one call.
    EXPECT_EQ(batches({limit / 2, limit / 2 - 1, 1}), (std::vector<std::string>{" u0.service u1.service u2.service"}));
    EXPECT_EQ(batches({limit / 2, limit / 2 + 1}), (std::vector<std::string>{" u0.service", " u1.service"}));
    // The 1 MiB file goes alone, and the file after it starts its own batch again.
    EXPECT_EQ(batches({100, 1024 * 1024, 100}),
              (std::vector<std::string>{" u0.service", " u1.service", " u2.service"}));
    // Without sizes, every file counts as 0 bytes, so both fit in one batch.
    EXPECT_EQ(batches({100, 100}), (std::vector<std::string>{" u0.service u1.service"})) << "sizes unknown: 0";

    // The query of the large file runs out of time; the others' answer stands.
    runner.succeed(list + " small.service", "small.service enabled enabled\n");
    // The result is marked killed by SIGKILL after its time ran out, so its output is ignored even
    // though it looks valid.
    ProcessResult outOfTime{ProcessResult::killedStatus, "large.service enabled enabled\n", {}, SIGKILL, true};
    runner.answer(list + " large.service", outOfTime);
    ServiceStates states =
        ServiceStates::query(runner, ServiceScope::user, {"small.service", "large.service"}, {}, {300, 1024 * 1024});
    EXPECT_EQ(states.of(service("small.service")).enabled, true);
    EXPECT_EQ(states.of(service("large.service")).enabled, std::nullopt) << "what it said before it was killed is not trusted";
}
