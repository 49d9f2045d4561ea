/*
 * Lists the folders and files in the user's home and XDG folders that belong to the desktop, the
 * shell or the system as a whole rather than to any one app. Each table row pairs a root with a
 * path below it; sharedPlaces resolves the rows against a set of search roots, drops those whose
 * root is unset or the bare "/", and normalizes the joined paths.
 */
#include "uninstaller/SharedPlaces.h"

#include "base/PathNames.h"

#include <array>

namespace plenwick {
namespace {

// Which of the search roots a table row lies below; each maps to one field of RemnantSearchRoots.
enum class Root { home, config, data, cache, state };

struct SharedPlace {
    Root root;
    // Relative, with no leading slash, and may hold several components, as in
    // "applications/mimeapps.list".
    const char* path; // below the root
};

// Constant at compile time; its size fixes the reservation below. A new row needs only a root and
// a relative path, and one name may recur under different roots, as dconf does under config and
// cache.
constexpr std::array sharedPlaceTable{
    // The home folder's own: keys, certificates, the shell's and the X session's files.
    SharedPlace{Root::home, ".ssh"},           SharedPlace{Root::home, ".gnupg"},
    SharedPlace{Root::home, ".pki"},           SharedPlace{Root::home, ".bashrc"},
    SharedPlace{Root::home, ".bash_profile"},  SharedPlace{Root::home, ".bash_login"},
    SharedPlace{Root::home, ".bash_logout"},   SharedPlace{Root::home, ".bash_history"},
    SharedPlace{Root::home, ".profile"},       SharedPlace{Root::home, ".zshrc"},
    SharedPlace{Root::home, ".zshenv"},        SharedPlace{Root::home, ".zprofile"},
    SharedPlace{Root::home, ".zlogin"},        SharedPlace{Root::home, ".zlogout"},
    SharedPlace{Root::home, ".zsh_history"},   SharedPlace{Root::home, ".inputrc"},
    SharedPlace{Root::home, ".Xauthority"},    SharedPlace{Root::home, ".Xresources"},
    SharedPlace{Root::home, ".Xdefaults"},     SharedPlace{Root::home, ".xinitrc"},
    SharedPlace{Root::home, ".xsession"},      SharedPlace{Root::home, ".xsessionrc"},
    SharedPlace{Root::home, ".xprofile"},      SharedPlace{Root::home, ".dmrc"},
    SharedPlace{Root::home, ".face"},          SharedPlace{Root::home, ".icons"},
    SharedPlace{Root::home, ".themes"},        SharedPlace{Root::home, ".fonts"},
    SharedPlace{Root::home, ".local/bin"},
    // Settings: the settings database, sound, the service managers, the bus, the
    // session's environment, file types and user folders, screens, toolkits.
    SharedPlace{Root::config, "dconf"},        SharedPlace{Root::config, "pulse"},
    SharedPlace{Root::config, "pipewire"},     SharedPlace{Root::config, "wireplumber"},
    SharedPlace{Root::config, "systemd"},      SharedPlace{Root::config, "dbus"},
    SharedPlace{Root::config, "environment.d"}, SharedPlace{Root::config, "mimeapps.list"},
    SharedPlace{Root::config, "user-dirs.dirs"}, SharedPlace{Root::config, "user-dirs.locale"},
    SharedPlace{Root::config, "monitors.xml"}, SharedPlace{Root::config, "fontconfig"},
    SharedPlace{Root::config, "gtk-2.0"},      SharedPlace{Root::config, "gtk-3.0"},
    SharedPlace{Root::config, "gtk-4.0"},      SharedPlace{Root::config, "menus"},
    SharedPlace{Root::config, "gnome-session"}, SharedPlace{Root::config, "kdeglobals"},
    // Data: keyrings, the shell, icons and the MIME database, the menu folder's
    // file-type settings and caches, the service managers.
    SharedPlace{Root::data, "keyrings"},       SharedPlace{Root::data, "gnome-shell"},
    SharedPlace{Root::data, "applications/mimeapps.list"}, SharedPlace{Root::data, "applications/mimeinfo.cache"},
    SharedPlace{Root::data, "applications/defaults.list"},
    SharedPlace{Root::data, "icons"},          SharedPlace{Root::data, "mime"},
    SharedPlace{Root::data, "systemd"},        SharedPlace{Root::data, "dbus-1"},
    SharedPlace{Root::data, "fonts"},          SharedPlace{Root::data, "themes"},
    SharedPlace{Root::data, "sounds"},         SharedPlace{Root::data, "backgrounds"},
    SharedPlace{Root::data, "flatpak"},        SharedPlace{Root::data, "recently-used.xbel"},
    SharedPlace{Root::data, "gvfs-metadata"},  SharedPlace{Root::data, "kwalletd"},
    // Caches and state of the same.
    SharedPlace{Root::cache, "dconf"},         SharedPlace{Root::cache, "fontconfig"},
    SharedPlace{Root::cache, "thumbnails"},    SharedPlace{Root::cache, "mesa_shader_cache"},
    SharedPlace{Root::state, "pulse"},         SharedPlace{Root::state, "wireplumber"},
};

} // namespace

std::vector<std::string> sharedPlaces(const RemnantSearchRoots& roots) {
    std::vector<std::string> places;
    // Each row adds one path at most, so the vector never grows past this.
    places.reserve(sharedPlaceTable.size());
    for (const SharedPlace& place : sharedPlaceTable) {
        const std::string* root = nullptr;
        // Every Root enumerator has a case, so root is set before it is read.
        switch (place.root) {
        case Root::home: root = &roots.home; break;
        case Root::config: root = &roots.configHome; break;
        case Root::data: root = &roots.dataHome; break;
        case Root::cache: root = &roots.cacheHome; break;
        case Root::state: root = &roots.stateHome; break;
        }
        // Without a home of its own the home's places are none of the search's.
        if (root->empty() || *root == "/") continue;
        // With configHome "/home/u/.config", the row {config, "gtk-3.0"} gives
        // "/home/u/.config/gtk-3.0" before normalization.
        places.push_back(normalizedPathOrSelf(appendingPathComponent(*root, place.path)));
    }
    // Paths in table order; rows skipped for an unset root leave no gap.
    return places;
}

} // namespace plenwick
