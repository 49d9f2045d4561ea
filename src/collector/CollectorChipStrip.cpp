#include "collector/CollectorChipStrip.h"

#include "app/AppState.h"
#include "collector/CollectorActions.h"
#include "collector/CollectorItemChanges.h"
#include "collector/CollectorMotion.h"
#include "collector/CollectorTexts.h"
#include "shell/FileIconCache.h"

#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace plenwick {

CollectorChipStrip::CollectorChipStrip(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state), measuring_(new QTimer(this)), transition_(new QVariantAnimation(this)) {
    measuring_->setSingleShot(true);
    measuring_->setInterval(0);
    connect(measuring_, &QTimer::timeout, this, &CollectorChipStrip::measureSomeNames);
    makeCollectorSpring(*transition_);
    transition_->setStartValue(0.0);
    transition_->setEndValue(1.0);
    connect(transition_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(transition_, &QVariantAnimation::finished, this, &CollectorChipStrip::settle);
    // A chip drawn with the generic icon of its type shows the item's own once it is in.
    repaintWhenIconReady(*this, [this](const std::string& path) {
        const auto [first, end] = chipsInView();
        for (std::size_t i = first; i < end; ++i)
            if (chips_[i].node()->url() == path) return true;
        return false;
    });
    installCollectorAccessibleFactory();
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumWidth(150);
}

QSize CollectorChipStrip::sizeHint() const { return QSize(150, 42); }
QSize CollectorChipStrip::minimumSizeHint() const { return QSize(150, 42); }

std::vector<std::size_t> CollectorChipStrip::chipOrigins(std::vector<std::size_t>& left) const {
    const std::vector<NodeRef>& nodes = state_.collector();
    if (synced_ && synced_->collector == state_.collectorVersion() && nodes.size() == chips_.size()) {
        std::vector<std::size_t> same(nodes.size());
        for (std::size_t i = 0; i < same.size(); ++i) same[i] = i;
        return same;
    }
    const std::optional<CollectorItemChanges> changes = collectorItemChanges(
        chips_.size(), [this](std::size_t i) { return chips_[i].node().get(); }, nodes,
        [this](const FileNode* node) { return state_.isCollected(node); });
    if (changes) {
        left = changes->left;
        return collectorItemOrigins(*changes, nodes.size());
    }
    // The items changed their order: each chip is found by its node.
    std::unordered_map<const FileNode*, std::size_t> at;
    for (std::size_t i = 0; i < chips_.size(); ++i) at.emplace(chips_[i].node().get(), i);
    std::vector<std::size_t> origins;
    std::vector<bool> stays(chips_.size(), false);
    for (const NodeRef& node : nodes) {
        const auto it = at.find(node.get());
        origins.push_back(it == at.end() ? cameItem : it->second);
        if (it != at.end()) stays[it->second] = true;
    }
    for (std::size_t i = 0; i < chips_.size(); ++i)
        if (!stays[i]) left.push_back(i);
    return origins;
}

void CollectorChipStrip::sync(ShellCollectorChipMetrics metrics, const ShellCollectorCache& cache) {
    const NodeRef keepHover = hoveredNode_;
    const std::vector<NodeRef>& nodes = state_.collector();
    std::vector<std::size_t> left;
    const std::vector<std::size_t> origins = chipOrigins(left);
    bool changed = !left.empty();
    for (const std::size_t origin : origins) changed = changed || origin == cameItem;
    const bool moves = collectorMoves(*this) && (changed || transition_->state() == QAbstractAnimation::Running);

    // Where a chip stood in view before the change, and how far in it had come.
    const double p = progress();
    const qreal oldOffset = offset_;
    const auto shownLeft = [&](std::size_t i) { return lefts_[i] + shownShift(i) - oldOffset; };
    std::vector<Leaving> leaving;
    if (moves) {
        for (Leaving& gone : leaving_) {
            gone.presence *= 1 - p;
            if (gone.presence > 0) leaving.push_back(std::move(gone));
        }
        // Chips whose items went leave as pictures, those in view only.
        const qreal dpr = devicePixelRatioF();
        for (const std::size_t i : left) {
            const ShellCollectorChip& chip = chips_[i];
            const QRectF rect(QPointF(shownLeft(i), 0), chip.size()); // in view, until the new offset is known
            if (rect.right() < 0 || rect.left() > width()) continue;
            QImage picture((rect.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(dpr);
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            chip.paint(painter, QRectF(QPointF(0, 0), rect.size()), palette(), false, false);
            leaving.push_back({std::move(picture), rect, chipPresence(i)});
        }
    }
    std::vector<std::pair<qreal, double>> was(nodes.size()); // per new chip: its left in view and presence
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (origins[i] != cameItem) was[i] = {shownLeft(origins[i]), chipPresence(origins[i])};

    // The chips of items that stay are kept; only those that came are made.
    const bool renamed = names_ != state_.volumeNames();
    std::size_t first = std::min(wanted_, nodes.empty() ? 0 : nodes.size() - 1);
    ShellCollectorChipMeasures measures;
    const auto make = [&](std::size_t i) {
        ++chipsMade_;
        return ShellCollectorChip(state_, nodes[i], metrics, cache.keptBytes(nodes[i].get()), measures);
    };
    std::size_t kept = 0; // the chips that keep their places, at the start
    while (kept < chips_.size() && kept < nodes.size() && origins[kept] == kept) ++kept;
    if (kept == chips_.size()) {
        // Items only came, at the end: the chips there stay as they are. The room
        // grows by doubling, so one item at a time doesn't move every chip each time.
        if (nodes.size() > chips_.capacity()) chips_.reserve(std::max(nodes.size(), 2 * chips_.capacity()));
        for (std::size_t i = kept; i < nodes.size(); ++i) chips_.push_back(make(i));
    } else {
        std::vector<ShellCollectorChip> chips;
        chips.reserve(nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (origins[i] == cameItem) {
                chips.push_back(make(i));
                continue;
            }
            if (origins[i] == wanted_) first = i; // the chip scrolled to stays the one to lead
            chips.push_back(std::move(chips_[origins[i]]));
        }
        chips_ = std::move(chips);
    }
    // Sizes change with the tree, leftovers and bytes kept with the collector: the
    // chips that may show other figures look again; only those whose texts changed
    // measure them.
    const bool extras = !state_.collectorLeftovers().empty() || cache.keepsAnyBytes();
    const bool recheck = !synced_ || !cache.key() || synced_->tree != cache.key()->tree || extras || hadExtras_;
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        if (origins[i] == cameItem) continue;
        ShellCollectorChip& chip = chips_[i];
        if (renamed) {
            chip.rename(state_, measures); // shaped below, or in a later turn
            ++chipsRemeasured_;
        }
        if (recheck && chip.refresh(state_, cache.keptBytes(chip.node().get()), measures)) ++chipsRemeasured_;
        chip.setMetrics(metrics);
    }
    synced_ = cache.key();
    names_ = state_.volumeNames();
    hadExtras_ = extras;

    layOut();
    measureNamesInView(first, measures);
    textsMeasured_ += measures.textsMeasured();
    namesPending_ = 0;
    for (const ShellCollectorChip& chip : chips_) namesPending_ += chip.isNameMeasured() ? 0 : 1;
    if (namesPending_ > 0) measuring_->start();
    else measuring_->stop();
    if (scroll_) scroll_->stop();
    wheelPending_ = 0;
    wanted_ = first;
    first_ = std::min(first, lastFirstChip());
    offset_ = restOffset(first_);
    // A chip that stays starts from where it stood in view; one that comes, from nothing.
    motion_.assign(chips_.size(), Motion{});
    for (std::size_t i = 0; i < chips_.size(); ++i)
        motion_[i] = origins[i] == cameItem ? Motion{0, 0} : Motion{was[i].first - (lefts_[i] - offset_), was[i].second};
    for (Leaving& gone : leaving) gone.rect.translate(offset_, 0);
    leaving_ = std::move(leaving);
    if (moves) {
        transition_->stop();
        transition_->start();
    } else {
        settle();
    }
    hovered_ = -1;
    for (std::size_t i = 0; i < chips_.size(); ++i)
        if (chips_[i].node() == keepHover) hovered_ = static_cast<int>(i);
    if (hovered_ < 0 && hoveredNode_) {
        // The chip under the pointer went.
        collectorHoverLeftLater(this, state_, std::exchange(hoveredNode_, NodeRef()));
    }
    update();
}

void CollectorChipStrip::layOut() {
    lefts_.clear();
    lefts_.reserve(chips_.size());
    qreal x = kInsetX;
    for (const ShellCollectorChip& chip : chips_) {
        lefts_.push_back(x);
        x += chip.size().width() + kSpacing;
    }
    contentWidth_ = chips_.empty() ? 0 : x - kSpacing + kInsetX;
}

bool CollectorChipStrip::measureNamesInView(std::size_t first, ShellCollectorChipMeasures& measures) {
    if (chips_.empty()) return false;
    bool changed = false;
    // A chip shaped may widen or narrow those before it in view: until nothing changes
    // (the chips shaped stay as they are, so this ends).
    for (bool again = true; again;) {
        again = false;
        // The chips at the end, as many as fill the width, and one more.
        qreal covered = 0;
        for (std::size_t i = chips_.size(); i-- > 0 && covered <= width() + kSpacing;) {
            again = chips_[i].measureName(measures) || again;
            covered += chips_[i].size().width() + kSpacing;
        }
        // The chips from the one that leads, as many as fill the width.
        if (again) layOut();
        covered = 0;
        for (std::size_t i = std::min(first, lastFirstChip()); i < chips_.size() && covered <= width() + kSpacing; ++i) {
            again = chips_[i].measureName(measures) || again;
            covered += chips_[i].size().width() + kSpacing;
        }
        if (again) {
            layOut();
            changed = true;
        }
    }
    if (changed) {
        namesPending_ = 0;
        for (const ShellCollectorChip& chip : chips_) namesPending_ += chip.isNameMeasured() ? 0 : 1;
    }
    return changed;
}

void CollectorChipStrip::layOutKeepingView() {
    const qreal before = first_ < lefts_.size() ? lefts_[first_] : 0;
    layOut();
    const qreal shift = (first_ < lefts_.size() ? lefts_[first_] : 0) - before;
    if (shift == 0) return;
    // Everything in view moved as far as the chip that leads: the view follows it.
    offset_ += shift;
    for (Leaving& gone : leaving_) gone.rect.translate(shift, 0);
    if (scroll_ && scroll_->state() == QAbstractAnimation::Running) {
        scroll_->setStartValue(scroll_->startValue().toDouble() + shift);
        scroll_->setEndValue(restOffset(first_));
    }
    update();
}

void CollectorChipStrip::measureSomeNames() {
    if (namesPending_ == 0 || chips_.empty()) return;
    // About four milliseconds a turn, the names nearest the view first.
    constexpr qint64 kTurnNs = 4'000'000;
    ShellCollectorChipMeasures measures;
    QElapsedTimer clock;
    clock.start();
    std::size_t shaped = 0;
    const std::size_t from = std::min(first_, chips_.size() - 1);
    for (std::size_t step = 0; namesPending_ > 0 && step <= 2 * chips_.size(); ++step) {
        // Outwards from the leading chip: after it, then before it, alternately.
        const std::size_t after = from + (step + 1) / 2, before = from - step / 2;
        const bool ahead = step % 2 == 1;
        if (ahead ? after >= chips_.size() : step / 2 > from) continue;
        if (!chips_[ahead ? after : before].measureName(measures)) continue;
        --namesPending_;
        if (++shaped % 16 == 0 && clock.nsecsElapsed() >= kTurnNs) break;
    }
    textsMeasured_ += measures.textsMeasured();
    if (shaped > 0) layOutKeepingView();
    if (namesPending_ > 0) measuring_->start();
}

std::pair<std::size_t, std::size_t> CollectorChipStrip::chipsInView() const {
    // Chips stand left to right, so their edges ascend: the first whose trailing edge
    // passes the leading edge of the view, the first whose leading edge lies past its
    // trailing edge (a pixel of slack each way).
    const auto firstWhere = [this](std::size_t from, auto&& past) {
        std::size_t low = from, high = chips_.size();
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            if (past(mid)) high = mid;
            else low = mid + 1;
        }
        return low;
    };
    const std::size_t first =
        firstWhere(0, [this](std::size_t i) { return lefts_[i] + chips_[i].size().width() - offset_ > -1; });
    const std::size_t end = firstWhere(first, [this](std::size_t i) { return lefts_[i] - offset_ >= width() + 1; });
    return {first, end};
}

double CollectorChipStrip::progress() const {
    return transition_->state() == QAbstractAnimation::Running ? transition_->currentValue().toDouble() : 1.0;
}

double CollectorChipStrip::chipPresence(std::size_t index) const {
    const double from = index < motion_.size() ? motion_[index].presence : 1;
    return from + (1 - from) * progress();
}

qreal CollectorChipStrip::shownShift(std::size_t index) const {
    return index < motion_.size() ? motion_[index].shift * (1 - progress()) : 0;
}

void CollectorChipStrip::settle() {
    transition_->stop();
    for (Motion& m : motion_) m = Motion{};
    leaving_.clear();
    update();
}

QRectF CollectorChipStrip::chipRect(std::size_t index) const {
    const QSizeF size = chips_[index].size();
    return {lefts_[index] - offset_, (height() - size.height()) / 2, size.width(), size.height()};
}

bool CollectorChipStrip::isChipShown(std::size_t index) const {
    const QRectF rect = chipRect(index);
    if (rect.width() >= width()) return rect.right() > 0 && rect.left() < width();
    // Half a pixel either way for rounding of the scroll offset.
    return rect.left() >= -0.5 && rect.right() <= width() + 0.5;
}

int CollectorChipStrip::chipAt(QPointF point) const {
    const auto [first, end] = chipsInView();
    for (std::size_t i = first; i < end; ++i)
        if (chipRect(i).contains(point) && isChipShown(i)) return static_cast<int>(i);
    return -1;
}

QString CollectorChipStrip::removeButtonName(int index) const {
    return collectorRemoveAccessibleName(*chips_[static_cast<std::size_t>(index)].node(), *state_.volumeNames());
}

QRect CollectorChipStrip::removeButtonRect(int index) const {
    const auto i = static_cast<std::size_t>(index);
    return chips_[i].removeRect(chipRect(i)).toAlignedRect();
}

void CollectorChipStrip::pressRemoveButton(int index) {
    const NodeRef node = chips_[static_cast<std::size_t>(index)].node(); // the chips are rebuilt by what follows
    state_.removeFromCollector(node);
}

qreal CollectorChipStrip::restOffset(std::size_t index) const {
    return index < lefts_.size() ? lefts_[index] - kInsetX : 0;
}

std::size_t CollectorChipStrip::lastFirstChip() const {
    std::size_t first = chips_.empty() ? 0 : chips_.size() - 1;
    // Whole in view as isChipShown has it.
    const qreal end = contentWidth_ - kInsetX;
    while (first > 0 && end - restOffset(first - 1) <= width() + 0.5) --first;
    return first;
}

void CollectorChipStrip::setOffset(qreal offset) {
    offset = std::clamp<qreal>(offset, 0, restOffset(lastFirstChip()));
    if (offset == offset_) return;
    offset_ = offset;
    update();
}

void CollectorChipStrip::scrollToLast(bool animated) {
    if (!chips_.empty()) scrollToChip(chips_.size() - 1, animated);
}

void CollectorChipStrip::scrollToChip(std::size_t index, bool animated) {
    if (chips_.empty()) return;
    if (namesPending_ > 0) {
        // The names where the strip goes are shaped before it goes there.
        ShellCollectorChipMeasures measures;
        const qreal before = first_ < lefts_.size() ? lefts_[first_] : 0;
        if (measureNamesInView(index, measures)) offset_ += (first_ < lefts_.size() ? lefts_[first_] : 0) - before;
        textsMeasured_ += measures.textsMeasured();
    }
    wanted_ = index;
    first_ = std::min(index, lastFirstChip());
    const qreal target = restOffset(first_);
    if (scroll_) scroll_->stop();
    if (!animated || !collectorMoves(*this)) {
        setOffset(target);
        return;
    }
    if (!scroll_) {
        scroll_ = new QVariantAnimation(this);
        makeCollectorSpring(*scroll_);
        connect(scroll_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setOffset(v.toDouble()); });
    }
    scroll_->setStartValue(offset_);
    scroll_->setEndValue(target);
    scroll_->start();
}

