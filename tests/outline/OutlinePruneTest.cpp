// Many items pruned from an outline whose folders are all open: one listing of the
// rows and one change of layout per edit, whatever the number of rows removed; the
// rows as a fresh listing gives them, the selection and open folders kept.

#include "OutlineTableFixture.h"

#include "app/TreeUpkeep.h"
#include "outline/LocaleNameCollation.h"
#include "outline/OutlineColumns.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>

#include <algorithm>
#include <string>
#include <vector>

namespace plenwick::test {
namespace {

class OutlinePruneTest : public OutlineTableTest {
protected:
    // `count` folders of one file each below the root, every one of them open.
    NodeRef root;
    std::vector<NodeRef> folders, files;

    void scanFolders(std::size_t count) {
        std::vector<NodeRef> top;
        for (std::size_t i = 0; i < count; ++i) {
            NodeRef f = file("file" + std::to_string(i) + ".dat", 4096 * static_cast<std::int64_t>(1 + i % 97));
            files.push_back(f);
            folders.push_back(folder("folder" + std::to_string(i), {f}));
        }
        root = folder("/scan", folders);
        scan(root);
        // Inside a closed root they open with its rows, in one insertion.
        model().setOpen(root.get(), false);
        std::vector<const FileNode*> open;
        for (const NodeRef& folder : folders) open.push_back(folder.get());
        model().open(open);
        const FileNode* top1[] = {root.get()};
        model().open(top1);
        model().finishInsertingRows();
        deliver();
    }

    // The rows a model listing the tree afresh, with the same folders open, shows.
    void expectRowsAsListedAfresh() {
        const LocaleNameCollation names;
        OutlineItemModel fresh(names);
        fresh.setSort(model().sort());
        fresh.showTree(root, model().openFolders());
        ASSERT_EQ(model().rowCount(), fresh.rowCount());
        int differing = 0;
        for (int row = 0; row < fresh.rowCount(); ++row) {
            const QModelIndex ours = model().index(row, 0), theirs = fresh.index(row, 0);
            if (model().nodeAt(ours) != fresh.nodeAt(theirs) || model().levelOf(ours) != fresh.levelOf(theirs)) ++differing;
        }
        EXPECT_EQ(differing, 0);
    }

