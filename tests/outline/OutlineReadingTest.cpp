// The outline as assistive technologies read it (QAccessible on the real view), and
// deep rows that keep their depth on screen.

#include "OutlineTableFixture.h"
#include "app/ScanRun.h"
#include "outline/OutlineColumns.h"
#include "outline/OutlineItemModel.h"

#include <QTest>
#include <QAccessible>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>

#include <gmock/gmock.h>

namespace plenwick::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

TEST(OutlineNameIndent, FullLevelsWhileTheDeepestFitsThenEveryFurtherLevelNarrowsAlike) {
    EXPECT_EQ(outlineNameIndent(3, 4, 11, 100), 33);
    EXPECT_EQ(outlineNameIndent(4, 4, 11, 44), 44);
    // 41 levels in 55 points: the first level whole, the other 40 share 44 points.
    EXPECT_EQ(outlineNameIndent(1, 41, 11, 55), 11);
    EXPECT_EQ(outlineNameIndent(41, 41, 11, 55), 55);
    int previous = 0;
    for (int level = 1; level <= 41; ++level) {
        const int x = outlineNameIndent(level, 41, 11, 55);
        EXPECT_GT(x, previous) << level;
        EXPECT_LE(x, 55) << level;
        previous = x;
    }
    // No room beyond the first level: never past the room.
    EXPECT_EQ(outlineNameIndent(5, 10, 11, 8), 8);
    EXPECT_EQ(outlineNameIndent(0, 10, 11, 55), 0);
}

class OutlineReadingTest : public OutlineTableTest {
protected:
    QAccessibleInterface* tree() { return QAccessible::queryAccessibleInterface(&table()); }
    QAccessibleInterface* item(const NodeRef& node) {
        const QModelIndex index = indexOf(node);
        return index.isValid() ? tree()->child(index.row()) : nullptr;
    }
    // Every name the sidebar's elements carry, the tree's rows left out.
    static QStringList namesBelow(QAccessibleInterface* at) {
        QStringList names;
        for (int i = 0; i < at->childCount(); ++i) {
            QAccessibleInterface* each = at->child(i);
            if (!each) continue;
            names << each->text(QAccessible::Name);
            if (each->role() != QAccessible::Tree) names << namesBelow(each);
        }
        return names;
    }
    QStringList sidebarNames() { return namesBelow(QAccessible::queryAccessibleInterface(view.get())); }
    static void toggle(QAccessibleInterface* item) {
        ASSERT_TRUE(item && item->actionInterface());
        ASSERT_TRUE(item->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    }
};

TEST_F(OutlineReadingTest, TheTableReadsAsATreeOfRowsWithLevelsKindsStatesAndNamedColumns) {
    NodeRef root = folder("/scan", {folder("Docs", {file("a.pdf", 300)}), file("top.bin", 20)});
    NodeRef docs = child(root, "Docs"), top = child(root, "top.bin"), pdf = child(docs, "a.pdf");
    scan(root);
    ASSERT_TRUE(tree());
    EXPECT_EQ(tree()->role(), QAccessible::Tree);
    EXPECT_EQ(tree()->text(QAccessible::Name), "Files");
    // One item a row: no header row, no empty row header before each row.
    ASSERT_EQ(tree()->childCount(), 3);
    for (int row = 0; row < 3; ++row) {
        QAccessibleInterface* each = tree()->child(row);
        ASSERT_TRUE(each);
        EXPECT_EQ(each->role(), QAccessible::TreeItem);
        EXPECT_EQ(each->parent(), tree());
        EXPECT_EQ(tree()->indexOfChild(each), row);
        EXPECT_EQ(tree()->child(row), each) << "made once";
    }

    QAccessibleInterface* rootItem = item(root);
    EXPECT_EQ(rootItem->text(QAccessible::Name), QString::fromStdString(state->displayName(*root)));
    EXPECT_THAT(rootItem->text(QAccessible::Description).toStdString(), StartsWith("Folder, level 1, Size: "));
    EXPECT_TRUE(rootItem->state().expandable);
    EXPECT_TRUE(rootItem->state().expanded);

    QAccessibleInterface* docsItem = item(docs);
    EXPECT_EQ(docsItem->text(QAccessible::Name), "Docs");
    const std::string docsText = docsItem->text(QAccessible::Description).toStdString();
    EXPECT_THAT(docsText, StartsWith("Folder, level 2, Size: "));
    EXPECT_THAT(docsText, HasSubstr(", % of Folder: "));
    EXPECT_THAT(docsText, Not(HasSubstr("Items")));  // a hidden column is not read
    EXPECT_TRUE(docsItem->state().expandable);
    EXPECT_TRUE(docsItem->state().collapsed);
    EXPECT_FALSE(docsItem->state().expanded);

    QAccessibleInterface* topItem = item(top);
    EXPECT_THAT(topItem->text(QAccessible::Description).toStdString(), StartsWith("File, level 2, Size: "));
    EXPECT_FALSE(topItem->state().expandable);
    EXPECT_FALSE(topItem->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));

