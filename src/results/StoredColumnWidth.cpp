/*
 * Reads, clamps and writes one column width kept in the preferences under `key`.
 */
#include "results/StoredColumnWidth.h"

#include "app/Preferences.h"

#include <algorithm>
#include <cmath>

namespace plenwick {

double StoredColumnWidth::read(const QVariant& stored, double fallback) {
    if (!stored.isValid()) return fallback;
    bool ok = false;
    const double width = stored.toDouble(&ok);
    return ok && std::isfinite(width) ? width : fallback;
}

double StoredColumnWidth::clamped(double width) const { return std::min(std::max(minimum, width), maximum); }

double StoredColumnWidth::stored(const Preferences& preferences) const {
    return read(preferences.value(key), defaultWidth);
}

std::optional<double> StoredColumnWidth::chosen(const Preferences& preferences) const {
    // NaN is the sign of absence here: read never returns a kept NaN, so it can only be this
    // fallback.
    const double width = read(preferences.value(key), std::nan(""));
    if (std::isnan(width)) return std::nullopt;
    return clamped(width);
}

void StoredColumnWidth::store(Preferences& preferences, double width) const { preferences.setValue(key, width); }

} // namespace plenwick
