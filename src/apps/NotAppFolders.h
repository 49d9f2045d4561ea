#pragma once
// The folders that are never an app folder however their top level looks, nor is any
// folder that holds one of them: the home folder, the user's folders (Desktop,
// Downloads, …), the XDG base folders, the folders the leftover search looks in, the
// folders of installed entries, the Trash and the places users keep apps
// (AppPlaces.h). A downloaded entry lying beside its
// program in one of them makes the entry an app, never the whole folder. A folder
// inside a folder of installed entries is none either: those hold entries, not apps.

#include <string>
#include <vector>

namespace plenwick {

class DesktopPlaces;

// Largest user-dirs.dirs read; a larger one counts as none (the default folders stay).
inline constexpr std::size_t maxUserDirsSize = 16 * 1024;

class NotAppFolders {
public:
    // The folders under the current HOME and XDG variables, and $XDG_CONFIG_HOME's
    // user-dirs.dirs.
    NotAppFolders();
    // The same from the given places.
    explicit NotAppFolders(const DesktopPlaces& places);

    // Whether the folder at `path` (absolute) is one of them, holds one, or lies in a
    // folder of installed entries; by its path and by the path its links lead to.
    bool excludes(const std::string& path) const;

    const std::vector<std::string>& folders() const noexcept { return folders_; }

private:
    bool excludesPath(const std::string& normalized) const;

    std::vector<std::string> folders_;     // normalised, and where their links lead
    std::vector<std::string> menuFolders_; // the same for the folders of installed entries
};

// The user's folders that user-dirs.dirs names (its XDG_*_DIR lines: "$HOME/…" or an
// absolute path), as absolute paths under `home`.
std::vector<std::string> userDirsIn(const std::string& text, const std::string& home);

} // namespace plenwick
