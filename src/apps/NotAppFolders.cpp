/*
 * Builds the set of folders that can never be app folders, then tests paths against it. The
 * constructor collects the home folder, the user's folders (including those user-dirs.dirs names,
 * parsed by userDirsIn), the XDG base folders, autostart, unit and icon folders, the Trash
 * folders, data dirs, app places and applications folders. It stores each one normalised and,
 * through addResolved, also where its links lead. excludes checks a path and then its resolved
 * form through excludesPath, which looks for listed folders the path holds, applications folders
 * it lies inside, and Trash names.
 */
#include "apps/NotAppFolders.h"

#include "base/DesktopPlaces.h"
#include "base/PathNames.h"
#include "base/RegularFile.h"
#include "base/TextLines.h"
#include "platform/TrashFolders.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace plenwick {
namespace {

// Lines of user-dirs.dirs looked at; the file has a dozen.
constexpr std::size_t maxUserDirsLines = 256;

// The folder and its files/ and info/: their parents hold them.
void addTrash(std::vector<std::string>& folders, const std::string& trash) {
    // Only the two subfolders are listed; the Trash folder and its parents are excluded because
    // they hold them.
    folders.push_back(appendingPathComponent(trash, "files"));
    folders.push_back(appendingPathComponent(trash, "info"));
}

// A quoted value of user-dirs.dirs without its quotes and escapes; none when malformed.
std::optional<std::string> unquoted(std::string_view value) {
    // Both quotes are required, so a lone `"` fails here; `"$HOME/Music"` becomes `$HOME/Music`.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
    value = value.substr(1, value.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash is dropped and the next character is kept as is, even a quote; a backslash
        // at the end stays. An unescaped inner quote makes the value malformed.
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        else if (value[i] == '"') return std::nullopt;
        out += value[i];
    }
    return out;
}

// `path` normalised, and also where its links lead when that differs.
void addResolved(std::vector<std::string>& into, const std::string& path) {
    // Empty or relative paths are skipped, so an unset place adds nothing.
    if (path.empty() || path.front() != '/') return;
    into.push_back(normalizedPathOrSelf(path));
    // When realpath fails, for example for a missing folder, only the normalised form is kept. The
    // resolved form is added only when it differs, which avoids a duplicate.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        if (into.back() != real) into.emplace_back(real);
        std::free(real);
    }
}

} // namespace

std::vector<std::string> userDirsIn(const std::string& text, const std::string& home) {
    std::vector<std::string> folders;
    std::size_t lines = 0;
    forEachPart(text, '\n', [&](std::string_view part) {
        // Returning false ends the walk after 256 lines; returning true moves on to the next line.
        if (++lines > maxUserDirsLines) return false;
        std::string_view line = lineContent(part);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        const auto equals = line.find('=');
        // Only keys of the form XDG_…_DIR with an `=` count, as in `XDG_MUSIC_DIR="$HOME/Music"`;
        // comments and other lines are skipped.
        if (!line.starts_with("XDG_") || equals == std::string_view::npos || !line.substr(0, equals).ends_with("_DIR"))
            return true;
        const std::optional<std::string> value = unquoted(line.substr(equals + 1));
        if (!value) return true;
        // Values using other variables, or relative values, are dropped.
        if (*value == "$HOME") folders.push_back(home);
        else if (value->starts_with("$HOME/")) folders.push_back(appendingPathComponent(home, value->substr(6)));
        else if (value->starts_with('/')) folders.push_back(*value);
        return true;
    });
    return folders;
}

NotAppFolders::NotAppFolders() : NotAppFolders(DesktopPlaces::fromEnvironment()) {}

NotAppFolders::NotAppFolders(const DesktopPlaces& places) {
    const std::string& home = places.home();
    std::vector<std::string> folders;
    // Without a home, the home-based folders are skipped. The base folders below are still added,
    // and empty ones fall away in addResolved.
    if (!home.empty()) {
        folders.push_back(home);
        // The user's folders by their usual names, and as user-dirs.dirs names them.
        for (std::string& folder : places.usualUserFolders()) folders.push_back(std::move(folder));
        if (const auto text = readRegularFile(appendingPathComponent(places.configHome(), "user-dirs.dirs"), maxUserDirsSize))
            for (std::string& folder : userDirsIn(*text, home)) folders.push_back(std::move(folder));
        // The base folders by their defaults, whatever the variables say.
        for (std::string& base : places.defaultBaseFolders()) folders.push_back(std::move(base));
        // Places the leftover search looks in below the home folder.
        folders.push_back(places.inHome(".var/app"));
        addTrash(folders, places.inHome(".local/share/Trash"));
    }
    for (const std::string& base : {places.configHome(), places.dataHome(), places.cacheHome(), places.stateHome()})
        folders.push_back(base);
    folders.push_back(places.userAutostart());
    folders.push_back(places.userUnits());
    folders.push_back(appendingPathComponent(places.dataHome(), "icons/hicolor"));
    addTrash(folders, places.homeTrash());
    for (std::string& system : places.systemAutostart()) folders.push_back(std::move(system));
    for (const char* system : {"/etc/xdg/autostart", "/etc/systemd/system", "/etc/systemd/user"}) folders.push_back(system);
    for (const std::string& shared : places.dataDirs()) folders.push_back(shared);
    for (std::string& place : places.appPlaces(true)) folders.push_back(std::move(place));
    for (const std::string& menu : places.applicationsFolders()) {
        folders.push_back(menu);
        // Applications folders go into both lists: folders_ excludes the folders holding them, and
        // menuFolders_ excludes the folders inside them.
        addResolved(menuFolders_, menu);
    }
    for (const std::string& folder : folders) addResolved(folders_, folder);
}

bool NotAppFolders::excludesPath(const std::string& normalized) const {
    const auto holds = [&](const std::string& folder) { return isAtOrInsideFolder(folder, normalized); };
    const auto inside = [&](const std::string& folder) { return isInsideFolder(normalized, folder); };
    if (std::any_of(folders_.begin(), folders_.end(), holds)) return true;
    if (std::any_of(menuFolders_.begin(), menuFolders_.end(), inside)) return true;
    // A mount's Trash, its files/ and info/ (".Trash-1000/files", ".Trash/1000/info").
    const std::string parent = parentPath(normalized);
    // For ".Trash/1000/files", the grandparent of the path is ".Trash"; ".Trash-1000/files"
    // matches through its parent's name.
    return isMountTrashName(lastPathComponent(normalized)) || isMountTrashName(lastPathComponent(parent)) ||
           lastPathComponent(parentPath(parent)) == ".Trash";
}

bool NotAppFolders::excludes(const std::string& path) const {
    // A path that is empty or relative is excluded outright.
    if (path.empty() || path.front() != '/') return true;
    const std::string normalized = normalizedPathOrSelf(path);
    if (excludesPath(normalized)) return true;
    char* real = ::realpath(normalized.c_str(), nullptr);
    // If the path cannot be resolved, only the normalised check counts.
    if (!real) return false;
    const std::string resolved = real;
    std::free(real);
    // The second check runs only when links change the path.
    return resolved != normalized && excludesPath(resolved);
}

} // namespace plenwick
