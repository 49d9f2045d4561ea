// The engines on the real application state: the adapter and the slice driver.
#include "TreemapFixture.h"

#include "app/AppState.h"
#include "app/StatsUpdates.h"
#include "chartviews/AppStateChartState.h"
#include "chartviews/TreemapLayoutDriver.h"
#include "common/TestEnvironment.h"
#include "runtime/ManualExecutor.h"
#include "scanner/FileTypeStat.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using namespace plenwick;
using namespace plenwick::test;

namespace {

// Each test gets a fresh AppState on manual executors with no volumes, a chart adapter reading it,
// and a finished scan of 3000 ten-byte files with a single type statistic.
class ChartsOnAppState : public ::testing::Test {
protected:
    void SetUp() override {
        state = std::make_unique<AppState>(
            testEnvironment(std::make_shared<ManualExecutor>(), std::make_shared<ManualExecutor>(),
                            std::make_shared<NoVolumes>()));
        charts = std::make_unique<AppStateChartState>(*state);
        root = folder("/scan", files(3000, 10));
        FileTypeStat stat;
        stat.rgb = {0.9, 0.1, 0.1};
        stat.size = 30000;
        stat.count = 3000;
        state->finishScan(root, {stat});
    }
    // charts is built on *state, so it is released first; processEvents then lets events still
    // queued by the test run before the next one.
    void TearDown() override {
        charts.reset();
        state.reset();
        QCoreApplication::processEvents();
    }

    // Runs a build through the driver's event-loop slices.
    std::optional<TreemapLayout> build(const std::function<void()>& meanwhile = {}) {
        TreemapLayoutDriver driver;
        QEventLoop loop;
        std::optional<TreemapLayout> result;
        bool done = false;
        // The job is made with 500 as its last argument. The callback stores the result and quits
        // the loop; done lets loop.exec() be skipped when the callback has already run.
        driver.start(std::make_unique<TreemapLayoutJob>(state->focus(), *charts, TreemapLayoutEngine::Options{},
                                                        TreemapSize{800, 600}, 500),
                     [&](std::optional<TreemapLayout> layout) {
                         result = std::move(layout);
                         done = true;
                         loop.quit();
                     });
        EXPECT_TRUE(driver.isRunning());
        // meanwhile is posted to the event loop, so it runs while the build is between slices.
        if (meanwhile) QTimer::singleShot(0, meanwhile);
        if (!done) loop.exec();
        EXPECT_FALSE(driver.isRunning());
        return result;
    }

    std::unique_ptr<AppState> state;
    std::unique_ptr<AppStateChartState> charts;
    NodeRef root;
};

} // namespace

TEST_F(ChartsOnAppState, ReadsTheStateAndFollowsItsExtensionColours) {
    EXPECT_EQ(charts->extensionColorsVersion(), 1); // the finished scan brought colours
    EXPECT_EQ(charts->color(*root->children()[0]), state->color(*root->children()[0]));
    FileTypeStat other;
    other.rgb = {0.1, 0.9, 0.1};
    state->statsUpdates().apply({other});
    // Each stats update raises the version by one: 1 after the scan, 2 after this update.
    EXPECT_EQ(charts->extensionColorsVersion(), 2);
}

TEST_F(ChartsOnAppState, DriverRunsSlicesAndDropsStaleBuilds) {
    const auto layout = build();
    ASSERT_TRUE(layout);
    // The focus cell plus one cell per file.
    EXPECT_EQ(layout->cells.size(), 3001u);

    // Changing the colour mode during the build makes the driver hand back no layout.
    EXPECT_FALSE(build([&] { state->setColorMode(ColorMode::byType); }));

    TreemapLayoutDriver driver;
    bool called = false;
    std::optional<TreemapLayout> result;
    driver.start(std::make_unique<TreemapLayoutJob>(state->focus(), *charts, TreemapLayoutEngine::Options{},
                                                    TreemapSize{800, 600}, 500),
                 [&](std::optional<TreemapLayout> l) {
                     called = true;
                     result = std::move(l);
                 });
    // Cancelling still calls the callback, with no layout; the loop runs until the driver reports
    // it has stopped.
    driver.cancel();
    QEventLoop loop;
    while (driver.isRunning()) loop.processEvents();
    EXPECT_TRUE(called);
    EXPECT_FALSE(result);
}
