/*
 * Cuts each rectangle of a region into horizontal bands of at most `rows` rows, for the banded
 * painting the header describes.
 */
#include "chartviews/PaintBands.h"

#include <algorithm>

namespace plenwick {

std::vector<QRect> paintBands(const QRegion& region, int rows) {
    rows = std::max(1, rows);
    std::vector<QRect> bands;
    for (const QRect& rect : region) {
        // QRect's bottom is inclusive, so a band ends at top + rows − 1. Rows 0–69 with rows = 30
        // give 0–29, 30–59 and 60–69; a rows value below 1 is treated as 1.
        for (int top = rect.top(); top <= rect.bottom(); top += rows)
            bands.emplace_back(QPoint(rect.left(), top), QPoint(rect.right(), std::min(rect.bottom(), top + rows - 1)));
    }
    return bands;
}

} // namespace plenwick
