#include "StateFixture.h"

#include "app/TypeStatsDelta.h"
#include "base/SaturatingSize.h"

#include <random>
#include <thread>

using namespace plenwick;
using namespace plenwick::test;

namespace {

TypeTotals totals(std::initializer_list<std::tuple<std::string, std::int64_t, std::int64_t, FileCategory>> items) {
    TypeTotals t;
    for (const auto& [ext, size, count, category] : items) t[ext] = FileTypeStatsBuilder::Entry{size, count, category};
    return t;
}

const FileTypeStat* statOf(const AppState& state, const std::string& ext) {
    for (const FileTypeStat& s : state.typeStats())
        if (s.ext == ext) return &s;
    return nullptr;
}

// The totals after `removed` left and `added` came, worked out the plain way.
void applyToTotals(TypeTotals& current, const TypeTotals& removed, const TypeTotals& added) {
    for (const auto& [ext, entry] : removed) {
        auto& total = current[ext];
        total.count -= entry.count;
        total.size -= entry.size;
        if (total.count < 1) current.erase(ext);
    }
    mergeTypeTotals(current, added);
}

} // namespace

class StatsUpdateTest : public StateTest {
protected:
    void SetUp() override {
        makeState();
        root = folder("/scan", {folder("docs", {file("a.pdf", 100), file("b.pdf", 50)}), folder("pics", {file("c.jpg", 300)})});
        state->finishScan(root, AppState::computeTypeStats(root));
        utility->discardAll(); // the scan volume's refresh is not under test here
        ASSERT_EQ(state->typeStats().size(), 2u);
        pdfColor = state->extensionColors().at("pdf");
    }
    // Detaches a child of the root, as pruning after a move to the Trash does.
    NodeRef detach(std::string_view name) {
        NodeRef n = child(root, name);
        root->removeChildAt(root->indexOfChild(n.get()));
        return n;
    }
    NodeRef root;
    RGB pdfColor;
};

TEST_F(StatsUpdateTest, UpdatesFinishingOutOfOrderApplyInOrder) {
    state->statsUpdates().schedule({detach("docs")}, totals({{"mov", 500, 2, FileCategory::video}}));
    state->statsUpdates().schedule({}, totals({{"zip", 40, 1, FileCategory::archives}, {"pdf", 70, 1, FileCategory::documents}}));
    ASSERT_EQ(utility->pendingCount(), 2u);

    // The second finishes first: it waits for the first.
    log.emitted.clear();
    utility->runNewest();
    deliver();
    EXPECT_TRUE(log.emitted.empty());
    EXPECT_NE(statOf(*state, "pdf"), nullptr);

    utility->runOldest();
    deliver();
    EXPECT_TRUE(log.emitted.empty()) << "the new table is made in the background";
    EXPECT_TRUE(state->hasStatsUpdates());
    utility->runOldest();
    deliver();
    ASSERT_EQ(log.emitted.size(), 1u);
    // New extensions continue the colour sequence in scheduling order.
    EXPECT_EQ(state->extensionColors().at("mov"), extensionColorForIndex(2));
    EXPECT_EQ(state->extensionColors().at("zip"), extensionColorForIndex(3));
    EXPECT_EQ(state->statsUpdates().statistics().nextColorIndex(), 4);
    // PDF left with its folder, came back with the same colour.
    const FileTypeStat* pdf = statOf(*state, "pdf");
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(pdf->size, 70);
    EXPECT_EQ(pdf->count, 1);
    EXPECT_EQ(pdf->rgb, pdfColor);
    std::vector<std::string> order;
    for (const FileTypeStat& s : state->typeStats()) order.push_back(s.ext);
    EXPECT_EQ(order, (std::vector<std::string>{"mov", "jpg", "pdf", "zip"}));
}

TEST_F(StatsUpdateTest, RemovedExtensionKeepsItsColourAndEqualSizesSortByExtension) {
    state->statsUpdates().schedule({detach("docs")}, {});
    settle();
    EXPECT_EQ(statOf(*state, "pdf"), nullptr);
    EXPECT_EQ(state->extensionColors().at("pdf"), pdfColor);

    state->statsUpdates().schedule({}, totals({{"", 300, 1, FileCategory::other}}));
    settle();
    ASSERT_EQ(state->typeStats().size(), 2u);
    EXPECT_EQ(state->typeStats()[0].ext, "");
    EXPECT_EQ(state->typeStats()[1].ext, "jpg");
}

