#pragma once
// Finds what an app left in the places of LeftoverPlaces.h: the user's XDG folders
// ($XDG_CONFIG_HOME, $XDG_DATA_HOME, $XDG_CACHE_HOME, $XDG_STATE_HOME), Flatpak's
// ~/.var/app, the home folder's own dot-entries, its menu entries and icons, and what
// starts at login or at startup (autostart entries and service units, the user's and
// the system's): entries named after its identifiers or its names, and entries whose
// program, as the desktop-entry and unit-file readers give it, is the app's. Reads the
// file system only; never reaches outside the folders it lists.
//
// An app is a download: its names are its own choice, so a name alone ticks nothing.
// Nor does a download that was never installed (it lies, or lay before the Trash,
// nowhere users keep apps, and no menu entry of the user's starts it) own anything
// by its names: it may have arrived long before what bears them.
// Certain is only what the app is shown to own: an entry named exactly by its own
// desktop file ID in the place's form (or an icon named by the ID as the app's own
// entry names it, or by the user's menu entry that starts the app) that no other
// program on this computer declares (see OtherApps.h; a reading of those cut short
// declares every name) and that was made with or after the app (see Ownership.h);
// or an entry of the user's that starts a program inside the app. A startup file
// named like the app that starts a program that is there outside it is that
// program's. Everything else found (related IDs and what begins with an ID, the
// window class, the download's own Icon= names, names, older or declared entries,
// the system's startup files) is possible, with the reason in the remnant. The places every desktop
// shares are never leftovers, nor what lies inside one, nor what another installed
// app's entry names by its ID; a user's override of an entry every user starts is
// never one; the system's startup files are found only by the program they start,
// and a unit that is a link never. A leftover that is itself a mount point is listed
// unticked, sized as nothing.

#include "uninstaller/Ownership.h"
#include "uninstaller/Remnant.h"

#include "apps/AppInfo.h"

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace plenwick {

// The leftovers in display order. Blocks on the file system; gives up and returns
// nothing when `stop` is requested. `formerLocation`: where an app now in the Trash
// was installed; entries that start a program from there are its as much as those
// that start it where it lies (the user's certain, the system's possible). `births`
// reads the app's and the findings' birth times.
std::vector<Remnant> findRemnants(const AppInfo& app, const RemnantSearchRoots& roots,
                                  std::stop_token stop = {},
                                  const std::optional<std::string>& formerLocation = std::nullopt,
                                  const BirthReader& births = birthOf);

// The app's identifier (its desktop file ID) followed by its related ones (its other
// entries' IDs, a differing window class; a bundle-style folder's nested bundles).
std::vector<std::string> searchIdentifiers(const AppInfo& app);

// Whether an entry's file name is named by one of the identifiers (see
// Identifiers.h), ignoring case; a word counts only when it is a match name (see
// matchableNames). Whether that makes it the app's is the evidence's to say.
bool entryMatchesIdentifiers(std::string_view name, const std::vector<std::string>& identifiers);

// Whether `program` (an autostart entry's Exec program or a unit's ExecStart program)
// is the app at `app` (an AppImage) or lies strictly inside it (an app folder), by its
// path's text.
bool programRunsFrom(std::string_view program, const std::string& app);

// An absolute path with empty and "." components dropped; nothing when it is
// relative or has a ".." component (which the kernel resolves through links, so the
// text alone can't tell where it leads).
std::optional<std::string> standardizedPathWithoutParentSteps(std::string_view path);

// The list without every remnant that lies inside another remnant of the list.
std::vector<Remnant> dropNestedRemnants(std::vector<Remnant> remnants);

} // namespace plenwick
