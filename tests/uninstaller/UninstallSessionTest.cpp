#include "uninstaller/UninstallSession.h"

#include "SessionFixture.h"
#include "base/FileIdentity.h"
#include "common/StrictState.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

using namespace plenwick;
using namespace plenwick::test;
using namespace std::chrono_literals;
using Mode = UninstallSession::Mode;
using Phase = UninstallSession::Phase;
using Field = UninstallSession::Field;

namespace {

std::vector<std::string> urlsOf(const std::vector<Remnant>& remnants) {
    std::vector<std::string> urls;
    for (const Remnant& r : remnants) urls.push_back(r.url);
    return urls;
}

} // namespace

TEST_F(SessionTest, SearchTicksCertainLeftoversAndTellsOnce) {
    auto session = makeSession(Mode::uninstall);
    bool done = false;
    session->start([&] { done = true; });
    EXPECT_EQ(session->phase(), Phase::scanning());
    EXPECT_TRUE(heard.empty()); // already scanning

    background.runAll();
    EXPECT_TRUE(done);
    EXPECT_EQ(session->phase(), Phase::ready());
    EXPECT_EQ(urlsOf(session->remnants()), (std::vector<std::string>{support(), pref(), cache()}));
    EXPECT_EQ(session->selected(), (std::set<std::string>{pref(), cache()})); // the possible one stays unticked
    EXPECT_GT(session->appSize(), 0);
    EXPECT_FALSE(session->isAppRunning());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], UninstallSession::bit(Field::phase) | UninstallSession::bit(Field::remnants) |
                              UninstallSession::bit(Field::selected) | UninstallSession::bit(Field::appSize));
    EXPECT_EQ(session->remnantsSize(), session->remnants()[0].size + session->remnants()[1].size +
                                           session->remnants()[2].size);
    EXPECT_EQ(session->selectedSize(), session->appSize() + session->remnants()[1].size + session->remnants()[2].size);

    // Ticks: all, then one off; no signal when nothing changes.
    session->selectAll(true);
    session->toggle(cache());
    EXPECT_EQ(session->selected(), (std::set<std::string>{support(), pref()}));
    heard.clear();
    session->selectAll(false);
    session->selectAll(false);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(SessionTest, AnotherInstalledCopyTicksNothing) {
    const std::string copy = dir / "Elsewhere/Example App.app";
    makeBundle(copy, {{"CFBundleIdentifier", "com.example.app"}});
    registry->bundles["com.example.app"] = {appPath, copy};
    auto session = searched(Mode::uninstall);
    EXPECT_EQ(session->otherCopies(), std::vector<std::string>{copy});
    EXPECT_EQ(session->remnants().size(), 3u);
    EXPECT_TRUE(session->selected().empty());
    // What the window ticks, as others (the leftover bench) tell it.
    EXPECT_TRUE(preTickedLeftovers(session->remnants(), {copy}).empty());
    EXPECT_EQ(preTickedLeftovers(session->remnants(), {}), (std::set<std::string>{pref(), cache()}));
}

TEST_F(SessionTest, ASearchThatFailsEndsReadyWithNothingFound) {
    registry->failing.insert("com.example.app");
    auto session = makeSession(Mode::uninstall);
    session->setIconURL(appPath); // something to tell apart from the search's own notice
    int done = 0;
    session->start([&] { ++done; });
    heard.clear();
    background.runAll();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(session->phase(), UninstallSession::Phase::ready());
    EXPECT_TRUE(session->remnants().empty());
    EXPECT_TRUE(session->selected().empty());
    EXPECT_EQ(session->appSize(), 0);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], UninstallSession::bit(UninstallSession::Field::phase));
}

TEST_F(SessionTest, OnlyTheNewestSearchApplies) {
    auto session = makeSession(Mode::uninstall);
    int firstDone = 0, secondDone = 0;
    session->start([&] { ++firstDone; });
    session->start([&] { ++secondDone; });
    ASSERT_EQ(background.size(), 2u);
    background.run(1);
    EXPECT_EQ(secondDone, 1);
    session->toggle(pref());

    // The older search ends late: it neither resets the ticks nor calls back.
    heard.clear();
    background.run(0);
    EXPECT_EQ(firstDone, 0);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(session->selected(), std::set<std::string>{cache()});
}

TEST_F(SessionTest, UninstallMovesLeftoversThenTheApp) {
    auto session = searched(Mode::uninstall);
    std::vector<std::string> reported;
    std::vector<std::optional<std::string>> reportedItems;
    QObject::connect(session.get(), &UninstallSession::trashed,
                     [&](const std::vector<std::string>& urls, const std::vector<std::optional<std::string>>& items) {
                         reported = urls;
                         reportedItems = items;
                     });
    const std::int64_t expected = session->selectedSize();
    session->moveToTrash();
    background.runAll();

    ASSERT_EQ(trashCalls.size(), 1u);
    EXPECT_EQ(trashCalls[0], (std::vector<std::string>{pref(), cache(), app.url}));
    EXPECT_EQ(reported, trashCalls[0]);
    EXPECT_EQ(session->phase(), Phase::finished(expected, std::nullopt));
    // What is told of the move names the items it took, as they were just before it.
    AppInfo told = app;
    told.identity = itemIdentity(app.url);
    ASSERT_TRUE(told.identity);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], std::vector<AppInfo>{told});
    EXPECT_EQ(reportedItems, (std::vector<std::optional<std::string>>{itemIdentity(pref()), itemIdentity(cache()),
                                                                     told.identity}));

    // A second press does nothing.
    session->moveToTrash();
    background.runAll();
    EXPECT_EQ(trashCalls.size(), 1u);
}

