/*
 * Checks that only one helper runs per user, decided by an flock lock file in a private folder: a
 * second copy leaves quietly, while a lock file that can't be opened is an error. Small helpers
 * set environment variables for a scope, probe the lock from outside, read a process's open files
 * under /proc, start the helper program with its own home and runtime folder, and run a private
 * dbus-daemon. Each test that starts the helper gives it its own home, so no two tests share a
 * runtime folder or lock. The bus test uses its own daemon so that no other helper owns the name.
 */
#include "helper/InstanceLock.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace plenwick;
using namespace plenwick::test;

namespace {

// The lock file's base name; the file itself is this plus ".lock" in the lock folder, and it
// matches the bus name the helper owns in the first test.
const std::string lockName = "tarnwell.Plenwick.Helper";

// Whether some process holds the lock file's lock (probing takes and drops it).
bool isHeld(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    // A file that can't be opened, including one that isn't there, counts as not held.
    if (fd < 0) return false;
    // flock locks belong to the open file, so this probe conflicts with a holder even inside the
    // same process; on success the close drops the probe's lock again.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// Sets an environment variable (unsets it for nullptr) until the end of the scope.
class ScopedVariable {
public:
    // Saves any previous value first so the destructor can put it back; a name that was unset is
    // unset again.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ScopedVariable(const char* name, const std::string& value) : ScopedVariable(name, value.c_str()) {}
    ~ScopedVariable() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name's text must outlive the object; the tests pass
    // literals.
    const char* name_;
    // Empty when the variable was unset at construction.
    std::optional<std::string> old_;
};

// Whether the process has the file open.
bool hasOpen(qint64 pid, const std::string& path) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    // With the error_code overload, a process that has gone away or an unreadable folder yields no
    // entries, and so false rather than an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code ignored;
        // Each entry is a link to an open file; a link that can't be read gives an empty path,
        // which never equals path.
        if (std::filesystem::read_symlink(entry.path(), ignored) == path) return true;
    }
    return false;
}

// Starts the helper program with its home, data, config and runtime folders all under one test
// folder, and kills it at destruction if it still runs.
class HelperProcess {
public:
    // `bus`: the session bus it talks to, when not this process's.
    // `errors`: whether its error output is kept to be read rather than passed on.
    HelperProcess(const std::string& home, const char* platform, const QString& bus = {}, bool errors = false) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!bus.isEmpty()) environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
        const QString homeText = QString::fromStdString(home);
        environment.insert(QStringLiteral("HOME"), homeText);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), homeText + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), homeText + QStringLiteral("/.config"));
        // The lock lives in the runtime folder: each test's helper has its own.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), homeText + QStringLiteral("/run"));
        // The runtime folder is made before the start and kept at 0700; the helper's lock folder
        // goes under it.
        std::filesystem::create_directories(home + "/run");
        ::chmod((home + "/run").c_str(), 0700);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
        process.setProcessEnvironment(environment);
        // With errors set, standard error is kept apart so it can be read with
        // readAllStandardError; otherwise it goes to the test's own output.
        process.setProcessChannelMode(errors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(PLENWICK_HELPER_PROGRAM), {});
        process.waitForStarted();
    }
    ~HelperProcess() {
        // A helper the test already ended is left alone; a running one is killed so that it can't
        // outlive its test holding the lock or the name.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    QProcess process;
};

// A session bus of its own, so that no other test's helper holds the name meanwhile.
class PrivateBus {
public:
    PrivateBus() {
        // --print-address makes the daemon write its address as its first line, which is read
        // below.
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                     QStringLiteral("--print-address")});
        // If the daemon can't start or prints nothing within 10 s, connection stays null and
        // isConnected is false, which makes the bus test skip.
        if (!daemon.waitForStarted() || !daemon.waitForReadyRead(10000)) return;
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, QStringLiteral("private")));
    }
    ~PrivateBus() {
        // The connection is dropped and unregistered under its name before the daemon is killed.
        connection.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("private"));
        daemon.kill();
        daemon.waitForFinished();
    }
    bool isConnected() const { return connection && connection->isConnected(); }
    // The process that owns `name`, or 0.
    uint owner(const QString& name) const {
        // servicePid fails when nobody owns the name, which gives 0; connection must exist, so
        // this is called only after isConnected.
        const QDBusReply<uint> pid = connection->interface()->servicePid(name);
        return pid.isValid() ? pid.value() : 0;
    }

    QProcess daemon;
    QString address;
    std::unique_ptr<QDBusConnection> connection;
};

} // namespace

