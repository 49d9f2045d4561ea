#pragma once
// The icon an app's own entry names.

#include <optional>
#include <stop_token>
#include <string>

namespace plenwick {

// The Icon of the entry that is the app's identity (an AppImage's, an app folder's,
// a desktop entry's own): a theme icon's name or an absolute path; nothing for other
// kinds or without one.
std::optional<std::string> appEntryIcon(const std::string& path, std::stop_token stop = {});

} // namespace plenwick
