/*
 * These tests drive the app state's moves to the Trash and the repairs to the scanned tree that
 * follow them. They cover the collector's batch move, a single confirmed move, pruning, type
 * statistics, uninstall sessions and a Trash lying inside the scanned folder. The fixture records
 * the paths moved in `trashed` and fails any path put in `refused`, and it keeps the announced
 * apps in `posted`, the order of steps in `events` and the notified fields in `log.emitted`. Each
 * asynchronous request is followed by `settle()` or by running queued jobs explicitly before its
 * results are checked.
 */
#include "StateFixture.h"
#include "app/AppEnvironment.h"
#include "app/TrashMoves.h"
#include "scanner/FileTypeStat.h"
#include "uninstaller/UninstallSession.h"

#include "app/ScannedTrash.h"

using namespace plenwick;
using namespace plenwick::test;
using Field = AppState::Field;
using Kind = AppState::Phase::Kind;

namespace {

// /scan 270 (7 files)
// ├ Big 100 ─ big1 60, big2 40
// ├ Mid 70 ─ Inner 50 ─ i1.pdf 50 ; m1.pdf 20
// ├ Small 30 ─ s1 30
// ├ Mail.app 60 (package, 1 file)
// └ t.txt 10
class TrashTest : public StateTest {
protected:
    // Builds the 270-byte tree drawn above and keeps references to its folders so that later
    // checks can see detached nodes.
    void SetUp() override {
        makeState();
        root = folder("/scan", {folder("Big", {file("big1", 60), file("big2", 40)}),
                                folder("Mid", {folder("Inner", {file("i1.pdf", 50)}), file("m1.pdf", 20)}),
                                folder("Small", {file("s1", 30)}), node("Mail.app", FileNode::Kind::package, 60),
                                file("t.txt", 10)});
        // The statistics come from the tree itself, so "pdf" starts at 70 bytes (i1.pdf 50 +
        // m1.pdf 20), which StatisticsFollowTwoMovesInTheirOrder relies on.
        state->finishScan(root, AppState::computeTypeStats(root));
        settle();
        big = child(root, "Big");
        mid = child(root, "Mid");
        inner = child(mid, "Inner");
        small = child(root, "Small");
        mail = child(root, "Mail.app");
        // Setup's own notifications are dropped so each test sees only those its steps cause.
        log.emitted.clear();
    }
    // Moves the collector and returns the bytes freed.
    std::int64_t trashCollector() {
        // The outcome arrives through the callback, so `freed` stays empty if it never ran. The
        // test then fails and the helper returns -1, which no expected byte count equals.
        std::optional<std::int64_t> freed;
        state->trashCollected([&](const TrashMoves::TrashOutcome& outcome) { freed = outcome.bytes; });
        settle();
        EXPECT_TRUE(freed.has_value());
        return freed.value_or(-1);
    }

    // References are kept past a move so tests can check that moved nodes lost their parent.
    NodeRef root, big, mid, inner, small, mail;
};

} // namespace

