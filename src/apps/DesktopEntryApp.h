#pragma once
// Reading a desktop entry as an app: one in $XDG_DATA_HOME/applications (or trashed
// from there) is an app of the user's; one in another applications folder is read
// only to say who removes it.

#include "apps/AppInfo.h"

#include <optional>
#include <stop_token>
#include <string>

namespace plenwick {

// The app a program is or lies in, read by its kind (see appContaining).
using AppHoldingProgram = std::optional<AppInfo> (*)(const std::string& program, const std::stop_token& stop);

// The entry's app: the app `appHolding` reads for the user's entry whose program lies
// under the home folder, else the entry itself.
std::optional<AppInfo> readDesktopEntryApp(const std::string& path, std::stop_token stop,
                                           AppHoldingProgram appHolding);

} // namespace plenwick
