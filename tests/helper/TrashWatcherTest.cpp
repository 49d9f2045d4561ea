/*
 * Tests the Trash watcher against fake folder events and a manual clock, along with the detector
 * that turns a listing of names into newly arrived apps. On start the watcher takes a baseline,
 * lists again after writes go quiet, and falls back to timed retries when the folder is gone or
 * unreadable. The fixture shares the fake events and clock with the watcher, so firing an event or
 * advancing the clock drives it directly, and it records every status change and every report.
 * Reports are full paths under the Trash folder, in alphabetical order as the tests expect.
 */
#include "helper/TrashWatcher.h"

#include "apps/AppKinds.h"

#include "HelperFakes.h"
#include "common/AppServiceFakes.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

using namespace plenwick;
using namespace plenwick::test;
using namespace std::chrono_literals;
using Status = TrashWatcher::Status;

namespace {

class TrashWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(trash);
        // Each status change and each list of trashed paths is recorded for the tests to compare.
        watcher.onStatusChange = [this](Status status) { statuses.push_back(status); };
        watcher.onAppsTrashed = [this](const std::vector<std::string>& urls) { reports.push_back(urls); };
    }

    void put(const std::string& name) { std::filesystem::create_directories(trash + "/" + name); }
    void take(const std::string& name) { std::filesystem::remove_all(trash + "/" + name); }
    std::vector<std::string> paths(std::initializer_list<const char*> names) const {
        std::vector<std::string> out;
        for (const char* name : names) out.push_back(trash + "/" + name);
        return out;
    }

    TempFolder dir;
    std::string trash = dir / "Trash/files";
    std::shared_ptr<FakeFolderEvents> events = std::make_shared<FakeFolderEvents>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Built after trash, events and clock, which it takes; member order matters here.
    TrashWatcher watcher{trash, events, clock};
    std::vector<Status> statuses;
    std::vector<std::vector<std::string>> reports;
};

} // namespace

TEST(TrashedAppDetector, NewNamesThatAreAppsAreReportedOnce) {
    TrashedAppDetector detector;
    // Without isApp every name is rejected, but update still leaves Zed.app recorded, so known is
    // cleared for Zed.app to count as new below.
    EXPECT_TRUE(detector.update({"Zed.app"}).empty()) << "without a test nothing is an app";
    detector.known.clear();
    detector.isApp = [](const std::string& name) { return isBundleFolderName(name); };
    // notes.txt is not a bundle folder name and is left out; the two apps come back in
    // alphabetical order.
    EXPECT_EQ(detector.update({"Zed.app", "Alpha.app", "notes.txt"}), (std::vector<std::string>{"Alpha.app", "Zed.app"}));
    EXPECT_TRUE(detector.update({"Zed.app", "Alpha.app"}).empty());
    // Renamed inside the Trash: reported under the new name; gone: forgotten.
    EXPECT_EQ(detector.update({"Zed.app", "Beta.app"}), std::vector<std::string>{"Beta.app"});
    // An empty listing reports nothing and empties known.
    EXPECT_EQ(detector.update({}), std::vector<std::string>{});
    EXPECT_TRUE(detector.known.empty());
    EXPECT_EQ(detector.update({"Zed.app"}), std::vector<std::string>{"Zed.app"}) << "trashed again: new again";
}

TEST_F(TrashWatcherTest, WhatIsThereWhenWatchingStartsIsNeverReported) {
    put("Old.app");
    EXPECT_EQ(watcher.status(), Status::stopped);
    // Building the watcher lists nothing; start lists once and takes Old.app as known without
    // reporting it.
    EXPECT_EQ(events->listings, 0) << "made, it touches nothing";
    watcher.start();
    EXPECT_EQ(watcher.status(), Status::watching);
    EXPECT_EQ(statuses, std::vector<Status>{Status::watching});
    EXPECT_EQ(watcher.detector().known, std::set<std::string>{"Old.app"});

    watcher.start(); // again while watching: no second status report
    watcher.stop();
    // A second stop is quiet too: there is exactly one stopped status.
    watcher.stop();
    EXPECT_EQ(statuses, (std::vector<Status>{Status::watching, Status::stopped}));
    EXPECT_FALSE(events->isWatching());

    put("New.app");
    events->fire(FolderEvents::write); // after stop: nothing listens
    // 1 s is past the quiet period measured in the burst test (more than 600 ms, at most 700 ms).
    clock->advance(1s);
    EXPECT_TRUE(reports.empty());

    // Watching again, the same write and wait do report what arrives.
    watcher.start();
    put("Newer.app");
    events->fire(FolderEvents::write);
    clock->advance(1s);
    EXPECT_EQ(reports, std::vector<std::vector<std::string>>{paths({"Newer.app"})});
}

