/*
 * Tests the inspector column: the details panel for one node, its share bars and action buttons,
 * the background kind lookup, how the column splits its height, the disk-usage card and the
 * file-type breakdown. Each fixture calls makeState, builds a small tree with the StateTest
 * helpers and hands it to AppState through finishScan before any widget is built, so every widget
 * reads a finished scan. Tests then drive the widgets or the state (select, navigate,
 * setColorMode) and read back texts, visibility and state. Queued background work advances only
 * when a test runs the utility or user job queues and delivers the results.
 */
#include "app/StateFixture.h"
#include "common/FakeDesktopOpener.h"
#include "home/HomeTexts.h"
#include "scanner/FileTypeStat.h"
#include "scanner/TypeFilter.h"
#include "scanner/VolumeInfo.h"

#include "results/FileKindText.h"
#include "results/FileTypesRowView.h"
#include "results/FileTypesView.h"
#include "results/InspectorView.h"
#include "results/ShellActionButton.h"
#include "results/ShellDiskUsageSummary.h"
#include "results/ShellInspectorDetails.h"
#include "results/ShellShareBar.h"
#include "services/Formatters.h"
#include "shell/ShellText.h"
#include "shell/WrappedToolTip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QRegularExpression>
#include <QScrollArea>
#include <QPushButton>
#include <QToolButton>

#include <filesystem>
#include <fstream>

namespace plenwick::test {
namespace {

// /data: docs/{report.pdf, old/{a.txt}, empty/}, Locked (unreadable), notes.
class InspectorTest : public StateTest {
protected:
    // Sizes add up as follows: old holds a.txt at 50, so docs is 400 + 50 + 0 = 450 and the root
    // is 450 + 0 + 100 = 550; the share and percent checks below divide by these totals.
    void SetUp() override {
        makeState();
        report = file("report.pdf", 400);
        old = folder("old", {file("a.txt", 50)});
        empty = node("empty", FileNode::Kind::directory, 0);
        docs = folder("docs", {report, old, empty});
        locked = node("Locked", FileNode::Kind::inaccessible, 0);
        notes = file("notes", 100);
        root = folder("/data", {docs, locked, notes});
        // The type statistics are computed from the same root, and the details widget is built
        // only afterwards, so its first read sees the finished scan.
        state->finishScan(root, AppState::computeTypeStats(root));
        details = std::make_unique<ShellInspectorDetails>(*state);
        // A panel 270 wide, the column width the InspectorView tests also use.
        details->resize(270, 700);
    }
    // The details widget was built over *state, so it is released before the base fixture's own
    // teardown runs.
    void TearDown() override {
        details.reset();
        StateTest::TearDown();
    }
    // fallback marks a node that is shown because nothing is selected; it picks the caption:
    // CURRENT FOLDER for the root, SCANNED FILE for a lone file, and an empty caption for a real
    // selection.
    void show(const NodeRef& n, bool fallback = false) { details->setNode(n, fallback); }

