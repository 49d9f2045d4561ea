#include "uninstaller/LeftoverPlaces.h"

#include "base/DesktopPlaces.h"
#include "base/PathNames.h"
#include "base/FolderEntries.h"

#include <algorithm>
#include <array>
#include <optional>

namespace plenwick {
namespace {

using Base = PlaceBase;
using Kind = Remnant::Kind;
using Match = PlaceMatch;

constexpr unsigned byIdentifierOrName = Match::identifier | Match::name;

constexpr std::array leftoverPlaceTable{
    // The XDG base folders: what an app keeps there is named by its identifier or by
    // one of its names.
    LeftoverPlace{Base::config, "", "", byIdentifierOrName, Kind::settings, false},
    LeftoverPlace{Base::data, "", "", byIdentifierOrName, Kind::data, false},
    LeftoverPlace{Base::cache, "", "", byIdentifierOrName, Kind::cache, false},
    LeftoverPlace{Base::state, "", "", byIdentifierOrName, Kind::state, false},
    // Flatpak's per-app data, named by the app's ID (three parts or more, as Flatpak's).
    LeftoverPlace{Base::home, ".var/app", "", Match::exactIdentifier, Kind::flatpakData, false},
    // The home folder's own dot-entries (~/.foo, ~/.foorc).
    LeftoverPlace{Base::home, "", "", Match::dotName, Kind::dotEntry, false},
    // The menu's entries and the icons of the apps the user installed.
    LeftoverPlace{Base::data, "applications", "", Match::identifier | Match::desktopID | Match::entryProgram,
                  Kind::desktopEntry, false},
    LeftoverPlace{Base::data, "icons/hicolor/*/apps", "", Match::identifier | Match::desktopID | Match::iconName,
                  Kind::icon, false},
    // What starts at login or as a service: the user's, and every user's.
    LeftoverPlace{Base::config, "autostart", "desktop",
                  Match::identifier | Match::entryProgram | Match::overridesSystemEntry, Kind::startsOnItsOwn, false},
    LeftoverPlace{Base::config, "systemd/user", "service", Match::identifier | Match::unitProgram,
                  Kind::startsOnItsOwn, false},
    LeftoverPlace{Base::system, "etc/xdg/autostart", "desktop", Match::entryProgram, Kind::startsOnItsOwn, true},
    LeftoverPlace{Base::system, "etc/systemd/system", "service", Match::unitProgram, Kind::startsOnItsOwn, true},
};

// The places every desktop shares: the user's keys, keyrings and credentials, mail
// and browser profiles, the settings database, sound, the service managers' and the
// bus's folders, the MIME and user folder settings, the shell's start files, the
// Trash. Nothing that is one, holds one or lies inside one is a leftover, except
// what lies inside a place that holds places searched on purpose (the icon theme,
// the user's units), which those places judge.
struct SharedPlace {
    Base base;
    const char* path; // below the base
    bool holdsPlaces = false;
};

constexpr std::array sharedPlaceTable{
    // The home folder's own: keys, credentials, certificates, mail and browser
    // profiles, the shell's and the X session's files.
    SharedPlace{Base::home, ".ssh"},           SharedPlace{Base::home, ".gnupg"},
    SharedPlace{Base::home, ".pki"},           SharedPlace{Base::home, ".aws"},
    SharedPlace{Base::home, ".kube"},          SharedPlace{Base::home, ".docker"},
    SharedPlace{Base::home, ".netrc"},         SharedPlace{Base::home, ".password-store"},
    SharedPlace{Base::home, ".thunderbird"},   SharedPlace{Base::home, ".mozilla"},
    SharedPlace{Base::home, ".bashrc"},
    SharedPlace{Base::home, ".bash_profile"},  SharedPlace{Base::home, ".bash_login"},
    SharedPlace{Base::home, ".bash_logout"},   SharedPlace{Base::home, ".bash_history"},
    SharedPlace{Base::home, ".profile"},       SharedPlace{Base::home, ".zshrc"},
    SharedPlace{Base::home, ".zshenv"},        SharedPlace{Base::home, ".zprofile"},
    SharedPlace{Base::home, ".zlogin"},        SharedPlace{Base::home, ".zlogout"},
    SharedPlace{Base::home, ".zsh_history"},   SharedPlace{Base::home, ".inputrc"},
    SharedPlace{Base::home, ".Xauthority"},    SharedPlace{Base::home, ".Xresources"},
    SharedPlace{Base::home, ".Xdefaults"},     SharedPlace{Base::home, ".xinitrc"},
    SharedPlace{Base::home, ".xsession"},      SharedPlace{Base::home, ".xsessionrc"},
    SharedPlace{Base::home, ".xprofile"},      SharedPlace{Base::home, ".dmrc"},
    SharedPlace{Base::home, ".face"},          SharedPlace{Base::home, ".icons"},
    SharedPlace{Base::home, ".themes"},        SharedPlace{Base::home, ".fonts"},
    SharedPlace{Base::home, ".local/bin"},
    // The XDG base folders' default places, whatever the variables say: the places
    // searched lie inside them, and none is ever offered whole.
    SharedPlace{Base::home, ".config", true},  SharedPlace{Base::home, ".local", true},
    SharedPlace{Base::home, ".cache", true},
    // Settings: the settings database, sound, the service managers, the bus, the
    // session's environment, file types and user folders, screens, toolkits.
    SharedPlace{Base::config, "dconf"},        SharedPlace{Base::config, "pulse"},
    SharedPlace{Base::config, "pipewire"},     SharedPlace{Base::config, "wireplumber"},
    SharedPlace{Base::config, "systemd", true}, SharedPlace{Base::config, "dbus"},
    SharedPlace{Base::config, "environment.d"}, SharedPlace{Base::config, "mimeapps.list"},
    SharedPlace{Base::config, "user-dirs.dirs"}, SharedPlace{Base::config, "user-dirs.locale"},
    SharedPlace{Base::config, "monitors.xml"}, SharedPlace{Base::config, "fontconfig"},
    SharedPlace{Base::config, "gtk-2.0"},      SharedPlace{Base::config, "gtk-3.0"},
    SharedPlace{Base::config, "gtk-4.0"},      SharedPlace{Base::config, "menus"},
    SharedPlace{Base::config, "gnome-session"}, SharedPlace{Base::config, "kdeglobals"},
    // Data: keyrings, the shell, icons and the MIME database, the menu folder's
    // file-type settings and caches, the service managers.
    SharedPlace{Base::data, "keyrings"},       SharedPlace{Base::data, "gnome-shell"},
    SharedPlace{Base::data, "applications/mimeapps.list"}, SharedPlace{Base::data, "applications/mimeinfo.cache"},
    SharedPlace{Base::data, "applications/defaults.list"},
    SharedPlace{Base::data, "icons", true},    SharedPlace{Base::data, "mime"},
    SharedPlace{Base::data, "systemd"},        SharedPlace{Base::data, "dbus-1"},
    SharedPlace{Base::data, "fonts"},          SharedPlace{Base::data, "themes"},
    SharedPlace{Base::data, "sounds"},         SharedPlace{Base::data, "backgrounds"},
    SharedPlace{Base::data, "flatpak"},        SharedPlace{Base::data, "recently-used.xbel"},
    SharedPlace{Base::data, "gvfs-metadata"},  SharedPlace{Base::data, "kwalletd"},
    // The Trash.
    SharedPlace{Base::data, "Trash"},
    // Caches and state of the same.
    SharedPlace{Base::cache, "dconf"},         SharedPlace{Base::cache, "fontconfig"},
    SharedPlace{Base::cache, "thumbnails"},    SharedPlace{Base::cache, "mesa_shader_cache"},
    SharedPlace{Base::state, "pulse"},         SharedPlace{Base::state, "wireplumber"},
};

// Where an XDG base folder lies by default, below the home folder of `defaults`.
std::optional<std::string> defaultFolder(Base base, const DesktopPlaces& defaults) {
    switch (base) {
    case Base::config: return defaults.configHome();
    case Base::data: return defaults.dataHome();
    case Base::cache: return defaults.cacheHome();
    case Base::state: return defaults.stateHome();
    case Base::home:
    case Base::system: break;
    }
    return std::nullopt;
}

// The folder a base stands for; none when unknown. The user's folders are unknown
// when empty or "/": without a home of its own nothing there is the user's.
std::optional<std::string> baseFolder(Base base, const RemnantSearchRoots& roots) {
    const std::string* root = nullptr;
    switch (base) {
    case Base::home: root = &roots.home; break;
    case Base::config: root = &roots.configHome; break;
    case Base::data: root = &roots.dataHome; break;
    case Base::cache: root = &roots.cacheHome; break;
    case Base::state: root = &roots.stateHome; break;
    case Base::system:
        if (!roots.systemRoot) return std::nullopt;
        return normalizedPathOrSelf(*roots.systemRoot);
    }
    if (root->empty()) return std::nullopt;
    std::string folder = normalizedPathOrSelf(*root);
    if (folder == "/") return std::nullopt;
    return folder;
}

} // namespace

std::span<const LeftoverPlace> leftoverPlaces() { return leftoverPlaceTable; }

std::vector<std::string> placeFolders(const LeftoverPlace& place, const RemnantSearchRoots& roots) {
    const std::optional<std::string> base = baseFolder(place.base, roots);
    if (!base) return {};
    std::vector<std::string> folders{*base};
    std::string_view below = place.below;
    while (!below.empty()) {
        const auto slash = below.find('/');
        const std::string_view step = below.substr(0, slash);
        below = slash == std::string_view::npos ? std::string_view() : below.substr(slash + 1);
        std::vector<std::string> next;
        for (const std::string& folder : folders) {
            if (step != "*") {
                next.push_back(appendingPathComponent(folder, step));
                continue;
            }
            for (const std::string& name : folderEntryNames(folder)) next.push_back(appendingPathComponent(folder, name));
        }
        folders = std::move(next);
    }
    return folders;
}

std::vector<SharedPlacePath> sharedPlaces(const RemnantSearchRoots& roots) {
    std::vector<SharedPlacePath> places;
    places.reserve(2 * sharedPlaceTable.size());
    const std::optional<std::string> home = baseFolder(Base::home, roots);
    const std::optional<DesktopPlaces> defaults =
        home ? std::optional<DesktopPlaces>(DesktopPlaces::Variables{*home, {}, {}, {}, {}, {}, {}}) : std::nullopt;
    const auto add = [&](const std::string& path, bool holdsPlaces) {
        std::string normalized = normalizedPathOrSelf(path);
        const bool known = std::any_of(places.begin(), places.end(),
                                       [&](const SharedPlacePath& place) { return place.path == normalized; });
        if (!known) places.push_back({std::move(normalized), holdsPlaces});
    };
    for (const SharedPlace& place : sharedPlaceTable) {
        // The variable's folder and the default one alike: a shared place moved by a
        // variable is no less shared where it lies by default.
        if (const auto base = baseFolder(place.base, roots)) add(appendingPathComponent(*base, place.path), place.holdsPlaces);
        if (const auto folder = defaults ? defaultFolder(place.base, *defaults) : std::nullopt)
            add(appendingPathComponent(*folder, place.path), place.holdsPlaces);
    }
    return places;
}

} // namespace plenwick
