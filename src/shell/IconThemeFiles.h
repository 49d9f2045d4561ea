#pragma once
// Where a theme icon named by an app's entry would be read from. Qt's theme lookup
// reads the icon folders in the home folder and elsewhere as readily as the system's;
// a file there is anybody's (an app writes its icon into ~/.local/share/icons), so it
// is decoded by the icon decoder, and only a name found in none of those folders is
// left to the theme, which then finds it under /usr.

#include <string>
#include <vector>

namespace plenwick {

// The folders the icon theme is looked up in: Qt's theme search folders, then its
// folders of icons outside any theme. GUI thread.
std::vector<std::string> iconSearchFolders();

// Largest index.theme read, folders a theme lists looked at, themes in one folder.
inline constexpr std::size_t maxIconThemeIndexSize = 256 * 1024;
inline constexpr std::size_t maxIconThemeFolders = 1024;
inline constexpr std::size_t maxIconThemesPerFolder = 256;

// What the search folders outside /usr hold for the icon `name`.
struct ThemeIconFiles {
    // The files the theme could draw `name` from: drawings first, then images by the
    // size their folder names, largest first.
    std::vector<std::string> files;
    // A search ran past a limit above: whether such a file exists is not known.
    bool unknown = false;
};

// The files named `name` (.png, .svg or .xpm) that the theme lookup could take from
// `folders` outside /usr: at a folder's top, and in each theme folder there, in the
// folders its index.theme (or the same theme's index.theme in another search folder,
// as the lookup takes it) lists. A name that isn't a bare file name has none. Any thread.
ThemeIconFiles themeIconFilesOutsideSystem(const std::string& name, const std::vector<std::string>& folders);

} // namespace plenwick
