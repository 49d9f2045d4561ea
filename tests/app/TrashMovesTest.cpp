// The trash moves on their own, over the state's parts.

#include "TrashWorkflowParts.h"

using namespace plenwick;
using namespace plenwick::test;

namespace {
using TrashMovesTest = TrashWorkflowTest;
} // namespace

// The fixture's root holds 170 bytes, and big1 lies inside Big. Pruning both asks the upkeep's
// parts in the fixed order edit, remap, stats, each once.
TEST_F(TrashMovesTest, ThePruneEditsThenRepairsThenUpdatesTheStatisticsInOneChange) {
    rules->addToCollector({big1, mail});
    // The counters are zeroed so that only what the prune itself causes is counted below.
    heard = 0;
    notifications = 0;
    // The root and a stray are passed over; the stray's being asked changes nothing.
    EXPECT_EQ(upkeep->prune({root, file("stray", 5)}), 0);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(heard, 0u);

    EXPECT_EQ(upkeep->prune({big, big1}), 0);
    EXPECT_EQ(asked, (std::vector<std::string>{"edit", "remap", "stats"}));
    // big1 went along with Big: only Big is detached and counted off.
    EXPECT_EQ(statsRemoved, (std::vector<NodeRef>{big}));
    // The root falls from 170 to 70, so Big's 100 bytes are taken off once, not once more for
    // big1.
    EXPECT_EQ(root->size(), 70);
    EXPECT_EQ(rules->collector().items(), (std::vector<NodeRef>{mail}));
    EXPECT_EQ(notifications, 1);
    // Both collector bits must be among those heard; other bits may be there too. big1 left the
    // collector with its folder, and mail stays.
    const StateFields collectorBits = stateBit(StateField::collector) | stateBit(StateField::collectorVersion);
    EXPECT_EQ(heard & collectorBits, collectorBits);
}

// The scanned root is "/scan". "/scanned" only shares its first letters and "/scan/Big" lies
// inside it, so neither ends the results. "/scan/." names the root itself, and "/" holds it.
TEST_F(TrashMovesTest, OnlyAPathThatIsOrHoldsTheScannedFolderEndsTheResults) {
    EXPECT_FALSE(upkeep->closeIfRootRemoved({"/scanned", "/scan/Big", "/elsewhere"}));
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(upkeep->closeIfRootRemoved({"/elsewhere", "/scan/."}));
    EXPECT_EQ(asked, std::vector<std::string>{"close"});
    asked.clear();
    showRoot();
    EXPECT_TRUE(upkeep->closeIfRootRemoved({"/"}));
    EXPECT_EQ(asked, std::vector<std::string>{"close"});
}

// knowBundle makes Mail.app a known app. Its move is posted before it runs, and the callback gets
// the trash path only after edit, remap and stats have run.
TEST_F(TrashMovesTest, AMovedAppIsAnnouncedFirstAndHeardOfAfterThePrune) {
    knowBundle("/scan/Mail.app", "com.example.mail");
    std::vector<std::string> apps;
    const auto appTrashed = [&](const AppInfo& app, std::optional<std::string> trashURL) {
        apps.push_back(app.appID + " " + trashURL.value_or("?"));
        events.push_back("heard");
    };
    moves->trashPending(mail, appTrashed);
    settle();
    EXPECT_EQ(events, (std::vector<std::string>{"posted", "moved /scan/Mail.app", "heard"}));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0][0].appID, "com.example.mail");
    EXPECT_EQ(apps, std::vector<std::string>{"com.example.mail /Trash/Mail.app"});
    // A refresh is asked for after the statistics update when the moved item was an app.
    EXPECT_EQ(asked, (std::vector<std::string>{"edit", "remap", "stats", "refresh"}));

    // What is no app moves unannounced and unheard of.
    events.clear();
    asked.clear();
    // Neither t.txt nor Big is a known bundle, so nothing is posted and apps keeps its single
    // entry. With Mail.app, t.txt and Big all gone, the root's size falls to 0.
    moves->trashPending(child(root, "t.txt"), appTrashed);
    moves->trashPending(big, appTrashed);
    settle();
    EXPECT_EQ(events, (std::vector<std::string>{"moved /scan/t.txt", "moved /scan/Big"}));
    EXPECT_EQ(apps.size(), 1u);
    EXPECT_EQ(root->size(), 0);
}

// The refused path makes the move fail with that error text. No part is asked for anything, and
// the root keeps all 170 bytes.
TEST_F(TrashMovesTest, ARefusedMoveReportsAndLeavesTheTreeAlone) {
    refused.insert("/scan/Big/big1");
    bool heardOfApp = false;
    moves->trashPending(big1, [&](const AppInfo&, std::optional<std::string>) { heardOfApp = true; });
    settle();
    EXPECT_EQ(alerts.lastError(), "big1: Permission denied");
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(heardOfApp);
    EXPECT_EQ(root->size(), 170);
}

