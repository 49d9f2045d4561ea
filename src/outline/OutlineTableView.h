#pragma once
// The outline's tree table: a table of the rows on screen, in which the name column
// indents each row by its depth behind a disclosure triangle. A click on the triangle
// and the Left and Right keys open and close folders; the table reports the row under
// the mouse, hands keys, double clicks and context-menu requests to its coordinator
// first, draws the hover highlight behind the hovered row, drags rows out as files
// and type-selects by name. What any of these do is the coordinator's business.

#include <QTableView>

namespace plenwick {

class FileNode;
class OutlineItemModel;

class OutlineTableView final : public QTableView {
    Q_OBJECT

public:
    explicit OutlineTableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    QHeaderView* header() const { return horizontalHeader(); }

    FileNode* nodeAt(const QPoint& viewportPos) const;
    // The node of the selected row; null when none is selected.
    FileNode* selectedNode() const;

    // ---- Open folders, by their rows ----
    bool isExpanded(const QModelIndex& index) const;
    void expand(const QModelIndex& index);
    void collapse(const QModelIndex& index);
    // The width of one level of indentation.
    int indentation() const noexcept { return indentation_; }
    void setIndentation(int width);

    // The row drawn with the hover highlight (null: none).
    void setHoverNode(const FileNode* node);
    const FileNode* hoverNode() const noexcept { return hoverNode_; }
    // Reports the row now under a resting mouse, when the window is active and the
    // mouse is over the rows; after the list scrolled it runs once the event loop turns.
    void rehoverUnderMouse();
    // Lays out the rows at once, so that a scroll position set next is kept.
    void layoutNow();
    // The rectangle of the row of `index` across the whole viewport.
    QRect rowRect(const QModelIndex& index) const;
    // The narrowest name cell of a row; one indented deeper shows its name in this
    // room at the end of the name column.
    int nameRoom() const;
    // How far into the name column the name of the row of `index` starts.
    int nameOffset(const QModelIndex& index) const;
    // The disclosure triangle of the row of `index` in the viewport; empty for a row
    // that has none.
    QRect disclosureRect(const QModelIndex& index) const;

    // The name cell is the column less the row's indentation.
    QRect visualRect(const QModelIndex& index) const override;
    void keyboardSearch(const QString& search) override;
    // Scrolls up or down to show `index`, never sideways: the name column stays where
    // the user left it, whichever row is revealed.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    // The node of the row under the mouse, or null when it left the rows.
    void rowHovered(plenwick::FileNode* node);
    // A key press. A receiver that handles it accepts it, and the table's own
    // handling is skipped.
    void keyPressed(QKeyEvent* event);
    // A context-menu request over a row (null below the last row), in global coordinates.
    void contextMenuRequested(plenwick::FileNode* node, QPoint globalPos);
    // A drag of the rows starts.
    void dragStarted();
    // The viewport's width changed (also the first time it has one).
    void viewportResized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Tell assistive technologies of the current and selected rows as the rows of a
    // tree (OutlineAccessible), not as cells of a table.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    OutlineItemModel* items() const;
    void noteViewportWidth();
    // The row height the cells ask for, taken whenever the rows are listed afresh.
    void takeRowHeight();

    const FileNode* hoverNode_ = nullptr;
    bool rehoverQueued_ = false;
    int lastViewportWidth_ = 0;
    int indentation_ = 11;
};

} // namespace plenwick
