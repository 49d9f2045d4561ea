/*
 * Tests how RootView follows AppState's phase. It checks which screen and toolbar row are current,
 * the window title and volume names, the fade between screens, the error alert, and the uninstall
 * sheet. Each test calls the state, then runs the queued jobs (runUserJobs, deliver) so that
 * scanner and reader results reach the view. The progress and failure screens exist only during
 * their phase. The results view survives trips to home and is replaced only when a new tree
 * arrives. Sheets and alerts are built from state fields and clear those fields when dismissed.
 */
#include "ViewFixture.h"
#include "app/VolumeRefresh.h"
#include "uninstaller/UninstallSession.h"

#include "home/HomeTexts.h"
#include "platform/MotionPreference.h"
#include "results/BreadcrumbBar.h"
#include "results/ResultsToolbar.h"
#include "results/ResultsView.h"
#include "results/ScanFailedView.h"
#include "results/ShellInspectorDetails.h"
#include "uninstallerview/UninstallerView.h"

#include "common/PlistFixtures.h"

#include <QDialog>

#include <QLabel>
#include <QPointer>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QVariantAnimation>

namespace plenwick::test {
namespace {

using Kind = AppState::Phase::Kind;

TEST_F(ViewTest, EachPhaseShowsItsScreenAndToolbarRow) {
    EXPECT_EQ(root->currentWidget(), root->homeScreen());
    EXPECT_EQ(root->windowTitleText(), "Plenwick");
    // isVisibleTo is checked against the toolbar content because the root window need not be
    // shown. At home with no tree, the button is hidden.
    EXPECT_FALSE(root->backToResultsButton()->isVisibleTo(root->toolbarContent()));

    const std::string path = makeTree({{"x/file.txt", 100}});
    state->startScan(path);
    ASSERT_NE(root->progressScreen(), nullptr);
    EXPECT_EQ(root->currentWidget(), root->progressScreen());

    // The scan runs as a user job, so the phase stays scanning until the jobs run.
    runUserJobs();
    ASSERT_EQ(state->phase().kind(), Kind::results);
    ASSERT_NE(root->resultsView(), nullptr);
    EXPECT_EQ(root->currentWidget(), root->resultsView());
    EXPECT_EQ(root->progressScreen(), nullptr) << "the progress screen goes with its scan";
    // toolbarContent is a stacked widget whose current page switches to the results toolbar.
    EXPECT_EQ(static_cast<QStackedWidget*>(root->toolbarContent())->currentWidget(), root->resultsToolbar());
    EXPECT_EQ(root->windowTitleText(), QString::fromStdString(state->displayName(*state->root())));
    EXPECT_EQ(root->resultsToolbar()->titleLabel()->text(), root->windowTitleText());
}

TEST_F(ViewTest, AScannedVolumeIsCalledByTheNameOfItsCard) {
    const std::string path = makeTree({{"Photos/a.jpg", 100}});
    // The volume must be mounted and picked up by a job run before the scan starts, so that the
    // name map knows the path.
    volumes->mounted = {volume(path, "Backup Drive")};
    runUserJobs();
    state->startScan(path);
    runUserJobs();
    ASSERT_EQ(state->phase().kind(), Kind::results);
    EXPECT_EQ(root->windowTitleText(), "Backup Drive");
    const ResultsView* results = root->resultsView();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->breadcrumbBar()->crumbButtons()[0]->text(), "Backup Drive");
    const auto* details = results->findChild<ShellInspectorDetails*>();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->nameText(), "Backup Drive");
    // recentDisplayName uses the same map: the mount point takes the card's name and a subfolder
    // keeps its own.
    EXPECT_EQ(home::recentDisplayName(path, *state->volumeNames()), "Backup Drive");
    EXPECT_EQ(home::recentDisplayName(path + "/Photos", *state->volumeNames()), "Photos");

    // A name that arrives with the results on show reaches them.
    state->volumeRefresh().assignVolumes({volume(path, "Renamed")}); // its label changed meanwhile
    // assignVolumes updates the names at once, without running jobs. The breadcrumb, inspector,
    // title and toolbar label all change without a rebuild.
    EXPECT_EQ(results->breadcrumbBar()->crumbButtons()[0]->text(), "Renamed");
    EXPECT_EQ(details->nameText(), "Renamed");
    EXPECT_EQ(root->windowTitleText(), "Renamed");
    EXPECT_EQ(root->resultsToolbar()->titleLabel()->text(), "Renamed");

