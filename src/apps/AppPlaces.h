#pragma once
// The places users keep apps in: folders of many apps, each an AppImage, an app
// folder or a program of its own. Such a place, and any folder holding one, is never
// an app itself, however its top level looks.

#include <string>
#include <vector>

namespace plenwick {

// ~/Applications, ~/AppImages, ~/.local/opt, ~/opt, ~/.local/bin, ~/bin, ~/snap
// under the current HOME, then /opt, /usr/local and /snap.
std::vector<std::string> placesUsersKeepApps();

} // namespace plenwick
