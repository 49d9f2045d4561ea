/*
 * Lays out and paints the home page's tool cards: a tinted symbol tile, a one-line title, a
 * wrapped detail and an accessory at the right, which is a shortcut text or a switch.
 * toolCardGeometry is the one layout that heightForWidth, sizeHint, painting and the switch's
 * placement all use, so a card's size matches what it draws. ToolCard is a clickable button that
 * shows its keyboard shortcut. HelperToolCard holds a switch bound to the HelperController, and
 * its detail text, and so its height, follows the controller's status and whether a tray is
 * available.
 */
#include "home/ToolCards.h"

#include "app/HelperController.h"
#include "home/HomeControls.h"
#include "home/HomeStyle.h"
#include "shell/ShellCardBackground.h"
#include "shell/ShellStyle.h"

#include <QKeySequence>
#include <QShowEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>

namespace plenwick {

namespace {

constexpr qreal toolPadding = 14;
constexpr qreal toolRadius = 14;
constexpr qreal tileSide = 40;
constexpr qreal minimumHeight = 84;
// Measuring and drawing the detail share these wrapping flags, so the height that is measured is
// the height that is drawn.
constexpr int detailFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

void paintContent(QPainter& painter, const QRectF& card, const ToolCardContent& content, const QSizeF& accessory,
                  const QPalette& palette) {
    // The same inputs that sized the card give the layout again here.
    const ToolCardGeometry g = toolCardGeometry(card, content.detail, accessory);
    const QColor tint = toolTintColor(content.tint, palette);
    painter.setPen(Qt::NoPen);
    // The tile is the tint at 0.12 opacity; the symbol is drawn in the full tint.
    painter.setBrush(shellWithOpacity(tint, 0.12));
    painter.drawRoundedRect(g.tile, 10, 10);
    const qreal symbol = 24;
    // A 24 by 24 square centred in the 40 by 40 tile, so it stands 8 in from each of the tile's
    // edges.
    drawSymbol(painter, content.symbol, QRectF(g.tile.center() - QPointF(symbol / 2, symbol / 2), QSizeF(symbol, symbol)), tint);

    painter.setFont(shellFont(ShellTextStyle::headline));
    painter.setPen(shellPrimaryColor(palette));
    painter.drawText(g.title, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(painter.font()).elidedText(content.title, Qt::ElideRight, qFloor(g.title.width())));
    painter.setFont(shellFont(ShellTextStyle::caption));
    painter.setPen(shellSecondaryColor(palette));
    // The detail wraps without elision; its box was measured with the same flags to fit it.
    painter.drawText(g.detail, detailFlags, content.detail);
}

} // namespace

QColor toolTintColor(ToolTint tint, const QPalette& palette) {
    switch (tint) {
    case ToolTint::red: return homeRedColor(palette);
    case ToolTint::green: return homeGreenColor(palette);
    case ToolTint::accent: return shellAccentColor(palette);
    }
    // Reached only with a value outside the listed cases; the accent is the fallback.
    return shellAccentColor(palette);
}

ToolCardGeometry toolCardGeometry(const QRectF& card, const QString& detail, const QSizeF& accessory) {
    ToolCardGeometry g;
    const qreal top = card.top() + toolPadding;
    g.tile = QRectF(card.left() + toolPadding, top, tileSide, tileSide);
    // The text starts 12 to the right of the tile: with the card at x 0, that is 14 + 40 + 12 =
    // 66.
    const qreal textLeft = g.tile.right() + 12;
    // max(8, 12) gives a gap of 12 left of the accessory. For a 340-wide card at x 0 with a
    // 50-wide accessory, textRight = 340 - 14 - 50 - 12 = 264, so the text is 198 wide.
    const qreal textRight = card.right() - toolPadding - accessory.width() - std::max<qreal>(8, 12);
    // At least 1 wide, so a narrow card never hands a negative or zero width to the measuring
    // below.
    const qreal textWidth = std::max<qreal>(1, textRight - textLeft);
    const int headline = QFontMetrics(shellFont(ShellTextStyle::headline)).height();
    g.title = QRectF(textLeft, top, textWidth, headline);
    // The detail is wrapped to the text width inside a 10000-high box, so the height that comes
    // back is the whole wrapped text's, not a clipped one.
    const QRect detailBox = QFontMetrics(shellFont(ShellTextStyle::caption))
                                .boundingRect(QRect(0, 0, qFloor(textWidth), 10000), detailFlags, detail);
    g.detail = QRectF(textLeft, g.title.bottom() + 3, textWidth, detailBox.height());
    // The accessory is right-aligned at the padding and its top is level with the tile's.
    g.accessory = QRectF(QPointF(card.right() - toolPadding - accessory.width(), top), accessory);
    // The tallest of the tile, the text block and the accessory decides. A 40 tile beside a
    // 50-high text block gives 50 + 28 = 78, which the 84 minimum raises to 84.
    const qreal content = std::max({tileSide, g.detail.bottom() - top, accessory.height()});
    g.height = std::max(minimumHeight, content + 2 * toolPadding);
    return g;
}

ToolCard::ToolCard(ToolCardContent content, const char* shortcut, QWidget* parent)
    : QAbstractButton(parent), content_(std::move(content)),
      shortcut_(QKeySequence(QString::fromLatin1(shortcut), QKeySequence::PortableText).toString(QKeySequence::NativeText)) {
    setObjectName(QStringLiteral("ToolCard"));
    setText(content_.title);
    setAccessibleName(content_.title);
    setAccessibleDescription(content_.detail);
    // The margins leave room for the card's shadow; cardRect is the visible part inside them.
    setContentsMargins(ShellCard::shadowRoom());
    setCursor(Qt::ArrowCursor);
    // Hover counts only over the visible card, not over the shadow room.
    hover_ = new HomeHover(*this, [this](const QPointF& at) { return cardRect().contains(at); });
}

QRectF ToolCard::cardRect() const { return homecard::visibleRect(rect()); }

QSizeF ToolCard::accessorySize() const {
    const QFontMetrics metrics(shellMonospacedFont(ShellTextStyle::caption));
    return QSizeF(metrics.horizontalAdvance(shortcut_), metrics.height());
}

int ToolCard::heightForWidth(int width) const {
    const QRectF card(0, 0, homecard::visibleWidth(width), 0);
    // The layout is run for the visible width, and homecard::widgetHeight turns the card's height
    // into the widget's.
    return homecard::widgetHeight(toolCardGeometry(card, content_.detail, accessorySize()).height);
}

QSize ToolCard::sizeHint() const {
    // The preferred size comes from a card 340 wide.
    return homecard::widgetSize(340, toolCardGeometry(QRectF(0, 0, 340, 0), content_.detail, accessorySize()).height);
}

// A click in the shadow room does not press the button.
bool ToolCard::hitButton(const QPoint& pos) const { return cardRect().contains(pos); }

void ToolCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    // The card highlights while hovered or focused, so keyboard focus shows the way hover does.
    ShellCardBackground{toolRadius, hover_->isHovered() || hasFocus()}.paint(painter, card, palette());
    paintContent(painter, card, content_, accessorySize(), palette());
    const ToolCardGeometry g = toolCardGeometry(card, content_.detail, accessorySize());
    painter.setFont(shellMonospacedFont(ShellTextStyle::caption));
    painter.setPen(homeTertiaryColor(palette()));
    // The shortcut is right-aligned, in the same monospaced caption font that accessorySize
    // measured it with.
    painter.drawText(g.accessory, Qt::AlignRight | Qt::AlignVCenter, shortcut_);
}

