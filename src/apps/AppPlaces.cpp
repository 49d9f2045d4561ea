#include "apps/AppPlaces.h"

#include "base/HomeDirectory.h"

namespace plenwick {

std::vector<std::string> placesUsersKeepApps() {
    std::vector<std::string> places;
    if (!homeDirectory().empty())
        for (const char* name : {"Applications", "AppImages", ".local/opt", "opt", ".local/bin", "bin", "snap"})
            places.push_back(homePath(name));
    for (const char* system : {"/opt", "/usr/local", "/snap"}) places.emplace_back(system);
    return places;
}

} // namespace plenwick
