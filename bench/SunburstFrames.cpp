#include "SunburstFrames.h"

#include "FrameTimes.h"

#include "app/AppState.h"
#include "charts/ChartEnums.h"
#include "charts/SunburstTransition.h"
#include "chartviews/SunburstArcsLayer.h"
#include "chartviews/SunburstView.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace plenwick {

namespace {

using bench::FrameTimes;
using bench::frameMs;

// `frame` played `frames` times in a row, `runs` times over, each frame's best run.
template <class F>
FrameTimes bestFrames(int runs, int frames, F&& frame) {
    FrameTimes best;
    for (int run = 0; run < runs; ++run) {
        FrameTimes times;
        for (int i = 0; i < frames; ++i) {
            times.add(frameMs([&] { frame(i); }));
            QApplication::processEvents();
        }
        best.keepBest(times);
    }
    return best;
}

} // namespace

std::string sunburstFigures(AppState& state, int runs) {
    const NodeRef root = state.focus();
    if (!root) return {};
    SunburstView view(state);
    view.resize(1280, 820);
    view.show();
    QApplication::processEvents();

    const FrameTimes paint = bestFrames(runs, 10, [&](int) {
        view.arcsLayer()->invalidate();
        view.repaint();
    });

    // Transitions as they play, on a clock the bench sets: the frame of the change
    // (the new scene made, the first picture at its start), a frame every 60th of a
    // second while it moves, and the frame it settles in. A zoom into the largest
    // folder and back, and a crossfade to another colour mode and back.
    double now = 0;
    view.setClock([&now] { return now; });
    auto play = [&](auto change) {
        FrameTimes times;
        now = 0;
        times.add(frameMs([&] {
            change();
            view.repaint();
        }));
        QApplication::processEvents();
        for (int i = 1; i / 60.0 < SunburstTransition::lifetimeSeconds; ++i) {
            now = i / 60.0;
            times.add(frameMs([&] {
                view.advanceTransition();
                view.repaint();
            }));
            QApplication::processEvents();
        }
        now = SunburstTransition::lifetimeSeconds;
        times.add(frameMs([&] {
            view.advanceTransition();
            view.repaint();
        }));
        QApplication::processEvents();
        return times;
    };
    NodeRef target;
    for (const NodeRef& child : root->children())
        if (child->isContainer() && child->childCount() > 0) {
            target = child;
            break;
        }
    const ColorMode mode = state.colorMode();
    const ColorMode other = mode == ColorMode::byKind ? ColorMode::byFolder : ColorMode::byKind;
    FrameTimes zoomIn, zoomOut, fadeOut, fadeBack;
    for (int run = 0; run < runs; ++run) {
        if (target) {
            zoomIn.keepBest(play([&] { state.navigate(target); }));
            zoomOut.keepBest(play([&] { state.goBack(); }));
        }
        fadeOut.keepBest(play([&] { state.setColorMode(other); }));
        fadeBack.keepBest(play([&] { state.setColorMode(mode); }));
    }
    FrameTimes crossfade = fadeOut;
    crossfade.append(fadeBack);
    FrameTimes transitions;
    for (const FrameTimes* times : {&zoomIn, &zoomOut, &crossfade}) transitions.append(*times);
    now = 1;
    view.advanceTransition();

    // The hover moving between the two largest items of the inner ring.
    std::vector<NodeRef> items;
    for (const NodeRef& child : root->children()) {
        items.push_back(child);
        if (items.size() == 2) break;
    }
    FrameTimes hover;
    if (!items.empty()) {
        view.repaint();
        hover = bestFrames(runs, 10, [&](int i) {
            state.setHovered(items[static_cast<std::size_t>(i) % items.size()]);
            QApplication::sendPostedEvents();
            QApplication::processEvents();
        });
        state.setHovered(NodeRef());
    }

    // The same two items hovered by the pointer moving between their arcs.
    FrameTimes pointerHover;
    std::vector<QPointF> points;
    const SunburstLayout& layout = *view.scene()->layout;
    const SunburstChartGeometry geometry = view.chartGeometry();
    for (const NodeRef& item : items) {
        const auto ref = layout.index.find(item.get());
        if (ref == layout.index.end()) continue;
        const SunburstArc& arc = layout.arc(ref->second);
        const double angle = 2 * std::numbers::pi * (arc.start + arc.end) / 2;
        const double radius = layout.metrics.ringRadius(arc.ring + 0.5) * geometry.radius;
        points.push_back(geometry.centre + QPointF(std::sin(angle) * radius, -std::cos(angle) * radius));
    }
    if (!points.empty()) {
        view.repaint();
        pointerHover = bestFrames(runs, 10, [&](int i) {
            const QPointF at = points[static_cast<std::size_t>(i) % points.size()];
            QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&view, &move);
            QApplication::sendPostedEvents();
            QApplication::processEvents();
        });
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&view, &leave);
    }

    return paint.keys("sunburst_paint") + ' ' + transitions.keys("sunburst_frame") + ' ' + zoomIn.keys("sunburst_zoom_in") +
           ' ' + zoomOut.keys("sunburst_zoom_out") + ' ' + crossfade.keys("sunburst_crossfade") + ' ' +
           hover.keys("sunburst_hover") + ' ' + pointerHover.keys("sunburst_pointer_hover");
}

} // namespace plenwick
