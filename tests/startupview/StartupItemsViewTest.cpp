/*
 * Drives the real StartupItemsView widget end to end over a temporary folder of unit files and
 * autostart entries. A ScriptedRunner answers the systemctl and pkexec command lines, and a
 * ManualBackground holds the model's background work until a test runs it. SetUp builds the model
 * from those folders and that runner. Each test shows the view, pumps Qt events and runs queued
 * jobs in a chosen order, so it can see the states in between, such as the loading page, a busy
 * row or the header spinner. Rows are found afresh by item name, and menus are read back as text.
 * Switches on entries write real files, which several tests check afterwards.
 */
#include "startupview/StartupItemRow.h"
#include "startupview/StartupItemsSection.h"
#include "startupview/StartupItemsView.h"
#include "startupview/StartupSwitch.h"
#include "startupview/StartupItemsTexts.h"

#include "common/ManualBackground.h"
#include "common/QtWarnings.h"
#include "startup/ScriptedRunner.h"
#include "startup/StartupTestSupport.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

using namespace plenwick;
using namespace plenwick::test;

using Reach = StartupItem::Reach;

namespace {

// Members are destroyed in reverse declaration order, so view goes before background, runner and
// dir; TearDown also resets it explicitly first.
class StartupItemsViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        units = dir / "units";
        writeAt(units + "/sync.service", unitText("/bin/sh"));
        writeAt(units + "/off.service", unitText("/bin/sh"));
        // The answer lists sync.service as enabled and off.service as disabled. It is keyed by the
        // exact command line in files, which names the units in that order.
        runner.succeed(files, "sync.service enabled enabled\noff.service disabled enabled\n");
        // Notes points at a program that doesn't exist, which makes it the one item counted as
        // left behind. Tracker runs /bin/sh and is shared by every user.
        writeAt(dir / "autostart/notes.desktop", entryText("Notes", "/nowhere/notes"));
        writeAt(dir / "xdg/autostart/tracker.desktop", entryText("Tracker", "/bin/sh"));
        folders.userAutostart = dir / "autostart";
        folders.systemAutostart = {dir / "xdg/autostart"};
        folders.userUnits = {{units, Reach::yours}};
        StartupItemsModel::Environment environment;
        // The scanner runs commands only through the scripted runner, and the model's jobs go to
        // the manual executor, so nothing runs until background.run or runAll is called.
        environment.scanner.runner = &runner;
        environment.executor = background.executor;
        view = std::make_unique<StartupItemsView>(std::make_unique<StartupItemsModel>(environment, folders));
        // Gives the later painting and scrolling checks a known starting size.
        view->resize(760, 620);
    }
    void TearDown() override {
        // The view is destroyed before the runner, background and temp folder it uses, and then
        // queued events are processed.
        view.reset();
        QApplication::processEvents();
    }
    // Shows the view and lets its first load finish.
    void showLoaded() {
        view->show();
        QApplication::processEvents();
        background.runAll();
        QApplication::processEvents();
    }
    std::vector<QString> sectionTitles() const {
        std::vector<QString> titles;
        for (auto* section : view->sections()) titles.push_back(section->title());
        return titles;
    }
    // Returns the first row whose item name matches, or nullptr. Callers look rows up again after
    // any change, because the list is rebuilt and older row pointers go stale.
    StartupItemRow* row(const std::string& name) const {
        for (StartupItemRow* r : view->rows())
            if (r->item().name == name) return r;
        return nullptr;
    }
    // Flattens a menu into texts, with separators as "---" and disabled actions suffixed " (off)".
    // It deletes the menu, since the menus here are made with a null parent.
    std::vector<QString> menuTexts(QMenu* menu) const {
        std::vector<QString> texts;
        for (QAction* action : menu->actions())
            texts.push_back(action->isSeparator() ? QStringLiteral("---")
                                                  : action->text() + (action->isEnabled() ? "" : " (off)"));
        delete menu;
        return texts;
    }

    // The exact unit-scan command line that SetUp answers. The answer is matched against this
    // text, so a change in arguments or unit order leaves the scan unanswered.
    const std::string files = "/bin/systemctl --user list-unit-files --type=service --no-legend --no-pager --plain -- "
                              "off.service sync.service";
    TempFolder dir;
    std::string units;
    StartupItemsScanner::Folders folders;
    ScriptedRunner runner;
    ManualBackground background;
    std::unique_ptr<StartupItemsView> view;
};

} // namespace

