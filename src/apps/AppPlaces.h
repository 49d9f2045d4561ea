#pragma once
// The places users keep apps in: folders of many apps, each an AppImage, an app
// folder or a program of its own. Such a place, and any folder holding one, is never
// an app itself, however its top level looks; an app lying in one is installed.

#include <string>
#include <vector>

namespace plenwick {

// Below `home` (none for an empty home or "/"): Applications, AppImages, .local/opt,
// opt, .local/bin, bin, snap; then, `withSystem`, /opt, /usr/local, /usr/local/bin
// and /snap.
std::vector<std::string> appPlacesOf(const std::string& home, bool withSystem);

// The same under the current HOME, with the system's.
std::vector<std::string> placesUsersKeepApps();

} // namespace plenwick
