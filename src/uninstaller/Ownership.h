#pragma once
// Whether a leftover found by one of the app's own names (its desktop file ID in the
// place's form, an icon name) is the app's: the evidence a download can't write. The
// app is installed (it lies, or lay before the Trash, in a place users keep apps, or
// a menu entry of the user's starts it); an icon is named by an entry of the app's
// own; a startup file starts no other program that is there; no other program
// declares the name, and everything that may declare it was read; and it was made
// with or after the app. Birth times mean something only between files of one file
// system, and only when plausible: a removable medium's times are whatever its maker
// wrote, and an installer writes its files one after the other.

#include "uninstaller/Remnant.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plenwick {

struct Birth {
    std::int64_t nanoseconds = 0; // since the epoch
    std::uint64_t device = 0;     // the file system it lies on
};

// When the entry at `path` (not followed when a link) was made, and on which file
// system; none when the file system doesn't say.
std::optional<Birth> birthOf(const std::string& path);
// Reads birth times: birthOf, or a test's stand-in.
using BirthReader = std::function<std::optional<Birth>(const std::string& path)>;

// Times before this (1990-01-01) are no real birth time.
inline constexpr std::int64_t earliestBirth = 631'152'000LL * 1'000'000'000;
// A finding made up to this long before the app was made with it: an installer
// writes its files one after the other, the app not always first.
inline constexpr std::int64_t madeWithAppSlack = 60LL * 1'000'000'000;

enum class Age { withOrAfterApp, olderThanApp, unknown };

// How a finding's birth compares with the app's, at `now`: unknown when either is
// missing, they lie on different file systems, or either is before earliestBirth or
// after `now`.
Age ageAgainstApp(const std::optional<Birth>& finding, const std::optional<Birth>& app, std::int64_t now);

// The current time in the birth times' terms.
std::int64_t nowForBirths();

// Whether the path lies in one of the places users keep apps, by the places' paths
// and by where their links lead.
bool liesInAppPlace(const std::string& path, const std::vector<std::string>& places);

// What is known of a finding by one of the app's own names.
struct OwnNameEvidence {
    bool startsAnotherProgram = false; // a startup file whose program is there outside the app
    bool namedByOwnEntry = true;       // for an icon: an entry of the app's own names it
    bool declaredByAnother = false;
    bool installed = true;
    bool everythingRead = true; // what may declare the name was read whole
    Age age = Age::unknown;
};

// Reason::none (certain) when the evidence holds; else the first that fails, in the
// order of the fields.
Remnant::Reason ownNameReason(const OwnNameEvidence& evidence);

} // namespace plenwick
