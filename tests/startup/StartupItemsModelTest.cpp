/*
 * Drives StartupItemsModel through a fixture that points its scanner at folders under a temporary
 * directory and answers systemctl through a scripted runner. The fixture records each
 * administrator run instead of prompting, and queues background work on a manual executor, so each
 * test decides when loads and changes finish. A test writes entries and units, scripts their
 * states and loads, then calls setEnabled or remove. It then checks the commands run, the busy
 * set, the change notices, the reported action error and the refreshed list. Separate tests cover
 * the sort order, loading on a real thread pool, and an error set while the model notifies.
 */
#include "startup/StartupItemsModel.h"

#include "services/AdminMove.h"

#include "ScriptedRunner.h"
#include "StartupTestSupport.h"
#include "common/ManualBackground.h"
#include "common/StrictState.h"
#include "runtime/Executor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <sys/stat.h>

using namespace plenwick;
using namespace plenwick::test;

using Kind = StartupItem::Kind;
using Reach = StartupItem::Reach;
using Section = StartupItem::Section;
using Field = StartupItemsModel::Field;

namespace {

class StartupItemsModelTest : public ::testing::Test {
protected:
    // Every folder sits under dir, so a scan never reads the real system's autostart or unit
    // folders; only the user unit folder is made up front.
    void SetUp() override {
        folders.userAutostart = dir / "config/autostart";
        folders.systemAutostart = {dir / "xdg/autostart"};
        units = dir / "config/systemd/user";
        // Each unit folder carries its reach: the user's own gives Reach::yours and the shared one
        // gives everyUser, which decides the section and how a change is made.
        folders.userUnits = {{units, Reach::yours}, {dir / "etc/systemd/user", Reach::everyUser}};
        folders.systemUnits = {{dir / "etc/systemd/system", Reach::system}};
        std::filesystem::create_directories(units);
        StartupItemsModel::Environment environment;
        environment.scanner.runner = &runner;
        environment.scanner.searchPath = "/bin:/usr/bin";
        // Records every administrator run with its prompt, throws the failure a test set, and
        // otherwise returns adminOutput as the program's output.
        environment.adminProgram = [this](const std::string& program, const std::vector<std::string>& arguments,
                                          const std::string& prompt) {
            admin.push_back({{program, arguments}, prompt});
            if (adminFailure) throw *adminFailure;
            // The administrator's removal really removes, as root would.
            if (program == adminMoveProgramPath() && arguments.front() == "--remove")
                std::filesystem::remove(arguments.back());
            return adminOutput;
        };
        environment.executor = background.executor;
        model = std::make_unique<StartupItemsModel>(std::move(environment), folders);
        // Every changed signal appends its field bits, so tests compare the exact sequence of
        // notices, not just the last one.
        QObject::connect(model.get(), &StartupItemsModel::changed, [this](quint64 fields) { notices.push_back(fields); });
    }
    // The order lists indices of queued tasks, so run({0}) finishes only the first queued one,
    // letting an older load finish before a newer one.
    void run(std::vector<std::size_t> order = {}) { background.run(std::move(order)); }
    // Starts a load and finishes all queued work, so the list is current before the test goes on.
    void loadNow() {
        model->refresh();
        background.runAll();
    }
    // Items are looked up by label, their file name. A missing one fails the test but returns an
    // empty item, so the test can still report the rest.
    StartupItem find(const std::string& label) {
        for (const StartupItem& item : model->items())
            if (item.label == label) return item;
        ADD_FAILURE() << "no item " << label;
        return {};
    }
    // Scripts both systemctl calls made about a unit: the listing the scan reads, and is-enabled.
    // is-enabled exits with 0 only for "enabled", so "disabled" or "masked" answer with status 1.
    void unitState(const std::string& unit, const std::string& state, bool user = true) {
        runner.succeed(std::string("/bin/systemctl") + (user ? " --user" : "") + listFiles + unit,
                       unit + " " + state + " enabled\n");
        // As systemctl answers: the state, and a status that says whether it is enabled.
        runner.answer(std::string("/bin/systemctl") + (user ? " --user" : "") + " is-enabled -- " + unit,
                      {state == "enabled" ? 0 : 1, state + "\n", {}});
    }
    // Gives "(none)" when no error is set, so an absent error can't be mistaken for an empty
    // message.
    std::string messageShown() const { return model->actionError() ? model->actionError()->message : "(none)"; }

