/*
 * Drives the collector bar widget through CollectorBarTest: items reach it from the state or from
 * drops, and the tests check the chosen layout, chip strip, items list, confirm sheet and freed
 * badge it shows. Deletes pass through the confirm sheet to fake trash lists (trashed, refused),
 * and a fake clock decides when the freed message ends. Hover is shared through the state, and it
 * is released after the state's notification has finished, not during it. Animations are stepped
 * by hand through their QVariantAnimation, and MotionChoice forces reduced motion on or off so the
 * strip's scrolling and fading can be checked either way.
 */
#include "CollectorBarTest.h"
#include "app/CollectorEdits.h"
#include "uninstaller/Remnant.h"

#include "collector/CollectorBarButtons.h"
#include "collector/CollectorChipStrip.h"
#include "collector/CollectorMotion.h"
#include "collector/CollectorRowList.h"
#include "collector/CollectorTexts.h"
#include "collector/CollectorView.h"
#include "collector/ShellCollectorConfirmSheet.h"
#include "collector/ShellCollectorItemsList.h"
#include "collector/ShellFreedBadge.h"
#include "common/AppServiceFakes.h"
#include "common/DuringNotification.h"
#include "platform/MotionPreference.h"
#include "shell/FileIconCache.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QHelpEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <QVariantAnimation>

namespace plenwick::test {
namespace {

using namespace std::chrono_literals;

QList<QUrl> urls(std::initializer_list<const char*> paths) {
    QList<QUrl> list;
    // Each path becomes a file URL, which is the form a real file drag carries.
    for (const char* path : paths) list << QUrl::fromLocalFile(QString::fromUtf8(path));
    return list;
}

// /scan 270 ─ Big 100 (big1 60, big2 40), Mid 70 (m1 50, m2 20), Small 30 (s1 30),
// Mail.app 60, t.txt 10
class CollectorViewTest : public CollectorBarTest {
protected:
    void SetUp() override {
        makeState();
        root = folder("/scan", {folder("Big", {file("big1", 60), file("big2", 40)}),
                                folder("Mid", {file("m1", 50), file("m2", 20)}), folder("Small", {file("s1", 30)}),
                                node("Mail.app", FileNode::Kind::package, 60), file("t.txt", 10)});
        // Unlike the rules test, the scan gets real type statistics computed from the tree.
        state->finishScan(root, AppState::computeTypeStats(root));
        settle();
        big = child(root, "Big");
        mid = child(root, "Mid");
        small = child(root, "Small");
        // The bar is shown only after the scan has settled, so it starts with the tree in place
        // and an empty collector.
        showBar();
    }
    // Moves the collector through the confirm sheet.
    void deleteCollected() {
        bar->requestDelete();
        // requestDelete must open a sheet before anything is moved. Without one the ASSERT ends
        // this helper, and the calling test goes on.
        ASSERT_TRUE(bar->confirmSheet());
        bar->confirmSheet()->confirmButton()->click();
        settle();
    }

    NodeRef root, big, mid, small;
};

TEST_F(CollectorViewTest, EmptyCardThenTheLayoutThatFitsTheWidth) {
    EXPECT_TRUE(bar->isEmptyShown());
    // At the fixture's starting width the hint ends with the shortcut text. At a width of 200 that
    // part is dropped.
    EXPECT_TRUE(bar->hintShowsShortcut());
    EXPECT_TRUE(bar->hintText().startsWith("Drag items here to collect them for deletion or press "));
    bar->resize(200, CollectorView::kHeight);
    EXPECT_EQ(bar->hintText(), "Drag items here to collect them for deletion");

    state->addToCollector({big, child(mid, "m2")});
    EXPECT_FALSE(bar->isEmptyShown());
    // Big (100) plus m2 (20) gives 120.
    EXPECT_EQ(bar->total()->text(), collectorBytes(120));
    EXPECT_EQ(bar->summaryButton()->toolTip(), "2 items, " + collectorBytes(120) + " to free. Click to show them.");

    // Each layout holds down to its own minimum width inclusive, so one pixel less switches to the
    // next narrower layout.
    bar->resize(bar->wideMinimumWidth(), CollectorView::kHeight);
    EXPECT_EQ(bar->layoutShown(), CollectorBarLayout::wide);
    EXPECT_TRUE(bar->chipStrip()->isVisible());
    // The strip shows only in the wide layout. Medium hides it but keeps the clear button.
    bar->resize(bar->wideMinimumWidth() - 1, CollectorView::kHeight);
    EXPECT_EQ(bar->layoutShown(), CollectorBarLayout::medium);
    EXPECT_FALSE(bar->chipStrip()->isVisible());
    EXPECT_TRUE(bar->clearButton()->isVisible());
    bar->resize(bar->mediumMinimumWidth() - 1, CollectorView::kHeight);
    EXPECT_EQ(bar->layoutShown(), CollectorBarLayout::compact);
    EXPECT_TRUE(bar->compactDeleteButton()->isVisible());
    EXPECT_FALSE(bar->deleteButton()->isVisible());
    // The compact delete button replaces the labelled one and has no text.
    EXPECT_TRUE(bar->compactDeleteButton()->text().isEmpty());
}

TEST_F(CollectorViewTest, DropsCollectFilesOfTheTreeAndRefuseTheRest) {
    EXPECT_FALSE(bar->acceptDroppedURLs(urls({"/scan"})));
    // A URL that is not a local file is refused even when its path matches a node.
    EXPECT_FALSE(bar->acceptDroppedURLs({QUrl("https://example.com/scan/Big")}));
    EXPECT_FALSE(bar->acceptDroppedURLs(urls({"/elsewhere/file"})));
    EXPECT_TRUE(state->collector().empty());

    // A folder and a file inside it both pass; the state keeps the folder alone.
    EXPECT_TRUE(bar->acceptDroppedURLs(urls({"/scan/Big/big1", "/scan/Small", "/scan/Small", "/scan/Big"})));
    EXPECT_EQ(state->collector(), (std::vector<NodeRef>{small, big}));

    // A real drop of file URLs through the widget's events.
    QMimeData data;
    data.setUrls(urls({"/scan/t.txt"}));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar.get(), &enter);
    // Accepting the drag enter is what turns the drop-target highlight on. The drop turns it off
    // again.
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(bar->isDropTargeted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar.get(), &drop);
    EXPECT_FALSE(bar->isDropTargeted());
    EXPECT_EQ(state->collector().back(), child(root, "t.txt"));

