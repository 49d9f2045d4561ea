#pragma once
// What an app says about itself: identifier, names, related identifiers. An app is
// what a user installs and removes by moving it to the Trash, of one of four kinds:
// - an AppImage: a regular file whose desktop entry lies in its squashfs image;
// - an app folder: a folder whose top level holds a Type=Application desktop entry
//   whose program lies inside it (/opt/Foo, ~/Applications/Foo);
// - a desktop entry ("*.desktop", Type=Application) in $XDG_DATA_HOME/applications, or
//   trashed from there; one whose program is an AppImage or lies in an app folder
//   under the home folder stands for that app instead;
// - a bundle-style folder: "Foo.app/Contents/Info.plist".
// For the Linux kinds `appID` is the desktop file ID without ".desktop", `name` its
// Name, `executableName` the base name of its Exec program, `version` its
// X-AppImage-Version, and `relatedIDs` the IDs of the entries in
// $XDG_DATA_HOME/applications that run the app and a StartupWMClass that names one
// thing and differs from the ID; `iconNames` the theme icon names (Icon=) of its own
// entry and of those menu entries. A bundle-style folder's are its Info.plist's, and
// its related IDs those of the bundles nested in it. An app is a download: of an
// image or a folder only its own entry is read, and no other name inside it is an
// identifier.

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace plenwick {

enum class AppKind { appImage, appFolder, desktopEntry, bundleFolder };

// Who removes an app when it isn't the user moving it to the Trash: the system's
// package manager (its entry or program under /usr), Flatpak or Snap.
enum class AppManager { user, system, flatpak, snap };

struct AppInfo {
    std::string url;                       // the app's path, standardised
    std::string name;                      // the name shown to the user
    std::string appID;                     // never empty
    std::optional<std::string> executableName;
    std::optional<std::string> version;
    std::vector<std::string> relatedIDs;
    AppManager managedBy = AppManager::user;
    // Theme icon names its entries give, each once: bare names that are match names
    // (see iconThemeName), never a path.
    std::vector<std::string> iconNames{};
    AppKind kind = AppKind::appImage; // what lies at `url`
    // The item at `url` on disk (itemIdentity), read by whoever moves the app to the
    // Trash just before the move, so that what is told of the move names that item and
    // no later copy at the same place; nothing otherwise.
    std::optional<std::string> identity{};

    // Every name leftovers may bear: the match names of the executable's name, the
    // name and the app's file name without its extension (see matchableNames).
    std::set<std::string> nameCandidates() const;

    bool operator==(const AppInfo&) const = default;
};

struct AppInfoHash {
    std::size_t operator()(const AppInfo& info) const noexcept;
};

// Whether the app comes with the system or is another manager's: such an app is
// never uninstalled here and no leftovers are looked for.
bool isSystemApp(const AppInfo& app) noexcept;

// The names usable as match names: at least 3 characters and not a generic word.
std::set<std::string> matchableNames(const std::vector<std::string>& names);

// An entry's Icon value when it names a theme icon fit to match files by: a bare name
// (no "/", not "." or ".."; an absolute path names one file, not a theme icon) that is
// a match name. Nothing otherwise.
std::optional<std::string> iconThemeName(std::string_view icon);

// The app's file name without its extension.
std::string appBaseName(const std::string& appURL);

} // namespace plenwick
