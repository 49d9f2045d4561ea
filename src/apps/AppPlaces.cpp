/*
 * Lists the places users keep apps in, through DesktopPlaces, for a given home or for the
 * environment's.
 */
#include "apps/AppPlaces.h"

#include "base/DesktopPlaces.h"

namespace plenwick {

std::vector<std::string> appPlacesOf(const std::string& home, bool withSystem) {
    // Every variable but the home is left empty.
    return DesktopPlaces(DesktopPlaces::Variables{home, {}, {}, {}, {}, {}, {}}).appPlaces(withSystem);
}

std::vector<std::string> placesUsersKeepApps() { return DesktopPlaces::fromEnvironment().appPlaces(true); }

} // namespace plenwick
