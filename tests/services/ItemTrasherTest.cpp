/*
 * Checks ItemTrasher::trash, which moves items into the Trash under XDG_DATA_HOME, first stops the
 * user's systemd units through a ProgramRunner, and queues items it can't move itself for one
 * administrator step. The fixture points XDG_DATA_HOME at a temporary folder and builds an
 * Environment whose runner is a FakeRunner and whose adminMove callback each test picks. For the
 * tests that need root, asNobodyWithRoot runs the check as nobody and relays each pkexec command
 * over pipes to this process. There, as root, the real helper runs with PKEXEC_UID set, and its
 * status, output and error travel back so that AdminScript reads them as it would read pkexec's.
 */
#include "FakeRunner.h"

#include "base/LongPaths.h"
#include "common/DeepTree.h"
#include "common/TestSupport.h"
#include "services/AdminMove.h"
#include "services/ItemTrasher.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace plenwick;
using namespace plenwick::test;

namespace {

class ItemTrasherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The data folder is writable by everyone so the unprivileged run can create its own Trash
        // under it. The items folder is writable only by its owner.
        chmod(data.path().c_str(), 0777);
        chmod(items.path().c_str(), 0755);
        // The home Trash becomes data/root/Trash. TearDown unsets the variable instead of
        // restoring an earlier value.
        setenv("XDG_DATA_HOME", (data / "root").c_str(), 1);
    }
    void TearDown() override { unsetenv("XDG_DATA_HOME"); }
    // The name may contain subfolders; the tests create those folders first. The full path is
    // returned.
    std::string item(const std::string& name, const std::string& content = "x") {
        writeFile(items / name, content);
        return items / name;
    }
    ItemTrasher::Environment environment(AdminProgramRunner admin) {
        ItemTrasher::Environment env;
        // The Environment keeps a pointer to the fixture's FakeRunner, so it must not outlive the
        // fixture.
        env.runner = &runner;
        env.adminMove = std::move(admin);
        // This is the helper program built with the tests, so administrator steps run the real
        // code.
        env.adminMoveProgram = PLENWICK_ADMIN_MOVE_PROGRAM;
        return env;
    }
    TempFolder data;
    TempFolder items;
    FakeRunner runner;
};

void sendText(FILE* to, const std::string& text) {
    // The frame is a 64-bit size in host byte order followed by the bytes. The flush lets the
    // other side's blocking read return at once.
    const std::uint64_t size = text.size();
    fwrite(&size, sizeof size, 1, to);
    fwrite(text.data(), 1, size, to);
    fflush(to);
}

bool receiveText(FILE* from, std::string& text) {
    std::uint64_t size = 0;
    // It returns false at end of input before a size arrives, or when fewer bytes than the size
    // come. That ends the parent's serving loop once the child's write end is gone.
    if (fread(&size, sizeof size, 1, from) != 1) return false;
    text.resize(size);
    return fread(text.data(), 1, size, from) == size;
}

// Runs `check` as nobody; the administrator step it hands over runs here, as root,
// the way pkexec would run it (PKEXEC_UID naming nobody), and its outcome goes back
// through AdminScript as pkexec's would. `beforeStep` runs just before each step; the
// prompts and the arguments are collected in `steps`.
struct AdminStep {
    // These are the prompt, the program pkexec was asked to run, and that program's arguments, in
    // the order the steps came.
    std::string prompt, program;
    std::vector<std::string> arguments;
};

// Hands pkexec's command to the parent and returns what running it there gave.
class RelayRunner : public ProgramRunner {
public:
    // The relay sends the prompt first, then the command. A NUL follows each argument, because
    // arguments may hold any other byte, newlines included.
    RelayRunner(FILE* out, FILE* in, const std::string& prompt) : out_(out), in_(in), prompt_(prompt) {}
    // The path (pkexec's) is ignored; only the command is relayed.
    ProcessResult run(const std::string&, const std::vector<std::string>& command) override {
        sendText(out_, prompt_);
        std::string joined;
        for (const std::string& argument : command) joined += argument + '\0';
        sendText(out_, joined);
        ProcessResult result;
        std::string status;
        // If the parent stops answering, the default ProcessResult is returned unchanged.
        if (!receiveText(in_, status) || !receiveText(in_, result.output) || !receiveText(in_, result.error))
            return result;
        // The status travels as decimal text and is parsed back here.
        result.status = std::stoi(status);
        return result;
    }

private:
    FILE* out_;
    FILE* in_;
    std::string prompt_;
};