// Nothing loads until the view is first shown. Before that, the loading page and the plain
// description are shown; showing raises the refresh generation to 1 and keeps the refresh button
// disabled until the job is run.
TEST_F(StartupItemsViewTest, LoadsWhenFirstShownThenListsBySection) {
    EXPECT_TRUE(view->showsLoadingPage());
    EXPECT_EQ(view->countLineText(), "Apps and background jobs that start on their own.");
    view->show();
    QApplication::processEvents();
    EXPECT_EQ(view->model().refreshGeneration(), 1);
    EXPECT_FALSE(view->refreshButton()->isEnabled());
    EXPECT_FALSE(view->showsHeaderSpinner()); // not before the first load
    background.runAll();

    EXPECT_FALSE(view->showsLoadingPage());
    EXPECT_TRUE(view->refreshButton()->isEnabled());
    // Four listed, one of them off.
    EXPECT_EQ(view->countLineText(), "3 items start on their own · 1 left behind by apps that are gone");
    // Only sections with items appear. No system units are set up here, so there is no System
    // Services section.
    EXPECT_EQ(sectionTitles(), (std::vector<QString>{"Open at Login", "Your Services", "For All Users"}));
    EXPECT_EQ(view->rows().size(), 4u);
    EXPECT_TRUE(view->placeholderTitle().isEmpty());

    // Later loads keep the list and turn the header's indicator.
    view->refreshButton()->click();
    EXPECT_TRUE(view->showsHeaderSpinner());
    EXPECT_FALSE(view->showsLoadingPage());
    EXPECT_EQ(view->rows().size(), 4u);
    background.runAll();
    EXPECT_FALSE(view->showsHeaderSpinner());
}

TEST_F(StartupItemsViewTest, RowsShowTheirStateAndOfferWhatTheyCan) {
    showLoaded();
    // The switch is unchecked because the scripted systemctl answer lists off.service as disabled.
    StartupItemRow* off = row("off.service");
    ASSERT_TRUE(off && off->enabledSwitch());
    EXPECT_FALSE(off->enabledSwitch()->isChecked());
    EXPECT_EQ(off->enabledSwitch()->toolTip(), "Turned off — it won't start");
    StartupItemRow* login = row("Notes");
    ASSERT_TRUE(login && login->enabledSwitch());
    EXPECT_TRUE(login->enabledSwitch()->isChecked());
    // The actions menu separates reveal from remove with a separator line; the context menu has
    // the same actions with no separator.
    EXPECT_EQ(menuTexts(login->makeActionsMenu(nullptr)),
              (std::vector<QString>{"Reveal in File Manager", "---", "Remove from Autostart…"}));
    EXPECT_EQ(menuTexts(login->makeContextMenu(nullptr)),
              (std::vector<QString>{"Reveal in File Manager", "Remove from Autostart…"}));
    EXPECT_EQ(menuTexts(row("sync.service")->makeActionsMenu(nullptr)),
              (std::vector<QString>{"Reveal in File Manager", "---", "Delete…"}));
    ASSERT_TRUE(row("Tracker") && row("Tracker")->enabledSwitch()) << "every user's entry is switched for this user";
    EXPECT_TRUE(row("Tracker")->enabledSwitch()->isChecked());

    // A definition gone since the load: revealing it is off in the actions menu only.
    std::filesystem::remove(units + "/sync.service");
    // Menus are built on demand, so the removal since the load shows up at once without a refresh.
    EXPECT_EQ(menuTexts(row("sync.service")->makeActionsMenu(nullptr)).front(), "Reveal in File Manager (off)");
    EXPECT_EQ(menuTexts(row("sync.service")->makeContextMenu(nullptr)).front(), "Reveal in File Manager");
}

