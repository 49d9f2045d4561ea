// The state's parts on their own: each marks the bits of its own fields, and only of
// real changes, in the change set it shares with the state.

#include "StateFixture.h"
#include "app/StateParts.h"
#include "scanner/DiskScanner.h"
#include "scanner/FileTypeStatsBuilder.h"

#include "app/Collector.h"
#include "app/Navigation.h"
#include "app/NodeMapping.h"
#include "app/ScanSession.h"
#include "app/TypeStatistics.h"
#include "app/Volumes.h"

#include <utility>

using namespace plenwick;
using namespace plenwick::test;

namespace {

// Folds each field's stateBit into one mask with OR, so an empty list gives 0 and a repeated field
// adds nothing; the tests compare take() against masks built this way.
StateFields bits(std::initializer_list<StateField> fields) {
    StateFields out = 0;
    for (StateField f : fields) out |= stateBit(f);
    return out;
}

// A part's change set on its own: `take()` ends what was marked so far as the state's
// outermost operation would, and returns the bits its observers heard.
class RecordedChanges : public StateChanges {
public:
    // The callback ORs every field set delivered to it into heard_, so several deliveries between
    // two take() calls add up to one mask.
    RecordedChanges() : StateChanges([this](Fields fields) { heard_ |= fields; }) {}
    // The Operation opened and closed in an empty scope ends what was marked so far; exchange then
    // hands back the gathered bits and resets heard_ to 0, so each take() reports only what
    // happened since the last one.
    StateFields take() {
        { Operation op(*this); }
        return std::exchange(heard_, 0);
    }

private:
    // Bits heard since the last take(); starts at 0 and goes back to 0 on each take().
    StateFields heard_ = 0;
};

} // namespace

TEST(StateParts, TheCollectorMarksItsFieldsOncePerRealChange) {
    RecordedChanges changes;
    Collector collector(changes);
    NodeRef root = folder("/scan", {folder("b", {file("x", 2)}), file("a", 1)});
    const NodeRef b = child(root, "b"), x = child(b, "x"), a = child(root, "a");

    // Neither node holds the other, so both are added and returned, and the version goes from 0 to
    // 1.
    EXPECT_EQ(collector.add({x, a}), (std::vector<NodeRef>{x, a}));
    EXPECT_EQ(changes.take(), bits({StateField::collector, StateField::collectorVersion}));
    EXPECT_EQ(collector.version(), 1);
    // The folder takes the place of what it holds.
    EXPECT_EQ(collector.add({b, x}), (std::vector<NodeRef>{b}));
    // x leaves the items because b now covers it: isCollectedOrInside still finds x through b, but
    // isCollected looks at x itself and says no.
    EXPECT_EQ(collector.items(), (std::vector<NodeRef>{a, b}));
    EXPECT_TRUE(collector.isCollectedOrInside(x.get()));
    EXPECT_FALSE(collector.isCollected(x.get()));
    // Discards the bits of the second add, so the next check sees only what sync marks.
    changes.take();
    collector.sync(collector.items());
    EXPECT_EQ(changes.take(), 0u) << "the same items are no change";
    collector.setTrashing(true);
    // The second call sets the same value, so the trashing bit is heard once.
    collector.setTrashing(true);
    EXPECT_EQ(changes.take(), bits({StateField::collectorTrashing}));

    collector.setLeftovers(b, {remnant("/elsewhere/b", 5)});
    // b's own size is 2, from x, and its leftover adds 5: 2 + 5 = 7.
    EXPECT_EQ(collector.sizeWithLeftovers(*b), 7);
    collector.remap(ClearedTree());
    EXPECT_TRUE(collector.items().empty());
    EXPECT_TRUE(collector.leftovers().empty());
    // Emptying items and leftovers in one remap marks all three fields together.
    EXPECT_EQ(changes.take(), bits({StateField::collector, StateField::collectorVersion, StateField::collectorLeftovers}));
}

