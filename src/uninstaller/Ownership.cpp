/*
 * Turns what the file system says about a leftover into evidence of ownership: birth times read by
 * statx are compared with the app's only on one file system and within plausible bounds, the place
 * test also follows the places' links, and ownNameReason picks the first missing piece.
 */
#include "uninstaller/Ownership.h"

#include "base/PathNames.h"

#include <algorithm>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>

namespace plenwick {

std::optional<Birth> birthOf(const std::string& path) {
    struct statx sx {};
    // The link itself is examined and no automount is triggered; a file system that fills no birth
    // time leaves STATX_BTIME out of the mask, which gives none.
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BTIME, &sx) != 0 ||
        !(sx.stx_mask & STATX_BTIME))
        return std::nullopt;
    // Seconds and nanoseconds join into one count, and the device is built from its major and
    // minor numbers, so two births compare by equality of device.
    return Birth{static_cast<std::int64_t>(sx.stx_btime.tv_sec) * 1'000'000'000 + sx.stx_btime.tv_nsec,
                 static_cast<std::uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor))};
}

Age ageAgainstApp(const std::optional<Birth>& finding, const std::optional<Birth>& app, std::int64_t now) {
    if (!finding || !app || finding->device != app->device) return Age::unknown;
    const auto plausible = [now](std::int64_t time) { return time >= earliestBirth && time <= now; };
    if (!plausible(finding->nanoseconds) || !plausible(app->nanoseconds)) return Age::unknown;
    // With the app born at T, a finding from T minus 30 seconds still counts as made with it,
    // inside the slack; one from T minus 90 seconds is older than the app.
    return finding->nanoseconds < app->nanoseconds - madeWithAppSlack ? Age::olderThanApp : Age::withOrAfterApp;
}

std::int64_t nowForBirths() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

bool liesInAppPlace(const std::string& path, const std::vector<std::string>& places) {
    const std::string normalized = normalizedPathOrSelf(path);
    return std::any_of(places.begin(), places.end(), [&](const std::string& place) {
        if (isInsideFolder(normalized, normalizedPathOrSelf(place))) return true;
        char* real = ::realpath(place.c_str(), nullptr);
        const bool inside = real && isInsideFolder(normalized, real);
        std::free(real);
        return inside;
    });
}

Remnant::Reason ownNameReason(const OwnNameEvidence& evidence) {
    using Reason = Remnant::Reason;
    if (evidence.startsAnotherProgram) return Reason::startsAnotherProgram;
    if (!evidence.namedByOwnEntry) return Reason::namedLikeApp;
    if (evidence.declaredByAnother) return Reason::usedByAnotherProgram;
    if (!evidence.installed) return Reason::neverInstalled;
    if (!evidence.everythingRead) return Reason::notAllAppsRead;
    switch (evidence.age) {
    case Age::withOrAfterApp: return Reason::none;
    case Age::olderThanApp: return Reason::olderThanApp;
    case Age::unknown: break;
    }
    return Reason::ageUnknown;
}

} // namespace plenwick