void CollectorChipStrip::paintEvent(QPaintEvent*) {
    if (chips_.empty() || width() <= 0 || height() <= 0) return;
    // The chips are drawn into a layer whose edges are then faded out.
    const qreal dpr = devicePixelRatioF();
    QImage layer(QSize(std::ceil(width() * dpr), std::ceil(height() * dpr)), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        const double moved = progress();
        for (const Leaving& gone : leaving_) {
            const QRectF rect = gone.rect.translated(-offset_, (height() - gone.rect.height()) / 2);
            paintChip(p, rect, gone.presence * (1 - moved), [&] { p.drawImage(rect, gone.picture); });
        }
        const auto [first, end] = chipsInView();
        const NodeRef& selection = state_.selection();
        for (std::size_t i = first; i < end; ++i) {
            // A chip on its way to a place in view slides in whole; one cut by an edge
            // at its place is left out.
            if (!isChipShown(i)) continue;
            const QRectF rect = chipRect(i).translated(shownShift(i), 0);
            paintChip(p, rect, chipPresence(i), [&] {
                chips_[i].paint(p, rect, palette(), static_cast<int>(i) == hovered_, chips_[i].node() == selection);
            });
        }
        QLinearGradient fade(0, 0, width(), 0);
        fade.setColorAt(0, Qt::transparent);
        fade.setColorAt(0.015, Qt::black);
        fade.setColorAt(0.97, Qt::black);
        fade.setColorAt(1, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(QRectF(0, 0, width(), height()), fade);
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), layer);
}

