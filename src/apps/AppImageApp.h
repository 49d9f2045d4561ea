#pragma once
// Reading an AppImage: its identity is the desktop entry in its squashfs image, read
// without running it.

#include "apps/AppInfo.h"

#include <optional>
#include <stop_token>
#include <string>

namespace plenwick {

std::optional<AppInfo> readAppImageApp(const std::string& path, std::stop_token stop = {});

} // namespace plenwick
