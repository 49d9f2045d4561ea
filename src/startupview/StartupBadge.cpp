/*
 * Paints a startup item's badge. The lock tone draws only the lock symbol in a square lockSide
 * pixels wide. Every other tone draws its text centred in a rounded capsule filled with the tone's
 * colour at low opacity. sizeHint and paintEvent use the same font and padding, and the fixed size
 * policy keeps the widget at that size.
 */
#include "startupview/StartupBadge.h"

#include "shell/ShellStyle.h"
#include "shell/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace plenwick {
namespace {

QFont badgeFont() { return shellFont(ShellTextStyle::caption, QFont::DemiBold); }

constexpr qreal horizontalPadding = 6;
constexpr qreal verticalPadding = 1;
constexpr int lockSide = 10;

} // namespace

StartupBadge::StartupBadge(StartupBadgeContent content, QWidget* parent) : QWidget(parent), content_(std::move(content)) {
    setToolTip(content_.toolTip);
    // A lock badge shows no text, so its tool tip serves as the accessible name.
    setAccessibleName(content_.tone == StartupBadgeContent::Tone::lock ? content_.toolTip : content_.text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor StartupBadge::color(StartupBadgeContent::Tone tone, const QPalette& palette) {
    const ShellAppearance appearance = shellAppearance(palette);
    switch (tone) {
    case StartupBadgeContent::Tone::orange: return shellOrangeColor(appearance);
    case StartupBadgeContent::Tone::green:
        // Green is the one tone with colours fixed here, one for dark appearance and one for
        // light.
        return appearance == ShellAppearance::dark ? QColor(48, 209, 88) : QColor(40, 167, 69);
    case StartupBadgeContent::Tone::secondary: return shellSecondaryColor(palette);
    case StartupBadgeContent::Tone::lock: return shellWithOpacity(shellPrimaryColor(palette), 0.3); // tertiary
    }
    // Reached only for a value outside the listed tones; it falls back to the secondary colour.
    return shellSecondaryColor(palette);
}

QSize StartupBadge::sizeHint() const {
    if (content_.tone == StartupBadgeContent::Tone::lock) return {lockSide, lockSide};
    const QFontMetricsF metrics(badgeFont());
    // Text width plus 6 on each side and line height plus 1 above and below, each rounded up. Text
    // 20.3 wide and 14.2 high gives 33 by 17.
    return {int(std::ceil(metrics.horizontalAdvance(content_.text) + 2 * horizontalPadding)),
            int(std::ceil(metrics.height() + 2 * verticalPadding))};
}

void StartupBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tint = color(content_.tone, palette());
    if (content_.tone == StartupBadgeContent::Tone::lock) {
        drawSymbol(p, Symbol::lockFill, QRectF(rect()), tint);
        return;
    }
    const QRectF capsule = QRectF(rect());
    // A radius of half the height gives fully round ends, so the capsule is a pill at any width.
    const qreal radius = capsule.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(shellWithOpacity(tint, 0.14));
    p.drawRoundedRect(capsule, radius, radius);
    p.setPen(tint);
    p.setFont(badgeFont());
    p.drawText(capsule, Qt::AlignCenter, content_.text);
}

} // namespace plenwick