    void pruneInSlicesAndWait(std::vector<NodeRef> nodes) {
        bool done = false;
        state->treeUpkeep().pruneInSlices(std::move(nodes), [&](std::int64_t) { done = true; });
        for (int turn = 0; turn < 100000 && !done; ++turn) deliver();
        ASSERT_TRUE(done);
        settle();
    }
};

TEST_F(OutlinePruneTest, PruningAFilePerOpenFolderListsTheRowsOnceAndTellsTheTableOnce) {
    for (const std::size_t count : {std::size_t{1000}, std::size_t{10000}}) {
        SCOPED_TRACE(count);
        root.reset(), folders.clear(), files.clear();
        scanFolders(count);
        const int rowsBefore = model().rowCount();
        ASSERT_EQ(rowsBefore, static_cast<int>(2 * count + 1));
        const NodeRef kept = folders[count / 2];
        state->select(kept);
        deliver();

        int layouts = 0, removals = 0, resets = 0;
        const QMetaObject::Connection counting[] = {
            QObject::connect(&model(), &QAbstractItemModel::layoutChanged, [&] { ++layouts; }),
            QObject::connect(&model(), &QAbstractItemModel::rowsRemoved, [&] { ++removals; }),
            QObject::connect(&model(), &QAbstractItemModel::modelAboutToBeReset, [&] { ++resets; }),
        };
        const std::uint64_t stepsBefore = model().listingSteps();
        state->treeUpkeep().prune(files);
        const std::uint64_t steps = model().listingSteps() - stepsBefore;
        for (const QMetaObject::Connection& c : counting) QObject::disconnect(c);

        // One change of layout, the rows listed about once: a search of every open
        // folder for each child would take count² / 2 steps.
        EXPECT_EQ(layouts, 1);
        EXPECT_EQ(removals, 0);
        EXPECT_EQ(resets, 0);
        EXPECT_LE(steps, 8u * static_cast<std::uint64_t>(rowsBefore));
        EXPECT_EQ(model().rowCount(), static_cast<int>(count + 1));
        expectRowsAsListedAfresh();
        // The emptied folders keep their place among the open ones.
        EXPECT_EQ(model().openCount(), count + 1);
        // The selection and the current row stay on their folder.
        const QModelIndexList selected = table().selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(model().nodeAt(selected.front()), kept.get());
        EXPECT_EQ(model().nodeAt(table().selectionModel()->currentIndex()), kept.get());
    }
}

TEST_F(OutlinePruneTest, ASliceListsTheRowsOfWhatItChangedNotEveryOpenRow) {
    // A slice of a prune takes a file from each of a few open folders among many: the
    // rows listed follow the folders it changed, whatever the number of rows shown.
    constexpr std::size_t slice = 64;
    for (const std::size_t count : {std::size_t{1000}, std::size_t{10000}}) {
        SCOPED_TRACE(count);
        root.reset(), folders.clear(), files.clear();
        scanFolders(count);
        for (std::size_t first = 0; first < 3 * slice; first += slice) {
            const std::vector<NodeRef> part(files.begin() + static_cast<std::ptrdiff_t>(first),
                                            files.begin() + static_cast<std::ptrdiff_t>(first + slice));
            int layouts = 0;
            const QMetaObject::Connection counting =
                QObject::connect(&model(), &QAbstractItemModel::layoutChanged, [&] { ++layouts; });
            const std::uint64_t before = model().listingSteps();
            state->treeUpkeep().prune(part);
            const std::uint64_t steps = model().listingSteps() - before;
            QObject::disconnect(counting);
            EXPECT_EQ(layouts, 1);
            // Each emptied folder's row placed anew, and the root's; listing every
            // row would take 2 × count.
            EXPECT_LE(steps, 4 * slice + 4);
            expectRowsAsListedAfresh();
        }
        EXPECT_EQ(model().rowCount(), static_cast<int>(2 * count + 1 - 3 * slice));
    }
}

TEST_F(OutlinePruneTest, FilesAndOpenFoldersPrunedAtSeveralDepthsListAsAfreshInEveryOrder) {
    // Folders two deep, all open: files go from either depth and whole folders from
    // the inner one, so changed folders hold changed ones, their sizes and item counts
    // move them among their siblings, and open folders leave.
    for (const int column : {logicalIndex(OutlineColumn::size), logicalIndex(OutlineColumn::name),
                             logicalIndex(OutlineColumn::items)}) {
        SCOPED_TRACE(column);
        std::vector<NodeRef> outer, inner, gone;
        for (int i = 0; i < 60; ++i) {
            const std::string n = std::to_string(i);
            std::vector<NodeRef> innerFiles;
            for (int f = 0; f < 3; ++f) innerFiles.push_back(file("i" + n + "-" + std::to_string(f), 10 + (i * 7 + f) % 13));
            NodeRef in = folder("s" + n, innerFiles);
            NodeRef loose = file("o" + n, 5 + i % 4);
            inner.push_back(in);
            outer.push_back(folder("d" + n, {in, loose, file("p" + n, 30)}));
            if (i % 3 == 0) gone.push_back(innerFiles[i % 2]);
            if (i % 5 == 1) gone.push_back(in);
            if (i % 4 == 2) gone.push_back(loose);
        }
        root = folder("/scan", outer);
        scan(root);
        model().setOpen(root.get(), true);
        for (std::size_t i = 0; i < outer.size(); ++i) {
            model().setOpen(outer[i].get(), true);
            model().setOpen(inner[i].get(), true);
        }
        model().finishInsertingRows();
        header().setSortIndicator(column, column == logicalIndex(OutlineColumn::size) ? Qt::DescendingOrder
                                                                                      : Qt::AscendingOrder);
        settle();
        expectRowsAsListedAfresh();
        for (std::size_t first = 0; first < gone.size(); first += 7) {
            const std::vector<NodeRef> part(gone.begin() + static_cast<std::ptrdiff_t>(first),
                                            gone.begin() + static_cast<std::ptrdiff_t>(std::min(first + 7, gone.size())));
            state->treeUpkeep().prune(part);
            expectRowsAsListedAfresh();
        }
        for (std::size_t i = 1; i < inner.size(); i += 5) EXPECT_FALSE(model().isOpen(inner[i].get()));
        EXPECT_EQ(model().openCount(), 1 + outer.size() + inner.size() - (inner.size() + 3) / 5);
    }
}

TEST_F(OutlinePruneTest, AFolderSwappedForItsRescanListsAsAfreshAndItsOpenFoldersAreForgotten) {
    scanFolders(200);
    // The swapped folder holds an open folder of its own; the new scan of it is larger
    // and moves it among its siblings.
    NodeRef inner = folder("inner", {file("deep.dat", 10)});
    NodeRef hidden = folder("hidden", {file("h.dat", 5)});
    NodeRef shut = folder("shut", {hidden});
    NodeRef old = folder("swapped", {inner, shut, file("a.dat", 20)});
    std::vector<NodeRef> top = folders;
    top.push_back(old);
    root = folder("/scan", top);
    scan(root);
    model().setOpen(root.get(), true);
    for (const NodeRef& f : top) model().setOpen(f.get(), true);
    model().setOpen(inner.get(), true);
    // An open folder kept inside a closed one goes too.
    model().setOpen(shut.get(), true);
    model().setOpen(hidden.get(), true);
    model().setOpen(shut.get(), false);
    model().finishInsertingRows();
    settle();
    const std::size_t openBefore = model().openCount();

    NodeRef rescanned = folder("swapped", {folder("inner", {file("deep.dat", 10)}), file("b.dat", 900000)});
    state->treeUpkeep().replace(old, rescanned, {});
    settle();
    expectRowsAsListedAfresh();
    EXPECT_FALSE(model().isOpen(old.get()));
    EXPECT_FALSE(model().isOpen(inner.get()));
    EXPECT_FALSE(model().isOpen(hidden.get()));
    EXPECT_EQ(model().openCount(), openBefore - 3);
    EXPECT_GE(model().indexOf(rescanned.get()).row(), 0);
}

TEST_F(OutlinePruneTest, PrunedInSlicesTheRowsEndAsListedAfreshWithTheSelectionKept) {
    scanFolders(10000);
    const NodeRef kept = folders[1234];
    state->select(kept);
    deliver();
    int resets = 0;
    QObject::connect(&model(), &QAbstractItemModel::modelAboutToBeReset, [&] { ++resets; });
    pruneInSlicesAndWait(files);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(model().rowCount(), 10001);
    expectRowsAsListedAfresh();
    const QModelIndexList selected = table().selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(model().nodeAt(selected.front()), kept.get());
}

TEST_F(OutlinePruneTest, OpenFoldersThatLeaveTheTreeAreForgottenShownOrNot) {
    scanFolders(1000);
    const NodeRef closed = folders[1];
    model().setOpen(closed.get(), false);
    std::vector<NodeRef> gone, left;
    for (std::size_t i = 0; i < folders.size(); ++i) (i % 2 == 0 ? gone : left).push_back(folders[i]);
    state->select(left.back());
    deliver();

    // Open folders with rows go with them.
    state->treeUpkeep().prune(gone);
    EXPECT_EQ(model().openCount(), left.size()); // the root's, not the closed one's
    for (const NodeRef& folder : gone) EXPECT_FALSE(model().isOpen(folder.get()));
    expectRowsAsListedAfresh();
    const QModelIndexList selected = table().selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(model().nodeAt(selected.front()), left.back().get());

    // So do open folders hidden in a closed one.
    model().setOpen(root.get(), false);
    ASSERT_EQ(model().rowCount(), 1);
    pruneInSlicesAndWait(left);
    EXPECT_EQ(model().openCount(), 0u);
    EXPECT_TRUE(model().openFolders().empty());
    EXPECT_EQ(model().rowCount(), 1);
}

TEST_F(OutlinePruneTest, FoldersOpenedOneByOneListAsAfreshAndCostWhatTheyShow) {
    // Opening folders one at a time, by hand or by key, each a wide folder's child or
    // a child of one just opened: the rows stay as a fresh listing gives them, and an
    // opening costs its own rows, not every folder open before it.
    for (const std::size_t count : {std::size_t{1000}, std::size_t{10000}}) {
        SCOPED_TRACE(count);
        root.reset(), folders.clear(), files.clear();
        std::vector<NodeRef> inner;
        for (std::size_t i = 0; i < count; ++i) {
            NodeRef deeper = folder("inner" + std::to_string(i), {file("f" + std::to_string(i), 4096)});
            inner.push_back(deeper);
            folders.push_back(folder("folder" + std::to_string(i), {deeper}));
        }
        root = folder("/scan", folders);
        scan(root);
        model().setOpen(root.get(), true);
        model().finishInsertingRows();
        deliver();
        const std::uint64_t before = model().listingSteps();
        for (std::size_t i = 0; i < count; ++i) {
            model().setOpen(folders[i].get(), true);
            if (i % 3 == 0) model().setOpen(inner[i].get(), true);
        }
        model().finishInsertingRows();
        deliver();
        EXPECT_LE(model().listingSteps() - before, 16 * static_cast<std::uint64_t>(model().rowCount()));
        expectRowsAsListedAfresh();
    }
}

} // namespace
} // namespace plenwick::test
