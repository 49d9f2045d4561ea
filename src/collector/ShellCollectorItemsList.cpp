/*
 * A popup frame that lists the collector's items, largest first, under a header with the title and
 * the total, each row showing icon, name, subtitle, size and a remove mark. Hovering, clicking and
 * removing on a row are passed to the app state through the collector functions, and context-menu
 * requests are re-emitted. The list rebuilds whenever the state reports a change to the collector,
 * the tree, the leftovers or the volume names. Each row paints from strings captured when the row
 * is made, so a row shows what was current then. popUpAbove places the frame centred above an
 * anchor and keeps it on the anchor's screen.
 */
#include "collector/ShellCollectorItemsList.h"

#include "app/AppState.h"
#include "collector/CollectorActions.h"
#include "collector/CollectorPaint.h"
#include "collector/CollectorRowList.h"
#include "collector/CollectorViewRules.h"
#include "collector/CollectorTexts.h"
#include "shell/Divider.h"
#include "shell/FileIconCache.h"
#include "shell/ShellIconImage.h"
#include "shell/ShellStyle.h"
#include "shell/Symbols.h"
#include "uninstaller/Remnant.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace plenwick {

namespace {

// Side of the square remove mark in pixels; painting and hit testing both take it through
// removeRect.
constexpr int kRemoveSize = 14;

// The header: the title, and the total on the same baseline at the trailing side.
class ItemsHeader final : public QWidget {
public:
    explicit ItemsHeader(ShellCollectorItemsList& list) : QWidget(&list), list_(list) {
        // Headline height plus 10 above and 10 below, the same insets paintEvent uses.
        setFixedHeight(QFontMetrics(collectorFont(CollectorFont::headline)).height() + 20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(collectorFont(CollectorFont::headline));
        p.setPen(shellPrimaryColor(palette()));
        const QRect inside = rect().adjusted(14, 10, -14, -10);
        const QString total = list_.totalText();
        const int totalWidth = QFontMetrics(p.font()).horizontalAdvance(total);
        // The title gets what is left after the total and a 12 px gap. For example, a 400 px
        // inside with an 80 px total leaves a 308 px title, elided at its end.
        const QRect titleRect = inside.adjusted(0, 0, -(totalWidth + 12), 0);
        p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(p.font()).elidedText(list_.title(), Qt::ElideRight, titleRect.width()));
        // The total is right-aligned over the whole inside, so it ends at the trailing edge on the
        // title's vertical centre.
        p.drawText(inside, Qt::AlignRight | Qt::AlignVCenter, total);
    }

private:
    ShellCollectorItemsList& list_;
};

} // namespace

// 12 px in from the right edge, centred vertically. For a row whose right edge is 480 and centre
// is 21, this gives (454, 14, 14, 14). The same rectangle goes to the row list as the row's
// removeRect, so the click area matches the drawing.
QRectF ShellCollectorItemRow::removeRect(const QRectF& rect) {
    return {rect.right() - 12 - kRemoveSize, rect.center().y() - kRemoveSize / 2.0, kRemoveSize, kRemoveSize};
}

