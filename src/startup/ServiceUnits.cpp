#include "startup/ServiceUnits.h"

#include "apps/DesktopEntry.h"
#include "base/FolderEntries.h"
#include "base/RegularFile.h"

#include "base/PathNames.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace plenwick {
namespace {

std::vector<std::string> sortedEntries(const std::string& folder) {
    std::vector<std::string> names = folderEntryNames(folder);
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> linkTarget(const std::string& path) {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (length < 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(length));
}

// Whether the entry masks its unit: a link to /dev/null, or an empty file.
bool isMask(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) return linkTarget(path) == "/dev/null";
    return S_ISREG(st.st_mode) && st.st_size == 0;
}

// What a folder entry named `name` holds: the unit's own file (or a link to a file of
// the same name elsewhere, which links that unit in), or nothing to list (masked, an
// alias, unreadable, not a file). `unread` when the folder's `budget` has too little
// left to read it: nothing is known of it then.
struct UnitFileText {
    std::optional<std::string> text;
    bool unread = false;
};
UnitFileText unitFileText(const std::string& path, const std::string& name, EntryReadBudget& budget) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    if (S_ISLNK(st.st_mode)) {
        const auto target = linkTarget(path);
        if (!target || *target == "/dev/null" || lastPathComponent(*target) != name) return {};
        if (::stat(path.c_str(), &st) != 0) return {};
    }
    // An empty file masks the unit as a link to /dev/null does: nothing to read.
    if (!S_ISREG(st.st_mode) || st.st_size == 0) return {};
    const std::size_t cap = budget.nextCap(maxUnitFileSize);
    const auto size = static_cast<std::size_t>(st.st_size);
    if (budget.spent() || (size > cap && size <= maxUnitFileSize)) return {std::nullopt, true};
    auto text = readRegularFile(path, cap);
    budget.take(text ? text->size() : 0);
    if (!text || text->empty()) return {};
    return {std::move(text)};
}

// Configuration folders hold the links of what the user or the administrator enabled;
// the links in vendor folders are the packages' own fixed dependencies.
bool isVendorFolder(const std::string& folder) { return folder.rfind("/usr/", 0) == 0; }

bool isDependencyFolder(std::string_view name) {
    return name.ends_with(".wants") || name.ends_with(".requires") || name.ends_with(".upholds");
}

} // namespace

std::vector<ServiceDefinition> serviceDefinitions(const std::vector<UnitFolder>& folders,
                                                  const std::optional<std::string>& home) {
    std::vector<ServiceDefinition> definitions;
    std::set<std::string> seen, maskedByUser;
    std::map<std::string, ServiceDefinition> templates;
    for (const UnitFolder& folder : folders) {
        // Each folder is read only so far, whatever it holds: files built to cost parse
        // in proportion to their bytes.
        EntryReadBudget budget = entryFolderBudget;
        for (const std::string& name : sortedEntries(folder.path)) {
            if (!name.ends_with(".service") || seen.count(name)) continue;
            const std::string path = appendingPathComponent(folder.path, name);
            // The user's own mask leaves the name to a definition every user gets.
            if (folder.reach == StartupItem::Reach::yours && !isTemplateName(name) && isMask(path)) {
                maskedByUser.insert(name);
                continue;
            }
            const UnitFileText file = unitFileText(path, name, budget);
            // Only what was read decides the name: a unit past the budget leaves it to a
            // later folder's definition.
            if (file.unread) continue;
            seen.insert(name);
            if (!file.text) continue;
            ServiceDefinition definition{name, name, path, file.text->size(), folder.reach,
                                         parseUnitFile(*file.text, home)};
            if (maskedByUser.count(name)) {
                if (folder.reach != StartupItem::Reach::everyUser) continue;
                definition.maskedByUser = true;
            }
            if (isTemplateName(name)) templates.emplace(name, std::move(definition));
            else definitions.push_back(std::move(definition));
        }
    }
    // A name masked by the user and defined nowhere else stands for nothing either.
    seen.insert(maskedByUser.begin(), maskedByUser.end());
    if (templates.empty()) return definitions;

    for (const UnitFolder& folder : folders) {
        if (isVendorFolder(folder.path)) continue;
        for (const std::string& place : sortedEntries(folder.path)) {
            if (!isDependencyFolder(place)) continue;
            const std::string placePath = appendingPathComponent(folder.path, place);
            for (const std::string& name : sortedEntries(placePath)) {
                if (!isInstanceName(name)) continue;
                const auto it = templates.find(templateOf(name));
                if (it == templates.end() || !seen.insert(name).second) continue;
                ServiceDefinition instance = it->second;
                instance.unit = name;
                instance.path = appendingPathComponent(placePath, name);
                instance.enabledByLink = true;
                definitions.push_back(std::move(instance));
            }
        }
    }
    for (const auto& [name, definition] : templates) {
        if (!definition.file.defaultInstance) continue;
        std::string unit = instanceOf(name, *definition.file.defaultInstance);
        if (!seen.insert(unit).second) continue;
        ServiceDefinition instance = definition;
        instance.unit = std::move(unit);
        definitions.push_back(std::move(instance));
    }
    return definitions;
}

} // namespace plenwick