TEST_F(TrashTest, PartialFailureFreesWhatMovedAndKeepsTheRestCollected) {
    state->addToCollector({big, small, child(root, "t.txt")});
    refused.insert("/scan/Small");
    // A prior message with a title shows that the outcome replaces both the message and the title.
    state->setLastError(std::string("old message"), std::string("Old Title"));
    const auto version = state->treeVersion();
    log.emitted.clear();

    // Big 100 + t.txt 10 = 110; Small's 30 is refused and not freed.
    EXPECT_EQ(trashCollector(), 110);
    EXPECT_EQ(trashed, (std::vector<std::string>{"/scan/Big", "/scan/t.txt"}));
    // The tree shrank by exactly what moved; Small stayed, in size order.
    EXPECT_EQ(root->size(), 160);
    EXPECT_EQ(root->logicalSize(), 160);
    // Seven files minus big1, big2 and t.txt leaves 4.
    EXPECT_EQ(root->fileCount(), 4);
    // Children stay sorted by size: Mid 70, Mail.app 60, Small 30.
    EXPECT_EQ(names(root), (std::vector<std::string>{"Mid", "Mail.app", "Small"}));
    EXPECT_EQ(big->parent(), nullptr);
    // The whole batch bumps the version once, not once per item.
    EXPECT_EQ(state->treeVersion(), version + 1);
    // What failed stays collected; the alert names it.
    EXPECT_EQ(state->collector(), (std::vector<NodeRef>{small}));
    EXPECT_EQ(state->lastError(), "Small: Permission denied");
    EXPECT_EQ(state->lastErrorTitle(), std::nullopt);
    // The move's start, then one coalesced notification for the whole outcome; later
    // ones are the background work it started (statistics, the volume's figures).
    ASSERT_GE(log.emitted.size(), 2u);
    EXPECT_EQ(log.emitted[0], AppState::bit(Field::collectorTrashing));
    const auto later = AppState::bit(Field::scanVolume) | AppState::bit(Field::typeStats) | AppState::bit(Field::extensionColors);
    // Masking out the background fields must leave nothing in any notification after the second.
    for (std::size_t i = 2; i < log.emitted.size(); ++i) EXPECT_EQ(log.emitted[i] & ~later, 0u);
    const auto f = log.emitted[1];
    EXPECT_TRUE(f & AppState::bit(Field::collectorTrashing));
    // The coalesced notification also carries the trashing flag turning off.
    EXPECT_FALSE(state->isTrashingCollector());
    EXPECT_TRUE(f & AppState::bit(Field::treeVersion));
    EXPECT_TRUE(f & AppState::bit(Field::collector));
    EXPECT_TRUE(f & AppState::bit(Field::lastError));
    EXPECT_TRUE(f & AppState::bit(Field::lastErrorTitle));

    // A run without failures clears the message.
    refused.clear();
    // Only Small (30) was still collected, and root falls from 160 to 130.
    EXPECT_EQ(trashCollector(), 30);
    EXPECT_EQ(state->lastError(), std::nullopt);
    EXPECT_TRUE(state->collector().empty());
    EXPECT_EQ(root->size(), 130);
}

// Mail.app 60 + Notes.app 40 + x 1 make a 101-byte root; both apps are known bundles.
TEST_F(TrashTest, AppsAreAnnouncedBeforeAnythingMovesAndSharedLeftoversGoOnce) {
    root = folder("/scan", {node("Mail.app", FileNode::Kind::package, 60), node("Notes.app", FileNode::Kind::package, 40),
                            file("x", 1)});
    state->finishScan(root, {});
    settle();
    const NodeRef mailApp = child(root, "Mail.app"), notesApp = child(root, "Notes.app");
    knowBundle("/scan/Mail.app", "com.example.mail");
    knowBundle("/scan/Notes.app", "com.example.notes");
    state->addToCollector({mailApp, notesApp});
    // Both apps name one cache folder (spelled differently); the Trash refuses a log.
    state->collectorEdits().acceptLeftovers({remnant("/home/u/Library/Caches/shared", 700), remnant("/home/u/Library/Logs/mail.log", 5)},
                           mailApp);
    // "Caches/./shared/" names the same folder as "Caches/shared", so it is moved once and counted
    // at the 700 accepted first, not at 650.
    state->collectorEdits().acceptLeftovers(
        {remnant("/home/u/Library/Caches/./shared/", 650), remnant("/home/u/Library/Preferences/notes.plist", 3)},
        notesApp);
    refused.insert("/home/u/Library/Logs/mail.log");
    events.clear();

    // 60 + 40 + 700 + 3 = 803: the refused log's 5 bytes and the duplicate cache's 650 are not
    // counted.
    EXPECT_EQ(trashCollector(), 60 + 40 + 700 + 3);
    ASSERT_EQ(posted.size(), 1u);
    ASSERT_EQ(posted[0].size(), 2u);
    // Both apps go in one announcement, in collector order.
    EXPECT_EQ(posted[0][0].appID, "com.example.mail");
    EXPECT_EQ(posted[0][1].appID, "com.example.notes");
    ASSERT_FALSE(events.empty());
    // The announcement precedes every move.
    EXPECT_EQ(events[0], "posted");
    ASSERT_EQ(leftoverCalls.size(), 1u);
    // One call moves all leftovers, the shared cache in its first spelling and once, and the
    // refused log is still passed in.
    EXPECT_EQ(leftoverCalls[0], (std::vector<std::string>{"/home/u/Library/Caches/shared", "/home/u/Library/Logs/mail.log",
                                                          "/home/u/Library/Preferences/notes.plist"}));
    // A refused leftover reports its own message, not "Permission denied".
    EXPECT_EQ(state->lastError(), "mail.log: Couldn’t be moved, even with administrator rights.");
    EXPECT_TRUE(state->collector().empty());
    EXPECT_TRUE(state->collectorLeftovers().empty());
    // Only x (1 byte) remains once both apps are gone.
    EXPECT_EQ(root->size(), 1);
}

