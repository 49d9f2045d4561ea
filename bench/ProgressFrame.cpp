/*
 * Renders a ScanProgressView off screen into an image sized to the window at `scale`. The view's
 * fixed time steps by 1/60 s each frame. Every frame draws only the rings' rectangle, and every
 * eighth frame also draws the whole view. Each set of times gives its median, and the rings also
 * give their slowest.
 */
#include "ProgressFrame.h"

#include "results/ScanProgressView.h"
#include "results/ShellScanRings.h"

#include <QImage>
#include <QLayout>

#include <algorithm>
#include <chrono>
#include <vector>

namespace plenwick::bench {

namespace {

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // With an even count this is the upper middle value: four values give index 2.
    return values[values.size() / 2];
}

} // namespace

ProgressFrameTimes measureProgressFrames(AppState& state, qreal scale, int frames) {
    using Clock = std::chrono::steady_clock;
    ScanProgressView view(state);
    view.resize(1280, 820);
    view.layout()->activate();
    QImage target(QSize(1280, 820) * scale, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(scale);
    target.fill(Qt::white);

    ShellScanRings* rings = view.rings();
    // The rings' rectangle in the view's own coordinates, which is what `render` clips to.
    const QRegion ringsRegion(QRect(rings->mapTo(&view, QPoint(0, 0)), rings->size()));
    const double start = ShellScanRings::referenceClock();
    std::vector<double> ringTimes, screenTimes;
    for (int i = 0; i < frames; ++i) {
        view.setFixedTime(start + i / 60.0);
        const auto before = Clock::now();
        view.render(&target, QPoint(), ringsRegion, QWidget::DrawWindowBackground | QWidget::DrawChildren);
        ringTimes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
        // Frames 0, 8, 16 and so on, so 120 frames give 15 whole-screen samples.
        if (i % 8 == 0) {
            const auto wholeBefore = Clock::now();
            view.render(&target, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
            screenTimes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - wholeBefore).count());
        }
    }
    // With zero frames both medians and the maximum are 0.
    return {median(ringTimes), ringTimes.empty() ? 0 : *std::max_element(ringTimes.begin(), ringTimes.end()),
            median(screenTimes)};
}

} // namespace plenwick::bench
