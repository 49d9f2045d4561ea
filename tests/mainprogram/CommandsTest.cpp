/*
 * Tests the main window's commands against an AppState whose queued jobs the test runs by calling
 * runUserJobs and runUtilityJobs, so each step's effect can be checked before background work goes
 * on. The fixture builds the state, shows a MainWindow on it and keeps the window's AppCommands;
 * tests drive them by triggering actions, by typing shortcuts to the window, or by reading
 * commandStates and folderTarget directly. They check the menus' order and shortcuts, which
 * commands are enabled in each phase, navigation by focus and selection, and that an editable text
 * field keeps the keys it uses itself.
 */
#include "app/StateFixture.h"
#include "app/ScanRun.h"
#include "uninstaller/UninstallSession.h"

#include "mainprogram/AppCommands.h"
#include "mainprogram/CommandRules.h"
#include "mainprogram/MainWindow.h"
#include "results/ResultsView.h"
#include "results/RootView.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>

namespace plenwick::test {
namespace {

using Kind = AppState::Phase::Kind;

class CommandsTest : public StateTest {
protected:
    void SetUp() override {
        makeState();
        // The window is built on the state, so it is created only after makeState, and it is made
        // active so that shortcuts typed by press reach it.
        window = std::make_unique<MainWindow>(*state);
        window->show();
        QApplication::setActiveWindow(window.get());
        commands = window->commands();
    }
    void TearDown() override {
        // The window is destroyed before StateTest::TearDown, while the state it was built on
        // still exists.
        window.reset();
        StateTest::TearDown();
    }
    void scanToResults() {
        // Three files totalling 6000 bytes; the scan reaches results only once the user jobs and
        // then the utility jobs have been run by hand.
        path = makeTree({{"a/one.txt", 3000}, {"a/b/two.txt", 2000}, {"c/three.dat", 1000}});
        state->startScan(path);
        runUserJobs();
        runUtilityJobs();
        // An ASSERT in a helper returns only from the helper, so a test calling it goes on even
        // after this fails.
        ASSERT_EQ(state->phase().kind(), Kind::results);
    }
    // Walks from the root through the named children; an empty list gives the root itself.
    NodeRef node(std::initializer_list<const char*> names) const {
        NodeRef n = state->root();
        for (const char* name : names) n = child(n, name);
        return n;
    }
    void press(const char* keys) {
        QTest::keySequence(window.get(), QKeySequence(QString::fromLatin1(keys), QKeySequence::PortableText));
    }