    // Opened through its action, the folder's rows come in below it; an item made
    // before follows its row down.
    toggle(docsItem);
    EXPECT_TRUE(isExpanded(docs));
    EXPECT_TRUE(docsItem->state().expanded);
    ASSERT_EQ(tree()->childCount(), 4);
    EXPECT_EQ(tree()->indexOfChild(topItem), indexOf(top).row());
    EXPECT_EQ(topItem->text(QAccessible::Name), "top.bin");
    EXPECT_THAT(item(pdf)->text(QAccessible::Description).toStdString(), StartsWith("File, level 3, "));

    // A column shown is read by its name, in the order on screen; a collected item
    // says so as its mark does.
    header().showSection(logicalIndex(OutlineColumn::items));
    EXPECT_THAT(docsItem->text(QAccessible::Description).toStdString(), HasSubstr(", Items: 1"));
    state->addToCollector({docs});
    deliver();
    EXPECT_THAT(docsItem->text(QAccessible::Description).toStdString(), HasSubstr("In the Collector"));
    EXPECT_THAT(item(pdf)->text(QAccessible::Description).toStdString(), HasSubstr("Inside a collected folder"));

    // Closed, its rows' items go with them.
    const QAccessible::Id pdfID = QAccessible::uniqueId(item(pdf));
    toggle(docsItem);
    EXPECT_FALSE(isExpanded(docs));
    EXPECT_EQ(QAccessible::accessibleInterface(pdfID), nullptr);
    EXPECT_EQ(tree()->childCount(), 3);
    EXPECT_EQ(tree()->indexOfChild(topItem), 2);
}

// Opening or closing a folder, through its item's action or the keys, tells it once
// (the tree's accessible sends the expanded and collapsed state changes from this;
// tests/outline/screen_reader_test.py hears them on the accessibility bus).
TEST_F(OutlineReadingTest, OpeningOrClosingAFolderTellsItOnce) {
    NodeRef root = folder("/scan", {folder("Docs", {file("a.pdf", 300)}), file("top.bin", 20)});
    NodeRef docs = child(root, "Docs");
    scan(root);
    QAccessibleInterface* docsItem = item(docs);
    ASSERT_TRUE(docsItem);
    auto* model = qobject_cast<OutlineItemModel*>(table().model());
    ASSERT_TRUE(model);
    std::vector<std::pair<const FileNode*, bool>> told;
    QObject::connect(model, &OutlineItemModel::folderOpenChanged, model,
                     [&](const FileNode* node, bool open) { told.emplace_back(node, open); });
    const auto toldOnce = [&](bool open) {
        const bool once = told == std::vector<std::pair<const FileNode*, bool>>{{docs.get(), open}} &&
                          docsItem->state().expanded == open && docsItem->state().collapsed == !open;
        told.clear();
        return once;
    };
    toggle(docsItem);
    EXPECT_TRUE(toldOnce(true)) << "opened through its action";
    toggle(docsItem);
    EXPECT_TRUE(toldOnce(false)) << "closed through its action";
    table().setCurrentIndex(indexOf(docs));
    told.clear();
    QTest::keyClick(&table(), Qt::Key_Right);
    EXPECT_TRUE(toldOnce(true)) << "opened by →";
    QTest::keyClick(&table(), Qt::Key_Left);
    EXPECT_TRUE(toldOnce(false)) << "closed by ←";
    // A folder already closed tells nothing.
    model->setOpen(docs.get(), false);
    EXPECT_TRUE(told.empty());
}

// A named pipe, a socket or a device is read as what it is, not as a file.
TEST_F(OutlineReadingTest, SpecialFilesAreReadAsWhatTheyAre) {
    NodeRef root = folder("/scan", {file("fifo", 0), file("sock", 0), file("tty", 0), file("disk", 0), file("a.txt", 1)});
    child(root, "fifo")->setSpecial(FileNode::Special::pipe);
    child(root, "sock")->setSpecial(FileNode::Special::socket);
    child(root, "tty")->setSpecial(FileNode::Special::characterDevice);
    child(root, "disk")->setSpecial(FileNode::Special::blockDevice);
    scan(root);
    for (const auto& [name, kind] : std::vector<std::pair<std::string, std::string>>{
             {"fifo", "Named pipe"}, {"sock", "Socket"}, {"tty", "Character device"}, {"disk", "Block device"}, {"a.txt", "File"}})
        EXPECT_THAT(item(child(root, name))->text(QAccessible::Description).toStdString(), StartsWith(kind + ", level 2, "))
            << name;
}

