#pragma once
// Why an app chosen for uninstalling is refused: one that can't be read, Plenwick
// itself, or one that the system's package manager or another manager removes (the
// text names who). The main window and the tray program say it alike.

#include "apps/AppInfo.h"

#include <optional>
#include <string>

namespace plenwick {

// Whether `app` is Plenwick itself, installed or run from the build whose bundle is
// `ownBundle`: an app of Plenwick's identifiers (its menu entry, its helper's entry,
// its bundle), anything at or inside that bundle or the folder an installation keeps
// it in, its launcher (PREFIX/bin/plenwick beside PREFIX/lib/plenwick), or a desktop
// entry that runs one of its programs. Moving some of these would leave the rest
// behind and the helper running: Plenwick is removed the way it was installed.
bool isPlenwickItself(const AppInfo& app, const std::string& ownBundle);

// The message refusing `app`, read from `appURL` (none when it couldn't be read);
// none when it may be uninstalled. `ownBundle`: the running program's bundle.
std::optional<std::string> uninstallRefusal(const std::string& appURL, const std::optional<AppInfo>& app,
                                            const std::string& ownBundle);
// The same, for the bundle this program was started from.
std::optional<std::string> uninstallRefusal(const std::string& appURL, const std::optional<AppInfo>& app);

} // namespace plenwick