    TempFolder dir;
    std::string units;
    StartupItemsScanner::Folders folders;
    ScriptedRunner runner;
    // One administrator run: the command as an argument vector and the prompt shown with it.
    struct Admin {
        CommandLine command;
        std::string prompt;
    };
    std::vector<Admin> admin;
    // When set, every administrator run throws it, as a dismissed prompt or a failing program does
    // through AdminScript.
    std::optional<AdminScript::Failure> adminFailure;
    std::string adminOutput;
    ManualBackground background;
    std::vector<quint64> notices;
    std::unique_ptr<StartupItemsModel> model;
};

} // namespace

TEST_F(StartupItemsModelTest, OnlyTheNewestLoadIsApplied) {
    writeAt(folders.userAutostart + "/one.desktop", entryText("One", "true"));
    // Starting a load changes only isLoading at once; hasLoaded stays false until a load's result
    // is applied.
    model->refresh();
    EXPECT_TRUE(model->isLoading());
    EXPECT_FALSE(model->hasLoaded());
    EXPECT_EQ(notices, std::vector<quint64>{StartupItemsModel::bit(Field::isLoading)});
    model->refresh();
    // Two refreshes queue two loads, and the generation counts refreshes, so it reads 2 and only
    // the load carrying 2 may be applied.
    ASSERT_EQ(background.size(), 2u);
    EXPECT_EQ(model->refreshGeneration(), 2);

    // The first load finishes first: dropped, still loading.
    run({0});
    // The first load carries generation 1, so its result is discarded and the model keeps loading,
    // waiting for the second.
    EXPECT_TRUE(model->isLoading());
    EXPECT_TRUE(model->items().empty());

    // Written after the first load ran but before the second, so finding two items shows that the
    // second load scanned only when it ran.
    writeAt(folders.userAutostart + "/two.desktop", entryText("Two", "true"));
    notices.clear();
    run();
    EXPECT_FALSE(model->isLoading());
    EXPECT_TRUE(model->hasLoaded());
    EXPECT_EQ(model->items().size(), 2u);
    // The applied load sends a single notice with all three fields together rather than one notice
    // per field.
    EXPECT_EQ(notices, std::vector<quint64>{StartupItemsModel::bit(Field::items) |
                                            StartupItemsModel::bit(Field::isLoading) |
                                            StartupItemsModel::bit(Field::hasLoaded)});

    // An unchanged list is no change.
    notices.clear();
    // With the items unchanged, only isLoading notices come, once when the load starts and once
    // when it ends, and no items bit.
    loadNow();
    EXPECT_EQ(notices, (std::vector<quint64>{StartupItemsModel::bit(Field::isLoading),
                                             StartupItemsModel::bit(Field::isLoading)}));
}

TEST(StartupItemsModelOrder, SectionThenLowerCasedNameThenId) {
    const auto item = [](Kind kind, Reach reach, std::string name, std::string url) {
        StartupItem i;
        i.kind = kind;
        i.reach = reach;
        i.name = std::move(name);
        i.url = std::move(url);
        return i;
    };
    // /4 is the user's autostart entry, in openAtLogin, so it comes first and the system unit /1
    // comes last. "alpha" /0 and "Alpha" /3 tie once lower-cased and are split by id, which puts
    // /0 ahead, and "zeta" follows them.
    std::vector<StartupItem> items{item(Kind::serviceUnit, Reach::system, "A", "/1"), item(Kind::serviceUnit, Reach::yours, "zeta", "/2"),
                                   item(Kind::serviceUnit, Reach::yours, "Alpha", "/3"), item(Kind::serviceUnit, Reach::yours, "alpha", "/0"),
                                   item(Kind::autostartEntry, Reach::yours, "Z", "/4")};
    StartupItemsModel::sort(items);
    std::vector<std::string> urls;
    for (const auto& i : items) urls.push_back(i.url);
    EXPECT_EQ(urls, (std::vector<std::string>{"/4", "/0", "/3", "/2", "/1"}));
    // order is a strict less-than: an item never orders before itself, as std::sort requires.
    EXPECT_TRUE(StartupItemsModel::order(items[1], items[2]));
    EXPECT_FALSE(StartupItemsModel::order(items[1], items[1]));
}

