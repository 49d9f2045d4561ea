/*
 * Tests the settings window and its helper row at three levels: a HelperToggle fed HelperRow
 * values by hand, a SettingsView over an in-memory preference store, and a whole PlenwickApp wired
 * to a HelperController whose login item, helper processes and job queue belong to the test. Work
 * the controller queues on the ManualExecutor runs only when a test calls settle(), which drains
 * that queue and Qt's events in turns. So each assertion sees the row either before or after that
 * step, as the test chooses. The helper tests point XDG_CONFIG_HOME at a temporary folder before
 * any controller exists, so the autostart entry lands there and is checked by path. Further tests
 * cover the Settings command, one window per identifier, closing with Ctrl+W or Escape, and Quit
 * closing every window.
 */
#include "app/StateFixture.h"
#include "app/AppEnvironment.h"
#include "app/Preferences.h"

#include "app/HelperController.h"
#include "common/FakeHelperProcesses.h"
#include "common/TestSupport.h"
#include "mainprogram/AppCommands.h"
#include "mainprogram/MainWindow.h"
#include "mainprogram/PlenwickApp.h"
#include "mainprogram/SettingsHelperLink.h"
#include "mainprogram/SettingsView.h"
#include "mainprogram/StartupItemsWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace plenwick::test {
namespace {

// Builds an environment whose two executors are ManualExecutors, so nothing queued on them runs
// unless a test drains them, with fixed volumes and the preference store the caller passes in, so
// the test can read back what the window wrote.
AppEnvironment settingsEnvironment(std::shared_ptr<MemoryPreferences> preferences) {
    AppEnvironment env;
    env.userInitiated = std::make_shared<ManualExecutor>();
    env.utility = std::make_shared<ManualExecutor>();
    env.volumeSource = std::make_shared<FixedVolumes>();
    env.preferences = std::move(preferences);
    return env;
}


// A login item whose status and failure the test sets.
class ScriptedLoginItem final : public AutostartService {
public:
    // Shared between the test and the login item, so a test can change the status or arm a failure
    // after the item has been handed to the controller.
    struct Script {
        LoginItemStatus status = LoginItemStatus::notRegistered;
        // When set, the next registerItem throws a LoginItemError with this text and leaves the
        // status as it was.
        std::optional<std::string> failure;
    };
    explicit ScriptedLoginItem(std::shared_ptr<Script> script) : script_(std::move(script)) {}
    LoginItemStatus status() const override { return script_->status; }
    void registerItem() override {
        if (script_->failure) throw LoginItemError(*script_->failure);
        script_->status = LoginItemStatus::enabled;
    }
    // Unregistering ignores failure, so it always succeeds and always leaves the item not
    // registered.
    void unregisterItem() override { script_->status = LoginItemStatus::notRegistered; }

private:
    std::shared_ptr<Script> script_;
};

// The program with a helper controller of the test's own over a temporary
// $XDG_CONFIG_HOME, its copies started and stopped by hand.
class SettingsHelperTest : public ::testing::Test {
protected:
    // XDG_CONFIG_HOME points at the temporary config folder before any controller is made. An
    // executable shell script is written as the helper program, so registering it has an existing
    // program to point at. One test later deletes it to make registering fail.
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        helperProgram = bundle.path() + "/PlenwickHelper";
        writeFile(helperProgram, "#!/bin/sh\n");
        ::chmod(helperProgram.c_str(), 0755);
    }
    // The program goes before the controller it was given a raw pointer to, so its window never
    // outlives the controller.
    void TearDown() override {
        program.reset();
        helper.reset();
        ::unsetenv("XDG_CONFIG_HOME");
    }
    // A start that never shows is given up only after an hour here.
    void makeHelper(std::unique_ptr<AutostartService> service) {
        // The controller shares the test's process log and job queue, and settle() drains whatever
        // the new controller queued, so the row starts from a settled state.
        helper = std::make_unique<HelperController>(std::move(service), std::make_unique<FakeHelperProcesses>(processes),
                                                    jobs, std::chrono::hours(1));
        settle();
    }
    // Each call makes a fresh program with its own empty preferences and hands it the test's
    // controller. Its tray check reads trayAvailable on every call. The settings window is opened
    // by its identifier. The returned reference lives only as long as program.
    SettingsView& openSettings() {
        program = std::make_unique<PlenwickApp>([] { return settingsEnvironment(std::make_shared<MemoryPreferences>()); });
        program->setHelperController(helper.get());
        program->setSystemTrayAvailable([this] { return trayAvailable; });
        program->openWindow(QStringLiteral("settings"));
        settle();
        return *program->settingsWindow();
    }
    // Four rounds of draining jobs and then Qt events. Work started in one round, such as an event
    // posted by a job that queues a further job, can finish in a later round, up to four such
    // links deep.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            jobs->runAll();
            QCoreApplication::processEvents();
        }
    }
    // The autostart entry for the helper's bundle identifier under the temporary config folder;
    // tests check it exists without following links.
    std::string entry() const { return config.path() + "/autostart/tarnwell.Plenwick.Helper.desktop"; }

    // Read through the lambda given in openSettings, so changing it mid-test changes what the
    // program sees at its next check.
    bool trayAvailable = true; // what the desktop says of its system tray
    TempFolder config, bundle;
    std::string helperProgram;
    // One queue shared by the controller and settle(); nothing the controller puts on it runs
    // until settle() drains it.
    std::shared_ptr<ManualExecutor> jobs = std::make_shared<ManualExecutor>();
    // Shared with the fake processes: tests write running and read launches and terminated from
    // it.
    std::shared_ptr<FakeHelperProcesses::Log> processes = std::make_shared<FakeHelperProcesses::Log>();
    std::unique_ptr<HelperController> helper;
    std::unique_ptr<PlenwickApp> program;
};