TEST_F(StatsUpdateTest, UpdateOfAnOlderTreeIsDropped) {
    state->statsUpdates().schedule({}, totals({{"mov", 500, 2, FileCategory::video}}));
    NodeRef other = folder("/other", {file("n.txt", 5)});
    state->finishScan(other, AppState::computeTypeStats(other));
    const auto stats = state->typeStats();
    runUtilityJobs();
    EXPECT_EQ(state->typeStats(), stats);
    EXPECT_EQ(state->extensionColors().count("mov"), 0u);
    EXPECT_FALSE(state->hasStatsUpdates());
}

TEST(TypeStatsDelta, ATotalThatStoppedAtTheLargestFigureStaysThereWhenSomethingLeaves) {
    // What a saturated total held past the largest figure is not known: taking from it
    // keeps it there until the statistics are made again from the tree; adding to any
    // total stops there too. Other totals change exactly.
    const std::int64_t quarter = std::int64_t{1} << 62;
    std::vector<FileTypeStat> stats = FileTypeStatsBuilder::makeStats(
        totals({{"img", largestSize, 3, FileCategory::images}, {"txt", 9, 3, FileCategory::documents}}));
    ExtensionColors colors;
    int next = 0;
    applyTypeStatsDelta(stats, colors, next,
                        totals({{"img", quarter, 1, FileCategory::images}, {"txt", 3, 1, FileCategory::documents}}),
                        totals({{"txt", largestSize, 1, FileCategory::documents}}));
    ASSERT_EQ(stats.size(), 2u);
    for (const FileTypeStat& stat : stats) {
        EXPECT_EQ(stat.size, largestSize) << stat.ext;
        EXPECT_EQ(stat.count, stat.ext == "img" ? 2 : 3) << stat.ext;
    }
    TypeTotals merged = totals({{"img", largestSize - 1, 1, FileCategory::images}});
    mergeTypeTotals(merged, totals({{"img", 5, 1, FileCategory::images}}));
    EXPECT_EQ(merged.at("img").size, largestSize);
}

TEST(TypeStatsDelta, UpdatesInPlaceGiveWhatTheTotalsGiveMadeAfresh) {
    // Random edits of statistics with many equal sizes, some extensions leaving and
    // coming back in one update: each update, made in place through the index, leaves the statistics as makeStats of the totals would order
    // them, and the index in step with them.
    std::mt19937 rng(7);
    TypeTotals current;
    for (int i = 0; i < 400; ++i)
        current["e" + std::to_string(i)] = {static_cast<std::int64_t>(rng() % 6) * 100, static_cast<std::int64_t>(1 + rng() % 4), FileCategory::other};
    std::vector<FileTypeStat> stats = FileTypeStatsBuilder::makeStats(current);
    TypeStatsIndex index = indexTypeStats(stats);
    ExtensionColors colors;
    int next = static_cast<int>(stats.size());
    for (int round = 0; round < 200; ++round) {
        TypeTotals removed, added;
        // Small updates move statistics one by one, larger ones merge them back.
        const int picks = round % 2 ? 3 : 3 * static_cast<int>(kTypeStatsMovedOneByOne);
        for (int k = 0; k < picks; ++k) {
            const std::string ext = "e" + std::to_string(rng() % 500);
            const auto it = current.find(ext);
            if (it != current.end() && !removed.count(ext)) {
                const std::int64_t count = 1 + rng() % it->second.count;
                const std::int64_t size = count == it->second.count ? it->second.size : it->second.size * count / it->second.count;
                removed[ext] = {size, count, FileCategory::other};
            }
            added["e" + std::to_string(rng() % 500)] = {static_cast<std::int64_t>(rng() % 6) * 100, 1, FileCategory::other};
        }
        applyToTotals(current, removed, added);
        const bool changed = applyTypeStatsDelta(stats, index, colors, next, removed, added);
        EXPECT_TRUE(changed);
        const std::vector<FileTypeStat> expected = FileTypeStatsBuilder::makeStats(current);
        ASSERT_EQ(stats.size(), expected.size()) << "round " << round;
        for (std::size_t i = 0; i < stats.size(); ++i) {
            ASSERT_EQ(stats[i].ext, expected[i].ext) << "round " << round << ", place " << i;
            ASSERT_EQ(stats[i].size, expected[i].size);
            ASSERT_EQ(stats[i].count, expected[i].count);
        }
        ASSERT_EQ(index, indexTypeStats(stats)) << "round " << round;
    }
    // An update of nothing changes nothing.
    EXPECT_FALSE(applyTypeStatsDelta(stats, index, colors, next, {}, {}));
}

