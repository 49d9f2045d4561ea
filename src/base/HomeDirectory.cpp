/*
 * Finds the home folder from HOME or the password database; each XDG query builds a fresh
 * DesktopPlaces, so it reflects the environment at call time.
 */
#include "base/HomeDirectory.h"

#include "base/DesktopPlaces.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace plenwick {

std::string homeDirectory() {
    // An empty HOME counts as unset.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // An entry larger than the 16384-byte buffer makes getpwuid_r fail, giving an empty result.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

std::string homePath(std::string_view relative) {
    std::string path = homeDirectory();
    while (!path.empty() && path.back() == '/') path.pop_back();
    path.push_back('/');
    path.append(relative);
    return path;
}

std::string xdgDataHome() { return DesktopPlaces::fromEnvironment().dataHome(); }
std::string xdgConfigHome() { return DesktopPlaces::fromEnvironment().configHome(); }
std::string xdgCacheHome() { return DesktopPlaces::fromEnvironment().cacheHome(); }
std::string xdgStateHome() { return DesktopPlaces::fromEnvironment().stateHome(); }
std::vector<std::string> xdgDataDirs() { return DesktopPlaces::fromEnvironment().dataDirs(); }
std::vector<std::string> xdgConfigDirs() { return DesktopPlaces::fromEnvironment().configDirs(); }

} // namespace plenwick