// When the app itself is refused, its accepted leftovers are never attempted and stay attached to
// it in the collector.
TEST_F(TrashTest, AnAppThatFailsToMoveKeepsItsLeftoversUnmoved) {
    state->addToCollector({mail});
    state->collectorEdits().acceptLeftovers({remnant("/home/u/Library/Caches/mail", 700)}, mail);
    refused.insert("/scan/Mail.app");
    EXPECT_EQ(trashCollector(), 0);
    EXPECT_TRUE(leftoverCalls.empty());
    EXPECT_EQ(state->collector(), (std::vector<NodeRef>{mail}));
    EXPECT_EQ(state->leftovers(mail.get()).size(), 1u);
    EXPECT_EQ(state->lastError(), "Mail.app: Permission denied");
    EXPECT_TRUE(posted.empty()); // the bundle can't be read: nothing to announce
}

// An empty collector frees 0, posts nothing and leaves the version unchanged, but still clears the
// earlier message.
TEST_F(TrashTest, AnEmptyCollectorMovesNothingAndClearsTheMessage) {
    state->setLastError(std::string("earlier"), std::nullopt);
    const auto version = state->treeVersion();
    EXPECT_EQ(trashCollector(), 0);
    EXPECT_TRUE(trashed.empty());
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(state->lastError(), std::nullopt);
    EXPECT_EQ(state->treeVersion(), version);
}

// A second call made while the first move is running is turned away rather than queued.
TEST_F(TrashTest, OneMoveOfTheCollectorAtATime) {
    state->addToCollector({big});
    std::vector<std::int64_t> freed;
    state->trashCollected([&](const TrashMoves::TrashOutcome& outcome) { freed.push_back(outcome.bytes); });
    EXPECT_TRUE(state->isTrashingCollector());
    state->trashCollected([&](const TrashMoves::TrashOutcome& outcome) { freed.push_back(outcome.bytes); });
    // The refused call's callback has run before `settle()`, with 0.
    EXPECT_EQ(freed, std::vector<std::int64_t>{0}) << "the refused call hears at once that it freed nothing";
    settle();
    // The first call then reports Big's 100 bytes, and Big is moved only once.
    EXPECT_EQ(freed, (std::vector<std::int64_t>{0, 100}));
    EXPECT_EQ(trashed, (std::vector<std::string>{"/scan/Big"}));
    EXPECT_FALSE(state->isTrashingCollector());
}

// Focus, history, selection, hover, pending item, preview and collector all point into or beside
// Inner before it is pruned.
TEST_F(TrashTest, PruningRepairsFocusSelectionPreviewCollectorAndHistory) {
    state->navigate(mid);
    state->navigate(inner);
    state->navigate(small);
    state->navigate(inner);
    // Four history entries, with the focus back on Inner.
    ASSERT_EQ(state->navigationHistory(), (std::vector<NodeRef>{root, mid, inner, small}));
    state->select(child(inner, "i1.pdf"));
    state->setHovered(inner);
    state->setPendingTrash(child(mid, "m1.pdf"));
    state->setQuickLookURL(std::string("/scan/Mid/Inner/i1.pdf"));
    state->addToCollector({child(inner, "i1.pdf"), child(root, "t.txt")});
    settle();
    log.emitted.clear();

    state->treeUpkeep().prune({inner});
    // The focus was inside: it lands on the former parent, without a history entry.
    EXPECT_EQ(state->focus(), mid);
    // Inner leaves the history, and returning to Mid adds no entry.
    EXPECT_EQ(state->navigationHistory(), (std::vector<NodeRef>{root, mid, small}));
    EXPECT_EQ(state->selection(), NodeRef());
    EXPECT_EQ(state->hovered(), NodeRef());
    // m1.pdf sits beside Inner, not inside it, so it stays pending.
    EXPECT_EQ(state->pendingTrash(), child(mid, "m1.pdf")); // a sibling stays
    EXPECT_EQ(state->quickLookURL(), std::nullopt);
    EXPECT_EQ(state->collector(), (std::vector<NodeRef>{child(root, "t.txt")}));
    EXPECT_EQ(mid->size(), 20);
    // Inner's 50 bytes come off Mid (70 → 20) and the root (270 → 220).
    EXPECT_EQ(root->size(), 220);
    EXPECT_EQ(root->fileCount(), 6);
    // Mid's 20 bytes now sort it after Small (30) and before t.txt (10).
    EXPECT_EQ(names(root), (std::vector<std::string>{"Big", "Mail.app", "Small", "Mid", "t.txt"}));
    // All the repairs reach observers as a single notification.
    ASSERT_EQ(log.emitted.size(), 1u);

    // A sibling under preview and selection stays; a focus still inside stays.
    state->select(child(mid, "m1.pdf"));
    state->setQuickLookURL(std::string("/scan/Mid/m1.pdf"));
    // Pruning t.txt touches nothing under Mid, so the selection and preview on m1.pdf stay.
    state->treeUpkeep().prune({child(root, "t.txt")});
    EXPECT_EQ(state->focus(), mid);
    EXPECT_EQ(state->selection(), child(mid, "m1.pdf"));
    EXPECT_EQ(state->quickLookURL(), "/scan/Mid/m1.pdf");

    // The focus's own folder goes: the focus climbs to what is left.
    state->treeUpkeep().prune({mid});
    EXPECT_EQ(state->focus(), root);
    EXPECT_EQ(state->selection(), NodeRef());
    EXPECT_EQ(state->pendingTrash(), NodeRef());
    EXPECT_EQ(state->quickLookURL(), std::nullopt);
}