TEST(StateParts, NavigationStepsOnlyWithinTheRootAndMarksBothStacks) {
    RecordedChanges changes;
    Navigation navigation(changes);
    NodeRef root = folder("/scan", {folder("a", {file("x", 1)}), folder("b", {file("y", 1)})});
    const NodeRef a = child(root, "a"), b = child(root, "b");
    // Each moveTo pushes the focus it leaves, so after a and then b the history is {root, a}.
    navigation.setFocus(root);
    navigation.moveTo(a);
    navigation.moveTo(b);
    EXPECT_EQ(navigation.navigationHistory(), (std::vector<NodeRef>{root, a}));
    changes.take();

    // Going back pops a into focus and pushes b onto the forward stack, which marks focus and both
    // stacks in one take.
    navigation.goBack(root.get());
    EXPECT_EQ(navigation.focus(), a);
    EXPECT_EQ(navigation.forwardHistory(), (std::vector<NodeRef>{b}));
    EXPECT_EQ(changes.take(), bits({StateField::focus, StateField::navigationHistory, StateField::forwardHistory}));

    // Under another root the stacks' entries count no more.
    navigation.goForward(a.get());
    EXPECT_EQ(navigation.focus(), a);
    EXPECT_TRUE(navigation.forwardHistory().empty());
    // After the goBack the history holds only root, which does not lie within a, so pruning under
    // a leaves it empty.
    navigation.pruneHistory(a.get());
    EXPECT_TRUE(navigation.navigationHistory().empty());
}

TEST(StateParts, NavigationPruneDropsStaleEntriesAndRepeatedNeighbours) {
    RecordedChanges changes;
    Navigation navigation(changes);
    NodeRef root = folder("/scan", {folder("A", {folder("B", {file("b.txt", 1)})}), folder("D", {file("d.txt", 5)})});
    const NodeRef a = child(root, "A"), b = child(a, "B"), d = child(root, "D");
    navigation.setFocus(root);
    // Each move pushes the focus it leaves: root, d, b, d, with a ending up as the focus.
    for (const NodeRef& n : {d, b, d, a}) navigation.moveTo(n);
    ASSERT_EQ(navigation.navigationHistory(), (std::vector<NodeRef>{root, d, b, d}));
    changes.take();

    a->removeChildAt(0); // B leaves the tree: D, D become neighbours
    // b is no longer in the tree and is dropped, which leaves d, d side by side; these collapse
    // into one entry, giving {root, d}.
    navigation.pruneHistory(root.get());
    EXPECT_EQ(navigation.navigationHistory(), (std::vector<NodeRef>{root, d}));
    EXPECT_EQ(changes.take(), bits({StateField::navigationHistory}));

    // A stack that needs no change is not reassigned, and nobody hears of it.
    navigation.pruneHistory(root.get());
    EXPECT_EQ(changes.take(), 0u);
}