TEST_F(StartupItemsModelTest, UserUnitsTurnOffAndOnInTheBackgroundWhileBusy) {
    writeAt(units + "/sync.service", unitText("/bin/true"));
    unitState("sync.service", "enabled");
    loadNow();
    const StartupItem sync = find("sync.service");
    ASSERT_TRUE(sync.canToggle());
    const std::string disable = "/bin/systemctl --user disable --now -- sync.service";
    runner.succeed(disable);
    runner.calls.clear();
    notices.clear();

    // The item goes busy and a busy notice is sent at once, while the systemctl call waits in the
    // background queue.
    model->setEnabled(sync, false);
    EXPECT_EQ(model->busy(), std::set<std::string>{sync.id()});
    EXPECT_EQ(notices, std::vector<quint64>{StartupItemsModel::bit(Field::busy)});
    EXPECT_TRUE(runner.calls.empty()) << "not on the GUI thread";
    run({0});
    EXPECT_EQ(runner.calls, std::vector<std::string>{disable});
    EXPECT_TRUE(model->busy().empty());
    EXPECT_FALSE(model->actionError());
    // A finished change clears busy and starts a refresh, so the state scripted next is what the
    // list shows after it.
    EXPECT_TRUE(model->isLoading()) << "refreshed";
    unitState("sync.service", "disabled");
    background.runAll();
    EXPECT_EQ(find("sync.service").isDisabled, true);

    // A failure is worded, the tool's own words below; one without words shows nothing.
    runner.answer("/bin/systemctl --user enable --now -- sync.service",
                  {1, {}, "Failed to enable unit: Unit file sync.service is masked.\n"});
    model->setEnabled(find("sync.service"), true);
    background.runAll();
    EXPECT_EQ(model->actionError(),
              StartupActionError::failed("Couldn’t turn on “sync.service”.",
                                         "Failed to enable unit: Unit file sync.service is masked."));
    // Cleared first, so the next check sees only what the next change sets.
    model->setActionError(std::nullopt);
    // Exit status 1 with empty stderr leaves no action error at all.
    runner.answer("/bin/systemctl --user enable --now -- sync.service", {1, {}, ""});
    model->setEnabled(find("sync.service"), true);
    background.runAll();
    EXPECT_FALSE(model->actionError());
}

// Recorded where no user manager runs: systemctl changes the unit's links on the files
// itself, then fails to reach the manager to stop or start it. The state it leaves tells
// a change made but not applied now from one that failed.
TEST_F(StartupItemsModelTest, AUserUnitChangedWithoutAManagerIsToldApartFromAFailure) {
    writeAt(units + "/sync.service", unitText("/bin/true"));
    unitState("sync.service", "enabled");
    loadNow();
    const std::string disable = "/bin/systemctl --user disable --now -- sync.service";
    const std::string enable = "/bin/systemctl --user enable --now -- sync.service";
    const std::string removed = "Removed \"/home/u/.config/systemd/user/default.target.wants/sync.service\".\n"
                                "Failed to connect to bus: No medium found";
    // systemctl exits with 1 after removing the link. The model then asks is-enabled, and
    // "disabled" tells it the change took, so it reports turnedOffNotStopped with stderr as the
    // detail.
    runner.answer(disable, {1, {}, removed + "\n"});
    unitState("sync.service", "disabled"); // what it left
    runner.calls.clear();
    model->setEnabled(find("sync.service"), false);
    background.runAll();
    // The is-enabled check comes right after the failed command, ahead of any refresh call.
    EXPECT_EQ(runner.calls[0], disable);
    EXPECT_EQ(runner.calls[1], "/bin/systemctl --user is-enabled -- sync.service");
    EXPECT_EQ(model->actionError(),
              (StartupActionError{StartupActionError::Outcome::turnedOffNotStopped,
                                  "“sync.service” is turned off and won’t start again, but it couldn’t be stopped now "
                                  "(no service manager is running).",
                                  removed}));
    EXPECT_EQ(find("sync.service").isDisabled, true);

    const std::string created = "Created symlink /home/u/.config/systemd/user/default.target.wants/sync.service → "
                                "/home/u/.config/systemd/user/sync.service.\nFailed to connect to bus: No medium found";
    runner.answer(enable, {1, {}, created + "\n"});
    unitState("sync.service", "enabled");
    // The same holds when turning on: "enabled" after a failed enable --now gives
    // turnedOnNotStarted, worded for the next login.
    model->setEnabled(find("sync.service"), true);
    background.runAll();
    ASSERT_TRUE(model->actionError());
    EXPECT_EQ(model->actionError()->outcome, StartupActionError::Outcome::turnedOnNotStarted);
    EXPECT_EQ(model->actionError()->message, "“sync.service” is turned on and starts at your next login, but it "
                                             "couldn’t be started now (no service manager is running).");

    // Where systemctl reaches no manager and changes nothing, or where the state can't
    // be told afterwards, the change failed.
    runner.answer(disable, {1, {}, "Failed to connect to bus: No medium found\n"});
    model->setEnabled(find("sync.service"), false);
    background.runAll();
    EXPECT_EQ(model->actionError(), StartupActionError::failed("Couldn’t turn off “sync.service”.",
                                                                 "Failed to connect to bus: No medium found"));
    // With is-enabled no longer answered, the state can't be read afterwards, so even stderr that
    // reports a removed link counts as a plain failure.
    runner.answers.erase("/bin/systemctl --user is-enabled -- sync.service");
    runner.answer(disable, {1, {}, removed + "\n"});
    model->setEnabled(find("sync.service"), false);
    background.runAll();
    EXPECT_EQ(model->actionError()->outcome, StartupActionError::Outcome::failed);
}