    QMimeData text;
    text.setText("no files");
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar.get(), &refused);
    // Data with no URLs is refused, and the highlight stays off.
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_FALSE(bar->isDropTargeted());
}

TEST_F(CollectorViewTest, TheHeaderButtonOpensAndClosesTheList) {
    state->addToCollector({big, mid});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    QTest::mouseClick(bar->headerButton(), Qt::LeftButton);
    // The list appears after the click's events have run, so the test waits for it instead of
    // checking right away.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->itemsList() && bar->itemsList()->isVisible(); }));
    QTest::mouseClick(bar->headerButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !(bar->itemsList() && bar->itemsList()->isVisible()); }));
}

TEST_F(CollectorViewTest, ClearEmptiesWithoutMovingAndClosesTheList) {
    state->addToCollector({big, mid});
    bar->headerButton()->click();
    ASSERT_TRUE(bar->itemsList());
    EXPECT_EQ(bar->itemsList()->title(), "2 Collected Items");
    // Clear only empties the collector and closes the list. The trash list shows that nothing was
    // moved.
    bar->clearButton()->click();
    QApplication::processEvents();
    EXPECT_TRUE(state->collector().empty());
    EXPECT_FALSE(bar->itemsList() && bar->itemsList()->isVisible());
    EXPECT_TRUE(trashed.empty());
}

