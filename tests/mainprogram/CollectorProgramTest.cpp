// The collector, the single-item Trash and the folder rescan through the real program:
// pooled scans, the menus' keys, the bar's buttons and the system's Trash (a Trash of
// the test's, through XDG_DATA_HOME).
#include "app/StateFixture.h"
#include "app/AppEnvironment.h"

#include "collector/CollectorTexts.h"
#include "collector/CollectorView.h"
#include "collector/ShellCollectorConfirmSheet.h"
#include "common/TestEnvironment.h"
#include "mainprogram/MainWindow.h"
#include "mainprogram/PlenwickApp.h"
#include "results/ResultsQuestions.h"
#include "results/ResultsView.h"
#include "results/RootView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <filesystem>

namespace plenwick::test {
namespace {

namespace fs = std::filesystem;
using Kind = AppState::Phase::Kind;

// Builds the program's environment from real thread pools, one of two threads and one of one, plus
// FixedVolumes; PlenwickApp takes the function itself, so each program gets fresh pools.
AppEnvironment pooled() {
    return testEnvironment(std::make_shared<ThreadPoolExecutor>(2), std::make_shared<ThreadPoolExecutor>(1),
                           std::make_shared<FixedVolumes>());
}

// Creates any missing parent folders first, so nested paths such as a/b/two.bin can be written;
// the file gets `bytes` copies of 'x' and an existing file is truncated.
void write(const fs::path& path, std::size_t bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << std::string(bytes, 'x');
}

// Each test gets its own scan folder and its own Trash: XDG_DATA_HOME points at a temporary
// directory, so moving to the Trash lands under data/Trash, and TearDown restores the old value.
class CollectorProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(data.isValid() && scan.isValid());
        // The old value is copied into a string before setenv changes the environment; an unset
        // variable is kept as nullopt so that TearDown unsets it rather than setting it to an
        // empty value.
        oldData = std::getenv("XDG_DATA_HOME") ? std::optional<std::string>(std::getenv("XDG_DATA_HOME")) : std::nullopt;
        setenv("XDG_DATA_HOME", data.path().toUtf8().constData(), 1);
        base = scan.path().toStdString();
        // The tree holds 80000 bytes: folder a 60000 (40000 plus 20000 in a/b), c 12000 and d
        // 8000, so each folder's share differs.
        write(base + "/a/one.bin", 40000);
        write(base + "/a/b/two.bin", 20000);
        write(base + "/c/three.bin", 12000);
        write(base + "/d/four.bin", 8000);
    }
    void TearDown() override {
        if (oldData)
            setenv("XDG_DATA_HOME", oldData->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    // Types the keys as one portable-text sequence such as "Ctrl+Shift+R", so the menus' shortcuts
    // fire as they would from the keyboard.
    void press(QWidget* window, const char* keys) {
        QTest::keySequence(window, QKeySequence(QString::fromLatin1(keys), QKeySequence::PortableText));
    }
    // A null NodeRef when the scan holds nothing at that path; the rescan's wait relies on this.
    NodeRef at(AppState& state, const std::string& rel) { return state.nodeForURL(base + "/" + rel); }

    QTemporaryDir data, scan;
    std::optional<std::string> oldData;
    std::string base;
};

TEST_F(CollectorProgramTest, CollectDeleteTrashOneAndRescanAFolder) {
    PlenwickApp program(pooled);
    program.showMainWindow();
    MainWindow& window = program.mainWindow();
    QApplication::setActiveWindow(&window);
    AppState& state = program.appState();
    program.openArguments({"Plenwick", base});
    // The scan runs on the pools, so the test waits until the phase reaches results.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.phase().kind() == Kind::results; }));
    const std::int64_t before = state.root()->size();
    ResultsView* results = window.rootView()->resultsView();
    auto* bar = qobject_cast<CollectorView*>(results->collectorBar());
    ASSERT_TRUE(bar);

    // Collect a folder by its menu key, then delete it from the bar.
    const NodeRef a = at(state, "a");
    const std::int64_t aSize = a->size();
    state.select(a);
    press(&window, "Ctrl+Backspace");
    ASSERT_EQ(state.collector(), std::vector<NodeRef>{a});
    // Only one of the bar's two delete buttons may be visible; whichever is visible is clicked.
    QPushButton* remove = bar->deleteButton()->isVisible() ? bar->deleteButton() : bar->compactDeleteButton();
    QTest::mouseClick(remove, Qt::LeftButton);
    // The confirmation sheet appears after the click, so the test waits for it before Return
    // confirms it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->confirmSheet() && bar->confirmSheet()->isVisible(); }));
    QTest::keyClick(bar->confirmSheet(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.collector().empty(); }));
    EXPECT_FALSE(fs::exists(base + "/a"));
    EXPECT_TRUE(fs::exists(data.path().toStdString() + "/Trash/files/a/b/two.bin"));
    EXPECT_TRUE(fs::exists(data.path().toStdString() + "/Trash/info/a.trashinfo"));
    // The root shrinks by exactly the collected folder's size, read before the delete.
    EXPECT_EQ(state.root()->size(), before - aSize);
    ASSERT_TRUE(bar->freedMessage());
    EXPECT_EQ(*bar->freedMessage(), collectorBytes(aSize) + " moved to the Trash");

    // One item, asked for by its menu key and confirmed in the dialog.
    const NodeRef three = at(state, "c/three.bin");
    state.select(three);
    // Pending events are handled and the window is made active again, so the next shortcut reaches
    // the window.
    QApplication::processEvents();
    QApplication::setActiveWindow(&window);
    press(&window, "Ctrl+Shift+Backspace");
    QMessageBox* ask = results->questions()->trashConfirmation();
    ASSERT_TRUE(ask);
    QAbstractButton* move = nullptr;
    for (QAbstractButton* b : ask->buttons())
        if (b->text() == "Move to Trash") move = b;
    ASSERT_TRUE(move);
    QTest::mouseClick(move, Qt::LeftButton);
    // A trashed node is detached from the tree, so its parent becoming null marks the end of the
    // move.
    ASSERT_TRUE(QTest::qWaitFor([&] { return three->parent() == nullptr; }));
    EXPECT_FALSE(fs::exists(base + "/c/three.bin"));
    EXPECT_FALSE(state.pendingTrash());

    // A file added on disk appears after a rescan of its folder alone.
    const NodeRef d = at(state, "d");
    // five.bin is written after the scan, so only the rescan of d can find it.
    write(base + "/d/five.bin", 30000);
    state.select(d);
    QApplication::processEvents();
    QApplication::setActiveWindow(&window);
    press(&window, "Ctrl+Shift+R");
    ASSERT_TRUE(QTest::qWaitFor([&] { return at(state, "d/five.bin") != nullptr; }));
    EXPECT_TRUE(state.refreshingFolders().empty());
    // `d` is the node held from before the rescan; the node now found at d is a different one and
    // larger by the new file.
    EXPECT_GT(at(state, "d")->size(), d->size());
    EXPECT_EQ(state.selection(), at(state, "d")) << "the selection moved to the new node";
}

} // namespace
} // namespace plenwick::test
