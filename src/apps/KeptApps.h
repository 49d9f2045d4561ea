#pragma once
// The apps lying in the places users keep apps (see AppPlaces.h):
// every AppImage and app folder directly in a place, read for its own entry's ID and
// icon alone. What is read is bounded by count, bytes and time; a reading cut short
// says so, and its caller then knows only part of what is installed.

#include "apps/AppPlaces.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace plenwick {

// The apps read in all the places.
inline constexpr std::size_t maxKeptApps = 256;
// The names looked at in one place.
inline constexpr std::size_t maxKeptAppPlaceNames = 4096;
// The bytes of app folders' entries parsed in all (an AppImage's reading has bounds of its own).
inline constexpr std::size_t maxKeptAppEntryBytes = 8 * 1024 * 1024;
// How long the whole reading may take.
inline constexpr std::chrono::milliseconds maxKeptAppsTime{1500};

struct KeptApp {
    std::string path; // standardised
    std::string id;   // its desktop file ID
    std::string icon; // its entry's Icon=, as written
};

struct KeptApps {
    std::vector<KeptApp> apps;
    // A limit stopped the reading (or `stop` did): other apps may lie there unread.
    bool cutShort = false;
};

// Reads the apps directly in `places`, in the places' order, each place's names in
// byte order; a link is never followed. `deadline`: when the reading stops, cut short.
KeptApps readKeptApps(const std::vector<std::string>& places, std::stop_token stop = {},
                      std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

} // namespace plenwick