std::string asNobodyWithRoot(const std::function<std::string(const AdminProgramRunner&)>& check,
                             std::vector<AdminStep>& steps, const std::function<void()>& beforeStep = {}) {
    // toRoot carries requests from the nobody side to the root side, and toChild carries the
    // answers back. Each side closes the ends it doesn't use, so the root side sees end of input
    // once the nobody side's write end closes.
    int toRoot[2], toChild[2];
    if (pipe(toRoot) != 0 || pipe(toChild) != 0) return "pipe failed";
    return asNobody(
        [&]() -> std::string {
            close(toRoot[0]);
            close(toChild[1]);
            FILE* out = fdopen(toRoot[1], "w");
            FILE* in = fdopen(toChild[0], "r");
            // The check gets an AdminProgramRunner that still goes through
            // AdminScript::runProgram, so the real pkexec-result handling is what gets tested;
            // only the process launch is relayed.
            return check([&](const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& prompt) {
                RelayRunner relay(out, in, prompt);
                return AdminScript::runProgram(program, arguments, prompt, relay);
            });
        },
        [&] {
            close(toRoot[1]);
            close(toChild[0]);
            FILE* in = fdopen(toRoot[0], "r");
            FILE* out = fdopen(toChild[1], "w");
            AdminStep step;
            std::string joined;
            // One step is served for each prompt-and-command pair, until the pipe ends.
            while (receiveText(in, step.prompt) && receiveText(in, joined)) {
                std::vector<std::string> command;
                // The command is cut at each NUL. Because every argument ends with one, nothing
                // follows the last cut: "p\0a\0" gives {"p", "a"}.
                for (std::size_t pos = 0, end; (end = joined.find('\0', pos)) != std::string::npos; pos = end + 1)
                    command.push_back(joined.substr(pos, end - pos));
                step.program = command.empty() ? std::string() : command.front();
                step.arguments.assign(command.begin() + (command.empty() ? 0 : 1), command.end());
                steps.push_back(step);
                // beforeStep runs after the step is recorded but before it runs, so a test can
                // change the disk between queueing an item and the helper's move.
                if (beforeStep) beforeStep();
                // PKEXEC_UID names nobody as the caller, as pkexec would. It is unset afterwards
                // so it can't reach anything run later.
                setenv("PKEXEC_UID", std::to_string(nobodyID).c_str(), 1);
                const ProcessResult result = runProcess(step.program, step.arguments);
                unsetenv("PKEXEC_UID");
                sendText(out, std::to_string(result.status));
                sendText(out, result.output);
                sendText(out, result.error);
            }
            fclose(in);
            fclose(out);
        });
}

} // namespace

