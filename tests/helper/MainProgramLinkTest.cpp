/*
 * Tests how the helper finds and opens the main program: which bundle path counts as the main app,
 * its executable, quitting running copies, and starting or activating it through a launch
 * callback, a desktop entry or its bus name. A fixture builds a main bundle with the helper nested
 * inside it, and a registry with two entries for the main identifier, one in the Trash and one
 * elsewhere. XDG_DATA_HOME points at the test folder, so the Trash is the one under it. The bus
 * tests skip without a session bus.
 */
#include "helper/MainProgramLink.h"

#include "platform/AppActivation.h"

#include "common/AppServiceFakes.h"
#include "common/PlistFixtures.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QTest>

#include <filesystem>

using namespace plenwick;
using namespace plenwick::test;

namespace {

class MainProgramLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        makeBundle(main, {{"CFBundleIdentifier", "tarnwell.Plenwick"}, {"CFBundleExecutable", "Plenwick"}});
        makeBundle(helper, {{"CFBundleIdentifier", "tarnwell.Plenwick.Helper"}});
        makeBundle(registered, {{"CFBundleIdentifier", "tarnwell.Plenwick"}});
        // The first registered copy sits in this test's Trash (share/Trash/files under
        // XDG_DATA_HOME); the tests expect it to be passed over for the second.
        registry.bundles["tarnwell.Plenwick"] = {dir / "share/Trash/files/Plenwick.app", registered};
        // setenv overwrites any earlier value; TearDown unsets it rather than restoring one.
        setenv("XDG_DATA_HOME", (dir / "share").c_str(), 1);
    }
    void TearDown() override { unsetenv("XDG_DATA_HOME"); }

    // Members are built in declaration order, so dir exists before main, helper and registered are
    // formed from it.
    TempFolder dir;
    std::string main = dir / "Build/Plenwick.app";
    std::string helper = main + "/Contents/Library/LoginItems/PlenwickHelper.app";
    std::string registered = dir / "Applications/Plenwick.app";
    FakeAppRegistry registry;
};

} // namespace

TEST_F(MainProgramLinkTest, TheEnclosingBundleComesFirstThenTheRegisteredCopy) {
    // helper is main/Contents/Library/LoginItems/PlenwickHelper.app: its fourth parent, main, ends
    // in .app, so main wins over the registry.
    EXPECT_EQ(mainAppURL(helper, registry), main) << "even with another copy registered";
    EXPECT_EQ(mainAppURL(main, registry), main) << "the main program itself";

    // A helper copied out of the main program, or under another identifier, or whose
    // fourth parent is not named ".app" exactly: the registered copy outside the Trash.
    const std::string copied = dir / "a/b/c/d/PlenwickHelper.app";
    makeBundle(copied, {{"CFBundleIdentifier", "tarnwell.Plenwick.Helper"}});
    EXPECT_EQ(mainAppURL(copied, registry), registered);
    // Other.APP differs from .app only in case, which doesn't count.
    const std::string upper = dir / "Other.APP/Contents/Library/LoginItems/PlenwickHelper.app";
    makeBundle(upper, {{"CFBundleIdentifier", "tarnwell.Plenwick.Helper"}});
    EXPECT_EQ(mainAppURL(upper, registry), registered);
    EXPECT_EQ(mainAppURL(dir / "no bundle at all", registry), registered);
    // With no registered copy and no enclosing bundle there is no answer.
    registry.bundles.clear();
    EXPECT_EQ(mainAppURL(dir / "no bundle at all", registry), std::nullopt);
}

TEST_F(MainProgramLinkTest, TheProgramOfABundleAndQuittingEveryCopy) {
    // The program is Contents/MacOS/ plus the CFBundleExecutable value.
    EXPECT_EQ(plenwickBundleProgram(main), main + "/Contents/MacOS/Plenwick");
    EXPECT_EQ(plenwickBundleProgram(registered), std::nullopt) << "no executable named";
    // An executable name that climbs out with .. is refused.
    makeBundle(registered, {{"CFBundleExecutable", "../../../bin/sh"}});
    EXPECT_EQ(plenwickBundleProgram(registered), std::nullopt) << "never outside the bundle";

    FakeRunningApps running;
    // Two copies of the main identifier and one helper; only the two main copies may be
    // terminated, in the order listed.
    running.running["tarnwell.Plenwick"] = {{11, main}, {12, registered}};
    running.running["tarnwell.Plenwick.Helper"] = {{13, helper}};
    quitMainApp(running);
    EXPECT_EQ(running.terminated, (std::vector<RunningApp>{{11, main}, {12, registered}}));
}