// The helper, pointed at the private bus, must own its name under its own pid within 10 s, answer
// Activate, and give the name up once it ends.
TEST(HelperProgram, OwnsItsNameOnTheSessionBusWhileItRuns) {
    PrivateBus bus;
    if (!bus.isConnected()) GTEST_SKIP() << "no dbus-daemon (tools/dev installs it)";
    const QString name = QStringLiteral("tarnwell.Plenwick.Helper");
    TempFolder home;
    HelperProcess helper(home.path(), "offscreen", bus.address);
    const auto pid = static_cast<uint>(helper.process.processId());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.owner(name) == pid; }, 10000)) << "the main program's sign that it runs";

    // Asked to come forward, it answers.
    QDBusMessage call = QDBusMessage::createMethodCall(name, QStringLiteral("/tarnwell/Plenwick/Helper"),
                                                       QStringLiteral("org.freedesktop.Application"),
                                                       QStringLiteral("Activate"));
    // Activate takes one argument, a map of platform data, here empty.
    call << QVariantMap();
    const QDBusMessage reply = bus.connection->call(call, QDBus::Block, 5000);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();

    // terminate asks the helper to end (SIGTERM) rather than killing it as the destructor does.
    helper.process.terminate();
    ASSERT_TRUE(helper.process.waitForFinished(10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bus.owner(name) == 0; }, 5000)) << "and its sign that it ended";
}

// Order of choice: an absolute XDG_RUNTIME_DIR, else XDG_STATE_HOME, else HOME/.local/state, each
// with Plenwick appended.
TEST(InstanceLock, LivesInAPrivateFolderUnderTheRuntimeFolderElseTheStateFolder) {
    TempFolder home;
    ScopedVariable homeVariable("HOME", home.path());
    {
        ScopedVariable runtime("XDG_RUNTIME_DIR", home / "run");
        ScopedVariable state("XDG_STATE_HOME", home / "state");
        EXPECT_EQ(helperLockFolder(), home / "run/Plenwick");
    }
    {
        // A relative runtime folder is passed over for the state folder.
        ScopedVariable runtime("XDG_RUNTIME_DIR", "relative/run");
        ScopedVariable state("XDG_STATE_HOME", home / "state");
        EXPECT_EQ(helperLockFolder(), home / "state/Plenwick") << "only an absolute folder counts";
    }
    // Unset for the rest of the test; the destructors run in reverse order, restoring state, then
    // runtime, then HOME.
    ScopedVariable runtime("XDG_RUNTIME_DIR", nullptr);
    ScopedVariable state("XDG_STATE_HOME", nullptr);
    EXPECT_EQ(helperLockFolder(), home / ".local/state/Plenwick");
    EXPECT_FALSE(existsNoFollow(home / "Library")) << "nothing of ours makes a Library folder";
}