    NodeRef report, old, empty, docs, locked, notes, root;
    std::unique_ptr<ShellInspectorDetails> details;
};

// When the root stands in for the selection, both share bars are hidden, Collect and Trash are
// off, and the rescan button speaks of the whole scan. Items inside counts the root's three direct
// children: docs, Locked and notes.
TEST_F(InspectorTest, TheRootStandsInForTheSelectionWithoutShares) {
    show(root, true);
    EXPECT_EQ(details->captionText(), "CURRENT FOLDER");
    EXPECT_EQ(details->nameText(), "data");
    EXPECT_EQ(details->kindText(), "Folder");
    EXPECT_FALSE(details->parentShare()->isVisibleTo(details.get()));
    EXPECT_FALSE(details->scanShare()->isVisibleTo(details.get()));
    EXPECT_FALSE(details->collectButton()->isEnabled());
    EXPECT_FALSE(details->trashButton()->isEnabled());
    EXPECT_EQ(details->rescanButton()->accessibleName(), "Rescan");
    EXPECT_TRUE(details->rescanButton()->toolTip().startsWith("Scan everything again ("));
    EXPECT_EQ(details->pathText(), "/data");
    EXPECT_EQ(details->fact("Files"), "4");
    EXPECT_EQ(details->fact("Items inside"), "3");

    // A single scanned file says so; a selected item has no caption.
    show(notes, true);
    EXPECT_EQ(details->captionText(), "SCANNED FILE");
    show(notes, false);
    EXPECT_EQ(details->captionText(), "");
}

// docs is 450 of the root's 550 bytes. Its parent is the root, so a scan share would repeat the
// parent share and stays hidden. report, one level deeper, shows both bars: 400 of 450 for docs
// and 400 of 550 for the scan.
TEST_F(InspectorTest, SharesOfTheFolderAndOfTheScan) {
    show(docs);
    EXPECT_TRUE(details->parentShare()->isVisibleTo(details.get()));
    EXPECT_EQ(details->parentShare()->label(), "of “data”");
    EXPECT_DOUBLE_EQ(details->parentShare()->fraction(), 450.0 / 550.0);
    EXPECT_FALSE(details->scanShare()->isVisibleTo(details.get())); // a child of the root

    show(report);
    EXPECT_EQ(details->parentShare()->label(), "of “docs”");
    EXPECT_TRUE(details->scanShare()->isVisibleTo(details.get()));
    EXPECT_EQ(details->scanShare()->label(), "of scan");
    EXPECT_DOUBLE_EQ(details->scanShare()->fraction(), 400.0 / 550.0);

    // Nothing is a share of a folder that holds nothing: a dash over an empty bar,
    // for its own folder and for a scan of no size alike.
    NodeRef inside = file("zero", 0);
    // empty has size 0, so the zero-byte file under it has a 0-of-0 share: there is no fraction,
    // and the percent reads as a dash instead of a division by zero.
    empty->setChildren({inside});
    show(inside);
    EXPECT_FALSE(details->parentShare()->hasShare());
    EXPECT_EQ(details->parentShare()->percentText(), "—");
}

// An inaccessible node has no known size, so both size texts are dashes; its parent-share bar
// still shows, but with a dash for the percent.
TEST_F(InspectorTest, AnUnreadableFolderHasNoKnownSizeNorShare) {
    show(locked);
    EXPECT_EQ(details->sizeText(), "—");
    EXPECT_EQ(details->fact(ShellInspectorDetails::logicalSizeLabel), "—");
    EXPECT_TRUE(details->parentShare()->isVisibleTo(details.get()));
    EXPECT_EQ(details->parentShare()->percentText(), "—");
    // A readable neighbour keeps its figures.
    show(notes);
    EXPECT_NE(details->sizeText(), "—");
    // notes is 100 of the root's 550. The expected text goes through the same formatPercent, so
    // the check does not depend on how the percent is rounded.
    EXPECT_EQ(details->parentShare()->percentText(), QString::fromStdString(formatPercent(100.0 / 550.0)));
}

// For a plain file the folder-only facts are absent, a file with no modification time has no
// Modified fact, and the rescan button is hidden.
TEST_F(InspectorTest, FactsAndPathFollowTheKindOfNode) {
    show(report);
    EXPECT_EQ(details->fact(ShellInspectorDetails::logicalSizeLabel), "400 bytes");
    EXPECT_FALSE(details->fact("Files"));
    EXPECT_FALSE(details->fact("Items inside"));
    EXPECT_FALSE(details->fact("Modified")); // no date
    EXPECT_EQ(details->pathText(), "/data/docs/report.pdf");
    EXPECT_FALSE(details->rescanButton()->isVisibleTo(details.get()));

    // A date without its seconds.
    NodeRef dated = FileNode::make("dated.txt", FileNode::Kind::file, 10, 10, 1, 1.7e9 /* …:13:20 UTC */);
    docs->setChildren({report, old, empty, dated});
    show(dated);
    ASSERT_TRUE(details->fact("Modified"));
    EXPECT_FALSE(details->fact("Modified")->endsWith(":20")) << details->fact("Modified")->toStdString();
    // The date in the abbreviated style, then hours and minutes (noon UTC: the same
    // day in any zone).
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The default locale was just fixed to US English, which gives a known month name and order.
    // It is put back right after show and before the assertions, because the fact text is produced
    // during show.
    NodeRef noon = FileNode::make("noon.txt", FileNode::Kind::file, 10, 10, 1, 1699963200);
    docs->setChildren({report, old, empty, noon});
    show(noon);
    QLocale::setDefault(QLocale::system());
    ASSERT_TRUE(details->fact("Modified"));
    // The time part allows one or two hour digits and an optional space before AM or PM, since
    // locale data differs on those points.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Nov 14, 2023 \\d{1,2}:\\d{2}\\s?[AP]M$"))
                    .match(*details->fact("Modified"))
                    .hasMatch())
        << details->fact("Modified")->toStdString();

