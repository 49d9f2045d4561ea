/*
 * Tests how the app state starts an uninstall: the app is read on a user-initiated job, the
 * outcome is applied only when queued work is delivered on the GUI thread's turn, and only the
 * latest request counts. They also check that at most one session is shown, that leftovers are
 * offered after a trash, and that a collector session closes when a new scan finishes. The main
 * fixture runs every queued job by hand, so each test calls uninstallApp, then runs the job, then
 * delivers before it looks for a session. The pooled fixture instead waits for real worker
 * threads.
 */
#include "apps/AppKinds.h"
#include "app/ScanRun.h"
#include "app/UninstallEntry.h"
#include "StateFixture.h"
#include "uninstaller/UninstallSession.h"

#include "common/PlistFixtures.h"

using namespace plenwick;
using namespace plenwick::test;
using Field = AppState::Field;
using Mode = UninstallSession::Mode;

namespace {

class UninstallEntryTest : public StateTest {
protected:
    // Both job queues are drained here, so a test that counts pending jobs sees only the jobs it
    // queued itself.
    void SetUp() override {
        makeState();
        runUserJobs(); // the volume list
        runUtilityJobs();
    }

    // Writes a bundle under the temporary Applications folder and returns its path. The bundle
    // name drops the last four characters, so "Soft.app" becomes "Soft".
    std::string bundle(const std::string& name, const std::string& id) {
        const std::string path = dir.path().toStdString() + "/Applications/" + name;
        makeBundle(path, {{"CFBundleIdentifier", id}, {"CFBundleName", name.substr(0, name.size() - 4)}});
        return path;
    }
    // The leftover test puts a cache folder here, then deletes the whole folder so that the search
    // finds nothing.
    std::string home() const { return dir.path().toStdString() + "/home"; }
};

// The state on the program's thread pool.
class PooledUninstallEntryTest : public StateTest {
protected:
    // No jobs are run by hand here; tests wait with QTest::qWaitFor until the GUI thread has
    // applied the result.
    void SetUp() override { makeState(true); }
};

} // namespace

TEST_F(UninstallEntryTest, RefusesWhatItCantReadAndTheSystemsApps) {
    const std::string folder = dir.path().toStdString() + "/Some Folder";
    std::filesystem::create_directories(folder);
    // The log is cleared so the single emission checked below can only come from this request.
    log.emitted.clear();
    state->uninstallApp(folder);
    EXPECT_TRUE(log.emitted.empty()); // read first, in the background
    runUserJobs();
    EXPECT_EQ(state->lastErrorTitle(), "Can’t Uninstall");
    EXPECT_EQ(state->lastError(), "“Some Folder” isn’t an app Plenwick can read.");
    ASSERT_EQ(log.emitted.size(), 1u);
    // The error title and the message arrive together as one change, not as two emissions.
    EXPECT_EQ(log.emitted[0], AppState::bit(Field::lastError) | AppState::bit(Field::lastErrorTitle));
    EXPECT_FALSE(state->uninstallSession());

    // An identifier alone says nothing of who manages the app.
    state->uninstallApp(bundle("Soft.app", "com.apple.x"));
    runUserJobs();
    EXPECT_TRUE(state->uninstallSession());
    // Case does not change anything either, and this request's session replaces the previous one,
    // which is why its name is "Caps".
    state->uninstallApp(bundle("Caps.app", "COM.APPLE.x"));
    runUserJobs();
    EXPECT_EQ(state->uninstallSession()->app().name, "Caps");
}