    // A folder of the volume keeps its own name.
    state->startScan(path + "/Photos");
    runUserJobs();
    EXPECT_EQ(root->windowTitleText(), "Photos");
}

TEST_F(ViewTest, FailedScanShowsTheScannersMessageAndItsWaysOn) {
    // makeTree returns an existing temporary folder, so "/gone" under it does not exist. The
    // scanner fails with a message that names it.
    const std::string missing = makeTree({}) + "/gone";
    state->startScan(missing);
    runUserJobs();
    ASSERT_EQ(state->phase().kind(), Kind::failed);
    ScanFailedView* failed = root->failureScreen();
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(root->currentWidget(), failed);
    EXPECT_EQ(failed->message(), QString::fromStdString(state->phase().message()));
    EXPECT_TRUE(failed->message().contains("gone"));
    // Its ways on are going back and trying again; there is no privacy page to send anyone to.
    QStringList buttons;
    for (const QPushButton* button : failed->findChildren<QPushButton*>()) buttons << button->text();
    // The list follows the order in which findChildren returns the buttons.
    EXPECT_EQ(buttons, (QStringList{"Back to Disks", "Try Again"}));
    EXPECT_TRUE(failed->tryAgainButton()->isEnabled());

    // Return is the default action: the same target is scanned again.
    QTest::keyClick(failed, Qt::Key_Return);
    // The phase turns to scanning at once, before any job runs.
    EXPECT_EQ(state->phase().kind(), Kind::scanning);
    runUserJobs();
    // The retried scan fails again and produces a failure screen.
    ASSERT_NE(root->failureScreen(), nullptr);
    root->failureScreen()->backButton()->click();
    EXPECT_EQ(state->phase().kind(), Kind::home);
    EXPECT_EQ(root->currentWidget(), root->homeScreen());
    EXPECT_EQ(root->failureScreen(), nullptr);
}

TEST_F(ViewTest, TryAgainIsDisabledWithoutATargetAndEachFailureHasItsScreen) {
    // A failure set directly has no scan target, so there is nothing to try again.
    state->setPhase(AppState::Phase::failed("Something broke."));
    ASSERT_NE(root->failureScreen(), nullptr);
    EXPECT_FALSE(root->failureScreen()->tryAgainButton()->isEnabled());
    EXPECT_EQ(root->failureScreen()->message(), "Something broke.");

    // A second failure with another message gets its own screen.
    state->setPhase(AppState::Phase::failed("Another."));
    // The message shown follows the second failure.
    EXPECT_EQ(root->failureScreen()->message(), "Another.");
}

TEST_F(ViewTest, CancelReturnsHomeWithoutStaleProgress) {
    const std::string path = makeTree({{"f.txt", 10}});
    state->startScan(path);
    QWidget* progress = root->progressScreen();
    ASSERT_NE(progress, nullptr);
    auto* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_EQ(state->phase().kind(), Kind::home);
    EXPECT_EQ(root->currentWidget(), root->homeScreen());
    EXPECT_EQ(root->progressScreen(), nullptr);
    // The cancelled scan's result arrives late and changes nothing.
    runUserJobs();
    EXPECT_EQ(state->phase().kind(), Kind::home);
    EXPECT_EQ(root->resultsView(), nullptr);
}

TEST_F(ViewTest, ASecondScanReplacesTheFirstOnScreen) {
    const std::string first = makeTree({{"one/a.txt", 10}});
    QTemporaryDir other;
    std::ofstream(other.path().toStdString() + "/b.txt") << "bb";
    state->startScan(first);
    QWidget* progress = root->progressScreen();
    state->startScan(other.path().toStdString());
    // A second scan during the first keeps the progress screen instead of building another.
    EXPECT_EQ(root->progressScreen(), progress) << "the screen stays on the progress of the new scan";
    runUserJobs();
    ASSERT_EQ(state->phase().kind(), Kind::results);
    // The root's url is compared in the normalized form the state stores.
    EXPECT_EQ(state->root()->url(), AppState::normalizedPath(other.path().toStdString()));
    EXPECT_EQ(root->currentWidget(), root->resultsView());
}