    // A name and path show their control characters and bad bytes as symbols.
    NodeRef odd = file("tab\tname\n\xFF.txt", 10);
    docs->setChildren({report, old, empty, odd});
    show(odd);
    // Tab becomes ⇥, newline becomes ↵ and the invalid byte becomes the replacement character, in
    // the name and in the full path alike.
    EXPECT_EQ(details->nameText(), QString::fromUtf8("tab\u21E5name\u21B5\uFFFD.txt"));
    EXPECT_EQ(details->pathText(), QString::fromUtf8("/data/docs/tab\u21E5name\u21B5\uFFFD.txt"));

    // A folder's path is shown without its final separator and copied with it.
    show(old);
    EXPECT_EQ(details->pathText(), "/data/docs/old");
    // Clicking the copy button puts the path on the system clipboard, and there a folder's path
    // ends in a separator.
    details->copyPathButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "/data/docs/old/");
}

// runUtilityJobs first drains whatever the setup queued, so the zero pending count at the end
// shows that showing an unreadable folder queues no kind lookup.
TEST_F(InspectorTest, AnUnreadableFolderExplainsItselfAndOnlyTheRootsActionsAreOff) {
    runUtilityJobs();
    show(locked);
    EXPECT_TRUE(details->unreadableNotice()->isVisibleTo(details.get()));
    // It names the permissions that refused, as the scan failure does; no privacy
    // setting exists here to send the user to.
    QStringList notice;
    // Only non-empty labels are gathered, so the check compares the notice's wording alone,
    // whatever empty labels the notice also holds.
    for (const QLabel* label : details->unreadableNotice()->findChildren<QLabel*>())
        if (!label->text().isEmpty()) notice << label->text();
    EXPECT_EQ(notice, QStringList{"Its permissions, or those of a folder above it, deny Plenwick access, so its "
                                  "contents (and their size) are missing from the scan."});
    EXPECT_TRUE(details->unreadableNotice()->findChildren<QAbstractButton*>().isEmpty());
    EXPECT_EQ(details->kindText(), "Unreadable folder");
    EXPECT_FALSE(details->fact("Files"));
    // Actions stay enabled for an unreadable folder inside a readable scan. The whole actions
    // section is disabled only when the unreadable folder is itself the scan root.
    EXPECT_TRUE(details->actionsSection()->isEnabled());
    EXPECT_EQ(utility->pendingCount(), 0u); // no lookup

    show(docs);
    EXPECT_FALSE(details->unreadableNotice()->isVisibleTo(details.get()));

    NodeRef lockedRoot = node("/private", FileNode::Kind::inaccessible, 0);
    state->finishScan(lockedRoot, {});
    show(lockedRoot, true);
    EXPECT_FALSE(details->actionsSection()->isEnabled());
}

TEST_F(InspectorTest, RevealAndOpenThatNothingTakesAreToldByTheWindowsAlert) {
    // No xdg-open at all: the thread sanitizer cannot follow its fork from this
    // process, and what xdg-open's answers say is the shell tests' business.
    FakeDesktopOpener opener;
    // Open and reveal both fail here, and each failure reaches the state as an error title and
    // message instead of anything shown on the panel.
    show(notes);
    details->openButton()->click();
    // The open request runs asynchronously, so the test waits up to ten seconds for the error to
    // appear instead of checking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->lastError().has_value(); }, 10000));
    EXPECT_EQ(state->lastErrorTitle(), std::optional<std::string>("Couldn’t Open Item"));
    EXPECT_EQ(state->lastError(),
              std::optional<std::string>("notes: This system has no program that opens files (xdg-open is not installed)."));

    // The error is cleared first, so the second wait can see only the reveal's failure.
    state->setLastError(std::nullopt);
    details->revealButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->lastError().has_value(); }, 10000));
    EXPECT_EQ(state->lastErrorTitle(), std::optional<std::string>("Couldn’t Reveal Item"));
    EXPECT_TRUE(state->lastError()->starts_with("notes: No file manager answered")) << *state->lastError();
}

