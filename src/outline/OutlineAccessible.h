#pragma once
// The outline table as assistive technologies read it: a tree, not a table. The
// table's rows are flat, so the tree is told as a tree view tells it: one tree item
// per row, in the order on screen, each saying its level, whether it is a folder and
// whether it can be and is open, with the shown columns named beside their values.
// Items are made when asked for and kept by their node until their row goes, so a
// folder of 100,000 rows costs nothing until a reader walks it. GUI thread only.

#include <QAccessibleWidget>
#include <QPointer>

#include <memory>
#include <unordered_map>

namespace plenwick {

class FileNode;
class OutlineRowAccessible;
class OutlineTableView;

// Has the outline table read through OutlineTreeAccessible (once per process; the
// program does it as it starts, before its windows are made).
void installOutlineAccessibility();

class OutlineTreeAccessible final : public QAccessibleWidget {
public:
    explicit OutlineTreeAccessible(OutlineTableView* view);
    ~OutlineTreeAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessible::Role role() const override { return QAccessible::Tree; }

    OutlineTableView* view() const;

private:
    // Forgets the items of all rows, or of the rows `first` to `last`.
    void forgetItems();
    void forgetItems(int first, int last);
    // Rows from `from` on moved by `by`: their items follow.
    void shiftItems(int from, int by);
    static OutlineRowAccessible* item(QAccessible::Id id);
    // A folder's row opened or closed: its item tells assistive technologies.
    void tellOpenChanged(const FileNode* node, bool open);

    mutable std::unordered_map<const FileNode*, QAccessible::Id> items_;
    // Follows the model's changes for the items' sake.
    std::unique_ptr<QObject> watcher_;
};

// The row of one node: a tree item.
class OutlineRowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The item of `node`, whose row is `row` now.
    OutlineRowAccessible(OutlineTableView* view, const FileNode* node, int row);

    const FileNode* node() const noexcept { return node_; }
    // The row's index in the table now; -1 when it has none.
    int row() const;
    // Rows from `from` on moved by `by`.
    void rowMoved(int from, int by) {
        if (rowHint_ >= from) rowHint_ += by;
    }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QPointer<OutlineTableView> view_;
    const FileNode* node_;
    mutable int rowHint_;
};

} // namespace plenwick
