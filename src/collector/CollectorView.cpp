/*
 * Builds the collector bar. It holds two alternative child rows: a full row for the wide and
 * medium layouts and a compact row, plus a freed badge, a hint fade, and an empty card drawn in
 * paintEvent. All data comes from AppState. onChanged filters the change bits and calls sync,
 * which refreshes the cache, texts, chip strip, items list, confirm sheet, layout and badge.
 * Deleting runs requestDelete, then the confirm sheet, then confirmTrash, then
 * state_.trashCollected and showFreed. Drops turn file URLs into scan nodes and add them; while a
 * drag is over the bar it is tinted and the hint and badge trade places.
 */
#include "collector/CollectorView.h"

#include "app/AppState.h"
#include "app/CollectorDropPaths.h"
#include "app/CommandShortcuts.h"
#include "app/TrashMoves.h"
#include "collector/CollectorBarButtons.h"
#include "collector/CollectorChipStrip.h"
#include "collector/CollectorMotion.h"
#include "collector/CollectorPaint.h"
#include "collector/CollectorTexts.h"
#include "collector/ShellCollectorConfirmSheet.h"
#include "collector/ShellCollectorItemsList.h"
#include "collector/ShellFreedBadge.h"
#include "platform/FileURL.h"
#include "runtime/TaskClock.h"
#include "shell/ShellPictureFade.h"
#include "shell/ShellProminentButton.h"
#include "shell/ShellStyle.h"
#include "shell/Symbols.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVariantAnimation>

