#include "StateFixture.h"

#include "app/TypeStatsDelta.h"
#include "base/SaturatingSize.h"

#include <random>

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
    runUtilityJobs();
    EXPECT_EQ(statOf(*state, "pdf"), nullptr);
    EXPECT_EQ(state->extensionColors().at("pdf"), pdfColor);

    state->statsUpdates().schedule({}, totals({{"", 300, 1, FileCategory::other}}));
    runUtilityJobs();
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
        for (const auto& [ext, entry] : removed) {
            auto& total = current[ext];
            total.count -= entry.count;
            total.size -= entry.size;
            if (total.count < 1) current.erase(ext);
        }
        mergeTypeTotals(current, added);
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
