// The built programs as a user meets them: Quit ends the main program with every
// window, from any of them; a second launch hands itself to the running copy, which
// comes forward (a minimised window restored) and scans the folder the second was
// given; the helper offers the leftovers of an AppImage moved to the Trash, and its
// windows come forward alike and take its menu's keys.
#include "ProgramFixture.h"

#include <QElapsedTimer>

namespace plenwick::test {
namespace {

using ProgramRun = ProgramFixture;

TEST_F(ProgramRun, CtrlQInTheMainWindowEndsTheProgramWhileSettingsIsOpen) {
    startFirst();
    x.pressControl(mainWindow()->id, ',');
    ASSERT_TRUE(waitFor([&] { return settingsWindow().has_value(); })) << "Ctrl+, opened no settings window";

    x.pressControl(mainWindow()->id, 'q');
    EXPECT_TRUE(first.waitForFinished(15000)) << "the program still runs with its settings window open";
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
}

TEST_F(ProgramRun, CtrlQInSettingsEndsTheProgramWhileTheMainWindowIsClosed) {
    startFirst();
    x.pressControl(mainWindow()->id, ',');
    ASSERT_TRUE(waitFor([&] { return settingsWindow().has_value(); }));
    x.close(mainWindow()->id);
    ASSERT_TRUE(waitFor([&] { return !mainWindow(); })) << "the main window did not close";

    x.pressControl(settingsWindow()->id, 'q');
    EXPECT_TRUE(first.waitForFinished(15000)) << "Ctrl+Q in the settings window left the program running";
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
}

TEST_F(ProgramRun, ASecondLaunchRestoresAMinimisedMainWindow) {
    startFirst();
    const xcb_window_t window = mainWindow()->id;
    minimise(window);
    EXPECT_EQ(secondLaunch({}), 0);
    EXPECT_TRUE(waitFor([&] { return x.isMapped(window); })) << "the main window stayed minimised";

    // Handed a folder, it comes back as well, and scans it.
    minimise(window);
    EXPECT_EQ(secondLaunch({QString::fromStdString(folder)}), 0);
    EXPECT_TRUE(waitFor([&] { return x.isMapped(window); })) << "the main window stayed minimised";
    EXPECT_TRUE(waitFor([&] { return x.shownWindow(first.processId(), "scan me").has_value(); }));
}

TEST_F(ProgramRun, TheHelperOffersTheLeftoversOfAnAppImageMovedToTheTrash) {
    EXPECT_NE(startHelperWithLeftoverWindow().id, 0u);
    EXPECT_EQ(helper.state(), QProcess::Running);
}

TEST_F(ProgramRun, TheHelperOffersEachOfTwoAppsMovedToTheTrashInOneBurstInTurn) {
    startHelper();
    // An AppImage and an app folder, each with its settings; selected together and
    // moved in one go.
    const std::string zed = makeAppImageWithSettings("Zed");
    const std::string quill = home / "Applications/Quill";
    std::filesystem::create_directories(quill);
    writeFile(quill + "/org.example.Quill.desktop",
              "[Desktop Entry]\nType=Application\nName=Quill\nExec=" + quill + "/quill\n");
    writeFile(quill + "/quill", "#!/bin/sh\n");
    std::filesystem::permissions(quill + "/quill", std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    std::filesystem::create_directories(home / ".config/org.example.Quill");
    writeFile(home / ".config/org.example.Quill/settings.conf", std::string(8192, 'q'));
    QProcess gio;
    gio.setProcessEnvironment(environment);
    gio.start("gio", {"trash", QString::fromStdString(zed), QString::fromStdString(quill)});
    ASSERT_TRUE(gio.waitForFinished(10000));

    // One window at a time: the first offer, and once it is closed, the other.
    std::optional<XWindows::Window> window;
    ASSERT_TRUE(waitFor([&] { return (window = x.shownWindow(helper.processId(), "Leftovers of ")).has_value(); }))
        << "the helper offered neither app";
    const std::string first = window->title.substr(0, window->title.find(" — "));
    EXPECT_TRUE(first == "Leftovers of Quill" || first == "Leftovers of Zed") << window->title;
    EXPECT_EQ(x.shownWindows(helper.processId()).size(), 1u) << "two offers at once";
    x.close(window->id);
    const std::string second = first == "Leftovers of Zed" ? "Leftovers of Quill" : "Leftovers of Zed";
    EXPECT_TRUE(waitFor([&] { return x.shownWindow(helper.processId(), second).has_value(); }))
        << "after \"" << first << "\" closed, nothing offered the other app";
    EXPECT_EQ(helper.state(), QProcess::Running);
}

TEST_F(ProgramRun, TheHelpersMinimisedWindowComesBackWhenItIsAskedForward) {
    const XWindows::Window window = startHelperWithLeftoverWindow();
    ASSERT_NE(window.id, 0u);
    minimise(window.id);
    activateHelper();
    EXPECT_TRUE(waitFor([&] { return x.isMapped(window.id); })) << "the helper's window stayed minimised";
    EXPECT_EQ(helper.state(), QProcess::Running);
}

TEST_F(ProgramRun, CtrlQInAHelperWindowEndsTheHelper) {
    const XWindows::Window window = startHelperWithLeftoverWindow();
    ASSERT_NE(window.id, 0u);
    x.pressControl(window.id, 'q');
    EXPECT_TRUE(helper.waitForFinished(15000)) << "Ctrl+Q in the helper's window left it running";
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 0);
}

TEST_F(ProgramRun, TheKeysOfTheHelpersMenuWorkInItsWindows) {
    const XWindows::Window window = startHelperWithLeftoverWindow();
    ASSERT_NE(window.id, 0u);
    x.pressControl(window.id, 'l');
    EXPECT_TRUE(waitFor([&] { return x.shownWindow(helper.processId(), "Startup Items").has_value(); }))
        << "Ctrl+L in the helper's window opened no Startup Items";
}

TEST_F(ProgramRun, ASecondLaunchBringsTheFirstForwardAndHandsItItsFolder) {
    startFirst();
    const std::int64_t owner = nameOwnerPid();
    EXPECT_EQ(owner, first.processId());
    // Settings keeps the program running while its main window is closed.
    x.pressControl(mainWindow()->id, ',');
    ASSERT_TRUE(waitFor([&] { return settingsWindow().has_value(); }));
    x.close(mainWindow()->id);
    ASSERT_TRUE(waitFor([&] { return !mainWindow(); })) << "the main window did not close";

    // Launched again without a folder: the running copy shows its main window.
    EXPECT_EQ(secondLaunch({}), 0);
    EXPECT_TRUE(waitFor([&] { return mainWindow().has_value(); })) << "the running copy did not come forward";

    // Launched with a folder, named from its own working folder: the running copy scans it.
    EXPECT_EQ(secondLaunch({QStringLiteral("scan me")}, QString::fromStdString(scans.path())), 0);
    EXPECT_TRUE(waitFor([&] { return x.shownWindow(first.processId(), "scan me").has_value(); }))
        << "the running copy shows no results of the folder";
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(nameOwnerPid(), owner) << "the first copy keeps the name";
}

// A scan of a mount that never answers (its first look at the folder waits in the
// kernel for good) holds nothing up: Escape cancels it, a second launch reaches the
// running copy, whose new scan completes; Ctrl+Q ends the process within 2 s, and the
// next launch is the first copy again. (A scan of a folder holding such a mount skips
// the mount point without opening it, as every scan skips other volumes.)
TEST_F(ProgramRun, AScanOfAMountThatNeverAnswersHoldsNothingUp) {
    const std::string mountpoint = scans / "dead mount";
    std::filesystem::create_directories(mountpoint);
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(PLENWICK_BESIDE_STUCK_MOUNT),
                {QString::fromStdString(mountpoint), QStringLiteral(PLENWICK_PROGRAM), QString::fromStdString(mountpoint)});
    ASSERT_TRUE(first.waitForStarted(10000));
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    ASSERT_TRUE(waitFor([&] { return bus->isServiceRegistered(busName) || first.state() == QProcess::NotRunning; }));
    if (first.state() == QProcess::NotRunning && first.exitCode() == 77)
        GTEST_SKIP() << "no mount that never answers here (" << first.readAllStandardError().trimmed().toStdString()
                     << "): mainprogram_tests quit with a worker held in the scanner's folder hook instead";
    std::printf("[ blocked  ] the program scans beside a FUSE mount that never answers\n");
    ASSERT_TRUE(waitFor([&] { return mainWindow().has_value(); })) << "no main window";
    // The scan is held at the mount: no results come.
    QThread::msleep(1500);
    ASSERT_TRUE(mainWindow().has_value()) << "the scan finished though it was blocked";