TEST_F(TrashWatcherTest, AnAppArrivingWhileTheFolderIsListedIsReported) {
    std::filesystem::remove_all(dir / "Trash");
    watcher.start();
    // With no Trash, start makes dir/Trash/files.
    EXPECT_TRUE(std::filesystem::is_directory(trash)) << "the first start makes a missing Trash";
    watcher.stop();

    // Trashed just after the listing: heard only if the folder is watched by then, as
    // the kernel tells only the watches that exist.
    bool heard = false;
    // The hook runs once, right after the watcher lists the folder, and clears itself so later
    // listings aren't touched.
    events->afterListing = [&] {
        events->afterListing = nullptr;
        put("Gap.app");
        heard = events->isWatching();
    };
    watcher.start();
    // Gap.app misses the baseline, and an event fires only if a watch already exists; the report
    // is expected either way.
    if (heard) events->fire(FolderEvents::write);
    clock->advance(1s);
    EXPECT_EQ(reports, std::vector<std::vector<std::string>>{paths({"Gap.app"})});
}

TEST_F(TrashWatcherTest, ABurstOfWritesGivesOneListingAfterItQuietsDown) {
    watcher.start();
    // Counts the listings made so far, so only those caused by the burst are compared below.
    const int listed = events->listings;
    put("Zed.app");
    events->fire(FolderEvents::write);
    clock->advance(500ms);
    put("Alpha.app");
    put("readme.txt");
    events->fire(FolderEvents::write);
    // 600 ms after the last write but 1100 ms after the first, there is still no listing: the wait
    // runs from the last write.
    clock->advance(600ms);
    EXPECT_TRUE(reports.empty()) << "each write restarts the quiet period";
    EXPECT_EQ(events->listings, listed);
    // At 700 ms after the last write the single listing runs and reports both apps, but not
    // readme.txt.
    clock->advance(100ms);
    EXPECT_EQ(events->listings, listed + 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], paths({"Alpha.app", "Zed.app"}));

    // Out and in again is new again; emptying reports nothing.
    take("Zed.app");
    events->fire(FolderEvents::write);
    clock->advance(1s);
    put("Zed.app");
    events->fire(FolderEvents::write);
    clock->advance(1s);
    // The folder emptied by replacing it, with only a write event: no report, and known ends
    // empty.
    std::filesystem::remove_all(trash);
    std::filesystem::create_directories(trash);
    events->fire(FolderEvents::write);
    clock->advance(1s);
    EXPECT_EQ(reports, (std::vector<std::vector<std::string>>{paths({"Alpha.app", "Zed.app"}), paths({"Zed.app"})}));
    EXPECT_TRUE(watcher.detector().known.empty());
}

TEST_F(TrashWatcherTest, ADeletedTrashIsRetriedUntilItIsBackWithoutReportingWhatItHolds) {
    put("Old.app");
    watcher.start();
    put("Pending.app");
    events->fire(FolderEvents::write); // a check waits; the deletion abandons it
    std::filesystem::remove_all(dir / "Trash");
    // A deletion, even together with a write, moves to noAccess at once, drops the pending check
    // and plans a retry.
    events->fire(FolderEvents::deleted | FolderEvents::write);
    EXPECT_EQ(watcher.status(), Status::noAccess);
    EXPECT_FALSE(watcher.hasPendingCheck());
    EXPECT_TRUE(watcher.hasPendingRetry());
    EXPECT_FALSE(std::filesystem::exists(trash)) << "whoever removes the folder is not raced";

    // Until the retry, nothing is watched; meanwhile the Trash comes back, full.
    clock->advance(15s);
    EXPECT_FALSE(std::filesystem::exists(trash)) << "a retry makes no folder";
    EXPECT_EQ(watcher.status(), Status::noAccess);
    EXPECT_TRUE(watcher.hasPendingRetry()) << "a failed retry plans the next one";
    std::filesystem::create_directories(trash + "/Came Back.app");
    // The next retry is 15 s after the first, 30 s after the deletion: still noAccess at 29 s,
    // watching at 30 s.
    clock->advance(14s);
    EXPECT_EQ(watcher.status(), Status::noAccess);
    clock->advance(1s);
    EXPECT_EQ(watcher.status(), Status::watching);
    EXPECT_FALSE(watcher.hasPendingRetry());
    EXPECT_EQ(statuses, (std::vector<Status>{Status::watching, Status::noAccess, Status::watching}));
    // Came Back.app was there when watching resumed, so it is baseline: a minute later nothing has
    // been reported.
    clock->advance(1min);
    EXPECT_TRUE(reports.empty());

    put("New.app");
    events->fire(FolderEvents::write);
    clock->advance(1s);
    EXPECT_EQ(reports, std::vector<std::vector<std::string>>{paths({"New.app"})});
}

