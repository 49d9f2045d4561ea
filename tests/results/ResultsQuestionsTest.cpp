/*
 * Tests the two dialogs that ResultsQuestions raises over the results screen: the offer to find
 * what an app left behind, and the confirmation before moving an item to the Trash. The fixture
 * builds a small tree and finishes a scan on it so that the results view and its questions exist.
 * It records app infos in `bundles` for the fake reader. Each test changes the shared state and
 * then reads back the message boxes. An offer appears only after its app has been read by a user
 * job, offers are shown one at a time, and they wait while an uninstall session is open.
 */
#include "ViewFixture.h"
#include "apps/AppInfo.h"

#include "results/ResultsQuestions.h"
#include "results/ResultsView.h"
#include "scanner/FileTypeStat.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

namespace plenwick::test {
namespace {

// Looks a button up by its exact label and returns null when no button has that label.
QAbstractButton* button(QMessageBox* box, const QString& text) {
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text) return b;
    return nullptr;
}

// /scan ─ Big 100 (big1 100), One.app 10, Two.app 20, Three.app 30
class ResultsQuestionsTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // The root totals 160: Big's 100 plus the packages' 10, 20 and 30. After Big is trashed,
        // 60 remains.
        tree = folder("/scan", {folder("Big", {file("big1", 100)}), node("One.app", FileNode::Kind::package, 10),
                                node("Two.app", FileNode::Kind::package, 20),
                                node("Three.app", FileNode::Kind::package, 30)});
        // Finishing the scan with this tree puts the state in results, and settle lets the root
        // view build the results view before questions() is read.
        state->finishScan(tree, {});
        settle();
        questions = root->resultsView()->questions();
        ASSERT_TRUE(questions);
    }
    QMessageBox* offer() const { return questions->leftoverOffer(); }
    QMessageBox* confirmation() const { return questions->trashConfirmation(); }
    // An app the fake reader reads as `name`.
    void knowApp(const std::string& path, const std::string& name) {
        AppInfo info;
        info.url = path;
        // The identifier is built from the name, so each app given a distinct name gets a distinct
        // identifier.
        info.appID = "com.example." + name;
        info.name = name;
        bundles[path] = info;
    }

    NodeRef tree;
    ResultsQuestions* questions = nullptr;
};

TEST_F(ResultsQuestionsTest, OffersAreAskedOneAfterTheOtherAndWaitForAnOpenSession) {
    EXPECT_FALSE(offer());
    // With an empty name the title is empty too.
    EXPECT_EQ(leftoverOfferTitle(""), "");
    knowApp("/scan/One.app", "One Editor");
    knowApp("/scan/Two.app", "Two");
    knowApp("/scan/Three.app", "Three");
    state->addToCollector({child(tree, "One.app"), child(tree, "Two.app"), child(tree, "Three.app")});
    // The offer names the app as the uninstaller does, once it has been read.
    QApplication::processEvents();
    // Processing events alone does not read the apps, because reading is a user job that runs only
    // in runUserJobs.
    EXPECT_FALSE(offer()) << "asked before the app was read";
    runUserJobs();
    ASSERT_TRUE(offer());
    EXPECT_EQ(offer()->text(), "Also remove what “One Editor” left behind?");
    EXPECT_EQ(offer()->informativeText(),
              "Apps leave settings, caches and data in your home folder (~/.config, ~/.local/share, ~/.cache and more). "
              "Plenwick can look for the ones “One Editor” left, and you choose which to delete along with it.");

    // "Just the App" asks about the next app at once.
    button(offer(), "Just the App")->click();
    QApplication::processEvents();
    ASSERT_TRUE(offer());
    EXPECT_EQ(offer()->text(), "Also remove what “Two” left behind?");
    // Declining One leaves two queued offers: Two's, now showing, and Three's behind it.
    EXPECT_EQ(state->leftoverOffers().size(), 2u);

    // Accepted: a session opens at once and the third offer waits until it closes.
    button(offer(), "Find Leftovers…")->click();
    QApplication::processEvents();
    ASSERT_TRUE(state->uninstallSession());
    EXPECT_EQ(state->uninstallSession()->app().name, "Two");
    EXPECT_FALSE(offer());
    // Accepting removes Two's offer, so only Three's stays queued while the session is open.
    EXPECT_EQ(state->leftoverOffers().size(), 1u);
    state->closeUninstallSession(state->uninstallSession().get());
    QApplication::processEvents();
    ASSERT_TRUE(offer());
    EXPECT_EQ(offer()->text(), "Also remove what “Three” left behind?");

    // Escape is "Just the App".
    QTest::keyClick(offer(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(offer());
    // The last offer is dismissed without opening a session, which empties the queue.
    EXPECT_TRUE(state->leftoverOffers().empty());
    EXPECT_FALSE(state->uninstallSession());
}

TEST_F(ResultsQuestionsTest, TheTrashConfirmationClearsTheItemBeforeItMoves) {
    // With no node, the title falls back to the general wording and the message is empty.
    EXPECT_EQ(trashConfirmTitle(nullptr, {}), "Move to Trash?");
    EXPECT_EQ(trashConfirmMessage(nullptr), "");
    const NodeRef big = child(tree, "Big");
    state->setPendingTrash(big);
    ASSERT_TRUE(confirmation());
    EXPECT_EQ(confirmation()->text(), "Move “Big” to the Trash?");
    EXPECT_EQ(confirmation()->informativeText(), trashConfirmMessage(big.get()));
    EXPECT_TRUE(confirmation()->informativeText().startsWith("This frees about "));

    // Escape cancels; another item shows the dialog again with its name.
    QTest::keyClick(confirmation(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(state->pendingTrash());
    EXPECT_FALSE(confirmation());
    state->setPendingTrash(child(tree, "One.app"));
    ASSERT_TRUE(confirmation());
    EXPECT_EQ(confirmation()->text(), "Move “One.app” to the Trash?");
    // A new pending item while the dialog is open rewrites the same dialog's text.
    state->setPendingTrash(big);
    EXPECT_EQ(confirmation()->text(), "Move “Big” to the Trash?");

    // Confirmed: the item is cleared first, then moved and pruned.
    button(confirmation(), "Move to Trash")->click();
    QApplication::processEvents();
    // The pending item is gone before settle runs the move, so the dialog cannot be asked again
    // for the same node.
    EXPECT_FALSE(state->pendingTrash());
    EXPECT_FALSE(confirmation());
    settle();
    // `trashed` holds the paths handed to the fake trash.
    EXPECT_EQ(trashed, (std::vector<std::string>{"/scan/Big"}));
    EXPECT_EQ(big->parent(), nullptr);
    // 160 minus Big's 100.
    EXPECT_EQ(tree->size(), 60);
}

} // namespace
} // namespace plenwick::test

namespace plenwick::test {
namespace {

// One.app has no entry in `bundles`, so its read fails. Its offer is dropped and Two's is the only
// one queued.
TEST_F(ResultsQuestionsTest, AnAppThatCantBeReadIsNotAskedAboutAndTheNextOneIs) {
    knowApp("/scan/Two.app", "Two");
    state->addToCollector({child(tree, "One.app"), child(tree, "Two.app")}); // One.app is no app on disk
    runUserJobs();
    ASSERT_TRUE(offer());
    EXPECT_EQ(offer()->text(), "Also remove what “Two” left behind?");
    EXPECT_EQ(state->leftoverOffers().size(), 1u);
}

} // namespace
} // namespace plenwick::test
