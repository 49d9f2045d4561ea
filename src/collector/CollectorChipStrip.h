#pragma once
// The strip of chips in the collector bar's wide layout: one chip per collected node
// in the collector's order, scrolled sideways (wheel or the scroll to the newest
// item), fading out at both edges. Only chips that are whole in view are drawn: a
// chip cut by an edge shows when scrolled in. At rest the strip is scrolled a whole
// chip at a time, so a chip always starts at its leading edge, followed by every
// chip that fits; it never scrolls past the point where the last chip is in view.
// Chips are drawn, not made as widgets, and kept from one change to the next: a chip
// is made when its item comes, measured again only when its size, leftovers or name
// change, and only the chips in view are drawn or looked at under the pointer, so a
// collector of thousands of items costs what changed and what shows. A chip's name is
// shaped at once only where it can show (the chips from the leading one and those at
// the end); the others' are shaped in later turns of a few milliseconds each, their
// widths until then the sum of their characters' advances.
//
// When items come or go, a chip that comes fades in growing from 0.8 of its size
// about its centre, one that goes fades out shrinking the same way (as a picture: its
// node is no longer the strip's), and the chips that stay slide to their new places.

#include "app/VolumeNameMap.h"
#include "collector/CollectorAccessible.h"
#include "collector/CollectorViewRules.h"
#include "collector/ShellCollectorCache.h"
#include "collector/ShellCollectorChip.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTimer;
class QVariantAnimation;

namespace plenwick {

class AppState;

class CollectorChipStrip final : public QWidget, public CollectorRemoveButtons {
    Q_OBJECT

public:
    explicit CollectorChipStrip(AppState& state, QWidget* parent = nullptr);

    // Brings the chips up to date with the state and these metrics; `cache` (refreshed
    // for the state) tells what of each item stays under other names.
    void sync(ShellCollectorChipMetrics metrics, const ShellCollectorCache& cache);
    // Scrolls until the last chip's trailing edge is in view, as few chips before it
    // left out as the width allows.
    void scrollToLast(bool animated);
    // Scrolls until chip `index` starts at the leading edge, or as near as the chips
    // after it allow.
    void scrollToChip(std::size_t index, bool animated);
    // The chip at the leading edge once scrolling settles.
    std::size_t firstChip() const noexcept { return first_; }

    // Items coming and going: running while chips move.
    QVariantAnimation* transition() const { return transition_; }
    // How far the chip has come in, 0 … 1 (1 once it stands).
    double chipPresence(std::size_t index) const;
    // Chips of items gone that are still fading out.
    std::size_t leavingCount() const noexcept { return leaving_.size(); }

    qreal scrollOffset() const noexcept { return offset_; }
    qreal contentWidth() const noexcept { return contentWidth_; }
    const std::vector<ShellCollectorChip>& chips() const noexcept { return chips_; }
    // The chip's rectangle in the strip's coordinates (scrolling included).
    QRectF chipRect(std::size_t index) const;
    // Whether the chip is drawn: whole in view (or wider than the strip itself).
    bool isChipShown(std::size_t index) const;
    // The shown chip under `point`, or -1.
    int chipAt(QPointF point) const;

    static constexpr qreal kInsetX = 4, kInsetY = 6, kSpacing = 6;

    // The work done so far: chips made (each measuring its name) and chips measured
    // again, and texts shaped for them.
    std::int64_t chipsMade() const noexcept { return chipsMade_; }
    std::int64_t chipsRemeasured() const noexcept { return chipsRemeasured_; }
    std::int64_t textsMeasured() const noexcept { return textsMeasured_; }
    // Chips whose names are still to be shaped in later turns.
    std::size_t namesPending() const noexcept { return namesPending_; }

    // The chips' remove buttons, for assistive technology.
    int removeButtonCount() const override { return static_cast<int>(chips_.size()); }
    QString removeButtonName(int index) const override;
    QRect removeButtonRect(int index) const override;
    void pressRemoveButton(int index) override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void widthChanged(double width);
    void contextMenuRequested(const NodeRef& node, QPoint globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Where a chip was when the items changed: how far from its new place, and how far in.
    struct Motion {
        qreal shift = 0;
        double presence = 1;
    };
    // A chip whose item went, as it looked.
    struct Leaving {
        QImage picture;
        QRectF rect; // in content coordinates
        double presence = 1;
    };
    // Where each chip of the items now comes from: its index among the chips before,
    // or `cameItem`; `left` gets the indices of the chips whose items went.
    std::vector<std::size_t> chipOrigins(std::vector<std::size_t>& left) const;
    // The chips whose place lies in view, at least in part: [first, second).
    std::pair<std::size_t, std::size_t> chipsInView() const;
    double progress() const;
    qreal shownShift(std::size_t index) const;
    void settle();
    void paintChip(QPainter& painter, const QRectF& rect, double presence, const std::function<void()>& draw) const;

    // The offset at which chip `index` starts at the leading edge.
    qreal restOffset(std::size_t index) const;
    // The last chip that may start at the leading edge: the first of the run of chips
    // at the end that fits in the width.
    std::size_t lastFirstChip() const;
    void setOffset(qreal offset);
    // Each chip's left edge and the content's width, from the chips' widths.
    void layOut();
    // Shapes the names of the chips that can be in view from chip `first` on and at the
    // end, and lays the chips out again if a width changed; whether one did.
    bool measureNamesInView(std::size_t first, ShellCollectorChipMeasures& measures);
    // Lays the chips out again, the chips in view staying where they show.
    void layOutKeepingView();
    // One turn's share of the names still to shape.
    void measureSomeNames();
    void hoverAt(QPointF point);
    void releaseHover();

    AppState& state_;
    std::vector<ShellCollectorChip> chips_;
    std::vector<qreal> lefts_; // each chip's left edge in content coordinates
    std::optional<ShellCollectorCache::Key> synced_; // the versions the chips show
    std::shared_ptr<const VolumeNameMap> names_;     // the volumes' names they show
    bool hadExtras_ = false; // some chip showed leftovers or bytes kept under other names
    std::int64_t chipsMade_ = 0;
    std::int64_t chipsRemeasured_ = 0;
    std::int64_t textsMeasured_ = 0;
    std::size_t namesPending_ = 0;
    QTimer* measuring_;
    qreal contentWidth_ = 0;
    qreal offset_ = 0;
    std::size_t first_ = 0;
    std::size_t wanted_ = 0; // the chip last scrolled to, which may lead again when the width allows
    qreal wheelPending_ = 0; // wheel travel short of a whole chip
    int hovered_ = -1;
    NodeRef hoveredNode_;
    int pressed_ = -1;
    bool pressedOnRemove_ = false;
    QVariantAnimation* scroll_ = nullptr;
    std::vector<Motion> motion_; // one per chip
    std::vector<Leaving> leaving_;
    QVariantAnimation* transition_;
};

} // namespace plenwick
