#pragma once
// Why an app chosen for uninstalling is refused: one that can't be read, or one that
// the system's package manager or another manager removes (the text names who). The main
// window and the tray program say it alike.

#include "apps/AppInfo.h"

#include <optional>
#include <string>

namespace plenwick {

// The message refusing `app`, read from `appURL` (none when it couldn't be read);
// none when it may be uninstalled.
std::optional<std::string> uninstallRefusal(const std::string& appURL, const std::optional<AppInfo>& app);

} // namespace plenwick
