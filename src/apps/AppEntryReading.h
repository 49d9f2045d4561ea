#pragma once
// What the Linux kinds of app (see AppInfo.h) share: reading the desktop entries that
// name them within a budget, the program an entry runs, who manages a path, the
// folders of installed entries and the IDs found there. Nothing here follows a final
// link.

#include "apps/AppInfo.h"
#include "apps/DesktopEntry.h"

#include <cstddef>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace plenwick {

// An app folder's top level is small; one with more entries is no app folder.
inline constexpr std::size_t maxAppFolderEntries = 256;

// A run of entry reads: the files read already, by device and inode (a hard link to
// one costs nothing more), and what the run may still read.
struct EntryReads {
    explicit EntryReads(EntryReadBudget budget) : budget(budget) {}
    EntryReadBudget budget;
    std::set<std::pair<dev_t, ino_t>> files;
};

// The names in an open folder, sorted, at most `max` of them; nothing when it holds
// more or can't be listed. `fd` stays open.
std::optional<std::vector<std::string>> namesIn(int fd, std::size_t max, const std::stop_token& stop);

// The entry named `name` in the open folder: a regular file of at most `maxSize`
// bytes and what the run's budget has left, not reached through a link, and not
// among the files the run read already (which it joins). Nothing once the budget is
// spent.
std::optional<DesktopEntry> readEntryAt(int folder, const std::string& name, std::size_t maxSize, EntryReads& reads);

// Where the item at `path` lives: its own path, and for an item in the home Trash the
// path it was trashed from too.
std::vector<std::string> locationsOf(const std::string& path);

// The Exec arguments from the program on: an "env" and its assignments and options
// dropped.
std::vector<std::string> programArguments(std::string_view exec);

// The app described by its identity entry; `url` is the app's path.
AppInfo appFromEntry(const std::string& url, AppKind kind, const std::string& id, const DesktopEntry& entry);
// Adds an ID the app also goes by (not its own, each once).
void addRelated(AppInfo& app, const std::string& id);
// Adds the entry's theme icon, when it names one fit to match files by, each once.
void addIcon(AppInfo& app, const std::string& icon);
// Adds the window class the entry names, when it names one thing.
void addWindowClass(AppInfo& app, const DesktopEntry& entry);

// Adds the IDs and icon names of the entries in $XDG_DATA_HOME/applications (and its
// subfolders) whose program is the app at one of `locations` (an AppImage) or lies
// inside it (a folder). Each entry is read within an app entry's size cap, all of
// them within one folder pass's budget.
void addHomeEntriesRunning(AppInfo& app, const std::vector<std::string>& locations, bool folder,
                           const std::stop_token& stop);

// Who manages what lies at the path: Flatpak's and Snap's folders, else the package
// manager's (/usr but /usr/local, /bin, /sbin), else the user.
AppManager managerOfPath(std::string_view path);

// The program an Exec line runs: its first argument past an "env" and its variable
// assignments; a bare name is looked up on $PATH (empty when not found there).
std::string execProgram(std::string_view exec);

// The folders whose desktop entries are installed apps: $XDG_DATA_HOME/applications,
// then each $XDG_DATA_DIRS folder's "applications".
std::vector<std::string> applicationsFolders();

// The desktop file ID of the entry at `path`, by the first applications folder it lies
// in (its file name when none), without ".desktop".
std::string desktopEntryID(const std::string& path);

// Where the desktop entry at `path` is installed: where it lies or, in the home Trash,
// where it was trashed from (the Trash renames an item whose name is taken there, and its
// folder no longer says the ID's prefix). None unless that lies in a folder of
// installed entries: a launcher on the desktop or a downloaded entry is no app.
std::optional<std::string> installedEntryPath(const std::string& path);

} // namespace plenwick