namespace plenwick {

namespace {

// kInset and kSpacing set both the row layouts and the sums in wideMinimumWidth and
// mediumMinimumWidth. If the two disagree, the bar picks a layout that doesn't fit.
constexpr int kInset = 12;
constexpr int kSpacing = 10;
constexpr int kCompactSpacing = 8;
// The hint symbol's square side. It is used both in the width test of hintShowsShortcut and in
// paintEvent, which must match.
constexpr int kHintSymbol = 17;

QString hintMessage() { return QStringLiteral("Drag items here to collect them for deletion"); }

QString hintShortcut() {
    // The shortcut is stored in portable text and shown in the platform's native form.
    const QKeySequence keys(QString::fromLatin1(shortcuts::addToCollector), QKeySequence::PortableText);
    return QStringLiteral("or press ") + keys.toString(QKeySequence::NativeText);
}

QPushButton* makeDeleteButton(QWidget* parent, bool iconOnly) {
    auto* button = new QPushButton(parent);
    button->setIcon(symbolIcon(Symbol::trash, QColor(Qt::white)));
    if (!iconOnly) button->setText(QStringLiteral("Delete…"));
    button->setToolTip(QStringLiteral("Move every collected item to the Trash"));
    button->setAccessibleName(QStringLiteral("Delete collected items"));
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    makeShellProminent(button, shellDestructiveColor(), 26);
    // Appended to the style sheet makeShellProminent set, so the shared styling is kept while the
    // icon-only button gets narrower padding.
    if (iconOnly) button->setStyleSheet(button->styleSheet() + QStringLiteral("QPushButton { padding: 0 8px; }"));
    return button;
}

} // namespace

CollectorView::CollectorView(AppState& state, std::shared_ptr<TaskClock> clock, QWidget* parent)
    : QWidget(parent), state_(state),
      clock_(clock ? std::move(clock) : std::make_shared<TimerClock>()) {
    setObjectName(QStringLiteral("CollectorBar"));
    setAccessibleName(QStringLiteral("Collector"));
    setFixedHeight(kHeight);
    // Together with minimumSizeHint's zero width, this lets the bar shrink below every layout's
    // minimum; chooseLayout then picks the compact one.
    setMinimumWidth(0);
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Wide and medium: header, chips (wide) or room, total, Clear, Delete….
    fullRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(fullRow_);
    row->setContentsMargins(kInset, 0, kInset, 0);
    row->setSpacing(kSpacing);
    header_ = new CollectorHeaderButton(fullRow_);
    // A non-null itemsList_ is taken to mean the list is shown, so a click closes an open list and
    // opens a closed one.
    connect(header_, &QAbstractButton::clicked, this, [this] { setShowItems(!itemsList_); });
    row->addWidget(header_);
    strip_ = new CollectorChipStrip(state_, fullRow_);
    connect(strip_, &CollectorChipStrip::widthChanged, this, &CollectorView::storeChipStripWidth);
    connect(strip_, &CollectorChipStrip::contextMenuRequested, this, &CollectorView::contextMenuRequested);
    row->addWidget(strip_, 1);
    // Takes the strip's stretch in the medium layout, where the strip is hidden. This keeps total,
    // Clear and Delete pushed to the right.
    flexibleSpace_ = new QWidget(fullRow_);
    flexibleSpace_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    flexibleSpace_->setMinimumWidth(0);
    row->addWidget(flexibleSpace_, 1);
    total_ = new CollectorTotal(fullRow_);
    row->addWidget(total_);
    clear_ = new QPushButton(QStringLiteral("Clear"), fullRow_);
    clear_->setToolTip(QStringLiteral("Empty the collector without deleting anything"));
    clear_->setAutoDefault(false);
    clear_->setFocusPolicy(Qt::TabFocus);
    connect(clear_, &QPushButton::clicked, this, &CollectorView::clear);
    row->addWidget(clear_);
    delete_ = makeDeleteButton(fullRow_, false);
    connect(delete_, &QPushButton::clicked, this, &CollectorView::requestDelete);
    row->addWidget(delete_);

    // Compact: summary, more, Delete as an icon.
    compactRow_ = new QWidget(this);
    auto* compact = new QHBoxLayout(compactRow_);
    compact->setContentsMargins(kInset, 0, kInset, 0);
    compact->setSpacing(kCompactSpacing);
    summary_ = new CollectorSummaryButton(compactRow_);
    connect(summary_, &QAbstractButton::clicked, this, [this] { setShowItems(!itemsList_); });
    compact->addWidget(summary_, 1);
    more_ = new QToolButton(compactRow_);
    more_->setIcon(symbolIcon(Symbol::ellipsisCircle));
    more_->setIconSize(QSize(16, 16));
    more_->setAutoRaise(true);
    more_->setToolTip(QStringLiteral("More collector actions"));
    more_->setAccessibleName(QStringLiteral("More collector actions"));
    more_->setPopupMode(QToolButton::InstantPopup);
    more_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    moreMenu_ = new QMenu(more_);
    connect(moreMenu_->addAction(QStringLiteral("Show Collected Items…")), &QAction::triggered, this,
            [this] { setShowItems(true); });
    connect(moreMenu_->addAction(QStringLiteral("Clear Collector")), &QAction::triggered, this, &CollectorView::clear);
    more_->setMenu(moreMenu_);
    compact->addWidget(more_);
    compactDelete_ = makeDeleteButton(compactRow_, true);
    connect(compactDelete_, &QPushButton::clicked, this, &CollectorView::requestDelete);
    compact->addWidget(compactDelete_);

    badge_ = new ShellFreedBadge(this);
    hintFade_ = new QVariantAnimation(this);
    makeCollectorSpring(*hintFade_);
    // Each fade step repaints only the empty card, where the hint is drawn.
    connect(hintFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        hintOpacity_ = v.toDouble();
        update(emptyCardRect().toAlignedRect());
    });

    // Set before the first sync so that sync doesn't see an empty-state change and start a content
    // fade at construction.
    emptyShown_ = state_.collector().empty();
    connect(&state_, &AppState::changed, this, &CollectorView::onChanged);
    sync();
}

CollectorView::~CollectorView() {
    // The children still tell the state what they release as they go (a hovered chip),
    // and the state tells this view: not once it is no longer a collector view.
    disconnect(&state_, nullptr, this, nullptr);
    // The items list and sheet are deleted here while the view is still whole; their QPointers
    // read null if they were already destroyed.
    if (itemsList_) delete itemsList_.data();
    if (sheet_) delete sheet_.data();
}

ShellCollectorItemsList* CollectorView::itemsList() const { return itemsList_; }
ShellCollectorConfirmSheet* CollectorView::confirmSheet() const { return sheet_; }