TEST_F(TrashTest, PruningNothingInTheTreeChangesNothing) {
    const auto version = state->treeVersion();
    const NodeRef stranger = folder("/elsewhere", {file("x", 1)});
    // A node from another tree, the root itself and a null reference are each ignored.
    state->treeUpkeep().prune({stranger, root, nullptr});
    EXPECT_EQ(state->treeVersion(), version);
    EXPECT_TRUE(log.emitted.empty());
    // No bump, no notification and no statistics job are posted when nothing is removed.
    EXPECT_EQ(utility->pendingCount(), 0u); // no statistics rebuild
}

TEST_F(TrashTest, StatisticsFollowTwoMovesInTheirOrder) {
    const auto pdfStat = std::find_if(state->typeStats().begin(), state->typeStats().end(),
                                      [](const FileTypeStat& s) { return s.ext == "pdf"; });
    ASSERT_NE(pdfStat, state->typeStats().end());
    ASSERT_EQ(pdfStat->size, 70);
    const RGB pdf = state->extensionColors().at("pdf");
    state->treeUpkeep().prune({inner});
    state->treeUpkeep().prune({child(mid, "m1.pdf")});
    // Each prune posts its own statistics job.
    ASSERT_EQ(utility->pendingCount(), 2u);
    // Running the later job first must not apply its table ahead of the earlier one.
    utility->runNewest(); // the second collection finishes first
    deliver();
    for (const FileTypeStat& s : state->typeStats())
        if (s.ext == "pdf") {
            // Still 70: the later result waits for the first job to finish.
            EXPECT_EQ(s.size, 70); // waits for the first
        }
    utility->runOldest();
    deliver();
    settle(); // the new table, made in the background
    // Once both jobs are applied, Inner's i1.pdf and m1.pdf are gone, so no pdf entry remains.
    for (const FileTypeStat& s : state->typeStats()) EXPECT_NE(s.ext, "pdf");
    // An extension keeps its color across rebuilds even after its files are gone.
    EXPECT_EQ(state->extensionColors().at("pdf"), pdf);
}

TEST_F(TrashTest, OneItemAfterConfirmation) {
    // The root and strangers are refused without a word.
    state->trashPending(root);
    // A separate node that only shares the root's path is not in the tree, so it is ignored
    // without an error.
    state->trashPending(folder("/scan", {}));
    settle();
    EXPECT_TRUE(trashed.empty());

    refused.insert("/scan/Small");
    state->trashPending(small);
    settle();
    EXPECT_EQ(state->lastError(), "Small: Permission denied");
    // A refused item stays in place, still under the root.
    EXPECT_EQ(small->parent(), root.get());

    state->setLastError(std::nullopt);
    const auto version = state->treeVersion();
    state->trashPending(big);
    settle();
    EXPECT_EQ(big->parent(), nullptr);
    // 270 - 100 = 170.
    EXPECT_EQ(root->size(), 170);
    EXPECT_EQ(state->treeVersion(), version + 1);
    EXPECT_EQ(state->lastError(), std::nullopt);
}

