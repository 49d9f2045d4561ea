#pragma once
// Where an app's leftovers are looked for, one row per place, and the places every
// desktop shares (keys, credential stores, mail and browser profiles, the settings
// database, …), which are never any app's leftovers whatever its names or identifiers
// match: not what is one, holds one or lies inside one. The README's list of leftover places follows the rows in order.

#include "uninstaller/Remnant.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plenwick {

// The folder a place lies below: the home folder, the XDG base folders, the system's
// root.
enum class PlaceBase { home, config, data, cache, state, system };

// What ties an entry of a place to the app; a row's `matches` holds any of these.
// Certain is only an entry named exactly by the app's own desktop file ID in the
// place's form (the ID alone, or the ID and the place's extension; for an identifier
// place a reverse-DNS ID only), or an icon named by the ID or by the app's integrated
// menu entries, that no other program on this computer declares and that was made
// after the app arrived; or an entry of the user's that starts a program inside the
// app. Every other match is possible.
struct PlaceMatch {
    enum : unsigned {
        // Its file name is one of the app's identifiers (its own, its menu entries',
        // its window class), or begins with one and a "."; a word only itself and one
        // extension.
        identifier = 1u << 0,
        // Its whole file name is one of the app's names.
        name = 1u << 1,
        // A dot-entry (".foo", ".foorc") whose name without the dot, or also without a
        // trailing "rc", is one of the app's names.
        dotName = 1u << 2,
        // Its file name is the app's desktop file ID and one extension.
        desktopID = 1u << 3,
        // An icon file named by one of the icon names of the app's entries.
        iconName = 1u << 4,
        // A "*.desktop" entry whose Exec program, as the desktop-entry reader gives it,
        // is the app or lies inside it.
        entryProgram = 1u << 5,
        // A "*.service" unit whose ExecStart program, as the unit-file reader gives it,
        // is the app or lies inside it. A unit that is a link is never offered.
        unitProgram = 1u << 6,
        // Its file name is exactly one of the app's identifiers of three parts or more.
        exactIdentifier = 1u << 7,
        // An entry named like one every user starts (in etc/xdg/autostart below the
        // system root) is the user's setting of that one, never a leftover.
        overridesSystemEntry = 1u << 8,
    };
};

struct LeftoverPlace {
    PlaceBase base;
    // The folder below the base ("" is the base itself); a "*" step stands for every
    // entry of the folder before it.
    std::string_view below;
    // Only entries with this extension are looked at; "" looks at all.
    std::string_view extension;
    unsigned matches; // PlaceMatch bits
    Remnant::Kind kind;
    // Every user's, moved only by the administrator: what is found there is never
    // more than a possible leftover.
    bool needsAdmin;
};

// The places, in the order they are searched.
std::span<const LeftoverPlace> leftoverPlaces();

// The folders of a place below the search's roots: none when its base is unknown (a
// user's folder that is empty or "/", no system root); one per entry for a "*" step.
std::vector<std::string> placeFolders(const LeftoverPlace& place, const RemnantSearchRoots& roots);

// A shared place below the search's roots: nothing that is it, holds it or lies
// inside it is a leftover, but for a place that holds places searched on purpose
// (`holdsPlaces`: the icon theme, the user's units), whose insides those judge.
struct SharedPlacePath {
    std::string path; // absolute
    bool holdsPlaces = false;
};
// Each relative to the XDG variables and to their default folders below the home
// folder alike.
std::vector<SharedPlacePath> sharedPlaces(const RemnantSearchRoots& roots);

} // namespace plenwick
