/*
 * Exercises readAppInBackground and LatestAppRead by queuing reads on a ManualExecutor, running
 * chosen jobs, then pumping the Qt event loop so that outcomes posted to the GUI thread reach the
 * deliver callback. Each case gathers those outcomes in a vector, so both the count and the order
 * of deliveries are checked. It covers a read that succeeds, one that throws, one stopped before
 * it runs, an owner destroyed before delivery, and a newer LatestAppRead start that supersedes an
 * older one.
 */
#include "apps/AppReadInBackground.h"

#include "runtime/ManualExecutor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <stdexcept>
#include <vector>

using namespace plenwick;

namespace {

// Builds the value a successful read of `path` should deliver, with the ID derived from the path
// (for example "/a" gives "id/a"), so outcomes can be compared by equality.
AppInfo appAt(const std::string& path) {
    AppInfo app;
    app.url = path;
    app.appID = "id" + path;
    return app;
}

// A reader that always succeeds and never looks at its stop token.
std::optional<AppInfo> reads(const std::string& path, std::stop_token) { return appAt(path); }

// Runs the executor's jobs and then the outcomes they queued for the GUI thread.
void finish(ManualExecutor& executor, std::size_t index = 0) {
    // The index picks which queued job runs, so a test can make a later read answer before an
    // earlier one.
    executor.run(index);
    QCoreApplication::processEvents();
}

} // namespace

TEST(AppReadInBackgroundTest, AReaderThatFailsOrIsStoppedReadsNothing) {
    ManualExecutor executor;
    QObject owner;
    std::vector<std::optional<AppInfo>> outcomes;
    auto deliver = [&](std::optional<AppInfo> app) { outcomes.push_back(std::move(app)); };

    // All three reads are queued before any job runs, so runAll and one event pump deliver them in
    // queue order, matching outcomes[0] to "/a", outcomes[1] to "/b" and outcomes[2] to "/c".
    readAppInBackground(executor, &owner, "/a", {}, deliver, reads);
    readAppInBackground(executor, &owner, "/b", {}, deliver,
                        [](const std::string&, std::stop_token) -> std::optional<AppInfo> {
                            throw std::runtime_error("unreadable");
                        });
    // The stop is requested before runAll, so the "/c" job finds its token already stopped: the
    // reader is never called, yet nullopt is still delivered, which keeps the count at 3.
    std::stop_source stopped;
    stopped.request_stop();
    bool readStopped = false;
    readAppInBackground(executor, &owner, "/c", stopped.get_token(), deliver,
                        [&](const std::string& path, std::stop_token stop) {
                            readStopped = true;
                            return reads(path, stop);
                        });
    executor.runAll();
    QCoreApplication::processEvents();
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0], appAt("/a"));
    EXPECT_EQ(outcomes[1], std::nullopt) << "a reader that throws has read nothing";
    EXPECT_EQ(outcomes[2], std::nullopt);
    EXPECT_FALSE(readStopped) << "a read stopped before it begins never starts";

    // An owner gone by then hears nothing.
    auto gone = std::make_unique<QObject>();
    // The job is queued while the owner lives, and the owner is destroyed before the job and its
    // delivery run, so the count must stay at 3.
    readAppInBackground(executor, gone.get(), "/d", {}, deliver, reads);
    gone.reset();
    finish(executor);
    EXPECT_EQ(outcomes.size(), 3u);
}

TEST(AppReadInBackgroundTest, OnlyTheLatestReadIsDelivered) {
    ManualExecutor executor;
    QObject owner;
    std::vector<std::optional<AppInfo>> outcomes;
    auto deliver = [&](std::optional<AppInfo> app) { outcomes.push_back(std::move(app)); };
    std::vector<bool> stopsSeen;
    auto noting = [&](const std::string& path, std::stop_token stop) {
        stopsSeen.push_back(stop.stop_requested());
        return reads(path, stop);
    };

    // A second start stops the first read's token, and reading() stays true until the latest read
    // has been delivered.
    LatestAppRead latest;
    latest.start(executor, &owner, "/first", deliver, noting);
    EXPECT_TRUE(latest.reading());
    latest.start(executor, &owner, "/second", deliver, noting);
    // Once the newer read is delivered, reading() is false even though the older job is still
    // queued.
    finish(executor, 1); // the second answers first
    EXPECT_FALSE(latest.reading());
    finish(executor, 0); // the first, stopped by the second, is dropped
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], appAt("/second"));
    // There is only one entry because the superseded job never called its reader, and that entry
    // is false because the latest read's token was not stopped.
    EXPECT_EQ(stopsSeen, std::vector<bool>{false}) << "the stopped read never began";

    // A failing latest read delivers nothing read and ends the reading.
    latest.start(executor, &owner, "/third", deliver,
                 [](const std::string&, std::stop_token) -> std::optional<AppInfo> { throw std::bad_alloc(); });
    // Even a bad_alloc thrown by the reader turns into a delivered nullopt and clears reading().
    finish(executor);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[1], std::nullopt);
    EXPECT_FALSE(latest.reading());
}