TEST_F(UninstallEntryTest, TheAppIsReadInTheBackgroundAndOnlyTheLatestRequestCounts) {
    knowBundle("/apps/First.AppImage", "org.example.First");
    knowBundle("/apps/Second.AppImage", "org.example.Second");
    state->uninstallApp("/apps/First.AppImage");
    EXPECT_TRUE(bundleReads.empty()); // nothing read on the GUI thread
    EXPECT_FALSE(state->uninstallSession());
    // Exactly one job is queued for the read, and nothing has run yet.
    ASSERT_EQ(userInitiated->pendingCount(), 1u);
    userInitiated->runOldest();
    EXPECT_EQ(bundleReads, std::vector<std::string>{"/apps/First.AppImage"});
    EXPECT_FALSE(state->uninstallSession()); // applied on the GUI thread's turn
    deliver();
    ASSERT_TRUE(state->uninstallSession());
    EXPECT_EQ(state->uninstallSession()->app().appID, "org.example.First");
    state->uninstallSession()->requestClose();

    // A read that finished but was not yet applied when a newer request came is dropped.
    bundleReads.clear();
    // First's read finishes, then Second is requested before delivery, so First's result has to be
    // discarded when it is delivered.
    state->uninstallApp("/apps/First.AppImage");
    userInitiated->runOldest();
    state->uninstallApp("/apps/Second.AppImage");
    deliver();
    EXPECT_FALSE(state->uninstallSession());
    runUserJobs();
    ASSERT_TRUE(state->uninstallSession());
    EXPECT_EQ(state->uninstallSession()->app().appID, "org.example.Second");
    state->uninstallSession()->requestClose();

    // A read not yet begun when a newer request came is stopped: it reads nothing, and
    // finishing after the newer one changes nothing.
    bundleReads.clear();
    // Gone's job is run first with runNewest, so it reports the error. First's older job, run
    // afterwards, must neither read nor open a session.
    state->uninstallApp("/apps/First.AppImage");
    state->uninstallApp("/missing/Gone.AppImage");
    userInitiated->runNewest();
    deliver();
    EXPECT_EQ(state->lastError(), "“Gone.AppImage” isn’t an app Plenwick can read.");
    // The error is cleared so the check below shows that the stale job sets no error of its own.
    state->setLastError(std::nullopt, std::nullopt);
    userInitiated->runOldest();
    deliver();
    EXPECT_EQ(bundleReads, std::vector<std::string>{"/missing/Gone.AppImage"});
    EXPECT_FALSE(state->uninstallSession());
    EXPECT_FALSE(state->lastError());

    // A read that outlives the state applies nothing.
    state->uninstallApp("/apps/Second.AppImage");
    // No expectations follow: the test only needs the job and its delivery to run without touching
    // the destroyed state.
    state.reset();
    userInitiated->runAll();
    deliver();
}

TEST_F(UninstallEntryTest, OneSessionAtATimeClosedOnlyByItself) {
    state->uninstallApp(bundle("First.app", "com.example.first"));
    runUserJobs();
    const auto first = state->uninstallSession();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->mode(), Mode::uninstall);
    EXPECT_EQ(first->phase(), UninstallSession::Phase::scanning());
    // No job is queued, because the leftover search starts only when the view asks for it.
    EXPECT_EQ(userInitiated->pendingCount(), 0u); // the view starts the search

    state->uninstallApp(bundle("Second.app", "com.example.second"));
    runUserJobs();
    const auto second = state->uninstallSession();
    EXPECT_NE(first, second);
    // The replaced session's close request must leave the newer session in place.
    first->requestClose();
    EXPECT_EQ(state->uninstallSession(), second);
    log.emitted.clear();
    second->requestClose();
    EXPECT_FALSE(state->uninstallSession());
    EXPECT_EQ(log.emitted, std::vector<AppState::Fields>{AppState::bit(Field::uninstallSession)});

    // A session that outlives the state closes nothing.
    state->uninstallApp(bundle("Third.app", "com.example.third"));
    runUserJobs();
    const auto third = state->uninstallSession();
    // After the state is gone, closing the session and emitting trashed must not reach the state.
    state.reset();
    third->requestClose();
    emit third->trashed({"/x"}, {});
}

TEST_F(UninstallEntryTest, AfterTrashShowsOnlyWhatFoundLeftovers) {
    const std::string app = bundle("Example.app", "com.example.app");
    const auto info = *readApp(app);
    std::filesystem::create_directories(home() + "/.cache/com.example.app");

    // Leftovers are not offered in two cases: when the preference is off, or when the app is
    // managed by the system. Either way no job is queued.
    preferences->setValue(PreferenceKeys::offerLeftoversOnCollect, false);
    state->uninstallEntry().offerLeftoversAfterTrash(info, std::nullopt);
    EXPECT_EQ(userInitiated->pendingCount(), 0u);
    preferences->setValue(PreferenceKeys::offerLeftoversOnCollect, true);
    auto system = info;
    system.managedBy = AppManager::system;
    state->uninstallEntry().offerLeftoversAfterTrash(system, std::nullopt);
    EXPECT_EQ(userInitiated->pendingCount(), 0u);

    state->uninstallEntry().offerLeftoversAfterTrash(info, std::string("/trash/Example.app"));
    // The leftover search runs on a job, and the session appears only once that search has found
    // something.
    EXPECT_FALSE(state->uninstallSession()); // searched before it is shown
    runUserJobs();
    const auto shown = state->uninstallSession();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->mode(), Mode::afterTrash);
    EXPECT_EQ(shown->iconURL(), "/trash/Example.app");
    EXPECT_EQ(shown->phase(), UninstallSession::Phase::ready());

    // While a session is shown, a later offer is dropped even with leftovers.
    state->uninstallEntry().offerLeftoversAfterTrash(info, std::nullopt);
    runUserJobs();
    EXPECT_EQ(state->uninstallSession(), shown);

    // Nothing found: nothing shown.
    shown->requestClose();
    std::filesystem::remove_all(home());
    state->uninstallEntry().offerLeftoversAfterTrash(info, std::nullopt);
    runUserJobs();
    EXPECT_FALSE(state->uninstallSession());
}

