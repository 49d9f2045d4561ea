#pragma once
// A menu-entry app's program is part of the app: the entry alone is a few bytes, the
// program it starts is what the user installed. Its folder is listed, certain, when
// it holds that app alone (see ProgramFolder.h); otherwise the program file, possible,
// since the folder around it may hold more than this app.

#include "uninstaller/Remnant.h"

#include "apps/AppInfo.h"

#include <optional>
#include <stop_token>

namespace plenwick {

// The program row of a desktop-entry app of the user's: its program (an absolute
// path, or a bare name found on $PATH) when it is a regular file the user manages;
// nothing for another kind of app, a program the system or another manager owns, or
// when stopped.
std::optional<Remnant> entryAppProgram(const AppInfo& app, std::stop_token stop = {});

} // namespace plenwick