// The four-argument form leaves the fifth member, which startingRow sets to true, at its default.
HelperRow helperRow(bool on, bool notRunning = false, std::optional<QString> error = std::nullopt,
                    bool noSystemTray = false) {
    return HelperRow{on, notRunning, std::move(error), noSystemTray};
}
// The row after a start was asked for and before any running copy has been found.
HelperRow startingRow() { return HelperRow{true, false, std::nullopt, false, true}; }

TEST(HelperToggle, ShowsOneNoteAtATimeAndMovesOnlyWithItsState) {
    HelperToggle row;
    row.show();
    // The toggle stays disabled until setRow gives it a first state. After that, each note line
    // shows only while its own field calls for it.
    EXPECT_FALSE(row.isEnabled()) << "nothing to show before the first state";
    EXPECT_EQ(row.toggle()->text(), "Show Plenwick Helper in the system tray");

    // Registered but quit: on, with the not-running line and its button.
    row.setRow(helperRow(true, true));
    EXPECT_TRUE(row.isEnabled());
    EXPECT_TRUE(row.toggle()->isChecked());
    EXPECT_TRUE(row.notRunningLine()->isVisible());
    EXPECT_FALSE(row.errorLine()->isVisible());
    EXPECT_TRUE(row.notRunningLine()->findChild<QLabel*>(QStringLiteral("not-running")));
    // Clicking Start is only observed through startRequested here; the row is changed by the
    // setRow calls that follow.
    QSignalSpy start(&row, &HelperToggle::startRequested);
    row.startButton()->click();
    EXPECT_EQ(start.count(), 1);
    row.setRow(helperRow(true));
    EXPECT_FALSE(row.notRunningLine()->isVisible()) << "gone once it runs";
    EXPECT_FALSE(row.noTrayLine()->isVisible());
    row.setRow(helperRow(true, false, std::nullopt, true));
    EXPECT_TRUE(row.noTrayLine()->isVisible()) << "no tray to show it in: said where it was turned on";
    EXPECT_EQ(row.noTrayLine()->text(), HelperToggle::noTrayText);

    // Not registered, with a failure: the switch off and the red line.
    row.setRow(helperRow(false, false, QStringLiteral("Couldn’t write the autostart entry.")));
    EXPECT_FALSE(row.toggle()->isChecked());
    EXPECT_FALSE(row.notRunningLine()->isVisible());
    EXPECT_TRUE(row.errorLine()->isVisible());
    EXPECT_EQ(row.errorLine()->text(), "Couldn’t write the autostart entry.");

    // Flipping asks, and the switch waits for the answer.
    QSignalSpy switched(&row, &HelperToggle::switched);
    // The click emits switched with the asked-for value true, yet the box stays unchecked until a
    // row with on set arrives, so the switch moves only with the state.
    row.toggle()->click();
    ASSERT_EQ(switched.count(), 1);
    EXPECT_TRUE(switched.at(0).at(0).toBool());
    EXPECT_FALSE(row.toggle()->isChecked());
    row.setRow(helperRow(true));
    EXPECT_TRUE(row.toggle()->isChecked());
    EXPECT_FALSE(row.errorLine()->isVisible());
}