    x.press(mainWindow()->id, 0xff1b); // Escape: Cancel Scan
    // The key and the hand-off reach the program by different sockets. A cancel taken
    // after a hand-off overtakes it (as a cancel overtakes any request still being
    // checked), so on a loaded machine the folder is handed again until it shows.
    bool scanned = false;
    for (int handed = 0; handed < 3 && !scanned; ++handed) {
        EXPECT_EQ(secondLaunch({QString::fromStdString(folder)}), 0);
        scanned = waitFor([&] { return x.shownWindow(first.processId(), "scan me").has_value(); }, 10000);
    }
    EXPECT_TRUE(scanned) << "the running copy did not scan the folder it was handed";

    QElapsedTimer quitting;
    quitting.start();
    x.pressControl(x.shownWindow(first.processId(), "scan me")->id, 'q');
    ASSERT_TRUE(first.waitForFinished(2000)) << "the program still runs 2 s after Ctrl+Q";
    std::printf("[ quit     ] the program ended %lld ms after Ctrl+Q\n", static_cast<long long>(quitting.elapsed()));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);

    // Nothing of it is left to answer the next launch, which runs as the first copy.
    ASSERT_TRUE(waitFor([&] { return !bus->isServiceRegistered(busName); })) << "the name outlived its program";
    expectNoReentry(first);
    startFirst();
    EXPECT_EQ(nameOwnerPid(), first.processId());
}