TEST(TypeStatsDelta, TotalsThatGiveBackWhatTheyTookAreDroppedWithoutChangingTheResult) {
    // Random tables and updates where many extensions leave and come back alike:
    // applied with or without what gives back the same statistics, the statistics, the
    // index and the colours come out the same. Saturated totals, extensions that leave
    // whole and come back with another category or size are among them.
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        TypeTotals start;
        for (int i = 0; i < 40; ++i) {
            const std::int64_t size = rng() % 9 == 0 ? largestSize : static_cast<std::int64_t>(rng() % 5) * 100;
            start["e" + std::to_string(i)] = {size, static_cast<std::int64_t>(1 + rng() % 3),
                                              rng() % 4 ? FileCategory::other : FileCategory::images};
        }
        TypeTotals removed, added;
        for (int k = 0; k < 12; ++k) {
            const std::string ext = "e" + std::to_string(rng() % 50);
            const auto it = start.find(ext);
            FileTypeStatsBuilder::Entry entry{static_cast<std::int64_t>(rng() % 5) * 100,
                                              static_cast<std::int64_t>(1 + rng() % 3), FileCategory::other};
            if (it != start.end() && rng() % 2) entry = it->second; // leaves whole
            if (rng() % 3 == 0) entry.category = FileCategory::images;
            if (it != start.end()) removed[ext] = entry;
            added[ext] = rng() % 4 ? entry
                                   : FileTypeStatsBuilder::Entry{saturatingAdd(entry.size, 100), entry.count,
                                                                 entry.category};
        }
        std::vector<FileTypeStat> whole = FileTypeStatsBuilder::makeStats(start);
        std::vector<FileTypeStat> dropped = whole;
        TypeStatsIndex wholeIndex = indexTypeStats(whole), droppedIndex = wholeIndex;
        ExtensionColors wholeColors; // every known extension has its colour
        for (const FileTypeStat& stat : whole) wholeColors.emplace(stat.ext, stat.rgb);
        ExtensionColors droppedColors = wholeColors;
        int wholeNext = 40, droppedNext = 40;
        TypeTotals lessRemoved = removed, lessAdded = added;
        dropUnchangedTypeTotals(droppedIndex, lessRemoved, lessAdded);
        // Asked without dropping, the update gives everything back exactly when nothing is left.
        ASSERT_EQ(typeTotalsGiveBack(droppedIndex, removed, added), lessRemoved.empty() && lessAdded.empty())
            << "round " << round;
        applyTypeStatsDelta(whole, wholeIndex, wholeColors, wholeNext, removed, added);
        const bool changed =
            applyTypeStatsDelta(dropped, droppedIndex, droppedColors, droppedNext, lessRemoved, lessAdded);
        ASSERT_EQ(dropped, whole) << "round " << round;
        ASSERT_EQ(droppedIndex, wholeIndex);
        ASSERT_EQ(droppedColors, wholeColors);
        ASSERT_EQ(droppedNext, wholeNext);
        if (lessRemoved.empty() && lessAdded.empty()) {
            EXPECT_FALSE(changed);
        }
    }
    // A file rescanned as it was is dropped; one that grew is not.
    const std::vector<FileTypeStat> stats = FileTypeStatsBuilder::makeStats(totals({{"a", 100, 1, FileCategory::other}}));
    TypeTotals removed = totals({{"a", 100, 1, FileCategory::other}}), added = removed;
    EXPECT_TRUE(typeTotalsGiveBack(indexTypeStats(stats), removed, added));
    dropUnchangedTypeTotals(indexTypeStats(stats), removed, added);
    EXPECT_TRUE(removed.empty() && added.empty());
    removed = totals({{"a", 100, 1, FileCategory::other}});
    added = totals({{"a", 101, 1, FileCategory::other}});
    EXPECT_FALSE(typeTotalsGiveBack(indexTypeStats(stats), removed, added));
    dropUnchangedTypeTotals(indexTypeStats(stats), removed, added);
    EXPECT_EQ(removed.size() + added.size(), 2u);
}

namespace {

// Type statistics whose applications wait for the test to run them.
struct HeldStatistics {
    StateChanges changes{[](StateChanges::Fields) {}};
    TypeStatistics statistics{changes};
    std::vector<TypeStatistics::Application> waiting;
    HeldStatistics() {
        statistics.setRunner([this](TypeStatistics::Application a) { waiting.push_back(std::move(a)); });
    }
    TypeStatistics::Application take() {
        EXPECT_EQ(waiting.size(), 1u);
        TypeStatistics::Application a = std::move(waiting.front());
        waiting.clear();
        return a;
    }
};

} // namespace