TEST(SettingsView, TheLeftoversSwitchIsTheStoredPreferenceOnByDefault) {
    MemoryPreferences preferences;
    SettingsView view(preferences);
    QSignalSpy appeared(&view, &SettingsView::appeared);
    view.show();
    // appeared is emitted on each show; the count reaches 2 after hide and show below.
    EXPECT_EQ(appeared.count(), 1) << "the helper's state is read when the window appears";
    // The window is 480 wide and exactly as tall as its layout needs at that width, so extra note
    // lines make it taller.
    EXPECT_EQ(view.width(), 480);
    EXPECT_EQ(view.height(), view.layout()->totalHeightForWidth(480));
    const int withoutNotes = view.height();
    view.helperToggle()->setRow(HelperRow{true, true, QStringLiteral("Failed.")});
    // The new height is read only after posted events have been delivered.
    QApplication::sendPostedEvents();
    EXPECT_GT(view.height(), withoutNotes) << "the window grows with the row's notes";
    EXPECT_EQ(view.offerLeftovers()->text(), "Offer to find leftovers when an app is collected or trashed");
    EXPECT_TRUE(view.offerLeftovers()->isChecked()) << "no value stored yet";

    // Clicking writes false under offerLeftoversOnCollect at once.
    view.offerLeftovers()->click();
    EXPECT_EQ(preferences.value(QStringLiteral("offerLeftoversOnCollect"), {}), QVariant(false));

    // Changed elsewhere while hidden: shown as stored when the window comes back.
    view.hide();
    // A value written while the window is hidden is picked up on the next show.
    preferences.setValue(QStringLiteral("offerLeftoversOnCollect"), true);
    view.show();
    EXPECT_TRUE(view.offerLeftovers()->isChecked());
    EXPECT_EQ(appeared.count(), 2);

    QStringList texts;
    for (const QLabel* label : view.findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains("System Tray Helper"));
    EXPECT_TRUE(texts.contains("Uninstalling"));
    EXPECT_TRUE(texts.contains(SettingsView::helperFooter));
    // Where Linux apps keep what is left of them; no text names a Library.
    EXPECT_TRUE(texts.contains(SettingsView::offerLeftoversFooter));
    for (const QString& text : texts) EXPECT_FALSE(text.contains("Library")) << text.toStdString();

    // The switch reads the store as the state does.
    const std::vector<std::pair<QVariant, bool>> stored{
        {QStringLiteral("False"), false}, {QStringLiteral("0"), true}, {QStringLiteral(""), true}, {QVariant(), true}};
    // Each value is written while the window is hidden and checked after the next show. The string
    // False reads as off, while the string 0, an empty string and an empty QVariant all read as
    // on.
    for (const auto& [value, on] : stored) {
        view.hide();
        preferences.setValue(QStringLiteral("offerLeftoversOnCollect"), value);
        view.show();
        EXPECT_EQ(view.offerLeftovers()->isChecked(), on) << value.toString().toStdString();
    }
}

