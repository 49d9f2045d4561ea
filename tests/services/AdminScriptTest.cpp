/*
 * Checks how AdminScript::runProgram hands a program to pkexec through a ProgramRunner, and how it
 * turns pkexec's exit status and stderr into an AdminScript::Failure. It also checks the AdminMove
 * helpers: the helper's path and arguments, its refusal of any PKEXEC_UID that isn't a user id,
 * and the parsing of its result lines. Each test queues answers (status, output, error) on a
 * FakeRunner and reads back either the recorded calls or the Failure that was thrown. runAdminMove
 * runs inside a private mount namespace, and that test is skipped when the kernel gives none.
 */
#include "services/AdminMove.h"
#include "services/AdminScript.h"

#include "FakeRunner.h"
#include "common/MountNamespace.h"

#include <gtest/gtest.h>

using namespace plenwick;
using namespace plenwick::test;

// pkexec's own failures (recorded on machines without polkit, without an agent, and
// with a refusing rule) are worded for the user, its words below; a program that ran
// keeps its own words, and says it ran.
TEST(AdminScript, TheEscalationsOwnFailuresAreWorded) {
    FakeRunner runner;
    // Each call queues exactly one answer, so runProgram sees that result alone. An unexpected
    // success comes back as a "returned normally" Failure, so it shows as a wrong message instead
    // of an escaped exception.
    const auto failureOf = [&](ProcessResult answer) {
        runner.answers = {answer};
        try {
            AdminScript::runProgram("/bin/systemctl", {"disable", "--now", "--", "x.service"}, "prompt", runner);
        } catch (const AdminScript::Failure& failure) {
            return failure;
        }
        return AdminScript::Failure::failed("returned normally");
    };
    const std::string authority =
        "Error getting authority: Error initializing authority: Could not connect: No such file or directory";
    // A status of 127 with pkexec's authority error gives a Failure of kind failed that says the
    // program never ran. Its detail is the stderr without the final newline, and errorDescription
    // is the message, a newline, then that detail.
    const auto noPolkit = failureOf({127, "", authority + "\n"});
    EXPECT_EQ(noPolkit.kind(), AdminScript::Failure::Kind::failed);
    EXPECT_FALSE(noPolkit.ranProgram());
    EXPECT_EQ(noPolkit.message(),
              "No password prompt is available on this system (the polkit authorization service can’t be reached).");
    EXPECT_EQ(noPolkit.detail(), authority);
    EXPECT_EQ(noPolkit.errorDescription(), noPolkit.message() + "\n" + authority);
    EXPECT_EQ(failureOf({127, "", "Error executing command as another user: No authentication agent found.\n"}).message(),
              "No password prompt is available on this desktop (no polkit agent is running).");
    // Only the final newline is trimmed from the detail; the blank line inside pkexec's text
    // stays.
    const auto refused = failureOf({127, "", "Error executing command as another user: Not authorized\n\nThis incident has been reported.\n"});
    EXPECT_EQ(refused.message(), "Your account isn’t allowed to make changes as the administrator.");
    EXPECT_EQ(refused.detail(), "Error executing command as another user: Not authorized\n\nThis incident has been reported.");
    // A 127 whose text looks like pkexec's own but matches none of the wordings above gets the
    // generic wording.
    EXPECT_EQ(failureOf({127, "", "Cannot run program /x: No such file or directory\n"}).message(),
              "Plenwick couldn’t get the administrator’s rights.");

    // The program's own failure, also one that ends with 127 in words not pkexec's.
    const auto tool = failureOf({1, "", "Failed to disable unit: Unit file x.service does not exist.\n"});
    // Any other status means the program ran. Its trimmed stderr becomes the message itself, so
    // the detail is left empty.
    EXPECT_TRUE(tool.ranProgram());
    EXPECT_EQ(tool.message(), "Failed to disable unit: Unit file x.service does not exist.");
    EXPECT_TRUE(tool.detail().empty());
    // A 127 whose stderr isn't one of pkexec's wordings (here a shell's "not found") counts as the
    // program's own failure.
    EXPECT_TRUE(failureOf({127, "", "sh: 1: nothing: not found\n"}).ranProgram());
}