TEST(TypeStatistics, TheGuiThreadsStepOfAnUpdateOn200000TypesTouchesNoRow) {
    // A file rescanned with another size, and a file of its own extension moved to the
    // Trash: the GUI thread records the totals and swaps in the table made elsewhere;
    // the rows it held are left as they were.
    TypeTotals current;
    for (int i = 0; i < 200'000; ++i)
        current["x" + std::to_string(i)] = {static_cast<std::int64_t>(1 + i % 5000) * 512, 1, FileCategory::other};
    HeldStatistics held;
    held.statistics.replace(FileTypeStatsBuilder::makeStats(current));
    const auto edits = {std::pair{totals({{"x17", 9 * 512, 1, FileCategory::other}}),
                                  totals({{"x17", 4000 * 512, 1, FileCategory::other}})},
                        std::pair{totals({{"x4242", 4243 * 512, 1, FileCategory::other}}), TypeTotals{}}};
    for (const auto& [removed, added] : edits) {
        const std::vector<FileTypeStat>& rows = held.statistics.stats();
        const std::vector<FileTypeStat> before = rows;
        held.statistics.finishUpdate(held.statistics.scheduleUpdate(1, added), removed, 1);
        EXPECT_TRUE(held.statistics.hasPendingUpdates());
        TypeStatistics::Application application = held.take();
        std::thread([&] { application.run(); }).join();
        const auto letGo = held.statistics.adopt(std::move(application), 1);
        EXPECT_FALSE(held.statistics.hasPendingUpdates());

        ASSERT_EQ(rows.size(), before.size());
        std::size_t touched = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) touched += rows[i] != before[i];
        EXPECT_EQ(touched, 0u);
        ASSERT_FALSE(letGo.empty());
        EXPECT_EQ(&letGo.front()->stats, &rows) << "the table replaced is let go of by the caller";

        applyToTotals(current, removed, added);
        const std::vector<FileTypeStat> expected = FileTypeStatsBuilder::makeStats(current);
        ASSERT_EQ(held.statistics.stats().size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(held.statistics.stats()[i].ext, expected[i].ext) << i;
            ASSERT_EQ(held.statistics.stats()[i].size, expected[i].size) << i;
        }
    }
}

TEST(TypeStatistics, AnApplicationMadeForAnEarlierTableIsMadeAgainAndStaleUpdatesAreDropped) {
    HeldStatistics held;
    held.statistics.replace(FileTypeStatsBuilder::makeStats(totals({{"a", 100, 2, FileCategory::other}})));
    held.statistics.finishUpdate(held.statistics.scheduleUpdate(1, totals({{"b", 50, 1, FileCategory::other}})),
                                 totals({{"a", 40, 1, FileCategory::other}}), 1);
    TypeStatistics::Application first = held.take();
    // A later update waits for the one under way.
    held.statistics.finishUpdate(held.statistics.scheduleUpdate(1, {}), totals({{"b", 50, 1, FileCategory::other}}), 1);
    EXPECT_TRUE(held.waiting.empty());
    // The table is replaced while the first runs: it runs again, for the new table,
    // and the second follows it.
    held.statistics.replace(FileTypeStatsBuilder::makeStats(
        totals({{"a", 300, 3, FileCategory::other}, {"c", 10, 1, FileCategory::images}})));
    first.run();
    held.statistics.adopt(std::move(first), 1);
    EXPECT_TRUE(held.statistics.hasPendingUpdates());
    TypeStatistics::Application again = held.take();
    again.run();
    held.statistics.adopt(std::move(again), 1);
    EXPECT_FALSE(held.statistics.hasPendingUpdates());
    std::vector<std::pair<std::string, std::int64_t>> sizes;
    for (const FileTypeStat& s : held.statistics.stats()) sizes.emplace_back(s.ext, s.size);
    EXPECT_EQ(sizes, (std::vector<std::pair<std::string, std::int64_t>>{{"a", 260}, {"c", 10}}));
    EXPECT_EQ(held.statistics.extensionColors().count("b"), 1u) << "B came and went";

    // An application whose results were replaced meanwhile is dropped; so is one
    // whose updates were cancelled.
    held.statistics.finishUpdate(held.statistics.scheduleUpdate(1, totals({{"d", 5, 1, FileCategory::other}})), TypeTotals{}, 1);
    TypeStatistics::Application stale = held.take();
    stale.run();
    const auto stats = held.statistics.stats();
    held.statistics.adopt(std::move(stale), 2);
    EXPECT_TRUE(held.waiting.empty());
    EXPECT_EQ(held.statistics.stats(), stats);
    held.statistics.finishUpdate(held.statistics.scheduleUpdate(2, totals({{"d", 5, 1, FileCategory::other}})), TypeTotals{}, 2);
    TypeStatistics::Application cancelled = held.take();
    held.statistics.cancelUpdates();
    cancelled.run();
    held.statistics.adopt(std::move(cancelled), 2);
    EXPECT_TRUE(held.waiting.empty());
    EXPECT_EQ(held.statistics.stats(), stats);
    EXPECT_FALSE(held.statistics.hasPendingUpdates());
}