TEST_F(TrashWatcherTest, OnlyTheFirstStartMakesAMissingTrashAndAMovedOneIsReadAfresh) {
    std::filesystem::remove_all(dir / "Trash");
    // The fake can't make the folder; the first start tries once, so prepares is 1.
    events->creatable = false;
    watcher.start();
    EXPECT_EQ(watcher.status(), Status::noAccess);
    EXPECT_EQ(events->prepares, 1);
    events->creatable = true;
    // Making the folder is possible now, yet neither the retry nor a stop and start tries again:
    // prepares stays 1 and the folder stays absent.
    clock->advance(15s);
    watcher.stop();
    watcher.start();
    clock->advance(15s);
    EXPECT_EQ(watcher.status(), Status::noAccess);
    EXPECT_EQ(events->prepares, 1) << "neither a retry nor a later start makes the folder";
    EXPECT_FALSE(std::filesystem::exists(trash));
    std::filesystem::create_directories(trash);
    // Once the folder exists, the next 15 s retry watches it.
    clock->advance(15s);
    EXPECT_EQ(watcher.status(), Status::watching);

    // The folder replaced by another one (moved into place): its apps are the baseline.
    std::filesystem::create_directories(dir / "Other/Elsewhere.app");
    std::filesystem::remove_all(trash);
    std::filesystem::rename(dir / "Other", trash);
    // A renamed event reads the replaced folder again at once: Elsewhere.app becomes known and is
    // never reported.
    events->fire(FolderEvents::renamed);
    EXPECT_EQ(watcher.status(), Status::watching);
    EXPECT_EQ(watcher.detector().known, std::set<std::string>{"Elsewhere.app"});
    clock->advance(1s);
    EXPECT_TRUE(reports.empty());
}

TEST_F(TrashWatcherTest, ACheckThatCantListStopsWatchingAndRetriesEveryFifteenSeconds) {
    watcher.start();
    put("Blocked.app");
    events->fire(FolderEvents::write);
    // The write's check is already planned; refusing listings now makes that check fail.
    events->refused = true;
    // At 700 ms the quiet period has passed and the check has run.
    clock->advance(700ms);
    EXPECT_EQ(watcher.status(), Status::noAccess);
    EXPECT_FALSE(events->isWatching()) << "the source is cancelled";
    for (int i = 0; i < 3; ++i) clock->advance(15s);
    EXPECT_EQ(clock->waits().size(), 5u) << "one check, then one retry per 15 s";
    EXPECT_EQ(statuses, (std::vector<Status>{Status::watching, Status::noAccess}));

    // Stopping ends the retries; starting again with access watches at once.
    watcher.stop();
    EXPECT_FALSE(watcher.hasPendingRetry());
    clock->advance(1min);
    EXPECT_EQ(watcher.status(), Status::stopped);
    events->refused = false;
    // Listing works but the watch can't be set: still noAccess.
    events->unwatchable = true;
    watcher.start();
    EXPECT_EQ(watcher.status(), Status::noAccess) << "a folder that lists but can't be watched";
    events->unwatchable = false;
    // start acts again from noAccess, unlike a repeat start while watching, and takes a fresh
    // baseline.
    watcher.start();
    EXPECT_EQ(watcher.status(), Status::watching);
    EXPECT_FALSE(watcher.hasPendingRetry());
    EXPECT_TRUE(reports.empty()) << "Blocked.app was there when watching began again";
}

TEST_F(TrashWatcherTest, UnsetCallbacksStillKeepTheBaseline) {
    // With both callbacks null nothing is called, but the check still adds Quiet.app to known.
    watcher.onStatusChange = nullptr;
    watcher.onAppsTrashed = nullptr;
    watcher.start();
    put("Quiet.app");
    events->fire(FolderEvents::write);
    clock->advance(1s);
    EXPECT_EQ(watcher.detector().known, std::set<std::string>{"Quiet.app"});
}
