/*
 * Tells an app's kind from lstat, a name, a file's header or a folder's top-level names, never
 * following a link. A listed item is told the same way, by its name and top names alone.
 */
#include "apps/AppKindOf.h"

#include "apps/AppImage.h"
#include "apps/DesktopEntry.h"
#include "apps/LinuxApps.h"
#include "apps/NotAppFolders.h"
#include "base/Descriptor.h"
#include "base/PathNames.h"
#include "base/Utf8.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>

namespace plenwick {
namespace {

bool hasSuffixIgnoringCase(std::string_view name, std::string_view suffix) {
    // The strict size check means ".app" alone is no bundle name; the suffix must be given
    // lowercase.
    return name.size() > suffix.size() && asciiLower(name.substr(name.size() - suffix.size())) == suffix;
}

template <typename Names>
bool holdsDesktopEntry(const Names& names) {
    // A folder with more names than the limit is no app folder, even when it holds an entry.
    return names.size() <= maxAppFolderEntries &&
           std::any_of(names.begin(), names.end(), [](const auto& name) { return isDesktopEntryName(name); });
}

} // namespace

bool isBundleFolderName(std::string_view name) noexcept { return hasSuffixIgnoringCase(name, ".app"); }

bool isAppImageName(std::string_view name) noexcept { return hasSuffixIgnoringCase(name, ".appimage"); }

std::optional<AppKind> appKindAt(const std::string& path) { return appKindAt(path, NotAppFolders()); }

std::optional<AppKind> appKindAt(const std::string& path, const NotAppFolders& notApps) {
    struct stat st {};
    // lstat reports a link as itself, so the S_ISDIR test below rejects it.
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    const std::string name = lastPathComponent(path);
    if (S_ISREG(st.st_mode)) {
        if (isDesktopEntryName(name))
            return installedEntryPath(path) ? std::optional(AppKind::desktopEntry) : std::nullopt;
        if (isAppImageFile(path)) return AppKind::appImage;
        return std::nullopt;
    }
    if (!S_ISDIR(st.st_mode)) return std::nullopt; // a link, a FIFO, a device
    // Checked before the name, so an excluded "Foo.app" is no app either.
    if (notApps.excludes(path)) return std::nullopt;
    if (isBundleFolderName(name)) return AppKind::bundleFolder;
    // O_NOFOLLOW makes this fail if the folder became a link after the lstat.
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
    // Unlike appKindAt, the name needs the listing's bundle flag; the exclusions are read afresh
    // on each call.
    if (item.bundleStyle && isBundleFolderName(name)) return AppKind::bundleFolder;
    if (holdsDesktopEntry(item.topNames) && !NotAppFolders().excludes(item.path)) return AppKind::appFolder;
    return std::nullopt;
}

} // namespace plenwick