QSize CollectorView::sizeHint() const { return QSize(wideMinimumWidth(), kHeight); }
QSize CollectorView::minimumSizeHint() const { return QSize(0, kHeight); }

int CollectorView::wideMinimumWidth() const {
    // The wide layout is the medium one plus the strip's minimum and the one extra gap the strip
    // adds.
    return mediumMinimumWidth() + strip_->minimumSizeHint().width() + kSpacing;
}

int CollectorView::mediumMinimumWidth() const {
    // Insets, the four fixed widgets, and the four gaps between the medium layout's five items:
    // header, flexible space, total, Clear and Delete.
    return 2 * kInset + header_->sizeHint().width() + total_->sizeHint().width() + clear_->sizeHint().width() +
           delete_->sizeHint().width() + 4 * kSpacing;
}

bool CollectorView::isEmptyShown() const { return emptyShown_; }

// Null when no content fade has been started or the last one is gone.
QVariantAnimation* CollectorView::contentSwitch() const { return contentFade_ ? &contentFade_->animation() : nullptr; }

// ---- State ----

void CollectorView::onChanged(quint64 fields) {
    using F = AppState::Field;
    const quint64 read = AppState::bit(F::collector) | AppState::bit(F::collectorVersion) |
                         AppState::bit(F::collectorLeftovers) | AppState::bit(F::treeVersion) |
                         AppState::bit(F::volumeNames);
    // With nothing collected, an edit of the tree (a prune a slice at a time) changes
    // nothing the bar shows.
    const bool treeOnly = !(fields & read & ~AppState::bit(F::treeVersion));
    // Any read bit normally means a full sync. The one skip: a tree-only change while the bar was
    // and still is empty. A tree change with items collected still syncs, since their sizes may
    // have changed.
    if ((fields & read) && !(treeOnly && emptyShown_ && state_.collector().empty())) {
        sync();
        return;
    }
    // Starting or ending a move only enables or disables the Delete buttons.
    if (fields & AppState::bit(F::collectorTrashing)) syncDeleteButtons();
    // A chip lights up while its node is the selection: only the strip is drawn again.
    if (fields & AppState::bit(F::selection)) strip_->update();
}

void CollectorView::syncDeleteButtons() {
    // No second move while one is under way.
    for (QPushButton* button : {delete_, compactDelete_}) button->setEnabled(!state_.isTrashingCollector());
}

void CollectorView::sync() {
    const std::vector<NodeRef>& collector = state_.collector();
    // The empty card and the items dissolve into each other.
    if (collector.empty() != emptyShown_) {
        // Snapshots the old content before anything changes, so the fade shows it dissolving over
        // the new. Without motion the switch is instant.
        if (collectorMoves(*this)) {
            const QPixmap before = grab();
            // Drops a fade still running, so two snapshots never stack.
            if (contentFade_) delete contentFade_.data();
            contentFade_ = new ShellPictureFade(before, kCollectorSpringMs, this);
            contentFade_->start();
        }
        emptyShown_ = collector.empty();
    }
    // Refreshed before the texts, which read the cached figure.
    cache_.refresh(state_);
    const auto count = static_cast<std::int64_t>(collector.size());
    const QString countText = collectorItemCountText(count);
    const QString totalText = collectorFigureText(cache_.cachedFigure());
    header_->setCountText(countText);
    total_->setText(totalText);
    summary_->setText(countText + QStringLiteral(" · ") + totalText);
    summary_->setToolTip(collectorSummaryHelp(count, cache_.cachedFigure()));
    summary_->setAccessibleName(countText + QStringLiteral(", ") + totalText + QStringLiteral(" to free"));
    syncDeleteButtons();

    strip_->sync(chipMetrics(), cache_);
    // Whichever item is last after a change is scrolled into view.
    const NodeRef last = collector.empty() ? NodeRef() : collector.back();
    // Scrolls only when the last node differs from the one seen at the previous sync, not on every
    // sync.
    if (last != lastNode_) {
        lastNode_ = last;
        if (last) strip_->scrollToLast(true);
    }
    // An empty collector has nothing to list, so an open list is closed.
    if (collector.empty() && itemsList_) setShowItems(false);
    // An open confirm sheet is refilled so it never shows items that left the collector.
    if (sheet_) rebuildSheet();
    // Runs after the texts are set, because the minimum widths come from the widgets' size hints.
    chooseLayout();
    syncBadge();
    update();
}

