#pragma once
// The desktop's places, written once: the home folder, the XDG base folders and their
// lists, and the folders the rest of the program derives from them (the menu folders,
// the home Trash, the autostart and unit folders, Flatpak's, the places users keep
// apps, the user's folders by their usual names). Made from the environment, or from
// given values in tests; the same rules apply to both.

#include <optional>
#include <string>
#include <vector>

namespace plenwick {

class DesktopPlaces {
public:
    // The values the places are made from, as the environment gives them: unset is
    // none. A base folder's value counts only when absolute, a list keeps only its
    // absolute folders; otherwise the default stands.
    struct Variables {
        std::string home; // may end in "/"; empty when unknown
        std::optional<std::string> configHome, dataHome, cacheHome, stateHome; // XDG_*_HOME
        std::optional<std::string> dataDirs, configDirs;                       // XDG_DATA_DIRS, XDG_CONFIG_DIRS
    };

    explicit DesktopPlaces(const Variables& variables);
    // HOME (else the password database's entry) and the XDG variables, read now.
    static DesktopPlaces fromEnvironment();

    // "<home>/<relative>" ("/<relative>" for an empty home).
    std::string inHome(std::string_view relative) const;

    const std::string& home() const noexcept { return home_; }
    const std::string& configHome() const noexcept { return configHome_; } // else ~/.config
    const std::string& dataHome() const noexcept { return dataHome_; }     // else ~/.local/share
    const std::string& cacheHome() const noexcept { return cacheHome_; }   // else ~/.cache
    const std::string& stateHome() const noexcept { return stateHome_; }   // else ~/.local/state
    // In order; else /usr/local/share and /usr/share.
    const std::vector<std::string>& dataDirs() const noexcept { return dataDirs_; }
    // In order; else /etc/xdg.
    const std::vector<std::string>& configDirs() const noexcept { return configDirs_; }

    // The base folders where they lie by default below the home folder, whatever the
    // variables say: ~/.config, ~/.local/share, ~/.cache, ~/.local/state.
    std::vector<std::string> defaultBaseFolders() const;
    // The user's folders by their usual names: ~/Desktop, ~/Downloads, …
    std::vector<std::string> usualUserFolders() const;

    // The user's menu folder ($XDG_DATA_HOME/applications), then each of the data
    // folders'.
    std::string userApplications() const;
    std::vector<std::string> applicationsFolders() const;
    // $XDG_DATA_HOME/Trash.
    std::string homeTrash() const;

    // $XDG_CONFIG_HOME/autostart, and each $XDG_CONFIG_DIRS/autostart.
    std::string userAutostart() const;
    std::vector<std::string> systemAutostart() const;
    // The user's own units ($XDG_CONFIG_HOME/systemd/user), those every user gets,
    // and the system manager's, in precedence order.
    std::string userUnits() const;
    static std::vector<std::string> everyUserUnits();
    static std::vector<std::string> systemUnits();

    // Flatpak's installations (the user's, the system's) and where they export entries.
    std::vector<std::string> flatpakInstallations() const;
    std::vector<std::string> flatpakApplications() const;
    // Where Snap exports its apps' entries.
    static std::string snapApplications();

    // The places users keep apps in (see apps/AppPlaces.h): below the home folder
    // (none for an empty home or "/"), then, `withSystem`, the system's.
    std::vector<std::string> appPlaces(bool withSystem) const;

private:
    std::string home_, configHome_, dataHome_, cacheHome_, stateHome_;
    std::vector<std::string> dataDirs_, configDirs_;
};

} // namespace plenwick
