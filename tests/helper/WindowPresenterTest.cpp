/*
 * Exercises a window presenter that keeps at most one window per key, using real widgets inside
 * the test application. The fixture builds the presenter with a factory that counts each
 * startup-items environment it hands out. Those environments share a manual executor that is never
 * run, so loads stay queued and can be counted. Uninstall sessions queue their work on a manual
 * background executor. The tests cover reuse of an open window, a fresh window after closing, the
 * uninstaller's fixed size, close callbacks that reopen at once, shared actions, and the Ctrl+W
 * and Escape shortcuts.
 */
#include "helper/WindowPresenter.h"

#include "HelperFakes.h"

#include "startupview/StartupItemsView.h"
#include "uninstallerview/UninstallerView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QShortcut>
#include <QTest>

using namespace plenwick;
using namespace plenwick::test;

namespace {

class WindowPresenterTest : public ::testing::Test {
protected:
    // Resetting the presenter and then pumping events lets anything its closing windows posted be
    // handled while the fixture's executors still exist.
    void TearDown() override {
        presenter.reset();
        QApplication::processEvents();
    }

    // The presenter calls this factory each time it builds a startup-items view, so modelsMade
    // tells a reused window (no call) from a rebuilt one (one more call).
    StartupItemsModel::Environment startupEnvironment() {
        ++modelsMade;
        StartupItemsModel::Environment environment;
        // Loads wait forever: no tool is run.
        environment.executor = startupWork;
        return environment;
    }
    // Each session is for a made-up app path under /Applications in afterTrash mode. Its work goes
    // to the fixture's manual background, so a scan is started but never finishes unless the test
    // runs it.
    std::shared_ptr<UninstallSession> session(const std::string& name) {
        UninstallServices services;
        services.executor = background.executor;
        AppInfo app{"/Applications/" + name + ".app", name, "com.example." + name, std::nullopt, std::nullopt, {}};
        return std::make_shared<UninstallSession>(app, UninstallSession::Mode::afterTrash, services);
    }
    // Uses the presenter's own key constant; the tests look the window up as "startup-items", so
    // that constant must hold that text.
    void presentStartupItems() {
        presenter->presentStartupItems(QString::fromLatin1(WindowPresenter::startupItemsWindow),
                                       QStringLiteral("Startup Items"), true, {});
    }

    int modelsMade = 0;
    // Shared by every environment the factory returns, so pendingCount adds up the queued work of
    // all startup models ever made.
    std::shared_ptr<ManualExecutor> startupWork = std::make_shared<ManualExecutor>(); // never run
    ManualBackground background;
    // Declared after the counter and the executors that the factory lambda reaches through this,
    // so those members already exist whenever the lambda runs.
    std::unique_ptr<WindowPresenter> presenter =
        std::make_unique<WindowPresenter>([this] { return startupEnvironment(); });
};

} // namespace

// Presenting again while the window exists reuses it: shown, at the user's size, with no second
// model and no second load. Closing drops the entry, and the next call builds a new window at the
// default 760×600.
TEST_F(WindowPresenterTest, OneStartupItemsWindowBroughtForwardAndFreshAfterClosing) {
    presentStartupItems();
    QApplication::processEvents(); // the view loads its model once it has been shown
    PresentedWindow* window = presenter->window("startup-items");
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Startup Items");
    EXPECT_EQ(window->size(), QSize(760, 600));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(qobject_cast<StartupItemsView*>(window->content()));
    const std::size_t firstLoad = startupWork->pendingCount(); // the two halves of one load
    EXPECT_GT(firstLoad, 0u);

    window->resize(900, 700);
    window->hide();
    presentStartupItems();
    QApplication::processEvents();
    EXPECT_EQ(presenter->window("startup-items"), window);
    EXPECT_TRUE(window->isVisible()) << "brought forward";
    EXPECT_EQ(window->size(), QSize(900, 700));
    EXPECT_EQ(modelsMade, 1) << "no second model, no reload";
    // An unchanged pending count shows the reused view queued no second load.
    EXPECT_EQ(startupWork->pendingCount(), firstLoad);

    window->close();
    // Checked before processEvents, so the entry must go during close() itself rather than in a
    // later event.
    EXPECT_EQ(presenter->window("startup-items"), nullptr);
    QApplication::processEvents();
    presentStartupItems();
    ASSERT_TRUE(presenter->window("startup-items"));
    EXPECT_EQ(presenter->window("startup-items")->size(), QSize(760, 600));
    EXPECT_EQ(modelsMade, 2);
}

