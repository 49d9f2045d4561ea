/*
 * Tests the controller that switches the helper's login-time start on and off and tracks its
 * running copies. The fixture points XDG_CONFIG_HOME at a temporary folder, so the autostart entry
 * lands there. It builds the controller from an AutostartLoginItem, a FakeHelperProcesses sharing
 * one Log with the test, and a ManualExecutor whose queued lookups run only when settle() asks.
 * Each test drives setEnabled or refresh, then reads the Log and the bitmask notices gathered from
 * `changed`. RealHelperCopies swaps the fake for the system's process list and checks that a copy
 * started under another session's environment is neither counted nor ended.
 */
#include "app/HelperController.h"
#include "runtime/ManualExecutor.h"

#include "common/FakeHelperProcesses.h"
#include "common/PlistFixtures.h"
#include "common/StrictState.h"
#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plenwick::test {
namespace {

using Field = HelperController::Field;

class HelperControllerTest : public ::testing::Test {
protected:
    // The helper must exist and be executable for registration to succeed; the missing-helper test
    // unlinks it to get notFound.
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        helper = bundle.path() + "/PlenwickHelper";
        writeFile(helper, "#!/bin/sh\n");
        ::chmod(helper.c_str(), 0755);
    }
    void TearDown() override {
        // The controller is destroyed before XDG_CONFIG_HOME is unset, so it never outlives the
        // environment it was built with.
        controller.reset();
        ::unsetenv("XDG_CONFIG_HOME");
    }
    void make(std::chrono::milliseconds startTimeout = std::chrono::milliseconds(0)) {
        // FakeHelperProcesses gets its own copy of the shared Log pointer, so launches, running
        // and terminated set or read here are the ones the controller sees.
        controller = std::make_unique<HelperController>(
            std::make_unique<AutostartLoginItem>(HelperController::bundleIdentifier, "Plenwick Helper", helper),
            std::make_unique<FakeHelperProcesses>(processes), executor, startTimeout);
        QObject::connect(controller.get(), &HelperController::changed, [this](quint64 f) { changes.push_back(f); });
        // The controller's first lookups are settled and their notices dropped, so each test's
        // `changes` holds only what its own calls caused.
        settle();
        changes.clear();
    }
    // Runs the lookups and the delayed launch until nothing is left.
    void settle() {
        // Each round runs every queued job, then delivers Qt events; an answer delivered as an
        // event can queue a further job, such as the launch after a lookup. Four rounds is a fixed
        // bound, not a run until empty.
        for (int i = 0; i < 4; ++i) {
            executor->runAll();
            QCoreApplication::processEvents();
        }
    }
    // The entry's name is the bundle identifier plus ".desktop" inside the autostart folder under
    // the redirected config home.
    std::string entry() const { return config.path() + "/autostart/tarnwell.Plenwick.Helper.desktop"; }

    TempFolder config, bundle;
    std::string helper;
    std::shared_ptr<FakeHelperProcesses::Log> processes = std::make_shared<FakeHelperProcesses::Log>();
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::unique_ptr<HelperController> controller;
    std::vector<quint64> changes;
};

TEST_F(HelperControllerTest, TurningOnWritesTheEntryAndStartsTheHelperAtOnce) {
    // A start given up only after an hour: the start itself waits for no timer.
    make(std::chrono::hours(1));
    EXPECT_EQ(controller->status(), LoginItemStatus::notRegistered);
    EXPECT_FALSE(controller->isRunning());

    controller->setEnabled(true);
    EXPECT_EQ(controller->status(), LoginItemStatus::enabled);
    EXPECT_TRUE(existsNoFollow(entry()));
    EXPECT_NE(readFile(entry()).find("Exec=" + helper + "\n"), std::string::npos);
    EXPECT_EQ(processes->launches, 0) << "the running copies are looked for first";
    ASSERT_EQ(changes.size(), 1u) << "one notice for the whole operation";
    // Status and isStarting change together and arrive as one mask, not as two separate notices.
    EXPECT_EQ(changes[0], HelperController::bit(Field::status) | HelperController::bit(Field::isStarting));
    EXPECT_TRUE(controller->isStarting()) << "from the switch on";

    // The lookup queued by setEnabled finds no running copy, and only then is the launch run.
    settle();
    EXPECT_EQ(processes->launches, 1);
    EXPECT_TRUE(controller->isRunning());
    EXPECT_FALSE(controller->isStarting()) << "it runs";

    // The helper quits on its own: its exit is noticed.
    processes->running.clear();
    // The controller must have installed the exit callback before the test can fire it as the
    // helper's own exit.
    ASSERT_TRUE(processes->exited);
    processes->exited();
    settle();
    EXPECT_FALSE(controller->isRunning());
}

