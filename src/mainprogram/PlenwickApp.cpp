/*
 * Ties together the program's lifetimes. The application state and the main window are built on
 * first request. The settings and startup-items windows are made on demand, delete themselves when
 * closed and are rebuilt on the next request. Session-bus activation turns a second launch into
 * showing the main window or scanning a folder. claimOrHandOff runs before the event loop, quit
 * closes the windows and ends the loop, and exitProcess then ends the process without destructors.
 */
#include "mainprogram/PlenwickApp.h"

#include "outline/OutlineAccessible.h"

#include "app/AppEnvironment.h"
#include "app/AppState.h"
#include "app/HelperController.h"
#include "app/Preferences.h"
#include "app/StartupItemsServices.h"
#include "base/PathNames.h"
#include "mainprogram/AppCommands.h"
#include "mainprogram/MainWindow.h"
#include "mainprogram/SettingsHelperLink.h"
#include "mainprogram/SettingsView.h"
#include "mainprogram/StartupItemsWindow.h"
#include "platform/AppActivation.h"
#include "runtime/GuiThread.h"
#include "shell/WindowForward.h"
#include "shell/WindowPlacement.h"

#include <QAction>
#include <QCoreApplication>
#include <QSystemTrayIcon>

#include <unistd.h>

#include <algorithm>
#include <cstdio>


