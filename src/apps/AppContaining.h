#pragma once
// The app a program lies in, found from the program's path upwards.

#include <optional>
#include <stop_token>
#include <string>

namespace plenwick {

// The app a program path lies in: an AppImage that is the program, or the app folder
// or bundle-style folder above it; none otherwise, or when stopped. Reads the folders
// on the way up, their entries within one budget for the whole walk.
std::optional<std::string> appContaining(const std::string& programPath, std::stop_token stop = {});

} // namespace plenwick
