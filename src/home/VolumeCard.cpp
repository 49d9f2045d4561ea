/*
 * Lays out, paints and exposes to assistive technology one volume card. layoutFor stacks the ring,
 * name, subtitle, free line, capacity line and Scan button down from the card's top, and
 * heightForWidth, sizeHint, the capacity tool tip, the button's placement and painting all use it.
 * Hover progress scales the painting about the card's centre, and placeButton scales the real
 * button the same way so it stays where the card is drawn. Scanning comes from the button, from a
 * left double click inside the rounded card or from the accessibility action, and each of them
 * emits scanRequested.
 */
#include "home/VolumeCard.h"

#include "home/HomeControls.h"
#include "home/HomeTexts.h"
#include "shell/FileIconCache.h"
#include "shell/ShellCapacityRing.h"
#include "shell/ShellCardBackground.h"
#include "shell/ShellIconImage.h"
#include "shell/ShellStyle.h"
#include "shell/WrappedToolTip.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QtMath>

namespace plenwick {

namespace {

constexpr qreal volumePadding = 18;
constexpr qreal ringSide = 112;
constexpr qreal volumeRadius = 16;

// Maps the volume's kind to a drawing symbol; a value outside the listed cases falls back to the
// external drive.
Symbol symbolFor(home::VolumeSymbol symbol) {
    switch (symbol) {
    case home::VolumeSymbol::network: return Symbol::globe;
    case home::VolumeSymbol::internalDrive: return Symbol::internalDrive;
    case home::VolumeSymbol::externalDriveBadgePlus: return Symbol::externalDriveBadgePlus;
    case home::VolumeSymbol::externalDrive: return Symbol::externalDrive;
    }
    return Symbol::externalDrive;
}

int lineHeight(const QFont& font) { return QFontMetrics(font).height(); }

// The card as assistive technology sees it: one element that combines what the card
// shows (its name and description), with a named "Scan" action that scans as the button does.
class VolumeCardAccessible final : public QAccessibleWidget {
public:
    // A Grouping with no children: the Scan button inside is not exposed as a child, and scanning
    // is reached through the named action instead.
    explicit VolumeCardAccessible(VolumeCard* card) : QAccessibleWidget(card, QAccessible::Grouping) {}
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QStringList actionNames() const override { return {VolumeCard::scanActionName()}; }
    void doAction(const QString& name) override {
        // Emits the same signal that the button and the double click do; any other action name is
        // ignored.
        if (name == VolumeCard::scanActionName()) emit static_cast<VolumeCard*>(widget())->scanRequested();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object) {
    // Matches the namespaced class name that Qt passes for the object; for any other class it
    // returns nullptr, which leaves the object to other factories or Qt's defaults.
    if (className == QLatin1String("plenwick::VolumeCard") && object && object->isWidgetType())
        return new VolumeCardAccessible(static_cast<VolumeCard*>(object));
    return nullptr;
}

} // namespace

QString VolumeCard::scanActionName() { return QStringLiteral("Scan"); }

// Where each block of the card goes, from the top of the visible card.
struct VolumeCard::Geometry {
    QRectF ring, name, subtitle, free, capacity, button;
    qreal height = 0;
};

VolumeCard::Geometry VolumeCard::layoutFor(const QRectF& card) const {
    Geometry g;
    const qreal inner = card.width() - 2 * volumePadding;
    // The ring starts 4 below the padding and is centred across the card.
    qreal y = card.top() + volumePadding + 4;
    g.ring = QRectF(card.center().x() - ringSide / 2, y, ringSide, ringSide);
    y += ringSide + 14;
    const int headline = lineHeight(shellFont(ShellTextStyle::headline));
    const int caption = lineHeight(shellFont(ShellTextStyle::caption));
    const int callout = lineHeight(shellFont(ShellTextStyle::callout, QFont::DemiBold));
    g.name = QRectF(card.left() + volumePadding, y, inner, headline);
    y += headline + 3;
    g.subtitle = QRectF(card.left() + volumePadding, y, inner, caption);
    y += caption + 14;
    g.free = QRectF(card.left() + volumePadding, y, inner, callout);
    y += callout + 2;
    g.capacity = QRectF(card.left() + volumePadding, y, inner, caption);
    y += caption + 14;
    g.button = QRectF(card.left() + volumePadding, y, inner, HomeProminentButton::largeHeight);
    y += HomeProminentButton::largeHeight + volumePadding;
    // The height does not depend on the card's width, only on the font line heights. With a
    // headline of 17, a caption of 14, a callout of 16 and a 32-high button, it is
    // 18+4+112+14+17+3+14+14+16+2+14+14+32+18 = 292.
    g.height = y - card.top();
    return g;
}

VolumeCard::VolumeCard(VolumeInfo volume, QWidget* parent) : QWidget(parent), volume_(std::move(volume)) {
    setObjectName(QStringLiteral("VolumeCard"));
    // A function-local static installs the factory once per process, when the first card is built.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setContentsMargins(ShellCard::shadowRoom());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    scan_ = new HomeProminentButton(QStringLiteral("Scan"), this);
    connect(scan_, &QPushButton::clicked, this, &VolumeCard::scanRequested);
    // Hover follows the rounded card shape, so the corners and the shadow room do not count.
    hover_ = new HomeHover(*this, [this](const QPointF& at) {
        QPainterPath shape;
        shape.addRoundedRect(cardRect(), volumeRadius, volumeRadius);
        return shape.contains(at);
    });
    // As the hover progress changes, the button is moved again to follow the growing card.
    connect(hover_, &HomeHover::progressChanged, this, [this] { placeButton(); });
    describe();

    // The predicate reads volume_ each time it runs, so after setVolume it matches the current
    // url.
    repaintWhenIconReady(*this, [this](const std::string& path) { return path == volume_.url; });
}

void VolumeCard::setVolume(VolumeInfo volume) {
    // Equal figures change nothing, so a refresh that brings the same numbers causes no repaint.
    if (volume == volume_) return;
    volume_ = std::move(volume);
    describe();
    update();
}

void VolumeCard::describe() {
    setToolTip(home::displayText(volume_.url));
    setAccessibleName(home::displayText(volume_.name));
    QString description = home::volumeSubtitle(volume_) + QStringLiteral(", ") + home::volumeFreeText(volume_) +
                          QStringLiteral(", ") + home::volumeCapacityText(volume_);
    // The size help is added only when there is some, after a full stop.
    if (const QString sizeHelp = home::volumeSizeHelp(volume_); !sizeHelp.isEmpty())
        description += QStringLiteral(". ") + sizeHelp;
    setAccessibleDescription(description);
}

void VolumeCard::setMountPointExists(std::optional<bool> exists) {
    if (exists_ == exists) return;
    exists_ = exists;
    update();
}

QRectF VolumeCard::cardRect() const { return homecard::visibleRect(rect()); }

QRectF VolumeCard::capacityRect() const { return layoutFor(cardRect()).capacity; }

QString VolumeCard::toolTipAt(QPointF pos) const {
    const QString sizeHelp = home::volumeSizeHelp(volume_);
    // Over the capacity line, and only when there is size help, the help is wrapped; anywhere else
    // the card's own tool tip, its url, is used.
    if (!sizeHelp.isEmpty() && capacityRect().contains(pos)) return wrappedToolTip(sizeHelp);
    return toolTip();
}

bool VolumeCard::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // The rect passed to showText hides the tip once the pointer leaves the capacity line;
        // elsewhere the default handling shows the url.
        if (capacityRect().contains(help->pos())) {
            const QString text = toolTipAt(help->pos());
            QToolTip::showText(help->globalPos(), text, this, capacityRect().toAlignedRect());
            return true;
        }
    }
    return QWidget::event(event);
}