TEST(InstanceLock, ThePrivateLockFileAdmitsOneHolder) {
    TempFolder run;
    const std::string folder = run / "Plenwick";
    // The folder does not exist yet; acquiring makes it with the modes checked below.
    const InstanceLockResult first = acquireInstanceLock(lockName, folder);
    ASSERT_EQ(first.outcome, InstanceLockResult::Outcome::acquired) << std::strerror(first.error);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the folder is private to the user";
    ASSERT_EQ(::stat((folder + "/" + lockName + ".lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A second acquire in this process opens the file anew, and its flock conflicts with the
    // first: the result is heldElsewhere with no descriptor.
    const InstanceLockResult second = acquireInstanceLock(lockName, folder);
    EXPECT_EQ(second.outcome, InstanceLockResult::Outcome::heldElsewhere) << "held by another open file";
    EXPECT_EQ(second.descriptor, -1);
    ::close(first.descriptor);
    // Closing the only holding descriptor frees the lock, though the file stays on disk.
    const InstanceLockResult again = acquireInstanceLock(lockName, folder);
    EXPECT_EQ(again.outcome, InstanceLockResult::Outcome::acquired) << "a lock file left behind holds nothing";
    if (again.descriptor >= 0) ::close(again.descriptor);
}

TEST(InstanceLock, ALockThatCantBeOpenedIsAFailureNotAnotherCopy) {
    TempFolder dir;
    // Each case must come out failed, not heldElsewhere, with the given errno and the lock path
    // that was tried.
    const auto expectFailure = [&](const std::string& folder, int error, const char* what) {
        const InstanceLockResult result = acquireInstanceLock(lockName, folder);
        EXPECT_EQ(result.outcome, InstanceLockResult::Outcome::failed) << what;
        EXPECT_EQ(result.error, error) << what << ": " << std::strerror(result.error);
        EXPECT_EQ(result.path, folder + "/" + lockName + ".lock") << what;
        if (result.descriptor >= 0) ::close(result.descriptor);
    };

    writeFile(dir / "file", "");
    // The folder's path runs through a plain file, giving ENOTDIR.
    expectFailure(dir / "file/sub", ENOTDIR, "a file in the folder's way");

    // A link planted as the lock file is not followed, even to a file that could be locked.
    std::filesystem::create_directories(dir / "linked");
    writeFile(dir / "target", "");
    // The lock file is a link to a file that could be locked; the expected error is ELOOP.
    std::filesystem::create_symlink(dir / "target", dir / ("linked/" + lockName + ".lock"));
    expectFailure(dir / "linked", ELOOP, "a link as the lock file");
    // A link standing in for the folder is refused with ENOTDIR.
    std::filesystem::create_symlink(dir / "linked", dir / "folderLink");
    expectFailure(dir / "folderLink", ENOTDIR, "a link as the folder");

    // Left root's after a run as root: the user's helper can't open it. (A normal
    // user's run makes it a file of its own that denies it.)
    const std::string owned = dir / "owned";
    std::filesystem::create_directories(owned);
    writeFile(owned + "/" + lockName + ".lock", "");
    ::chmod((owned + "/" + lockName + ".lock").c_str(), outsiderMode(0600));
    // Under root the folders are handed to nobodyID before the child tries the lock.
    if (runningAsRoot()) {
        ASSERT_EQ(::chown(dir.path().c_str(), nobodyID, nobodyID), 0);
        ASSERT_EQ(::chown(owned.c_str(), nobodyID, nobodyID), 0);
    }
    // The child answers with an empty string on success and with a reason otherwise, so a failure
    // shows in the expectation's message.
    const std::string outcome = inChild(
        [&] {
            const InstanceLockResult result = acquireInstanceLock(lockName, owned);
            if (result.outcome != InstanceLockResult::Outcome::failed) return std::string("not failed");
            return std::string(result.error == EACCES ? "" : std::strerror(result.error));
        },
        true);
    EXPECT_EQ(outcome, "") << "a root-owned lock file";
}

TEST(InstanceLock, TheProcessTakesItOnce) {
    TempFolder run;
    ScopedVariable runtime("XDG_RUNTIME_DIR", run.path());
    // The lock is the process's for good: a child takes it, so that this test sees a
    // fresh process whatever ran before it in this one.
    const std::string outcome = inChild([&]() -> std::string {
        const InstanceLockResult first = takeHelperInstanceLock();
        if (first.outcome != InstanceLockResult::Outcome::acquired) return "not acquired";
        // A second call must hand back the same descriptor as acquired, not conflict with the
        // process's own lock.
        const InstanceLockResult again = takeHelperInstanceLock();
        if (again.outcome != InstanceLockResult::Outcome::acquired) return "asked again, it is already this process's";
        if (again.descriptor != first.descriptor) return "another descriptor";
        // The lock must look held from a separate open file.
        if (!isHeld(run / ("Plenwick/" + lockName + ".lock"))) return "not held";
        return "ok";
    });
    EXPECT_EQ(outcome, "ok");
}

TEST(InstanceLock, ASecondHelperLeavesWithStatusZeroBeforeAnyInterface) {
    TempFolder home;
    const std::string lock = home / ("run/Plenwick/" + lockName + ".lock");
    HelperProcess first(home.path(), "offscreen");
    // The first helper counts as holding the lock once /proc shows the lock file open and it is
    // still running 300 ms later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasOpen(first.process.processId(), lock); }, 10000));
    QTest::qWait(300);
    ASSERT_EQ(first.process.state(), QProcess::Running);
    EXPECT_TRUE(isHeld(lock));

    // Had it reached the display, this platform name would have ended it with an error.
    HelperProcess second(home.path(), "no-such-platform");
    // A second helper sharing the home must exit normally with 0; with an unknown platform that
    // can only happen if it leaves before loading it.
    ASSERT_TRUE(second.process.waitForFinished(10000));
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_EQ(first.process.state(), QProcess::Running) << "the first one is left alone";

    // A crashed holder frees the lock; the next helper takes it.
    first.process.kill();
    first.process.waitForFinished();
    EXPECT_FALSE(isHeld(lock));
    HelperProcess third(home.path(), "offscreen");
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasOpen(third.process.processId(), lock); }, 10000));
    QTest::qWait(300);
    EXPECT_EQ(third.process.state(), QProcess::Running);
    EXPECT_TRUE(isHeld(lock));
}

TEST(InstanceLock, AHelperThatCantTakeTheLockSaysSoAndFails) {
    TempFolder home;
    std::filesystem::create_directories(home / "run/Plenwick");
    writeFile(home / "elsewhere", "");
    std::filesystem::create_symlink(home / "elsewhere", home / ("run/Plenwick/" + lockName + ".lock"));
    // errors=true keeps standard error apart so it can be read below; the link as the lock file
    // must make the helper exit with 1 and name the lock path and the ELOOP text.
    HelperProcess helper(home.path(), "no-such-platform", {}, true);
    ASSERT_TRUE(helper.process.waitForFinished(10000));
    EXPECT_EQ(helper.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.process.exitCode(), 1) << "not the silent leave of a second copy";
    const std::string said = helper.process.readAllStandardError().toStdString();
    EXPECT_NE(said.find("can't take the lock " + home / ("run/Plenwick/" + lockName + ".lock")), std::string::npos)
        << said;
    EXPECT_NE(said.find(std::strerror(ELOOP)), std::string::npos) << said;
}