// Collecting docs makes its button read Uncollect and stay enabled. report, inside the collected
// folder, also reads Uncollect but is disabled, and notes, outside the collection, offers Collect.
TEST_F(InspectorTest, CollectedItemsAndTheirContentsShowUncollect) {
    state->syncCollector({docs});
    show(docs);
    details->refresh();
    EXPECT_EQ(details->collectButton()->text(), "Uncollect");
    EXPECT_TRUE(details->collectButton()->isEnabled());
    EXPECT_EQ(details->collectButton()->toolTip(), "Remove from Collector");
    show(report);
    EXPECT_EQ(details->collectButton()->text(), "Uncollect");
    EXPECT_FALSE(details->collectButton()->isEnabled());
    show(notes);
    EXPECT_EQ(details->collectButton()->text(), "Collect");
    EXPECT_TRUE(details->collectButton()->isEnabled());
}

// A folder other than the root gets a rescan that updates it in place. Clicking Trash only records
// the node as pending trash. The test clears it afterwards so it does not carry into the next
// step.
TEST_F(InspectorTest, ARescannedFolderShowsItsProgressAndTheTrashAsksOnlyUnderTheRoot) {
    show(docs);
    EXPECT_EQ(details->rescanButton()->accessibleName(), "Rescan This Folder");
    EXPECT_TRUE(details->rescanButton()->toolTip().startsWith("Scan this folder again and update it in place ("));
    EXPECT_TRUE(details->trashButton()->isEnabled());
    details->trashButton()->click();
    EXPECT_EQ(state->pendingTrash(), docs);
    state->setPendingTrash({});

    // A node left over from an earlier tree asks nothing.
    NodeRef stray = file("stray", 5);
    // stray's parent is a folder outside the scanned tree, so the trash click leaves nothing
    // pending.
    NodeRef strayParent = folder("/old", {stray});
    show(stray);
    details->trashButton()->click();
    EXPECT_FALSE(state->pendingTrash());
}

TEST_F(InspectorTest, TheTrashsOwnItemsCanNeitherBeCollectedNorTrashed) {
    // The scan has share/Trash/files holding old.txt, and keep.txt at its top. Once it is the
    // finished scan, the files folder and its item refuse both Trash and Collect with the same
    // tooltip.
    const NodeRef scan = trashBehindLinks();
    state->finishScan(scan, {});
    const NodeRef files = child(child(child(scan, "share"), "Trash"), "files");
    for (const NodeRef& n : {files, child(files, "old.txt")}) {
        show(n);
        EXPECT_FALSE(details->trashButton()->isEnabled()) << n->name();
        EXPECT_EQ(details->trashButton()->toolTip(), "It is part of the Trash.");
        EXPECT_FALSE(details->collectButton()->isEnabled()) << n->name();
        EXPECT_EQ(details->collectButton()->toolTip(), "It is part of the Trash.");
    }
    // An ordinary file beside the Trash keeps both actions: Trash has no tooltip, and Collect's
    // tooltip starts with its usual text.
    show(child(scan, "keep.txt"));
    EXPECT_TRUE(details->trashButton()->isEnabled());
    EXPECT_TRUE(details->trashButton()->toolTip().isEmpty());
    EXPECT_TRUE(details->collectButton()->isEnabled());
    EXPECT_TRUE(details->collectButton()->toolTip().startsWith("Add to Collector ("));
}

// Real files are written into the fixture's dir because the kind description is looked up on disk
// by path.
TEST_F(InspectorTest, AKindLookedUpForAnEarlierNodeIsNeverShownForTheNext) {
    const std::string base = dir.path().toStdString();
    std::ofstream(base + "/paper.pdf") << "%PDF-1.4";
    std::ofstream(base + "/plain.txt") << "text";
    NodeRef pdf = file("paper.pdf", 8), txt = file("plain.txt", 4);
    NodeRef disk = folder(base, {pdf, txt});
    state->finishScan(disk, {});
    // Jobs queued so far are drained, so the count below covers exactly the lookups started by the
    // two shows.
    runUtilityJobs();

    show(pdf);
    // Until its lookup finishes, a file shows the fallback kind text computed from the node
    // itself.
    const QString pdfFallback = details->kindText();
    EXPECT_EQ(pdfFallback, fileKindText(*pdf));
    show(txt);
    // Each show queued one lookup, pdf's first and then txt's. Running pdf's first acts as a late
    // answer: after delivery the panel must still show txt's fallback and not the pdf's
    // description.
    ASSERT_EQ(utility->pendingCount(), 2u);
    utility->runOldest(); // the pdf's answer arrives late
    deliver();
    EXPECT_EQ(details->kindText(), fileKindText(*txt));
    utility->runOldest();
    deliver();
    // The same lookup is made directly. When the system has no description, the fallback text is
    // expected instead.
    const std::optional<QString> described = lookUpKindDescription(base + "/plain.txt", FileNode::Kind::file);
    EXPECT_EQ(details->kindText(), described.value_or(fileKindText(*txt)));
    // resolvedKind can be empty when no description was found, so its node is checked only when it
    // is present.
    if (details->resolvedKind()) {
        EXPECT_EQ(details->resolvedKind()->node, txt.get());
    }
}