TEST_F(UninstallEntryTest, TrashedItemsOutsideTheTreeChangeNothing) {
    NodeRef root = folder("/scan", {file("a", 5)});
    state->finishScan(root, {});
    const auto version = state->treeVersion();
    state->uninstallApp(bundle("Example.app", "com.example.app"));
    runUserJobs();
    log.emitted.clear();
    const auto pending = utility->pendingCount();
    // "/scanned" and "/sc" begin with the same letters as "/scan" but do not lie inside it, so the
    // paths are matched by component and not by string prefix.
    emit state->uninstallSession()->trashed({"/elsewhere/Example.app", "/scanned", "/sc"}, {});
    EXPECT_TRUE(log.emitted.empty());
    EXPECT_EQ(state->treeVersion(), version);
    // Comparing against the earlier count shows that no volume refresh was queued.
    EXPECT_EQ(utility->pendingCount(), pending); // no volume refresh
}

TEST_F(UninstallEntryTest, NewResultsCloseOnlyASessionGatheringForTheCollector) {
    const auto info = *readApp(bundle("Example.app", "com.example.app"));
    state->finishScan(folder("/scan", {file("a", 5)}), {});

    // Whichever way it was shown, a collector session goes with the tree it gathers for.
    state->uninstallEntry().presentUninstallSession(state->uninstallEntry().makeUninstallSession(info, Mode::collector));
    ASSERT_TRUE(state->uninstallSession());
    state->finishScan(folder("/scan", {file("a", 5)}), {});
    EXPECT_FALSE(state->uninstallSession());

    state->uninstallEntry().presentUninstallSession(state->uninstallEntry().makeUninstallSession(info, Mode::uninstall));
    const auto uninstalling = state->uninstallSession();
    // Resetting the scan run leaves a session in uninstall mode open.
    state->scanRun().reset();
    EXPECT_EQ(state->uninstallSession(), uninstalling);

    // Shown again, its own close request still closes it, in one change.
    state->uninstallEntry().presentUninstallSession(uninstalling);
    log.emitted.clear();
    uninstalling->requestClose();
    EXPECT_FALSE(state->uninstallSession());
    EXPECT_EQ(log.emitted, std::vector<AppState::Fields>{AppState::bit(Field::uninstallSession)});
}

TEST_F(PooledUninstallEntryTest, AppsAreReadOnAWorkerAndTheOutcomeShownOnTheGuiThread) {
    knowBundle("/apps/Foo.AppImage", "org.example.Foo");
    // The package node in the scanned tree has a known bundle of its own, which the collector
    // session reads later.
    NodeRef root = folder("/scan", {node("Foo.app", FileNode::Kind::package, 40)});
    knowBundle("/scan/Foo.app", "org.example.FooApp");
    state->finishScan(root, {});

    state->uninstallApp("/apps/Foo.AppImage");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(state->uninstallSession()); }, 5000));
    EXPECT_EQ(state->uninstallSession()->app().appID, "org.example.Foo");
    state->uninstallSession()->requestClose();

    state->addToCollector({root->children().front()});
    // Accepting the leftover offer for the collected package opens a session in collector mode.
    state->respondToLeftoverOffer(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(state->uninstallSession()); }, 5000));
    EXPECT_EQ(state->uninstallSession()->mode(), Mode::collector);
    // Neither read happened on the GUI thread.
    EXPECT_EQ(guiThreadReads, 0);
}