TEST_F(TrashTest, AMovedAppIsAnnouncedFirstAndOffersItsLeftoversWhenAnyAreFound) {
    // Knowing Mail.app's bundle identifier lets the session search for its leftovers.
    knowBundle("/scan/Mail.app", "com.example.mail");
    // The session's search finds a leftover in the test's home.
    std::filesystem::create_directories(dir.path().toStdString() + "/home/.cache/com.example.mail");
    // A 5000-byte file under the identifier's cache folder gives the search something to find.
    std::ofstream(dir.path().toStdString() + "/home/.cache/com.example.mail/db") << std::string(5000, 'x');
    state->trashPending(mail);
    settle();
    // The app is announced before it is moved.
    EXPECT_EQ(events, (std::vector<std::string>{"posted", "moved /scan/Mail.app"}));
    EXPECT_EQ(mail->parent(), nullptr);
    const auto session = state->uninstallSession();
    ASSERT_TRUE(session);
    // Having found a leftover, the session opens in its after-trash mode.
    EXPECT_EQ(session->mode(), UninstallSession::Mode::afterTrash);
    // The icon is read from where the bundle now lies in the Trash.
    EXPECT_EQ(session->iconURL(), "/Trash/Mail.app");
}

TEST_F(TrashTest, WhatASessionMovedLeavesTheTreeAndTheScannedFolderGoingEndsTheResults) {
    settle();
    // These are the figures the next volume refresh reports.
    volumes->mounted = {volume("/", "Disk With More Room", 1000, 900)};
    // A path outside the tree is skipped; the scanned folder's own path matches no prunable node,
    // yet it still ends the results.
    state->uninstallEntry().sessionTrashed({"/elsewhere/x", "/scan"}); // the root alone is no node to prune...
    EXPECT_FALSE(state->root()); // ...but it went: nothing of the results stands
    EXPECT_EQ(state->phase().kind(), Kind::home);
    // Back home as after closing the results by hand: the disks show their room anew.
    settle();
    ASSERT_EQ(state->volumes().size(), 1u);
    EXPECT_EQ(state->volumes().front().availableCapacity, 900);

    // The same tree is shown again to check that ordinary paths prune.
    state->finishScan(root, {});
    settle();
    const auto version = state->treeVersion();
    state->uninstallEntry().sessionTrashed({"/elsewhere/x"});
    // A path outside the tree changes nothing.
    EXPECT_EQ(state->treeVersion(), version);
    state->uninstallEntry().sessionTrashed({"/scan/Mail.app", "/scan/Big/big1"});
    EXPECT_EQ(mail->parent(), nullptr);
    // Mail.app 60 and big1 60 leave 270 - 120 = 150, with a single version bump.
    EXPECT_EQ(root->size(), 270 - 60 - 60);
    EXPECT_EQ(state->treeVersion(), version + 1);
}

TEST_F(TrashTest, MovesOnRealThreads) {
    // The same road with the moves on a thread pool (run under the thread sanitizer).
    state.reset();
    // `true` puts the moves on a thread pool, so the test waits on the callback rather than
    // settling.
    makeState(true);
    root = folder("/scan", {folder("A", {file("a", 5)}), folder("B", {file("b", 7)}), file("c", 1)});
    state->finishScan(root, {});
    state->addToCollector({child(root, "A"), child(root, "B")});
    std::optional<std::int64_t> freed;
    state->trashCollected([&](const TrashMoves::TrashOutcome& outcome) { freed = outcome.bytes; });
    // The wait is bounded at 5000 ms so a lost callback fails the test instead of hanging it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return freed.has_value(); }, 5000));
    // A 5 + B 7 = 12; only c (1 byte) stays.
    EXPECT_EQ(*freed, 12);
    EXPECT_EQ(root->size(), 1);
    EXPECT_TRUE(state->collector().empty());
}

