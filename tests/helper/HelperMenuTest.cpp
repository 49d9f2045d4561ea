/*
 * Tests the helper's tray menu and icon. The status line's wording comes from the on/off switch
 * and the watcher's status. The menu lists its items in a set order, and the offer toggle is saved
 * to preferences. The quit item follows whether the main program runs, and the same shortcuts work
 * in the open menu and in the helper's windows. The fixture is also the fake world: a test sets up
 * the fakes first, then calls build(), which makes a HelperState over them and a HelperMenu whose
 * actions log their names to `ran`.
 */
#include "helper/HelperIcon.h"
#include "helper/HelperMenu.h"

#include "HelperFakes.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QTest>

using namespace plenwick;
using namespace plenwick::test;
using Status = TrashWatcher::Status;

namespace {

// Inheriting HelperWorld puts events, preferences, running, onExit and activations directly in
// scope of each test.
class HelperMenuTest : public ::testing::Test, public HelperWorld {
protected:
    void build() {
        state = std::make_unique<HelperState>(env);
        HelperMenu::Actions actions;
        // Each of the four slots gets a lambda that appends its own name to `ran`. "Uninstall an
        // App…" has no slot here; it goes through the state, which the fake world counts in
        // `activations`.
        for (auto [slot, name] : {std::pair{&actions.openMainApp, "open"}, {&actions.startupItems, "startup"},
                                  {&actions.quitMainApp, "quit main"}, {&actions.quitHelper, "quit helper"}})
            *slot = [this, name = std::string(name)] { ran.push_back(name); };
        menu = std::make_unique<HelperMenu>(*state, std::move(actions));
    }
    // Hidden items are skipped and separators are written as "—", so an expected list shows where
    // the separators fall.
    std::vector<QString> visibleTitles() const {
        std::vector<QString> titles;
        for (QAction* item : menu->actions())
            if (item->isVisible()) titles.push_back(item->isSeparator() ? QStringLiteral("—") : item->text());
        return titles;
    }

    // `menu` is built over `*state`. Members are destroyed in reverse order, so declaring `state`
    // first keeps it alive until `menu` is gone.
    std::unique_ptr<HelperState> state;
    std::unique_ptr<HelperMenu> menu;
    std::vector<std::string> ran;
};

} // namespace

TEST(HelperMenuText, TheStatusLineFollowsTheSwitchAndTheWatcher) {
    EXPECT_EQ(HelperMenu::statusText(false, Status::watching), "Not watching the Trash");
    EXPECT_EQ(HelperMenu::statusText(false, Status::noAccess), "Not watching the Trash");
    EXPECT_EQ(HelperMenu::statusText(true, Status::stopped), "Not watching the Trash");
    EXPECT_EQ(HelperMenu::statusText(true, Status::watching), "Watching the Trash for apps");
    EXPECT_EQ(HelperMenu::statusText(true, Status::noAccess),
              "Can’t see the Trash — its permissions don’t let the helper read it");
}