// The program's command line: help, version and a misuse answer without a display or a
// running copy; an option is never a folder to scan.
class ProgramCommandLine : public ProgramFixture {
protected:
    struct Ran {
        int code = -1;
        std::string out, err;
    };
    Ran run(const QStringList& arguments, const QProcessEnvironment& env) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QString::fromStdString(scans.path()));
        process.start(QStringLiteral(PLENWICK_PROGRAM), arguments);
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished(5000);
            ADD_FAILURE() << "the program kept running";
        }
        EXPECT_TRUE(x.shownWindows(process.processId()).empty());
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
    }
};

TEST_F(ProgramCommandLine, HelpVersionAndAMisuseAnswerWithoutADisplay) {
    QProcessEnvironment bare = environment;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"}) bare.remove(QString::fromLatin1(name));
    for (const QString& help : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const Ran ran = run({help}, bare);
        EXPECT_EQ(ran.code, 0) << ran.err;
        EXPECT_TRUE(ran.out.starts_with("Usage: plenwick [FOLDER]\n")) << ran.out;
        EXPECT_EQ(ran.err, "");
    }
    const Ran version = run({QStringLiteral("--version")}, bare);
    EXPECT_EQ(version.code, 0) << version.err;
    EXPECT_EQ(version.out, "Plenwick " PLENWICK_VERSION "\n");
    // Help wins over a mistake before or after it.
    EXPECT_EQ(run({QStringLiteral("--bogus"), QStringLiteral("--help")}, bare).code, 0);
    // A misuse is told as with a display, Qt's own options passed over.
    for (const QStringList& wrong : {QStringList{QStringLiteral("--bogus")},
                                     QStringList{QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("--bogus")}}) {
        const Ran ran = run(wrong, bare);
        EXPECT_EQ(ran.code, 2) << wrong.join(' ').toStdString();
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(ran.err, "plenwick: unknown option “--bogus”\nTry “plenwick --help” for more information.\n");
    }
}

TEST_F(ProgramCommandLine, ARunningCopyIsLeftAloneByOptionsAndScansAFolderNamedLikeOne) {
    std::filesystem::create_directories(scans / "-x");
    writeFile(scans / "-x/file.txt", "x");
    start(first, {QStringLiteral("scan me")}, QString::fromStdString(scans.path()));
    ASSERT_TRUE(waitFor([&] { return x.shownWindow(first.processId(), "scan me").has_value(); }));

    for (const QString& help : {QStringLiteral("--help"), QStringLiteral("--version")}) {
        const Ran ran = run({help}, environment);
        EXPECT_EQ(ran.code, 0) << help.toStdString();
        EXPECT_FALSE(ran.out.empty());
    }
    for (const QStringList& wrong : {QStringList{QStringLiteral("--bogus")}, QStringList{QStringLiteral("-x")},
                                     QStringList{QStringLiteral("-")}, QStringList{QStringLiteral("a"), QStringLiteral("b")}}) {
        const Ran ran = run(wrong, environment);
        EXPECT_EQ(ran.code, 2) << wrong.join(' ').toStdString();
        EXPECT_EQ(ran.out, "");
        EXPECT_NE(ran.err.find("plenwick: "), std::string::npos) << ran.err;
        EXPECT_NE(ran.err.find("Try “plenwick --help” for more information."), std::string::npos) << ran.err;
    }
    EXPECT_EQ(run({QStringLiteral("--bogus")}, environment).err,
              "plenwick: unknown option “--bogus”\nTry “plenwick --help” for more information.\n");
    // None of them reached the running copy: its results stand.
    EXPECT_TRUE(x.shownWindow(first.processId(), "scan me").has_value());
    EXPECT_FALSE(x.shownWindow(first.processId(), "Scan Failed").has_value());

    // A folder that can't be scanned leaves them too, and the running copy says why.
    EXPECT_EQ(run({QStringLiteral("--"), QStringLiteral("-y")}, environment).code, 0);
    EXPECT_TRUE(waitFor([&] { return x.shownWindow(first.processId(), "Couldn’t Scan").has_value(); }))
        << "no alert tells why";
    EXPECT_TRUE(x.shownWindow(first.processId(), "scan me").has_value());
    EXPECT_FALSE(x.shownWindow(first.processId(), "Scan Failed").has_value());

    // A folder named "-x" is given as ./-x, or after "--".
    EXPECT_EQ(run({QStringLiteral("./-x")}, environment).code, 0);
    EXPECT_TRUE(waitFor([&] { return x.shownWindow(first.processId(), "-x").has_value(); }))
        << "the running copy shows no results of ./-x";
    EXPECT_EQ(run({QStringLiteral("--"), QStringLiteral("scan me")}, environment).code, 0);
    EXPECT_TRUE(waitFor([&] { return x.shownWindow(first.processId(), "scan me").has_value(); }));
}

} // namespace
} // namespace plenwick::test
