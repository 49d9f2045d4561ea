/*
 * Paints a checkable button as a rounded track in the accent colour when on and the ring-track
 * colour when off, with a round knob at the right end when on and at the left when off. When
 * disabled, the track fill drops to half opacity and the knob turns light grey; a focused switch
 * gets an accent outline.
 */
#include "startupview/StartupSwitch.h"

#include "shell/ShellStyle.h"

#include <QPainter>

namespace plenwick {

StartupSwitch::StartupSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Tab focus only: a click toggles the switch without taking focus.
    setFocusPolicy(Qt::TabFocus);
}

void StartupSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge inside the widget; at the 30×17 size hint
    // the track is 29 by 16, with radius 8.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    const ShellAppearance appearance = shellAppearance(palette());
    QColor fill = isChecked() ? shellAccentColor(palette()) : shellRingTrackColor(appearance);
    if (!isEnabled()) fill = shellWithOpacity(fill, 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, radius, radius);

    const qreal inset = 1.5;
    // At the size hint the knob is 16 − 3 = 13 px, starting at x = 2 when off and at 29.5 − 1.5 −
    // 13 = 15 when on.
    const qreal knob = track.height() - 2 * inset;
    const qreal x = isChecked() ? track.right() - inset - knob : track.left() + inset;
    const QRectF knobRect(x, track.top() + inset, knob, knob);
    // A faint shadow of the knob, half a pixel lower, drawn under the knob itself.
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(knobRect.translated(0, 0.5));
    p.setBrush(isEnabled() ? QColor(Qt::white) : QColor(235, 235, 235));
    p.drawEllipse(knobRect);
    if (hasFocus()) {
        p.setPen(QPen(shellWithOpacity(shellAccentColor(palette()), 0.6), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track, radius, radius);
    }
}

} // namespace plenwick
