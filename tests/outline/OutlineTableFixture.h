/*
 * Fixture for the outline table tests: SetUp fixes the default locale to US English, then builds
 * the state and a shown, active outline view on it. scan hands a finished tree to the state and
 * runs the user and utility jobs it queues before delivering the results; settle delivers, runs
 * user jobs and delivers again. The accessors reach the table, model and header through the view's
 * coordinator.
 */
#pragma once
// A state on manual executors with the outline sidebar on screen (offscreen).

#include "app/StateFixture.h"
#include "outline/FileOutlineView.h"
#include "outline/OutlineItemModel.h"
#include "outline/OutlineTableCoordinator.h"
#include "outline/OutlineTableView.h"
#include "scanner/FileTypeStat.h"

#include <QApplication>
#include <QHeaderView>
#include <QLocale>

namespace plenwick::test {

// The rows directly below the row of `folder`, first to last: none when it is closed.
inline std::vector<QModelIndex> rowsUnder(const OutlineItemModel& model, const FileNode* folder) {
    std::vector<QModelIndex> rows;
    const QModelIndex at = model.indexOf(folder);
    if (!at.isValid()) return rows;
    const int depth = model.levelOf(at);
    // Rows are flat with a level each, so the folder's rows follow it until a row at its own level
    // or above. Example: folder at level 1, then rows at levels 2, 3, 2, 1 gives the first and
    // third.
    for (int row = at.row() + 1; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        const int level = model.levelOf(index);
        if (level <= depth) break;
        if (level == depth + 1) rows.push_back(index);
    }
    return rows;
}

class OutlineTableTest : public StateTest {
protected:
    void SetUp() override {
        // Set before the state and view exist, so names are ordered in English from the start.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        makeState();
        makeView();
    }
    void TearDown() override {
        // The view was built on `*state`, so it goes before the state is torn down.
        view.reset();
        StateTest::TearDown();
        QLocale::setDefault(QLocale::system());
    }
    void makeView(int width = 300, int height = 400) {
        view = std::make_unique<FileOutlineView>(*state, nullptr, std::chrono::milliseconds(0));
        view->resize(width, height);
        view->show();
        QApplication::setActiveWindow(view.get());
        deliver();
    }
    void scan(const NodeRef& root) {
        state->finishScan(root, {});
        runUserJobs();
        runUtilityJobs();
        deliver();
    }
    // Lets pauses and deferred syncs run, and the walks they started.
    void settle() {
        deliver();
        runUserJobs();
        deliver();
    }
    OutlineTableCoordinator& coordinator() { return view->coordinator(); }
    OutlineTableView& table() { return coordinator().view(); }
    OutlineItemModel& model() { return coordinator().model(); }
    QHeaderView& header() { return *table().header(); }
    QModelIndex indexOf(const NodeRef& node) { return model().indexOf(node.get()); }
    std::vector<QModelIndex> rowsUnder(const NodeRef& folder) { return test::rowsUnder(model(), folder.get()); }
    // The row of the folder that holds the row of `index`.
    QModelIndex parentRow(const QModelIndex& index) {
        const FileNode* node = model().nodeAt(index);
        // Invalid for a row with no node or a node without a parent.
        return node && node->parent() ? model().indexOf(node->parent()) : QModelIndex();
    }
    bool isExpanded(const NodeRef& node) { return table().isExpanded(indexOf(node)); }
    QPoint centreOf(const NodeRef& node) { return table().visualRect(indexOf(node)).center(); }

    std::unique_ptr<FileOutlineView> view;
};

} // namespace plenwick::test