// A unit every user gets, enabled for all of them: "disable" as the user can't turn it
// off (it stays enabled), so it is masked for this user, listed off, and unmasked again.
TEST_F(StartupItemsModelTest, AUnitEnabledForEveryUserIsMaskedForThisUserAndUnmasked) {
    const std::string everyone = dir / "etc/systemd/user";
    writeAt(everyone + "/indexer.service", unitText("/bin/true"));
    unitState("indexer.service", "enabled");
    loadNow();
    const StartupItem indexer = find("indexer.service");
    ASSERT_EQ(indexer.section(), Section::forAllUsers);
    ASSERT_EQ(indexer.isDisabled, false);

    // A unit enabled for every user is turned off with mask --now for this user, not with disable.
    const std::string mask = "/bin/systemctl --user mask --now -- indexer.service";
    runner.answer(mask, {1, {}, "Created symlink " + units + "/indexer.service → /dev/null.\n"
                                "Failed to connect to bus: No medium found\n"});
    runner.calls.clear();
    model->setEnabled(indexer, false);
    // What systemctl did: the user's mask.
    ASSERT_EQ(symlink("/dev/null", (units + "/indexer.service").c_str()), 0);
    unitState("indexer.service", "masked");
    background.runAll();
    EXPECT_EQ(runner.calls[0], mask);
    EXPECT_EQ(model->actionError()->outcome, StartupActionError::Outcome::turnedOffNotStopped);
    const StartupItem off = find("indexer.service");
    EXPECT_EQ(off.isDisabled, true) << "off, as it now is";
    // The item is still listed at the shared file's URL, and not at the user's mask link.
    EXPECT_EQ(off.url, everyone + "/indexer.service");
    EXPECT_TRUE(off.canToggle());
    model->setActionError(std::nullopt);

    // On again: unmasked, and started, being enabled for everyone.
    runner.succeed("/bin/systemctl --user unmask -- indexer.service");
    runner.succeed("/bin/systemctl --user start -- indexer.service");
    runner.calls.clear();
    model->setEnabled(off, true);
    // Removing the mask before the work runs matches what unmask leaves, so the refresh sees the
    // unit enabled again.
    std::filesystem::remove(units + "/indexer.service");
    unitState("indexer.service", "enabled");
    background.runAll();
    // Only the first three calls are the change's own; later calls come from the refresh.
    EXPECT_EQ(std::vector<std::string>(runner.calls.begin(), runner.calls.begin() + 3),
              (std::vector<std::string>{"/bin/systemctl --user unmask -- indexer.service",
                                        "/bin/systemctl --user is-enabled -- indexer.service",
                                        "/bin/systemctl --user start -- indexer.service"}));
    EXPECT_FALSE(model->actionError());
    EXPECT_EQ(find("indexer.service").isDisabled, false);

    // One enabled for nobody is enabled for this user once unmasked.
    unitState("indexer.service", "disabled");
    loadNow();
    runner.succeed("/bin/systemctl --user enable --now -- indexer.service");
    runner.calls.clear();
    model->setEnabled(find("indexer.service"), true);
    // After the first task alone, the last call is the enable --now, made before any refresh has
    // run.
    background.run({0});
    EXPECT_EQ(runner.calls.back(), "/bin/systemctl --user enable --now -- indexer.service");
    background.runAll();
    EXPECT_FALSE(model->actionError());
}