// dropWorkflows runs before settle, so both queued outcomes arrive with no workflow left. Neither
// callback runs and the tree is not pruned.
TEST_F(TrashMovesTest, OutcomesArrivingAfterTheWorkflowWentAreDropped) {
    knowBundle("/scan/Mail.app", "com.example.mail");
    rules->addToCollector({big, mail});
    bool done = false;
    moves->trashCollected([&](const TrashMoves::TrashOutcome&) { done = true; });
    moves->trashPending(child(root, "t.txt"));
    dropWorkflows();
    settle();
    EXPECT_FALSE(done);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(root->size(), 170);
}

// The sizes cycle 1 to 5 over 6,000 files, giving 1,200 cycles of 15 bytes. That is 18,000 bytes
// moved, and only keep's 3 bytes stay.
TEST_F(TrashMovesTest, ManyMovedItemsArePrunedASliceAtATimeAndTheCollectorHearsOnceAtTheEnd) {
    // /scan/Many: 6,000 files, more than the first slice takes.
    std::vector<NodeRef> files;
    for (int i = 0; i < 6000; ++i) files.push_back(file("m" + std::to_string(i), 1 + i % 5));
    NodeRef many = folder("Many", files);
    root = folder("/scan", {many, file("keep", 3)});
    showRoot();
    rules->addToCollector(files);
    ASSERT_EQ(rules->collector().items().size(), files.size());
    asked.clear();

    std::optional<TrashMoves::TrashOutcome> outcome;
    int told = 0;
    moves->trashCollected([&](const TrashMoves::TrashOutcome& o) {
        outcome = o;
        ++told;
        // By then every moved item is out of the tree, and the move is over.
        EXPECT_EQ(many->childCount(), 0u);
        EXPECT_FALSE(upkeep->isPruning());
    });
    // The moves run; their outcome begins the prune, which goes on turn by turn.
    userInitiated->runAll();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_TRUE(rules->collector().items().empty()); // what moved left the collector at once
    std::int64_t lastRootSize = root->size();
    // The 100-turn bound stops the loop if the prune never ends. Each turn, the root's size must
    // not grow.
    for (int turn = 0; turn < 100 && upkeep->isPruning(); ++turn) {
        EXPECT_TRUE(rules->collector().isTrashing());
        // Between two slices the tree is whole: every total is its children's.
        std::int64_t sum = 0;
        for (const NodeRef& c : many->children()) sum += c->size();
        EXPECT_EQ(many->size(), sum);
        EXPECT_EQ(root->size(), many->size() + 3);
        EXPECT_LT(root->size(), lastRootSize + 1);
        lastRootSize = root->size();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    settle();
    EXPECT_EQ(told, 1);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->bytes, 18000);
    EXPECT_EQ(root->size(), 3);
    EXPECT_FALSE(rules->collector().isTrashing());
    // One update of the statistics for the whole move.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "stats"), 1);
}

// The counts straddle the first slice of 256 nodes. Up to 256, the prune ends inside the call and
// tells at once. At 257, one 1-byte file is left, and the callback waits for settle.
TEST_F(TrashMovesTest, TheFirstSliceTakesTwoHundredAndFiftySixNodesAtOnce) {
    for (const int count : {255, 256, 257}) {
        std::vector<NodeRef> files;
        for (int i = 0; i < count; ++i) files.push_back(file("m" + std::to_string(i), 1));
        root = folder("/scan", {folder("Many", files)});
        showRoot();
        bool told = false;
        upkeep->pruneInSlices(files, [&](std::int64_t) { told = true; });
        EXPECT_EQ(told, count <= 256) << count;
        EXPECT_EQ(upkeep->isPruning(), count > 256) << count;
        EXPECT_EQ(root->size(), count > 256 ? count - 256 : 0) << count;
        settle();
        EXPECT_TRUE(told);
        EXPECT_EQ(root->size(), 0);
    }
}

// The results are closed in the middle of the prune. The tree then stops shrinking, so the root
// keeps the size it had at closing.
TEST_F(TrashMovesTest, ASlicedPruneStopsWhenItsResultsGo) {
    std::vector<NodeRef> files;
    for (int i = 0; i < 6000; ++i) files.push_back(file("m" + std::to_string(i), 1));
    root = folder("/scan", {folder("Many", files)});
    showRoot();
    std::optional<std::int64_t> kept;
    upkeep->pruneInSlices(files, [&](std::int64_t k) { kept = k; });
    ASSERT_TRUE(upkeep->isPruning());
    const std::int64_t left = root->size();
    EXPECT_LT(left, 6000);
    upkeep->closeResults();
    settle();
    EXPECT_EQ(kept, 0); // told, with what stayed so far
    EXPECT_FALSE(upkeep->isPruning());
    EXPECT_EQ(root->size(), left);
}
