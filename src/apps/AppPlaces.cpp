#include "apps/AppPlaces.h"

#include "base/HomeDirectory.h"
#include "base/PathNames.h"

namespace plenwick {

std::vector<std::string> appPlacesOf(const std::string& home, bool withSystem) {
    std::vector<std::string> places;
    if (!home.empty() && normalizedPathOrSelf(home) != "/")
        for (const char* below : {"Applications", "AppImages", ".local/opt", "opt", ".local/bin", "bin", "snap"})
            places.push_back(appendingPathComponent(home, below));
    if (withSystem)
        for (const char* system : {"/opt", "/usr/local", "/usr/local/bin", "/snap"}) places.emplace_back(system);
    return places;
}

std::vector<std::string> placesUsersKeepApps() { return appPlacesOf(homeDirectory(), true); }

} // namespace plenwick