TEST_F(SettingsHelperTest, TheRowShowsTheControllerAndAsksItForChanges) {
    // A real autostart login item pointing at the script from SetUp, so toggling writes and
    // removes a desktop entry under the temporary config folder.
    makeHelper(std::make_unique<AutostartLoginItem>(HelperController::bundleIdentifier, "Plenwick Helper", helperProgram));
    HelperToggle& row = *openSettings().helperToggle();
    EXPECT_TRUE(row.isEnabled());
    // Starting state: off, with no note of any kind.
    EXPECT_EQ(row.row(), helperRow(false));

    // On: the entry is written and the helper started at once; until its copy shows the
    // row says it is starting, not that it is not running.
    row.toggle()->click();
    EXPECT_TRUE(existsNoFollow(entry()));
    EXPECT_EQ(row.row(), startingRow());
    EXPECT_TRUE(row.startingLine()->isVisible());
    EXPECT_EQ(row.startingLine()->text(), "Starting…");
    EXPECT_FALSE(row.notRunningLine()->isVisible());
    // The copy that shows up ends it.
    settle();
    // Exactly one launch, and the row settles on plain on.
    EXPECT_EQ(processes->launches, 1);
    EXPECT_EQ(row.row(), helperRow(true));
    EXPECT_FALSE(row.startingLine()->isVisible());

    // Where the desktop has no system tray, the row says so when it is next shown.
    trayAvailable = false;
    program->settingsWindow()->hide();
    program->settingsWindow()->show();
    settle();
    EXPECT_EQ(row.row(), helperRow(true, false, std::nullopt, true));
    EXPECT_TRUE(row.noTrayLine()->isVisible());
    // A tray that appears while the window shows: the note goes.
    trayAvailable = true;
    // Waits up to two tray-check intervals, so a periodic check must run while the window is
    // visible to clear the note.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !row.noTrayLine()->isVisible(); }, 2 * kTrayCheckInterval.count()));
    EXPECT_EQ(row.row(), helperRow(true));

    // The helper quit while the window was hidden: it says so when it comes back, and
    // Start starts it.
    program->settingsWindow()->hide();
    // With no running copy recorded, the next show reports the helper as not running.
    processes->running.clear();
    program->settingsWindow()->show();
    settle();
    EXPECT_EQ(row.row(), helperRow(true, true));
    EXPECT_TRUE(row.notRunningLine()->isVisible());
    row.startButton()->click();
    EXPECT_EQ(row.row(), startingRow());
    settle();
    // Start made a second launch, and the row returns to plain on.
    EXPECT_EQ(processes->launches, 2);
    EXPECT_EQ(row.row(), helperRow(true)) << "the started copy is found";

    // Off: the entry goes and every running copy is asked to quit.
    processes->running = {77};
    row.toggle()->click();
    settle();
    EXPECT_FALSE(existsNoFollow(entry()));
    EXPECT_EQ(processes->terminated, std::vector<int>{77});
    EXPECT_FALSE(row.toggle()->isChecked());

    // A program that cannot be registered: the switch stays off and the failure shows.
    ::unlink(helperProgram.c_str());
    helper->refresh();
    row.toggle()->click();
    settle();
    EXPECT_FALSE(row.toggle()->isChecked());
    ASSERT_TRUE(row.row().error.has_value());
    EXPECT_TRUE(row.errorLine()->isVisible());
    EXPECT_TRUE(row.row().error->contains(QStringLiteral("PlenwickHelper"))) << row.row().error->toStdString();
}

TEST_F(SettingsHelperTest, ASessionRefusingTheLoginItemLeavesTheSwitchOffWithItsReason) {
    auto script = std::make_shared<ScriptedLoginItem::Script>();
    // The scripted item starts out not registered and with no failure.
    makeHelper(std::make_unique<ScriptedLoginItem>(script));
    HelperToggle& row = *openSettings().helperToggle();
    row.toggle()->click();
    EXPECT_EQ(row.row(), startingRow());
    settle();
    EXPECT_EQ(row.row(), helperRow(true)) << "started at once";

    // A status changed behind the controller is seen only after refresh(), which updates the row
    // at once, with no settle() needed.
    script->status = LoginItemStatus::notRegistered;
    helper->refresh();
    EXPECT_EQ(row.row(), helperRow(false));
    // With the failure armed, the click's registerItem throws. The switch stays off and the row
    // carries the thrown text as its error.
    script->failure = "The session refused the login item.";
    row.toggle()->click();
    settle();
    EXPECT_EQ(row.row(), helperRow(false, false, QStringLiteral("The session refused the login item.")));

    // The window goes first; the controller's later changes reach nothing.
    program.reset();
    script->failure.reset();
    helper->setEnabled(true);
    settle();
}