// A scan of a home folder whose Trash lies inside it, moved to with the real Trash.
class TrashInsideTheScanTest : public StateTest {
protected:
    void SetUp() override {
        AppEnvironment env = fakeEnvironment();
        // Emptying both trash callbacks leaves the moves to the real Trash.
        env.trash.trashItem = {};
        env.trash.trashItems = {};
        state = std::make_unique<AppState>(std::move(env));
        home = makeTree({{"home/docs/a.bin", 8192}, {"home/docs/b.bin", 4096}, {"home/docs/c.bin", 4096},
                         {"home/.local/share/keep.txt", 10}}) +
               "/home";
        ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        movedDataHome_ = true;
        state->startScan(home);
        settle();
        ASSERT_TRUE(state->root());
    }
    // Returns the node at a path under the home, or null when the tree has none there.
    NodeRef at(const std::string& relative) { return state->nodeForURL(home + "/" + relative); }
    std::string home;
};

TEST_F(TrashInsideTheScanTest, WhatMovesReappearsUnderTheTrashAndCountsAsMovedNotFreed) {
    const std::int64_t before = state->root()->size();
    const std::int64_t files = state->root()->fileCount();

    // One item, into a Trash this move makes: the nearest folder is scanned again.
    ASSERT_FALSE(at(".local/share/Trash"));
    // The Trash folder does not exist yet, so this move creates it.
    state->trashPending(at("docs/c.bin"));
    settle();
    EXPECT_FALSE(at("docs/c.bin"));
    // The folder that now holds the new Trash is scanned again, so the moved file reappears with
    // its 4096 bytes.
    ASSERT_TRUE(at(".local/share/Trash/files/c.bin"));
    EXPECT_EQ(at(".local/share/Trash/files/c.bin")->size(), 4096);
    EXPECT_GE(state->root()->size(), before) << "nothing left the scanned folder";

    // The collector, into the Trash now in the tree.
    state->addToCollector({at("docs/a.bin"), at("docs/b.bin")});
    std::optional<TrashMoves::TrashOutcome> outcome;
    state->trashCollected([&](const TrashMoves::TrashOutcome& o) { outcome = o; });
    settle();
    ASSERT_TRUE(outcome);
    // 8192 + 4096 = 12288 is reported as moved even though the scan's total does not fall.
    EXPECT_EQ(outcome->bytes, 8192 + 4096);
    EXPECT_TRUE(outcome->intoScannedTrash);
    EXPECT_TRUE(at(".local/share/Trash/files/a.bin"));
    EXPECT_TRUE(at(".local/share/Trash/files/b.bin"));
    EXPECT_FALSE(at("docs/a.bin"));
    EXPECT_GE(state->root()->size(), before);
    // The three items and their restore records.
    EXPECT_EQ(state->root()->fileCount(), files + 3);

    // What an uninstall session moved goes the same way.
    const std::string moved = home + "/.local/share/Trash/files/keep.txt";
    // The move is done by hand, and then the session reports the item's former path.
    std::filesystem::rename(home + "/.local/share/keep.txt", moved);
    state->uninstallEntry().sessionTrashed({home + "/.local/share/keep.txt"});
    settle();
    // The report makes the Trash get scanned again, so keep.txt shows up under it.
    EXPECT_TRUE(at(".local/share/Trash/files/keep.txt"));
}

TEST_F(TrashInsideTheScanTest, AMoveWhileTheTrashIsScannedAgainIsScannedOnceMoreAfterIt) {
    state->trashPending(at("docs/c.bin"));
    settle();
    const NodeRef trash = at(".local/share/Trash");
    ASSERT_TRUE(trash);

    // The Trash is being scanned again when the next move lands in it: that scan may
    // have listed it before the item arrived.
    state->rescanFolder(trash);
    // The by-hand rescan of the Trash is the one job queued.
    ASSERT_EQ(userInitiated->pendingCount(), 1u);
    state->trashPending(at("docs/a.bin"));
    // The move adds a second job behind it.
    ASSERT_EQ(userInitiated->pendingCount(), 2u);
    // The move runs first while the rescan is still pending, so that rescan may not see the new
    // item.
    userInitiated->runNewest(); // the move
    deliver();
    userInitiated->runOldest(); // the scan that ran
    deliver();
    // After the stale rescan is delivered, one more scan of the Trash is queued.
    EXPECT_EQ(userInitiated->pendingCount(), 1u) << "one more scan of the Trash";
    settle();
    EXPECT_TRUE(at(".local/share/Trash/files/a.bin"));
    // Once every scan is done, no folder is left marked as refreshing.
    EXPECT_TRUE(state->refreshingFolders().empty());

    // Asked for by hand while it runs, a rescan is not repeated.
    state->rescanFolder(at(".local/share/Trash"));
    // The second request finds one already queued and adds none.
    state->rescanFolder(at(".local/share/Trash"));
    userInitiated->runOldest();
    deliver();
    EXPECT_EQ(userInitiated->pendingCount(), 0u);
}

