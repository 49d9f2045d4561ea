// What a change of a large collector costs, counted item by item: chips made (each
// measuring its name) and measured again, item sizes read for the total, the order
// largest first, and the rows of the lists made. Adding or removing one item, or
// moving the selection, costs the same at 1,000 items as at 10,000.
#include "CollectorBarTest.h"
#include "app/CollectorEdits.h"
#include "app/TreeHardLinks.h"
#include "uninstaller/Remnant.h"

#include "collector/CollectorChipStrip.h"
#include "collector/CollectorItemChanges.h"
#include "collector/CollectorRowList.h"
#include "collector/CollectorView.h"
#include "collector/ShellCollectorConfirmSheet.h"
#include "collector/ShellCollectorItemsList.h"
#include "common/AppServiceFakes.h"

#include <QApplication>
#include <QScrollBar>

#include <algorithm>
#include <limits>
#include <random>

namespace plenwick::test {
namespace {

// /scan holding `count` files and a folder Extra of ten.
class CollectorWorkTest : public CollectorBarTest {
protected:
    void open(std::size_t count) {
        makeState();
        std::vector<NodeRef> children;
        for (std::size_t i = 0; i < count; ++i)
            children.push_back(file("report " + std::to_string(i) + ".pdf", 4096 * static_cast<std::int64_t>(1 + i % 7)));
        std::vector<NodeRef> extra;
        for (int i = 0; i < 10; ++i) extra.push_back(file("extra " + std::to_string(i), 100));
        children.push_back(folder("Extra", std::move(extra)));
        root = folder("/scan", std::move(children));
        state->finishScan(root, {});
        settle();
        for (const NodeRef& c : root->children())
            if (!c->isContainer()) files.push_back(c);
        showBar();
    }

