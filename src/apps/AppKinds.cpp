#include "apps/AppKinds.h"

#include "apps/AppFolderApp.h"
#include "apps/AppImage.h"
#include "apps/AppImageApp.h"
#include "apps/BundleApp.h"
#include "apps/DesktopEntry.h"
#include "apps/DesktopEntryApp.h"
#include "apps/FolderListing.h"
#include "apps/NotAppFolders.h"
#include "base/Descriptor.h"
#include "base/HomeDirectory.h"
#include "base/PathNames.h"
#include "base/Utf8.h"

#include <algorithm>
#include <array>

#include <fcntl.h>
#include <sys/stat.h>

namespace plenwick {
namespace {

bool hasSuffixIgnoringCase(std::string_view name, std::string_view suffix) {
    return name.size() > suffix.size() && asciiLower(name.substr(name.size() - suffix.size())) == suffix;
}

std::optional<std::string> iconOf(const std::optional<DesktopEntry>& entry) {
    if (!entry || entry->icon.empty()) return std::nullopt;
    return entry->icon;
}

// The folders above a program looked at for the app holding it, and what reading
// their entries may cost in all.
constexpr std::size_t maxContainingLevels = 16;
constexpr EntryReadBudget containingBudget{32, 2 * 1024 * 1024};

struct ContainingApp {
    std::string path;
    AppKind kind;
};

// The kind test, asking `excluded` only of a folder that looks like an app: the
// folders that are never one are gathered (a settings file read, a few dozen paths
// resolved) only then.
template <typename Excluded>
std::optional<AppKind> kindAt(const std::string& path, const Excluded& excluded) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    const bool folder = S_ISDIR(st.st_mode);
    if (!folder && !S_ISREG(st.st_mode)) return std::nullopt; // a link, a FIFO, a device
    const std::string name = lastPathComponent(path);
    for (const AppKindRow& row : appKinds()) {
        if (row.folder != folder || !row.isAt(path, name)) continue;
        if (folder && excluded(path)) return std::nullopt;
        return row.kind;
    }
    return std::nullopt;
}

// The app a program is or lies in, and its kind.
std::optional<ContainingApp> containingApp(const std::string& programPath, const std::stop_token& stop) {
    if (programPath.empty() || programPath.front() != '/') return std::nullopt;
    const std::string program = normalizedPathOrSelf(programPath);
    const std::string home = normalizedPathOrSelf(homeDirectory());
    // One budget for the whole walk: folders full of entries built to cost, one above
    // the other, are read only so far.
    EntryReads reads(containingBudget);
    // Gathered once for the walk, and only when a folder on the way looks like an app.
    std::optional<NotAppFolders> notApps;
    const auto excluded = [&notApps](const std::string& folder) {
        if (!notApps) notApps.emplace();
        return notApps->excludes(folder);
    };
    // The kind every caller asks; then the app is read to confirm it.
    auto holds = [&](const std::string& path) -> std::optional<ContainingApp> {
        const std::optional<AppKind> kind = kindAt(path, excluded);
        if (!kind) return std::nullopt;
        const AppKindRow& row = appKindRow(*kind);
        if (!row.holdsPrograms || !row.holdsPrograms(path, stop, reads)) return std::nullopt;
        return ContainingApp{path, *kind};
    };
    if (std::optional<ContainingApp> itself = holds(program)) return itself;
    std::size_t levels = 0;
    for (std::string folder = parentPath(program); folder != "/" && parentPath(folder) != "/";
         folder = parentPath(folder)) {
        if (folder == home || levels++ == maxContainingLevels || reads.budget.spent() || stop.stop_requested()) break;
        if (std::optional<ContainingApp> app = holds(folder)) return app;
    }
    return std::nullopt;
}

// The app a desktop entry's program is or lies in, read by its kind.
std::optional<AppInfo> readAppHolding(const std::string& program, const std::stop_token& stop) {
    const std::optional<ContainingApp> app = containingApp(program, stop);
    if (!app) return std::nullopt;
    return appKindRow(app->kind).read(app->path, stop);
}

// Rows in the order the cheap test asks them.
constexpr std::array<AppKindRow, 4> kindRows{{
    {
        AppKind::desktopEntry,
        false,
        [](const std::string& path, std::string_view name) {
            return isDesktopEntryName(name) && installedEntryPath(path).has_value();
        },
        [](const ListedItem& item, std::string_view name) {
            return isDesktopEntryName(name) && installedEntryPath(item.path).has_value();
        },
        [](const std::string& path, std::stop_token stop) { return readDesktopEntryApp(path, stop, readAppHolding); },
        [](const std::string& path, std::stop_token) { return iconOf(readDesktopEntryFile(path)); },
        nullptr,
        nullptr,
        AppRuns::entryProgram,
        AppPictureHeld::byEntry,
        true,
        nullptr,
    },
    {
        AppKind::appImage,
        false,
        // Named as one and with its header: a listing, which has only the name, then
        // takes for an AppImage nothing the disk doesn't (and what isn't one fails to read).
        [](const std::string& path, std::string_view name) { return isAppImageName(name) && isAppImageFile(path); },
        [](const ListedItem&, std::string_view name) { return isAppImageName(name); },
        readAppImageApp,
        [](const std::string& path, std::stop_token stop) -> std::optional<std::string> {
            std::optional<AppImageContents> contents = readAppImage(path, stop);
            return contents ? iconOf(std::move(contents->entry)) : std::nullopt;
        },
        // The program is the AppImage itself.
        [](const std::string&, const std::stop_token&, EntryReads&) { return true; },
        appImageLooksWhole,
        AppRuns::fromItselfOrImageVariable,
        AppPictureHeld::inImage,
        false,
        [](const std::string& path, const std::stop_token& stop,
           EntryReads&) -> std::optional<std::pair<std::string, std::string>> {
            std::optional<AppImageContents> contents = readAppImage(path, stop);
            if (!contents) return std::nullopt;
            return std::pair{std::string(withoutDesktopEntrySuffix(contents->fileName)), std::move(contents->entry.icon)};
        },
    },
    {
        AppKind::bundleFolder,
        true,
        [](const std::string&, std::string_view name) { return isBundleFolderName(name); },
        [](const ListedItem& item, std::string_view name) { return item.bundleStyle && isBundleFolderName(name); },
        readBundleApp,
        [](const std::string&, std::stop_token) -> std::optional<std::string> { return std::nullopt; },
        [](const std::string& path, const std::stop_token&, EntryReads&) { return readInfoPlist(path).has_value(); },
        nullptr,
        AppRuns::byIdentifier,
        AppPictureHeld::byBundle,
        false,
        nullptr,
    },
    {
        AppKind::appFolder,
        true,
        [](const std::string& path, std::string_view name) {
            if (isBundleFolderName(name)) return false;
            Descriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!fd) return false;
            const std::optional<std::vector<std::string>> names = namesIn(fd.get(), maxAppFolderEntries, {});
            // The app alone: a folder holding another app as well is none.
            return names && holdsDesktopEntry(*names) && !holdsAnApp(*names, subfoldersIn(fd.get(), *names));
        },
        [](const ListedItem& item, std::string_view name) {
            return !isBundleFolderName(name) && holdsDesktopEntry(item.topNames) &&
                   !holdsAnApp(item.topNames, item.subfolders) &&
                   !NotAppFolders().excludes(item.path);
        },
        readAppFolderApp,
        [](const std::string& path, std::stop_token stop) -> std::optional<std::string> {
            std::optional<AppFolderEntries> entries = appFolderEntries(path, stop);
            return entries ? iconOf(std::move(entries->identity->second)) : std::nullopt;
        },
        [](const std::string& path, const std::stop_token& stop, EntryReads& reads) {
            return appFolderEntries(path, stop, reads).has_value();
        },
        [](const std::string& path) { return isAppFolder(path); },
        AppRuns::fromItself,
        AppPictureHeld::inFolder,
        false,
        [](const std::string& path, const std::stop_token& stop,
           EntryReads& reads) -> std::optional<std::pair<std::string, std::string>> {
            std::optional<AppFolderEntries> entries = appFolderEntries(path, stop, reads);
            if (!entries) return std::nullopt;
            return std::pair{entries->identity->first, std::move(entries->identity->second.icon)};
        },
    },
}};

} // namespace