TEST_F(HelperMenuTest, ItemsInOrderAndAHiddenTrashOffersNothingThisSystemLacks) {
    // A listing that fails makes the watcher report noAccess. That is the status line's third
    // wording.
    events->refused = true;
    build();
    // Linux has no access to grant: the menu says why, and offers no settings page.
    EXPECT_EQ(visibleTitles(), (std::vector<QString>{
                                   "Can’t see the Trash — its permissions don’t let the helper read it", "—",
                                   "Open Plenwick", "Uninstall an App…", "Startup Items…", "—",
                                   "Offer to Remove Leftovers of Trashed Apps", "—", "Quit Plenwick", "Quit Helper"}));
    EXPECT_FALSE(menu->statusLine()->isEnabled()) << "a line of text, not a command";
    EXPECT_EQ(menu->openMainApp()->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(menu->uninstallApp()->shortcut(), QKeySequence("Ctrl+U"));
    EXPECT_EQ(menu->startupItems()->shortcut(), QKeySequence("Ctrl+L"));
    EXPECT_EQ(menu->quitHelper()->shortcut(), QKeySequence("Ctrl+Q"));

    // Switched off: not watching, even though the Trash is still hidden.
    menu->offerToggle()->trigger();
    EXPECT_FALSE(state->askOnTrash());
    EXPECT_FALSE(menu->offerToggle()->isChecked());
    // Switching off is saved as false under the state's own key, not only shown in the menu.
    EXPECT_EQ(preferences->value(HelperState::askOnTrashKey, {}), QVariant(false));
    EXPECT_EQ(menu->statusLine()->text(), "Not watching the Trash");

    // With listing allowed again, switching back on finds a readable Trash, so the status reads as
    // watching.
    events->refused = false;
    menu->offerToggle()->trigger();
    EXPECT_EQ(menu->statusLine()->text(), "Watching the Trash for apps");
    EXPECT_TRUE(menu->offerToggle()->isChecked());
}

TEST_F(HelperMenuTest, TheQuitItemFollowsTheMainProgramAndEachItemActs) {
    build();
    EXPECT_FALSE(menu->quitMainApp()->isEnabled());
    // The fake reports the main program's identifier with pid 77. Emitting aboutToShow makes the
    // menu check again, as opening it would.
    running->running["tarnwell.Plenwick"] = {{77, "/Apps/Plenwick.app"}};
    emit menu->aboutToShow(); // the menu opening looks again
    EXPECT_TRUE(menu->quitMainApp()->isEnabled());
    running->running.clear();
    // The fake world stores this callback when the state asks to watch the pids. Calling it, after
    // clearing the running list, plays the main program's exit.
    ASSERT_TRUE(onExit);
    onExit();
    EXPECT_FALSE(menu->quitMainApp()->isEnabled()) << "greyed once it has really ended";
    menu->quitMainApp()->trigger();
    EXPECT_TRUE(ran.empty()) << "a greyed item does nothing";

    running->running["tarnwell.Plenwick"] = {{78, "/Apps/Plenwick.app"}};
    emit menu->aboutToShow();

    // Triggering in this order should log the names in the same order, one entry per item.
    for (QAction* item : {menu->openMainApp(), menu->startupItems(), menu->quitMainApp(), menu->quitHelper()})
        item->trigger();
    EXPECT_EQ(ran, (std::vector<std::string>{"open", "startup", "quit main", "quit helper"}));
    menu->uninstallApp()->trigger();
    EXPECT_EQ(activations, 1) << "the state's own operation";
}

TEST_F(HelperMenuTest, TheKeysItShowsWorkInTheOpenMenuAndInTheHelpersWindows) {
    build();
    // A key pressed while the menu is open acts as its item, and closes the menu.
    menu->popup(QPoint(0, 0));
    // Ctrl+L maps to "startup". The menu must close after acting.
    QTest::keyClick(menu.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(ran, std::vector<std::string>{"startup"});
    EXPECT_FALSE(menu->isVisible());
    QTest::keyClick(menu.get(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(activations, 1) << "Uninstall an App…";
    // A key of no item, or of a greyed one, does nothing.
    QTest::keyClick(menu.get(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(ran.size(), 1u);

    // The windows' actions carry the same keys and do what the items do.
    QStringList keys;
    // The window actions run open, uninstall, startup, quit helper. So front() is "open" and
    // back() is "quit helper".
    for (QAction* action : menu->windowActions()) keys << action->shortcut().toString(QKeySequence::PortableText);
    EXPECT_EQ(keys, (QStringList{"Ctrl+O", "Ctrl+U", "Ctrl+L", "Ctrl+Q"}));
    menu->windowActions().front()->trigger();
    menu->windowActions().back()->trigger();
    EXPECT_EQ(ran, (std::vector<std::string>{"startup", "open", "quit helper"}));

    // Drawn by the desktop, the items show no keys, which still work when it is ours.
    menu->setShortcutsShown(false);
    for (QAction* item : menu->actions()) EXPECT_TRUE(item->shortcut().isEmpty()) << item->text().toStdString();
    QTest::keyClick(menu.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(ran.back(), "open");
    menu->setShortcutsShown(true);
    EXPECT_EQ(menu->openMainApp()->shortcut(), QKeySequence("Ctrl+O"));
}

// The tray shows Plenwick's own icon in colour, readable on a light and a dark panel:
// at tray size a good part of it differs clearly from either panel.
TEST(HelperIcon, PlenwicksOwnIconReadsOnLightAndDarkPanels) {
    const QIcon icon = makeHelperIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_FALSE(icon.isMask()) << "drawn in its own colours, not tinted";
    for (const QColor panel : {QColor(0xf2, 0xf2, 0xf2), QColor(0x24, 0x24, 0x24)}) {
        const int size = 22;
        const QImage shown = helperIconOnPanel(icon, panel, size);
        // Only the centred size×size square is sampled. For a 26-pixel-wide image, margin is 2 and
        // x runs from 2 to 23.
        const int margin = (shown.width() - size) / 2;
        int clear = 0, coloured = 0;
        for (int y = margin; y < margin + size; ++y)
            for (int x = margin; x < margin + size; ++x) {
                const QColor pixel = shown.pixelColor(x, y);
                // A pixel counts as clear when its grey level differs from the panel's by at least
                // 60.
                clear += std::abs(qGray(pixel.rgb()) - qGray(panel.rgb())) >= 60;
                coloured += pixel.hsvSaturation() > 100 && pixel.value() > 100;
            }
        // At 22 pixels the square holds 484 pixels. At least 121 must be clear and, below, at
        // least 48 coloured.
        EXPECT_GE(clear, size * size / 4) << "panel " << panel.name().toStdString();
        EXPECT_GE(coloured, size * size / 10) << "panel " << panel.name().toStdString();
    }
}