// Counts strongly red pixels (red above 180, green and blue below 120) along the bar's middle row.
// A zero share gives 0. A tiny share gives a stub of 2 to 5 pixels. A share of 0.5 gives about
// half the bar, within 3 pixels. A share of 3.0 fills the bar and no more because the fill is
// clamped, while the percent text still reads 300%.
TEST(ShareBarPixels, TheFillClampsAndKeepsAStub) {
    ShellShareBar bar;
    bar.resize(200, bar.sizeHint().height());
    const QColor red(255, 0, 0);
    auto filled = [&bar, &red](double fraction) {
        bar.set(QStringLiteral("of scan"), fraction, red);
        const QImage image = bar.grab().toImage();
        const int y = static_cast<int>(bar.barRect().center().y());
        int reddish = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 120 && c.blue() < 120) ++reddish;
        }
        return reddish;
    };
    EXPECT_EQ(filled(0), 0);
    const int stub = filled(0.0001);
    EXPECT_GE(stub, 2);
    EXPECT_LE(stub, 5);
    const double width = bar.barRect().width();
    EXPECT_NEAR(filled(0.5), width / 2, 3);
    EXPECT_NEAR(filled(3.0), width, 3);
    EXPECT_EQ(bar.percentText(), "300%");
}

// Three files on two levels: a.pdf at 300, and sub holding b.png at 200 and c.mov at 100. The
// whole scan is 600 bytes in three categories, and sub alone is 300 bytes in two.
class InspectorViewTest : public StateTest {
protected:
    void SetUp() override {
        makeState();
        pdf = file("a.pdf", 300);
        png = file("b.png", 200);
        movie = file("c.mov", 100);
        sub = folder("sub", {png, movie});
        root = folder("/data", {pdf, sub});
        state->finishScan(root, AppState::computeTypeStats(root));
    }
    NodeRef pdf, png, movie, sub, root;
};

// With nothing selected the details show the root as a fallback. Selecting png shows it as a real
// selection, and clearing the selection goes back to the root.
TEST_F(InspectorViewTest, TheSelectionThenTheFocusThenNothing) {
    InspectorView view(*state);
    view.resize(270, 800);
    EXPECT_TRUE(view.details()->isVisibleTo(&view));
    EXPECT_EQ(view.details()->node(), root);
    EXPECT_TRUE(view.details()->isFallback());
    state->select(png);
    EXPECT_EQ(view.details()->node(), png);
    EXPECT_FALSE(view.details()->isFallback());
    state->select({});
    EXPECT_EQ(view.details()->node(), root);
    EXPECT_GE(view.minimumWidth(), 240);
}

TEST_F(InspectorViewTest, AShortColumnGivesTheDetailsWhatTheBreakdownLeavesAboveIts170) {
    // A file's details want far more than 130 of a column 300 high: they get 130 and
    // scroll, the breakdown keeps 170; details that want less take only that.
    state->setScanVolume(volume("/", "Data", 1000, 400));
    // The column is 300 high and the breakdown keeps 170 of it, so the details area gets 300 − 170
    // = 130 and scrolls.
    InspectorView view(*state);
    view.resize(270, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    state->select(pdf);
    QApplication::processEvents();
    // This guard makes sure the case under test holds: pdf's details want more than the 130 they
    // receive.
    ASSERT_GT(view.upperPart()->heightForWidth(270), 130);
    EXPECT_EQ(view.upperPart()->height(), 130);
    EXPECT_EQ(view.lowerPart()->height(), 170);
    EXPECT_EQ(view.lowerPart()->y(), 130);
    // Cut at 130, no button shows cut: the scrolled area ends below its last whole row.
    const QRect shown = view.upperPart()->viewport()->geometry();
    // Rows 0 to 129 are the 130 pixels of the upper part, so the viewport must end at row 129 or
    // above.
    EXPECT_LE(shown.bottom(), 129);
    for (const QAbstractButton* button : view.details()->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&view)) continue;
        const QRect at(button->mapTo(view.upperPart()->viewport(), QPoint(0, 0)), button->size());
        const QRect inside(QPoint(0, 0), shown.size());
        // Each visible button must lie wholly inside the visible viewport or wholly outside it; a
        // partial overlap would mean a cut button.
        EXPECT_TRUE(inside.contains(at) || !inside.intersects(at)) << button->accessibleName().toStdString();
    }
    view.resize(270, 800);
    QApplication::processEvents();
    // At 800 high there is room, so the upper part takes exactly its preferred height for the
    // width.
    EXPECT_EQ(view.upperPart()->height(), view.upperPart()->heightForWidth(270)) << "room enough: all of it";
}

