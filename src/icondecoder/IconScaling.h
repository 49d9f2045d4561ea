#pragma once
// Fitting a decoded picture into the size a view asked for, without help from the
// image library: its scaler and its format conversions hand large images to worker
// threads, which the decoder's memory limit may not let start. A box filter averages
// every source pixel a target pixel covers, one source row at a time.

#include <cstdint>
#include <functional>
#include <vector>

namespace plenwick {

// The size `width` × `height` fitted into `boundWidth` × `boundHeight`, its aspect kept
// (no side below 1); the size itself when it fits already. Sizes are positive.
struct FittedSize {
    int width = 0;
    int height = 0;
};
FittedSize fittedSize(int width, int height, int boundWidth, int boundHeight);

// Pixels as 0xAARRGGBB words, the colours premultiplied by alpha.
struct ScaledPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // width × height, row by row
};

// The `width` × `height` picture whose rows `row(y, out)` writes (width premultiplied
// pixels each, asked for in order, each once) scaled down to `target`.
ScaledPixels scaleDown(int width, int height, FittedSize target,
                       const std::function<void(int y, std::uint32_t* out)>& row);

} // namespace plenwick
