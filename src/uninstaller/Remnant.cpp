/*
 * Implements the leftover record's kind helpers, the search roots built from the desktop places,
 * display sorting and two lookups used while filtering findings: a case-insensitive set search and
 * a walk up a path's parents. The roots gather the user's XDG folders, the menu folders of
 * installed apps, the data folders whose files declare names, Flatpak's installations and the
 * places apps are kept.
 */
#include "uninstaller/Remnant.h"

#include "base/DesktopPlaces.h"
#include "base/PathNames.h"
#include "base/Utf8.h"

#include <QString>

#include <algorithm>

namespace plenwick {
std::optional<Remnant::Kind> Remnant::kindFromRaw(int raw) noexcept {
    // Valid raws run from 0 to program without gaps, as the enumerators are numbered; anything
    // else yields none.
    if (raw < 0 || raw > static_cast<int>(Kind::program)) return std::nullopt;
    return static_cast<Kind>(raw);
}

const std::vector<Remnant::Kind>& Remnant::allKinds() {
    // Built once on first use, in enumerator order, which is display order.
    static const std::vector<Kind> kinds = [] {
        std::vector<Kind> all;
        for (int raw = 0; raw <= static_cast<int>(Kind::program); ++raw) all.push_back(static_cast<Kind>(raw));
        return all;
    }();
    return kinds;
}

const char* Remnant::title(Kind kind) noexcept {
    switch (kind) {
    case Kind::data: return "Data";
    case Kind::settings: return "Settings";
    case Kind::cache: return "Caches";
    case Kind::flatpakData: return "Flatpak data";
    case Kind::dotEntry: return "Hidden in your home folder";
    case Kind::desktopEntry: return "Menu entries";
    case Kind::icon: return "Icons";
    case Kind::startsOnItsOwn: return "Starts on its own";
    case Kind::state: return "State and logs";
    case Kind::program: return "Program";
    }
    // Reached only by a value cast outside the enumerators.
    return "";
}

const char* Remnant::symbol(Kind kind) noexcept {
    switch (kind) {
    case Kind::data: return "folder";
    case Kind::settings: return "slider.horizontal.3";
    case Kind::cache: return "internaldrive";
    case Kind::flatpakData: return "shippingbox";
    case Kind::dotEntry: return "eye.slash";
    case Kind::desktopEntry: return "menubar.rectangle";
    case Kind::icon: return "photo";
    case Kind::startsOnItsOwn: return "power";
    case Kind::state: return "doc.text";
    case Kind::program: return "terminal.fill";
    }
    return "";
}

RemnantSearchRoots::RemnantSearchRoots() : RemnantSearchRoots(DesktopPlaces::fromEnvironment()) {}

RemnantSearchRoots::RemnantSearchRoots(const DesktopPlaces& places)
    : home(places.home()), configHome(places.configHome()), dataHome(places.dataHome()),
      cacheHome(places.cacheHome()), stateHome(places.stateHome()), systemRoot("/"),
      installedEntryFolders(places.applicationsFolders()), flatpakInstallations(places.flatpakInstallations()) {
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    // The user's data folder comes first, then $XDG_DATA_DIRS in their order, each folder once.
    declaringDataFolders.push_back(dataHome);
    for (const std::string& data : places.dataDirs())
        if (std::find(declaringDataFolders.begin(), declaringDataFolders.end(), data) == declaringDataFolders.end())
            declaringDataFolders.push_back(data);
    // Flatpak's and Snap's menu folders join the installed ones unless the places already list
    // them.
    std::vector<std::string> otherEntryFolders = places.flatpakApplications();
    otherEntryFolders.push_back(DesktopPlaces::snapApplications());
    for (const std::string& folder : otherEntryFolders)
        if (std::find(installedEntryFolders.begin(), installedEntryFolders.end(), folder) == installedEntryFolders.end())
            installedEntryFolders.push_back(folder);
    appPlaces = places.appPlaces(true);
}

RemnantSearchRoots RemnantSearchRoots::userFoldersOf(const std::string& home) {
    // Only the home is given; the empty variables make every XDG folder fall back to its default
    // below it.
    const DesktopPlaces places(DesktopPlaces::Variables{home, {}, {}, {}, {}, {}, {}});
    RemnantSearchRoots roots;
    roots.home = home;
    roots.configHome = places.configHome();
    roots.dataHome = places.dataHome();
    roots.cacheHome = places.cacheHome();
    roots.stateHome = places.stateHome();
    // Without a system root the search never looks at etc/xdg/autostart or etc/systemd/system.
    roots.systemRoot.reset();
    roots.installedEntryFolders = {places.userApplications()};
    roots.declaringDataFolders = {roots.dataHome};
    // Only the first installation the places list is taken.
    roots.flatpakInstallations = {places.flatpakInstallations().front()};
    roots.appPlaces = places.appPlaces(false);
    return roots;
}

void sortRemnants(std::vector<Remnant>& remnants) {
    // Kind ascending, size descending, then url as the tie-break, so equal kinds and sizes still
    // sort the same way each time.
    std::sort(remnants.begin(), remnants.end(), [](const Remnant& a, const Remnant& b) {
        if (a.kind != b.kind) return a.kind < b.kind;
        if (a.size != b.size) return a.size > b.size;
        return a.url < b.url;
    });
}

bool setContainsIgnoringCase(const std::unordered_set<std::string>& set, std::string_view value) {
    // A name that is not valid UTF-8 compares by its bytes, ASCII letters folded:
    // decoding would turn different invalid bytes into the same replacement character.
    const bool valueIsText = isValidUtf8(value);
    // Needed only for invalid input, so valid text skips the lowering.
    const std::string loweredValue = valueIsText ? std::string() : asciiLower(value);
    const QString wanted = QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
    for (const std::string& member : set) {
        if (!valueIsText) {
            if (asciiLower(member) == loweredValue) return true;
            continue;
        }
        if (!isValidUtf8(member)) continue; // never equal to valid text
        const QString text = QString::fromUtf8(member.data(), static_cast<qsizetype>(member.size()));
        // Qt's case-insensitive compare folds Unicode letters, so "É" matches "é", which
        // asciiLower alone would miss.
        if (text.compare(wanted, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// Example: "/a/b/c/" becomes "/a/b/c"; "/a/b" and then "/a" are looked up; "/" is too short and
// ends the walk with true. The path itself is never looked up, and a relative path ends when no
// slash remains.
bool isOutsideAllPaths(std::string_view path, const std::unordered_set<std::string>& paths) {
    std::string parent(path);
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    for (;;) {
        const auto slash = parent.find_last_of('/');
        if (slash == std::string::npos) return true;
        parent.resize(slash == 0 ? 1 : slash);
        if (parent.size() < 2) return true;
        if (paths.count(parent)) return false;
    }
}

} // namespace plenwick
