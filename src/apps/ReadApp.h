#pragma once
// Reading the app at a path, whatever its kind.

#include "apps/AppInfo.h"
#include "apps/ReadApp.h"

#include <optional>
#include <stop_token>
#include <string>

namespace plenwick {

// Reads the app at `path` by the reader of its kind: a file as appKindAt tells, a
// folder as a bundle-style folder, else as an app folder. A link is never followed. Nothing
// when it is no app or can't be read, or when `stop` is requested.
std::optional<AppInfo> readApp(const std::string& path, std::stop_token stop = {});

} // namespace plenwick