TEST_F(StartupItemsViewTest, TheSwitchesTurnItemsOffAndOnThroughTheModel) {
    showLoaded();
    // The enable command is scripted to succeed. Clicking the switch queues the change as a
    // background job instead of running it at once.
    const std::string enable = "/bin/systemctl --user enable --now -- off.service";
    runner.succeed(enable);
    row("off.service")->enabledSwitch()->click();
    QApplication::processEvents();
    // Before any job runs, the model has one busy item, and that row's switch and actions button
    // are disabled.
    ASSERT_EQ(view->model().busy().size(), 1u);
    StartupItemRow* busy = row("off.service");
    EXPECT_TRUE(busy->isBusy());
    EXPECT_FALSE(busy->enabledSwitch()->isEnabled());
    EXPECT_FALSE(busy->actionsButton()->isEnabled());
    // Running only the first queued job is enough for the enable command to reach the runner;
    // runAll then finishes whatever is left, after which nothing is busy.
    background.run({0});
    EXPECT_EQ(runner.calls[runner.calls.size() - 1], enable);
    background.runAll();
    EXPECT_TRUE(view->model().busy().empty());

    // Every user's entry, off for this user and on again, on real files.
    row("Tracker")->enabledSwitch()->click();
    QApplication::processEvents();
    background.runAll();
    EXPECT_FALSE(row("Tracker")->enabledSwitch()->isChecked());
    struct stat st {};
    // Turning the shared entry off for this user creates a file of the same name in the user's own
    // autostart folder, and lstat finds it. Turning it back on removes that file again.
    EXPECT_EQ(lstat((dir / "autostart/tracker.desktop").c_str(), &st), 0);
    row("Tracker")->enabledSwitch()->click();
    QApplication::processEvents();
    background.runAll();
    EXPECT_TRUE(row("Tracker")->enabledSwitch()->isChecked());
    EXPECT_NE(lstat((dir / "autostart/tracker.desktop").c_str(), &st), 0);

    // The user's own entry, in its own file.
    row("Notes")->enabledSwitch()->click();
    QApplication::processEvents();
    background.runAll();
    EXPECT_FALSE(row("Notes")->enabledSwitch()->isChecked());
    // Turning the user's own entry off writes Hidden=true into its file. Turning it on restores
    // the file to exactly its original text.
    EXPECT_NE(readFile(dir / "autostart/notes.desktop").find("\nHidden=true\n"), std::string::npos);
    row("Notes")->enabledSwitch()->click();
    QApplication::processEvents();
    background.runAll();
    EXPECT_TRUE(row("Notes")->enabledSwitch()->isChecked());
    EXPECT_EQ(readFile(dir / "autostart/notes.desktop"), entryText("Notes", "/nowhere/notes"));
}

TEST_F(StartupItemsViewTest, FilterAndPlaceholders) {
    showLoaded();
    // The field keeps the text as typed, padding and case included, while matching trims it and
    // ignores case.
    view->filterField()->setText("  SYNC ");
    EXPECT_EQ(view->search(), "  SYNC ");
    EXPECT_EQ(sectionTitles(), std::vector<QString>{"Your Services"});
    view->filterField()->setText("tracker.desktop"); // the label in the detail line
    EXPECT_EQ(sectionTitles(), std::vector<QString>{"For All Users"});
    EXPECT_TRUE(view->placeholderTitle().isEmpty());
    view->filterField()->setText("nothing like it");
    EXPECT_TRUE(view->sections().empty());
    // The placeholder quotes the query exactly as typed.
    EXPECT_EQ(view->placeholderTitle(), "No Results for “nothing like it”");

    // Nothing at all starts on its own.
    std::filesystem::remove_all(units);
    std::filesystem::remove_all(dir / "autostart");
    std::filesystem::remove_all(dir / "xdg");
    // The filter is cleared before refreshing, so the empty result shows the no-items placeholder
    // and not the no-results one.
    view->filterField()->clear();
    view->refreshButton()->click();
    background.runAll();
    EXPECT_EQ(view->countLineText(), "0 items start on their own");
    EXPECT_EQ(view->placeholderTitle(), "No Startup Items");
}

TEST_F(StartupItemsViewTest, ActivationLooksAgainOnlyWhenIdleAndLoaded) {
    // The app becoming active is signalled directly through qGuiApp. This starts no load before
    // the first one, starts another once loaded and idle, and is ignored while a load runs. The
    // final runAll finishes that load before TearDown.
    const auto activate = [] { emit qGuiApp->applicationStateChanged(Qt::ApplicationActive); };
    activate();
    EXPECT_EQ(view->model().refreshGeneration(), 0); // before the first load
    showLoaded();
    EXPECT_EQ(view->model().refreshGeneration(), 1);
    activate();
    EXPECT_EQ(view->model().refreshGeneration(), 2);
    activate(); // while that load runs
    EXPECT_EQ(view->model().refreshGeneration(), 2);
    background.runAll();
}

