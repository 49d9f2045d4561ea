/*
 * Measures and paints the chips of the collector bar. The measures object holds the callout and
 * badge font metrics and memoises character advances, size-text widths and figure texts. Each chip
 * borrows it while being made, refreshed or renamed, and keeps only the results. A chip's width is
 * recomputed by measureWidth from its stored name, badge and size widths whenever one of them or
 * its metrics change. paint lays the same parts out left to right with the same constants, so what
 * is drawn fills exactly that width.
 */
#include "collector/ShellCollectorChip.h"

#include "app/AppState.h"
#include "collector/CollectorPaint.h"
#include "collector/CollectorTexts.h"
#include "shell/FileIconCache.h"
#include "shell/ShellIconImage.h"
#include "shell/ShellStyle.h"
#include "shell/Symbols.h"
#include "uninstaller/Remnant.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace plenwick {

ShellCollectorChipMeasures::ShellCollectorChipMeasures()
    : callout_(collectorFont(CollectorFont::callout)), badge_(collectorFont(CollectorFont::badge)),
      height_(callout_.height()) {
    // A value of -1 marks a code point not looked up yet, and nameEstimate fills each slot on its
    // first use.
    latin1_.fill(-1);
}

qreal ShellCollectorChipMeasures::nameAdvance(const QString& name) {
    // This path is not memoised, so every call shapes the name and counts it.
    ++measured_;
    return callout_.horizontalAdvance(name);
}

// Summing single characters skips kerning and ligatures, so the result can differ from nameAdvance
// for the same name.
qreal ShellCollectorChipMeasures::nameEstimate(const QString& name) {
    qreal advance = 0;
    for (const QChar c : name) {
        // Code points below 256 are found by index in the array, and any other code point goes
        // through the hash.
        if (c.unicode() < latin1_.size()) {
            qreal& known = latin1_[c.unicode()];
            if (known < 0) known = callout_.horizontalAdvance(c);
            advance += known;
            continue;
        }
        auto known = characters_.constFind(c.unicode());
        if (known == characters_.cend()) known = characters_.insert(c.unicode(), callout_.horizontalAdvance(c));
        advance += *known;
    }
    return advance;
}

qreal ShellCollectorChipMeasures::sizeWidth(const QString& text) {
    const auto known = sizes_.constFind(text);
    if (known != sizes_.cend()) return *known;
    ++measured_;
    // Only misses are shaped and counted, and the width is stored already rounded up.
    return sizes_[text] = std::ceil(callout_.horizontalAdvance(text));
}

const std::pair<QString, qreal>& ShellCollectorChipMeasures::sizeText(const CollectorFigure& figure) {
    // Figures equal in known bytes and unknown-item count share one text. measureSize copies the
    // pair at once.
    const QPair<qint64, qint64> key(figure.knownBytes, figure.unknownItems);
    auto known = figures_.find(key);
    if (known == figures_.end()) {
        QString text = collectorFigureText(figure);
        const qreal width = sizeWidth(text);
        known = figures_.insert(key, {std::move(text), width});
    }
    return *known;
}

qreal ShellCollectorChipMeasures::badgeWidth(const QString& badge) {
    ++measured_;
    return std::ceil(badge_.horizontalAdvance(badge));
}

ShellCollectorChip::ShellCollectorChip(const AppState& state, NodeRef node, ShellCollectorChipMetrics metrics,
                                       std::int64_t kept, ShellCollectorChipMeasures& measures)
    : node_(std::move(node)), metrics_(metrics) {
    // For example, a callout height of 16 gives max(20, 16) + 2 × 5 = 30.
    height_ = std::max(kIconSize, measures.height()) + 2 * kPaddingY;
    // This runs before the size is measured, so its measureWidth sees a size width of 0. The
    // measureWidth at the end of the constructor sets the real width.
    rename(state, measures);
    size_ = collectorItemFigure(*node_, state.collectorLeftovers());
    kept_ = kept;
    leftovers_ = state.leftovers(node_.get()).size();
    if (leftovers_ > 0) {
        badge_ = collectorLeftoverBadge(leftovers_);
        badgeHelp_ = collectorLeftoverBadgeHelp(leftovers_);
        // The 8 points are the capsule's margin around the badge text.
        badgeWidth_ = measures.badgeWidth(badge_) + 8;
    }
    measureSize(measures);
    measureWidth();
}

void ShellCollectorChip::rename(const AppState& state, ShellCollectorChipMeasures& measures) {
    name_ = QString::fromStdString(state.displayName(*node_));
    nameAdvance_ = measures.nameEstimate(name_);
    nameMeasured_ = false;
    measureWidth();
}

bool ShellCollectorChip::measureName(ShellCollectorChipMeasures& measures) {
    if (nameMeasured_) return false;
    nameAdvance_ = measures.nameAdvance(name_);
    nameMeasured_ = true;
    measureWidth();
    return true;
}

void ShellCollectorChip::measureSize(ShellCollectorChipMeasures& measures) {
    const auto& [text, width] = measures.sizeText(size_);
    sizeText_ = text;
    sizeTextWidth_ = width;
}

void ShellCollectorChip::measureWidth() {
    // For example, a name width of 100, a badge of 20 + 8 and a shown size of 50 give 6 + 20 + 6 +
    // 100 + 6 + 28 + 6 + 50 + 6 + 14 + 6 = 248.
    qreal width = kPaddingX + kIconSize + kSpacing + nameWidth();
    if (!badge_.isEmpty()) width += kSpacing + badgeWidth_;
    if (metrics_.showsSize) width += kSpacing + sizeTextWidth_;
    width_ = width + kSpacing + kRemoveSize + kPaddingX;
}

