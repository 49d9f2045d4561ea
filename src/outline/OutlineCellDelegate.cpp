/*
 * Paints each outline cell by hand over the style's item background, taking every text and number
 * from the OutlineCellContent functions and laying them out itself. paint finds the node and
 * column of an index, dims the row for the type filter, and hands a CellPaint to the painter for
 * that column. A CellPaint bundles the painter, rect, palette and selection state with the
 * delegate's text cache. cellText, collectedText and detailText return the same texts as strings
 * for callers that read cells rather than look at them, and helpEvent shows the name column's
 * tooltip.
 */
#include "outline/OutlineCellDelegate.h"

#include "app/AppState.h"
#include "outline/OutlineCellContent.h"
#include "outline/OutlineColumns.h"
#include "outline/OutlineFileIcons.h"
#include "outline/OutlineGlyphs.h"
#include "shell/Symbols.h"
#include "outline/OutlineItemModel.h"
#include "outline/OutlineTableCoordinator.h"
#include "outline/OutlineTextCache.h"
#include "outline/OutlineTableView.h"
#include "outline/OutlineTones.h"
#include "services/Formatters.h"
#include "shell/ShellStyle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace plenwick {

namespace {

// Rounds to the nearest point. The centring offsets go through it, so a gap of 5 halved gives 3,
// since lround rounds halves away from zero.
int r(double v) { return static_cast<int>(std::lround(v)); }

// A fraction kept between 0 and 1 (0 when it is not a number).
double clampedFraction(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

// The share column's text, as painted and as read: the percentage, or "—" for none.
QString shareText(const OutlineShare& share) {
    // The percentage is clamped into 0..1 before formatting, as the bar is, so the text never
    // disagrees with the bar's length.
    return share.known ? QString::fromStdString(formatPercent(clampedFraction(share.percent))) : QStringLiteral("—");
}

// What each cell painter needs, gathered once per paint. The painter and text cache are
// references; the rect and palette are copies, so a painter may narrow the rect (the name's
// indentation) without touching the option.
struct CellPaint {
    QPainter& painter;
    QRect rect;
    QPalette palette;
    bool emphasized;  // drawn on the selection colour
    OutlineTextCache& texts;
};

void paintName(CellPaint& c, const FileNode& node, const OutlineTableCoordinator& coordinator,
               const OutlineCollected& collected) {
    const AppState& state = coordinator.state();
    // The detail line exists only in flat lists, and it sets the layout: a 24-point icon beside
    // two lines, or a 16-point icon beside one.
    const std::optional<QString> detail = outlineDetailPath(node, coordinator.flatList(), *state.volumeNames());
    const int h = c.rect.height(), w = c.rect.width();
    const int side = detail ? 24 : 16;
    // The icon sits 2 points in from the left and is centred vertically: in a row 28 high, a
    // 16-point icon starts 6 down.
    const QRect icon(c.rect.left() + 2, c.rect.top() + r((h - side) / 2.0), side, side);
    c.painter.save();
    // A collected node's icon is drawn at 0.55 of the current opacity, on top of the row's
    // type-filter dimming; save and restore keep this from reaching the text.
    if (collected.collected) c.painter.setOpacity(c.painter.opacity() * 0.55);
    outlineFileIcon(node).paint(&c.painter, icon);
    c.painter.restore();
    if (node.kind() == FileNode::Kind::symlink || node.kind() == FileNode::Kind::inaccessible) {
        // An 11-point badge whose top left sits 9 points in from the icon's bottom-right corner,
        // so it overhangs the icon by 2 on each side.
        const QRect badge(icon.right() + 1 - 9, icon.bottom() + 1 - 9, 11, 11);
        drawOutlineGlyph(c.painter,
                         node.kind() == FileNode::Kind::symlink ? OutlineGlyph::linkBadge : OutlineGlyph::lockBadge, badge);
    }

    // Text starts 6 after the icon and stops 2 before the cell's end; std::max keeps a narrow
    // cell's width from going negative.
    const int textX = icon.right() + 1 + 6;
    int textWidth = std::max(0, c.rect.right() + 1 - textX - 2);
    const QColor highlighted = c.palette.color(QPalette::HighlightedText);  // of the current group
    if (collected.collectorItem) {
        // The collector mark takes the last 16 points of the cell: a 14-point box, inset by 2 for
        // the symbol. The name's width gives up those 16.
        const QRect mark(c.rect.left() + w - 16, c.rect.top() + r((h - 14) / 2.0), 14, 14);
        drawSymbol(c.painter, Symbol::trayFullFill, mark.adjusted(2, 2, -2, -2),
                   c.emphasized ? highlighted : outlineTone(c.palette, OutlineTone::secondary));
        textWidth = std::max(0, textWidth - 16);
    }

    // Only the tree bolds the focus node; in a flat list the focus row looks like any other.
    const bool isFocus = coordinator.showsTree() && state.focus().get() == &node;
    const OutlineTextCache::Face& nameFace =
        c.texts.face(ShellTextStyle::body, isFocus ? QFont::DemiBold : QFont::Normal, collected.collected);
    QColor nameColor;
    if (collected.collected) {
        // On a selected row, a collected name keeps the highlight text colour at 204 of 255 alpha.
        nameColor = c.emphasized ? QColor(highlighted.red(), highlighted.green(), highlighted.blue(), r(255 * 0.8))
                                 : outlineTone(c.palette, OutlineTone::secondary);
    } else if (c.emphasized) {
        nameColor = highlighted;
    } else {
        // Unreadable nodes take the tertiary tone; other names take the label tone.
        nameColor = outlineTone(c.palette, node.kind() == FileNode::Kind::inaccessible ? OutlineTone::tertiary : OutlineTone::label);
    }
    // Folders keep the start of their name, while files are cut in the middle, so the end of the
    // name (its extension) stays visible.
    const Qt::TextElideMode elide = node.isContainer() ? Qt::ElideRight : Qt::ElideMiddle;
    const QString name = c.texts.elided(nameFace, QString::fromStdString(state.displayName(node)), elide, textWidth);
    const int n = nameFace.height;
    c.painter.setFont(nameFace.font);
    c.painter.setPen(nameColor);
    // With one line, the name is centred vertically in the row.
    if (!detail) {
        c.texts.draw(c.painter, nameFace, QRect(textX, c.rect.top() + r((h - n) / 2.0), textWidth, n), Qt::AlignLeft, name);
        return;
    }
    const OutlineTextCache::Face& detailFace = c.texts.face(ShellTextStyle::subheadline);
    const int d = detailFace.height;
    // The two lines are centred as a block: with h 36, n 16 and d 14, the name starts 3 down and
    // the detail sits directly under it.
    const int top = c.rect.top() + r((h - n - d) / 2.0);
    c.texts.draw(c.painter, nameFace, QRect(textX, top, textWidth, n), Qt::AlignLeft, name);
    c.painter.setFont(detailFace.font);
    c.painter.setPen(c.emphasized ? highlighted : outlineTone(c.palette, OutlineTone::secondary));
    // The detail is cut from the left, so the folders nearest the node stay readable.
    c.texts.draw(c.painter, detailFace, QRect(textX, top + n, textWidth, d), Qt::AlignLeft,
                 c.texts.elided(detailFace, *detail, Qt::ElideLeft, textWidth));
}

// Draws the open/closed triangle with the style's branch primitive, in the rect the table gives
// for the row; an empty rect draws nothing.
void paintDisclosure(QPainter& painter, const QStyleOptionViewItem& option, const QRect& rect, bool open,
                     const QStyle& style) {
    if (rect.isEmpty()) return;
    QStyleOption branch;
    branch.initFrom(option.widget);
    branch.rect = rect;
    branch.palette = option.palette;
    // Only selection and activity are carried over from the item's state, so the triangle takes
    // the row's colours; State_Children is what makes the style draw a triangle.
    branch.state = QStyle::State_Item | QStyle::State_Children | (option.state & (QStyle::State_Selected | QStyle::State_Active));
    if (open) branch.state |= QStyle::State_Open;
    style.drawPrimitive(QStyle::PE_IndicatorBranch, &branch, &painter, option.widget);
}

void paintText(CellPaint& c, const QString& text, OutlineTone tone) {
    const OutlineTextCache::Face& face = c.texts.face(ShellTextStyle::callout);
    const int f = face.height;
    c.painter.setFont(face.font);
    c.painter.setPen(c.emphasized ? c.palette.color(QPalette::HighlightedText) : outlineTone(c.palette, tone));
    // Right-aligned within the cell less 2 points and centred vertically, then clipped to its box
    // so a long text cannot spill into the next column.
    const QRect box(c.rect.left(), c.rect.top() + r((c.rect.height() - f) / 2.0), std::max(0, c.rect.width() - 2), f);
    c.painter.save();
    c.painter.setClipRect(box);
    c.texts.draw(c.painter, face, box, Qt::AlignRight, text);
    c.painter.restore();
}

void paintShare(CellPaint& c, const FileNode& node, const OutlineTableCoordinator& coordinator,
                const OutlineCollected& collected) {
    const OutlineShare share = outlineShare(node, coordinator.flatList());
    const double fraction = clampedFraction(share.fraction);
    RGB rgb = coordinator.state().color(node);
    if (collected.collected) rgb = outlineCollectedBarColor(rgb);
    const int w = c.rect.width(), h = c.rect.height();
    // The bar takes all but 40 points, which go to the percentage, and is never shorter than 8: in
    // a 104-wide cell it is 64 long.
    const int barWidth = std::max(8, w - 40);
    // The bar is 6 points high and centred in the row.
    const int barY = c.rect.top() + r((h - 6) / 2.0);
    const int x = c.rect.left() + 2;
    c.painter.save();
    c.painter.setRenderHint(QPainter::Antialiasing);
    c.painter.setPen(Qt::NoPen);
    // The track is translucent white on selected rows and a faint tone on others.
    c.painter.setBrush(c.emphasized ? QColor(255, 255, 255, r(255 * 0.25)) : outlineTone(c.palette, OutlineTone::quaternary));
    c.painter.drawRoundedRect(QRectF(x, barY, barWidth, 6), 3, 3);
    // A zero share draws only the track. Any positive share fills at least 6 points, one full
    // rounded cap, so a tiny share still shows. With a 64-point bar, a fraction of 0.25 fills 16.
    if (fraction > 0) {
        c.painter.setBrush(QColor::fromRgbF(float(rgb.red), float(rgb.green), float(rgb.blue)));
        c.painter.drawRoundedRect(QRectF(x, barY, std::max(6.0, barWidth * fraction), 6), 3, 3);
    }
    c.painter.restore();
    const OutlineTextCache::Face& face = c.texts.face(ShellTextStyle::subheadline);
    const int t = face.height;
    // The label runs from 2 past the bar to 4 before the cell's end: a 104-wide cell with a
    // 64-point bar leaves 34 for the label.
    const QRect label(x + barWidth + 2, c.rect.top() + r((h - t) / 2.0), std::max(0, w - (2 + barWidth) - 4), t);
    c.painter.setFont(face.font);
    c.painter.setPen(c.emphasized ? c.palette.color(QPalette::HighlightedText) : outlineTone(c.palette, OutlineTone::secondary));
    c.texts.draw(c.painter, face, label, Qt::AlignRight, shareText(share));
}

} // namespace

// Only a reference to the coordinator is kept, so the coordinator must outlive the delegate.
OutlineCellDelegate::OutlineCellDelegate(const OutlineTableCoordinator& coordinator, QObject* parent)
    : QStyledItemDelegate(parent), coordinator_(coordinator) {}

void OutlineCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Indexes of other models give no node, and nothing is painted, not even the background.
    const auto* model = qobject_cast<const OutlineItemModel*>(index.model());
    const FileNode* node = model ? model->nodeAt(index) : nullptr;
    const std::optional<OutlineColumn> column = outlineColumnAt(index.column());
    if (!node || !column || option.rect.isEmpty()) return;
    // The table view is needed only for the disclosure triangle and the indentation; under another
    // view, names are painted without them.
    const auto* table = qobject_cast<const OutlineTableView*>(option.widget);