void CollectorView::chooseLayout() {
    const bool empty = emptyShown_;
    layout_ = chooseCollectorBarLayout(width(), wideMinimumWidth(), mediumMinimumWidth());
    // Empty shows neither row; the empty card is painted in their place.
    fullRow_->setVisible(!empty && layout_ != CollectorBarLayout::compact);
    compactRow_->setVisible(!empty && layout_ == CollectorBarLayout::compact);
    strip_->setVisible(layout_ == CollectorBarLayout::wide);
    flexibleSpace_->setVisible(layout_ == CollectorBarLayout::medium);
    // Both rows cover the whole bar; only the visible one is seen.
    fullRow_->setGeometry(rect());
    compactRow_->setGeometry(rect());
}

void CollectorView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    chooseLayout();
    placeBadge();
}

// ---- Chips ----

void CollectorView::storeChipStripWidth(double width) {
    // Nothing is refreshed when the free function reports it did not store the width.
    if (!plenwick::storeChipStripWidth(chipStripWidth_, width)) return;
    cache_.refresh(state_);
    strip_->sync(chipMetrics(), cache_);
}

// ---- Items list ----

void CollectorView::setShowItems(bool show) {
    // Only closes the list. itemsList_ stays set until the list is destroyed.
    if (!show) {
        if (itemsList_) itemsList_->close();
        return;
    }
    // Never a second list, and none for an empty collector.
    if (itemsList_ || state_.collector().empty()) return;
    itemsList_ = new ShellCollectorItemsList(state_, this);
    connect(itemsList_, &ShellCollectorItemsList::contextMenuRequested, this, &CollectorView::contextMenuRequested);
    itemsList_->popUpAbove(this);
}

// ---- Clearing and deleting ----

void CollectorView::clear() { state_.syncCollector({}); }

void CollectorView::requestDelete() {
    // At most one sheet, none during a move, none with nothing to delete.
    if (sheet_ || state_.isTrashingCollector() || state_.collector().empty()) return;
    // Made empty; rebuildSheet fills it from the state so the same code serves later refreshes.
    sheet_ = new ShellCollectorConfirmSheet({}, {}, window());
    connect(sheet_, &QDialog::accepted, this, &CollectorView::confirmTrash);
    connect(sheet_, &QDialog::rejected, this, &CollectorView::cancelConfirm);
    rebuildSheet();
    sheet_->open();
}

void CollectorView::rebuildSheet() {
    if (!sheet_) return;
    CollectorLeftovers leftovers = state_.collectorLeftovers();
    std::vector<NodeRef> items = collectorConfirmOrder(state_.collector(), leftovers);
    // Kept bytes are worked out for the items in the sheet's order, as collectorConfirmOrder
    // returns them.
    CollectorKeptBytes kept = collectorKeptBytes(items, state_.bytesKeptUnderOtherNamesEach(items));
    sheet_->setContent(std::move(items), std::move(leftovers), std::move(kept), state_.volumeNames());
}

void CollectorView::cancelConfirm() {
    if (!sheet_) return;
    // sheet_ is cleared before hiding, so a second accept or reject arriving during the hide finds
    // nothing. deleteLater lets the sheet finish the signal it is emitting.
    ShellCollectorConfirmSheet* sheet = sheet_.data();
    sheet_ = nullptr;
    sheet->hide();
    sheet->deleteLater();
}

void CollectorView::confirmTrash() {
    // The sheet goes away first. The trashing check is repeated because a move may have begun
    // while the sheet was open.
    cancelConfirm();
    if (state_.isTrashingCollector()) return;
    // The callback may run after the view is destroyed; the QPointer is null then and nothing is
    // touched.
    const QPointer<CollectorView> self(this);
    state_.trashCollected([self](const TrashMoves::TrashOutcome& outcome) {
        // A move that freed zero bytes shows no badge.
        if (self && outcome.bytes > 0) self->showFreed(outcome.bytes);
    });
}