std::span<const AppKindRow> appKinds() noexcept { return kindRows; }

const AppKindRow& appKindRow(AppKind kind) noexcept {
    return *std::find_if(kindRows.begin(), kindRows.end(), [kind](const AppKindRow& row) { return row.kind == kind; });
}

bool isBundleFolderName(std::string_view name) noexcept { return hasSuffixIgnoringCase(name, ".app"); }

bool isAppImageName(std::string_view name) noexcept { return hasSuffixIgnoringCase(name, ".appimage"); }


std::optional<AppKind> appKindAt(const std::string& path) {
    return kindAt(path, [](const std::string& folder) { return NotAppFolders().excludes(folder); });
}

std::optional<AppKind> appKindAt(const std::string& path, const NotAppFolders& notApps) {
    return kindAt(path, [&notApps](const std::string& folder) { return notApps.excludes(folder); });
}

std::optional<AppKind> appKindOfListed(const ListedItem& item) {
    const std::string name = lastPathComponent(item.path);
    for (const AppKindRow& row : kindRows)
        if (row.folder == item.folder && row.isListed(item, name)) return row.kind;
    return std::nullopt;
}

bool appLooksWhole(AppKind kind, const std::string& path) {
    const AppKindRow& row = appKindRow(kind);
    return !row.looksWhole || row.looksWhole(path);
}

std::optional<AppInfo> readApp(const std::string& path, std::stop_token stop) {
    const std::optional<AppKind> kind = appKindAt(path);
    if (!kind || stop.stop_requested()) return std::nullopt;
    return appKindRow(*kind).read(path, stop);
}

std::optional<std::string> appEntryIcon(const std::string& path, std::stop_token stop) {
    const std::optional<AppKind> kind = appKindAt(path);
    if (!kind) return std::nullopt;
    return appKindRow(*kind).entryIcon(path, stop);
}

std::optional<std::string> appContaining(const std::string& programPath, std::stop_token stop) {
    std::optional<ContainingApp> app = containingApp(programPath, stop);
    if (!app) return std::nullopt;
    return std::move(app->path);
}

} // namespace plenwick
