/*
 * Finds the names new since the last listing that isApp accepts, and keeps the new listing as the
 * known one.
 */
#include "helper/TrashedAppDetector.h"

namespace plenwick {

std::vector<std::string> TrashedAppDetector::update(const std::vector<std::string>& names) {
    std::set<std::string> current(names.begin(), names.end());
    std::vector<std::string> arrived;
    for (const std::string& name : current) { // a set iterates in byte order
        if (known.count(name)) continue;
        // An unset isApp reports nothing, but the listing is still kept.
        if (isApp && isApp(name)) arrived.push_back(name);
    }
    known = std::move(current);
    return arrived;
}

} // namespace plenwick