TEST(StateParts, VolumesDropStaleRefreshesAndMarkOnlyRealChanges) {
    RecordedChanges changes;
    Volumes volumes(changes);
    // Each beginRefresh returns a newer token, so once newer has begun, a refresh carrying older
    // is rejected and changes nothing.
    const std::int64_t older = volumes.beginRefresh();
    const std::int64_t newer = volumes.beginRefresh();
    EXPECT_FALSE(volumes.applyRefresh(older, {volume("/", "Old")}));
    EXPECT_TRUE(volumes.applyRefresh(newer, {volume("/", "System"), volume("/media/usb", "Stick")}));
    EXPECT_EQ(changes.take(), bits({StateField::volumes, StateField::volumeNames}));
    // The same list is accepted but marks no bits.
    EXPECT_TRUE(volumes.applyRefresh(newer, volumes.volumes()));
    EXPECT_EQ(changes.take(), 0u) << "the same list is no change";

    // A direct assignment makes a pending refresh stale; an empty result keeps what is shown.
    const std::int64_t pending = volumes.beginScanVolumeRefresh();
    // The trailing slash still matches the "/media/usb" entry.
    volumes.assignScanVolume(volumes.matching("/media/usb/"));
    EXPECT_EQ(changes.take(), bits({StateField::scanVolume})) << "the list names its mount point already";
    // The direct assignment above made this token stale, so the refresh is refused and Stick
    // stays.
    EXPECT_FALSE(volumes.applyScanVolumeRefresh(pending, volume("/", "System")));
    // Even with a fresh token, an empty result is refused and does not clear the shown volume.
    EXPECT_FALSE(volumes.applyScanVolumeRefresh(volumes.beginScanVolumeRefresh(), std::nullopt));
    ASSERT_TRUE(volumes.scanVolume());
    EXPECT_EQ(volumes.scanVolume()->name, "Stick");

    NodeRef root = folder("/media/usb", {file("a", 100)});
    // A root named exactly like the volume's mount point counts as the whole volume, and its
    // unattributed bytes are the volume's used capacity less the tree's 100.
    EXPECT_TRUE(volumes.isWholeVolume(root.get()));
    EXPECT_EQ(volumes.unattributedBytes(root.get()), volumes.scanVolume()->usedCapacity() - 100);
    NodeRef inner = folder("/media/usb/inner", {file("b", 1)});
    // A folder below the mount point is not the whole volume, so nothing is unattributed.
    EXPECT_EQ(volumes.unattributedBytes(inner.get()), 0);
    EXPECT_EQ(*volumes.names(), (VolumeNameMap{{"/", "System"}, {"/media/usb", "Stick"}}));
}

TEST(StateParts, TypeStatisticsApplyUpdatesInScheduleOrderAndKeepEachExtensionsColour) {
    using Entry = FileTypeStatsBuilder::Entry;
    RecordedChanges changes;
    TypeStatistics statistics(changes);
    statistics.replace(FileTypeStatsBuilder::makeStats(
        {{"pdf", Entry{150, 2, FileCategory::documents}}, {"jpg", Entry{300, 1, FileCategory::images}}}));
    EXPECT_EQ(changes.take(), bits({StateField::typeStats, StateField::extensionColors}));
    // The two new extensions use two colour indices, so the next one is 2.
    EXPECT_EQ(statistics.nextColorIndex(), 2);
    const RGB pdf = statistics.extensionColors().at("pdf");
    const std::int64_t version = statistics.extensionColorsVersion();
    // Replacing with equal stats marks nothing and leaves the colour version alone.
    statistics.replace(statistics.stats());
    EXPECT_EQ(changes.take(), 0u) << "the same statistics are no change";
    EXPECT_EQ(statistics.extensionColorsVersion(), version);

    // Finished out of order, the updates apply in the order scheduled; a failed one is
    // skipped without holding up the next.
    const std::uint64_t first = statistics.scheduleUpdate(1, {{"mov", Entry{500, 2, FileCategory::video}}});
    const std::uint64_t failed = statistics.scheduleUpdate(1, {{"txt", Entry{9, 1, FileCategory::documents}}});
    const std::uint64_t last = statistics.scheduleUpdate(
        1, {{"zip", Entry{40, 1, FileCategory::archives}}, {"pdf", Entry{70, 1, FileCategory::documents}}});
    statistics.finishUpdate(last, TypeTotals{}, 1);
    statistics.finishUpdate(failed, std::nullopt, 1);
    // first is still pending, so last and failed wait behind it and nothing is marked yet.
    EXPECT_EQ(changes.take(), 0u);
    // Finishing the earliest update releases all three in schedule order, in one change.
    statistics.finishUpdate(first, TypeTotals{{"pdf", Entry{150, 2, FileCategory::documents}}}, 1);
    EXPECT_EQ(changes.take(), bits({StateField::typeStats, StateField::extensionColors}));
    EXPECT_FALSE(statistics.hasPendingUpdates());
    EXPECT_EQ(statistics.extensionColors().count("txt"), 0u);
    // txt never received an index, so mov takes 2 and zip takes 3, which leaves 4 as the next
    // index.
    EXPECT_EQ(statistics.extensionColors().at("mov"), extensionColorForIndex(2));
    EXPECT_EQ(statistics.extensionColors().at("zip"), extensionColorForIndex(3));
    EXPECT_EQ(statistics.extensionColors().at("pdf"), pdf) << "PDF left and came back";
    EXPECT_EQ(statistics.nextColorIndex(), 4);
    EXPECT_EQ(statistics.extensionColorsVersion(), version + 1) << "updates ready together apply together";

    // An update of earlier results is dropped; clearing cancels what is pending.
    const std::uint64_t stale = statistics.scheduleUpdate(1, {{"iso", Entry{7, 1, FileCategory::other}}});
    // Tagged 1 but finished against 2, so this update is dropped without marking anything.
    statistics.finishUpdate(stale, TypeTotals{}, 2);
    EXPECT_EQ(changes.take(), 0u);
    // Keeps the stop token of a pending update, so the test can see clear() request its stop.
    const std::stop_token pending = statistics.updateStopToken(statistics.scheduleUpdate(2, {}));
    statistics.clear();
    EXPECT_TRUE(pending.stop_requested());
    EXPECT_FALSE(statistics.hasPendingUpdates());
    EXPECT_TRUE(statistics.stats().empty());
    EXPECT_TRUE(statistics.extensionColors().empty());
    EXPECT_EQ(changes.take(), bits({StateField::typeStats, StateField::extensionColors}));
}