TEST_F(CollectorViewTest, TheSheetListsLargestFirstAndMovesOnlyWhenConfirmed) {
    state->addToCollector({small, child(root, "t.txt"), big});
    bar->requestDelete();
    ShellCollectorConfirmSheet* sheet = bar->confirmSheet();
    ASSERT_TRUE(sheet);
    // The sheet sorts by size (Big 100, Small 30, t.txt 10), while the collector keeps its own
    // order, which the move follows further down.
    EXPECT_EQ(sheet->items(), (std::vector<NodeRef>{big, small, child(root, "t.txt")}));
    EXPECT_EQ(sheet->title(), "Move 3 items to the Trash?");
    EXPECT_EQ(sheet->totalBytes(), 140);
    EXPECT_EQ(sheet->width(), ShellCollectorConfirmSheet::kWidth);
    // 3 rows × 42 + 12 = 138, the same rule as collectorConfirmListHeight.
    EXPECT_EQ(sheet->list()->height(), 3 * 42 + 12);

    // Escape cancels: nothing moves.
    QTest::keyClick(sheet, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(bar->confirmSheet());
    settle();
    EXPECT_TRUE(trashed.empty());

    // A held Return's repeats confirm nothing; a fresh press does.
    bar->requestDelete();
    // The last argument marks the key event as an auto-repeat, like the repeats of a Return key
    // that is held down.
    QTest::simulateEvent(bar->confirmSheet(), true, Qt::Key_Return, Qt::NoModifier, QString(), true);
    settle();
    EXPECT_TRUE(trashed.empty());
    ASSERT_TRUE(bar->confirmSheet());
    QTest::keyClick(bar->confirmSheet(), Qt::Key_Return);
    settle();
    // Paths go to the trash in collector order, not in the sheet's order. The root shrinks from
    // 270 by 140 to 130.
    EXPECT_EQ(trashed, (std::vector<std::string>{"/scan/Small", "/scan/t.txt", "/scan/Big"}));
    EXPECT_TRUE(state->collector().empty());
    EXPECT_EQ(root->size(), 130);
}

TEST_F(CollectorViewTest, TheFreedBadgeStaysThreeAndAHalfSecondsAfterTheLastMove) {
    state->addToCollector({big});
    deleteCollected();
    ASSERT_TRUE(bar->freedMessage());
    EXPECT_EQ(*bar->freedMessage(), collectorBytes(100) + " moved to the Trash");
    EXPECT_TRUE(bar->freedBadge()->isAppearing());
    EXPECT_TRUE(bar->freedBadge()->isVisible());

    // The second move happens at 2 s, so its message should last until 5.5 s.
    clock->advance(2s);
    state->addToCollector({small});
    deleteCollected();
    EXPECT_EQ(*bar->freedMessage(), collectorBytes(30) + " moved to the Trash");
    clock->advance(1500ms); // the first timer finds a newer message
    EXPECT_TRUE(bar->freedMessage());
    // 2 + 1.5 + 1.999 s is 5.499 s, and the message still stands. One more millisecond reaches 5.5
    // s, 3.5 s after the last move.
    clock->advance(1999ms);
    EXPECT_TRUE(bar->freedMessage());
    clock->advance(1ms);
    EXPECT_FALSE(bar->freedMessage());
    EXPECT_FALSE(bar->freedBadge()->isAppearing());
}

TEST_F(CollectorViewTest, APartialFailureKeepsTheRefusedItemAndShowsTheBadgeOverTheBar) {
    // The fake trash refuses /scan/Mid, so only Big's 100 bytes count as moved.
    refused.insert("/scan/Mid");
    state->addToCollector({big, mid});
    deleteCollected();
    EXPECT_EQ(state->collector(), (std::vector<NodeRef>{mid}));
    EXPECT_FALSE(bar->isEmptyShown());
    EXPECT_EQ(*bar->freedMessage(), collectorBytes(100) + " moved to the Trash");
    EXPECT_TRUE(bar->freedBadge()->isVisible());
    // With items still collected, the badge sits at the centre of the bar, not of the empty card.
    EXPECT_EQ(bar->freedBadge()->geometry().center(), bar->rect().center());
    ASSERT_TRUE(state->lastError());
    EXPECT_NE(state->lastError()->find("Mid: "), std::string::npos);

    // Nothing freed: no badge.
    clock->advance(4s);
    refused.insert("/scan/Small");
    state->addToCollector({small});
    state->removeFromCollector(mid);
    deleteCollected();
    EXPECT_FALSE(bar->freedMessage());
}

// Counts a widget's paint events.
struct PaintCount : QObject {
    int count = 0;
    // Returning false lets each paint go on to the widget, so counting does not change what is
    // drawn.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

TEST_F(CollectorViewTest, ChipsAndRowsAreDrawnAgainWhenTheirIconArrives) {
    // Paths the shared cache has never been asked for, also when the test runs again in
    // the same process: each draw is a miss at first.
    static int run = 0;
    // The process id and a run counter make a path that the shared icon cache cannot have seen, so
    // the first draw must wait for the icon to load.
    const std::string name =
        "/icons-" + std::to_string(QCoreApplication::applicationPid()) + "-" + std::to_string(++run);
    NodeRef fresh = folder(name, {file("a.pdf", 10), file("b.txt", 20)});
    state->finishScan(fresh, AppState::computeTypeStats(fresh));
    settle();
    PaintCount stripPaints, listPaints;
    bar->chipStrip()->installEventFilter(&stripPaints);
    state->addToCollector({child(fresh, "a.pdf")});
    bar->setShowItems(true);
    ASSERT_TRUE(bar->itemsList());
    CollectorRowList* rows = bar->itemsList()->findChild<CollectorRowList*>();
    ASSERT_TRUE(rows);
    rows->viewport()->installEventFilter(&listPaints);
    const std::string path = child(fresh, "a.pdf")->url();
    int stripAtArrival = -1, listAtArrival = -1;
    // Connected after the views, so it runs once they have heard of the icon.
    QObject::connect(&FileIconCache::shared(), &FileIconCache::iconReady, bar.get(), [&](const QByteArray& ready) {
        if (ready.toStdString() != path) return;
        stripAtArrival = stripPaints.count;
        listAtArrival = listPaints.count;
    });
    // Icon loading can be slow, so arrival gets 10 s. The repaint after it gets 5 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stripAtArrival >= 0; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stripPaints.count > stripAtArrival; }, 5000)) << "the chip";
    EXPECT_TRUE(QTest::qWaitFor([&] { return listPaints.count > listAtArrival; }, 5000)) << "the row";
    bar->setShowItems(false);
}

TEST_F(CollectorViewTest, ChipsFollowTheCollectorOrderRevealAndRemove) {
    state->addToCollector({child(mid, "m2"), big});
    bar->resize(1400, CollectorView::kHeight);
    QApplication::processEvents();
    CollectorChipStrip* strip = bar->chipStrip();
    ASSERT_EQ(strip->chips().size(), 2u);
    EXPECT_EQ(strip->chips()[0].node(), child(mid, "m2"));
    EXPECT_EQ(strip->chips()[0].help(), "/scan/Mid/m2 — " + collectorBytes(20));
    ASSERT_TRUE(bar->chipStripWidth());
    // The bar stores the strip's real width, which collectorChipMetrics then reads.
    EXPECT_EQ(*bar->chipStripWidth(), strip->width());

    // A click inside the focus selects; outside it, the item's folder becomes the focus.
    state->navigate(big);
    const QRectF first = strip->chipRect(0);
    // The focus is Big, and m2 lies outside it, so the click makes Mid the focus and selects m2.
    QTest::mouseClick(strip, Qt::LeftButton, {}, first.center().toPoint() - QPoint(20, 0));
    EXPECT_EQ(state->selection(), child(mid, "m2"));
    EXPECT_EQ(state->focus(), mid);
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->chipRect(1).center().toPoint() - QPoint(20, 0));
    EXPECT_EQ(state->selection(), big);
    EXPECT_EQ(state->focus(), root) << "Big lies outside Mid: its folder becomes the focus";

    // The remove button takes the item out; nothing is moved.
    const QRectF remove = strip->chips()[0].removeRect(strip->chipRect(0));
    // The remove target is the rect from removeRect. A click there takes the item out of the
    // collector, and the trash list shows that nothing was moved.
    QTest::mouseClick(strip, Qt::LeftButton, {}, remove.center().toPoint());
    EXPECT_EQ(state->collector(), (std::vector<NodeRef>{big}));
    EXPECT_TRUE(trashed.empty());
}

TEST_F(CollectorViewTest, TheLeftoverBadgeExplainsItselfAndEachRemoveButtonIsNamed) {
    const NodeRef app = child(root, "Mail.app");
    state->addToCollector({app, big});
    Remnant one, two;
    one.url = "/home/u/Library/Caches/mail", one.size = 5;
    two.url = "/home/u/Library/Logs/mail", two.size = 5;
    // Both remnants go with Mail.app, so its chip carries a badge for 2 and Big's chip carries
    // none.
    state->collectorEdits().acceptLeftovers({one, two}, app);
    bar->resize(1400, CollectorView::kHeight);
    QApplication::processEvents();
    CollectorChipStrip* strip = bar->chipStrip();
    ASSERT_EQ(strip->chips().size(), 2u);
    const ShellCollectorChip& chip = strip->chips()[0];
    ASSERT_EQ(chip.node(), app);
    const QRectF badge = chip.badgeRect(strip->chipRect(0));
    ASSERT_FALSE(badge.isEmpty());
    EXPECT_TRUE(strip->chips()[1].badgeRect(strip->chipRect(1)).isEmpty()) << "no leftovers, no badge";
    // The tooltip event is sent straight to the strip at the badge's centre, so no pointer move or
    // tooltip delay is needed.
    QHelpEvent overBadge(QEvent::ToolTip, badge.center().toPoint(), strip->mapToGlobal(badge.center().toPoint()));
    QApplication::sendEvent(strip, &overBadge);
    EXPECT_EQ(QToolTip::text(), "Plus 2 leftover items outside this scan");
    EXPECT_EQ(collectorLeftoverBadgeHelp(1), "Plus 1 leftover item outside this scan");

    // Assistive technology finds a named button per chip and per row, that removes.
    QAccessibleInterface* chips = QAccessible::queryAccessibleInterface(strip);
    ASSERT_TRUE(chips);
    // The strip offers one accessible child per chip, in chip order.
    ASSERT_EQ(chips->childCount(), 2);
    EXPECT_EQ(chips->child(0)->role(), QAccessible::Button);
    EXPECT_EQ(chips->child(0)->text(QAccessible::Name), "Remove Mail.app from Collector");
    EXPECT_EQ(chips->child(1)->text(QAccessible::Name), "Remove Big from Collector");
    bar->setShowItems(true);
    ASSERT_TRUE(bar->itemsList());
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(bar->itemsList()->findChild<CollectorRowList*>());
    ASSERT_EQ(rows->childCount(), 2);
    // The rows run largest first, so Big is row 0, even though the chips put Mail.app first.
    EXPECT_EQ(rows->child(0)->text(QAccessible::Name), "Remove Big from Collector") << "largest first";
    // The press actions remove Big through its row and Mail.app through its chip. The trash list
    // shows that nothing was moved.
    rows->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(state->collector(), (std::vector<NodeRef>{app}));
    chips->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(state->collector().empty());
    EXPECT_TRUE(trashed.empty());
}

TEST_F(CollectorViewTest, HoverIsSharedThroughTheStateAndLetGoOnlyWhenStillOurs) {
    state->addToCollector({small, big});
    bar->resize(1400, CollectorView::kHeight);
    QApplication::processEvents();
    CollectorChipStrip* strip = bar->chipStrip();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    QTest::mouseMove(strip, strip->chipRect(0).center().toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->hovered() == small; }));
    QTest::mouseMove(strip, strip->chipRect(1).center().toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->hovered() == big; }));
    // Another view sets the hovered node; leaving the strip keeps it.
    state->setHovered(mid);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(strip, &leave);
    EXPECT_EQ(state->hovered(), mid);
}