TEST_F(StartupItemsModelTest, SystemServicesChangeThroughTheAdministratorWithArgumentVectors) {
    writeAt(dir / "etc/systemd/system/it's.service", unitText("/bin/true"));
    unitState("it's.service", "enabled", false);
    loadNow();
    const StartupItem daemon = find("it's.service");
    // A system unit asks for the password, so its changes go to the administrator program right
    // away on the calling thread, not queued.
    ASSERT_TRUE(daemon.needsPassword());

    model->setEnabled(daemon, false);
    ASSERT_EQ(admin.size(), 1u);
    EXPECT_EQ(admin[0].command, (CommandLine{"/bin/systemctl", {"disable", "--now", "--", "it's.service"}}));
    EXPECT_EQ(admin[0].prompt, "Plenwick needs your password to turn off “it's.service”.");
    EXPECT_TRUE(model->busy().empty()) << "the window waits for the password instead";
    // The change ran and started a refresh, raising the generation from the load's 1 to 2.
    EXPECT_EQ(model->refreshGeneration(), 2);

    adminFailure = AdminScript::Failure::cancelled();
    model->setEnabled(daemon, true);
    EXPECT_EQ(admin.back().command.arguments[0], "enable");
    EXPECT_EQ(model->refreshGeneration(), 2) << "a dismissed prompt changes nothing";
    EXPECT_FALSE(model->actionError());

    adminFailure = AdminScript::Failure::failed("Not authorized");
    model->setEnabled(daemon, true);
    EXPECT_EQ(model->actionError(), StartupActionError::failed("Not authorized"));
    // A failing prompt is reported with its own words and still refreshes, bringing the generation
    // to 3.
    EXPECT_EQ(model->refreshGeneration(), 3);
    // systemctl's own failure as root is worded, its words below.
    adminFailure = AdminScript::Failure::programFailed("Failed to enable unit: Access denied\n");
    model->setEnabled(daemon, true);
    EXPECT_EQ(model->actionError(),
              StartupActionError::failed("Couldn’t turn on “it's.service”.", "Failed to enable unit: Access denied"));
    model->setActionError(std::nullopt);

    // A dismissed prompt removes nothing.
    admin.clear();
    adminFailure = AdminScript::Failure::cancelled();
    model->remove(daemon);
    EXPECT_EQ(admin.size(), 1u);
    EXPECT_TRUE(existsNoFollow(daemon.url));

    // Removing: stopped, disabled and deleted by one run of the administrator's program,
    // behind one password prompt; a service that couldn't be stopped first is told.
    adminFailure.reset();
    admin.clear();
    // Output that begins "PART:0:" gives the removedNotStopped outcome, with the rest of the text
    // as the detail.
    adminOutput = "PART:0:Removed \"/etc/systemd/system/multi-user.target.wants/it's.service\". System has not been "
                  "booted with systemd as init system (PID 1). Can't operate. Failed to connect to bus: Host is down\n";
    model->remove(daemon);
    ASSERT_EQ(admin.size(), 1u);
    // Stopping, disabling and deleting travel in one argument vector to the administrator's
    // program, with the unit's path last.
    EXPECT_EQ(admin[0].command, (CommandLine{adminMoveProgramPath(), {"--remove", "--disable-service", daemon.url}}));
    EXPECT_EQ(admin[0].prompt, "Plenwick needs your password to remove “it's.service”.");
    EXPECT_FALSE(existsNoFollow(daemon.url));
    ASSERT_TRUE(model->actionError());
    EXPECT_EQ(model->actionError()->outcome, StartupActionError::Outcome::removedNotStopped);
    EXPECT_EQ(model->actionError()->message,
              "“it's.service” is deleted, but it couldn’t be stopped and turned off first (no service manager is running).");
    // The detail is the output without its 7-character "PART:0:" prefix and its final newline, so
    // it takes size minus 8 characters from index 7.
    EXPECT_EQ(model->actionError()->detail, adminOutput.substr(7, adminOutput.size() - 8));
}