namespace plenwick {

// endProcess_ ends the Qt event loop unless setEndProcess replaces it.
PlenwickApp::PlenwickApp(std::function<AppEnvironment()> makeEnvironment)
    : makeEnvironment_(std::move(makeEnvironment)), endProcess_([] { QCoreApplication::quit(); }) {
    // Assistive technologies read the outline's flat table as the tree it shows.
    installOutlineAccessibility();
}

// The QPointers are null once a delete-on-close window has gone, so only windows still open are
// closed; the loop is ended after every close.
void PlenwickApp::quit() {
    if (startupItems_) startupItems_->close();
    if (settings_) settings_->close();
    if (window_) window_->close();
    if (endProcess_) endProcess_();
}

void PlenwickApp::exitProcess(int status) {
    // A single deadline is shared by all waits, so together they take about exitPatience. If the
    // first wait uses 400 ms, the next gets at most 100 ms, and every wait after the deadline is
    // given 0.
    const auto deadline = std::chrono::steady_clock::now() + exitPatience;
    activation_.reset();
    if (state_) {
        state_->cancelScan();
        // A move to the Trash under way may finish; nothing waits for what can't.
        const Executors executors = state_->executors();
        // startupExecutor_ is null unless the startup-items window was opened at some point, hence
        // the skip.
        for (Executor* executor : {&executors.userInitiated, &executors.utility, startupExecutor_.get()}) {
            if (!executor) continue;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            executor->waitForDone(std::max(left, std::chrono::milliseconds(0)));
        }
        state_->preferences().save();
    }
    // _exit bypasses the stdio flush that exit performs, so buffered output is flushed here first.
    std::fflush(nullptr);
    ::_exit(status);
}

PlenwickApp::~PlenwickApp() {
    activation_.reset();
    // The window goes first: nothing may observe the state while it winds down. The
    // state then stops its scan and its pools wait for their workers.
    delete startupItems_.data();
    delete settings_.data();
    window_.reset();
    state_.reset();
}

AppState& PlenwickApp::appState() {
    assertGuiThread();
    // The environment factory runs once, on the GUI thread, on the first call.
    if (!state_) state_ = std::make_unique<AppState>(makeEnvironment_());
    return *state_;
}

MainWindow& PlenwickApp::mainWindow() {
    if (!window_) {
        // Building the window builds the state too. Its commands route opening a window and
        // quitting back to this object.
        window_ = std::make_unique<MainWindow>(appState());
        window_->commands()->setOpenWindow([this](const QString& identifier) { openWindow(identifier); });
        window_->commands()->setQuit([this] { quit(); });
    }
    return *window_;
}

void PlenwickApp::showMainWindow() {
    // Placement happens only on the first show; later calls only bring the window forward.
    if (!mainWindowPlaced_) {
        placeNewWindow(mainWindow(), nullptr);
        mainWindowPlaced_ = true;
    }
    bringWindowForward(mainWindow());
}

const QWidget* PlenwickApp::shownMainWindow() const {
    return window_ && window_->isVisible() ? window_.get() : nullptr;
}

StartupItemsWindow* PlenwickApp::startupItemsWindow() const { return startupItems_.data(); }

SettingsView* PlenwickApp::settingsWindow() const { return settings_.data(); }

// A controller given through setHelperController takes precedence over the shared one.
HelperController& PlenwickApp::helperController() { return helper_ ? *helper_ : HelperController::shared(); }

void PlenwickApp::openWindow(const QString& identifier) {
    if (identifier == QStringLiteral("settings")) {
        openSettings();
        return;
    }
    if (identifier != QStringLiteral("startup-items")) return;
    if (!startupItems_) {
        // The two-thread pool is made once and outlives the window, so a reopened window reuses it
        // and exitProcess can wait on it.
        if (!startupExecutor_) startupExecutor_ = std::make_shared<ThreadPoolExecutor>(2);
        startupItems_ = new StartupItemsWindow(standardStartupItemsEnvironment(startupExecutor_));
        startupItems_->setAttribute(Qt::WA_DeleteOnClose);
        // Quit also from this window while the main window is closed.
        startupItems_->addAction(mainWindow().commands()->quit());
        // The window is placed over the main window only while that is visible; otherwise no
        // parent is given for placement.
        placeNewWindow(*startupItems_, shownMainWindow());
    }
    bringWindowForward(*startupItems_);
}

void PlenwickApp::openSettings() {
    if (!settings_) {
        settings_ = new SettingsView(appState().preferences());
        settings_->setAttribute(Qt::WA_DeleteOnClose);
        // The stored check is copied, so it stays for the next settings window; without one, Qt's
        // system-tray check is used.
        std::function<bool()> trayAvailable = trayAvailable_;
        if (!trayAvailable) trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
        linkHelperRow(*settings_, helperController(), std::move(trayAvailable));
        settings_->addAction(mainWindow().commands()->quit());
        placeNewWindow(*settings_, shownMainWindow());
    }
    bringWindowForward(*settings_);
}

void PlenwickApp::answerActivation() {
    // Repeated calls do nothing while an activation is held.
    if (activation_) return;
    activation_ = std::make_unique<AppActivation>(busName, [this] { showMainWindow(); });
    activation_->setOpen([this](const std::vector<std::string>& paths) {
        showMainWindow();
        // Only the first path of an open request is scanned.
        appState().startScanIfItCan(paths.front());
    });
}

PlenwickApp::Launch PlenwickApp::claimOrHandOff(const std::vector<std::string>& arguments) {
    answerActivation();
    if (activation_->isRegistered()) return Launch::first;
    // The folder travels as an absolute path: the running copy has a working folder
    // of its own.
    std::vector<std::string> folders;
    // Only the first argument is considered. If it is empty or can't be normalized, the list is
    // empty and the running copy is only asked to come forward.
    if (arguments.size() >= 2 && !arguments[1].empty())
        if (std::optional<std::string> folder = normalizePath(arguments[1])) folders.push_back(std::move(*folder));
    switch (handOffToRunningCopy(busName, folders)) {
    case HandOff::delivered: return Launch::handedOff;
    case HandOff::unanswered: return Launch::unanswered;
    case HandOff::notRunning: break;
    }
    // The other copy ended meanwhile (or there is no bus): this one runs, owning the
    // name if it is free now.
    activation_.reset();
    answerActivation();
    return Launch::first;
}

void PlenwickApp::openArguments(const std::vector<std::string>& arguments) {
    // Read the same way as in claimOrHandOff, but the path is passed on as given, not normalized.
    if (arguments.size() < 2 || arguments[1].empty()) return;
    appState().startScanIfItCan(arguments[1]);
}

} // namespace plenwick
