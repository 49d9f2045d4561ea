/*
 * Filters names into match names by length and a fixed list of generic words. Icon theme names and
 * an app's name candidates both pass through that filter, and AppInfoHash folds every field but
 * identity into one seed.
 */
#include "apps/AppInfo.h"

#include "base/HashCombine.h"
#include "base/PathNames.h"
#include "base/Utf8.h"
#include "platform/TextClusters.h"

#include <functional>
#include <unordered_set>

namespace plenwick {
namespace {

// Built once, on the first call; entries are lowercase because callers compare lowercased names.
const std::unordered_set<std::string>& genericWords() {
    static const std::unordered_set<std::string> words{
        "app",     "apps",     "helper",     "helpers",  "updater",  "update",  "launcher", "agent",
        "daemon",  "data",     "cache",      "caches",   "logs",     "support", "default",  "common",
        "shared",  "plugins",  "extensions", "electron", "chrome",   "chromium", "java",    "python",
        "node",    "temp",     "tmp",        "user",     "settings", "google",  "microsoft", "adobe",
        "apple",   "mozilla",  "jetbrains",  "autodesk", "steam",
    };
    return words;
}

template <typename T>
void combine(std::size_t& seed, const T& value) {
    hashCombine(seed, std::hash<T>{}(value));
}

} // namespace

std::string appBaseName(const std::string& appURL) {
    const std::string name = lastPathComponent(appURL);
    const auto dot = name.rfind('.');
    // Only the last extension goes: "x.tar.gz" gives "x.tar". A name whose only dot leads, such as
    // ".hidden", stays whole rather than becoming empty.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

bool isSystemApp(const AppInfo& app) noexcept { return app.managedBy != AppManager::user; }

std::set<std::string> matchableNames(const std::vector<std::string>& names) {
    std::set<std::string> kept;
    for (const std::string& name : names) {
        if (characterCount(name) < 3) continue;
        // Compared lowercased, so "Helper" is dropped too, but a kept name keeps its case; the set
        // drops exact duplicates.
        if (genericWords().count(asciiLower(name))) continue;
        kept.insert(name);
    }
    return kept;
}

std::optional<std::string> iconThemeName(std::string_view icon) {
    // Rejects anything path-like or unprintable as a file name: "/usr/share/x.png", "..", an
    // embedded NUL or bad UTF-8.
    if (icon.empty() || icon == "." || icon == ".." || icon.find('/') != std::string_view::npos ||
        icon.find('\0') != std::string_view::npos || !isValidUtf8(icon))
        return std::nullopt;
    std::string name(icon);
    // A bare name must still be a match name: "gimp" passes, "app" or "qt" do not.
    if (matchableNames({name}).empty()) return std::nullopt;
    return name;
}

std::set<std::string> AppInfo::nameCandidates() const {
    std::vector<std::string> names;
    if (executableName) names.push_back(*executableName);
    names.push_back(name);
    // The file name may not be valid UTF-8, so it is repaired before being matched.
    names.push_back(repairUtf8(appBaseName(url)));
    return matchableNames(names);
}

std::size_t AppInfoHash::operator()(const AppInfo& info) const noexcept {
    std::size_t seed = 0;
    combine(seed, info.url);
    combine(seed, static_cast<int>(info.kind));
    combine(seed, info.name);
    combine(seed, info.appID);
    // Presence is hashed first, so a missing value and an empty string hash apart.
    combine(seed, info.executableName.has_value());
    if (info.executableName) combine(seed, *info.executableName);
    combine(seed, info.version.has_value());
    if (info.version) combine(seed, *info.version);
    // Sizes go in before items, so {a} as a related ID and {a} as an icon name hash apart.
    combine(seed, info.relatedIDs.size());
    for (const std::string& id : info.relatedIDs) combine(seed, id);
    combine(seed, info.iconNames.size());
    for (const std::string& icon : info.iconNames) combine(seed, icon);
    combine(seed, static_cast<int>(info.managedBy));
    return seed;
}

} // namespace plenwick