TEST_F(ViewTest, DisksAndBackKeepTheResultsScreenANewTreeReplacesIt) {
    scanToResults();
    // QPointer turns null when the view is deleted, which is how the later replacement is
    // detected.
    QPointer<ResultsView> first = root->resultsView();
    ASSERT_NE(first, nullptr);
    root->resultsToolbar()->disksButton()->click();
    EXPECT_EQ(state->phase().kind(), Kind::home);
    QToolButton* back = root->backToResultsButton();
    // The back button sits inside a toolbar page, and that parent page is the current one.
    EXPECT_EQ(static_cast<QStackedWidget*>(root->toolbarContent())->currentWidget(), back->parentWidget());
    EXPECT_EQ(back->text(), QString("Back to “%1”").arg(QString::fromStdString(state->displayName(*state->root()))));
    back->click();
    EXPECT_EQ(state->phase().kind(), Kind::results);
    EXPECT_EQ(root->resultsView(), first) << "going to the disks and back keeps the screen";

    state->rescanAll();
    runUserJobs();
    // rescanAll builds a new tree, so the view built for the old root is deleted.
    EXPECT_TRUE(first.isNull()) << "a new tree gets a new results screen";
    ASSERT_NE(root->resultsView(), nullptr);
    EXPECT_EQ(root->resultsView()->builtFor(), state->root().get());
}

TEST_F(ViewTest, ScreensDissolveIntoEachOtherUnlessMotionIsReduced) {
    scanToResults();
    QVariantAnimation* fade = root->screenSwitch();
    // screenSwitch is non-null only while a fade runs.
    ASSERT_NE(fade, nullptr) << "the progress screen fades out over the results";
    EXPECT_EQ(fade->duration(), RootView::kScreenSwitchMs);
    EXPECT_EQ(fade->easingCurve().type(), QEasingCurve::OutCubic);
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->screenSwitch() == nullptr; }, 5000)) << "and goes when it is done";

    // A change that keeps the screen (the tree edited in place) fades nothing.
    state->select(state->root()->children().front());
    state->setShowInspector(false);
    EXPECT_EQ(root->screenSwitch(), nullptr);

    // The override forces reduced motion. It is reset to nullopt at the end so that later tests
    // read the system preference.
    MotionPreference::shared().setOverride(true);
    root->resultsToolbar()->disksButton()->click();
    EXPECT_EQ(root->currentWidget(), root->homeScreen());
    EXPECT_EQ(root->screenSwitch(), nullptr) << "reduced motion switches at once";
    MotionPreference::shared().setOverride(std::nullopt);
}

TEST_F(ViewTest, HomeWithoutATreeHasNoWayBack) {
    const std::string path = makeTree({{"f.txt", 10}});
    state->startScan(path);
    state->cancelScan();
    // Page 0 of the toolbar stack is the row without a way back.
    EXPECT_EQ(static_cast<QStackedWidget*>(root->toolbarContent())->currentIndex(), 0);
}