    std::string path;
    std::unique_ptr<MainWindow> window;
    AppCommands* commands = nullptr;
};

TEST_F(CommandsTest, MenusHoldTheirItemsInOrderWithShortcuts) {
    auto titles = [](QMenu* menu) {
        QStringList list;
        // Separators are shown as "-", or in brackets when they carry a section title, so the list
        // records both the order and the headings.
        for (QAction* a : menu->actions()) list << (a->isSeparator() ? (a->text().isEmpty() ? "-" : "[" + a->text() + "]") : a->text());
        return list;
    };
    EXPECT_EQ(titles(commands->fileMenu()),
              QStringList({"Scan Folder…", "Rescan", "Rescan This Folder", "-", "Show Disks", "Back to Results", "-",
                           "Uninstall App…", "Startup Items", "-", "Settings…", "Quit"}));
    EXPECT_EQ(titles(commands->goMenu()), QStringList({"Enclosing Folder", "Back", "Forward", "Zoom Into Selection", "-",
                                                       "Preview", "Reveal in File Manager", "Add to Collector",
                                                       "Move to Trash…"}));
    EXPECT_EQ(titles(commands->viewMenu()),
              QStringList({"Hide Sidebar", "Hide Inspector", "[Visualization]", "Sunburst", "Treemap", "-", "[Colors]",
                           "By Folder", "By Kind", "By Extension", "-"}));
    EXPECT_EQ(commands->scanFolder()->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(commands->showDisks()->shortcut(), QKeySequence("Ctrl+Shift+D"));
    EXPECT_EQ(commands->reveal()->shortcut(), QKeySequence("Ctrl+Alt+R"));
    // Back to Results has no shortcut at all.
    EXPECT_TRUE(commands->backToResults()->shortcut().isEmpty());
    EXPECT_EQ(commands->uninstallApp()->shortcut(), QKeySequence("Ctrl+Shift+U"));
    EXPECT_EQ(commands->rescanFolder()->shortcut(), QKeySequence("Ctrl+Shift+R"));
    EXPECT_EQ(commands->addToCollector()->shortcut(), QKeySequence("Ctrl+Backspace"));
    EXPECT_EQ(commands->moveToTrash()->shortcut(), QKeySequence("Ctrl+Shift+Backspace"));
}

TEST_F(CommandsTest, UninstallAppAsksForAnAppAndHandsItToTheState) {
    EXPECT_TRUE(commands->uninstallApp()->isEnabled());
    std::optional<std::string> answer;
    int asked = 0;
    // The chooser replaces the dialog: it counts its calls, checks that it is given the window as
    // parent and returns `answer`, where nullopt stands for a cancelled choice.
    commands->setAppChooser([&](QWidget* parent) {
        ++asked;
        EXPECT_EQ(parent, window.get());
        return answer;
    });
    // Both the shortcut and trigger() go through the chooser; with nullopt nothing is read and no
    // error or session follows.
    press("Ctrl+Shift+U"); // cancelled: nothing
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(state->lastError());
    EXPECT_FALSE(state->uninstallSession());

    // A folder holding only a text file is not an app; it is read in a user job, so the error
    // shows only after runUserJobs.
    answer = makeTree({{"Notes/readme.txt", 1}}) + "/Notes";
    commands->uninstallApp()->trigger();
    runUserJobs(); // the app is read in the background
    EXPECT_EQ(state->lastError(), "“Notes” isn’t an app Plenwick can read.");
    EXPECT_EQ(state->lastErrorTitle(), "Can’t Uninstall");
}

TEST_F(CommandsTest, AtLaunchOnlyTheAlwaysCommandsAreEnabled) {
    // commandStates is computed from the state alone; its flags are checked alongside the actions'
    // enabled state.
    const CommandStates s = commandStates(*state);
    EXPECT_TRUE(s.scanFolder);
    EXPECT_FALSE(s.rescan);
    EXPECT_FALSE(s.showDisks);
    EXPECT_FALSE(s.backToResults);
    EXPECT_FALSE(s.enclosingFolder || s.back || s.forward || s.zoomIntoSelection || s.quickLook || s.reveal);
    EXPECT_FALSE(s.toggleInspector);
    EXPECT_TRUE(commands->scanFolder()->isEnabled());
    EXPECT_FALSE(commands->rescan()->isEnabled());
    EXPECT_FALSE(commands->quickLook()->isEnabled());
    // The visualization pickers are enabled even before any results exist.
    for (QAction* a : commands->visualizations()->actions()) EXPECT_TRUE(a->isEnabled());
}

TEST_F(CommandsTest, WhileScanningRescanIsOffAndShowDisksLeavesTheScan) {
    // No jobs are run, so the phase stays scanning; Show Disks then goes home, ends the scan task
    // and removes the progress screen.
    state->startScan(makeTree({{"f.txt", 1}}));
    EXPECT_FALSE(commands->rescan()->isEnabled());
    EXPECT_TRUE(commands->showDisks()->isEnabled());
    press("Ctrl+Shift+D");
    EXPECT_EQ(state->phase().kind(), Kind::home);
    EXPECT_FALSE(state->scanRun().session().hasTask());
    EXPECT_EQ(window->rootView()->progressScreen(), nullptr);
}

TEST_F(CommandsTest, AfterAFailureRescanScansTheTargetAgain) {
    // A path that does not exist, under an empty tree, so the first user job fails the scan.
    const std::string missing = makeTree({}) + "/gone";
    state->startScan(missing);
    runUserJobs();
    ASSERT_EQ(state->phase().kind(), Kind::failed);
    EXPECT_TRUE(commands->rescan()->isEnabled());
    EXPECT_FALSE(commands->backToResults()->isEnabled());
    press("Ctrl+R");
    EXPECT_EQ(state->phase().kind(), Kind::scanning);
    // Rescan scans the failed target again, in its normalized form.
    EXPECT_EQ(state->scanTarget(), AppState::normalizedPath(missing));
}

TEST_F(CommandsTest, AfterShowDisksTheResultsWaitAndGoCommandsRest) {
    scanToResults();
    // Navigating into a before leaving gives a history, so Back is enabled again once the results
    // return.
    state->navigate(node({"a"}));
    press("Ctrl+Shift+D");
    ASSERT_EQ(state->phase().kind(), Kind::home);
    EXPECT_TRUE(commands->backToResults()->isEnabled());
    EXPECT_TRUE(commands->rescan()->isEnabled());
    EXPECT_FALSE(commands->enclosingFolder()->isEnabled());
    EXPECT_FALSE(commands->back()->isEnabled());
    EXPECT_FALSE(commands->toggleInspector()->isEnabled());
    commands->backToResults()->trigger();
    EXPECT_EQ(state->phase().kind(), Kind::results);
    EXPECT_TRUE(commands->back()->isEnabled());
}

TEST_F(CommandsTest, GoCommandsFollowFocusAndSelection) {
    scanToResults();
    EXPECT_FALSE(commands->enclosingFolder()->isEnabled());
    EXPECT_FALSE(commands->zoomIntoSelection()->isEnabled());

    // The root selected: it zooms, but it has no parent.
    state->select(state->root());
    EXPECT_TRUE(commands->zoomIntoSelection()->isEnabled());
    EXPECT_TRUE(commands->quickLook()->isEnabled());

    // A file selected: no zoom.
    state->select(node({"a", "one.txt"}));
    EXPECT_FALSE(commands->zoomIntoSelection()->isEnabled());

    state->select(node({"a", "b"}));
    // Ctrl+Down zooms into the selection and Ctrl+Up goes to the enclosing folder; Ctrl+[ and
    // Ctrl+] move back and forward. Trace: root to a/b (Back on, Forward off), up to a, back to
    // a/b (Forward on), forward to a.
    press("Ctrl+Down");
    EXPECT_EQ(state->focus(), node({"a", "b"}));
    EXPECT_TRUE(commands->enclosingFolder()->isEnabled());
    EXPECT_TRUE(commands->back()->isEnabled());
    EXPECT_FALSE(commands->forward()->isEnabled());
    press("Ctrl+Up");
    EXPECT_EQ(state->focus(), node({"a"}));
    press("Ctrl+[");
    EXPECT_EQ(state->focus(), node({"a", "b"}));
    EXPECT_TRUE(commands->forward()->isEnabled());
    press("Ctrl+]");
    EXPECT_EQ(state->focus(), node({"a"}));
}

TEST_F(CommandsTest, QuickLookAlwaysSetsThePreviewItem) {
    scanToResults();
    state->select(node({"c", "three.dat"}));
    // Ctrl+Y sets the preview item rather than toggling it.
    press("Ctrl+Y");
    EXPECT_EQ(state->quickLookURL(), node({"c", "three.dat"})->url());
    press("Ctrl+Y");
    EXPECT_EQ(state->quickLookURL(), node({"c", "three.dat"})->url()) << "a second press does not clear";
}

TEST_F(CommandsTest, EditableTextKeepsItsMeaningOfTheArrowShortcuts) {
    scanToResults();
    state->navigate(node({"a", "b"}));
    state->select(node({"a"}));
    // A field in the toolbar takes keyboard focus; "search words" has 12 characters and its cursor
    // starts at 6, so Ctrl+Up moving it to 0 and Ctrl+Down to 12 shows that the field, not the
    // command, took those keys.
    auto* field = new QLineEdit(window->toolbar());
    window->toolbar()->addWidget(field);
    field->setText("search words");
    field->setCursorPosition(6);
    field->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), field);

