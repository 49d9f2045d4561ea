/*
 * Checks how DesktopPlaces derives the XDG base folders, search lists and app folders from a home
 * folder plus optional variables. A value is expected to count only when it is absolute; unset,
 * empty or relative values fall back to the default below the home folder. Places are built either
 * from an explicit Variables struct or, in the last test, from the process environment through
 * fromEnvironment. The expected strings also pin down how parts are joined and the order of each
 * search list.
 */
#include "base/DesktopPlaces.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace plenwick {
namespace {

using Strings = std::vector<std::string>;

// Only home is set, so every other variable keeps its default-constructed value and each place
// takes its default.
DesktopPlaces placesOf(std::string home) {
    DesktopPlaces::Variables variables;
    variables.home = std::move(home);
    return DesktopPlaces(variables);
}

TEST(DesktopPlacesTest, UnsetVariablesGiveTheDefaultsBelowTheGivenHome) {
    // The trailing slash on home must not double up: "/home/ann/" joined with ".config" is
    // expected to give "/home/ann/.config".
    const DesktopPlaces places = placesOf("/home/ann/");
    EXPECT_EQ(places.configHome(), "/home/ann/.config");
    EXPECT_EQ(places.dataHome(), "/home/ann/.local/share");
    EXPECT_EQ(places.cacheHome(), "/home/ann/.cache");
    EXPECT_EQ(places.stateHome(), "/home/ann/.local/state");
    EXPECT_EQ(places.dataDirs(), (Strings{"/usr/local/share", "/usr/share"}));
    EXPECT_EQ(places.configDirs(), (Strings{"/etc/xdg"}));
    // The data home comes first, then each data dir in its given order, each with "/applications"
    // appended.
    EXPECT_EQ(places.applicationsFolders(), (Strings{"/home/ann/.local/share/applications",
                                                     "/usr/local/share/applications", "/usr/share/applications"}));
    EXPECT_EQ(places.homeTrash(), "/home/ann/.local/share/Trash");
    EXPECT_EQ(places.userAutostart(), "/home/ann/.config/autostart");
    EXPECT_EQ(places.systemAutostart(), (Strings{"/etc/xdg/autostart"}));
    EXPECT_EQ(places.userUnits(), "/home/ann/.config/systemd/user");
    EXPECT_EQ(places.flatpakApplications(), (Strings{"/home/ann/.local/share/flatpak/exports/share/applications",
                                                     "/var/lib/flatpak/exports/share/applications"}));
    // Only the first app place is checked here: the Applications folder under home.
    EXPECT_EQ(places.appPlaces(false).front(), "/home/ann/Applications");
}

TEST(DesktopPlacesTest, AbsoluteValuesCountAndRelativeOnesAreIgnored) {
    DesktopPlaces::Variables variables;
    variables.home = "/home/ann";
    variables.configHome = "/srv/config";
    variables.dataHome = "data";     // relative: the default stands
    variables.cacheHome = "";        // set but empty: the default stands
    variables.stateHome = "~/state"; // not expanded: relative
    // "share" is relative and the empty part between the two colons is no folder, so only
    // "/opt/share" and "/usr/share" are expected to remain, in that order.
    variables.dataDirs = "share:/opt/share::/usr/share";
    variables.configDirs = "xdg:etc";  // no absolute folder: the default stands
    const DesktopPlaces places(variables);
    EXPECT_EQ(places.configHome(), "/srv/config");
    EXPECT_EQ(places.dataHome(), "/home/ann/.local/share");
    EXPECT_EQ(places.cacheHome(), "/home/ann/.cache");
    EXPECT_EQ(places.stateHome(), "/home/ann/.local/state");
    EXPECT_EQ(places.dataDirs(), (Strings{"/opt/share", "/usr/share"}));
    EXPECT_EQ(places.configDirs(), (Strings{"/etc/xdg"}));
    // Derived folders follow the overridden base: autostart sits below "/srv/config", not the
    // default config home.
    EXPECT_EQ(places.userAutostart(), "/srv/config/autostart");
    EXPECT_EQ(places.applicationsFolders(),
              (Strings{"/home/ann/.local/share/applications", "/opt/share/applications", "/usr/share/applications"}));
    // The defaults below the home folder, whatever the variables say.
    EXPECT_EQ(places.defaultBaseFolders(), (Strings{"/home/ann/.config", "/home/ann/.local/share", "/home/ann/.cache",
                                                    "/home/ann/.local/state"}));
}

// An empty home and the root both count as no one's home, so with false no app places are given.
TEST(DesktopPlacesTest, AHomeOfNoOneHasNoPlacesForApps) {
    EXPECT_EQ(placesOf("").appPlaces(false), Strings{});
    EXPECT_EQ(placesOf("/").appPlaces(false), Strings{});
    // With true, the four system folders are listed even though the home is the root.
    EXPECT_EQ(placesOf("/").appPlaces(true), (Strings{"/opt", "/usr/local", "/usr/local/bin", "/snap"}));
    // Base folders still join plainly onto the root, giving "/.local/share".
    EXPECT_EQ(placesOf("/").dataHome(), "/.local/share");
}

TEST(DesktopPlacesTest, FromTheEnvironmentReadsHomeAndTheVariables) {
    // Saves both variables first, copying them into strings because a later setenv may invalidate
    // the pointers getenv returned.
    const char* saved[] = {std::getenv("HOME"), std::getenv("XDG_DATA_HOME")};
    const std::string home = saved[0] ? saved[0] : "", data = saved[1] ? saved[1] : "";
    ::setenv("HOME", "/home/bob", 1);
    ::setenv("XDG_DATA_HOME", "relative/share", 1);
    const DesktopPlaces places = DesktopPlaces::fromEnvironment();
    EXPECT_EQ(places.home(), "/home/bob");
    // A relative XDG_DATA_HOME from the environment is ignored just as one passed in Variables is.
    EXPECT_EQ(places.dataHome(), "/home/bob/.local/share");
    ::setenv("XDG_DATA_HOME", "/data", 1);
    // Once the value is absolute it counts, and the trash goes below it: "/data" gives
    // "/data/Trash".
    EXPECT_EQ(DesktopPlaces::fromEnvironment().homeTrash(), "/data/Trash");
    // Restores each variable, or unsets it when it was unset before, so later tests see the
    // environment unchanged.
    saved[0] ? ::setenv("HOME", home.c_str(), 1) : ::unsetenv("HOME");
    saved[1] ? ::setenv("XDG_DATA_HOME", data.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace plenwick