TEST_F(ViewTest, ErrorAlertShowsOverAnyScreenAndClearsBothFieldsWhenDismissed) {
    // A title with no message raises no alert.
    state->setLastError(std::nullopt, std::string("Title only"));
    EXPECT_EQ(root->errorAlert(), nullptr) << "a title without a message shows nothing";

    const std::string path = makeTree({{"f.txt", 10}});
    state->startScan(path);
    state->setLastError(std::string("disk.img: Operation not permitted"));
    QMessageBox* alert = root->errorAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    // With no title given, the alert uses the Trash failure title.
    EXPECT_EQ(alert->text(), "Couldn’t Move to Trash");
    EXPECT_EQ(alert->informativeText(), "disk.img: Operation not permitted");
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().front()->text(), "OK");
    QPointer<QMessageBox> dismissed = alert;
    alert->buttons().front()->click();
    // The alert is deleted later. Flushing DeferredDelete lets the QPointer see it go.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dismissed.isNull());
    EXPECT_FALSE(state->lastError());
    EXPECT_FALSE(state->lastErrorTitle());
    EXPECT_EQ(root->errorAlert(), nullptr);

    state->setLastError(std::string("It broke."), std::string("Couldn’t Rescan Folder"));
    ASSERT_NE(root->errorAlert(), nullptr);
    EXPECT_EQ(root->errorAlert()->text(), "Couldn’t Rescan Folder");
    // Escape dismisses it the same way.
    QTest::keyClick(root->errorAlert(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(state->lastError());
    EXPECT_FALSE(state->lastErrorTitle());
}

TEST_F(ViewTest, AnErrorAlertAboutADeepFolderOrManyItemsStaysOnTheScreen) {
    // A rescan's failure 6,000 bytes deep, and a move of many items that all failed:
    // at the window's widths the alert, its reason and its button stay on the screen.
    std::string deep = "/home/user";
    while (deep.size() < 6000) deep += "/" + std::string(200, 'd');
    std::string many;
    // 500 lines joined by newlines, with no newline after the last.
    for (int i = 0; i < 500; ++i) many += (i ? "\n" : "") + std::string("item ") + std::to_string(i) + ": Permission denied";
    const std::string messages[] = {"bottom: \u201C" + deep + "/bottom\u201D could not be read.", many};
    for (const int width : {960, 1280}) {
        root->resize(width, 820);
        for (const std::string& message : messages) {
            state->setLastError(message, std::string("Couldn’t Rescan Folder"));
            QMessageBox* alert = root->errorAlert();
            ASSERT_NE(alert, nullptr);
            QApplication::processEvents();
            const QSize shown = alert->sizeHint();
            // The alert's preferred size must fit the 820-pixel height and the current width.
            EXPECT_LE(shown.height(), 820) << width;
            EXPECT_LE(shown.width(), width) << width;
            // The text either keeps its ending or is cut to end with "more", so a long message is
            // shortened rather than overflowing.
            EXPECT_TRUE(alert->informativeText().endsWith("could not be read.") ||
                        alert->informativeText().endsWith("more"))
                << width;
            // Clearing both fields closes the alert before the next message.
            state->setLastError(std::nullopt, std::nullopt);
        }
    }
}

TEST_F(ViewTest, UninstallSheetFollowsTheStatesSession) {
    const std::string apps = makeTree({});
    makeBundle(apps + "/First.app", {{"CFBundleIdentifier", "com.example.first"}});
    makeBundle(apps + "/Second.app", {{"CFBundleIdentifier", "com.example.second"}});
    EXPECT_EQ(root->uninstallSheet(), nullptr);
    // The window is placed wholly on screen, so centring is not altered by the screen's edges.
    root->setGeometry(150, 90, 640, 480); // whole on the screen
    QApplication::processEvents();

    state->uninstallApp(apps + "/First.app");
    // uninstallApp reads the bundle first as a user job. runNewest runs only that read, so the
    // view's later search can be counted.
    EXPECT_EQ(root->uninstallSheet(), nullptr); // the app is read first
    userInitiated->runNewest();
    // Counting before deliver lets the next check see the search job the view adds.
    const std::size_t jobs = userInitiated->pendingCount();
    deliver();
    QPointer<QDialog> first = root->uninstallSheet();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowModality(), Qt::WindowModal);
    auto* view = first->findChild<UninstallerView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(&view->session(), state->uninstallSession().get());
    EXPECT_EQ(first->width(), 560);
    EXPECT_GT(userInitiated->pendingCount(), jobs); // the view started the search on appearing

    // Placed by the program over the window that asked, not left to the window system
    // (which may put a dialog in the screen's corner).
    EXPECT_TRUE(first->testAttribute(Qt::WA_Moved));
    // The sheet's centre must be within 2 pixels of the window's centre.
    EXPECT_LE((first->frameGeometry().center() - root->frameGeometry().center()).manhattanLength(), 2);
    // What the search finds changes its size: about its centre, so that it stays over
    // the window rather than growing down past it.
    const QSize searching = first->size();
    runUserJobs();
    QApplication::processEvents();
    // The search results change the sheet's size, and the check after it shows that it regrows
    // about its centre.
    EXPECT_NE(first->size(), searching);
    EXPECT_LE((first->frameGeometry().center() - root->frameGeometry().center()).manhattanLength(), 2);

    // A later session replaces the sheet, over the window wherever it has gone.
    root->setGeometry(40, 30, 700, 520);
    QApplication::processEvents();
    state->uninstallApp(apps + "/Second.app");
    runUserJobs();
    QDialog* second = root->uninstallSheet();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.data());
    EXPECT_TRUE(second->testAttribute(Qt::WA_Moved));
    EXPECT_LE((second->frameGeometry().center() - root->frameGeometry().center()).manhattanLength(), 2);
    // The old sheet is deleted later, so the events are flushed before checking.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    // Its own closing button closes it, through the state.
    QTest::keyClick(second->findChild<UninstallerView*>(), Qt::Key_Escape);
    EXPECT_FALSE(state->uninstallSession());
    EXPECT_EQ(root->uninstallSheet(), nullptr);

    // Dismissing the sheet otherwise clears the state's session too.
    state->uninstallApp(apps + "/First.app");
    runUserJobs();
    // reject dismisses the sheet the way a window-system close would.
    root->uninstallSheet()->reject();
    EXPECT_FALSE(state->uninstallSession());
    // Jobs left by the closed sheets run with no sheet to receive them.
    runUserJobs(); // the searches of sheets gone deliver nowhere
}

} // namespace
} // namespace plenwick::test