TEST_F(ItemTrasherTest, PlainMovesStopTheUsersUnitsAndFailVanishedItems) {
    const char* savedConfig = getenv("XDG_CONFIG_HOME");
    // The old value is kept so it can be restored before any assertion; the ASSERT_EQ further down
    // could otherwise return with it still changed.
    const std::string config = savedConfig ? savedConfig : "";
    setenv("XDG_CONFIG_HOME", (items / "cfg").c_str(), 1);
    std::filesystem::create_directories(items / "cfg/systemd/user");
    std::filesystem::create_directories(items / "cfg/autostart");
    std::filesystem::create_directories(items / "systemd/user");
    std::filesystem::create_directories(items / "systemd/system");
    // The leading dash checks that the unit name is passed after "--", so systemctl can't read it
    // as an option.
    const std::string unit = item("cfg/systemd/user/-odd name.service");
    // An alias of another unit moves, but is never stopped: that would stop the other.
    const std::string alias = items / "cfg/systemd/user/alias.service";
    symlink(unit.c_str(), alias.c_str());
    const std::string entry = item("cfg/autostart/com.x.desktop");
    const std::string lookalike = item("systemd/user/com.y.service");
    // Its folder is writable here, so it moves without an administrator step, and it must not be
    // stopped.
    const std::string systemLike = item("systemd/system/com.x.daemon.service"); // writable: no administrator
    const std::string file = item("file.txt");
    // The dangling link is trashed as the link itself; it has no target to follow.
    symlink("/nonexistent", (items / "dangling").c_str());
    bool asked = false;
    const auto env = environment([&](const std::string&, const std::vector<std::string>&, const std::string&) {
        asked = true;
        return std::string();
    });
    // A unit that can't be stopped (systemctl fails) still moves.
    runner.answers.push_back({1, "", "Failed to connect to bus"});
    const auto result = ItemTrasher::trash(
        {alias, unit, items / "missing", entry, lookalike, systemLike, file, items / "dangling"}, std::nullopt, env);
    if (savedConfig) setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    // The moved items keep the order they were given in, with only the missing one taken out.
    EXPECT_EQ(result.trashed,
              (std::vector<std::string>{alias, unit, entry, lookalike, systemLike, file, items / "dangling"}));
    // An item gone before its turn is a failure the user reads, not silence.
    EXPECT_EQ(result.failures, (std::vector<ItemTrasher::Failure>{{items / "missing", "No such file or directory"}}));
    // Every item could be moved directly, so the administrator callback must never be called.
    EXPECT_FALSE(asked);
    // Only a unit of the user's own unit folder is stopped first, by its name after
    // "--"; a folder merely named like it is not one, and no system unit is stopped
    // without root.
    ASSERT_EQ(runner.calls.size(), 1u);
    EXPECT_EQ(runner.calls[0].path, "/bin/systemctl");
    EXPECT_EQ(runner.calls[0].arguments,
              (std::vector<std::string>{"--user", "disable", "--now", "--", "-odd name.service"}));
    // The name starting with a dash still arrives under its own name in the home Trash.
    EXPECT_TRUE(existsNoFollow(data / "root/Trash/files/-odd name.service"));
    EXPECT_TRUE(existsNoFollow(data / "root/Trash/info/dangling.trashinfo"));
    // The administrator step stops a system unit the same way, as root.
    EXPECT_EQ(systemUnitStopArguments("/etc/systemd/system/-odd name.service"),
              (std::vector<std::string>{"disable", "--now", "--", "-odd name.service"}));
}

TEST_F(ItemTrasherTest, OtherErrorsFailPlainlyWithTheirDescription) {
    // A Trash that cannot be made: a system unit in a writable folder is not queued.
    writeFile(data / "root", "not a folder");
    std::filesystem::create_directories(items / "systemd/system");
    const std::string daemon = item("systemd/system/d.service");
    // The administrator callback throws if it is called, which shows the system-looking unit was
    // failed directly, not queued.
    const auto env = environment([](const std::string&, const std::vector<std::string>&, const std::string&) -> std::string { throw std::logic_error("asked"); });
    const auto result = ItemTrasher::trash({daemon}, std::nullopt, env);
    EXPECT_TRUE(result.trashed.empty());
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].message, "Not a directory");
    // failureSummary shows each failure as the item's last path component, then the message.
    EXPECT_EQ(ItemTrasher::failureSummary(result.failures), "d.service: Not a directory");
}