// The move may wait on a password prompt: it runs off the GUI thread, and until it
// ends the session is working, cannot be closed and takes no second move.
TEST_F(SessionTest, TheMoveRunsInTheBackgroundWhileTheSessionWorks) {
    auto session = searched(Mode::uninstall);
    int closes = 0;
    QObject::connect(session.get(), &UninstallSession::closeRequested, [&] { ++closes; });
    session->moveToTrash();
    EXPECT_TRUE(trashCalls.empty());
    EXPECT_EQ(background.size(), 1u);
    EXPECT_EQ(session->phase(), Phase::working());
    session->requestClose();
    session->moveToTrash();
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(background.size(), 1u);
    EXPECT_TRUE(posted.empty());

    background.runAll();
    EXPECT_EQ(trashCalls.size(), 1u);
    EXPECT_EQ(session->phase().kind(), Phase::Kind::finished);
    EXPECT_EQ(posted.size(), 1u);
    session->requestClose();
    EXPECT_EQ(closes, 1);
}

// The Trash step may wait on the password prompt as long as the user lets it: given
// threads of their own, it holds none of the searches'.
TEST_F(SessionTest, TheMoveRunsWhereItIsToldAndTheSearchesGoOnMeanwhile) {
    ManualBackground trashing;
    services.trashExecutor = trashing.executor;
    auto session = searched(Mode::uninstall);
    session->moveToTrash();
    EXPECT_EQ(trashing.size(), 1u);
    EXPECT_TRUE(background.empty());
    // Another session searches meanwhile.
    auto other = makeSession(Mode::afterTrash);
    other->start();
    background.runAll();
    EXPECT_EQ(other->phase(), Phase::ready());
    EXPECT_EQ(session->phase(), Phase::working());
    trashing.runAll();
    EXPECT_EQ(trashCalls.size(), 1u);
    EXPECT_EQ(session->phase().kind(), Phase::Kind::finished);
}

// A Trash that throws moved nothing the session can vouch for: every item is told as
// a failure, never a silent "Done".
TEST_F(SessionTest, AMoveThatThrowsFinishesWithEveryItemFailed) {
    services.trash = [](const std::vector<std::string>&) -> ItemTrasher::Result {
        throw std::runtime_error("The Trash is gone.");
    };
    auto session = searched(Mode::uninstall);
    session->moveToTrash();
    background.runAll();
    EXPECT_EQ(session->phase().kind(), Phase::Kind::finished);
    EXPECT_EQ(session->phase().freed(), 0);
    EXPECT_TRUE(session->phase().someStayed());
    EXPECT_NE(session->phase().failures()->find("Example App.app: The Trash is gone."), std::string::npos);
    EXPECT_TRUE(posted.empty());
}

TEST_F(SessionTest, AppThatFailsToMoveIsNamedAndNotAnnounced) {
    failing[app.url] = "Permission denied";
    auto session = searched(Mode::uninstall);
    const std::int64_t leftovers = session->selectedSize() - session->appSize();
    session->moveToTrash();
    background.runAll();
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(session->phase(), Phase::finished(leftovers, std::string("Example App.app: Permission denied")));
}

TEST_F(SessionTest, NoLeftoversMovesOnlyTheApp) {
    std::filesystem::remove_all(home);
    auto session = searched(Mode::uninstall);
    EXPECT_TRUE(session->remnants().empty());
    EXPECT_TRUE(session->selected().empty());
    EXPECT_EQ(session->selectedSize(), session->appSize());
    session->moveToTrash();
    background.runAll();
    EXPECT_EQ(trashCalls.at(0), std::vector<std::string>{app.url});
}

TEST_F(SessionTest, AfterTrashLeavesTheAppAlone) {
    auto session = searched(Mode::afterTrash);
    EXPECT_EQ(session->appSize(), 0);
    failing[cache()] = "Couldn’t be moved, even with administrator rights.";
    session->moveToTrash();
    background.runAll();
    EXPECT_EQ(trashCalls.at(0), (std::vector<std::string>{pref(), cache()}));
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(session->phase().failures(),
              std::string("com.example.app: Couldn’t be moved, even with administrator rights."));
    EXPECT_EQ(session->phase().freed(), session->remnants()[1].size);
}