TEST_F(MainProgramLinkTest, OpeningBringsARunningCopyForwardOrStartsTheProgram) {
    std::vector<ProgramLaunch> launched;
    // Launches are recorded, not run, so the test sees what would start.
    auto launch = [&](const ProgramLaunch& program) { launched.push_back(program); };
    openMainApp(std::nullopt, launch);
    // A short wait lets any queued work run before the test checks that nothing was launched.
    QTest::qWait(50);
    EXPECT_TRUE(launched.empty()) << "no main program: nothing happens";

    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus (tools/dev test provides one)";
    // Nobody owns the main name on the session bus yet, so the main bundle's program is launched
    // with no arguments.
    openMainApp(main, launch);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !launched.empty(); }, 5000));
    EXPECT_EQ(launched, (std::vector<ProgramLaunch>{{main + "/Contents/MacOS/Plenwick", {}}}));

    // Installed, nobody owning the name: the entry is launched as the desktop does
    // (gio takes its time on a loaded machine: the wait is a bound, not a measure).
    {
        const std::string share = dir / "usr/share", entry = share + "/applications/tarnwell.Plenwick.desktop";
        const std::string ran = dir / "it ran";
        std::filesystem::create_directories(share + "/applications");
        // The entry's Exec touches a file as proof that it ran; openMainApp is called here without
        // a launcher.
        writeFile(entry, "[Desktop Entry]\nType=Application\nName=Plenwick\nExec=touch \"" + ran + "\"\n");
        ScopedEnvironment environment;
        environment.set("XDG_DATA_DIRS", share);
        openMainApp(entry);
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(ran); }, 30000)) << "the entry was not launched";
    }

    int activated = 0;
    // This test now owns the main program's name on the session bus, so opening must activate it
    // through the callback instead of launching.
    AppActivation running(QStringLiteral("tarnwell.Plenwick"), [&] { ++activated; });
    ASSERT_TRUE(running.isRegistered());
    AppActivation second(QStringLiteral("tarnwell.Plenwick"), [] {});
    EXPECT_FALSE(second.isRegistered()) << "the first copy keeps the name";
    openMainApp(main, launch);
    ASSERT_TRUE(QTest::qWaitFor([&] { return activated == 1; }, 5000));
    // A further 100 ms makes sure no launch follows the activation.
    QTest::qWait(100);
    EXPECT_EQ(launched.size(), 1u) << "a running copy is not started again";
}

// Installed, the main program is its desktop entry "tarnwell.Plenwick.desktop" in
// the menus' folders, started as the desktop starts it.
TEST_F(MainProgramLinkTest, AHelperOutsideTheBundleStartsTheInstalledEntryAsTheDesktopDoes) {
    const std::string share = dir / "usr/share", entry = share + "/applications/tarnwell.Plenwick.desktop";
    std::filesystem::create_directories(share + "/applications");
    // Its program must exist for the entry to count.
    writeFile(entry, "[Desktop Entry]\nType=Application\nName=Plenwick\nExec=true\n");
    ScopedEnvironment environment;
    environment.set("XDG_DATA_DIRS", share);
    // A registry over an empty folder finds nothing, so the copied helper falls back to the
    // desktop entry found through XDG_DATA_DIRS.
    const FolderAppRegistry installed({dir / "no apps here"});
    const std::string copied = dir / "Elsewhere/PlenwickHelper.app";
    makeBundle(copied, {{"CFBundleIdentifier", "tarnwell.Plenwick.Helper"}});
    EXPECT_EQ(mainAppURL(copied, installed), entry);
    EXPECT_EQ(mainAppURL(helper, installed), main) << "the enclosing bundle still comes first";

    // A desktop entry is launched with gio launch, with -- before the path; a bundle runs its own
    // program.
    EXPECT_EQ(mainAppLaunch(entry), (ProgramLaunch{"gio", {"launch", "--", entry}}));
    EXPECT_EQ(mainAppLaunch(main), (ProgramLaunch{main + "/Contents/MacOS/Plenwick", {}}));
    EXPECT_EQ(mainAppLaunch(dir / "Foo.AppImage"), std::nullopt) << "no other kind of app is the main program";

    // Launched for real in OpeningBringsARunningCopyForwardOrStartsTheProgram, which
    // owns the main program's name on the same bus: two tests run side by side.
}

TEST(BusNameOwner, ItsOwnerComingAndGoingIsFollowed) {
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus (tools/dev test provides one)";
    // The pid makes the name unique to this run, so test processes running in parallel don't see
    // each other's owners.
    const QString name = QStringLiteral("tarnwell.Plenwick.Test.p%1").arg(::getpid());
    int changes = 0;
    // The returned object keeps the following alive, so it is held for the whole test.
    const std::unique_ptr<QObject> watch = followBusNameOwner(name, [&] { ++changes; });
    {
        AppActivation owner(name, [] {});
        ASSERT_TRUE(owner.isRegistered());
        ASSERT_TRUE(QTest::qWaitFor([&] { return changes == 1; }, 5000)) << "a program taking the name";
    }
    // Leaving the scope ends owner and releases the name: the second change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes == 2; }, 5000)) << "the program leaving it";
}