TEST_F(StartupItemsModelTest, TheAdministratorPathIsPkexecWithAnArgumentVector) {
    const std::string path = dir / "etc/systemd/system/it's;x.service";
    writeAt(path, unitText("/bin/true"));
    unitState("it's;x.service", "enabled", false);
    StartupItemsModel::Environment environment;
    environment.scanner.runner = &runner; // and pkexec through it: no adminProgram
    environment.executor = background.executor;
    // Built without adminProgram, the model runs pkexec through the scanner's runner, so each
    // command appears as one line starting with /usr/bin/pkexec.
    StartupItemsModel direct(environment, folders);
    direct.refresh();
    background.runAll();
    ASSERT_EQ(direct.items().size(), 1u);
    const StartupItem daemon = direct.items().front();

    const std::string disable = "/usr/bin/pkexec /bin/systemctl disable --now -- it's;x.service";
    // Status 126 with a dismissed request counts as cancelled: no error is shown and no refresh
    // starts.
    runner.answer(disable, {126, {}, "Error executing command as another user: Request dismissed\n"});
    runner.calls.clear();
    direct.setEnabled(daemon, false);
    EXPECT_EQ(runner.calls, std::vector<std::string>{disable});
    EXPECT_FALSE(direct.actionError()) << "a dismissed prompt is no failure";
    EXPECT_FALSE(direct.isLoading());

    // No polkit to ask for the password: said so, pkexec's words below, and looked again.
    const std::string authority =
        "Error getting authority: Error initializing authority: Could not connect: No such file or directory";
    // Status 127 with the authority error is shown as noAuthorityMessage, with pkexec's words as
    // the detail, and a refresh starts.
    runner.answer(disable, {127, {}, authority + "\n"});
    direct.setEnabled(daemon, false);
    EXPECT_EQ(direct.actionError(), StartupActionError::failed(AdminScript::noAuthorityMessage, authority));
    EXPECT_TRUE(direct.isLoading()) << "refreshed";
    background.runAll();
    direct.setActionError(std::nullopt);

    // One run removes it; our program's words are shown as they are.
    const std::string removal = "/usr/bin/pkexec " + adminMoveProgramPath() + " --remove --disable-service " + path;
    // The program's own stderr message becomes the whole error, with no "Couldn't" line added
    // above it.
    runner.answer(removal, {1, "FAIL:0\n", "Couldn’t delete “it's;x.service”: Read-only file system\n"});
    runner.calls.clear();
    direct.remove(daemon);
    EXPECT_EQ(runner.calls, std::vector<std::string>{removal}) << "the password is asked once";
    EXPECT_EQ(direct.actionError(), StartupActionError::failed("Couldn’t delete “it's;x.service”: Read-only file system"));
    EXPECT_TRUE(direct.isLoading()) << "refreshed";
    background.runAll();
}

TEST_F(StartupItemsModelTest, RemovingTheUsersItemsNeedsNoPassword) {
    writeAt(folders.userAutostart + "/chat.desktop", entryText("Chat", "/bin/true"));
    writeAt(units + "/sync.service", unitText("/bin/true"));
    unitState("sync.service", "enabled");
    loadNow();
    ASSERT_EQ(model->items().size(), 2u);

    model->remove(find("chat.desktop"));
    // Removing the user's own entry asks for no password: it runs in the background and marks the
    // item busy meanwhile.
    EXPECT_EQ(model->busy().size(), 1u);
    background.runAll();
    EXPECT_FALSE(existsNoFollow(folders.userAutostart + "/chat.desktop"));

    // A user unit is disabled, then its file deleted.
    runner.succeed("/bin/systemctl --user disable --now -- sync.service");
    runner.calls.clear();
    model->remove(find("sync.service"));
    background.runAll();
    // The disable comes first, and the file is deleted only after it.
    EXPECT_EQ(runner.calls.front(), "/bin/systemctl --user disable --now -- sync.service");
    EXPECT_FALSE(existsNoFollow(units + "/sync.service"));
    EXPECT_TRUE(model->items().empty());
    EXPECT_TRUE(admin.empty());
    EXPECT_FALSE(model->actionError());

    // Without a manager to stop it (recorded): the file still goes, and the user is told.
    writeAt(units + "/sync.service", unitText("/bin/true"));
    loadNow();
    runner.answer("/bin/systemctl --user disable --now -- sync.service",
                  {1, {}, "Removed \"" + units + "/default.target.wants/sync.service\".\n"
                          "Failed to connect to bus: No medium found\n"});
    model->remove(find("sync.service"));
    background.runAll();
    EXPECT_FALSE(existsNoFollow(units + "/sync.service"));
    ASSERT_TRUE(model->actionError());
    EXPECT_EQ(model->actionError()->outcome, StartupActionError::Outcome::removedNotStopped);
    EXPECT_EQ(model->actionError()->message, "“sync.service” is deleted, but it couldn’t be stopped and turned off "
                                             "first (no service manager is running).");
    model->setActionError(std::nullopt);

    // One every user gets that this user masked is off already: nothing to tell.
    const std::string everyone = dir / "etc/systemd/user";
    writeAt(everyone + "/indexer.service", unitText("/bin/true"));
    ASSERT_EQ(symlink("/dev/null", (units + "/indexer.service").c_str()), 0);
    unitState("indexer.service", "masked");
    loadNow();
    // systemctl refuses to disable a unit this user masked, yet no error is reported because the
    // unit is off already. Its shared file sits in a folder the test user can write, so it is
    // deleted.
    runner.answer("/bin/systemctl --user disable --now -- indexer.service",
                  {1, {}, "Failed to disable unit: Unit file " + units + "/indexer.service is masked.\n"});
    model->remove(find("indexer.service"));
    background.runAll();
    EXPECT_FALSE(existsNoFollow(everyone + "/indexer.service"));
    EXPECT_FALSE(model->actionError());
}