TEST_F(StartupItemsViewTest, RemovalAsksFirst) {
    showLoaded();
    const StartupItem notes = row("Notes")->item();
    // requestRemoval only opens a confirmation and records the pending item. Nothing is queued
    // until the destructive button is clicked.
    view->requestRemoval(notes);
    QMessageBox* box = view->confirmation();
    ASSERT_TRUE(box);
    EXPECT_EQ(view->pendingRemoval(), notes);
    EXPECT_EQ(box->text(), "Stop “Notes” opening at login?");
    EXPECT_EQ(box->informativeText(), "It won't open when you log in any more. The app itself isn't touched.");
    QAbstractButton* remove = nullptr;
    // The remove button is found by its destructive role, and only then is its text checked.
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::DestructiveRole) remove = button;
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->text(), "Remove");

    // Cancel changes nothing.
    box->button(QMessageBox::Cancel)->click();
    QApplication::processEvents();
    EXPECT_FALSE(view->pendingRemoval());
    EXPECT_FALSE(view->confirmation());
    EXPECT_TRUE(view->model().busy().empty());

    // Accepting clears the pending item and marks the item busy under its id. After the jobs run,
    // the file is gone and the rebuilt list has no Notes row.
    view->requestRemoval(notes);
    for (QAbstractButton* button : view->confirmation()->buttons())
        if (view->confirmation()->buttonRole(button) == QMessageBox::DestructiveRole) button->click();
    QApplication::processEvents();
    EXPECT_FALSE(view->pendingRemoval());
    EXPECT_EQ(view->model().busy(), std::set<std::string>{notes.id()});
    background.runAll();
    struct stat st {};
    EXPECT_NE(lstat((dir / "autostart/notes.desktop").c_str(), &st), 0);
    EXPECT_FALSE(row("Notes"));
}

TEST_F(StartupItemsViewTest, FailedChangesShowAnAlertUntilDismissed) {
    showLoaded();
    // Setting an error on the model opens a one-button alert. Its title comes from the outcome,
    // and its text is the message, a blank line and the detail.
    view->model().setActionError(
        StartupActionError::failed("Couldn’t turn on “sync.service”.", "Failed to connect to bus: No medium found"));
    QMessageBox* alert = view->errorAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), "Couldn’t Change Startup Item");
    EXPECT_EQ(alert->informativeText(), "Couldn’t turn on “sync.service”.\n\nFailed to connect to bus: No medium found");
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().front()->text(), "OK");
    // A change made whose service couldn't be stopped now says so in its title.
    view->model().setActionError(StartupActionError{StartupActionError::Outcome::turnedOffNotStopped,
                                                    "“sync.service” is turned off and won’t start again, but it "
                                                    "couldn’t be stopped now (no service manager is running).",
                                                    {}});
    // A second error reuses the same alert and updates its title and text instead of opening
    // another box.
    EXPECT_EQ(view->errorAlert(), alert);
    EXPECT_EQ(alert->text(), "Turned Off, but Not Stopped");
    EXPECT_EQ(alert->informativeText(), "“sync.service” is turned off and won’t start again, but it couldn’t be "
                                        "stopped now (no service manager is running).");
    // Clicking OK clears the model's error as well as closing the alert.
    alert->buttons().front()->click();
    QApplication::processEvents();
    EXPECT_FALSE(view->model().actionError());
    EXPECT_FALSE(view->errorAlert());
}