void ShellCollectorChip::setMetrics(ShellCollectorChipMetrics metrics) {
    // Equal metrics leave the width as it is, so applying the same metrics to every chip costs
    // nothing.
    if (metrics == metrics_) return;
    metrics_ = metrics;
    measureWidth();
}

bool ShellCollectorChip::refresh(const AppState& state, std::int64_t kept, ShellCollectorChipMeasures& measures) {
    const CollectorFigure size = collectorItemFigure(*node_, state.collectorLeftovers());
    const std::size_t leftovers = state.leftovers(node_.get()).size();
    // When nothing changed, the measures are not touched and no text is rebuilt.
    if (size == size_ && leftovers == leftovers_ && kept == kept_) return false;
    kept_ = kept;
    if (leftovers != leftovers_) {
        leftovers_ = leftovers;
        badge_ = leftovers > 0 ? collectorLeftoverBadge(leftovers) : QString();
        badgeHelp_ = leftovers > 0 ? collectorLeftoverBadgeHelp(leftovers) : QString();
        // The badge width is zero without leftovers, but measureWidth and badgeRect skip the badge
        // anyway by checking whether its text is empty.
        badgeWidth_ = leftovers > 0 ? measures.badgeWidth(badge_) + 8 : 0;
    }
    // Only a changed figure is looked up again in the measures. A change in kept bytes alone
    // affects only help().
    if (size != size_) {
        size_ = size;
        measureSize(measures);
    }
    measureWidth();
    return true;
}

qreal ShellCollectorChip::nameWidth() const {
    // The advance is rounded up and then capped. For example, an advance of 162.3 with a limit of
    // 150 gives 150.
    return std::min<qreal>(std::ceil(nameAdvance_), metrics_.nameMaxWidth);
}

QRectF ShellCollectorChip::removeRect(const QRectF& chip) const {
    // The remove button is a square inside the right padding, centred vertically.
    return {chip.right() - kPaddingX - kRemoveSize, chip.center().y() - kRemoveSize / 2, kRemoveSize, kRemoveSize};
}

QRectF ShellCollectorChip::badgeRect(const QRectF& chip) const {
    if (badge_.isEmpty()) return {};
    // The x position repeats the order used in measureWidth (padding, icon, name, then spacing),
    // so the badge lands where the width reserved it.
    const qreal h = QFontMetricsF(collectorFont(CollectorFont::badge)).height() + 2;
    const qreal x = chip.left() + kPaddingX + kIconSize + kSpacing + nameWidth() + kSpacing;
    return {x, chip.center().y() - h / 2, badgeWidth_, h};
}

QString ShellCollectorChip::help() const { return collectorChipHelp(*node_, size_, kept_); }

void ShellCollectorChip::paint(QPainter& painter, const QRectF& chip, const QPalette& palette, bool hovered,
                               bool selected) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const ShellAppearance appearance = shellAppearance(palette);
    const QColor accent = shellAccentColor(palette);
    const qreal radius = chip.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(selected ? shellWithOpacity(accent, 0.18) : shellCardFillColor(appearance));
    painter.drawRoundedRect(chip, radius, radius);
    painter.setPen(QPen(selected ? shellWithOpacity(accent, 0.6) : shellCardStrokeColor(appearance), 1));
    painter.setBrush(Qt::NoBrush);
    const QRectF border = chip.adjusted(0.5, 0.5, -0.5, -0.5);
    // The border is inset half a point, so the one-point pen lies inside the capsule's fill.
    painter.drawRoundedRect(border, border.height() / 2, border.height() / 2);

    qreal x = chip.left() + kPaddingX;
    const qreal midY = chip.center().y();
    paintShellIcon(painter, fileIconForNode(*node_), QRectF(x, midY - kIconSize / 2, kIconSize, kIconSize));
    x += kIconSize + kSpacing;

    const QFont callout = collectorFont(CollectorFont::callout);
    const QFontMetricsF metrics(callout);
    painter.setFont(callout);
    painter.setPen(shellPrimaryColor(palette));
    const qreal nameW = nameWidth();
    const QRectF nameRect(x, chip.top(), nameW, chip.height());
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(name_, Qt::ElideMiddle, nameW + 0.5));
    x += nameW;

    if (!badge_.isEmpty()) {
        x += kSpacing;
        const QFont badgeFont = collectorFont(CollectorFont::badge);
        const QRectF badge = badgeRect(chip);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shellWithOpacity(shellSecondaryColor(palette), 0.15));
        painter.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        painter.setFont(badgeFont);
        painter.setPen(shellSecondaryColor(palette));
        painter.drawText(badge, Qt::AlignCenter | Qt::TextSingleLine, badge_);
        // The callout font is set back so the size text that follows is drawn in it.
        painter.setFont(callout);
        x += badge.width();
    }
    if (metrics_.showsSize) {
        x += kSpacing;
        painter.setPen(shellSecondaryColor(palette));
        // One point more than the rounded-up width keeps the last glyph from being clipped.
        painter.drawText(QRectF(x, chip.top(), sizeTextWidth_ + 1, chip.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, sizeText_);
    }
    // The remove symbol is drawn at the right edge whatever the strip's metrics.
    drawSymbol(painter, Symbol::xmarkCircleFill, removeRect(chip),
               hovered ? shellSecondaryColor(palette) : collectorTertiaryColor(palette));
    painter.restore();
}

} // namespace plenwick