TEST_F(SettingsHelperTest, SettingsAndStartupItemsCloseWithCtrlWAndEscape) {
    makeHelper(std::make_unique<AutostartLoginItem>(HelperController::bundleIdentifier, "Plenwick Helper", helperProgram));
    openSettings();
    // For both windows and both keys, the test opens the window by its identifier, makes it
    // active, presses the key, and after settling expects the window either gone or hidden.
    for (const QString& identifier : {QStringLiteral("settings"), QStringLiteral("startup-items")}) {
        for (const auto& [key, modifiers] : {std::pair{Qt::Key_W, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                             std::pair{Qt::Key_Escape, Qt::KeyboardModifiers(Qt::NoModifier)}}) {
            program->openWindow(identifier);
            settle();
            // The settings window is cast to QWidget so both branches of the conditional have one
            // type.
            QWidget* window = identifier == QStringLiteral("settings") ? static_cast<QWidget*>(program->settingsWindow())
                                                                       : program->startupItemsWindow();
            ASSERT_TRUE(window && window->isVisible()) << identifier.toStdString();
            // The window is made active first, so shortcuts bound to it receive the key.
            QApplication::setActiveWindow(window);
            QTest::keyClick(window, key, modifiers);
            settle();
            const QWidget* after = identifier == QStringLiteral("settings")
                                       ? static_cast<QWidget*>(program->settingsWindow())
                                       : program->startupItemsWindow();
            // Either outcome passes: the window may be deleted on close or only hidden.
            EXPECT_TRUE(!after || !after->isVisible()) << identifier.toStdString() << " " << key;
        }
    }
}

// A helper controller over a temporary $XDG_CONFIG_HOME whose helper is no login item.
struct UnregisteredHelper {
    // Clears the variable that the member initialiser below set.
    ~UnregisteredHelper() { ::unsetenv("XDG_CONFIG_HOME"); }
    // Members are built in the order written: this folder, then the variable pointing at it, then
    // the controller, whose helper program path in this folder is never written.
    TempFolder config;
    // Set before the controller first looks for its entry.
    int configured = ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    HelperController helper{std::make_unique<AutostartLoginItem>(HelperController::bundleIdentifier, "Plenwick Helper",
                                                                 config.path() + "/PlenwickHelper"),
                            std::make_unique<FakeHelperProcesses>(std::make_shared<FakeHelperProcesses::Log>()),
                            std::make_shared<ManualExecutor>()};
};

TEST(SettingsScene, TheCommandOpensOneSettingsWindow) {
    auto preferences = std::make_shared<MemoryPreferences>();
    // Stored as false, so an unchecked box shows the window read the program's own store and not a
    // default.
    preferences->setValue(QStringLiteral("offerLeftoversOnCollect"), false);
    UnregisteredHelper unregistered;
    HelperController& helper = unregistered.helper;
    PlenwickApp program([preferences] { return settingsEnvironment(preferences); });
    program.setHelperController(&helper);
    // No settings window exists before one is asked for.
    EXPECT_FALSE(program.settingsWindow());

    QAction* command = program.mainWindow().commands()->settings();
    EXPECT_EQ(command->text(), "Settings…");
    EXPECT_EQ(command->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    EXPECT_EQ(command->menuRole(), QAction::PreferencesRole);
    command->trigger();
    SettingsView* window = program.settingsWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->objectName(), "settings");
    EXPECT_FALSE(window->offerLeftovers()->isChecked()) << "the program's own store";

    program.openWindow(QStringLiteral("settings"));
    // Opening by identifier again returns the same window.
    EXPECT_EQ(program.settingsWindow(), window) << "brought forward, not made twice";

    window->close();
    // Closing deletes the window later; once deferred deletes are delivered, settingsWindow
    // reports none.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(program.settingsWindow());
}

TEST(ProgramQuit, QuitFromAnyWindowEndsTheProgramWithAllItsWindows) {
    UnregisteredHelper unregistered;
    HelperController& helper = unregistered.helper;
    PlenwickApp program([] { return settingsEnvironment(std::make_shared<MemoryPreferences>()); });
    program.setHelperController(&helper);
    int ended = 0;
    // setEndProcess replaces ending the process with a counter, so the test runs on after Quit and
    // can inspect the windows.
    program.setEndProcess([&ended] { ++ended; });
    program.showMainWindow();
    program.openWindow(QStringLiteral("startup-items"));
    program.openWindow(QStringLiteral("settings"));
    // QPointers turn null when their window is deleted, so they show which windows Quit destroyed.
    QPointer<QWidget> settings(program.settingsWindow());
    QPointer<QWidget> startup(program.startupItemsWindow());
    ASSERT_TRUE(settings && startup);

    QAction* quit = program.mainWindow().commands()->quit();
    EXPECT_EQ(quit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    // Pressed in the settings window, which is in front.
    QApplication::setActiveWindow(settings);
    // The shortcut belongs to the main window's commands, yet it is pressed in the settings window
    // and still quits.
    QTest::keySequence(settings, QKeySequence(QStringLiteral("Ctrl+Q")));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ended, 1) << "the event loop is told to end";
    EXPECT_TRUE(settings.isNull()) << "the settings window is closed";
    EXPECT_TRUE(startup.isNull()) << "the startup-items window is closed";
    EXPECT_FALSE(program.mainWindow().isVisible());
}

} // namespace
} // namespace plenwick::test