TEST_F(ItemTrasherTest, TheTrashsOwnFoldersFailWithTheirReasonAndDeepItemsMove) {
    const auto env = environment([](const std::string&, const std::vector<std::string>&, const std::string&) -> std::string { throw std::logic_error("asked"); });
    // This first move creates the Trash and its folders.
    ASSERT_EQ(ItemTrasher::trash({item("a.txt")}, std::nullopt, env).failures.size(), 0u);
    const std::string trash = data / "root/Trash";
    // Both the Trash's own folder and an item already inside it are refused with the Trash
    // message, and they stay where they are.
    auto result = ItemTrasher::trash({trash + "/info", trash + "/files/a.txt"}, std::nullopt, env);
    EXPECT_TRUE(result.trashed.empty());
    EXPECT_EQ(ItemTrasher::failureSummary(result.failures),
              "info: It is part of the Trash.\na.txt: It is part of the Trash.");
    EXPECT_EQ(readFile(trash + "/files/a.txt"), "x");

    const std::string deep = makeDeepFile(items.path(), "deep.txt", "deep");
    // A file nested as deep as makeDeepFile builds it must still move.
    result = ItemTrasher::trash({deep}, std::nullopt, env);
    EXPECT_EQ(result.trashed, std::vector<std::string>{deep});
    EXPECT_TRUE(result.failures.empty()) << result.failures[0].message;
    EXPECT_EQ(readFile(trash + "/files/deep.txt"), "deep");
    removeTreeBelow(items.path());
}

TEST(ItemTrasher, SummaryAndPrompts) {
    // With no failures there is no summary at all. Otherwise there is one line per failure, in
    // order.
    EXPECT_EQ(ItemTrasher::failureSummary({}), std::nullopt);
    EXPECT_EQ(ItemTrasher::failureSummary({{"/a/b.txt", "No"}, {"/c/d", "Gone"}}), "b.txt: No\nd: Gone");
    EXPECT_EQ(ItemTrasher::defaultPrompt({"/opt/x/Thing.AppImage"}),
              "Plenwick needs your password to move “Thing.AppImage” to the Trash.");
    // One item is named in quotes; several are only counted.
    EXPECT_EQ(ItemTrasher::defaultPrompt({"/a", "/b", "/c"}),
              "Plenwick needs your password to move 3 items owned by the system to the Trash.");
    EXPECT_TRUE(ItemTrasher::isPermissionError(std::error_code(EACCES, std::generic_category())));
    EXPECT_TRUE(ItemTrasher::isPermissionError(std::error_code(EPERM, std::generic_category())));
    // Only EACCES and EPERM send an item to the administrator; a cross-device error such as EXDEV
    // does not.
    EXPECT_FALSE(ItemTrasher::isPermissionError(std::error_code(EXDEV, std::generic_category())));
}