    press("Ctrl+Up");
    EXPECT_EQ(field->cursorPosition(), 0);
    EXPECT_EQ(state->focus(), node({"a", "b"})) << "the focus did not move";
    press("Ctrl+Down");
    EXPECT_EQ(field->cursorPosition(), 12);
    EXPECT_EQ(state->focus(), node({"a", "b"}));
    // Back has no pass-through.
    press("Ctrl+[");
    EXPECT_EQ(state->focus(), state->root());

    // A read-only field does not keep the shortcut.
    field->setReadOnly(true);
    // With the field read-only, Ctrl+Up is the enclosing folder again: a/b goes to a.
    state->navigate(node({"a", "b"}));
    press("Ctrl+Up");
    EXPECT_EQ(state->focus(), node({"a"}));
}

TEST_F(CommandsTest, InspectorItemNamesWhatItDoesAndPickersMarkTheChoice) {
    scanToResults();
    EXPECT_EQ(commands->toggleInspector()->text(), "Hide Inspector");
    press("Ctrl+Alt+I");
    EXPECT_FALSE(state->showInspector());
    EXPECT_EQ(commands->toggleInspector()->text(), "Show Inspector");

    // Index 1 is Treemap, matching the View menu's order, Sunburst then Treemap; among the colors,
    // index 1 is By Kind.
    QAction* treemap = commands->visualizations()->actions().at(1);
    EXPECT_EQ(treemap->text(), "Treemap");
    treemap->trigger();
    EXPECT_EQ(state->visualization(), Visualization::treemap);
    EXPECT_TRUE(treemap->isChecked());
    EXPECT_EQ(commands->colorModes()->actions().size(), 3);
    EXPECT_EQ(commands->visualizations()->actions().size(), 2);
    state->setColorMode(ColorMode::byKind);
    EXPECT_TRUE(commands->colorModes()->actions().at(1)->isChecked());
}

TEST_F(CommandsTest, CollectTrashAndRescanActOnTheSelectionOrTheFocus) {
    scanToResults();
    // The root selected: neither collected nor trashed; the folder target is the root.
    state->select(state->root());
    EXPECT_FALSE(commands->addToCollector()->isEnabled());
    EXPECT_FALSE(commands->moveToTrash()->isEnabled());
    EXPECT_EQ(folderTarget(*state), state->root());

    state->select(node({"a", "one.txt"}));
    press("Ctrl+Backspace");
    ASSERT_EQ(state->collector().size(), 1u);
    EXPECT_EQ(state->collector()[0], node({"a", "one.txt"}));
    // Move to Trash only asks first by setting pendingTrash; clearing it here stands for the
    // confirmation closing, and the window is made active again for the next shortcut.
    press("Ctrl+Shift+Backspace");
    EXPECT_EQ(state->pendingTrash(), node({"a", "one.txt"}));
    state->setPendingTrash({}); // the confirmation closes
    QApplication::processEvents();
    QApplication::setActiveWindow(window.get());

    // A file selected: the rescan targets the focus; a folder selected: that folder.
    state->navigate(node({"a"}));
    state->select(node({"a", "one.txt"}));
    // With a file selected the rescan targets the focus, a; with folder c selected it targets c
    // even though the focus is a.
    EXPECT_EQ(folderTarget(*state), node({"a"}));
    state->select(node({"c"}));
    EXPECT_EQ(folderTarget(*state), node({"c"}));
    press("Ctrl+Shift+R");
    // No jobs are run, so c stays among the refreshing folders, the only one there.
    EXPECT_EQ(state->refreshingFolders().size(), 1u);
    EXPECT_TRUE(state->refreshingFolders().count(node({"c"})));

    // A text field keeps Ctrl+Backspace for itself.
    state->syncCollector({});
    auto* field = new QLineEdit(window->toolbar());
    window->toolbar()->addWidget(field);
    field->setText("two words");
    field->setFocus();
    QApplication::processEvents();
    press("Ctrl+Backspace");
    EXPECT_TRUE(state->collector().empty());
    EXPECT_EQ(field->text(), "");
}

TEST_F(CommandsTest, SidebarItemHidesAndShowsTheOutline) {
    scanToResults();
    EXPECT_TRUE(commands->toggleSidebar()->isEnabled());
    ResultsView* results = window->rootView()->resultsView();
    // The item's text names what it will do next: Show Sidebar while the outline is hidden, Hide
    // Sidebar while it is shown.
    commands->toggleSidebar()->trigger();
    EXPECT_FALSE(results->isSidebarVisible());
    EXPECT_EQ(commands->toggleSidebar()->text(), "Show Sidebar");
    commands->toggleSidebar()->trigger();
    EXPECT_TRUE(results->isSidebarVisible());
    EXPECT_EQ(commands->toggleSidebar()->text(), "Hide Sidebar");
}

} // namespace
} // namespace plenwick::test
