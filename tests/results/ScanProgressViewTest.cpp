// The scan-progress screen on a real state: its texts before and after the scanner's
// reports, the bar of a whole-volume scan, Cancel and Escape, the still picture, and
// the recent-scan records.

#include "app/StateFixture.h"
#include "app/ScanRun.h"
#include "app/VolumeRefresh.h"
#include "platform/ByteCountFormatter.h"
#include "platform/MotionPreference.h"
#include "results/ScanProgressBar.h"
#include "results/ScanProgressView.h"
#include "results/ShellScanRings.h"
#include "results/ShellStatTile.h"
#include "scanner/DiskScanner.h"
#include "services/Formatters.h"
#include "shell/ShellNumericText.h"

#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

namespace plenwick {
namespace {

using test::StateTest;
using Kind = AppState::Phase::Kind;

// While it exists, queued calls on the application pass until the state has a
// progress report, and are held back after: the scanner's report arrives, its result
// (queued after it) does not.
class HoldBackAfterProgress final : public QObject {
public:
    // The filter is installed on the whole application at construction and removed in the
    // destructor, so it acts only within its scope.
    explicit HoldBackAfterProgress(const AppState& state) : state_(state) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~HoldBackAfterProgress() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* target, QEvent* event) override {
        // Only meta calls (queued calls) aimed at the application object are considered. Every
        // other event passes.
        if (target != QCoreApplication::instance() || event->type() != QEvent::MetaCall) return false;
        // While the progress still equals the default, the call is let through. Once any report
        // has arrived, returning true stops delivery.
        return state_.scanProgress() != ScanProgress{};
    }

private:
    const AppState& state_;
};

class ScanProgressViewTest : public StateTest {
protected:
    // Only the state is built. Each test starts its scan and then makes the view itself.
    void SetUp() override { makeState(); }
    void TearDown() override {
        // The view refers to the state, so it is destroyed before the state's teardown.
        view.reset();
        StateTest::TearDown();
    }
    void makeView() {
        view = std::make_unique<ScanProgressView>(*state);
        // The view is sized to a window of 1280×820.
        view->resize(1280, 820);
    }
    QString counter(int i) const { return view->counter(i)->value(); }

