#pragma once
// One thing that starts on its own: an autostart desktop entry or a systemd service,
// the user's own or one every user gets, or a service of the system.

#include "startup/ServiceScope.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace plenwick {

struct StartupItem {
    // What defines the item.
    enum class Kind : int {
        autostartEntry, // a desktop entry the session starts at login
        serviceUnit,    // a systemd service
    };
    // Whose it is.
    enum class Reach : int {
        yours,     // the user's own, in their configuration folder
        everyUser, // one every user gets: system-wide autostart entries and user units
        system,    // a service of the system's own manager
    };
    // The window's sections, in their order; an item's follows from its kind and reach.
    enum class Section : int {
        openAtLogin = 0,    // your autostart entries
        yourServices = 1,   // your user units
        forAllUsers = 2,    // the entries and user units every user gets
        systemServices = 3, // the system's services
    };
    static constexpr std::array<Section, 4> allSections{Section::openAtLogin, Section::yourServices,
                                                        Section::forAllUsers, Section::systemServices};

    Kind kind = Kind::autostartEntry;
    Reach reach = Reach::yours;
    std::string name;                       // the title shown in the row
    std::optional<std::string> label;       // the unit's name, or the entry's file name
    std::string url;                        // the definition's path (raw bytes)
    std::optional<std::string> programPath; // what it runs
    std::optional<std::string> appURL;      // the app the item belongs to
    std::optional<std::string> icon;        // the entry's Icon=, else its app's: a theme icon or a path
    std::optional<bool> isDisabled;         // it will not start; none when unknown
    std::optional<bool> isLoaded;           // running now; none when unknown
    bool runsAtLoad = false;                // enabled
    bool keepsAlive = false;                // restarted when it ends
    bool programMissing = false;            // what it starts is not there

    friend bool operator==(const StartupItem&, const StartupItem&) = default;

    Section section() const;
    // Identity in lists, selection and the busy set: "<section raw>:<path>".
    std::string id() const;
    // The manager of a service unit: the user's for the user's and every user's units,
    // the system's for its services; none for autostart entries.
    std::optional<ServiceScope> serviceScope() const;
    // A service or an autostart entry, with a name and a known state.
    bool canToggle() const;
    // A system service (turning it on or off needs the password), or an item for every
    // user that can be removed only with it: its folder is not this process's to write.
    // A package's file under /usr, which is not removed here and is turned off for the
    // user alone, needs none.
    bool needsPassword() const;
    // Why the item can't be removed: a vendor file under /usr belongs to its package.
    std::optional<std::string> removalRefusal() const;
    // Label (when it differs from the name), program path or definition path,
    // joined by " — ", with the home folder written as "~".
    std::string detailLine() const;
    std::string detailLine(const std::string& home) const;
};

struct StartupItemHash {
    std::size_t operator()(const StartupItem& item) const noexcept;
};

} // namespace plenwick