    QStyleOptionViewItem background = option;
    // The style paints only the panel, without hover and without its own text or icon, which the
    // cell painters below draw instead.
    background.state &= ~QStyle::State_MouseOver;
    background.text.clear();
    background.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    const AppState& state = coordinator_.state();
    const OutlineCollected collected = outlineCollected(*node, state);
    // Selected rows draw on the selection colour, in its text colour.
    const bool emphasized = option.state & QStyle::State_Selected;
    painter->save();
    // Clipped to the cell so no painter reaches a neighbour; the opacity set next applies to
    // everything in the cell.
    painter->setClipRect(option.rect, Qt::IntersectClip);
    painter->setOpacity(outlineRowOpacity(*node, state));
    QPalette palette = option.palette;
    // Fixing the colour group by whether the view is active lets the painters ask the palette for
    // a role without naming a group.
    palette.setCurrentColorGroup((option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive);
    CellPaint cell{*painter, option.rect, palette, emphasized, texts_};
    switch (*column) {
    case OutlineColumn::name:
        // The name follows the row's indentation, behind its disclosure triangle.
        if (table) {
            paintDisclosure(*painter, option, table->disclosureRect(index), table->isExpanded(index), *style);
            // The name's left edge moves past the indentation the table gives for the row's depth.
            cell.rect.setLeft(cell.rect.left() + table->nameOffset(index));
        }
        paintName(cell, *node, coordinator_, collected);
        break;
    case OutlineColumn::share: paintShare(cell, *node, coordinator_, collected); break;
    case OutlineColumn::size:
        // A collected node's size is drawn in the secondary tone, like its name.
        paintText(cell, outlineSizeText(*node), collected.collected ? OutlineTone::secondary : OutlineTone::label);
        break;
    case OutlineColumn::items: paintText(cell, outlineItemsText(*node), OutlineTone::secondary); break;
    case OutlineColumn::modified: paintText(cell, outlineModifiedText(*node), OutlineTone::secondary); break;
    }
    painter->restore();
}

QSize OutlineCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Every row has the coordinator's height, whatever the style asks for; only the width comes
    // from the style.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), coordinator_.rowHeight());
}

