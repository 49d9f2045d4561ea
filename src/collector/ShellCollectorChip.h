#pragma once
// One collected node as a capsule in the collector bar's strip: its icon, its name
// (shortened in the middle past the strip's limit), a "+N" badge for leftovers kept
// outside the scan, its size with them when the strip has room, and a remove button.
// The capsule lights up while its node is the selection; the pointer over it only
// darkens its remove symbol.
//
// A chip measures its texts once, when made, and again only when they change: its
// width under other metrics is arithmetic on what it measured. Its name, unique to it,
// is shaped only when asked (`measureName`): until then its width is the sum of its
// characters' advances, which are looked up once each. Chips made or changed together
// share one set of measures, whose fonts are looked up once and which measures each
// size's text once, as sizes repeat from chip to chip.

#include "collector/CollectorFigure.h"
#include "collector/CollectorViewRules.h"
#include "scanner/FileNode.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPair>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <cstdint>
#include <utility>

class QPainter;
class QPalette;

namespace plenwick {

class AppState;

// The fonts chips measure their texts in, with the widths of the sizes' texts measured so far.
class ShellCollectorChipMeasures {
public:
    ShellCollectorChipMeasures();
    qreal height() const noexcept { return height_; }
    qreal nameAdvance(const QString& name);
    // The sum of the characters' own advances, without shaping the name.
    qreal nameEstimate(const QString& name);
    // Widths rounded up to whole points.
    qreal sizeWidth(const QString& text);
    // A figure's text and its width, each figure's made once.
    const std::pair<QString, qreal>& sizeText(const CollectorFigure& figure);
    qreal badgeWidth(const QString& badge);
    // The texts shaped so far.
    std::int64_t textsMeasured() const noexcept { return measured_; }

private:
    QFontMetricsF callout_, badge_;
    qreal height_;
    QHash<QString, qreal> sizes_;
    std::array<qreal, 256> latin1_;  // advances of the first 256 code points; negative: not looked up
    QHash<char16_t, qreal> characters_; // of the others
    QHash<QPair<qint64, qint64>, std::pair<QString, qreal>> figures_;
    std::int64_t measured_ = 0;
};

class ShellCollectorChip {
public:
    // `kept`: the bytes counted in the node that stay on disk under other names.
    ShellCollectorChip(const AppState& state, NodeRef node, ShellCollectorChipMetrics metrics, std::int64_t kept,
                       ShellCollectorChipMeasures& measures);

    const NodeRef& node() const noexcept { return node_; }
    QSizeF size() const noexcept { return {width_, height_}; }
    // The remove button's square inside a chip drawn in `chip`.
    QRectF removeRect(const QRectF& chip) const;
    QString help() const;
    // The leftovers badge's rectangle inside a chip drawn in `chip` (empty without
    // leftovers), and its help: "Plus 1 leftover item outside this scan" …
    QRectF badgeRect(const QRectF& chip) const;
    QString badgeHelp() const { return badgeHelp_; }
    // `selected`: the node is the state's selection.
    void paint(QPainter& painter, const QRectF& chip, const QPalette& palette, bool hovered, bool selected) const;

    void setMetrics(ShellCollectorChipMetrics metrics);
    // Takes in the node's size, leftovers and kept bytes as they are now; whether any
    // of them changed (and the chip's texts with them).
    bool refresh(const AppState& state, std::int64_t kept, ShellCollectorChipMeasures& measures);
    // Takes in the node's name as it is now (the volumes' names changed), to be shaped
    // when asked.
    void rename(const AppState& state, ShellCollectorChipMeasures& measures);
    // Shapes the name when not done yet; whether it did.
    bool measureName(ShellCollectorChipMeasures& measures);
    bool isNameMeasured() const noexcept { return nameMeasured_; }

    static constexpr qreal kIconSize = 20, kSpacing = 6, kPaddingX = 6, kPaddingY = 5, kRemoveSize = 14;

private:
    qreal nameWidth() const;
    void measureSize(ShellCollectorChipMeasures& measures);
    void measureWidth();

    NodeRef node_;
    ShellCollectorChipMetrics metrics_;
    QString name_;
    qreal nameAdvance_ = 0;
    bool nameMeasured_ = false;
    std::size_t leftovers_ = 0;
    QString badge_;
    QString badgeHelp_;
    qreal badgeWidth_ = 0;
    CollectorFigure size_;
    QString sizeText_;
    qreal sizeTextWidth_ = 0;
    std::int64_t kept_ = 0;
    qreal width_ = 0;
    qreal height_ = 0;
};

} // namespace plenwick