int VolumeCard::heightForWidth(int width) const {
    // Any width gives the same height, since layoutFor only stretches the blocks across it.
    return homecard::widgetHeight(layoutFor(QRectF(0, 0, homecard::visibleWidth(width), 0)).height);
}

QSize VolumeCard::sizeHint() const {
    // The preferred size comes from a card 240 wide.
    return homecard::widgetSize(240, layoutFor(QRectF(0, 0, 240, 0)).height);
}

// A progress of 1 gives 1.015, the 1.5 % growth; 0 leaves the card at its own size.
double VolumeCard::scale() const { return 1.0 + 0.015 * hover_->progress(); }

void VolumeCard::placeButton() {
    const QRectF card = cardRect();
    const Geometry g = layoutFor(card);
    // The button grows with the card about the card's centre.
    const double s = scale();
    const QPointF c = card.center();
    // Each corner moves away from the centre by the scale. With centre (120, 150), top left (18,
    // 250) and s 1.015, the top left becomes (120 - 102 × 1.015, 150 + 100 × 1.015) = (16.47,
    // 251.5).
    const QRectF scaled(c + (g.button.topLeft() - c) * s, g.button.size() * s);
    // toAlignedRect turns the fractional box into whole pixels that cover it.
    scan_->setGeometry(scaled.toAlignedRect());
}

void VolumeCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeButton();
}

void VolumeCard::mouseDoubleClickEvent(QMouseEvent* event) {
    QPainterPath shape;
    shape.addRoundedRect(cardRect(), volumeRadius, volumeRadius);
    // Only a left double click inside the rounded shape scans; any other goes to the default
    // handling.
    if (event->button() == Qt::LeftButton && shape.contains(event->position())) {
        emit scanRequested();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void VolumeCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    const double s = scale();
    // Scales about the card's centre: move it to the origin, scale, then move it back.
    painter.translate(card.center());
    painter.scale(s, s);
    painter.translate(-card.center());

    ShellCardBackground background{volumeRadius, hover_->isHovered()};
    background.paint(painter, card, palette());

    const Geometry g = layoutFor(card);
    ShellCapacityRing::paint(painter, g.ring, home::usedFraction(volume_), 9, palette());
    const QPointF centre = g.ring.center();
    // The volume's icon is 58 square inside the 112 ring; the fallback symbol is smaller, 34, in
    // the secondary colour.
    if (showsVolumeIcon()) {
        const qreal side = 58;
        paintShellIcon(painter, fileIcon(volume_.url, true, ""), QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side));
    } else {
        const qreal side = 34;
        drawSymbol(painter, symbolFor(home::volumeSymbol(volume_)),
                   QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), shellSecondaryColor(palette()));
    }

    const QColor primary = shellPrimaryColor(palette());
    const QColor secondary = shellSecondaryColor(palette());
    // Each line is centred and elided to its box's width, rounded down.
    auto line = [&](const QRectF& box, const QString& text, const QFont& font, const QColor& color, Qt::TextElideMode elide) {
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, QFontMetrics(font).elidedText(text, elide, qFloor(box.width())));
    };
    // The name is elided in the middle, which keeps both its start and its end.
    line(g.name, home::displayText(volume_.name), shellFont(ShellTextStyle::headline), primary, Qt::ElideMiddle);
    line(g.subtitle, home::volumeSubtitle(volume_), shellFont(ShellTextStyle::caption), secondary, Qt::ElideRight);
    line(g.free, home::volumeFreeText(volume_), shellFont(ShellTextStyle::callout, QFont::DemiBold), primary, Qt::ElideRight);
    line(g.capacity, home::volumeCapacityText(volume_), shellFont(ShellTextStyle::caption), secondary, Qt::ElideRight);
}

} // namespace plenwick
