// Quitting never waits for a worker that can't stop. The program's own environment (its
// pools, a thread per scan, the user's preferences) in a process of its own, whose
// scan has a worker held for good in the scanner's folder hook (where the kernel holds
// one on a mount that never answers, program_tests has the real program meet it):
// the cancel returns at once, a new scan completes, and the quit path ends the process
// within 2 s, the preferences written and the program's bus name let go.
#include "QuitChild.h"

#include "app/AppState.h"
#include "common/TestSupport.h"
#include "mainprogram/PlenwickApp.h"
#include "scanner/ScannerEngine.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

namespace plenwick::test {

int quitWithABlockedWorker(const char* tree, const char* other) {
    const auto say = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    const std::string stuck = std::string(tree) + "/stuck";
    static std::mutex lock;
    static std::condition_variable never;
    static std::atomic<bool> blocked{false};
    ScannerEngine::folderHookForTesting() = [stuck](const std::string& path) {
        if (path != stuck) return;
        blocked = true;
        std::unique_lock guard(lock);
        never.wait(guard, [] { return false; }); // held for good
    };
    PlenwickApp program;
    if (program.claimOrHandOff({"Plenwick"}) != PlenwickApp::Launch::first) say("not the first copy");
    program.showMainWindow();
    program.openArguments({"Plenwick", tree});
    if (!QTest::qWaitFor([] { return blocked.load(); }, 10000)) say("no worker was held");
    QTest::qWait(300); // the scan is remembered among the recent ones meanwhile
    QElapsedTimer cancelling;
    cancelling.start();
    program.appState().cancelScan();
    say("cancelled in " + std::to_string(cancelling.elapsed()) + " ms");
    program.appState().startScan(other);
    if (QTest::qWaitFor([&] { return program.appState().phase().kind() == AppState::Phase::Kind::results; }, 10000))
        say("second scan done");
    say("quitting");
    program.quit();
    program.exitProcess(0);
}

namespace {

TEST(Quit, EndsTheProcessWithinTwoSecondsWhileAWorkerIsHeldForGood) {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus) GTEST_SKIP() << "no session bus";
    if (bus->isServiceRegistered(PlenwickApp::busName)) GTEST_SKIP() << "a running Plenwick owns its name on this bus";
    TempFolder home, tree, other;
    std::filesystem::create_directories(tree / "stuck");
    std::filesystem::create_directories(tree / "more");
    std::ofstream(tree / "more/file") << "x";
    std::ofstream(other / "file") << "x";

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home.path()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(home / ".config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(home / ".local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), QString::fromStdString(home / ".cache"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(quitChildFlag), QString::fromStdString(tree.path()), QString::fromStdString(other.path())});
    ASSERT_TRUE(child.waitForStarted(10000));
    QString said;
    QElapsedTimer quitting;
    const bool ended = QTest::qWaitFor(
        [&] {
            said += QString::fromUtf8(child.readAllStandardOutput());
            if (!quitting.isValid() && said.contains(QStringLiteral("quitting\n"))) quitting.start();
            return child.state() == QProcess::NotRunning || (quitting.isValid() && quitting.elapsed() > 2000);
        },
        30000);
    said += QString::fromUtf8(child.readAllStandardOutput());
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(5000);
    }
    ASSERT_TRUE(said.contains(QStringLiteral("quitting\n"))) << said.toStdString();
    EXPECT_TRUE(ended && quitting.elapsed() <= 2000) << "the process still ran 2 s after quitting: " << said.toStdString();
    std::printf("[ quit     ] ended %lld ms after quitting\n", static_cast<long long>(quitting.elapsed()));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_FALSE(said.contains(QStringLiteral("not the first copy"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("no worker was held"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("second scan done"))) << said.toStdString();
    const int cancelMs = said.section(QStringLiteral("cancelled in "), 1).section(QLatin1Char(' '), 0, 0).toInt();
    EXPECT_LT(cancelMs, 100) << said.toStdString();

    // What the program keeps was written before it ended: the recent scans.
    QFile settings(QString::fromStdString(home / ".config/tarnwell/Plenwick.conf"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains(QByteArray::fromStdString(tree.path())));
    // No copy is left to answer a launch.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bus->isServiceRegistered(PlenwickApp::busName); }, 5000));
}

} // namespace
} // namespace plenwick::test