TEST_F(SessionTest, AfterTrashSearchesTheJobsOfTheFormerPlace) {
    std::filesystem::create_directories(home + "/.config/autostart");
    writeFile(home + "/.config/autostart/org.vendor.agent.desktop",
         "[Desktop Entry]\nType=Application\nName=Agent\nExec=\"/Applications/Example App.app/Contents/MacOS/Example\"\n");
    auto session = makeSession(Mode::afterTrash);
    session->setFormerURL(std::string("/Applications/Example App.app"));
    session->start();
    background.runAll();
    ASSERT_EQ(session->remnants().size(), 4u);
    const auto job = std::find_if(session->remnants().begin(), session->remnants().end(), [&](const Remnant& r) {
        return r.url == home + "/.config/autostart/org.vendor.agent.desktop";
    });
    ASSERT_NE(job, session->remnants().end());
    // The user's entry that runs the app from where it was is the app's: ticked.
    EXPECT_EQ(job->confidence, Remnant::Confidence::certain);
    EXPECT_TRUE(session->selected().count(job->url));
}

TEST_F(SessionTest, ItemsReachTheTrashOnce) {
    // Two places name one folder: each leftover is still one item.
    RemnantSearchRoots roots = RemnantSearchRoots::userFoldersOf(home);
    roots.stateHome = dir / "home/./.config/";
    services.searchRoots = roots;
    auto session = searched(Mode::afterTrash);
    EXPECT_EQ(session->remnants().size(), 3u);
    session->selectAll(true);
    session->moveToTrash();
    background.runAll();
    EXPECT_EQ(trashCalls.at(0), (std::vector<std::string>{support(), pref(), cache()}));
}

TEST_F(SessionTest, CollectorHandsOverTheTicksAndCloses) {
    auto session = searched(Mode::collector);
    session->toggle(support());
    std::vector<std::string> events;
    std::vector<Remnant> collected;
    QObject::connect(session.get(), &UninstallSession::leftoversChosen, [&](const std::vector<Remnant>& remnants) {
        collected = remnants;
        events.push_back("collect");
    });
    // The owner drops the session when it closes.
    QObject::connect(session.get(), &UninstallSession::closeRequested, [&] {
        events.push_back("close");
        session.reset();
    });
    UninstallSession* raw = session.get();
    const auto expected = raw->selectedRemnants();
    raw->moveToTrash();
    background.runAll();
    EXPECT_EQ(events, (std::vector<std::string>{"collect", "close"}));
    EXPECT_EQ(urlsOf(collected), (std::vector<std::string>{support(), pref(), cache()}));
    EXPECT_EQ(collected, expected);
    EXPECT_FALSE(session);
    EXPECT_TRUE(trashCalls.empty());

    auto kept = searched(Mode::collector);
    kept->moveToTrash(); // nobody connected
    EXPECT_EQ(kept->phase(), Phase::ready());
}

// Its checks were an assert, off in every build we make: a call from a worker raced
// the GUI thread's reads of the session unnoticed.
using SessionDeathTest = SessionTest;
TEST_F(SessionDeathTest, ACallOffTheGuiThreadStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto session = makeSession(Mode::uninstall);
    EXPECT_DEATH(std::thread([&session] { session->selectAll(true); }).join(), "called off the GUI thread");
}

TEST_F(SessionTest, NothingHappensOutsideReady) {
    auto session = makeSession(Mode::uninstall);
    session->moveToTrash();
    background.runAll();
    EXPECT_TRUE(trashCalls.empty());
    session->start();
    session.reset();
    background.runAll(); // the result of a dropped session goes nowhere
}

TEST_F(SessionTest, QuitAsksEveryInstanceAndWatches) {
    auto session = searched(Mode::uninstall);
    // Not running: nothing sent, no waiting.
    session->quitApp();
    EXPECT_TRUE(running->terminated.empty());
    EXPECT_TRUE(clock->waits().empty());

    running->running["com.example.app"] = {{101, app.url}, {102, app.url}};
    session->refreshRunningState();
    EXPECT_TRUE(session->isAppRunning());
    running->quitOnTerminate = true;
    session->quitApp();
    EXPECT_EQ(running->terminated.size(), 2u);
    EXPECT_TRUE(session->isAppRunning());
    clock->advance(250ms);
    EXPECT_FALSE(session->isAppRunning());
    clock->advance(10s);
    EXPECT_EQ(clock->waits().size(), 1u);

    // An app that refuses to quit is checked twenty times, then left running.
    running->quitOnTerminate = false;
    running->running["com.example.app"] = {{103, app.url}};
    session->refreshRunningState();
    const int before = running->queries;
    session->quitApp();
    clock->advance(10s);
    EXPECT_EQ(running->queries - before, 1 + 20);
    EXPECT_TRUE(session->isAppRunning());
}

TEST_F(SessionTest, AnOperationStartedWhileItNotifiesIsReported) {
    auto session = searched(Mode::uninstall);
    CountedReentries reports;
    QObject::connect(session.get(), &UninstallSession::changed, [&](quint64 fields) {
        if (fields & UninstallSession::bit(Field::iconURL)) session->selectAll(false);
    });
    session->selectAll(true);
    EXPECT_EQ(reports.count(), 0);
    session->setIconURL(std::string("/icon.png"));
    EXPECT_EQ(reports.count(), 1);
    EXPECT_TRUE(session->selected().empty());
}
