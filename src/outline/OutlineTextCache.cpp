/*
 * Keeps fonts, elided texts and laid-out lines between paints. Only face() checks for a change of
 * application font, and a change drops all three stores together. Elided texts and lines are keyed
 * by the address of their Face, which stays put because each Face is held on the heap. draw()
 * reuses a cached QTextLayout for plain left-to-right text and hands anything else to
 * QPainter::drawText. Each hash is emptied at once when it reaches its limit, rather than shedding
 * entries one by one.
 */
#include "outline/OutlineTextCache.h"

#include <QApplication>
#include <QPainter>
#include <QTextLine>

#include <cmath>

namespace plenwick {

void OutlineTextCache::dropWhenFontChanged() {
    const QFont font = QApplication::font();
    if (haveBase_ && font == base_ && font.resolveMask() == base_.resolveMask()) return;
    // The faces are dropped together with the texts and lines, because those keys hold the
    // addresses of the faces freed here.
    elided_.clear();
    lines_.clear();
    faces_.clear();
    base_ = font;
    haveBase_ = true;
}

const OutlineTextCache::Face& OutlineTextCache::face(ShellTextStyle style, QFont::Weight weight, bool strikeOut) {
    dropWhenFontChanged();
    const FaceKey key{style, weight, strikeOut};
    // A linear search, since only a few style, weight and strike-out combinations occur.
    for (const auto& [k, f] : faces_)
        if (k == key) return *f;
    QFont font = shellFont(style, weight);
    font.setStrikeOut(strikeOut);
    const QFontMetrics metrics(font);
    // The unique_ptr keeps the returned reference valid when the vector reallocates.
    faces_.emplace_back(key, std::make_unique<Face>(Face{font, metrics, metrics.height()}));
    return *faces_.back().second;
}

QString OutlineTextCache::elided(const Face& face, const QString& text, Qt::TextElideMode mode, int width) {
    ElidedKey key{&face, mode, width, text};
    if (const auto it = elided_.constFind(key); it != elided_.constEnd()) return *it;
    if (elided_.size() >= kMaxElided) elided_.clear();
    QString result = face.metrics.elidedText(text, mode, width);
    elided_.insert(std::move(key), result);
    return result;
}

namespace {

// Whether QPainter::drawText lays `text` out as one line of its characters: it
// breaks lines and replaces tabs and carriage returns before laying out.
bool plainLine(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) return false;
    return true;
}

} // namespace

const OutlineTextCache::Line& OutlineTextCache::line(QPainter& painter, const Face& face, const QString& text) {
    LineKey key{&face, painter.layoutDirection(), text};
    if (const auto it = lines_.constFind(key); it != lines_.constEnd()) return *it;
    if (lines_.size() >= kMaxLines) lines_.clear();
    // As QPainter::drawText: no wrapping (one very wide line), trailing spaces
    // included, aligned within the rectangle afterwards, the line placed on a whole
    // pixel below the font's leading.
    Line made;
    made.layout = std::make_shared<QTextLayout>(text, painter.font());
    QTextOption option;
    option.setTextDirection(key.direction);
    option.setAlignment(Qt::AlignLeft);
    option.setFlags(option.flags() | QTextOption::IncludeTrailingSpaces);
    made.layout->setTextOption(option);
    made.layout->setCacheEnabled(true);
    made.layout->beginLayout();
    QTextLine l = made.layout->createLine();
    if (l.isValid()) {
        l.setLineWidth(0x01000000);
        // The leading is rounded up to a whole pixel, so a leading of 0.4 gives a top of 1.
        const qreal top = std::ceil(QFontMetricsF(painter.font()).leading());
        l.setPosition(QPointF(0., top));
        made.height = top + l.ascent() + l.descent();
        made.width = l.naturalTextWidth();
        made.advance = l.horizontalAdvance();
    }
    made.layout->endLayout();
    // The returned reference lasts only until the next insert into lines_, and draw uses it before
    // any.
    return *lines_.insert(std::move(key), std::move(made));
}

void OutlineTextCache::draw(QPainter& painter, const Face& face, const QRect& rect, Qt::Alignment horizontal,
                            const QString& text) {
    if (text.isEmpty()) return;
    if (!plainLine(text) || painter.layoutDirection() != Qt::LeftToRight) {
        painter.drawText(rect, horizontal | Qt::AlignVCenter, text);
        return;
    }
    const Line& laid = line(painter, face, text);
    if (laid.layout->lineCount() != 1) return;
    const QRectF r(rect);
    const bool right = horizontal & Qt::AlignRight;
    const qreal yoff = (r.height() - laid.height) / 2;
    const QRectF bounds(r.x() + (right ? r.width() - laid.width : 0), r.y() + yoff, laid.width, laid.height);
    // Clipping is needed only when the text overruns the rect, which spares a save and restore in
    // the common case.
    const bool clip = !r.contains(bounds);
    if (clip) {
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
    }
    // Right alignment goes by the advance, trailing spaces included, so with a width of 100 and an
    // advance of 40 the line starts at x + 60.
    laid.layout->lineAt(0).draw(&painter, QPointF(r.x() + (right ? r.width() - laid.advance : 0), r.y() + yoff));
    if (clip) painter.restore();
}

} // namespace plenwick