TEST(AdminScript, ProgramsRunWithTheirArgumentsAsTheyAre) {
    FakeRunner runner;
    const std::string program = "/opt/Plenwick.app/Contents/Helpers/PlenwickAdminMove";
    const std::vector<std::string> arguments{"/home/u/.local/share/Trash", "/Library/it's a \"name\"", "$(touch x); -n"};
    // The output is returned untrimmed even on status 0, and a FAIL line in it is not treated as
    // an error here; reading it is adminMoveReports' job.
    runner.answers = {{0, "FAIL:1\n", ""}};
    EXPECT_EQ(AdminScript::runProgram(program, arguments, "prompt", runner), "FAIL:1\n");
    ASSERT_EQ(runner.calls.size(), 1u);
    // Quotes, "$(...)" and a leading "-n" each reach pkexec as a separate argv entry after the
    // program, unchanged, so no shell parses them.
    EXPECT_EQ(runner.calls[0].path, "/usr/bin/pkexec");
    EXPECT_EQ(runner.calls[0].arguments,
              (std::vector<std::string>{program, arguments[0], arguments[1], arguments[2]}));

    const auto failureOf = [&](ProcessResult answer) {
        runner.answers = {answer};
        try {
            AdminScript::runProgram(program, arguments, "prompt", runner);
        } catch (const AdminScript::Failure& failure) {
            return failure;
        }
        return AdminScript::Failure::failed("returned normally");
    };
    // Status 126 with "Request dismissed" is the one case of kind cancelled, and it carries a
    // fixed description.
    const auto dismissed = failureOf({126, "", "Error executing command as another user: Request dismissed\n"});
    EXPECT_EQ(dismissed.kind(), AdminScript::Failure::Kind::cancelled);
    EXPECT_EQ(dismissed.errorDescription(), "The administrator password prompt was cancelled.");
    EXPECT_EQ(failureOf({1, "", "The administrator step must be started by pkexec.\n"}).errorDescription(),
              "The administrator step must be started by pkexec.");
    // When there is no stderr to quote, the text falls back to a generic one.
    EXPECT_EQ(failureOf({2, "", ""}).errorDescription(), "The administrator script failed.");
    // Status -1 stands for a runner that couldn't start the process; the runner's error follows
    // the "prepare" line.
    EXPECT_EQ(failureOf({-1, "", "No such file or directory"}).errorDescription(),
              "Couldn’t prepare the administrator script.\nNo such file or directory");
}

TEST(AdminMove, TheProgramLivesInPlenwicksBundle) {
    EXPECT_EQ(adminMoveProgramPath("/opt/Plenwick.app"), "/opt/Plenwick.app/Contents/Helpers/PlenwickAdminMove");
    // A path inside a nested helper bundle still resolves to the outer bundle's Contents/Helpers.
    EXPECT_EQ(adminMoveProgramPath("/opt/Plenwick.app/Contents/Library/LoginItems/PlenwickHelper.app"),
              "/opt/Plenwick.app/Contents/Helpers/PlenwickAdminMove");
    // An empty time zone adds no option; a non-empty one is put first as "--time-zone=...".
    EXPECT_EQ(adminMoveArguments("/t", {"/a", "/b"}, ""), (std::vector<std::string>{"/t", "/a", "/b"}));
    EXPECT_EQ(adminMoveArguments("/t", {"/a"}, "Europe/Berlin"),
              (std::vector<std::string>{"--time-zone=Europe/Berlin", "/t", "/a"}));
}

TEST(AdminMove, TheProgramTakesItsUserFromPkexecOnly) {
    // Run as uid 0: a normal user's run is root of a user namespace of its own there.
    const std::string outcome = inMountNamespace([]() -> std::string {
        std::string output, errors;
        // The cast makes the braced list deduce const char*, so the unset case can be written as
        // nullptr. Unset, non-numeric and empty PKEXEC_UID values must each end with status 1 and
        // one message line.
        for (const char* uid : {static_cast<const char*>(nullptr), "0; rm", ""})
            if (runAdminMove({"/tmp", "/tmp/x"}, uid, output, errors) != 1) return "served PKEXEC_UID " + std::string(uid ? uid : "(unset)");
        if (!output.empty()) return "output " + output;
        if (errors != "The administrator step must be started by pkexec.\n"
                      "The administrator step must be started by pkexec.\n"
                      "The administrator step must be started by pkexec.\n")
            return "told " + errors;
        errors.clear();
        // With a valid uid but only the Trash argument, there are no items, so the run is expected
        // to fail with "Nothing to move."
        if (runAdminMove({"/tmp"}, "65534", output, errors) != 1) return "moved nothing successfully";
        return errors == "Nothing to move.\n" ? "" : "told " + errors;
    });
    if (outcome == noMountNamespace) GTEST_SKIP() << "the kernel gives no mount namespace";
    EXPECT_EQ(outcome, "");
}

TEST(AdminMove, ParsesOnlyWholeResultLines) {
    // Only whole lines of the form "FAIL:<digits>" or "PART:<digits>:<reason>" count. Prefixed
    // noise, empty or non-numeric indexes, a PART line without the second colon, and blank lines
    // are all dropped. For example, "PART:7:" gives index 7, partial, with an empty reason, and
    // the final "FAIL:10" parses without a trailing newline.
    EXPECT_EQ(adminMoveReports("FAIL:2\nnoise FAIL:3\nFAIL:\nFAIL:4x\n\nPART:5:Operation not permitted\nPART:6\n"
                               "PART::x\nPART:7:\nFAIL:10"),
              (std::vector<AdminMoveReport>{{2, false, ""}, {5, true, "Operation not permitted"}, {7, true, ""}, {10, false, ""}}));
}
