#pragma once
// One leftover of an application found outside the app itself, and the helpers the
// leftover search and the session share: display order, the folders the search
// looks in, path tests and the allocated size of a file tree.

#include "base/HashCombine.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace plenwick {

class DesktopPlaces;

struct Remnant {
    // Where it was found, in display order.
    enum class Kind : int {
        data = 0,           // $XDG_DATA_HOME
        settings = 1,       // $XDG_CONFIG_HOME
        cache = 2,          // $XDG_CACHE_HOME
        flatpakData = 3,    // ~/.var/app
        dotEntry = 4,       // the home folder's ~/.foo, ~/.foorc
        desktopEntry = 5,   // the menu's entries
        icon = 6,           // the icon theme's app icons
        startsOnItsOwn = 7, // autostart entries and service units
        state = 8,          // $XDG_STATE_HOME
        program = 9,        // a menu-entry app's program, or its folder
    };
    enum class Confidence { certain, possible };
    // Why a leftover is not certain, shown in its row: the evidence that it is the
    // app's own is missing.
    enum class Reason {
        none,                 // certain
        namedLikeApp,         // found by a name any program may bear, not the app's own ID
        olderThanApp,         // made before the app arrived on this disk
        ageUnknown,           // the file system gives no birth time
        usedByAnotherProgram, // another program on this computer declares the name
        everyUser,            // a system-wide startup file, found by the program it starts
        mountPoint,           // another mount lies there
        amongOtherFiles,      // a program whose folder may hold more than this app
        neverInstalled,       // the app lies nowhere users keep apps and no menu entry of theirs starts it
        startsAnotherProgram, // a startup file named like the app that starts a program outside it
        notAllAppsRead,       // a limit cut short the reading of what other apps declare
    };

    std::string url;           // standardised path, raw bytes
    Kind kind = Kind::data;
    Confidence confidence = Confidence::certain;
    bool needsAdmin = false;   // its parent folder is not writable by the user
    std::int64_t size = 0;     // allocated bytes, summed over a folder's tree
    Reason reason = Reason::none; // why a possible leftover is not certain
    // What a startup file of Reason::startsAnotherProgram starts, raw bytes.
    std::string otherProgram{};

    // A remnant's identity in lists and selections is its url.
    const std::string& id() const noexcept { return url; }

    friend bool operator==(const Remnant&, const Remnant&) = default;

    static std::optional<Kind> kindFromRaw(int raw) noexcept;
    static const std::vector<Kind>& allKinds();
    // Section title shown in the uninstaller.
    static const char* title(Kind kind) noexcept;
    // Name of the symbol shown with the section.
    static const char* symbol(Kind kind) noexcept;
};

inline bool operator<(Remnant::Kind a, Remnant::Kind b) noexcept { return static_cast<int>(a) < static_cast<int>(b); }

// The folders every leftover search looks in: the user's home folder and XDG base
// folders, and the system's own places below `systemRoot`.
struct RemnantSearchRoots {
    std::string home;       // its dot-entries and ~/.var/app
    std::string configHome; // $XDG_CONFIG_HOME
    std::string dataHome;   // $XDG_DATA_HOME
    std::string cacheHome;  // $XDG_CACHE_HOME
    std::string stateHome;  // $XDG_STATE_HOME
    // Where etc/xdg/autostart and etc/systemd/system are looked for: "/"; none
    // limits the search to the user's folders.
    std::optional<std::string> systemRoot;
    // The folders whose desktop entries are installed apps: what one of them names
    // by its ID is that app's, never another's leftover.
    std::vector<std::string> installedEntryFolders;
    // The data folders whose D-Bus services (dbus-1/services), settings schemas
    // (glib-2.0/schemas) and software-centre descriptions (metainfo, appdata) declare
    // names as another program's.
    std::vector<std::string> declaringDataFolders;
    // Flatpak's installations, whose installed apps and runtimes (app/ID, runtime/ID)
    // declare their IDs.
    std::vector<std::string> flatpakInstallations;
    // The places users keep apps: an app lying in one, or trashed from one, is
    // installed; a download lying elsewhere that no menu entry of the user's starts
    // owns nothing by its names.
    std::vector<std::string> appPlaces;

    // The current user's folders: the XDG variables when absolute, else their
    // defaults below the home folder; "/"; the menu folders of $XDG_DATA_HOME and
    // $XDG_DATA_DIRS, Flatpak's and Snap's; those data folders; Flatpak's user and
    // system installations; the places users keep apps (see KeptApps.h).
    RemnantSearchRoots();
    // The same from the given places.
    explicit RemnantSearchRoots(const DesktopPlaces& places);
    // The XDG defaults below `home` (~/.config, ~/.local/share, ~/.cache,
    // ~/.local/state), its menu folder, its data folder, its Flatpak installation and
    // its places for apps, without the system's places.
    static RemnantSearchRoots userFoldersOf(const std::string& home);
};

// Sorts into display order: kind, then size descending, then path.
void sortRemnants(std::vector<Remnant>& remnants);

// Whether `set` holds `value` under case-insensitive comparison of the texts.
bool setContainsIgnoringCase(const std::unordered_set<std::string>& set, std::string_view value);

// Whether `path` lies outside all of `paths`: false as soon as one of its parent
// folders (from the immediate parent upwards, never "/" itself) is in the set.
bool isOutsideAllPaths(std::string_view path, const std::unordered_set<std::string>& paths);

// Allocated bytes of a file, or of a folder's tree on the folder's own mount, as du
// counts them: the folders' own blocks included, a file of several names once. Links
// are not followed, mount points not crossed (bind mounts included): what lies on
// another mount counts nothing, the folder it is mounted on included. An unreadable
// folder counts its own blocks alone. The walk holds a bounded number of names and
// descriptors whatever the tree's width, and goes no deeper than maxSizeWalkDepth
// levels. Stops early (with the partial sum) when `stop` is requested.
inline constexpr std::size_t maxSizeWalkDepth = 1024;
std::int64_t allocatedSize(const std::string& path, std::stop_token stop = {});

// Whether the entry at `path` lies on another mount than the folder holding it: a
// mount point, bind mounts of one file system and of single files included. A link
// is the entry itself, never followed.
bool isMountPoint(const std::string& path);

} // namespace plenwick

template <>
struct std::hash<plenwick::Remnant> {
    std::size_t operator()(const plenwick::Remnant& r) const noexcept {
        std::size_t seed = std::hash<std::string>{}(r.url);
        plenwick::hashCombine(seed, static_cast<std::size_t>(r.kind));
        plenwick::hashCombine(seed, static_cast<std::size_t>(r.confidence));
        plenwick::hashCombine(seed, r.needsAdmin ? 1 : 0);
        plenwick::hashCombine(seed, std::hash<std::int64_t>{}(r.size));
        plenwick::hashCombine(seed, static_cast<std::size_t>(r.reason));
        plenwick::hashCombine(seed, std::hash<std::string>{}(r.otherProgram));
        return seed;
    }
};