TEST_F(HelperControllerTest, ACopyStartedElsewhereIsSeenAsItStarts) {
    make();
    EXPECT_FALSE(controller->isRunning());
    // Started at login: the helper's name on the bus gets an owner.
    processes->running = {77};
    ASSERT_TRUE(processes->startedOrEnded);
    processes->startedOrEnded();
    settle();
    EXPECT_TRUE(controller->isRunning());
    // Exactly one notice, carrying only the isRunning bit; status did not change.
    EXPECT_EQ(changes, std::vector<quint64>{HelperController::bit(Field::isRunning)});

    processes->running.clear();
    processes->startedOrEnded();
    settle();
    EXPECT_FALSE(controller->isRunning());
}

TEST_F(HelperControllerTest, ARunningCopyIsNotStartedTwiceAndEveryCopyIsAskedToQuit) {
    // Set before make() so the controller's first lookup already finds both copies.
    processes->running = {41, 42};
    make();
    EXPECT_TRUE(controller->isRunning());
    controller->setEnabled(true);
    settle();
    EXPECT_EQ(processes->launches, 0);

    controller->setEnabled(false);
    EXPECT_FALSE(existsNoFollow(entry()));
    EXPECT_EQ(controller->status(), LoginItemStatus::notRegistered);
    settle();
    // Turning off asks every running copy to quit, in the order the lookup listed them.
    EXPECT_EQ(processes->terminated, (std::vector<int>{41, 42}));
    // Removing an entry that is not there is no failure.
    controller->setEnabled(false);
    EXPECT_EQ(controller->lastError(), std::nullopt);
}

TEST_F(HelperControllerTest, AMissingHelperIsNotFoundAndCannotBeTurnedOn) {
    ::unlink(helper.c_str());
    // The fake is told the helper is gone too, so the process side agrees with the deleted file.
    processes->installed = false;
    make();
    EXPECT_EQ(controller->status(), LoginItemStatus::notFound);

    controller->setEnabled(true);
    ASSERT_TRUE(controller->lastError().has_value());
    EXPECT_NE(controller->lastError()->find("PlenwickHelper"), std::string::npos) << *controller->lastError();
    EXPECT_FALSE(existsNoFollow(entry()));
    settle();
    EXPECT_EQ(processes->launches, 0) << "a failed registration starts nothing";
    EXPECT_EQ(controller->status(), LoginItemStatus::notFound);

    // The error stays until a later switch succeeds.
    writeFile(helper, "#!/bin/sh\n");
    ::chmod(helper.c_str(), 0755);
    processes->installed = true;
    controller->setEnabled(true);
    EXPECT_EQ(controller->lastError(), std::nullopt);
    EXPECT_EQ(controller->status(), LoginItemStatus::enabled);
}

TEST_F(HelperControllerTest, RefreshTellsOnlyOfChangesAndTheNewestLookupWins) {
    make();
    controller->refresh();
    settle();
    EXPECT_TRUE(changes.empty()) << "nothing changed, nobody is told";

    // An entry written by someone else is read back.
    ::mkdir((config.path() + "/autostart").c_str(), 0700);
    // The Exec line names the fixture's helper, which is what lets refresh read the entry back as
    // enabled; status is read from the file at once, before any lookup runs.
    writeFile(entry(), "[Desktop Entry]\nType=Application\nName=Plenwick Helper\nExec=" + helper + "\n");
    controller->refresh();
    EXPECT_EQ(controller->status(), LoginItemStatus::enabled);
    controller->refresh(); // a second lookup starts before the first answers
    processes->running.clear();
    // The ManualExecutor runs the two queued lookups in reverse order, so the stale answer is
    // delivered after the fresh one.
    executor->runNewest(); // the newer lookup finds nothing …
    processes->running = {7};
    executor->runOldest(); // … the older one finds a copy, and its answer arrives last
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->isRunning()) << "the newer lookup's answer counts";

    // The same wait does deliver a lone lookup's answer.
    controller->refresh();
    // One job and one round of events are enough when no newer lookup competes.
    executor->runNewest();
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller->isRunning());
}