void CollectorChipStrip::paintChip(QPainter& painter, const QRectF& rect, double presence,
                                   const std::function<void()>& draw) const {
    if (presence <= 0) return;
    if (presence >= 1) {
        draw();
        return;
    }
    // Fading and growing from 0.8 of its size about its centre.
    painter.save();
    painter.setOpacity(presence);
    const qreal scale = 0.8 + 0.2 * presence;
    painter.translate(rect.center());
    painter.scale(scale, scale);
    painter.translate(-rect.center());
    draw();
    painter.restore();
}

void CollectorChipStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The chip asked for stays at the leading edge as far as the end allows: wider, the
    // chips before it come back in; narrower again, it leads once more.
    scrollToChip(wanted_, false);
    emit widthChanged(width());
}

void CollectorChipStrip::wheelEvent(QWheelEvent* event) {
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    qreal delta = 0;
    if (!pixels.isNull())
        delta = std::abs(pixels.x()) > std::abs(pixels.y()) ? pixels.x() : pixels.y();
    else
        delta = (std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y()) / 2.0;
    if (contentWidth_ <= width()) {
        event->ignore();
        return;
    }
    // A chip per notch of the wheel (or as far on a touchpad), forward when turned
    // down; travel short of a chip waits for more.
    constexpr qreal kTravelPerChip = 60;
    wheelPending_ += delta;
    const auto steps = static_cast<long>(wheelPending_ / kTravelPerChip);
    wheelPending_ -= static_cast<qreal>(steps) * kTravelPerChip;
    const long target = static_cast<long>(first_) - steps;
    const long last = static_cast<long>(lastFirstChip());
    // Nothing is kept against an end.
    if ((target <= 0 && wheelPending_ > 0) || (target >= last && wheelPending_ < 0)) wheelPending_ = 0;
    if (steps != 0) scrollToChip(static_cast<std::size_t>(std::clamp(target, 0L, last)), false);
    hoverAt(event->position());
    event->accept();
}

