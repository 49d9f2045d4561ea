/*
 * Works out where a window's frame goes and applies it. placedWindowFrame is the pure geometry,
 * and both placeNewWindow and the resize filter call it. Each caller measures the window manager's
 * frame as margins between frameGeometry and geometry, grows the client size by them to get a
 * frame size, and moves the window by the placed frame's top left.
 */
#include "shell/WindowPlacement.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>

namespace plenwick {

std::optional<QRect> placedWindowFrame(QSize frame, const std::optional<QRect>& anchor, const QRect& available,
                                       QSize minimum) {
    // Checked first because the size below lets the minimum win over the available size; once the
    // minimum fits, the result can never exceed the available area.
    if (minimum.width() > available.width() || minimum.height() > available.height()) return std::nullopt;
    QRect placed(QPoint(0, 0), frame.boundedTo(available.size()).expandedTo(minimum));
    placed.moveCenter(anchor ? anchor->center() : available.center());
    // QRect's right is left + width - 1, so right + 1 - width is the last left that keeps the
    // frame inside. With an available width of 1920 from 0 and a width of 800, left is clamped to
    // 0..1120. The size fits, so the bounds never cross.
    placed.moveLeft(std::clamp(placed.left(), available.left(), available.right() + 1 - placed.width()));
    placed.moveTop(std::clamp(placed.top(), available.top(), available.bottom() + 1 - placed.height()));
    return placed;
}

void placeNewWindow(QWidget& window, const QWidget* anchor) {
    const bool anchored = anchor && anchor->isVisible();
    // An unanchored window opens on the screen under the mouse pointer, falling back to the
    // primary screen. With no screen at all, it is left where it is.
    QScreen* screen = anchored ? anchor->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // Without a window to learn it from, the frame is taken to be a title bar.
    QMargins frame(0, window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), 0, 0);
    if (anchored) {
        // A shown anchor's real margins are assumed to match those the new window will get.
        const QRect outer = anchor->frameGeometry(), inner = anchor->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    }
    const std::optional<QRect> placed =
        placedWindowFrame(window.size().grownBy(frame), anchored ? std::optional<QRect>(anchor->frameGeometry()) : std::nullopt,
                          screen->availableGeometry(), window.minimumSize().grownBy(frame));
    if (!placed) return;
    // The placed frame may be smaller than the window's own, so the client area is resized to it
    // minus the margins.
    window.resize(placed->size().shrunkBy(frame));
    // A top-level window's position is its frame's.
    window.move(placed->topLeft());
}

namespace {

class CentredOnResize final : public QObject {
public:
    // Parented to the window, so the filter is destroyed with it.
    explicit CentredOnResize(QWidget& window) : QObject(&window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning false in every case lets the resize still reach the window; the filter only
        // adds a move.
        if (watched != &window_ || event->type() != QEvent::Resize || !window_.isVisible()) return false;
        const auto* resize = static_cast<QResizeEvent*>(event);
        // An invalid old size marks the first resize, and an unchanged size needs no move.
        if (!resize->oldSize().isValid() || resize->oldSize() == resize->size()) return false;
        QScreen* screen = window_.screen();
        if (!screen) return false;
        const QRect outer = window_.frameGeometry(), inner = window_.geometry();
        const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                             outer.bottom() - inner.bottom());
        // Where the frame was before its size changed: its top left stays until moved.
        const QRect before(outer.topLeft(), resize->oldSize().grownBy(frame));
        // Passing the new size as the minimum stops any shrinking, so the window only moves,
        // centred on the old frame's centre. A 400×300 window at top 100 that grows to 500 tall
        // moves to top 0. When even that size does not fit, the result is none and the window
        // stays.
        const std::optional<QRect> placed = placedWindowFrame(resize->size().grownBy(frame), before,
                                                              screen->availableGeometry(), resize->size().grownBy(frame));
        if (placed && placed->topLeft() != outer.topLeft()) window_.move(placed->topLeft());
        return false;
    }

private:
    QWidget& window_;
};

} // namespace

void keepCentredWhenResized(QWidget& window) { window.installEventFilter(new CentredOnResize(window)); }

} // namespace plenwick
