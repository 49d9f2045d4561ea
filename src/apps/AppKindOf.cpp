#include "apps/AppKindOf.h"

#include "apps/AppImage.h"
#include "apps/DesktopEntry.h"
#include "apps/LinuxApps.h"
#include "base/Descriptor.h"
#include "base/HomeDirectory.h"
#include "base/PathNames.h"
#include "base/RegularFile.h"
#include "base/TextLines.h"
#include "base/Utf8.h"

#include <algorithm>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>

namespace plenwick {
namespace {

bool hasSuffixIgnoringCase(std::string_view name, std::string_view suffix) {
    return name.size() > suffix.size() && asciiLower(name.substr(name.size() - suffix.size())) == suffix;
}

// The desktop folder xdg-user-dirs names ("$HOME/…" or absolute), else ~/Desktop.
std::string desktopFolder(const std::string& home) {
    constexpr std::string_view key = "XDG_DESKTOP_DIR=";
    const std::optional<std::string> dirs =
        readRegularFile(appendingPathComponent(xdgConfigHome(), "user-dirs.dirs"), 64 * 1024);
    std::string folder = appendingPathComponent(home, "Desktop");
    forEachPart(dirs ? std::string_view(*dirs) : std::string_view(), '\n', [&](std::string_view line) {
        line = trimmedBlanks(lineContent(line));
        if (!line.starts_with(key)) return true;
        std::string_view value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (value.starts_with("$HOME/")) folder = appendingPathComponent(home, value.substr(6));
        else if (value.starts_with("/")) folder = std::string(value);
        return false;
    });
    return folder;
}

// Each $XDG_CONFIG_DIRS' autostart folder (/etc/xdg/autostart without it), and the user's.
std::vector<std::string> autostartFolders() {
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::vector<std::string> folders{appendingPathComponent(xdgConfigHome(), "autostart")};
    forEachPart(dirs && *dirs ? dirs : "/etc/xdg", ':', [&](std::string_view folder) {
        if (folder.starts_with("/")) folders.push_back(appendingPathComponent(folder, "autostart"));
    });
    return folders;
}

// Folders that hold desktop entries without being an app: the home folder and those
// above it, the desktop folder (its launchers), the autostart folders, and the
// folders of installed entries with their subfolders.
bool mayHoldAppFolder(const std::string& path) {
    const std::string normalized = normalizedPathOrSelf(path);
    const std::string home = homeDirectory();
    if (isAtOrInsideFolder(normalizedPathOrSelf(home), normalized)) return false;
    std::vector<std::string> others = autostartFolders();
    others.push_back(desktopFolder(home));
    if (std::any_of(others.begin(), others.end(),
                    [&](const std::string& folder) { return normalizedPathOrSelf(folder) == normalized; }))
        return false;
    const std::vector<std::string> folders = applicationsFolders();
    return std::none_of(folders.begin(), folders.end(), [&](const std::string& folder) {
        return isAtOrInsideFolder(normalized, normalizedPathOrSelf(folder));
    });
}

template <typename Names>
bool holdsDesktopEntry(const Names& names) {
    return names.size() <= maxAppFolderEntries &&
           std::any_of(names.begin(), names.end(), [](const auto& name) { return isDesktopEntryName(name); });
}

} // namespace

bool isBundleFolderName(std::string_view name) noexcept { return hasSuffixIgnoringCase(name, ".app"); }

bool isAppImageName(std::string_view name) noexcept { return hasSuffixIgnoringCase(name, ".appimage"); }

std::optional<AppKind> appKindAt(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    const std::string name = lastPathComponent(path);
    if (S_ISREG(st.st_mode)) {
        if (isDesktopEntryName(name))
            return installedEntryPath(path) ? std::optional(AppKind::desktopEntry) : std::nullopt;
        if (isAppImageFile(path)) return AppKind::appImage;
        return std::nullopt;
    }
    if (!S_ISDIR(st.st_mode)) return std::nullopt; // a link, a FIFO, a device
    if (isBundleFolderName(name)) return AppKind::bundleFolder;
    if (!mayHoldAppFolder(path)) return std::nullopt;
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return std::nullopt;
    const std::optional<std::vector<std::string>> names = namesIn(fd.get(), maxAppFolderEntries, {});
    if (names && holdsDesktopEntry(*names)) return AppKind::appFolder;
    return std::nullopt;
}

std::optional<AppKind> appKindOfListed(const ListedItem& item) {
    const std::string name = lastPathComponent(item.path);
    if (!item.folder) {
        if (isDesktopEntryName(name))
            return installedEntryPath(item.path) ? std::optional(AppKind::desktopEntry) : std::nullopt;
        if (isAppImageName(name)) return AppKind::appImage;
        return std::nullopt;
    }
    if (item.bundleStyle && isBundleFolderName(name)) return AppKind::bundleFolder;
    if (holdsDesktopEntry(item.topNames) && mayHoldAppFolder(item.path)) return AppKind::appFolder;
    return std::nullopt;
}

} // namespace plenwick