TEST_F(StartupItemsModelTest, ASystemWideEntryIsTurnedOffForTheUserAndBack) {
    writeAt(folders.systemAutostart[0] + "/tracker.desktop", entryText("Tracker", "/bin/true"));
    loadNow();
    ASSERT_EQ(find("tracker.desktop").isDisabled, false);

    model->setEnabled(find("tracker.desktop"), false);
    background.runAll();
    const StartupItem off = find("tracker.desktop");
    EXPECT_EQ(off.isDisabled, true);
    EXPECT_EQ(off.url, folders.systemAutostart[0] + "/tracker.desktop") << "still the system-wide entry";
    // Turning off writes an override of the same name into the user's folder, and the scan folds
    // it into the system entry rather than listing it as a second item.
    EXPECT_TRUE(existsNoFollow(folders.userAutostart + "/tracker.desktop"));
    EXPECT_EQ(model->items().size(), 1u) << "listed once";

    model->setEnabled(off, true);
    background.runAll();
    EXPECT_EQ(find("tracker.desktop").isDisabled, false);
    EXPECT_FALSE(existsNoFollow(folders.userAutostart + "/tracker.desktop"));
    EXPECT_TRUE(existsNoFollow(folders.systemAutostart[0] + "/tracker.desktop"));
    // Autostart entries change through their files alone: no systemctl call and no administrator
    // run.
    EXPECT_TRUE(runner.calls.empty() && admin.empty());
}

TEST_F(StartupItemsModelTest, TheUsersOwnEntryIsTurnedOffAndOnInItsFile) {
    const std::string path = folders.userAutostart + "/chat.desktop";
    writeAt(path, entryText("Chat", "/bin/true"));
    loadNow();
    ASSERT_TRUE(find("chat.desktop").canToggle());

    model->setEnabled(find("chat.desktop"), false);
    EXPECT_EQ(model->busy().size(), 1u);
    background.runAll();
    EXPECT_EQ(find("chat.desktop").isDisabled, true);
    // Turned off, the user's own entry stays in openAtLogin rather than moving to another section.
    EXPECT_EQ(find("chat.desktop").section(), Section::openAtLogin);
    EXPECT_TRUE(parseDesktopEntry(readFile(path))->hidden);

    model->setEnabled(find("chat.desktop"), true);
    background.runAll();
    EXPECT_EQ(find("chat.desktop").isDisabled, false);
    // Turned back on, the file reads exactly as it was written, byte for byte.
    EXPECT_EQ(readFile(path), entryText("Chat", "/bin/true"));
    EXPECT_TRUE(runner.calls.empty() && admin.empty());
    EXPECT_FALSE(model->actionError());

    // Gone since the load: the failure is reported, the list refreshed.
    const StartupItem stale = find("chat.desktop");
    // The file is removed after the item was taken, so the change finds nothing to rewrite and
    // fails.
    std::filesystem::remove(path);
    model->setEnabled(stale, false);
    background.runAll();
    ASSERT_TRUE(model->actionError());
    EXPECT_NE(model->actionError()->message.find("“chat.desktop”"), std::string::npos);
    EXPECT_TRUE(model->items().empty());
}