// The chip or row under the pointer goes with a change of the state: the hover is let
// go after the state's notification, never from inside it (a report fails the test).
TEST_F(CollectorViewTest, AHoveredChipOrRowThatGoesLetsTheHoverGoAfterTheNotification) {
    state->addToCollector({small, big});
    bar->resize(1400, CollectorView::kHeight);
    QApplication::processEvents();
    CollectorChipStrip* strip = bar->chipStrip();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    QTest::mouseMove(strip, strip->chipRect(0).center().toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->hovered() == small; }));
    // The click removes the chip that is under the pointer. The hover on small must be cleared,
    // and since that happens after the notification, the test waits for it.
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->chips()[0].removeRect(strip->chipRect(0)).center().toPoint());
    EXPECT_EQ(state->collector(), (std::vector<NodeRef>{big}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !state->hovered(); }));

    state->addToCollector({small});
    bar->setShowItems(true);
    ShellCollectorItemsList* list = bar->itemsList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    // Row 0 holds Big (100), ahead of Small (30).
    QTest::mouseMove(list->list()->viewport(), list->list()->rowRect(0).center().toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->hovered() == big; })) << "largest first";
    state->removeFromCollector(big);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !state->hovered(); }));
    // A node another view hovers meanwhile stays.
    state->setHovered(mid);
    state->removeFromCollector(small);
    QApplication::processEvents();
    EXPECT_EQ(state->hovered(), mid);
}