// pkexec can't ask for the password (no polkit, recorded): the alert says so, and the
// switch, flipped by the click, shows the service's real state again; after a dismissed
// prompt, which nothing follows, at once.
TEST_F(StartupItemsViewTest, AFailedSystemServiceSwitchShowsTheServicesStateAgain) {
    // The system unit folder is added after SetUp built the model, so setFolders hands the new
    // folders to it, and a second scripted answer covers the scan of ntp.service.
    writeAt(dir / "system/ntp.service", unitText("/bin/sh"));
    folders.systemUnits = {{dir / "system", Reach::system}};
    view->model().setFolders(folders);
    runner.succeed("/bin/systemctl" + listFiles + "ntp.service", "ntp.service enabled enabled\n");
    showLoaded();
    // Changes to system units run through pkexec. The scripted answer gives status 127 with the
    // polkit error text on stderr.
    const std::string disable = "/usr/bin/pkexec /bin/systemctl disable --now -- ntp.service";
    const std::string authority =
        "Error getting authority: Error initializing authority: Could not connect: No such file or directory";
    runner.answer(disable, {127, {}, authority + "\n"});
    ASSERT_TRUE(row("ntp.service") && row("ntp.service")->enabledSwitch());
    StartupSwitch* toggle = row("ntp.service")->enabledSwitch();
    EXPECT_TRUE(toggle->isChecked());
    // The switch flips at once on the click, before any result is known.
    toggle->click();
    EXPECT_FALSE(toggle->isChecked()) << "flipped while the password is asked for";
    QApplication::processEvents();
    EXPECT_EQ(runner.calls.back(), disable);
    QMessageBox* alert = view->errorAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), "Couldn’t Change Startup Item");
    // The alert explains why no prompt could be shown and appends the tool's own stderr text after
    // a blank line.
    EXPECT_EQ(alert->informativeText(),
              "No password prompt is available on this system (the polkit authorization service can’t be reached)."
              "\n\n" + QString::fromStdString(authority));
    background.runAll();
    QApplication::processEvents();
    StartupItemRow* ntp = row("ntp.service");
    EXPECT_TRUE(ntp->enabledSwitch()->isChecked()) << "on, as it is";
    // After the jobs run, the switch shows the unit's real state again: it is still enabled.
    EXPECT_EQ(ntp->item().isDisabled, false);
    alert->buttons().front()->click();
    QApplication::processEvents();

    // The second attempt is answered with status 126 and a dismissed-request message. After
    // processing events only, with no jobs run, there is no new load, the switch is already back
    // on and no alert is shown.
    const std::int64_t loads = view->model().refreshGeneration();
    runner.answer(disable, {126, {}, "Error executing command as another user: Request dismissed\n"});
    row("ntp.service")->enabledSwitch()->click();
    QApplication::processEvents();
    EXPECT_EQ(view->model().refreshGeneration(), loads) << "a dismissed prompt changes nothing";
    EXPECT_TRUE(row("ntp.service")->enabledSwitch()->isChecked());
    EXPECT_FALSE(view->errorAlert());
}

TEST_F(StartupItemsViewTest, SwitchesArePaintedInTheAccentOnlyWhenOn) {
    showLoaded();
    const QColor accent = view->palette().color(QPalette::Highlight);
    // Sums the per-channel difference between the accent colour and a pixel 5 pixels in from the
    // track's end away from the knob. The point is scaled by the device pixel ratio of the grabbed
    // image.
    const auto distance = [&](const std::string& name) {
        StartupItemRow* r = row(name);
        const QImage image = r->grab().toImage();
        // Left of the knob when on, right of it when off: the track itself.
        const QRect track = r->enabledSwitch()->geometry();
        const QPoint at = r->enabledSwitch()->isChecked() ? QPoint(track.left() + 5, track.center().y())
                                                          : QPoint(track.right() - 5, track.center().y());
        const QColor pixel = image.pixelColor(at * image.devicePixelRatio());
        return std::abs(pixel.red() - accent.red()) + std::abs(pixel.green() - accent.green()) +
               std::abs(pixel.blue() - accent.blue());
    };
    // Under 30 counts as painted in the accent, for example a difference of 10 in each channel
    // sums to 30; over 120 counts as clearly another colour.
    EXPECT_LT(distance("sync.service"), 30);
    EXPECT_GT(distance("off.service"), 120);
}

TEST_F(StartupItemsViewTest, WithoutAServiceManagerEntriesListAndUnitsHaveNoSwitch) {
    // With no scripted answers, the unit listing gets no reply, so the units' states stay unknown.
    runner.answers.clear(); // no systemctl on this machine
    showLoaded();
    // No unit is known to be off.
    EXPECT_EQ(view->countLineText(), "4 items start on their own · 1 left behind by apps that are gone");
    // All four count as starting because no unit is known to be off, and Notes is still left
    // behind.
    StartupItemRow* sync = row("sync.service");
    ASSERT_TRUE(sync);
    EXPECT_FALSE(sync->enabledSwitch()) << "its state is unknown";
    EXPECT_EQ(sync->item().isDisabled, std::nullopt);
    EXPECT_TRUE(row("Tracker")->enabledSwitch()) << "entries are read from their files";
    EXPECT_FALSE(view->errorAlert());
    // No tool button's tooltip refers to Settings.
    for (const QToolButton* button : view->findChildren<QToolButton*>())
        EXPECT_FALSE(button->toolTip().contains("Settings")) << button->toolTip().toStdString();
}

