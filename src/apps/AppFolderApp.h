#pragma once
// Reading an app folder (/opt/Foo, ~/Applications/Foo): a folder whose top level holds
// an application entry whose program lies inside it as an executable file. Only its top level is read: a
// bounded listing and a few of its small entries.

#include "apps/AppInfo.h"
#include "apps/DesktopEntry.h"
#include "apps/AppEntryReading.h"

#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace plenwick {

// The entries at an app folder's top read for its own: real folders have one or two.
inline constexpr std::size_t maxAppFolderEntriesRead = 8;
inline constexpr EntryReadBudget appFolderBudget{maxAppFolderEntriesRead, maxAppFolderEntriesRead * maxAppEntrySize};

struct AppFolderEntries {
    std::optional<std::pair<std::string, DesktopEntry>> identity; // its ID and entry
    std::vector<std::string> locations;                           // see locationsOf
};

// The app folder's own entry: the first application entry (by name) whose program
// lies inside it. Every entry at its top is read, each once whatever its names, and
// only within maxAppEntrySize and what `reads` has left, at most
// maxAppFolderEntriesRead of them. Nothing when it is no folder, has more entries
// than an app folder, holds an application entry whose program lies elsewhere (another
// app's) or one that can't be read within those bounds, or is stopped. Callers ask appKindAt first, which
// refuses the folders NotAppFolders excludes.
std::optional<AppFolderEntries> appFolderEntries(const std::string& path, const std::stop_token& stop,
                                                 EntryReads& reads);
// The same with a run of reads of its own.
std::optional<AppFolderEntries> appFolderEntries(const std::string& path, const std::stop_token& stop = {});

// Whether the folder is an app folder.
bool isAppFolder(const std::string& path, std::stop_token stop = {});

std::optional<AppInfo> readAppFolderApp(const std::string& path, std::stop_token stop = {});

// The files an app folder's entry may name as its icon by `icon` (its Icon=), in the
// order to try: a path inside the folder, or inside `installedAt` (where a folder now
// in the Trash was installed) as the same file inside it now; or a name of a file at
// its top, bare, ".png" or ".svg". None for any other value.
std::vector<std::string> appFolderIconFiles(const std::string& folder, const std::string& icon,
                                            const std::optional<std::string>& installedAt = std::nullopt);

} // namespace plenwick
