/*
 * Checks the collector's pure rules without any widget: how a stored strip width maps to chip
 * metrics and when a new width replaces it, which bar layout a width picks, how tall the two lists
 * grow, which dropped paths become nodes, how the confirm sheet orders and counts items, when
 * ShellCollectorCache re-sorts, and how counts, titles and folder subtitles read. The tree tests
 * share one small scanned tree built in SetUp, and the cache test goes through the state's
 * collector, leftovers and pruning before each refresh.
 */
#include "app/StateFixture.h"
#include "app/CollectorEdits.h"
#include "app/TreeUpkeep.h"

#include "collector/CollectorViewRules.h"
#include "collector/CollectorTexts.h"
#include "collector/ShellCollectorCache.h"

#include <cmath>
#include <limits>

namespace plenwick::test {
namespace {

TEST(CollectorChipMetrics, FollowTheStoredStripWidth) {
    using M = ShellCollectorChipMetrics;
    // No width and a width that is not finite give the same metrics as a wide strip of 300. The
    // pair changes at 260: just below it the first value is 150 with false, and at 260 it falls to
    // 122 with true.
    EXPECT_EQ(collectorChipMetrics(std::nullopt), (M{150, true}));
    EXPECT_EQ(collectorChipMetrics(std::numeric_limits<double>::quiet_NaN()), (M{150, true}));
    EXPECT_EQ(collectorChipMetrics(std::numeric_limits<double>::infinity()), (M{150, true}));
    EXPECT_EQ(collectorChipMetrics(100), (M{48, false}));
    EXPECT_EQ(collectorChipMetrics(200), (M{128, false}));
    EXPECT_EQ(collectorChipMetrics(259.5), (M{150, false}));
    EXPECT_EQ(collectorChipMetrics(260), (M{122, true}));
    EXPECT_EQ(collectorChipMetrics(300), (M{150, true}));
}

// The function returns true only when it writes. 300.6 is within one point of the stored 300 and
// is refused, while 301 is a full point away and replaces it.
TEST(CollectorChipMetrics, AWidthIsKeptOnlyFromOnePointOfChange) {
    std::optional<double> stored;
    EXPECT_TRUE(storeChipStripWidth(stored, 300));
    EXPECT_FALSE(storeChipStripWidth(stored, 300.6));
    EXPECT_EQ(stored, 300);
    EXPECT_TRUE(storeChipStripWidth(stored, 301));
    EXPECT_EQ(stored, 301);
    // A new width that is not a number leaves the stored one.
    EXPECT_FALSE(storeChipStripWidth(stored, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(stored, 301);
    // A stored width that is not finite counts as none and is replaced.
    stored = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(storeChipStripWidth(stored, 250.2));
    EXPECT_EQ(stored, 250.2);
    stored = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(storeChipStripWidth(stored, 250.2));
    EXPECT_EQ(stored, 250.2);
}

TEST(CollectorBarLayouts, TheFirstThatFitsOfWideMediumCompact) {
    // The arguments are the width, then the wide and medium minimums, and each bound is inclusive:
    // 700 is still wide, 699 falls to medium and 499 to compact.
    EXPECT_EQ(chooseCollectorBarLayout(800, 700, 500), CollectorBarLayout::wide);
    EXPECT_EQ(chooseCollectorBarLayout(700, 700, 500), CollectorBarLayout::wide);
    EXPECT_EQ(chooseCollectorBarLayout(699, 700, 500), CollectorBarLayout::medium);
    EXPECT_EQ(chooseCollectorBarLayout(499, 700, 500), CollectorBarLayout::compact);
    // Rows are 40 high plus 8, so 1 gives 48 and 8 gives 328. From 9 rows on the height stops at
    // 360 instead of 368.
    EXPECT_EQ(collectorItemsListHeight(1), 48);
    EXPECT_EQ(collectorItemsListHeight(8), 328);
    EXPECT_EQ(collectorItemsListHeight(9), 360);
    // Sheet rows are 42 high plus 12, with a floor of 60 (1 would give 54) and a cap of 280 (7
    // would give 306). 6 rows give 264.
    EXPECT_EQ(collectorConfirmListHeight(0), 60);
    EXPECT_EQ(collectorConfirmListHeight(1), 60);
    EXPECT_EQ(collectorConfirmListHeight(6), 264);
    EXPECT_EQ(collectorConfirmListHeight(7), 280);
}

// /scan ─ A 50 (a1 30, a2 20), App.app 10, B 10
class CollectorTreeTest : public StateTest {
protected:
    void SetUp() override {
        makeState();
        root = folder("/scan", {folder("A", {file("a1", 30), file("a2", 20)}),
                                node("App.app", FileNode::Kind::package, 10), folder("B", {file("b1", 10)})});
        // The scan finishes with empty type statistics, and settle lets the state's follow-up work
        // run before nodes are looked up.
        state->finishScan(root, {});
        settle();
        a = child(root, "A");
        app = child(root, "App.app");
        b = child(root, "B");
    }
    NodeRef root, a, app, b;
};

TEST_F(CollectorTreeTest, ADropKeepsNodesOfTheTreeOnceInDropOrderAndNeverTheRoot) {
    const auto lookup = [this](const std::string& path) { return state->nodeForURL(path); };
    // The scan root is refused, like paths outside the tree or missing from it.
    EXPECT_TRUE(collectorDropNodes({"/scan"}, lookup).empty());
    EXPECT_TRUE(collectorDropNodes({"/elsewhere/x", "/scan/none"}, lookup).empty());
    // B appears twice and "/scan/A/../B" is not kept a second time. a1 is kept next to its folder
    // A, because this step drops only repeats and keeps nodes in first-seen order.
    const std::vector<NodeRef> kept =
        collectorDropNodes({"/scan/B", "/scan/A/a1", "/scan", "/scan/B", "/scan/A/../B", "/scan/A"}, lookup);
    EXPECT_EQ(kept, (std::vector<NodeRef>{b, child(a, "a1"), a}));
}

TEST_F(CollectorTreeTest, TheSheetOrdersBySizeWithLeftoversAndCountsEveryLeftover) {
    CollectorLeftovers leftovers;
    // App gets two remnants of 25, so 10 + 50 = 60 puts it ahead of A's 50. B maps to an empty
    // list and so keeps its own size.
    leftovers[app] = {remnant("/L/one", 25), remnant("/L/two", 25)};
    leftovers[b] = {};
    // App 10 + 50 = 60 before A 50; B 10 and a2... equal sizes keep their order.
    const NodeRef a2 = child(a, "a2");
    const std::vector<NodeRef> order = collectorConfirmOrder({b, a, app, a2}, leftovers);
    EXPECT_EQ(order, (std::vector<NodeRef>{app, a, a2, b}));
    EXPECT_EQ(sizeWithLeftovers(*app, leftovers), 60);
    // One app with two remnants counts as 3 items on the sheet.
    EXPECT_EQ(collectorConfirmItemCount({app}, leftovers), 3);
    EXPECT_EQ(collectorConfirmItemCount({}, {}), 0);
    const NodeRef b1 = child(b, "b1");
    EXPECT_EQ(collectorConfirmOrder({b1, b}, {}), (std::vector<NodeRef>{b1, b})) << "equal sizes keep their order";
}

TEST_F(CollectorTreeTest, TheCacheCountsLeftoversAndSortsOnlyWhenAVersionMoves) {
    ShellCollectorCache cache;
    // The key stays empty until the first refresh, even with an empty collector.
    EXPECT_FALSE(cache.key());
    cache.refresh(*state);
    EXPECT_TRUE(cache.key());
    EXPECT_EQ(cache.cachedTotal(), 0);
    EXPECT_TRUE(cache.largestFirst(*state).empty());

    state->addToCollector({app, child(a, "a2"), b});
    state->collectorEdits().acceptLeftovers({remnant("/Library/Caches/app", 7)}, app);
    cache.refresh(*state);
    // The total adds the 7-byte remnant to the three nodes' 40.
    EXPECT_EQ(cache.cachedTotal(), 10 + 20 + 10 + 7);
    const std::vector<NodeRef>* sorted = &cache.largestFirst(*state);
    // a2 (20) leads, then app and b tie at 10 and keep collector order, since here the remnant is
    // not part of the sort size.
    EXPECT_EQ(*sorted, (std::vector<NodeRef>{child(a, "a2"), app, b})) << "the node alone, leftovers aside";
    // A second call without a refresh gives back the same vector object, so no new sort ran.
    EXPECT_EQ(&cache.largestFirst(*state), sorted);
    EXPECT_EQ(cache.largestFirst(*state), *sorted);

    // Only the tree changes (a2 goes to the Trash): the total and the order follow.
    state->treeUpkeep().prune({child(a, "a2")});
    cache.refresh(*state);
    EXPECT_EQ(cache.cachedTotal(), 10 + 10 + 7);
    EXPECT_EQ(cache.largestFirst(*state), (std::vector<NodeRef>{app, b}));
}

TEST_F(CollectorTreeTest, TextsCountWithGroupingAndNameFoldersFromHome) {
    // Counts use thousands grouping and a singular form for exactly 1. Zero takes the plural.
    EXPECT_EQ(collectorItemCountText(1), "1 item");
    EXPECT_EQ(collectorItemCountText(2), "2 items");
    EXPECT_EQ(collectorItemCountText(1234), "1,234 items");
    EXPECT_EQ(collectorItemsListTitle(1), "1 Collected Item");
    EXPECT_EQ(collectorItemsListTitle(1234), "1,234 Collected Items");
    EXPECT_EQ(collectorConfirmTitle(0), "Move 0 items to the Trash?");
    EXPECT_EQ(collectorConfirmTitle(1), "Move 1 item to the Trash?");
    EXPECT_EQ(collectorConfirmTitle(3), "Move 3 items to the Trash?");
    EXPECT_EQ(collectorLeftoverBadge(3), "+3");
    EXPECT_EQ(collectorLeftoverBadgeHelp(1), "Plus 1 leftover item outside this scan");
    EXPECT_EQ(collectorLeftoverBadgeHelp(3), "Plus 3 leftover items outside this scan");
    // Nothing is freed before the Trash is emptied: the badge says where the bytes went.
    EXPECT_EQ(collectorMovedMessage(159'400'000), "159.4 MB moved to the Trash");

    // Folders of items: "~" for home, a root of "/" stays "/", the item itself without a parent.
    const NodeRef home = folder("/home/ann/", {folder("Music", {file("song", 5)})});
    const NodeRef song = child(child(home, "Music"), "song");
    // The subtitle names the parent folder, with the home prefix turned into "~". The home
    // folder's trailing slash still matches "/home/ann".
    EXPECT_EQ(collectorRowSubtitle(*song, 0, 0, "/home/ann"), "~/Music");
    EXPECT_EQ(collectorRowSubtitle(*child(home, "Music"), 0, 0, "/home/ann"), "~");
    // The home folder has no parent in this tree, so its own path is shown, and that is "~".
    EXPECT_EQ(collectorRowSubtitle(*home, 0, 0, "/home/ann"), "~");
    EXPECT_EQ(collectorRowSubtitle(*song, 1, 0, "/home/ann"), "~/Music · plus 1 leftover item");
    // With a home that does not match, the full path stays, and the leftover count follows a
    // middle dot.
    EXPECT_EQ(collectorRowSubtitle(*song, 3, 0, "/elsewhere"), "/home/ann/Music · plus 3 leftover items");
    const NodeRef top = folder("/", {file("swap", 1)});
    EXPECT_EQ(collectorRowSubtitle(*child(top, "swap"), 0, 0, "/home/ann"), "/");
    EXPECT_EQ(collectorChipHelp(*child(home, "Music"), {5, 0}), "/home/ann/Music — " + collectorBytes(5));
    EXPECT_EQ(collectorRemoveAccessibleName(*song, {}), "Remove song from Collector");

    // Control characters and bad bytes of names show as symbols, in paths too.
    const NodeRef odd = folder("/home/ann/", {folder("tab\there", {file("line1\nline2\xFF", 5)})});
    const NodeRef inner = child(child(odd, "tab\there"), "line1\nline2\xFF");
    // A tab shows as a tab arrow, a newline as a return arrow, and the byte that is not valid
    // UTF-8 as the replacement character, both in folder paths and in the item's own name.
    EXPECT_EQ(collectorRowSubtitle(*inner, 0, 0, "/home/ann"), QString::fromUtf8("~/tab\u21E5here"));
    EXPECT_EQ(collectorChipHelp(*inner, {5, 0}),
              QString::fromUtf8("/home/ann/tab\u21E5here/line1\u21B5line2\uFFFD — ") + collectorBytes(5));
    EXPECT_EQ(collectorRemoveAccessibleName(*inner, {}), QString::fromUtf8("Remove line1\u21B5line2\uFFFD from Collector"));
}

} // namespace
} // namespace plenwick::test
