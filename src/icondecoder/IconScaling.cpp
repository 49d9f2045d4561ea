/*
 * Fits a picture's size into a bound and shrinks its pixels to that size. `fittedSize` chooses the
 * target size. `scaleDown` then pulls source rows in order through the caller's callback. It holds
 * only one source row, plus running per-channel sums for each target column, while it averages
 * every source pixel into the target pixel that covers it.
 */
#include "icondecoder/IconScaling.h"

#include <algorithm>
#include <cmath>

namespace plenwick {

FittedSize fittedSize(int width, int height, int boundWidth, int boundHeight) {
    // A picture that already fits is returned at its own size, never enlarged.
    if (width <= boundWidth && height <= boundHeight) return {width, height};
    // The smaller ratio makes both sides fit: 256 × 128 into 64 × 64 gives a scale of 0.25, so 64
    // × 32.
    const double scale = std::min(double(boundWidth) / width, double(boundHeight) / height);
    const auto side = [scale](int length, int bound) {
        return std::clamp(static_cast<int>(std::lround(length * scale)), 1, bound);
    };
    return {side(width, boundWidth), side(height, boundHeight)};
}

ScaledPixels scaleDown(int width, int height, FittedSize target,
                       const std::function<void(int y, std::uint32_t* out)>& row) {
    // Never enlarged: each target pixel covers one source pixel at least.
    target = {std::clamp(target.width, 1, width), std::clamp(target.height, 1, height)};
    ScaledPixels scaled{target.width, target.height, {}};
    scaled.pixels.resize(static_cast<std::size_t>(target.width) * static_cast<std::size_t>(target.height));
    // Target column x covers source columns [start(x), start(x + 1)): the spans tile the
    // row, each at least one wide since the target is no wider than the source.
    const auto start = [](int at, int source, int span) {
        // A 64-bit product avoids overflow. For a width of 5 shrunk to 2, the starts are 0, 2 and
        // 5, so source columns 0–1 map to 0 and 2–4 to 1.
        return static_cast<int>(static_cast<std::int64_t>(at) * source / span);
    };
    std::vector<int> columnOf(static_cast<std::size_t>(width));
    for (int x = 0; x < target.width; ++x)
        for (int s = start(x, width, target.width); s < start(x + 1, width, target.width); ++s)
            columnOf[static_cast<std::size_t>(s)] = x;
    std::vector<std::uint32_t> source(static_cast<std::size_t>(width));
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(target.width) * 4);
    std::vector<std::uint64_t> counts(static_cast<std::size_t>(target.width));
    int y = 0;
    for (int ty = 0; ty < target.height; ++ty) {
        std::fill(sums.begin(), sums.end(), 0);
        std::fill(counts.begin(), counts.end(), 0);
        // `y` persists across target rows, so each source row is requested once, in order.
        for (const int end = start(ty + 1, height, target.height); y < end; ++y) {
            row(y, source.data());
            for (int s = 0; s < width; ++s) {
                const std::uint32_t pixel = source[static_cast<std::size_t>(s)];
                const auto x = static_cast<std::size_t>(columnOf[static_cast<std::size_t>(s)]);
                // Each channel sums in 64 bits, so no span of source pixels can overflow it.
                for (int channel = 0; channel < 4; ++channel) sums[x * 4 + channel] += (pixel >> (8 * channel)) & 0xff;
                ++counts[x];
            }
        }
        for (std::size_t x = 0; x < static_cast<std::size_t>(target.width); ++x) {
            std::uint32_t pixel = 0;
            for (int channel = 0; channel < 4; ++channel)
                pixel |= static_cast<std::uint32_t>((sums[x * 4 + channel] + counts[x] / 2) / counts[x]) << (8 * channel);
            scaled.pixels[static_cast<std::size_t>(ty) * static_cast<std::size_t>(target.width) + x] = pixel;
        }
    }
    return scaled;
}

} // namespace plenwick