// A copy of the helper (the idle stand-in) in a bundle of its own, and one started
// in another login session of this user: another session bus and runtime folder in
// its environment.
class RealHelperCopies : public HelperControllerTest {
protected:
    void SetUp() override {
        HelperControllerTest::SetUp();
        // A session of the test's own, so that no other test's helper counts as ours.
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"})
            if (const char* value = std::getenv(name)) kept[name] = value;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bundle / "bus").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (bundle / "run").c_str(), 1);
        // The bundle carries the helper's identifier, so the process list recognises the copy by
        // its bundle path.
        const std::string app = bundle / "PlenwickHelper.app";
        makeBundle(app, {{"CFBundleIdentifier", HelperController::bundleIdentifier}});
        std::filesystem::create_directories(app + "/Contents/MacOS");
        executable = app + "/Contents/MacOS/PlenwickHelper";
        std::filesystem::copy_file(PLENWICK_IDLE_PROGRAM, executable);
        // The child takes another session's bus and runtime folder before exec; _exit(127) keeps a
        // failed exec from returning into the test's code in the child.
        otherSession = ::fork();
        if (otherSession == 0) {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/other-session/bus", 1);
            ::setenv("XDG_RUNTIME_DIR", "/run/user/other-session", 1);
            ::execl(executable.c_str(), "PlenwickHelper", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Polls for up to 500 waits of 2 ms until the child's /proc executable lies in the bundle;
        // only then does asking the process list for copies mean anything.
        ProcRunningApps apps;
        const auto started = [&] {
            for (const RunningApp& copy : apps.instances(HelperController::bundleIdentifier))
                if (copy.pid == otherSession) return true;
            return false;
        };
        // Until the child runs the copy, /proc shows the test's executable.
        for (int i = 0; i < 500 && bundlePathOfExecutable(executableOf(otherSession)) != app; ++i) QTest::qWait(2);
        ASSERT_FALSE(started()) << "another session's copy is not ours";
    }
    void TearDown() override {
        // Any copy from this test's bundle, such as one the controller launched, is killed; the
        // forked copy is killed and reaped so no zombie remains.
        controller.reset();
        for (const RunningApp& copy : ProcRunningApps().instances(HelperController::bundleIdentifier))
            if (copy.bundlePath == bundle / "PlenwickHelper.app") ::kill(copy.pid, SIGKILL);
        if (otherSession > 0) {
            ::kill(otherSession, SIGKILL);
            ::waitpid(otherSession, nullptr, 0);
        }
        // Restores each variable to its value from before SetUp, or removes it if it had none.
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"}) {
            if (kept.count(name)) ::setenv(name, kept[name].c_str(), 1);
            else ::unsetenv(name);
        }
        HelperControllerTest::TearDown();
    }
    static std::string executableOf(pid_t pid) {
        char buffer[4096];
        // readlink adds no terminating NUL, so only the n returned bytes are used; a failed read
        // gives an empty path, which never equals the bundle.
        const ssize_t n = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }
    // Real processes from /proc replace the fake Log here, so the controller sees actual copies.
    void makeWithTheSystemsProcesses() {
        controller = std::make_unique<HelperController>(
            std::make_unique<AutostartLoginItem>(HelperController::bundleIdentifier, "Plenwick Helper", executable),
            makeSystemHelperProcesses(std::make_shared<ProcRunningApps>(), executable), executor,
            std::chrono::milliseconds(0));
        settle();
    }
    // Looks again until the controller sees `running`.
    bool becomesRunning(bool running) {
        // Real processes change outside the executor, so each poll refreshes and settles again,
        // for up to ten seconds.
        return QTest::qWaitFor(
            [&] {
                controller->refresh();
                settle();
                return controller->isRunning() == running;
            },
            10000);
    }

    std::string executable;
    pid_t otherSession = -1;
    std::map<std::string, std::string> kept; // the environment before the test
};

TEST_F(RealHelperCopies, TurningOnStartsOursBesideAnotherSessionsAndTurningOffEndsOnlyOurs) {
    makeWithTheSystemsProcesses();
    EXPECT_FALSE(controller->isRunning()) << "the other session's copy doesn't count";

    controller->setEnabled(true);
    settle();
    ASSERT_TRUE(becomesRunning(true)) << "our own copy was started";
    // Exactly one instance is listed after the start, so the other session's copy is left out of
    // this list.
    const auto ours = ProcRunningApps().instances(HelperController::bundleIdentifier);
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_NE(ours[0].pid, otherSession);

    controller->setEnabled(false);
    settle();
    EXPECT_TRUE(becomesRunning(false)) << "our copy was asked to quit";
    // WNOHANG returns 0 while the forked copy has not exited.
    EXPECT_EQ(::waitpid(otherSession, nullptr, WNOHANG), 0) << "the other session's copy still runs";
}

TEST_F(HelperControllerTest, AnOperationStartedWhileItNotifiesIsReported) {
    make();
    CountedReentries reports;
    // This handler calls setLastError again while `changed` is still being emitted for the first
    // call.
    QObject::connect(controller.get(), &HelperController::changed, [this] {
        if (controller->lastError() == "first") controller->setLastError(std::string("second"));
    });
    controller->setLastError(std::string("first"));
    // The test expects one report and the nested value "second" as the final error.
    EXPECT_EQ(reports.count(), 1);
    EXPECT_EQ(controller->lastError(), "second");
}

} // namespace
} // namespace plenwick::test