// ---- Freed badge ----

void CollectorView::showFreed(std::int64_t bytes) {
    freedMessage_ = collectorMovedMessage(bytes);
    // Each call bumps the token, so only the latest timer clears the message. Example: a call at 0
    // s (token 1) and another at 2 s (token 2). The 3.5 s callback sees 2 ≠ 1 and leaves the
    // message, which clears at 5.5 s.
    const int token = ++freedToken_;
    clock_->schedule(kFreedShown, this, [this, token] {
        if (freedToken_ != token) return;
        freedMessage_.reset();
        syncBadge();
        update();
    });
    syncBadge();
    update();
}

void CollectorView::syncBadge() {
    // Over the bar while items remain; inside the empty card unless a drag is over it.
    const bool shown = freedMessage_ && (!emptyShown_ || !dropTargeted_);
    if (freedMessage_) badge_->setText(*freedMessage_);
    placeBadge();
    badge_->appear(shown, collectorMoves(*this));
    syncHint();
}

void CollectorView::syncHint() {
    // The empty card shows the hint or, in its place, the freed badge.
    const double wanted = freedMessage_ && !dropTargeted_ ? 0 : 1;
    // Compared against a running fade's target, not its current value, so a fade already heading
    // to the wanted value isn't restarted.
    const double heading = hintFade_->state() == QAbstractAnimation::Running ? hintFade_->endValue().toDouble()
                                                                              : hintOpacity_;
    if (wanted == heading) return;
    hintFade_->stop();
    // Off the empty card, or without motion, the opacity jumps straight to the wanted value.
    if (!emptyShown_ || !collectorMoves(*this)) {
        hintOpacity_ = wanted;
        update();
        return;
    }
    hintFade_->setStartValue(hintOpacity_);
    hintFade_->setEndValue(wanted);
    hintFade_->start();
}

void CollectorView::placeBadge() {
    const QSize size = badge_->sizeHint();
    // Centred in the bar and raised above both rows.
    badge_->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    badge_->raise();
}

// ---- Drops ----

bool CollectorView::acceptDroppedURLs(const QList<QUrl>& urls) {
    // URLs that don't name a local file are skipped.
    std::vector<std::string> paths;
    for (const QUrl& url : urls)
        if (const std::optional<std::string> path = pathFromFileURL(url)) paths.push_back(*path);
    // One finder for the whole drop: each folder's names indexed once, not searched per item.
    DroppedPathFinder finder(state_.root());
    const std::vector<NodeRef> nodes =
        collectorDropNodes(paths, [&finder](const std::string& path) { return finder.find(path); });
    // Called even when no node was found; the return value alone tells the drop whether anything
    // was kept.
    state_.addToCollector(nodes);
    return !nodes.empty();
}

void CollectorView::setDropTargeted(bool targeted) {
    if (dropTargeted_ == targeted) return;
    dropTargeted_ = targeted;
    syncBadge();
    update();
}

void CollectorView::dragEnterEvent(QDragEnterEvent* event) {
    bool files = false;
    if (event->mimeData()->hasUrls())
        for (const QUrl& url : event->mimeData()->urls()) files = files || pathFromFileURL(url).has_value();
    if (!files) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDropTargeted(true);
}

void CollectorView::dragMoveEvent(QDragMoveEvent* event) { event->acceptProposedAction(); }

void CollectorView::dragLeaveEvent(QDragLeaveEvent*) { setDropTargeted(false); }