TEST_F(InspectorViewTest, TheCardNamesAVolumeScanOrTheFolderShare) {
    ShellDiskUsageSummary card(*state);
    card.refresh();
    // The card stays hidden until the state has a scan volume.
    EXPECT_TRUE(card.isHidden()); // no volume yet
    VolumeInfo data = volume("/", "Data", 1000, 400);
    state->setScanVolume(data);
    card.refresh();
    ASSERT_FALSE(card.isHidden());
    // The title depends on whether the scan covers the whole volume, which the test reads back
    // from the state instead of assuming.
    EXPECT_EQ(card.titleText(), state->isWholeVolumeScan() ? "Disk Usage" : "Share of “Data”");
    const std::vector<DiskUsageSegment>& segments = card.bar()->segments();
    ASSERT_FALSE(segments.empty());
    // The last segment is the free space, and the legend has one row per segment.
    EXPECT_EQ(segments.back().id, "free");
    EXPECT_EQ(card.legendRows().size(), segments.size());
    EXPECT_TRUE(card.totalLabel()->toolTip().isEmpty()) << "no reserve, nothing to say";
    // A reserved capacity gives the total label a wrapped tooltip that explains the volume size;
    // before this it had none.
    data.reservedCapacity = 50;
    state->setScanVolume(data);
    card.refresh();
    EXPECT_EQ(card.totalLabel()->toolTip(), wrappedToolTip(home::volumeSizeHelp(data)));
    // Only a folder scan has a first segment named after the scanned folder, with a tooltip that
    // gives its path.
    if (!state->isWholeVolumeScan()) {
        EXPECT_EQ(segments[0].title, "“data” (scanned)");
        EXPECT_EQ(card.legendRows()[0]->toolTip(), "Everything scanned in /data");
    }
}

TEST_F(InspectorViewTest, TheCardAtTheDefaultWidthCutsNothingAndMarksHelpBesideItsTitle) {
    // At the default width of 270 with a long volume name, the card's title may wrap but must show
    // every line and sit left of the capacity label, and the capacity text must not be elided.
    state->setScanVolume(volume("/", "File System", 270'550'000'000, 80'640'000'000));
    InspectorView view(*state);
    view.resize(270, 900);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QApplication::processEvents();
    ShellDiskUsageSummary* card = view.findChild<ShellDiskUsageSummary*>();
    ASSERT_TRUE(card && card->isVisible());
    QLabel* title = card->titleLabel();
    ASSERT_EQ(title->text(), "Share of “File System”");
    EXPECT_LE(title->heightForWidth(title->width()), title->height()) << "every line of the title shows";
    EXPECT_LT(title->geometry().right(), card->totalLabel()->geometry().left()) << "beside the capacity";
    EXPECT_EQ(card->totalLabel()->shownText(), card->totalLabel()->text());

    // A row with help: title, then its info mark, then the room before the size.
    QWidget* row = card->legendRows()[0];
    // The first legend row has two texts, title and size, and one label as its info mark. The mark
    // must sit at most 8 pixels after the title, the size must end at the row's right edge, and no
    // text may be elided.
    const QList<ShellText*> texts = row->findChildren<ShellText*>();
    QLabel* info = row->findChild<QLabel*>();
    ASSERT_EQ(texts.size(), 2);
    ASSERT_TRUE(info);
    EXPECT_LE(info->x() - texts[0]->geometry().right(), 8) << "the mark follows the title";
    EXPECT_EQ(texts[1]->geometry().right(), row->width() - 1) << "the size sits at the end";
    for (ShellText* text : texts) EXPECT_EQ(text->shownText(), text->text());
}