void ShellCollectorItemRow::paint(QPainter& p, const QRectF& rect, const QPalette& palette, const FileNode& node,
                                  const QString& name, const QString& subtitle, const QString& size, bool hovered) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The hover fill is inset 6 px at the sides and 2 px at top and bottom, with rounded corners.
    if (hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(shellWithOpacity(shellPrimaryColor(palette), 0.06));
        p.drawRoundedRect(rect.adjusted(6, 2, -6, -2), 6, 6);
    }
    const qreal midY = rect.center().y();
    qreal x = rect.left() + 12;
    paintShellIcon(p, fileIconForNode(node), QRectF(x, midY - kIconSize / 2.0, kIconSize, kIconSize));
    x += kIconSize + 8;

    const QRectF remove = removeRect(rect);
    const QFont callout = collectorFont(CollectorFont::callout);
    // The size is measured first: it and the remove mark are laid out from the right, and the name
    // and subtitle get whatever is left.
    const qreal sizeWidth = QFontMetricsF(callout).horizontalAdvance(size) + 1;
    const qreal sizeLeft = remove.left() - 8 - sizeWidth;
    // Clamped at zero so a row too narrow for icon and size elides its text to nothing instead of
    // using a negative width.
    const qreal textWidth = std::max<qreal>(0, sizeLeft - 8 - x);

    const QFont caption = collectorFont(CollectorFont::caption);
    const QFontMetricsF nameMetrics(callout), subtitleMetrics(caption);
    const qreal block = nameMetrics.height() + subtitleMetrics.height();
    // Name and subtitle are stacked as one block centred on the row's middle.
    const qreal top = midY - block / 2;
    p.setFont(callout);
    p.setPen(shellPrimaryColor(palette));
    p.drawText(QRectF(x, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               nameMetrics.elidedText(name, Qt::ElideMiddle, textWidth));
    p.setFont(caption);
    p.setPen(shellSecondaryColor(palette));
    p.drawText(QRectF(x, top + nameMetrics.height(), textWidth, subtitleMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter, subtitleMetrics.elidedText(subtitle, Qt::ElideMiddle, textWidth));
    p.setFont(callout);
    // The size is centred over the full row height, not aligned with the name line.
    p.drawText(QRectF(sizeLeft, rect.top(), sizeWidth, rect.height()), Qt::AlignRight | Qt::AlignVCenter, size);
    drawSymbol(p, Symbol::xmarkCircleFill, remove,
               hovered ? shellSecondaryColor(palette) : collectorTertiaryColor(palette));
    p.restore();
}

ShellCollectorItemsList::ShellCollectorItemsList(AppState& state, QWidget* parent)
    : QFrame(parent, Qt::Popup), state_(state) {
    setObjectName(QStringLiteral("CollectorItemsList"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_ = new ItemsHeader(*this);
    layout->addWidget(header_);
    layout->addWidget(new Divider(Qt::Horizontal, this));
    list_ = new CollectorRowList(ShellCollectorItemRow::kPitch, 4, this);
    layout->addWidget(list_);
    connect(list_, &CollectorRowList::rowEntered, this, [this](const NodeRef& node) { collectorHoverEntered(state_, node); });
    connect(list_, &CollectorRowList::rowLeft, this, [this](const NodeRef& node) { collectorHoverLeft(state_, node); });
    connect(list_, &CollectorRowList::rowClicked, this, [this](const NodeRef& node) { revealCollectedNode(state_, node); });
    connect(list_, &CollectorRowList::removeClicked, this, [this](const NodeRef& node) { state_.removeFromCollector(node); });
    connect(list_, &CollectorRowList::contextMenuRequested, this, &ShellCollectorItemsList::contextMenuRequested);
    // Every state change is seen here; onChanged decides whether it concerns this list.
    connect(&state_, &AppState::changed, this, &ShellCollectorItemsList::onChanged);
    reload();
}

QString ShellCollectorItemsList::title() const {
    return collectorItemsListTitle(static_cast<std::int64_t>(state_.collector().size()));
}

QString ShellCollectorItemsList::totalText() const {
    // totalText is const but refreshes the cache against the state first, so the figure always
    // matches the current state.
    auto& cache = const_cast<ShellCollectorCache&>(cache_);
    cache.refresh(state_);
    return collectorFigureText(cache.cachedFigure());
}

QString ShellCollectorItemsList::rowSubtitle(const FileNode& node) const {
    // The subtitle counts this node's leftovers and shows the bytes it shares with names staying
    // in the tree, as the cache recorded them.
    return collectorRowSubtitle(node, state_.leftovers(&node).size(), cache_.keptBytes(&node));
}

QString ShellCollectorItemsList::rowSize(const FileNode& node) const {
    // The size includes the item's leftovers.
    return collectorFigureText(collectorItemFigure(node, state_.collectorLeftovers()));
}

void ShellCollectorItemsList::onChanged(quint64 fields) {
    using F = AppState::Field;
    const quint64 read = AppState::bit(F::collectorVersion) | AppState::bit(F::treeVersion) |
                         AppState::bit(F::collectorLeftovers) | AppState::bit(F::volumeNames);
    // Only these fields affect what is shown; any other change leaves the rows untouched.
    if (fields & read) reload();
}

void ShellCollectorItemsList::reload() {
    const std::vector<NodeRef>& nodes = cache_.largestFirst(state_);
    // Rows are made as they come into view.
    list_->setRows(nodes, [this](const NodeRef& node) {
        CollectorRowList::Row row;
        row.help = collectorNodePath(*node);
        row.removeRect = [](const QRectF& rect) { return ShellCollectorItemRow::removeRect(rect); };
        row.removeName = collectorRemoveAccessibleName(*node, *state_.volumeNames());
        // Name, subtitle and size are computed once when the row is made and captured by value.
        // The node is captured too, so paint can look up its icon.
        row.paint = [this, node, name = QString::fromStdString(state_.displayName(*node)), subtitle = rowSubtitle(*node),
                     size = rowSize(*node)](QPainter& p, const QRectF& rect, bool hovered) {
            ShellCollectorItemRow::paint(p, rect, palette(), *node, name, subtitle, size, hovered);
        };
        return row;
    });
    // The height follows the item count; the header repaints for the new title and total, and
    // adjustSize refits the frame.
    list_->setFixedHeight(collectorItemsListHeight(nodes.size()));
    header_->update();
    adjustSize();
}

void ShellCollectorItemsList::popUpAbove(QWidget* anchor) {
    // Resized first, so the height used to place the frame is current.
    adjustSize();
    const QPoint top = anchor->mapToGlobal(QPoint(anchor->width() / 2, 0));
    // Centred on the anchor's top edge, 4 px above it.
    QPoint at(top.x() - width() / 2, top.y() - height() - 4);
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // x stays in [left, right − width]. The std::max keeps the upper bound from falling below
        // the lower when the frame is wider than the screen area, which std::clamp requires. For
        // an area at 0 that is 1920 wide (right() is 1919) and a 480-wide frame, x stays in [0,
        // 1439].
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        // Only the top is kept on screen; a frame pushed down this way may overlap the anchor.
        at.setY(std::max(at.y(), area.top()));
    }
    move(at);
    show();
}

void ShellCollectorItemsList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), shellWindowBackgroundColor(palette()));
    p.setPen(shellCardStrokeColor(shellAppearance(palette())));
    // The half-pixel inset places the 1 px border on whole pixels inside the frame.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace plenwick