// A chip or row under the resting pointer that a change of the state covers or hides
// gets its Leave (or hide) inside the notification: the hover ends after it.
TEST_F(CollectorViewTest, AHoverEndedByTheStatesOwnChangeIsToldAfterTheNotification) {
    state->addToCollector({small, big});
    bar->resize(1400, CollectorView::kHeight);
    QApplication::processEvents();
    CollectorChipStrip* strip = bar->chipStrip();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    // restPointer leaves the pointer still over the chip, so the hover ends through a Leave or
    // hide event and not through a mouse move.
    restPointer(strip, strip->chipRect(0).center().toPoint());
    ASSERT_EQ(state->hovered(), small);
    // The cover widget is shown during the next notification, so the chip loses the pointer inside
    // it.
    QWidget* cover = coverDuringNextNotification(*state, bar.get());
    state->select(mid);
    // Right after select returns the hover is still small. Only the queued events clear it.
    EXPECT_EQ(state->hovered(), small);
    QApplication::processEvents();
    EXPECT_FALSE(state->hovered());
    cover->hide();
    QApplication::processEvents();

    bar->setShowItems(true);
    ShellCollectorItemsList* list = bar->itemsList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    restPointer(list->list()->viewport(), list->list()->rowRect(0).center().toPoint());
    ASSERT_EQ(state->hovered(), big) << "largest first";
    // This time the row list itself is hidden inside the notification, and the hover again ends
    // only afterwards.
    duringNextNotification(*state, [&] { list->list()->hide(); });
    state->select(root);
    EXPECT_EQ(state->hovered(), big);
    QApplication::processEvents();
    EXPECT_FALSE(state->hovered());
}

TEST_F(CollectorViewTest, TheItemsListRunsLargestFirstAndFollowsTheCollector) {
    state->addToCollector({child(root, "t.txt"), small, big});
    bar->setShowItems(true);
    ShellCollectorItemsList* list = bar->itemsList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), "3 Collected Items");
    EXPECT_EQ(list->totalText(), collectorBytes(140));
    ASSERT_EQ(list->list()->rowCount(), 3u);
    // 3 rows × 40 + 8 = 128, the same rule as collectorItemsListHeight.
    EXPECT_EQ(list->list()->height(), 3 * 40 + 8);
    EXPECT_EQ(list->width(), ShellCollectorItemsList::kWidth);

    state->removeFromCollector(big);
    QApplication::processEvents();
    EXPECT_EQ(list->title(), "2 Collected Items");
    EXPECT_EQ(list->list()->rowCount(), 2u);
    // A click on a row reveals its item.
    QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {}, list->list()->rowRect(0).center().toPoint() - QPoint(60, 0));
    EXPECT_EQ(state->selection(), small);

    // Syncing to an empty collector closes the list, like Clear does.
    state->syncCollector({});
    QApplication::processEvents();
    EXPECT_FALSE(bar->itemsList() && bar->itemsList()->isVisible());
}

// Motion on or off for one test, whatever the desktop says.
struct MotionChoice {
    // The override holds until the destructor puts back std::nullopt, so one test's choice cannot
    // reach the next.
    explicit MotionChoice(bool reduce) { MotionPreference::shared().setOverride(reduce); }
    ~MotionChoice() { MotionPreference::shared().setOverride(std::nullopt); }
};

bool running(const QVariantAnimation* animation) {
    return animation && animation->state() == QAbstractAnimation::Running;
}

// Moves a running animation to `ms` after its start and lets the views repaint.
void at(QVariantAnimation* animation, int ms) {
    // setCurrentTime sets the animation's values at once. processEvents then lets the widgets
    // repaint from them before anything is grabbed.
    animation->setCurrentTime(ms);
    QApplication::processEvents();
}