TEST_F(InspectorViewTest, ALargeScansSummaryTakesTwoLinesRatherThanBeingCut) {
    // A single statistic with a large byte total and file count makes the summary too long for one
    // line at a width of 270.
    std::vector<FileTypeStat> stats{{"iso", FileCategory::diskImages, 189'910'000'000, 1'439'007, {0.5, 0.4, 0.3}}};
    state->finishScan(root, stats);
    InspectorView view(*state);
    view.resize(270, 800);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QApplication::processEvents();
    FileTypesView* types = view.findChild<FileTypesView*>();
    ASSERT_TRUE(types);
    const QString summary = types->summaryText();
    ASSERT_TRUE(summary.endsWith("1,439,007 files"));
    const QStringList lines = types->summaryLines();
    // Joining the lines with a space must give back the whole summary, so the split loses no
    // character.
    EXPECT_EQ(lines.size(), 2) << "too long for one line beside the scope menu at 270 points";
    EXPECT_EQ(lines.join(" "), summary) << "every character shows";
    EXPECT_EQ(types->rows()[0].subtitle, "1 type");
}

TEST_F(InspectorViewTest, ClickingARowHighlightsItAndAgainRestoresTheColourMode) {
    // Starting in byFolder mode shows that a highlight switches to a mode that matches the rows
    // and later restores this one.
    state->setColorMode(ColorMode::byFolder);
    FileTypesView view(*state);
    view.resize(270, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_EQ(view.rows().size(), 3u); // documents, images, video
    EXPECT_EQ(view.summaryText(), "600 bytes in files · 3 files");

    // Each click goes to the list's viewport at the centre of the row's visual rectangle.
    auto clickRow = [&view](int index) {
        QListView* list = view.list();
        const QRect rect = list->visualRect(list->model()->index(index, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    };
    // Highlighting images sets a category type filter and switches the colour mode to byKind.
    // Clicking the same row again removes the filter and restores byFolder.
    clickRow(1); // images
    ASSERT_TRUE(state->typeFilter());
    EXPECT_EQ(*state->typeFilter(), TypeFilter::category(FileCategory::images));
    EXPECT_EQ(state->colorMode(), ColorMode::byKind);
    EXPECT_TRUE(view.highlightBar()->isVisible());
    EXPECT_TRUE(view.isHighlightBarShown());
    EXPECT_EQ(view.highlightText(), "Highlighting Images");
    clickRow(1);
    EXPECT_FALSE(state->typeFilter());
    EXPECT_EQ(state->colorMode(), ColorMode::byFolder);
    EXPECT_FALSE(view.isHighlightBarShown());
    // The bar animates out, so the test waits for it to become invisible, while the shown flag is
    // already false.
    ASSERT_TRUE(QTest::qWaitFor([&view] { return !view.highlightBar()->isVisible(); })); // once it has slid away

    // By extension, and the user's own choice of mode survives the end of the highlight.
    view.segmentButton(FileTypesSegment::extensions)->click();
    // In the extensions segment the rows are extensions, and a highlight colours byType. The test
    // then picks byKind during the highlight, and clearing the highlight keeps that choice instead
    // of restoring the saved mode.
    ASSERT_EQ(view.rows().size(), 3u);
    EXPECT_EQ(view.rows()[0].title, ".pdf");
    clickRow(0);
    EXPECT_EQ(state->colorMode(), ColorMode::byType);
    state->setColorMode(ColorMode::byKind);
    view.clearHighlightButton()->click();
    EXPECT_FALSE(state->typeFilter());
    EXPECT_EQ(state->colorMode(), ColorMode::byKind);
}

TEST_F(InspectorViewTest, LeavingTheResultsGivesBackTheColourModeButHidingTheInspectorDoesNot) {
    state->setColorMode(ColorMode::byFolder);
    FileTypesView view(*state);
    view.show();
    // Highlighting the first row saves byFolder and switches to byKind. Merely hiding the view
    // keeps byKind while the phase has not left the results.
    view.toggleHighlight(view.rows()[0]);
    EXPECT_EQ(state->colorMode(), ColorMode::byKind);
    view.hide(); // the inspector is hidden; the results stay
    EXPECT_EQ(state->colorMode(), ColorMode::byKind);
    // Shown anew, the breakdown remembers nothing of before: a highlight started now
    // is what leaving the results gives back.
    view.show();
    // The filter and mode are reset by hand before a fresh highlight, so the mode it saves is
    // byFolder again.
    state->setTypeFilter(std::nullopt);
    state->setColorMode(ColorMode::byFolder);
    view.toggleHighlight(view.rows()[0]);
    EXPECT_EQ(state->colorMode(), ColorMode::byKind);
    // After the phase moves to home, hiding the view gives back the saved byFolder mode.
    state->setPhase(AppState::Phase::home());
    view.hide();
    EXPECT_EQ(state->colorMode(), ColorMode::byFolder);
}

TEST_F(InspectorViewTest, ShownAnewTheBreakdownStartsFromItsInitialValues) {
    FileTypesView view(*state);
    view.show();
    // The view is moved off every initial value: the extensions segment, the current-folder scope
    // loaded for sub, and a colour mode saved by a highlight.
    view.setSegment(FileTypesSegment::extensions);
    view.setScope(FileTypesScope::currentFolder);
    state->navigate(sub);
    runUserJobs();
    state->setColorMode(ColorMode::byFolder);
    view.toggleHighlight(view.rows()[0]);
    ASSERT_TRUE(view.colorModeMemory().saved);
    view.hide(); // the inspector is hidden
    view.show(); // and shown again
    // After hide and show the view is back to kinds and the whole scan, with no saved mode,
    // nothing loading, and a scope button that reads Whole Scan.
    EXPECT_EQ(view.segment(), FileTypesSegment::kinds);
    EXPECT_EQ(view.scope(), FileTypesScope::wholeScan);
    EXPECT_FALSE(view.colorModeMemory().saved);
    EXPECT_FALSE(view.isLoadingFolder());
    EXPECT_EQ(view.scopeButton()->text(), "Whole Scan");
    // The folder's statistics are computed again: the cache started empty too.
    view.setScope(FileTypesScope::currentFolder);
    // Choosing the current folder again starts a new load, because the per-folder cache was
    // emptied along with the rest.
    EXPECT_TRUE(view.isLoadingFolder());
}

// The view is never shown here; scope changes and navigation still drive it.
TEST_F(InspectorViewTest, TheCurrentFolderIsComputedInTheBackground) {
    FileTypesView view(*state);
    view.setScope(FileTypesScope::currentFolder);
    // While the focus is the root, the current-folder scope reuses the scan's statistics (three
    // rows) with no background work.
    EXPECT_EQ(view.rows().size(), 3u); // the focus is the root: the scan's statistics
    // Navigating into sub queues its statistics on the user job queue. Until runUserJobs runs the
    // job, the view shows a Calculating placeholder and the scope button names the folder.
    state->navigate(sub);
    EXPECT_TRUE(view.isLoadingFolder());
    EXPECT_TRUE(view.isShowingPlaceholder());
    EXPECT_EQ(view.placeholderText(), "Calculating…");
    EXPECT_EQ(view.scopeButton()->text(), "sub");
    runUserJobs();
    EXPECT_FALSE(view.isLoadingFolder());
    EXPECT_EQ(view.rows().size(), 2u);
    // sub holds b.png at 200 and c.mov at 100: 300 bytes in 2 files.
    EXPECT_EQ(view.summaryText(), "300 bytes in files · 2 files");

    // Back and forth: the folder's statistics are kept.
    state->navigate(root);
    // Going back to sub after the root finds its statistics in the cache, so nothing is loading
    // and no job is queued.
    state->navigate(sub);
    EXPECT_FALSE(view.isLoadingFolder());
    EXPECT_EQ(userInitiated->pendingCount(), 0u);
}

TEST_F(InspectorViewTest, AnEmptyScanShowsNoFiles) {
    NodeRef nothing = node("/empty", FileNode::Kind::directory, 0);
    state->finishScan(nothing, {});
    FileTypesView view(*state);
    EXPECT_TRUE(view.isShowingPlaceholder());
    EXPECT_EQ(view.placeholderText(), "No Files");
    // A scan with no files shows the No Files placeholder, and the summary still counts zero bytes
    // and zero files.
    EXPECT_EQ(view.summaryText(), "Zero KB in files · 0 files");
}

} // namespace
} // namespace plenwick::test