TEST_F(StartupItemsModelTest, ItemsThatCannotChangeAreLeftAlone) {
    StartupItem login;
    login.kind = Kind::autostartEntry;
    login.reach = Reach::yours;
    login.label = "a.desktop";
    login.url = "/home/u/.config/autostart/a.desktop";
    login.isDisabled = false;
    StartupItem unknown;
    unknown.kind = Kind::serviceUnit;
    unknown.reach = Reach::yours;
    unknown.label = "u.service";
    unknown.url = units + "/u.service";
    StartupItem vendor;
    vendor.kind = Kind::serviceUnit;
    vendor.reach = Reach::system;
    vendor.label = "ssh.service";
    vendor.url = "/usr/lib/systemd/system/ssh.service";
    vendor.isDisabled = false;
    ASSERT_TRUE(vendor.removalRefusal());

    StartupItem unknownLogin = login;
    unknownLogin.isDisabled.reset();
    // An unknown state can't be toggled and a vendor file can't be removed. Each is refused before
    // any work, so no refresh, queued task, notice, command or prompt follows.
    for (const StartupItem& item : {unknownLogin, unknown}) model->setEnabled(item, false);
    model->remove(vendor);
    EXPECT_EQ(model->refreshGeneration(), 0);
    EXPECT_TRUE(background.empty() && notices.empty() && runner.calls.empty() && admin.empty());
}

TEST_F(StartupItemsModelTest, WorkThatThrowsEndsTheLoadAndReportsTheChange) {
    writeAt(units + "/job.service", unitText("/bin/true"));
    unitState("job.service", "enabled");
    loadNow();
    const StartupItem job = find("job.service");
    // With every runner call throwing, the load still ends and leaves an empty list, so the model
    // doesn't stay in loading.
    runner.throwing = "Out of memory.";
    loadNow();
    EXPECT_FALSE(model->isLoading()) << "the load ends";
    EXPECT_TRUE(model->items().empty());

    // A change whose work throws reports the exception's text as a plain failure, clears busy and
    // refreshes, like any other change.
    model->setEnabled(job, false);
    run({0});
    EXPECT_TRUE(model->busy().empty());
    EXPECT_EQ(model->actionError(), StartupActionError::failed("Out of memory."));
    EXPECT_TRUE(model->isLoading()) << "refreshed, as after any change";
}

TEST(StartupItemsModelThreads, LoadsOnWorkerThreadsAndOutlivesNothing) {
    TempFolder dir;
    writeAt(dir / "units/a.service", unitText("/bin/true"));
    writeAt(dir / "system/b.service", unitText("/bin/true"));
    ScriptedRunner runner;
    // Two real worker threads: the results come back as posted events, delivered by
    // sendPostedEvents once the pool is drained.
    auto pool = std::make_shared<ThreadPoolExecutor>(2);
    StartupItemsModel::Environment environment;
    environment.scanner.runner = &runner;
    environment.executor = pool;
    StartupItemsScanner::Folders folders;
    folders.userUnits = {{dir / "units", Reach::yours}};
    folders.systemUnits = {{dir / "system", Reach::system}};

    auto model = std::make_unique<StartupItemsModel>(environment, folders);
    model->refresh();
    // The second refresh supersedes the first, so whichever load finishes last, only the second
    // one's result is applied.
    model->refresh();
    pool->waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(model->hasLoaded());
    EXPECT_FALSE(model->isLoading());
    EXPECT_EQ(model->items().size(), 2u) << "no systemctl: listed, state unknown";

    // A model gone before its work returns: the results are dropped.
    model->refresh();
    model.reset();
    pool->waitForDone();
    // No expectation follows: delivering the posted results after the model is destroyed must
    // simply complete.
    QCoreApplication::sendPostedEvents();
}

TEST_F(StartupItemsModelTest, AnOperationStartedWhileItNotifiesIsReported) {
    CountedReentries reports;
    // The handler sets a second error from inside the notice for the first one, and that nested
    // change must still end up current.
    QObject::connect(model.get(), &StartupItemsModel::changed, [this] {
        if (messageShown() == "first") model->setActionError(StartupActionError::failed("second"));
    });
    model->setActionError(StartupActionError::failed("first"));
    EXPECT_EQ(reports.count(), 1);
    EXPECT_EQ(messageShown(), "second");
}
