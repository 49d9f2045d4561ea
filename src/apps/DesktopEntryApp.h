#pragma once
// Reading a desktop entry as an app: one in $XDG_DATA_HOME/applications (or trashed
// from there) is an app of the user's; one in another applications folder is read
// only to say who removes it.

#include "apps/AppInfo.h"

#include <optional>
#include <stop_token>
#include <string>

namespace plenwick {

std::optional<AppInfo> readDesktopEntryApp(const std::string& path, std::stop_token stop = {});

} // namespace plenwick
