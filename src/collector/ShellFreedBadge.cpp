/*
 * A capsule badge with a green check and a line of text that fades in and out. appear drives a
 * spring animation of progress_ between 0 and 1, and paintEvent turns progress_ into opacity and a
 * scale from 0.9 to 1 about the capsule's centre. The widget hides itself when a fade-out ends,
 * and it never takes mouse events. sizeHint leaves room around the capsule for its shadow.
 */
#include "collector/ShellFreedBadge.h"

#include "collector/CollectorMotion.h"
#include "collector/CollectorPaint.h"
#include "shell/ShellShadow.h"
#include "shell/ShellStyle.h"
#include "shell/Symbols.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace plenwick {

namespace {
// Margin on every side of the capsule that the soft shadow is drawn into.
constexpr int kShadowRoom = 8;
constexpr int kBadgeIconSize = 14;
} // namespace

ShellFreedBadge::ShellFreedBadge(QWidget* parent) : QWidget(parent), fade_(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    makeCollectorSpring(*fade_);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // Each animation step stores the value and repaints.
        progress_ = v.toDouble();
        update();
    });
    connect(fade_, &QVariantAnimation::finished, this, [this] {
        // Hidden only if the last request was to hide; a finished fade-in leaves the badge shown.
        if (!wanted_) hide();
    });
    hide();
}

void ShellFreedBadge::setText(const QString& text) {
    // Unchanged text costs nothing; new text resizes the widget to its new hint.
    if (text_ == text) return;
    text_ = text;
    setAccessibleName(text);
    resize(sizeHint());
    updateGeometry();
    update();
}

QSize ShellFreedBadge::sizeHint() const {
    const QFontMetrics metrics(collectorFont(CollectorFont::calloutSemibold));
    // 14 padding, icon, 6 gap, text, 14 padding; the height is the taller of icon and text plus
    // 14, and 8 px of shadow room goes on each side. A 100 px text in a 17 px font gives a 148×31
    // capsule in a 164×47 widget.
    const int width = 14 + kBadgeIconSize + 6 + metrics.horizontalAdvance(text_) + 14;
    const int height = std::max(kBadgeIconSize, metrics.height()) + 14;
    return QSize(width + 2 * kShadowRoom, height + 2 * kShadowRoom);
}

void ShellFreedBadge::appear(bool shown, bool animated) {
    // A repeated request is ignored, except that an unanimated one arriving mid-fade still stops
    // the fade and snaps to the end state.
    if (shown == wanted_ && (animated || fade_->state() != QAbstractAnimation::Running)) return;
    wanted_ = shown;
    fade_->stop();
    // Shown before a fade-in starts; a fade-out hides only when it ends.
    if (shown) show();
    if (!animated) {
        progress_ = shown ? 1 : 0;
        if (!shown) hide();
        update();
        return;
    }
    // Starting from the current progress lets a reversal mid-fade continue smoothly from where it
    // is.
    fade_->setStartValue(progress_);
    fade_->setEndValue(shown ? 1.0 : 0.0);
    fade_->start();
}

void ShellFreedBadge::paintEvent(QPaintEvent*) {
    // At zero nothing is drawn, not even the shadow.
    if (progress_ <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(progress_);
    const QRectF capsule = QRectF(rect()).adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoom);
    const qreal scale = 0.9 + 0.1 * progress_;
    p.translate(capsule.center());
    p.scale(scale, scale);
    p.translate(-capsule.center());

    QPainterPath shape;
    shape.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    paintSoftShadow(p, shape, 6, 2, QColor(0, 0, 0, static_cast<int>(255 * 0.12)));
    // A material of the window's colour, nearly opaque.
    p.setPen(Qt::NoPen);
    p.setBrush(shellWithOpacity(shellWindowBackgroundColor(palette()), 0.94));
    p.drawPath(shape);
    const QColor green(52, 199, 89);
    p.setPen(QPen(shellWithOpacity(green, 0.4), 1));
    p.setBrush(Qt::NoBrush);
    const QRectF border = capsule.adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(border, border.height() / 2, border.height() / 2);

    const QRectF icon(capsule.left() + 14, capsule.center().y() - kBadgeIconSize / 2.0, kBadgeIconSize, kBadgeIconSize);
    drawSymbol(p, Symbol::checkmarkCircleFill, icon, green);
    p.setFont(collectorFont(CollectorFont::calloutSemibold));
    p.setPen(shellPrimaryColor(palette()));
    // The text runs from 6 px past the icon to the capsule's 14 px right padding, one pixel wider
    // than that span.
    p.drawText(QRectF(icon.right() + 6, capsule.top(), capsule.right() - 14 - icon.right() - 6 + 1, capsule.height()),
               Qt::AlignLeft | Qt::AlignVCenter, text_);
}

} // namespace plenwick