namespace {
const FileNode* nodeOf(const QModelIndex& index) {
    const auto* model = qobject_cast<const OutlineItemModel*>(index.model());
    return model ? model->nodeAt(index) : nullptr;
}
} // namespace

QString OutlineCellDelegate::cellText(const QModelIndex& index) const {
    const FileNode* node = nodeOf(index);
    const std::optional<OutlineColumn> column = outlineColumnAt(index.column());
    if (!node || !column) return {};
    // The model has no display text for the share column, so its text is worked out here exactly
    // as it is painted.
    if (*column != OutlineColumn::share) return index.data(Qt::DisplayRole).toString();
    return shareText(outlineShare(*node, coordinator_.flatList()));
}

QString OutlineCellDelegate::collectedText(const QModelIndex& index) const {
    const FileNode* node = nodeOf(index);
    if (!node) return {};
    return outlineCollectedText(outlineCollected(*node, coordinator_.state()));
}

QString OutlineCellDelegate::detailText(const QModelIndex& index) const {
    const FileNode* node = nodeOf(index);
    if (!node) return {};
    // Rows of the tree have no detail path and give an empty string.
    return outlineDetailPath(*node, coordinator_.flatList(), *coordinator_.state().volumeNames()).value_or(QString());
}

bool OutlineCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    // Only tooltips over the name column are handled here; other events and columns go to the base
    // class.
    if (event->type() != QEvent::ToolTip || index.column() != logicalIndex(OutlineColumn::name))
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const auto* model = qobject_cast<const OutlineItemModel*>(index.model());
    const FileNode* node = model ? model->nodeAt(index) : nullptr;
    if (!node) return false;
    // The tooltip is built on each request, so it reflects the node's collected state at that
    // moment.
    QToolTip::showText(event->globalPos(), outlineNameToolTip(*node, outlineCollected(*node, coordinator_.state())), view);
    return true;
}

} // namespace plenwick
