/*
 * Tests the startup-items window the program opens. An unknown identifier opens nothing. The
 * Startup Items command opens one window at 760 by 620 whose model uses the standard folders.
 * Asking again brings back the same window and model, and closing deletes it. A second test checks
 * that Quit is reachable from this window alone, that opening again restores a minimised window
 * and the main window, and that Quit closes the window.
 */
#include "app/StateFixture.h"
#include "app/AppEnvironment.h"

#include "common/TestEnvironment.h"
#include "mainprogram/AppCommands.h"
#include "mainprogram/MainWindow.h"
#include "mainprogram/PlenwickApp.h"
#include "mainprogram/StartupItemsWindow.h"
#include "startupview/StartupItemsView.h"

#include <QAction>
#include <QApplication>

namespace plenwick::test {
namespace {

// Both executors are manual and nothing drains them in these tests, so any work queued on them
// stays queued.
AppEnvironment quietEnvironment() {
    return testEnvironment(std::make_shared<ManualExecutor>(), std::make_shared<ManualExecutor>(),
                           std::make_shared<FixedVolumes>());
}

TEST(StartupItemsScene, OneWindowThatComesForwardWithItsModel) {
    PlenwickApp program(quietEnvironment);
    EXPECT_FALSE(program.startupItemsWindow());
    // An identifier that names no window opens nothing.
    program.openWindow(QStringLiteral("elsewhere"));
    EXPECT_FALSE(program.startupItemsWindow());

    // The command opens it, at its size, with a model of its own.
    QAction* command = program.mainWindow().commands()->startupItems();
    EXPECT_EQ(command->text(), "Startup Items");
    EXPECT_EQ(command->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+L")));
    EXPECT_TRUE(command->isEnabled());
    command->trigger();
    StartupItemsWindow* window = program.startupItemsWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->objectName(), "startup-items");
    EXPECT_EQ(window->windowTitle(), "Startup Items");
    EXPECT_EQ(window->size(), QSize(760, 620));
    // The model's address is kept, to check that a second open reuses the same model.
    const StartupItemsModel* model = &window->view()->model();
    EXPECT_EQ(model->folders(), StartupItemsScanner::Folders::standard());

    // Asking again brings the same window with the same model.
    program.openWindow(QStringLiteral("startup-items"));
    EXPECT_EQ(program.startupItemsWindow(), window);
    EXPECT_EQ(&window->view()->model(), model);

    // Closed, it is gone; the next one starts afresh.
    window->close();
    // The window is deleted on close; once deferred deletes are delivered, the program reports
    // none.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(program.startupItemsWindow());
}

} // namespace
} // namespace plenwick::test

namespace plenwick::test {
namespace {

TEST(StartupItemsScene, QuitsFromItsWindowAndComesBackFromMinimised) {
    PlenwickApp program(quietEnvironment);
    int quits = 0;
    // setEndProcess makes quitting only count, so the test keeps running after Quit.
    program.setEndProcess([&] { ++quits; });
    program.openWindow(QStringLiteral("startup-items"));
    StartupItemsWindow* window = program.startupItemsWindow();
    ASSERT_TRUE(window);
    // The main window's menu bar is not on screen while only this window is open.
    QAction* quit = program.mainWindow().commands()->quit();
    EXPECT_TRUE(window->actions().contains(quit)) << "Ctrl+Q would do nothing in this window alone";

    window->setWindowState(Qt::WindowMinimized);
    // Opening again must clear the minimised state, not only raise the window.
    program.openWindow(QStringLiteral("startup-items"));
    EXPECT_FALSE(window->windowState() & Qt::WindowMinimized) << "brought forward, yet left minimised";

    program.mainWindow().setWindowState(Qt::WindowMinimized);
    program.showMainWindow();
    EXPECT_FALSE(program.mainWindow().windowState() & Qt::WindowMinimized);

    // The Quit action attached to this window is triggered directly; the counter and the window's
    // deletion show it acted.
    quit->trigger();
    EXPECT_EQ(quits, 1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(program.startupItemsWindow()) << "Quit closes every window";
}

} // namespace
} // namespace plenwick::test