const QString HelperToolCard::ordinaryDetail =
    QStringLiteral("Offers to remove leftovers when you trash an app, and opens or quits Plenwick.");
const QString HelperToolCard::noTrayDetail =
    QStringLiteral("This desktop has no system tray, so the helper shows no icon. It still offers to remove "
                   "leftovers when you trash an app.");

HelperToolCard::HelperToolCard(HelperController& helper, std::function<bool()> trayAvailable, QWidget* parent)
    : QWidget(parent), helper_(helper), trayAvailable_(std::move(trayAvailable)) {
    setObjectName(QStringLiteral("HelperToolCard"));
    setContentsMargins(ShellCard::shadowRoom());
    switch_ = new HomeSwitch(this);
    switch_->setAccessibleName(QStringLiteral("System Tray Helper"));
    switch_->setToolTip(QStringLiteral("Start the system tray helper when you log in"));
    // clicked passes the switch's new checked state.
    connect(switch_, &QAbstractButton::clicked, this, [this](bool on) {
        helper_.setEnabled(on);
        sync(); // the switch shows what the controller holds, also when registering failed
    });
    connect(&helper_, &HelperController::changed, this, [this](quint64 fields) {
        // Only a status change resyncs; changes to the controller's other fields leave the card as
        // it is.
        if (fields & HelperController::bit(HelperController::Field::status)) sync();
    });
    sync();
}

ToolCardContent HelperToolCard::content() const {
    return {Symbol::menubarRectangle, ToolTint::accent, QStringLiteral("System Tray Helper"), detailText()};
}

QString HelperToolCard::detailText() const {
    const LoginItemStatus status = helper_.status();
    // Turned on where nothing can show its icon: said here, where it was turned on.
    if (status == LoginItemStatus::enabled && trayAvailable_ && !trayAvailable_()) return noTrayDetail;
    return ordinaryDetail;
}

void HelperToolCard::sync() {
    switch_->setChecked(helper_.status() == LoginItemStatus::enabled);
    setAccessibleName(QStringLiteral("System Tray Helper"));
    setAccessibleDescription(detailText());
    // The detail text may change length, so the layout is asked for a new height-for-width.
    updateGeometry();
    update();
}

QRectF HelperToolCard::cardRect() const { return homecard::visibleRect(rect()); }

int HelperToolCard::heightForWidth(int width) const {
    const QRectF card(0, 0, homecard::visibleWidth(width), 0);
    // The switch's size hint is the accessory, so the text wraps in the room left of the switch.
    return homecard::widgetHeight(toolCardGeometry(card, detailText(), switch_->sizeHint()).height);
}

QSize HelperToolCard::sizeHint() const {
    return homecard::widgetSize(340, toolCardGeometry(QRectF(0, 0, 340, 0), detailText(), switch_->sizeHint()).height);
}

void HelperToolCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const ToolCardGeometry g = toolCardGeometry(cardRect(), detailText(), switch_->sizeHint());
    // The switch is a real child widget, moved onto the accessory box on each resize; painting
    // leaves that box empty.
    switch_->move(g.accessory.topLeft().toPoint());
}

void HelperToolCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The switch shows the registration as it is now.
    if (!event->spontaneous()) helper_.refresh();
}

void HelperToolCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    // No hover highlight: the card itself is not clickable, only its switch is.
    ShellCardBackground{toolRadius, false}.paint(painter, card, palette());
    paintContent(painter, card, content(), switch_->sizeHint(), palette());
}

} // namespace plenwick