void CollectorView::dropEvent(QDropEvent* event) {
    // The targeted look ends before the drop is handled, whatever its outcome.
    setDropTargeted(false);
    if (acceptDroppedURLs(event->mimeData()->urls()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// ---- Painting ----

QRectF CollectorView::emptyCardRect() const { return QRectF(rect()).adjusted(10, 8, -10, -8); }

bool CollectorView::hintShowsShortcut() const {
    const QFontMetrics metrics(collectorFont(CollectorFont::callout));
    // The symbol, a 10 px gap, the message, another 10 px gap, the shortcut and 16 px of slack
    // must fit the card for the shortcut to be shown.
    const int needed = kHintSymbol + 10 + metrics.horizontalAdvance(hintMessage()) + 10 +
                       metrics.horizontalAdvance(hintShortcut()) + 16;
    return needed <= emptyCardRect().width();
}

QString CollectorView::hintText() const {
    return hintShowsShortcut() ? hintMessage() + QLatin1Char(' ') + hintShortcut() : hintMessage();
}

void CollectorView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = shellAccentColor(palette());
    // The bar's material, a shade off the window's colour.
    const QColor window = shellWindowBackgroundColor(palette());
    // In dark appearance the bar is slightly lighter than the window; otherwise slightly darker.
    p.fillRect(rect(), shellAppearance(palette()) == ShellAppearance::dark ? window.lighter(108) : window.darker(102));
    if (!emptyShown_) {
        // With items shown there is no card, so a drag only tints the whole bar.
        if (dropTargeted_) p.fillRect(rect(), shellWithOpacity(accent, 0.08));
        return;
    }

    const QRectF card = emptyCardRect();
    QPainterPath shape;
    shape.addRoundedRect(card, 10, 10);
    if (dropTargeted_) p.fillPath(shape, shellWithOpacity(accent, 0.1));
    QPen dash(dropTargeted_ ? accent : shellWithOpacity(shellSecondaryColor(palette()), 0.35), 1.2);
    // Qt measures dash patterns in pen widths; dividing by the 1.2 width gives 5 px dashes and 4
    // px gaps.
    dash.setDashPattern({5 / 1.2, 4 / 1.2});
    dash.setCapStyle(Qt::FlatCap);
    dash.setJoinStyle(Qt::MiterJoin);
    dash.setMiterLimit(10);
    p.setPen(dash);
    // Inset by half the pen width so the stroke stays inside the card, with the radius reduced to
    // match.
    const QRectF inner = card.adjusted(0.6, 0.6, -0.6, -0.6);
    p.drawRoundedRect(inner, 9.4, 9.4);

    // The freed message takes the hint's place while no drag is over the bar.
    if (hintOpacity_ <= 0) return;
    p.setOpacity(hintOpacity_);
    const QFont font = collectorFont(CollectorFont::callout);
    const QFontMetrics metrics(font);
    const bool shortcut = hintShowsShortcut();
    const QString message = hintMessage(), keys = hintShortcut();
    const int messageWidth = metrics.horizontalAdvance(message);
    int width = kHintSymbol + 10 + messageWidth;
    if (shortcut) width += 10 + metrics.horizontalAdvance(keys);
    const QRectF room = card.adjusted(8, 0, -8, 0);
    // The content is centred, with its width clamped to the room so it never starts left of the
    // room's edge.
    qreal x = room.center().x() - std::min<qreal>(width, room.width()) / 2;
    const qreal midY = card.center().y();
    drawSymbol(p, dropTargeted_ ? Symbol::trayAndArrowDownFill : Symbol::tray,
               QRectF(x, midY - kHintSymbol / 2.0, kHintSymbol, kHintSymbol),
               dropTargeted_ ? accent : shellSecondaryColor(palette()));
    x += kHintSymbol + 10;
    p.setFont(font);
    p.setPen(dropTargeted_ ? shellPrimaryColor(palette()) : shellSecondaryColor(palette()));
    const qreal messageRoom = std::max<qreal>(0, room.right() - x);
    // The message is elided to fit what remains of the room after the symbol.
    p.drawText(QRectF(x, card.top(), messageRoom, card.height()), Qt::AlignLeft | Qt::AlignVCenter,
               metrics.elidedText(message, Qt::ElideRight, static_cast<int>(messageRoom)));
    // The shortcut is drawn after the message's full width, unelided. It is only drawn when
    // hintShowsShortcut found room for both.
    if (!shortcut) return;
    x += messageWidth + 10;
    p.setPen(collectorTertiaryColor(palette()));
    p.drawText(QRectF(x, card.top(), room.right() - x, card.height()), Qt::AlignLeft | Qt::AlignVCenter, keys);
}

} // namespace plenwick