TEST_F(ItemTrasherTest, RefusedItemsGoThroughOneAdministratorStep) {
    if (!runningAsRoot()) GTEST_SKIP() << needsAnotherUser;
    // The locked folder belongs to root and is closed to others' writes, so nobody must hand its
    // items to the administrator. The items folder and own.txt are opened up so own.txt moves
    // directly.
    mkdir((items / "locked").c_str(), 0755);
    const std::string odd = item("locked/it's a \\ \"name\"\nwith a feed.txt", "odd");
    const std::string same1 = item("locked/same.txt", "1");
    mkdir((items / "locked/sub").c_str(), 0755);
    const std::string same2 = item("locked/sub/same.txt", "2");
    const std::string gone = item("locked/gone.txt");
    const std::string own = item("own.txt");
    chmod(own.c_str(), 0666);
    chmod(items.path().c_str(), 0777);
    // Reached through a link: the step is handed the item's real folder.
    symlink((items / "locked/sub").c_str(), (items / "via").c_str());
    const std::string linked = item("locked/sub/linked.txt", "l");
    const std::string again = item("locked/again.txt");
    const std::string home = data / "nobody";
    std::vector<AdminStep> steps;

    const std::string outcome = asNobodyWithRoot(
        [&](const AdminProgramRunner& admin) -> std::string {
            setenv("XDG_DATA_HOME", home.c_str(), 1);
            auto env = environment(admin);
            const auto result =
                ItemTrasher::trash({odd, own, same1, gone, same2, items / "via/linked.txt"}, std::nullopt, env);
            // The item moved directly comes first, then the administrator's items in their given
            // order. The linked item is reported under the path it was given as.
            if (result.trashed != std::vector<std::string>{own, odd, same1, same2, items / "via/linked.txt"})
                return "wrong trashed list";
            // gone was removed just before the step ran, so the helper reports it as failed.
            if (result.failures != std::vector<ItemTrasher::Failure>{{gone, "Couldn’t be moved, even with administrator rights."}})
                return "wrong failures";

            // Dismissed prompt: nothing queued moves.
            env.adminMove = [](const std::string&, const std::vector<std::string>&, const std::string&) -> std::string {
                // A dismissed prompt throws the cancelled Failure, and every queued item fails
                // with its description.
                throw AdminScript::Failure::cancelled();
            };
            const auto cancelled = ItemTrasher::trash({again}, std::string("Custom prompt"), env);
            if (!cancelled.trashed.empty() || cancelled.failures.size() != 1 ||
                cancelled.failures[0].message != "The administrator password prompt was cancelled.")
                return "cancel not reported";
            return {};
        },
        steps, [&] { std::filesystem::remove(gone); });
    EXPECT_EQ(outcome, "");
    ASSERT_EQ(steps.size(), 1u);
    // The prompt counts all five queued items, gone included, because it is written before the
    // step runs.
    EXPECT_EQ(steps[0].prompt, "Plenwick needs your password to move 5 items owned by the system to the Trash.");
    EXPECT_EQ(steps[0].program, PLENWICK_ADMIN_MOVE_PROGRAM);
    // The helper is handed the linked item's real folder, not the via path, and nobody's home
    // Trash as the target.
    EXPECT_EQ(steps[0].arguments, adminMoveArguments(home + "/Trash", {odd, same1, gone, same2, linked}));
    EXPECT_EQ(readFile(home + "/Trash/files/it's a \\ \"name\"\nwith a feed.txt"), "odd");
    // A second same.txt is renamed "same 2.txt", and its info file records where it came from.
    EXPECT_EQ(readFile(home + "/Trash/files/same 2.txt"), "2");
    EXPECT_NE(readFile(home + "/Trash/info/same 2.txt.trashinfo").find("Path=" + items.path() + "/locked/sub/same.txt\n"),
              std::string::npos);
    struct stat st {};
    ASSERT_EQ(lstat((home + "/Trash/files/same.txt").c_str(), &st), 0);
    // Items the administrator moved are given to the user that PKEXEC_UID named.
    EXPECT_EQ(st.st_uid, nobodyID);
    EXPECT_EQ(st.st_gid, nobodyID);
    EXPECT_FALSE(existsNoFollow(home + "/Trash/info/gone.txt.trashinfo"));
    // The cancelled run leaves again.txt where it was.
    EXPECT_TRUE(existsNoFollow(items / "locked/again.txt"));
}

TEST_F(ItemTrasherTest, TheAdministratorStepUsesTheTrashOfTheItemsOwnFileSystem) {
    if (!runningAsRoot()) GTEST_SKIP() << needsAnotherUser;
    // An item on another file system goes to that file system's .Trash-<uid> folder, not the home
    // Trash.
    if (!sharedMemoryIsSeparateFrom(data.path())) GTEST_SKIP() << "needs /dev/shm on its own file system";
    TempFolder other("/dev/shm");
    chmod(other.path().c_str(), 0755);
    writeFile(other / "far.bin", "far");
    const std::string home = data / "nobody";
    const std::string mountTrash = "/dev/shm/.Trash-" + std::to_string(nobodyID);
    std::vector<AdminStep> steps;
    const std::string outcome = asNobodyWithRoot(
        [&](const AdminProgramRunner& admin) -> std::string {
            setenv("XDG_DATA_HOME", home.c_str(), 1);
            const auto result = ItemTrasher::trash({other / "far.bin"}, std::nullopt, environment(admin));
            if (result.trashed != std::vector<std::string>{other / "far.bin"}) return "not moved";
            return {};
        },
        steps);
    EXPECT_EQ(outcome, "");
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_EQ(readFile(mountTrash + "/files/far.bin"), "far");
    EXPECT_FALSE(existsNoFollow(other / "far.bin"));
    std::error_code ignored;
    // That Trash lies outside the temporary folders, so it is removed here.
    std::filesystem::remove_all(mountTrash, ignored);
}

