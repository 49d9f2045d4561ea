#pragma once
// Where an app's leftovers are looked for, one row per place, and the places every
// desktop shares, which are never any app's leftovers whatever its names or
// identifiers match. The README's list of leftover places follows the rows in order.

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
struct PlaceMatch {
    enum : unsigned {
        // Its file name is one of the app's identifiers, or begins with one and a ".":
        // certain for a reverse-DNS one, possible for a word.
        identifier = 1u << 0,
        // Its whole file name is one of the app's names: possible.
        name = 1u << 1,
        // A dot-entry (".foo", ".foorc") whose name without the dot, or also without a
        // trailing "rc", is one of the app's names: possible.
        dotName = 1u << 2,
        // Its file name is exactly the app's desktop file ID and one extension: certain.
        desktopID = 1u << 3,
        // An icon file named by one of the icon names of the app's entries.
        iconName = 1u << 4,
        // A "*.desktop" entry whose Exec program, as the desktop-entry reader gives it,
        // is the app or lies inside it.
        entryProgram = 1u << 5,
        // A "*.service" unit whose ExecStart program, as the unit-file reader gives it,
        // is the app or lies inside it. A unit that is a link is never offered.
        unitProgram = 1u << 6,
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

// The shared places below the search's roots, as absolute paths.
std::vector<std::string> sharedPlaces(const RemnantSearchRoots& roots);

} // namespace plenwick
