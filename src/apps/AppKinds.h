#pragma once
// The kinds of app (see AppInfo.h), one row each in `appKinds`: how a path is told to
// be one, how the app is read, the icon its own entry names, how it is found from a
// program inside it, whether it looks whole, how its running instances are told,
// where its picture is, whether it starts a program lying apart from it and how it
// is read where users keep apps. Every question asked by kind goes through that table, so a
// kind is added or changed in one place.
//
// What kind of app a path is (appKindAt) is told cheaply enough for any caller to ask,
// the GUI thread included: by a name, a file's first bytes or a folder's top-level
// names (at most maxAppFolderEntries of them). Never through a link, never by reading
// an entry or decompressing anything. Whether the app reads as one is its reader's to
// say; readApp reads exactly what appKindAt takes for an app, by the kind it says.
// - a regular file named "*.desktop" in a folder of installed entries (or trashed
//   from one): a desktop entry;
// - a regular file named "*.AppImage" (in any case) with an AppImage's header: an
//   AppImage; a listing, which has only the name, asks the name alone;
// - a folder named "*.app": a bundle-style folder, read by its Contents/Info.plist;
// - another folder whose top level holds a desktop entry and that app alone: no
//   "*.AppImage", no bundle-style folder or folder holding a desktop entry at its top,
//   and at most maxAppFolderSubfolders folders: an app folder.
// A folder NotAppFolders excludes (the home, the user's and the XDG folders, the menu
// folders, the Trash, the places users keep apps, and those holding them) is none of
// these.

#include "apps/AppInfo.h"
#include "apps/AppEntryReading.h"

#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plenwick {

class NotAppFolders;

// The most folders an app folder's top level holds; each is looked into for another app.
inline constexpr std::size_t maxAppFolderSubfolders = 32;

// An item known from a listing alone (a scanned tree), where a file's bytes are not at
// hand. `topNames` are a folder's names, ignored for a file; `bundleStyle` says that
// the listing took the folder for a bundle; `subfolders` are the folders among
// `topNames`, each with its own top-level names (one past maxAppFolderSubfolders is
// enough).
struct ListedItem {
    std::string path;
    bool folder = false;
    bool bundleStyle = false;
    std::vector<std::string_view> topNames;
    std::vector<std::pair<std::string_view, std::vector<std::string_view>>> subfolders{};
};

// How the running instances of an app are told.
enum class AppRuns {
    fromItself,                // a process whose executable lies inside the app
    fromItselfOrImageVariable, // that, or the app itself, or named by the process's APPIMAGE
    entryProgram,              // a process running the program the app's entry starts
    byIdentifier,              // by the app's identifier
};

// Where an app's picture is: inside its image (decoded from there), among its
// folder's files, where its entry's Icon names it (a file or a theme icon), or as a
// bundle-style folder's Info.plist names it.
enum class AppPictureHeld { inImage, inFolder, byEntry, byBundle };

struct AppKindRow {
    AppKind kind;
    // What lies at the app's path: a folder, else a regular file.
    bool folder;
    // The cheap test of a regular file or a folder (as `folder` says) not excluded, by
    // its path and its name.
    bool (*isAt)(const std::string& path, std::string_view name);
    // The same test from a listing alone: an AppImage by its name, "*.AppImage" in any case.
    bool (*isListed)(const ListedItem& item, std::string_view name);
    // The app, read by this kind's reader; nothing when it does not read as one, or
    // when stopped.
    std::optional<AppInfo> (*read)(const std::string& path, std::stop_token stop);
    // The Icon its own identity entry names: a theme icon's name or an absolute path.
    std::optional<std::string> (*entryIcon)(const std::string& path, std::stop_token stop);
    // Whether a program at `path`, or below it, is part of the app there that the
    // cheap test took for this kind, confirmed within the walk's reads (see
    // appContaining); null when a program never is.
    bool (*holdsPrograms)(const std::string& path, const std::stop_token& stop, EntryReads& reads);
    // Whether what the cheap test took for this kind is whole enough to be chosen: an
    // AppImage's image all there, an app folder's own entry found; null when every one is.
    bool (*looksWhole)(const std::string& path);
    AppRuns runs;
    AppPictureHeld picture;
    // The app is a menu entry that starts a program lying apart from it: that program
    // is the app's, and the entry is installed wherever it lies (only a folder of
    // installed entries holds one).
    bool startsProgramApart;
    // For the kinds users keep in their places of apps: the desktop file ID and the
    // Icon= of the app's identity entry, a folder's entries read within `reads`;
    // nothing when it reads as no app. Null for the kinds kept elsewhere.
    std::optional<std::pair<std::string, std::string>> (*keptIdentity)(const std::string& path,
                                                                       const std::stop_token& stop, EntryReads& reads);
};

// One row per kind.
std::span<const AppKindRow> appKinds() noexcept;
const AppKindRow& appKindRow(AppKind kind) noexcept;

std::optional<AppKind> appKindAt(const std::string& path);
// The same with the excluded folders read once for several questions.
std::optional<AppKind> appKindAt(const std::string& path, const NotAppFolders& notApps);
// The same rules for a listed item.
std::optional<AppKind> appKindOfListed(const ListedItem& item);

// The names by which the rules above go.
bool isBundleFolderName(std::string_view name) noexcept; // "*.app" in any case
bool isAppImageName(std::string_view name) noexcept;     // "*.AppImage" in any case

// Whether the app of this kind at `path` is whole enough to be chosen (see AppKindRow).
bool appLooksWhole(AppKind kind, const std::string& path);

// Reads the app at `path` by the reader of the kind appKindAt says. A link is never
// followed. Nothing when it is no app or can't be read, or when `stop` is requested.
std::optional<AppInfo> readApp(const std::string& path, std::stop_token stop = {});

// The Icon of the entry that is the app's identity (an AppImage's, an app folder's,
// a desktop entry's own): a theme icon's name or an absolute path; nothing for other
// kinds or without one.
std::optional<std::string> appEntryIcon(const std::string& path, std::stop_token stop = {});

// The app a program path lies in: an AppImage that is the program, or the app folder
// or bundle-style folder above it; none otherwise, or when stopped. Reads the folders
// on the way up, their entries within one budget for the whole walk.
std::optional<std::string> appContaining(const std::string& programPath, std::stop_token stop = {});

} // namespace plenwick