// The pixels of `area` of the strip's picture that differ from its empty far end.
int drawnPixels(CollectorChipStrip* strip, const QRectF& area) {
    // The background colour is read 3 pixels in from the right edge at mid-height, a spot the
    // tests expect to stay empty. Pixels of any other colour count as drawn.
    const QImage picture = strip->grab().toImage();
    const QColor blank = picture.pixelColor(picture.width() - 3, picture.height() / 2);
    int drawn = 0;
    // The area is rounded outward to whole pixels and clipped to the picture, so rects that run
    // past the strip are safe to pass.
    const QRect pixels = area.toAlignedRect() & picture.rect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) drawn += picture.pixelColor(x, y) != blank;
    return drawn;
}

TEST_F(CollectorViewTest, OnlyWholeChipsShowAndACutOneComesInWhenScrolledTo) {
    MotionChoice still(true);
    state->addToCollector({child(big, "big1"), child(big, "big2"), child(mid, "m1"), child(mid, "m2"),
                           child(small, "s1"), child(root, "Mail.app"), child(root, "t.txt")});
    CollectorChipStrip* strip = bar->chipStrip();
    // A width at which the trailing edge cuts well into a chip.
    int cut = -1;
    // Widths go up in steps of 7 until a chip both starts more than 40 pixels inside the right
    // edge and ends more than 20 past it.
    for (int width = 600; width <= 1400 && cut < 0; width += 7) {
        bar->resize(width, CollectorView::kHeight);
        QApplication::processEvents();
        strip->scrollToChip(0, false);
        for (std::size_t i = 0; i < strip->chips().size(); ++i) {
            const QRectF rect = strip->chipRect(i);
            // After scrollToChip(0), the strip starts at its first chip, so chipRect is measured
            // from the leading edge.
            if (rect.left() < strip->width() - 40 && rect.right() > strip->width() + 20) cut = static_cast<int>(i);
        }
    }
    ASSERT_GE(cut, 1) << "no width cuts a chip";
    const auto index = static_cast<std::size_t>(cut);
    const QRectF rect = strip->chipRect(index);
    EXPECT_FALSE(strip->isChipShown(index));
    EXPECT_TRUE(strip->isChipShown(index - 1));
    // Nothing of the cut chip is drawn in its part of the strip, nor can it be pointed at.
    const QRectF inView(rect.left() + 2, 0, strip->width() - rect.left() - 6, strip->height());
    EXPECT_EQ(drawnPixels(strip, inView), 0);
    EXPECT_EQ(strip->chipAt(inView.center()), -1);
    EXPECT_GT(drawnPixels(strip, strip->chipRect(index - 1)), 100);

    // Scrolled to the end, the last chip is whole and shows.
    strip->scrollToLast(false);
    QApplication::processEvents();
    const std::size_t last = strip->chips().size() - 1;
    EXPECT_TRUE(strip->isChipShown(last));
    EXPECT_GT(drawnPixels(strip, strip->chipRect(last).adjusted(4, 4, -4, -4)), 100);
}

// What the strip shows: a run of whole chips, the first at the leading edge, as many
// as fit (the next one would not, nor would the one before the last run).
void expectChipsFillTheStrip(CollectorChipStrip* strip, const std::string& when) {
    SCOPED_TRACE(when);
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < strip->chips().size(); ++i)
        if (strip->isChipShown(i)) shown.push_back(i);
    ASSERT_FALSE(shown.empty()) << "an empty strip";
    EXPECT_EQ(shown.back() - shown.front() + 1, shown.size()) << "a gap between chips";
    const std::size_t first = shown.front(), last = shown.back();
    EXPECT_NEAR(strip->chipRect(first).left(), CollectorChipStrip::kInsetX, 0.5) << "room before the first chip";
    EXPECT_EQ(strip->firstChip(), first);
    EXPECT_GT(drawnPixels(strip, strip->chipRect(first).adjusted(4, 4, -4, -4)), 100) << "the first chip is drawn";
    // Half a pixel of slack allows for rounding to fractional positions.
    const qreal room = strip->width() + 0.5;
    if (last + 1 < strip->chips().size()) {
        EXPECT_GT(strip->chipRect(last + 1).right(), room) << "chip " << last + 1 << " fits but is left out";
    } else if (first > 0) {
        const qreal before = strip->chips()[first - 1].size().width() + CollectorChipStrip::kSpacing;
        EXPECT_GT(strip->chipRect(last).right() + before, room) << "chip " << first - 1 << " fits but is left out";
    }
}