    struct Work {
        std::int64_t chipsMade, chipsRemeasured, itemsRead, textsMeasured;
    };
    Work work() const {
        return {bar->chipStrip()->chipsMade(), bar->chipStrip()->chipsRemeasured(), bar->cache().itemsRead(),
                bar->chipStrip()->textsMeasured()};
    }
    // The work `change` did, per counter.
    template <class Change>
    Work workOf(Change&& change) {
        const Work before = work();
        change();
        QApplication::processEvents();
        const Work after = work();
        return {after.chipsMade - before.chipsMade, after.chipsRemeasured - before.chipsRemeasured,
                after.itemsRead - before.itemsRead, after.textsMeasured - before.textsMeasured};
    }
    // Lets the turns that shape the chips' names run until every name is shaped.
    void drainNames() {
        for (int turn = 0; turn < 10'000 && bar->chipStrip()->namesPending() > 0; ++turn) QApplication::processEvents();
        ASSERT_EQ(bar->chipStrip()->namesPending(), 0u);
    }
    // The chips stand for the collector's items, in its order.
    void expectChipsFollowTheCollector(const std::string& when) {
        const auto& chips = bar->chipStrip()->chips();
        ASSERT_EQ(chips.size(), state->collector().size()) << when;
        for (std::size_t i = 0; i < chips.size(); ++i)
            ASSERT_EQ(chips[i].node(), state->collector()[i]) << when << ", chip " << i;
    }

    NodeRef root;
    std::vector<NodeRef> files;
};

TEST_F(CollectorWorkTest, AChangeCostsWhatChangedAtAThousandItemsAsAtTenThousand) {
    for (const std::size_t count : {std::size_t{1'000}, std::size_t{10'000}}) {
        SCOPED_TRACE(count);
        open(count + 3);
        const std::vector<NodeRef> first(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(count));
        // The collecting turn itself shapes the names that can show (those at the
        // leading edge, where the strip stands, and at the end, where it goes, as many as
        // its width holds) and the seven sizes' texts once each, not once per chip: about
        // as many at 1,000 items as at 10,000.
        const Work before = work();
        state->addToCollector(first);
        Work w = work();
        EXPECT_EQ(w.chipsMade - before.chipsMade, static_cast<std::int64_t>(count)) << "each chip made once";
        EXPECT_EQ(w.itemsRead - before.itemsRead, static_cast<std::int64_t>(count));
        const std::int64_t shapedAtOnce = w.textsMeasured - before.textsMeasured;
        EXPECT_GE(shapedAtOnce, 7 + 3);
        EXPECT_LE(shapedAtOnce, 7 + 24);
        // The others are shaped in later turns, each name once.
        const ShellCollectorChip& middle = bar->chipStrip()->chips()[count / 2];
        EXPECT_FALSE(middle.isNameMeasured());
        EXPECT_EQ(bar->chipStrip()->namesPending(), count - static_cast<std::size_t>(shapedAtOnce - 7));
        const QSizeF estimated = middle.size();
        drainNames();
        EXPECT_EQ(work().textsMeasured - before.textsMeasured, static_cast<std::int64_t>(count) + 7);
        EXPECT_TRUE(bar->chipStrip()->chips()[count / 2].isNameMeasured());
        EXPECT_NEAR(bar->chipStrip()->chips()[count / 2].size().width(), estimated.width(), 4)
            << "a name's width until shaped is about its shaped one";

        w = workOf([&] { state->addToCollector({files[count]}); });
        EXPECT_EQ(w.chipsMade, 1);
        EXPECT_EQ(w.chipsRemeasured, 0);
        EXPECT_EQ(w.itemsRead, 1);
        expectChipsFollowTheCollector("after adding one");

        w = workOf([&] { state->removeFromCollector(files[count / 2]); });
        EXPECT_EQ(w.chipsMade, 0);
        EXPECT_EQ(w.chipsRemeasured, 0);
        EXPECT_EQ(w.itemsRead, 1);
        expectChipsFollowTheCollector("after removing one");

        for (int step = 1; step <= 3; ++step) {
            w = workOf([&] { state->select(files[count / 3 + static_cast<std::size_t>(step)]); });
            EXPECT_EQ(w.chipsMade + w.chipsRemeasured + w.itemsRead, 0) << "the selection moved " << step;
        }

        // The tree changes beside the items: every size is read again, no chip changes.
        w = workOf([&] { state->treeUpkeep().prune({files[count + 2]}); });
        EXPECT_EQ(w.itemsRead, static_cast<std::int64_t>(count));
        EXPECT_EQ(w.chipsMade + w.chipsRemeasured, 0);

        // The list of every item makes the rows it shows, and follows a change item by item.
        bar->setShowItems(true);
        QApplication::processEvents();
        ShellCollectorItemsList* list = bar->itemsList();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->list()->rowCount(), count);
        EXPECT_LE(list->list()->rowsMade(), 12);
        const std::int64_t rowsBefore = list->list()->rowsMade();
        w = workOf([&] { state->addToCollector({files[count + 1]}); });
        EXPECT_EQ(w.chipsMade, 1);
        EXPECT_LE(list->list()->rowsMade() - rowsBefore, 12) << "the rows in view, made again";
        EXPECT_EQ(list->list()->rowCount(), count + 1);
        bar->setShowItems(false);
        QApplication::processEvents();

        // "Delete…" lists every item and makes the rows in view.
        bar->requestDelete();
        ShellCollectorConfirmSheet* sheet = bar->confirmSheet();
        ASSERT_TRUE(sheet);
        sheet->repaint();
        EXPECT_EQ(sheet->list()->rowCount(), count + 1);
        EXPECT_LE(sheet->list()->rowsMade(), 10);
        EXPECT_EQ(sheet->title(), QStringLiteral("Move %1 items to the Trash?").arg(count + 1));
        sheet->list()->verticalScrollBar()->setValue(sheet->list()->verticalScrollBar()->maximum());
        sheet->list()->repaint();
        EXPECT_LE(sheet->list()->rowsMade(), 20) << "scrolled to the end, the rows there";
        bar->cancelConfirm();
        bar.reset();
        files.clear();
        TearDown();
    }
}

// The chips, the running total and the order largest first stay what building them
// anew gives, through every kind of change: items coming and going, a folder taking in
// collected items, leftovers of an app, the tree changing (sizes shrinking, a file's
// bytes passing to its other name), the items reordered.
TEST_F(CollectorWorkTest, RunningFiguresAlwaysEqualThoseWorkedOutAnew) {
    makeState();
    const NodeRef movie = file("movie.bin", 100), copy = file("copy.bin", 0);
    root = folder("/scan", {folder("A", {movie, file("a1", 30), folder("Deep", {file("d1", 7), file("d2", 3)})}),
                            folder("B", {copy, file("b1", 5), file("b2", 5)}),
                            node("Tool.app", FileNode::Kind::package, 40), node("Locked", FileNode::Kind::inaccessible, 0),
                            file("t1", 1), file("t2", 1), file("t3", 2)});
    state->finishScan(root, {}, TreeHardLinks::fromScan({{movie, 1, 7, 2}, {copy, 1, 7, 2}}));
    settle();
    showBar();

    std::vector<NodeRef> all;
    const auto walk = [&](const auto& self, const NodeRef& n) -> void {
        for (const NodeRef& c : n->children()) {
            all.push_back(c);
            self(self, c);
        }
    };
    walk(walk, root);
    const NodeRef app = child(root, "Tool.app");

    std::mt19937 random(65);
    for (int step = 0; step < 300; ++step) {
        const NodeRef pick = all[random() % all.size()];
        std::string what;
        switch (random() % 8) {
        case 0:
        case 1:
        case 2: what = "add " + std::string(pick->name()); state->addToCollector({pick}); break;
        case 3: what = "remove " + std::string(pick->name()); state->removeFromCollector(pick); break;
        case 4:
            what = "leftovers";
            state->addToCollector({app});
            state->collectorEdits().acceptLeftovers({remnant("/elsewhere/cache", 11 + step)}, app);
            break;
        case 5: {
            what = "reorder";
            std::vector<NodeRef> items = state->collector();
            std::shuffle(items.begin(), items.end(), random);
            state->syncCollector(items);
            break;
        }
        case 6: what = "clear"; if (random() % 4 == 0) state->syncCollector({}); break;
        case 7:
            // Gone from the disk: the folders above it shrink, a link's bytes pass to its other name.
            what = "prune " + std::string(pick->name());
            if (random() % 3 == 0 && pick->parent()) state->treeUpkeep().prune({pick});
            break;
        }
        QApplication::processEvents();
        SCOPED_TRACE(std::to_string(step) + ": " + what);

        const std::vector<NodeRef>& items = state->collector();
        const CollectorKeptBytes kept = collectorKeptBytes(items, state->bytesKeptUnderOtherNamesEach(items));
        const CollectorFigure anew = collectorTotalFigure(items, state->collectorLeftovers(), kept);
        EXPECT_EQ(bar->cache().cachedFigure(), anew);
        std::vector<NodeRef> sorted = items;
        std::stable_sort(sorted.begin(), sorted.end(), [](const NodeRef& a, const NodeRef& b) { return a->size() > b->size(); });
        if (bar->itemsList()) {
            EXPECT_EQ(bar->itemsList()->list()->nodes(), sorted);
        }
        ASSERT_EQ(bar->chipStrip()->chips().size(), items.size());
        drainNames();
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(bar->cache().keptBytes(items[i].get()), kept.count(items[i].get()) ? kept.at(items[i].get()) : 0);
            ShellCollectorChipMeasures measures; // its own, none of the strip's widths kept
            ShellCollectorChip made(*state, items[i], bar->chipMetrics(), bar->cache().keptBytes(items[i].get()),
                                    measures);
            made.measureName(measures);
            const ShellCollectorChip& shown = bar->chipStrip()->chips()[i];
            EXPECT_EQ(shown.node(), items[i]);
            EXPECT_EQ(shown.help(), made.help());
            EXPECT_EQ(shown.size(), made.size());
            EXPECT_EQ(shown.badgeHelp(), made.badgeHelp());
        }
        // The list closes when the collector empties; it opens again once there are items.
        if (!bar->itemsList()) {
            bar->setShowItems(true);
            QApplication::processEvents();
        }
    }
}

// Sparse files may claim nearly 2^63 bytes each: two of them are more than a signed
// 64-bit total holds. The total stays at the largest figure, never negative, and is
// exact again once one of them leaves.
TEST_F(CollectorWorkTest, TheRunningTotalStaysWholePastTheLargestFigure) {
    makeState();
    constexpr std::int64_t huge = std::int64_t{3} << 61;
    const NodeRef a = file("a.img", huge), b = file("b.img", huge);
    root = node("/scan", FileNode::Kind::directory, 0, {a, b, file("c", 5)});
    state->finishScan(root, {});
    settle();
    showBar();
    state->addToCollector({a, b});
    QApplication::processEvents();
    EXPECT_EQ(bar->cache().cachedTotal(), std::numeric_limits<std::int64_t>::max());
    state->addToCollector({child(root, "c")});
    QApplication::processEvents();
    EXPECT_EQ(bar->cache().cachedTotal(), std::numeric_limits<std::int64_t>::max());
    state->removeFromCollector(b);
    QApplication::processEvents();
    EXPECT_EQ(bar->cache().cachedTotal(), huge + 5);
}

TEST(CollectorItemChanges, FoundInOnePassWhileTheOrderHolds) {
    std::vector<NodeRef> n;
    for (int i = 0; i < 6; ++i) n.push_back(file("n" + std::to_string(i), 1));
    const auto changes = [](const std::vector<NodeRef>& before, const std::vector<NodeRef>& after) {
        return collectorItemChanges(before, after, [&after](const FileNode* node) {
            return std::any_of(after.begin(), after.end(), [node](const NodeRef& a) { return a.get() == node; });
        });
    };
    using Indices = std::vector<std::size_t>;
    auto c = changes({n[0], n[1]}, {n[0], n[1], n[2]});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->left, Indices{});
    EXPECT_EQ(c->came, Indices{2});
    c = changes({n[0], n[1], n[2], n[3]}, {n[0], n[2], n[3], n[4], n[5]});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->left, Indices{1});
    EXPECT_EQ(c->came, (Indices{3, 4}));
    // A folder took in the first two, and came last.
    c = changes({n[0], n[1], n[2]}, {n[2], n[3]});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->left, (Indices{0, 1}));
    EXPECT_EQ(c->came, Indices{1});
    c = changes({n[0], n[1]}, {});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->left, (Indices{0, 1}));
    EXPECT_FALSE(changes({n[0], n[1], n[2]}, {n[1], n[0], n[2]})) << "reordered";
    EXPECT_FALSE(changes({n[0], n[1]}, {n[1], n[2], n[0]})) << "one left and came back last";

    std::vector<std::string> kept{"zero", "one", "two", "three"};
    c = changes({n[0], n[1], n[2], n[3]}, {n[0], n[2], n[4], n[3], n[5]});
    ASSERT_TRUE(c);
    EXPECT_EQ(collectorItemOrigins(*c, 5), (Indices{0, 2, cameItem, 3, cameItem}));
    applyCollectorItemChanges(kept, *c, 5, [](std::size_t j) { return "new " + std::to_string(j); });
    EXPECT_EQ(kept, (std::vector<std::string>{"zero", "two", "new 2", "three", "new 4"}));
}

} // namespace
} // namespace plenwick::test