// An item that reached the Trash but keeps a part the user cannot be given (an
// append-only file never changes owner) left its place: it counts as moved, and the
// user reads what stayed the administrator's.
TEST_F(ItemTrasherTest, AnItemPartlyLeftToTheAdministratorIsMovedAndSaysWhatStayed) {
    if (!runningAsRoot()) GTEST_SKIP() << needsAnotherUser;
    mkdir((items / "App").c_str(), 0755);
    const std::string log = item("App/log", "l");
    // An append-only file can't change owner, so part of the moved folder stays root's.
    if (!setFileFlag(log, FS_APPEND_FL, true)) GTEST_SKIP() << "this file system keeps no append-only files";
    const std::string home = data / "nobody";
    std::vector<AdminStep> steps;
    ItemTrasher::Result result;
    const std::string outcome = asNobodyWithRoot(
        [&](const AdminProgramRunner& admin) -> std::string {
            setenv("XDG_DATA_HOME", home.c_str(), 1);
            result = ItemTrasher::trash({items / "App"}, std::nullopt, environment(admin));
            if (result.trashed != std::vector<std::string>{items / "App"}) return "not counted as moved";
            // The summary is returned so the outcome carries the message the user would read.
            return ItemTrasher::failureSummary(result.failures).value_or("no word of it");
        },
        steps);
    // The flag is cleared so the moved file can be read and removed afterwards.
    setFileFlag(home + "/Trash/files/App/log", FS_APPEND_FL, false);
    EXPECT_EQ(outcome, "App: Moved to the Trash, but part of it still belongs to the administrator: Operation not permitted");
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_FALSE(existsNoFollow(items / "App"));
    EXPECT_EQ(readFile(home + "/Trash/files/App/log"), "l");
}

// A path longer than one argument may be fails alone; the others still move.
TEST_F(ItemTrasherTest, APathTooLongToPassFailsAloneAndTheRestMove) {
    if (!runningAsRoot()) GTEST_SKIP() << needsAnotherUser;
    mkdir((items / "locked").c_str(), 0755);
    const std::string shortOne = item("locked/short.txt", "s");
    // The path is longer than 130 KiB, over what one argument to a program may hold, so it can't
    // be handed to the helper.
    const std::string longOne = makeDeepFile(items / "locked", "long.txt", "l", 250, 130 * 1024);
    ASSERT_GT(longOne.size(), 130u * 1024);
    const std::string home = data / "nobody";
    std::vector<AdminStep> steps;
    const std::string outcome = asNobodyWithRoot(
        [&](const AdminProgramRunner& admin) -> std::string {
            setenv("XDG_DATA_HOME", home.c_str(), 1);
            // The long item fails on its own while the short one still goes through the one step.
            const auto result = ItemTrasher::trash({longOne, shortOne}, std::nullopt, environment(admin));
            std::string wrong;
            if (result.trashed != std::vector<std::string>{shortOne}) wrong += "the short one did not move; ";
            if (result.failures != std::vector<ItemTrasher::Failure>{{longOne, ItemTrasher::pathTooLongMessage}})
                wrong += "failures: " + ItemTrasher::failureSummary(result.failures).value_or("none");
            return wrong;
        },
        steps);
    EXPECT_EQ(outcome, "");
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_EQ(readFile(home + "/Trash/files/short.txt"), "s");
    struct stat st {};
    // lstatAnyLength is used because the path is too long for a plain lstat.
    EXPECT_EQ(lstatAnyLength(longOne, st), 0) << "the long one stays";
    EXPECT_EQ(std::string(ItemTrasher::pathTooLongMessage), "Its path is too long to hand to the administrator.");
    // The deep tree is removed from inside the test.
    removeTreeBelow(items.path());
}
