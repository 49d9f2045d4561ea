#pragma once
// When a file was made, and whether a leftover was made with or after the app: what
// was there before the app arrived is not what it made. Birth times mean something
// only between files of one file system, and only when plausible: a removable
// medium's times are whatever its maker wrote.

#include <cstdint>
#include <optional>
#include <string>

namespace plenwick {

struct Birth {
    std::int64_t nanoseconds = 0; // since the epoch
    std::uint64_t device = 0;     // the file system it lies on
};

// When the entry at `path` (not followed when a link) was made, and on which file
// system; none when the file system doesn't say.
std::optional<Birth> birthOf(const std::string& path);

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

} // namespace plenwick
