/*
 * Builds the XDG places from one Variables value: the constructor resolves each base folder and
 * each list once, falling back to home-relative or fixed defaults, and every getter then derives
 * its paths from those stored fields through inHome, below or appendingPathComponent.
 * fromEnvironment only gathers HOME and the XDG variables and hands them to the same constructor,
 * so values given in tests follow the same rules as the live environment.
 */
#include "base/DesktopPlaces.h"

#include "base/HomeDirectory.h"
#include "base/PathNames.h"
#include "base/TextLines.h"

#include <cstdlib>

namespace plenwick {
namespace {

// getenv gives null for an unset variable, which becomes nullopt; a variable set to an empty
// string stays an empty string, and the absolute checks below then reject it.
std::optional<std::string> variable(const char* name) {
    if (const char* value = std::getenv(name)) return std::string(value);
    return std::nullopt;
}

// The variable's folder when absolute, else the default.
std::string absoluteOr(const std::optional<std::string>& value, std::string fallback) {
    // An empty or relative value fails the starts_with('/') test, so XDG_CONFIG_HOME="config"
    // falls back to "<home>/.config" just like an unset one.
    return value && value->starts_with('/') ? *value : fallback;
}

// The absolute folders of a colon-separated list, else `defaults`.
std::vector<std::string> absoluteFoldersOr(const std::optional<std::string>& list, std::vector<std::string> defaults) {
    std::vector<std::string> folders;
    // An unset list is walked as an empty string; empty and relative parts are skipped, so
    // "/a::b:/c" keeps "/a" then "/c".
    forEachPart(std::string_view(list ? *list : std::string()), ':', [&folders](std::string_view folder) {
        if (folder.starts_with('/')) folders.emplace_back(folder);
    });
    // The defaults apply only when no absolute folder is left, so a list made only of relative
    // folders behaves as if unset.
    return folders.empty() ? defaults : folders;
}

// One path per folder, in the folders' order, so a list's precedence carries over to the paths
// derived from it.
std::vector<std::string> below(const std::vector<std::string>& folders, std::string_view relative) {
    std::vector<std::string> paths;
    paths.reserve(folders.size());
    for (const std::string& folder : folders) paths.push_back(appendingPathComponent(folder, relative));
    return paths;
}

} // namespace

// home_ is set in the initializer list because the inHome calls in the body read it to build every
// default.
DesktopPlaces::DesktopPlaces(const Variables& variables) : home_(variables.home) {
    configHome_ = absoluteOr(variables.configHome, inHome(".config"));
    dataHome_ = absoluteOr(variables.dataHome, inHome(".local/share"));
    cacheHome_ = absoluteOr(variables.cacheHome, inHome(".cache"));
    stateHome_ = absoluteOr(variables.stateHome, inHome(".local/state"));
    dataDirs_ = absoluteFoldersOr(variables.dataDirs, {"/usr/local/share", "/usr/share"});
    configDirs_ = absoluteFoldersOr(variables.configDirs, {"/etc/xdg"});
}

DesktopPlaces DesktopPlaces::fromEnvironment() {
    return DesktopPlaces(Variables{homeDirectory(), variable("XDG_CONFIG_HOME"), variable("XDG_DATA_HOME"),
                                   variable("XDG_CACHE_HOME"), variable("XDG_STATE_HOME"), variable("XDG_DATA_DIRS"),
                                   variable("XDG_CONFIG_DIRS")});
}

// Trailing slashes are trimmed first, so "/home/u/" with ".config" gives "/home/u/.config"; an
// empty home, or "/" trimmed to empty, gives "/.config".
std::string DesktopPlaces::inHome(std::string_view relative) const {
    std::string path = home_;
    while (!path.empty() && path.back() == '/') path.pop_back();
    path.push_back('/');
    path.append(relative);
    return path;
}

// Built with inHome directly, so the XDG variables never change these four paths.
std::vector<std::string> DesktopPlaces::defaultBaseFolders() const {
    return {inHome(".config"), inHome(".local/share"), inHome(".cache"), inHome(".local/state")};
}

std::vector<std::string> DesktopPlaces::usualUserFolders() const {
    std::vector<std::string> folders;
    for (const char* name : {"Desktop", "Downloads", "Documents", "Music", "Pictures", "Videos", "Templates", "Public"})
        folders.push_back(inHome(name));
    return folders;
}

std::string DesktopPlaces::userApplications() const { return appendingPathComponent(dataHome_, "applications"); }

// The user's own folder comes first, then each data folder's in dataDirs_ order, so earlier
// entries take precedence.
std::vector<std::string> DesktopPlaces::applicationsFolders() const {
    std::vector<std::string> folders{userApplications()};
    for (std::string& folder : below(dataDirs_, "applications")) folders.push_back(std::move(folder));
    return folders;
}

std::string DesktopPlaces::homeTrash() const { return appendingPathComponent(dataHome_, "Trash"); }

std::string DesktopPlaces::userAutostart() const { return appendingPathComponent(configHome_, "autostart"); }

std::vector<std::string> DesktopPlaces::systemAutostart() const { return below(configDirs_, "autostart"); }

std::string DesktopPlaces::userUnits() const { return appendingPathComponent(configHome_, "systemd/user"); }

std::vector<std::string> DesktopPlaces::everyUserUnits() { return {"/etc/systemd/user", "/usr/lib/systemd/user"}; }

std::vector<std::string> DesktopPlaces::systemUnits() { return {"/etc/systemd/system", "/usr/lib/systemd/system"}; }

// The user's installation comes before the system's, and flatpakApplications keeps that order.
std::vector<std::string> DesktopPlaces::flatpakInstallations() const {
    return {appendingPathComponent(dataHome_, "flatpak"), "/var/lib/flatpak"};
}

std::vector<std::string> DesktopPlaces::flatpakApplications() const {
    return below(flatpakInstallations(), "exports/share/applications");
}

std::string DesktopPlaces::snapApplications() { return "/var/lib/snapd/desktop/applications"; }

std::vector<std::string> DesktopPlaces::appPlaces(bool withSystem) const {
    std::vector<std::string> places;
    // An empty home, or one that normalizes to "/", adds no home places, so paths like "/bin" or
    // "/opt" are not listed as the user's; the system places always follow the home ones.
    if (!home_.empty() && normalizedPathOrSelf(home_) != "/")
        for (const char* name : {"Applications", "AppImages", ".local/opt", "opt", ".local/bin", "bin", "snap"})
            places.push_back(appendingPathComponent(home_, name));
    if (withSystem)
        for (const char* system : {"/opt", "/usr/local", "/usr/local/bin", "/snap"}) places.emplace_back(system);
    return places;
}

} // namespace plenwick