TEST_F(StartupItemsViewTest, OpeningPaintsWithoutAWarning) {
    // A dimmed icon (of an item turned off) is painted with the rest, never through an
    // image of its own that can come out empty.
    QtWarnings warnings;
    // QtWarnings collects Qt warnings from here on. The view is grabbed, resized to 200 pixels
    // high, hidden and shown again so it paints at several sizes.
    showLoaded();
    ASSERT_TRUE(row("off.service"));
    view->grab();
    view->resize(760, 200);
    QApplication::processEvents();
    view->grab();
    view->hide();
    view->show();
    QApplication::processEvents();
    // Parts of a row painted alone, beside or across its icon.
    StartupItemRow* off = row("off.service");
    // The four rects cover the right end, a 10×4 corner, a strip through the icon area and the
    // bottom two pixels; each is grabbed and repainted on its own.
    for (const QRect& part : {QRect(off->width() - 60, 0, 60, off->height()), QRect(0, 0, 10, 4),
                              QRect(30, 0, 20, off->height()), QRect(0, off->height() - 2, off->width(), 2)}) {
        off->grab(part);
        off->repaint(part);
    }
    EXPECT_TRUE(warnings.containing(QStringLiteral("QPainter")).isEmpty())
        << warnings.containing(QStringLiteral("QPainter")).join('\n').toStdString();
}

// The list is built afresh on every change of the model: a switch flipped far down
// leaves the list where it was, with the row in view, through the change and its load.
TEST_F(StartupItemsViewTest, TheListStaysWhereItWasWhenASwitchIsFlipped) {
    // Forty extra entries, Entry 10 to Entry 49, make the list tall enough to scroll more than 400
    // pixels.
    for (int i = 0; i < 40; ++i)
        writeAt(dir / ("autostart/entry" + std::to_string(10 + i) + ".desktop"),
                entryText("Entry " + std::to_string(10 + i), "/bin/sh"));
    showLoaded();
    QApplication::processEvents();
    auto* scroll = view->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 400);
    // Scrolls the row into view and flips its switch with a real mouse click. Three rounds of
    // events and jobs then let the change and its reload finish. It returns an empty string on
    // success or a description of what differed.
    const auto flip = [&](const std::string& name) -> std::string {
        StartupItemRow* target = row(name);
        if (!target || !target->enabledSwitch()) return name + " has no switch";
        scroll->ensureWidgetVisible(target, 0, 0);
        const int before = bar->value();
        // A row already at the top would pass without showing anything, so that case is reported
        // as a failure.
        if (before == 0) return name + " is at the top already";
        QTest::mouseClick(target->enabledSwitch(), Qt::LeftButton);
        for (int round = 0; round < 3; ++round) {
            QApplication::processEvents();
            background.runAll();
        }
        QApplication::processEvents();
        if (bar->value() != before)
            return name + ": moved from " + std::to_string(before) + " to " + std::to_string(bar->value());
        // The row is looked up again because the list was rebuilt. Its top must be at or below the
        // viewport's top, and its bottom within the viewport's height.
        StartupItemRow* now = row(name);
        const QPoint top = now->mapTo(scroll->viewport(), QPoint(0, 0));
        if (top.y() < 0 || top.y() + now->height() > scroll->viewport()->height()) return name + " is out of view";
        return "";
    };
    // Entry 45 is flipped twice, off and then on, so both directions are checked. Entry 30's file
    // must afterwards hold Hidden=true.
    EXPECT_EQ(flip("Entry 45"), "");
    EXPECT_EQ(flip("Entry 45"), "");
    EXPECT_EQ(flip("Entry 30"), "");
    EXPECT_NE(readFile(dir / "autostart/entry30.desktop").find("\nHidden=true\n"), std::string::npos);
}