TEST(StateParts, TheScanSessionDropsStaleReportsAndHidesAPhaseThatCameBack) {
    using Phase = WindowPhase::Phase;
    // A progress report carrying only a file count, so reports can be told apart by their counts.
    const auto files = [](std::int64_t count) {
        ScanProgress progress;
        progress.filesScanned = count;
        return progress;
    };
    RecordedChanges changes;
    WindowPhase phase(changes);
    ScanSession scan(changes, phase);
    // start returns the scan's generation and enters scanning; settle() is false because this does
    // not leave the results.
    const std::int64_t first = scan.start("/scan");
    // A copy of the task's stop source, used to watch it being stopped by the next start.
    const std::stop_source firstTask = scan.task();
    EXPECT_TRUE(phase.settle() == false && phase.current() == Phase::scanning());
    EXPECT_EQ(changes.take(), bits({StateField::scanTarget, StateField::scanStartedAt, StateField::phase}));

    // A second scan stops the first, whose reports and result no longer count.
    const std::int64_t second = scan.start("/other");
    EXPECT_TRUE(firstTask.stop_requested());
    EXPECT_FALSE(scan.isCurrent(first, firstTask));
    EXPECT_TRUE(scan.isCurrent(second, scan.task()));
    changes.take();
    // A report carrying the first generation is ignored and marks nothing.
    scan.report(first, files(5));
    EXPECT_EQ(changes.take(), 0u);
    scan.report(second, files(7));
    EXPECT_EQ(scan.progress().filesScanned, 7);
    EXPECT_EQ(changes.take(), bits({StateField::scanProgress}));

    // Leaving scanning and coming back within one operation is no change of phase.
    phase.set(Phase::home());
    phase.set(Phase::scanning());
    EXPECT_FALSE(phase.settle());
    EXPECT_EQ(changes.take(), 0u);

    // finish drops the task handle, records a duration and enters the results phase.
    scan.finish();
    EXPECT_FALSE(scan.hasTask());
    EXPECT_GE(scan.duration(), 0.0);
    EXPECT_FALSE(phase.settle()) << "entering the results is not leaving them";
    EXPECT_NE(changes.take() & bits({StateField::phase}), 0u);
    // fail sets the failed phase with this message; settle() is true because the phase is leaving
    // the results.
    scan.fail("It went wrong.");
    EXPECT_TRUE(phase.settle()) << "leaving the results ends what belonged to them";
    EXPECT_EQ(phase.current().message(), "It went wrong.");

    // Progress counts only while the scan is shown.
    scan.stop();
    // After stop, even a report carrying the current generation is ignored, so the count stays at
    // 7.
    scan.report(scan.generation(), files(9));
    EXPECT_EQ(scan.progress().filesScanned, 7);
}
