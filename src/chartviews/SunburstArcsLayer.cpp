/*
 * Caches the sunburst's arcs in an opaque device-pixel image that is redrawn only when its Key
 * changes. setContent stores the scene, transition, progress and appearance, and schedules a
 * repaint only when the key moves. paintEvent renders lazily for the current key and copies just
 * the exposed rectangle. Scenes are counted by a serial that grows on every change, and keys
 * compare that serial rather than the scene pointer.
 */
#include "chartviews/SunburstArcsLayer.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace plenwick {

SunburstArcsLayer::SunburstArcsLayer(QWidget* parent) : QWidget(parent) {
    // The layer fills every pixel, so Qt need not erase behind it. Mouse events pass through to
    // the widgets beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SunburstArcsLayer::setContent(std::shared_ptr<const SunburstScene> scene,
                                   const std::optional<SunburstTransition>& transition, double progress,
                                   const SunburstAppearance& appearance) {
    const bool same = scene == scene_ && appearance == appearance_ && progress == progress_ &&
                      transition.has_value() == transition_.has_value() && (!transition || transition->id == transition_->id);
    if (same) return;
    const bool newTransition = transition && (!transition_ || transition->id != transition_->id);
    // fromSerial_ records the current scene's serial when the new transition starts from it. The
    // first frame can then reuse the still image; otherwise it is 0, and 0 never allows reuse.
    if (newTransition) fromSerial_ = scene_ && transition->from == scene_ ? sceneSerial_ : 0;
    if (scene != scene_) ++sceneSerial_;
    scene_ = std::move(scene);
    transition_ = transition;
    progress_ = progress;
    appearance_ = appearance;
    // Once a transition has finished, the key uses progress 1, so later progress changes do not
    // re-render.
    if (!imageKey_ || !(*imageKey_ == currentKey())) update();
}

void SunburstArcsLayer::invalidate() {
    imageKey_.reset();
    update();
}

SunburstArcsLayer::Key SunburstArcsLayer::currentKey() const {
    const double ratio = devicePixelRatioF();
    const bool animating = transition_ && progress_ < 1;
    return {scene_ ? sceneSerial_ : 0,
            animating ? transition_->id : 0,
            animating ? progress_ : 1,
            appearance_,
            QSize(static_cast<int>(std::ceil(width() * ratio)), static_cast<int>(std::ceil(height() * ratio))),
            ratio};
}

void SunburstArcsLayer::render(const Key& key) {
    // The first moment of a transition from the still picture in the image: that
    // picture is the frame.
    if (key.transition && key.progress <= kStillProgress && imageKey_ && !imageKey_->transition && fromSerial_ &&
        imageKey_->scene == fromSerial_ && imageKey_->appearance == key.appearance &&
        imageKey_->pixels == key.pixels && imageKey_->pixelRatio == key.pixelRatio) {
        imageKey_ = key;
        return;
    }
    // The buffer is reallocated only when its pixel size changes.
    if (image_.size() != key.pixels) image_ = QImage(key.pixels, QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(key.pixelRatio);
    if (scene_) {
        renderer_.render(image_, *scene_, key.transition ? &*transition_ : nullptr, key.progress,
                         SunburstChartGeometry::forSize(size()), appearance_);
    } else {
        image_.fill(sunburstColor(appearance_.background));
    }
    if (!key.transition) renderer_.release(); // needed again only by the next transition
    imageKey_ = key;
    ++renderCount_;
}

void SunburstArcsLayer::paintEvent(QPaintEvent* event) {
    const Key key = currentKey();
    // A widget with no area paints nothing and renders nothing.
    if (key.pixels.isEmpty()) return;
    if (!imageKey_ || !(*imageKey_ == key)) render(key);
    QPainter painter(this);
    // The image is opaque: a plain copy, not a blend.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect r = event->rect();
    const double ratio = key.pixelRatio;
    // The source rectangle is the exposed area in device pixels, so a partial update copies only
    // that part of the image.
    painter.drawImage(QRectF(r), image_, QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
}

} // namespace plenwick
