/*
 * Builds the list of autostart definitions from a user folder and an ordered list of system
 * folders of desktop entries. Each folder is read into a map keyed by file name. User entries are
 * then matched to system ones by name, either replacing them or, when hidden, marking them turned
 * off.
 */
#include "startup/AutostartEntries.h"

#include "base/FolderEntries.h"
#include "base/RegularFile.h"

#include "base/PathNames.h"

#include <algorithm>
#include <map>
#include <optional>

namespace plenwick {
namespace {

struct Found {
    std::string path;
    DesktopEntry entry;
};

// An entry's file may be a link (to an app's own entry, say): it is read through it,
// as a regular file within the size cap.
// At most what the folder's `budget` has left is read.
std::optional<DesktopEntry> readEntry(const std::string& path, EntryReadBudget& budget) {
    if (budget.spent()) return std::nullopt;
    const auto bytes = readRegularFile(path, budget.nextCap(maxDesktopEntrySize));
    // A failed read takes nothing from the budget.
    budget.take(bytes ? bytes->size() : 0);
    if (!bytes) return std::nullopt;
    auto entry = parseDesktopEntry(*bytes);
    // An entry with no Type is kept; any type other than Application is dropped. A parse failure
    // also yields none.
    if (entry && !entry->type.empty() && entry->type != "Application") return std::nullopt;
    return entry;
}

std::map<std::string, Found> entriesIn(const std::string& folder) {
    std::map<std::string, Found> found;
    if (folder.empty()) return found;
    // Each folder starts with a fresh copy of the budget, so one large folder cannot use up
    // another's reads.
    EntryReadBudget budget = entryFolderBudget;
    for (const std::string& name : folderEntryNames(folder)) {
        if (!isDesktopEntryName(name)) continue;
        std::string path = appendingPathComponent(folder, name);
        // Keyed by file name, which is what matches a user entry to a system one.
        if (auto entry = readEntry(path, budget)) found.emplace(name, Found{std::move(path), std::move(*entry)});
    }
    return found;
}

bool turnsItselfOff(const DesktopEntry& entry) {
    return entry.hidden || entry.gnomeAutostartEnabled == false;
}

} // namespace

std::string autostartOverrideText() { return "[Desktop Entry]\nType=Application\nHidden=true\n"; }

bool isAutostartOverride(const DesktopEntry& entry) { return entry.hidden; }

std::vector<AutostartDefinition> autostartDefinitions(const std::string& userFolder,
                                                      const std::vector<std::string>& systemFolders) {
    std::map<std::string, Found> user = entriesIn(userFolder);
    std::map<std::string, AutostartDefinition> system;
    for (const std::string& folder : systemFolders) {
        for (auto& [name, found] : entriesIn(folder)) {
            // The first folder in the list that holds a name wins; the same name in later folders
            // is ignored.
            if (system.count(name)) continue;
            AutostartDefinition definition{name, std::move(found.path), StartupItem::Reach::everyUser,
                                           std::move(found.entry), false};
            system.emplace(name, std::move(definition));
        }
    }

    std::vector<AutostartDefinition> definitions;
    for (auto& [name, found] : user) {
        const auto below = system.find(name);
        // A user foo.desktop with Hidden=true over a system foo.desktop yields one definition for
        // every user, turned off, and none of the user's own.
        if (below != system.end() && isAutostartOverride(found.entry)) {
            // The user turned the system-wide entry off: it is listed, turned off.
            below->second.turnedOff = true;
            continue;
        }
        // Any other user entry of that name replaces the system one.
        if (below != system.end()) system.erase(below);
        const bool off = turnsItselfOff(found.entry);
        definitions.push_back({name, std::move(found.path), StartupItem::Reach::yours, std::move(found.entry), off});
    }
    // Output holds the user entries in name order, then the remaining system ones in name order.
    for (auto& [name, definition] : system) {
        // A system entry that turns itself off is not listed, even one a user override marked
        // turned off.
        if (turnsItselfOff(definition.entry)) continue;
        definitions.push_back(std::move(definition));
    }
    return definitions;
}

} // namespace plenwick
