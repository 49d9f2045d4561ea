/*
 * Draws a centred placeholder: a symbol square, a word-wrapped title and an optional description,
 * stacked and centred as one block in the widget's height. setContent stores the painter and the
 * texts, refreshes the accessible texts and asks for a repaint. event refreshes the accessible
 * texts again each time the widget is shown or hidden to its parent, so they carry the title and
 * description only while it is visible.
 */
#include "outline/OutlinePlaceholder.h"

#include "outline/OutlineTones.h"
#include "shell/ShellStyle.h"

#include <QEvent>
#include <QPainter>

namespace plenwick {

namespace {

constexpr int kSymbolSide = 40;
constexpr int kGap = 10;
constexpr int kMargin = 12;

} // namespace

OutlinePlaceholder::OutlinePlaceholder(QWidget* parent) : QWidget(parent) {
    // Mouse events go through to whatever lies beneath, so the placeholder never takes clicks or
    // hovers from the list behind it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OutlinePlaceholder::setContent(SymbolPainter symbol, const QString& title, const QString& description) {
    symbol_ = std::move(symbol);
    title_ = title;
    description_ = description;
    updateAccessibleTexts();
    update();
}

bool OutlinePlaceholder::event(QEvent* event) {
    // The base class handles the event first, so isHidden already gives the new state when the
    // accessible texts are refreshed.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) updateAccessibleTexts();
    return handled;
}

void OutlinePlaceholder::updateAccessibleTexts() {
    const bool shown = !isHidden();
    // Each text is set only when it differs from the current one; while hidden both become empty.
    if (accessibleName() != (shown ? title_ : QString())) setAccessibleName(shown ? title_ : QString());
    if (accessibleDescription() != (shown ? description_ : QString()))
        setAccessibleDescription(shown ? description_ : QString());
}

QSize OutlinePlaceholder::sizeHint() const { return QSize(200, 140); }

void OutlinePlaceholder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = outlineTone(palette(), OutlineTone::secondary);
    const int width = std::max(0, this->width() - 2 * kMargin);
    const QFont title = shellFont(ShellTextStyle::title3, QFont::DemiBold);
    const QFont body = shellFont(ShellTextStyle::callout);
    // The 1000-pixel height only bounds the measurement: the wrapped height comes back in the box,
    // at the width left inside the margins (200 for a widget 224 wide).
    const QRect titleBox = QFontMetrics(title).boundingRect(QRect(0, 0, width, 1000), Qt::AlignHCenter | Qt::TextWordWrap, title_);
    const QRect descriptionBox = description_.isEmpty()
        ? QRect()
        : QFontMetrics(body).boundingRect(QRect(0, 0, width, 1000), Qt::AlignHCenter | Qt::TextWordWrap, description_);
    // For example, a title 20 high and a description 36 high give 40 + 10 + 20 + 4 + 36 = 110, so
    // in a widget 140 high the block starts at y = 15.
    const int total = kSymbolSide + kGap + titleBox.height() + (description_.isEmpty() ? 0 : 4 + descriptionBox.height());
    int y = (height() - total) / 2;
    if (symbol_) symbol_(p, QRectF((this->width() - kSymbolSide) / 2.0, y, kSymbolSide, kSymbolSide), color);
    y += kSymbolSide + kGap;
    p.setFont(title);
    p.setPen(color);
    p.drawText(QRect(kMargin, y, width, titleBox.height()), Qt::AlignHCenter | Qt::TextWordWrap, title_);
    y += titleBox.height() + 4;
    if (!description_.isEmpty()) {
        p.setFont(body);
        p.drawText(QRect(kMargin, y, width, descriptionBox.height()), Qt::AlignHCenter | Qt::TextWordWrap, description_);
    }
}

} // namespace plenwick
