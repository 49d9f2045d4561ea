#pragma once
// What one icon file may hold for the decoder to take it at all. Everything else it
// may cost (processor time, memory) is bounded by the limits the decoder runs under.

#include <cstddef>
#include <cstdint>

namespace plenwick {

// Largest icon file read, and largest AppImage member; a larger one is none.
inline constexpr std::size_t maxIconFileSize = 8 * 1024 * 1024;
// Largest side of a raster image, by its header; a larger one is none.
inline constexpr int maxReadImageSide = 2048;
// Largest drawing (SVG); a compressed one is never decoded.
inline constexpr std::size_t maxIconDrawingSize = 2 * 1024 * 1024;
// The elements a drawing draws, each <use> counting the element it copies as often as
// it does: nested copies multiply, so a few kilobytes could otherwise draw billions.
// An app's icon draws a few hundred; tens of thousands of shapes, each filled or
// stroked over the whole picture, take the renderer seconds.
inline constexpr std::uint64_t maxSvgDrawnElements = 10'000;
// The pixels of the images a drawing embeds, together: one large icon's worth.
inline constexpr std::uint64_t maxSvgImagePixels = std::uint64_t{maxReadImageSide} * maxReadImageSide;

} // namespace plenwick
