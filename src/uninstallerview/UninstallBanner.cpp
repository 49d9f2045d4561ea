/*
 * Lays out a warning strip inside a widget larger than the strip itself. The margins add the inner
 * padding to the outer room on the sides and below. paintEvent fills the rounded shape only inside
 * that room, so the padding falls within the coloured area.
 */
#include "uninstallerview/UninstallBanner.h"

#include "shell/ShellStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace plenwick {

namespace {
// Inside padding, then the room around the rounded rectangle.
constexpr int padding = 10, sideRoom = 20, bottomRoom = 12, symbolSide = 16;
} // namespace

UninstallBanner::UninstallBanner(const QIcon& symbol, QColor tint, const QString& text, std::optional<QString> actionTitle,
                                 std::function<void()> action, QWidget* parent)
    : QWidget(parent), tint_(tint) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(sideRoom + padding, padding, sideRoom + padding, bottomRoom + padding);
    row->setSpacing(10);

    auto* icon = new QLabel(this);
    icon->setPixmap(symbol.pixmap(QSize(symbolSide, symbolSide), devicePixelRatioF()));
    icon->setFixedSize(symbolSide, symbolSide);
    row->addWidget(icon, 0, Qt::AlignVCenter);

    text_ = new QLabel(text, this);
    // Plain text, so app names or paths quoted in the message are never read as markup.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setFont(shellFont(ShellTextStyle::callout));
    row->addWidget(text_, 1);

    if (actionTitle && action) {
        row->addSpacing(8);
        button_ = new QPushButton(*actionTitle, this);
        // With auto-default off, Return in a dialog does not press this button.
        button_->setAutoDefault(false);
        QFont small = button_->font();
        small.setPixelSize(shellTextPixelSize(ShellTextStyle::subheadline));
        button_->setFont(small);
        connect(button_, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
        row->addWidget(button_, 0, Qt::AlignVCenter);
    }
}

QString UninstallBanner::text() const { return text_->text(); }

void UninstallBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // For a banner 400 pixels wide and 60 tall, the strip spans x 20 to 380 and y 0 to 48.
    const QRectF strip = QRectF(rect()).adjusted(sideRoom, 0, -sideRoom, -bottomRoom);
    QPainterPath shape;
    shape.addRoundedRect(strip, 8, 8);
    p.fillPath(shape, shellWithOpacity(tint_, 0.1));
}

} // namespace plenwick