    std::unique_ptr<ScanProgressView> view;
};

TEST_F(ScanProgressViewTest, BeforeTheFirstReport) {
    const std::string base = makeTree({{"Pictures/a.jpg", 10}});
    state->startScan(base + "/Pictures");
    makeView();
    EXPECT_EQ(view->titleText(), QStringLiteral("Scanning \u201CPictures\u201D"));
    EXPECT_TRUE(view->showsTargetIcon());
    EXPECT_EQ(view->pathText(), QStringLiteral("Preparing\u2026"));
    EXPECT_EQ(counter(0), QStringLiteral("0"));
    EXPECT_EQ(counter(1), QStringLiteral("0"));
    EXPECT_EQ(counter(2), QString::fromStdString(formatByteCount(0)));
    EXPECT_EQ(counter(3), QStringLiteral("0"));
    // With no unreadable items, the counter has no tint.
    EXPECT_FALSE(view->counter(3)->tint());
    // A folder scan: an indeterminate bar without a caption.
    EXPECT_FALSE(view->progressBar()->fraction());
    EXPECT_TRUE(view->captionText().isEmpty());
}

TEST_F(ScanProgressViewTest, CountersFollowTheScannersReports) {
    const std::string base = makeTree({{"big.bin", 10000}});
    const std::string target = base + "/big.bin";
    state->startScan(target);
    makeView();
    {
        // The scanner reports once and returns; only the report reaches the state.
        HoldBackAfterProgress onlyTheReport(*state);
        // runAll runs the scanner, and deliver passes its queued calls through the filter, which
        // lets only the first report reach the state.
        userInitiated->runAll();
        deliver();
    }
    ASSERT_EQ(state->phase().kind(), Kind::scanning);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(counter(0), QStringLiteral("1"));
    EXPECT_EQ(counter(1), QStringLiteral("0"));
    // The Found counter uses allocated bytes (st_blocks × 512), not the file's length.
    EXPECT_EQ(counter(2), QString::fromStdString(formatByteCount(std::int64_t(st.st_blocks) * 512)));
    EXPECT_EQ(view->pathText(), QString::fromStdString(abbreviatedPath(target)));
    EXPECT_EQ(view->toolTip(), QString());
    // Cancelling keeps the held-back scan from ending in results after the test.
    state->cancelScan();
}

TEST_F(ScanProgressViewTest, TheTargetIconFollowsWhatTheTargetIsOnDisk) {
    const std::string base = makeTree({{"Notes/a.txt", 10}, {"paper.pdf", 10}});
    state->startScan(base + "/paper.pdf");
    makeView();
    EXPECT_TRUE(view->showsTargetIcon());
    // The icon stays empty until a utility job has looked at the target on disk.
    EXPECT_FALSE(view->targetIcon()) << "asked once the disk has been looked at, off the GUI thread";
    runUtilityJobs();
    ASSERT_TRUE(view->targetIcon());
    EXPECT_EQ(*view->targetIcon(), (scanprogress::TargetIcon{base + "/paper.pdf", false, "pdf"}));

    state->cancelScan();
    state->startScan(base + "/Notes");
    // After a cancel, the new scan's target is looked up again.
    runUtilityJobs();
    ASSERT_TRUE(view->targetIcon());
    EXPECT_TRUE(view->targetIcon()->isFolder);
}

TEST_F(ScanProgressViewTest, CountersHaveMonospacedDigitsThatRollAsTheyCount) {
    const std::string base = makeTree({{"a", 10}});
    state->startScan(base);
    makeView();
    view->show();
    ShellStatTile* files = view->counter(0);
    const QFont font = files->findChildren<QWidget*>().front()->font();
    // The widths are equal for different digits, so the figures do not shift as they count.
    EXPECT_EQ(shellNumericWidth("1,111", font), shellNumericWidth("8,888", font));
    EXPECT_EQ(shellNumericGlyphs("99", "100"),
              (std::vector<ShellNumericGlyph>{{QChar(), '1'}, {'9', '0'}, {'9', '0'}}));
    // The leading '1' is the same in both values, so that glyph does not roll.
    EXPECT_FALSE(shellNumericGlyphs("1,200", "1,299")[0].changes());

    // false forces motion on, so the figure rolls.
    MotionPreference::shared().setOverride(false);
    files->setValue("12");
    EXPECT_TRUE(files->figure().isRolling());
    EXPECT_EQ(files->value(), "12");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !files->figure().isRolling(); }, 5000));
    MotionPreference::shared().setOverride(true);
    files->setValue("13");
    EXPECT_FALSE(files->figure().isRolling()) << "reduced motion shows the figure at once";
    MotionPreference::shared().setOverride(std::nullopt);
    state->cancelScan();
}

TEST_F(ScanProgressViewTest, AWholeVolumeShowsHowFarTheScanHasCome) {
    const std::string base = makeTree({{"a", 10}});
    // The volume is known before the scan starts, so the scan counts as whole-volume: 600 used of
    // 1000.
    state->volumeRefresh().assignVolumes({test::volume(base, "Data", 1000, 400)});
    state->startScan(base);
    makeView();
    EXPECT_EQ(view->titleText(), QStringLiteral("Scanning \u201CData\u201D"));
    ASSERT_TRUE(view->progressBar()->fraction());
    EXPECT_EQ(*view->progressBar()->fraction(), 0.0);
    EXPECT_EQ(view->captionText(),
              QString::fromStdString(formatByteCount(0) + " of about " + formatByteCount(600) + " used"));
    EXPECT_EQ(view->percentText(), QString::fromStdString(formatPercent(0)));
}

TEST_F(ScanProgressViewTest, CancelAndEscapeReturnHome) {
    const std::string base = makeTree({{"a", 10}});
    state->startScan(base);
    makeView();
    view->show();
    QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(state->phase().kind(), Kind::home);
    // Cancelling also ends the scan session's task.
    EXPECT_FALSE(state->scanRun().session().hasTask());
    EXPECT_EQ(view->cancelButton()->toolTip(), QStringLiteral("Stop scanning (Esc)"));
    EXPECT_EQ(view->cancelButton()->text(), QStringLiteral("Cancel Scan"));

    state->startScan(base);
    // The Escape shortcut reaches the button only in the active window, so the view is activated
    // first.
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QTest::keyClick(view->windowHandle(), Qt::Key_Escape);
    // A shortcut presses the button visibly: the click comes a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return state->phase().kind() == Kind::home; }, 2000));
    // The scan's late result changes nothing.
    runUserJobs();
    EXPECT_EQ(state->phase().kind(), Kind::home);
}

