/*
 * Checks how AppState tells its observers of change. The changed signal carries a bit mask of
 * fields, emitted once per operation and only when a value really differs, with the session
 * assignment as the exception. Also covers how nodeForURL resolves paths against the scanned tree,
 * when the collector's version moves, and the order of signals around a tree edit. The StateTest
 * fixture supplies makeState, the tree builders and log.emitted, which records each mask that is
 * sent.
 */
#include "StateFixture.h"
#include "app/ScanResults.h"

using namespace plenwick;
using namespace plenwick::test;
using Field = AppState::Field;

TEST_F(StateTest, ObserversHearOncePerOperationAndOnlyOfRealChanges) {
    makeState();
    NodeRef root = folder("/scan", {folder("A", {file("a.txt", 5)}), file("b.txt", 1)});
    state->finishScan(root, {});
    NodeRef a = child(root, "A");

    log.emitted.clear();
    state->select(a);
    // Selecting the node that is already selected sends nothing, so only the first call is logged.
    state->select(a);
    ASSERT_EQ(log.emitted.size(), 1u);
    EXPECT_EQ(log.emitted[0], AppState::bit(Field::selection));

    // An open preview follows the selection; clearing the selection leaves it.
    state->setQuickLookURL(std::string("/elsewhere"));
    log.emitted.clear();
    state->select(child(a, "a.txt"));
    // The selection and the preview that follows it arrive together in a single mask, not as two
    // emissions.
    EXPECT_EQ(log.emitted.back(), AppState::bit(Field::selection) | AppState::bit(Field::quickLookURL));
    EXPECT_EQ(state->quickLookURL(), "/scan/A/a.txt");
    // An empty reference clears the selection but leaves the preview on the last file.
    state->select({});
    EXPECT_EQ(state->quickLookURL(), "/scan/A/a.txt");

    // The uninstall session notifies on every assignment, even of the same value.
    log.emitted.clear();
    state->setUninstallSession(nullptr);
    EXPECT_EQ(log.emitted.size(), 1u);
}

TEST_F(StateTest, NodeForURLFollowsNamesFromTheRoot) {
    makeState();
    // Before any scan has finished there is no tree, so even the future root is not found.
    EXPECT_FALSE(state->nodeForURL("/scan"));
    NodeRef root = folder("/scan", {folder("A", {file("a.txt", 5)})});
    state->finishScan(root, {});
    EXPECT_EQ(state->nodeForURL("/scan"), root);
    // A trailing slash and a "." step still lead to the node, while a path outside the root or the
    // bare "/" finds nothing.
    EXPECT_EQ(state->nodeForURL("/scan/A/"), child(root, "A"));
    EXPECT_EQ(state->nodeForURL("/scan/A/./a.txt"), child(child(root, "A"), "a.txt"));
    EXPECT_FALSE(state->nodeForURL("/scan/A/missing.txt"));
    EXPECT_FALSE(state->nodeForURL("/other/A"));
    EXPECT_FALSE(state->nodeForURL("/"));
}

TEST_F(StateTest, CollectorChangesOnlyThroughSync) {
    makeState();
    NodeRef root = folder("/scan", {file("a", 5), file("b", 3)});
    state->finishScan(root, {});
    NodeRef a = child(root, "a"), b = child(root, "b");

    state->syncCollector({a, b});
    const auto version = state->collectorVersion();
    log.emitted.clear();
    // Syncing the same items in the same order changes nothing and sends nothing.
    state->syncCollector({a, b});
    EXPECT_EQ(state->collectorVersion(), version);
    EXPECT_TRUE(log.emitted.empty());
    // The same items in another order count as a change and raise the version by one.
    state->syncCollector({b, a});
    EXPECT_EQ(state->collectorVersion(), version + 1);
    EXPECT_TRUE(state->isCollected(a.get()));

    log.emitted.clear();
    state->syncCollector({});
    EXPECT_EQ(state->collectorVersion(), version + 2);
    EXPECT_FALSE(state->isCollected(a.get()));
    ASSERT_EQ(log.emitted.size(), 1u);
    // The mask carries the collector's change but not the offers' field, because no offers were
    // pending.
    EXPECT_FALSE(log.emitted[0] & AppState::bit(Field::leftoverOffers)); // there were no offers to touch
}

TEST_F(StateTest, TreeEditsAreAnnouncedAroundTheEditAndCountAVersion) {
    makeState();
    NodeRef root = folder("/scan", {file("a", 5), file("b", 3)});
    state->finishScan(root, {});
    const auto version = state->treeVersion();
    std::vector<std::string> events;
    QObject::connect(state.get(), &AppState::treeEditWillBegin, [&] { events.push_back("will"); });
    QObject::connect(state.get(), &AppState::treeEditDidEnd, [&] { events.push_back("did"); });
    QObject::connect(state.get(), &AppState::changed, [&](quint64 f) {
        if (f & AppState::bit(Field::treeVersion)) events.push_back("changed");
    });
    state->results().editTree([&] {
        events.push_back("edit");
        root->removeChildAt(0);
    });
    // The will and did signals bracket the edit itself, and the changed signal with the tree
    // version comes only after the edit has ended.
    EXPECT_EQ(events, (std::vector<std::string>{"will", "edit", "did", "changed"}));
    EXPECT_EQ(state->treeVersion(), version + 1);
    EXPECT_EQ(root->childCount(), 1u);
}