void CollectorChipStrip::hoverAt(QPointF point) {
    const int index = chipAt(point);
    if (index == hovered_) return;
    const NodeRef left = hoveredNode_;
    hovered_ = index;
    hoveredNode_ = index >= 0 ? chips_[index].node() : NodeRef();
    // The new chip's enter comes before the old one's leave, as when the pointer
    // moves straight from one item to the next.
    if (hoveredNode_) collectorHoverEntered(state_, hoveredNode_);
    if (left) collectorHoverLeft(state_, left);
    update();
}

void CollectorChipStrip::releaseHover() {
    const NodeRef left = std::move(hoveredNode_);
    hoveredNode_.reset();
    hovered_ = -1;
    collectorHoverLeft(state_, left);
    update();
}

void CollectorChipStrip::mouseMoveEvent(QMouseEvent* event) { hoverAt(event->position()); }

void CollectorChipStrip::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton ? chipAt(event->position()) : -1;
    pressedOnRemove_ = pressed_ >= 0 && chips_[pressed_].removeRect(chipRect(pressed_)).contains(event->position());
    event->accept();
}

void CollectorChipStrip::mouseReleaseEvent(QMouseEvent* event) {
    const int index = chipAt(event->position());
    const bool onRemove = index >= 0 && chips_[index].removeRect(chipRect(index)).contains(event->position());
    const bool click = event->button() == Qt::LeftButton && index >= 0 && index == pressed_ && onRemove == pressedOnRemove_;
    pressed_ = -1;
    if (!click) return;
    const NodeRef node = chips_[index].node(); // the chips may be rebuilt by what follows
    if (onRemove)
        state_.removeFromCollector(node);
    else
        revealCollectedNode(state_, node);
}

void CollectorChipStrip::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    releaseHover();
}

void CollectorChipStrip::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    settle();
    // Going away releases the hovered node when it is still ours.
    collectorHoverLeft(state_, std::move(hoveredNode_));
    hoveredNode_.reset();
    hovered_ = -1;
}

void CollectorChipStrip::contextMenuEvent(QContextMenuEvent* event) {
    const int index = chipAt(event->pos());
    if (index < 0) return;
    emit contextMenuRequested(chips_[index].node(), event->globalPos());
}

bool CollectorChipStrip::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = chipAt(help->pos());
        if (index < 0) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        const QRectF rect = chipRect(index);
        const ShellCollectorChip& chip = chips_[index];
        QString text = chip.help();
        if (chip.removeRect(rect).contains(help->pos())) text = QStringLiteral("Remove from Collector");
        else if (chip.badgeRect(rect).contains(help->pos())) text = chip.badgeHelp();
        QToolTip::showText(help->globalPos(), text, this, rect.toAlignedRect());
        return true;
    }
    return QWidget::event(event);
}

} // namespace plenwick