TEST_F(ScanProgressViewTest, AFixedTimeIsAStillPicture) {
    const std::string base = makeTree({{"a", 10}});
    state->startScan(base);
    makeView();
    // 65 seconds, frozen, with no animation running.
    view->setFixedTime(65);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    EXPECT_EQ(counter(4), QString::fromStdString(formatDuration(65)));
    EXPECT_FALSE(view->rings()->isAnimating());
    EXPECT_FALSE(view->progressBar()->isAnimating());

    view->setFixedTime(std::nullopt);
    EXPECT_TRUE(view->rings()->isAnimating());
    // Back on the clock: the seconds since the scan started, a few at most here.
    bool recent = false;
    // Any value from 0 to 9 seconds is accepted to allow for a slow run.
    for (int seconds = 0; seconds < 10; ++seconds) recent |= counter(4) == QString::fromStdString(formatDuration(seconds));
    EXPECT_TRUE(recent) << counter(4).toStdString();
    view->hide();
    // Hiding the view stops both animations.
    EXPECT_FALSE(view->rings()->isAnimating());
    EXPECT_FALSE(view->progressBar()->isAnimating());
}

class RecordingTest : public ScanProgressViewTest {
protected:
    void makeRecordingView() {
        makeView();
        // The recorder takes an executor for its disk checks and a callback that receives the path
        // and the optional size.
        view->setRecentsRecorder(checks, [this](const std::string& path, std::optional<std::int64_t> size) {
            records.push_back({path, size});
        });
    }
    // Runs the queued checks, then delivers their results to the GUI thread, where the callback
    // fires.
    void runChecks() { checks->runAll(), deliver(); }

    std::shared_ptr<ManualExecutor> checks = std::make_shared<ManualExecutor>();
    std::vector<scanprogress::RecentRecord> records;
};

TEST_F(RecordingTest, AScanIsRecordedWhenItStartsAndAgainWithItsSizeWhenItFinishes) {
    const std::string base = makeTree({{"docs/a.txt", 5000}});
    const std::string target = base + "/docs";
    state->startScan(target);
    makeRecordingView();
    view->show();
    // Showing the view queues the start record's check.
    runChecks();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], (scanprogress::RecentRecord{target, std::nullopt}));

    runUserJobs();
    ASSERT_EQ(state->phase().kind(), Kind::results);
    // The finish record is written when the view is hidden, which makes it the second record.
    view->hide(); // the root view leaves the screen
    runChecks();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1], (scanprogress::RecentRecord{target, state->root()->size()}));
}

TEST_F(RecordingTest, ACancelledScanKeepsOnlyItsStartRecord) {
    const std::string base = makeTree({{"docs/a.txt", 5000}});
    state->startScan(base + "/docs");
    makeRecordingView();
    view->show();
    // The phase is home after the cancel, so hiding produces no finish record.
    QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
    view->hide();
    runChecks();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FALSE(records[0].size);
}

TEST_F(RecordingTest, ANewTargetWhileShownIsRecordedAndWhatIsGoneIsNot) {
    const std::string base = makeTree({{"one/a", 10}, {"two/b", 10}});
    state->startScan(base + "/one");
    makeRecordingView();
    view->show();
    state->startScan(base + "/two");
    state->startScan(base + "/missing");
    // The missing folder's check finds nothing, so no record is added for it.
    runChecks();
    ASSERT_EQ(records.size(), 2u) << "the missing place is not recorded";
    EXPECT_EQ(records[0].path, base + "/one");
    EXPECT_EQ(records[1].path, base + "/two");

    // Without a recorder nothing is recorded.
    view->setRecentsRecorder(nullptr, nullptr);
    state->startScan(base + "/one");
    runChecks();
    EXPECT_EQ(records.size(), 2u);
    // With a null recorder, nothing is even queued on the executor.
    EXPECT_EQ(checks->pendingCount(), 0u);
}

} // namespace
} // namespace plenwick