TEST_F(TrashInsideTheScanTest, ATrashOutsideTheScanFreesWhatMoved) {
    const std::string elsewhere = dir.path().toStdString() + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    ::setenv("XDG_DATA_HOME", elsewhere.c_str(), 1);
    const std::int64_t before = state->root()->size();
    state->addToCollector({at("docs/a.bin")});
    std::optional<TrashMoves::TrashOutcome> outcome;
    state->trashCollected([&](const TrashMoves::TrashOutcome& o) { outcome = o; });
    settle();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->bytes, 8192);
    EXPECT_FALSE(outcome->intoScannedTrash);
    // The move leaves the tree, so the root shrinks by the full 8192 bytes.
    EXPECT_EQ(state->root()->size(), before - 8192);
}

TEST_F(StateTest, TheTrashOfAMovedItemIsFoundInTheTreeWhicheverLinksLeadToIt) {
    // For a Trash with a "files" folder, the Trash is the parent of "files".
    EXPECT_EQ(trashFolderOf("/home/u/.local/share/Trash/files/a.txt"), "/home/u/.local/share/Trash");
    EXPECT_EQ(trashFolderOf("/media/usb/.Trash-1000/files/a.txt"), "/media/usb/.Trash-1000");
    // Without a "files" folder, the Trash is the item's own parent.
    EXPECT_EQ(trashFolderOf("/Trash/a.txt"), "/Trash");
    // <dir>/scan is a link to <dir>/real, the Trash behind the link <dir>/data.
    trashBehindLinks();
    const std::string base = dir.path().toStdString();
    // Only data/Trash is inside the scan, reached through links, and it is given in the scan's own
    // spelling.
    EXPECT_EQ(trashFoldersInScan(base + "/scan", {homeTrashFolder(), base + "/data/Trash", base + "/elsewhere"}),
              std::vector<std::string>{base + "/scan/share/Trash"});
    // That Trash lies under real but outside real/share, which is what this scan root reaches.
    EXPECT_EQ(trashFoldersInScan(base + "/scan/share", {base + "/real/.Trash-1000"}), std::vector<std::string>{});
    // A scan root that does not exist finds no Trash.
    EXPECT_EQ(trashFoldersInScan(base + "/gone", {homeTrashFolder()}), std::vector<std::string>{});
}

TEST_F(TrashTest, AnAppFolderAndADesktopEntryAreAnnouncedAndOfferedAsAnAppImageIs) {
    ScopedEnvironment environment;
    // The folder becomes the user's menu folder, so its desktop entries count as apps.
    environment.set("XDG_DATA_HOME", "/scan"); // its applications folder is the user's menu folder
    root = folder("/scan", {folder("Foo", {file("foo.desktop", 1), file("foo", 50)}),
                            folder("applications", {file("org.example.Tool.desktop", 1)}),
                            folder("Notes", {file("readme.desktop.txt", 1), file("a", 5)}), file("x", 1)});
    state->finishScan(root, {});
    settle();
    const NodeRef appFolder = child(root, "Foo"), entries = child(root, "applications"), notes = child(root, "Notes");
    const NodeRef entry = child(entries, "org.example.Tool.desktop");
    knowBundle("/scan/Foo", "foo");
    knowBundle("/scan/applications/org.example.Tool.desktop", "org.example.Tool");

    state->addToCollector({appFolder, entry, notes});
    settle();
    // Leftovers are offered for the app folder and the desktop entry, in collector order.
    EXPECT_EQ(state->leftoverOffers(), (std::vector<NodeRef>{appFolder, entry})) << "a plain folder is offered nothing";
    state->respondToLeftoverOffer(false);
    // One answer is given per offer, declining both, so no leftovers are added.
    state->respondToLeftoverOffer(false);
    events.clear();

    trashCollector();
    ASSERT_EQ(posted.size(), 1u);
    ASSERT_EQ(posted[0].size(), 2u);
    EXPECT_EQ(posted[0][0].appID, "foo");
    // Both are announced together, in collector order, even with their leftovers declined.
    EXPECT_EQ(posted[0][1].appID, "org.example.Tool");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], "posted");
}