// The uninstaller window is sized to its view's size hint, fixed, and has no maximize button. A
// second present under the same open key keeps the first window, title and callback, and drops the
// new session and callback.
TEST_F(WindowPresenterTest, TheUninstallerWindowFitsItsContentAndOnlyTheFirstSessionCounts) {
    int firstClosed = 0, secondClosed = 0;
    auto first = session("First");
    presenter->presentUninstaller("leftovers", "Leftovers of First", false, [&] { ++firstClosed; }, first);
    PresentedWindow* window = presenter->window("leftovers");
    ASSERT_TRUE(window);
    auto* view = qobject_cast<UninstallerView*>(window->content());
    ASSERT_TRUE(view);
    EXPECT_EQ(&view->session(), first.get());
    EXPECT_EQ(first->phase().kind(), UninstallSession::Phase::Kind::scanning);
    EXPECT_EQ(background.size(), 1u) << "the view starts the search when it appears";
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "not resizable";
    EXPECT_EQ(window->size(), view->sizeHint());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);

    presenter->presentUninstaller("leftovers", "Leftovers of Second", false, [&] { ++secondClosed; }, session("Second"));
    EXPECT_EQ(presenter->windowCount(), 1u);
    EXPECT_EQ(window->windowTitle(), "Leftovers of First");
    // Closing an unknown key does nothing; closing the open one runs the first callback exactly
    // once.
    presenter->closeWindow("nothing open");
    presenter->closeWindow("leftovers");
    EXPECT_EQ(firstClosed, 1);
    EXPECT_EQ(secondClosed, 0) << "the second call's callback is never used";
}

// The close callback runs after the entry is removed, so presenting the same key from inside it
// builds a new window instead of returning the closing one.
TEST_F(WindowPresenterTest, ACloseCallbackCanOpenTheNextWindowAtOnce) {
    auto next = session("Next");
    bool sawNoEntry = false;
    presenter->presentUninstaller("leftovers", "Leftovers of First", false, [&] {
        sawNoEntry = presenter->window("leftovers") == nullptr;
        presenter->presentUninstaller("leftovers", "Leftovers of Next", false, {}, next);
    }, session("First"));
    PresentedWindow* first = presenter->window("leftovers");
    first->close(); // as the user would
    EXPECT_TRUE(sawNoEntry);
    PresentedWindow* second = presenter->window("leftovers");
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->windowTitle(), "Leftovers of Next");
    EXPECT_TRUE(second->isVisible());
}

// Actions added to the presenter are put on every window, both open ones and later ones, in the
// order they were added; a minimized window is un-minimized when presented again.
TEST_F(WindowPresenterTest, AMinimisedWindowIsRestoredWhenPresentedAgainAndEachWindowCarriesTheSharedActions) {
    QAction quit(QStringLiteral("Quit Helper"));
    presenter->addWindowAction(&quit);
    presentStartupItems();
    PresentedWindow* startup = presenter->window("startup-items");
    ASSERT_TRUE(startup);
    EXPECT_TRUE(startup->actions().contains(&quit)) << "its shortcut works in the window";

    startup->setWindowState(Qt::WindowMinimized);
    presentStartupItems();
    EXPECT_EQ(presenter->window("startup-items"), startup);
    EXPECT_FALSE(startup->windowState() & Qt::WindowMinimized) << "brought forward, but left minimised";

    // Actions added later reach the open windows; windows made later get them all.
    QAction other(QStringLiteral("Other"));
    presenter->addWindowAction(&other);
    EXPECT_TRUE(startup->actions().contains(&other));
    presenter->presentUninstaller("leftovers", "Leftovers of Notes", false, {}, session("Notes"));
    PresentedWindow* leftovers = presenter->window("leftovers");
    ASSERT_TRUE(leftovers);
    EXPECT_EQ(leftovers->actions(), (QList<QAction*>{&quit, &other}));
}

// Each key is tried on a new startup window, since the first press closes the one before. The
// uninstaller keeps exactly one Escape shortcut, its view's own, while Ctrl+W still closes it.
TEST_F(WindowPresenterTest, CtrlWAndEscapeCloseTheWindowsEscapeStayingTheUninstallersCancel) {
    const auto press = [](QWidget& window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Key events reach the active window, so it is activated first for its shortcuts to match.
        QApplication::setActiveWindow(&window);
        QTest::keyClick(&window, static_cast<Qt::Key>(key), modifiers);
        QApplication::processEvents();
    };
    for (const auto& [key, modifiers] : {std::pair{int(Qt::Key_W), Qt::KeyboardModifiers(Qt::ControlModifier)},
                                         std::pair{int(Qt::Key_Escape), Qt::KeyboardModifiers(Qt::NoModifier)}}) {
        presentStartupItems();
        QApplication::processEvents();
        PresentedWindow* window = presenter->window("startup-items");
        ASSERT_TRUE(window);
        press(*window, key, modifiers);
        EXPECT_EQ(presenter->window("startup-items"), nullptr) << key;
    }
    presenter->presentUninstaller("leftovers", "Leftovers of First", false, {}, session("First"));
    PresentedWindow* window = presenter->window("leftovers");
    ASSERT_TRUE(window);
    // Two shortcuts on the same key would make Qt treat the press as ambiguous and fire neither,
    // so the presenter must not add its own Escape here.
    int escapes = 0;
    for (QShortcut* shortcut : window->findChildren<QShortcut*>())
        if (shortcut->keys().contains(QKeySequence(Qt::Key_Escape))) ++escapes;
    EXPECT_EQ(escapes, 1) << "the uninstaller's own, never a second that would make it ambiguous";
    press(*window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(presenter->window("leftovers"), nullptr);
}
