#pragma once
// Whether a drawing may be handed to the SVG renderer. The renderer follows what a
// document names outside itself: an <image> naming a file is read from the disk, one
// holding a data: URI is decoded in whatever format it is, and a style-sheet
// instruction reads a file too. A drawing is taken only when it is an SVG document
// that refers to nothing outside itself, its images are PNGs within bounds, and its
// copies (<use>) don't multiply past a bound or refer to themselves.

#include <string_view>

namespace plenwick {

enum class SvgVerdict {
    drawable,
    notSvg,            // not well-formed markup, or its root isn't <svg>
    externalReference, // a file, a style sheet, an external entity, another document's element
    foreignImage,      // an embedded image that isn't a base64 PNG
    oversizedImage,    // an embedded PNG too large, or all of them together
    tooManyElements,   // more than maxSvgDrawnElements drawn, copies counted
    selfReference,     // a <use> that copies itself, directly or not
};

SvgVerdict scrutinizeSvg(std::string_view bytes);

} // namespace plenwick