void turnWheel(CollectorChipStrip* strip, QPoint angle, QPoint pixels = {}) {
    const QPointF at = QRectF(strip->rect()).center();
    // The event carries both an angle delta and a pixel delta. By default the pixel delta is zero,
    // as from a mouse wheel with notches.
    QWheelEvent wheel(at, strip->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(strip, &wheel);
    QApplication::processEvents();
}

TEST_F(CollectorViewTest, EveryChipThatFitsShowsFromTheLeadingEdgeAndTheWheelNeverEmptiesTheStrip) {
    MotionChoice still(true);
    const std::vector<NodeRef> items{child(big, "big1"), child(big, "big2"), child(mid, "m1"),        child(mid, "m2"),
                                     child(small, "s1"), child(root, "Mail.app"), child(root, "t.txt")};
    CollectorChipStrip* strip = bar->chipStrip();
    // Wide, medium, and the narrowest wide bar, whose strip holds about one chip.
    for (const int width : {1000, 760, bar->wideMinimumWidth() + 30}) {
        SCOPED_TRACE(width);
        state->syncCollector({});
        bar->resize(width, CollectorView::kHeight);
        QApplication::processEvents();
        // Collected one after another, as the user does: each newest is brought in view.
        for (const NodeRef& item : items) {
            state->addToCollector({item});
            QApplication::processEvents();
            expectChipsFillTheStrip(strip, "after adding " + std::string(item->name()));
            EXPECT_TRUE(strip->isChipShown(strip->chips().size() - 1)) << "the newest chip is in view";
        }
        ASSERT_GT(strip->contentWidth(), strip->width()) << "the chips should overflow";
        if (width >= 760) {
            ASSERT_GE(strip->chips().size() - strip->firstChip(), 2u) << "more than one chip fits";
        }

        // The wheel, a notch at a time and in big turns, past both ends.
        for (int notch = 0; notch < 10; ++notch) {
            // A positive angle scrolls toward the first chip. Ten notches go past the start, and
            // the strip stays at firstChip 0 with offset 0.
            turnWheel(strip, QPoint(0, 120));
            expectChipsFillTheStrip(strip, "wheel up " + std::to_string(notch));
        }
        EXPECT_EQ(strip->firstChip(), 0u);
        EXPECT_EQ(strip->scrollOffset(), 0);
        for (int notch = 0; notch < 10; ++notch) {
            turnWheel(strip, QPoint(0, -120));
            expectChipsFillTheStrip(strip, "wheel down " + std::to_string(notch));
        }
        EXPECT_TRUE(strip->isChipShown(strip->chips().size() - 1)) << "the end holds at the last chip";
        turnWheel(strip, QPoint(0, 2400));
        expectChipsFillTheStrip(strip, "a big turn up");
        turnWheel(strip, QPoint(0, -2400));
        expectChipsFillTheStrip(strip, "a big turn down");
        // A touchpad's small steps add up to a chip; pushing against an end keeps nothing.
        const std::size_t end = strip->firstChip();
        // These twenty steps push against the far end. Since firstChip does not move, the travel
        // cannot have been stored, or it would have to be undone before the steps below move
        // anything.
        for (int step = 0; step < 20; ++step) turnWheel(strip, QPoint(0, -24), QPoint(0, -12));
        EXPECT_EQ(strip->firstChip(), end);
        for (int step = 0; step < 6; ++step) {
            // Six steps of 12 pixels, 72 in all, move the strip back by exactly one chip.
            turnWheel(strip, QPoint(0, 24), QPoint(0, 12));
            expectChipsFillTheStrip(strip, "touchpad step " + std::to_string(step));
        }
        EXPECT_EQ(strip->firstChip(), end - 1) << "72 pixels of travel make one chip";

        // Narrower and wider, the strip stays full from its leading edge.
        bar->resize(std::max(width - 150, bar->wideMinimumWidth()), CollectorView::kHeight);
        QApplication::processEvents();
        expectChipsFillTheStrip(strip, "narrower");
        bar->resize(width + 300, CollectorView::kHeight);
        QApplication::processEvents();
        expectChipsFillTheStrip(strip, "wider");
        // An item going keeps the strip full.
        state->removeFromCollector(strip->chips()[strip->firstChip()].node());
        QApplication::processEvents();
        expectChipsFillTheStrip(strip, "after a removal");
    }
}

TEST_F(CollectorViewTest, ChipsComeAndGoFadingAndGrowingFromFourFifthsWhileTheOthersSlide) {
    MotionChoice motion(false);
    bar->resize(1400, CollectorView::kHeight);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    state->addToCollector({big});
    CollectorChipStrip* strip = bar->chipStrip();
    // The first chip comes in with the content switch of the whole bar, not with a strip
    // transition.
    EXPECT_FALSE(running(strip->transition())) << "the first chip comes with the whole bar";

    state->addToCollector({mid});
    QVariantAnimation* transition = strip->transition();
    ASSERT_TRUE(running(transition));
    EXPECT_EQ(transition->duration(), kCollectorSpringMs);
    EXPECT_EQ(transition->easingCurve().type(), QEasingCurve::OutCubic);
    // At time 0 the new chip's presence is 0 and nothing of it is drawn. By a quarter of the
    // spring it shows in part and is drawn over fewer pixels than at rest.
    at(transition, 0);
    EXPECT_EQ(strip->chipPresence(0), 1);
    EXPECT_EQ(strip->chipPresence(1), 0);
    const QRectF second = strip->chipRect(1);
    EXPECT_EQ(drawnPixels(strip, second), 0) << "nothing of it yet";
    at(transition, kCollectorSpringMs / 4);
    const int growing = drawnPixels(strip, second);
    at(transition, kCollectorSpringMs);
    EXPECT_FALSE(running(transition));
    EXPECT_EQ(strip->chipPresence(1), 1);
    const int standing = drawnPixels(strip, second);
    EXPECT_GT(growing, 0);
    EXPECT_LT(growing, standing) << "smaller while it grows";

    // The first goes, as a picture fading where it stood, while the second slides
    // into its place: at first it still stands where it was.
    state->removeFromCollector(big);
    ASSERT_TRUE(running(transition));
    EXPECT_EQ(strip->leavingCount(), 1u);
    at(transition, 0);
    const QRectF settled = strip->chipRect(0);
    // The vacated rect runs from 2 pixels past Mid's new place to 2 pixels before its old right
    // edge. At time 0 Mid is still drawn there, and at the end that stretch is blank.
    const QRectF vacated(settled.right() + 2, second.top(), second.right() - settled.right() - 4, second.height());
    ASSERT_GT(vacated.width(), 4);
    EXPECT_GT(drawnPixels(strip, vacated), 0);
    at(transition, kCollectorSpringMs);
    EXPECT_EQ(strip->leavingCount(), 0u);
    EXPECT_EQ(drawnPixels(strip, vacated), 0);
    EXPECT_GT(drawnPixels(strip, settled), 0);
}

TEST_F(CollectorViewTest, TheEmptyCardAndTheItemsDissolveAndTheHintMakesWayForTheBadge) {
    MotionChoice motion(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    state->addToCollector({big});
    QVariantAnimation* dissolve = bar->contentSwitch();
    ASSERT_TRUE(running(dissolve));
    EXPECT_EQ(dissolve->duration(), kCollectorSpringMs);
    // The switch animation is deleted when it finishes, so contentSwitch returns null after about
    // one spring.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->contentSwitch() == nullptr; }, 5000)) << "and goes when done";

    // Emptied by the move to the Trash: the chips dissolve into the card, and the hint
    // fades out while the badge comes in.
    deleteCollected();
    EXPECT_TRUE(running(bar->contentSwitch()));
    ASSERT_TRUE(bar->freedMessage());
    // The hint fades toward 0 so that the freed badge can take its place.
    ASSERT_TRUE(running(bar->hintFade()));
    EXPECT_EQ(bar->hintFade()->endValue().toDouble(), 0.0);
    at(bar->hintFade(), kCollectorSpringMs);
    EXPECT_EQ(bar->hintOpacity(), 0);

    // A drag over the card brings the hint back, and so does the message's end.
    QMimeData data;
    data.setUrls(urls({"/scan/t.txt"}));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar.get(), &enter);
    // A drag enter fades the hint back toward 1, and a drag leave sends it back toward 0 while the
    // message lasts.
    ASSERT_TRUE(running(bar->hintFade()));
    EXPECT_EQ(bar->hintFade()->endValue().toDouble(), 1.0);
    QDragLeaveEvent leave;
    QApplication::sendEvent(bar.get(), &leave);
    EXPECT_EQ(bar->hintFade()->endValue().toDouble(), 0.0);
    // When the freed message's time runs out, the hint fades back to full opacity.
    clock->advance(CollectorView::kFreedShown);
    EXPECT_FALSE(bar->freedMessage());
    ASSERT_TRUE(running(bar->hintFade()));
    at(bar->hintFade(), kCollectorSpringMs);
    EXPECT_EQ(bar->hintOpacity(), 1);
}

TEST_F(CollectorViewTest, WithReducedMotionEveryChangeShowsAtOnce) {
    MotionChoice motion(true);
    // A width 60 over the wide minimum holds fewer than the three chips below, so the strip has to
    // scroll.
    bar->resize(bar->wideMinimumWidth() + 60, CollectorView::kHeight);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    state->addToCollector({big});
    EXPECT_EQ(bar->contentSwitch(), nullptr);
    CollectorChipStrip* strip = bar->chipStrip();
    state->addToCollector({mid, small});
    // With reduced motion nothing is animated: the new chips have full presence at once, and the
    // strip has already scrolled so that the last one shows.
    EXPECT_FALSE(running(strip->transition()));
    EXPECT_EQ(strip->chipPresence(2), 1);
    ASSERT_GT(strip->contentWidth(), strip->width());
    EXPECT_GT(strip->scrollOffset(), 0);
    EXPECT_TRUE(strip->isChipShown(2)) << "the last chip is in view at once";
    state->removeFromCollector(mid);
    // A removed chip leaves no fading picture behind.
    EXPECT_EQ(strip->leavingCount(), 0u);

    deleteCollected();
    EXPECT_EQ(bar->contentSwitch(), nullptr);
    ASSERT_TRUE(bar->freedMessage());
    EXPECT_FALSE(running(bar->hintFade()));
    // The hint drops to 0 at once. When kFreedShown has passed it is back at 1, and the badge is
    // hidden, again without a fade.
    EXPECT_EQ(bar->hintOpacity(), 0);
    EXPECT_TRUE(bar->freedBadge()->isVisible());
    clock->advance(CollectorView::kFreedShown);
    EXPECT_EQ(bar->hintOpacity(), 1);
    EXPECT_FALSE(bar->freedBadge()->isVisible());
}

} // namespace
} // namespace plenwick::test