TEST_F(OutlineReadingTest, AFolderOfAHundredThousandRowsIsReadRowByRowAsItsItemsAreAskedFor) {
    std::vector<NodeRef> many;
    many.reserve(100000);
    for (int i = 0; i < 100000; ++i) many.push_back(file("f" + std::to_string(i), 1000 + i));
    NodeRef wide = folder("wide", std::move(many));
    NodeRef root = folder("/big", {wide, folder("z", {file("after.bin", 1)})});
    scan(root);
    NodeRef after = child(root, "z");
    QAccessibleInterface* afterItem = item(after);
    ASSERT_TRUE(afterItem);
    const QAccessible::Id afterID = QAccessible::uniqueId(afterItem);

    toggle(item(wide));
    ASSERT_EQ(tree()->childCount(), 100003);
    EXPECT_EQ(tree()->indexOfChild(afterItem), 100002);
    EXPECT_EQ(afterItem->text(QAccessible::Name), "z");
    QAccessibleInterface* last = tree()->child(100001);
    ASSERT_TRUE(last);
    EXPECT_THAT(last->text(QAccessible::Description).toStdString(), StartsWith("File, level 3, "));
    EXPECT_FALSE(last->state().expandable);

    // A new order moves the rows without a word; the items find theirs.
    view->coordinator().model().relist();
    EXPECT_EQ(afterItem->text(QAccessible::Name), "z");

    // A reload forgets every row, and every item with it.
    state->finishScan(folder("/other", {file("x", 1)}), {});
    runUserJobs();
    deliver();
    EXPECT_EQ(QAccessible::accessibleInterface(afterID), nullptr);
    EXPECT_EQ(tree()->childCount(), model().rowCount());
}

TEST_F(OutlineReadingTest, APlaceholderNamesItselfOnlyWhileItShows) {
    EXPECT_THAT(sidebarNames(), Contains("Nothing Scanned"));
    scan(folder("/scan", {file("notes.txt", 10), file("more.txt", 5)}));
    // The rows are read, not a stand-in that is no longer there.
    EXPECT_THAT(sidebarNames(), Not(Contains("Nothing Scanned")));
    for (QAccessibleInterface* at = tree()->parent(); at; at = at->parent())
        EXPECT_NE(at->text(QAccessible::Name), "Nothing Scanned");

    view->searchField()->setText("zzz");
    settle();
    EXPECT_THAT(sidebarNames(), Contains("No Results for “zzz”"));
    view->searchField()->clear();
    settle();
    EXPECT_THAT(sidebarNames(), Not(Contains("No Results for “zzz”")));
    EXPECT_EQ(tree()->childCount(), 3);

    state->scanRun().reset();
    deliver();
    EXPECT_THAT(sidebarNames(), Contains("Nothing Scanned"));
}

// Every button of the filter field is read by a name: its magnifier and, once there
// is text, its clear button.
TEST_F(OutlineReadingTest, TheFilterFieldsButtonsHaveNames) {
    scan(folder("/scan", {file("notes.txt", 10)}));
    view->searchField()->setText("no");
    settle();
    QStringList names;
    for (QToolButton* button : view->searchField()->findChildren<QToolButton*>()) {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(read);
        names << read->text(QAccessible::Name);
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{"Clear Filter", "Filter by Name"}));
}

TEST_F(OutlineReadingTest, DeepRowsNarrowTheirIndentationAndKeepTheRoomOfTheirNames) {
    // /srv ─ level1 ─ … ─ level40 ─ deep.bin at the sidebar's first width.
    NodeRef chain = folder("level40", {file("deep.bin", 900)});
    for (int level = 39; level >= 1; --level) chain = folder("level" + std::to_string(level), {chain});
    NodeRef root = folder("/srv", {chain, folder("other", {file("o.bin", 10)})});
    view.reset();
    makeView(270, 400);
    scan(root);
    settle();
    const int name = logicalIndex(OutlineColumn::name);
    // Shallow rows: a full level each.
    EXPECT_EQ(table().nameOffset(indexOf(root)), table().indentation());
    EXPECT_EQ(table().nameOffset(indexOf(chain)), 2 * table().indentation());

    NodeRef deepest = chain;
    while (!deepest->children().empty()) deepest = deepest->children().front();
    state->select(deepest);
    settle();
    deliver();
    const int columnLeft = header().sectionViewportPosition(name);
    const int columnRight = columnLeft + header().sectionSize(name);
    int previous = -1;
    std::vector<const FileNode*> path;
    for (const FileNode* node = deepest.get(); node; node = node->parent()) path.insert(path.begin(), node);
    ASSERT_EQ(path.size(), 42u);
    for (const FileNode* node : path) {
        const QModelIndex index = model().indexOf(node);
        ASSERT_TRUE(index.isValid());
        // Each row lies right of the one above it, and its name keeps its room.
        const int offset = table().nameOffset(index);
        EXPECT_GT(offset, previous) << node->name();
        previous = offset;
        const QRect cell = table().visualRect(index);
        EXPECT_GE(cell.width(), table().nameRoom()) << node->name();
        EXPECT_LE(cell.right() + 1, columnRight) << node->name();
        // A folder's triangle stays in the column, just before its name.
        if (node->isContainer()) {
            const QRect triangle = table().disclosureRect(index);
            ASSERT_FALSE(triangle.isEmpty()) << node->name();
            EXPECT_GE(triangle.left(), columnLeft) << node->name();
            EXPECT_EQ(triangle.right() + 1, cell.left()) << node->name();
        }
    }
    // Closed again, the rows take their full levels back.
    table().collapse(indexOf(chain));
    EXPECT_EQ(table().nameOffset(indexOf(chain)), 2 * table().indentation());
}

} // namespace
} // namespace plenwick::test
