#include "uninstaller/LeftoverSearch.h"

#include "uninstaller/Identifiers.h"
#include "uninstaller/EntryProgram.h"
#include "uninstaller/LeftoverPlaces.h"
#include "uninstaller/OtherApps.h"
#include "uninstaller/Ownership.h"

#include "base/PathNames.h"
#include "base/Utf8.h"
#include "platform/TrashName.h"
#include "apps/AppKinds.h"
#include "apps/AppPlaces.h"
#include "apps/DesktopEntry.h"
#include "base/FolderEntries.h"
#include "apps/AppEntryReading.h"
#include "base/RegularFile.h"
#include "services/UnitFile.h"

#include <QString>

#include <algorithm>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace plenwick {
namespace {

// Lower-case text for comparisons that ignore case; names that are not UTF-8 keep
// their bytes with ASCII letters lowered.
std::string lowered(std::string_view text) {
    if (!isValidUtf8(text)) return asciiLower(text);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().toStdString();
}

// The identifier test with the identifiers lowered once (see Identifiers.h). A word
// counts only when it is a match name (3 characters or more, no generic word), so
// "com" or "data" claim nothing.
class IdentifierMatcher {
public:
    explicit IdentifierMatcher(const std::vector<std::string>& identifiers) {
        for (const std::string& id : identifiers)
            if (isReverseDNS(id) || (identifierParts(id) && !matchableNames({id}).empty()))
                identifiers_.push_back(lowered(id));
    }

    bool matches(std::string_view name) const {
        const std::string plain = lowered(name);
        return std::any_of(identifiers_.begin(), identifiers_.end(),
                           [&](const std::string& id) { return identifierNames(id, plain); });
    }

private:
    std::vector<std::string> identifiers_;
};

// What ties a finding to the app, weakest first: a name any program may bear, one of
// the app's own names (its desktop file ID in the place's own form, an icon name of
// its menu entries), which still needs evidence to be certain, or the program it
// starts, which lies inside the app.
enum class FoundBy { name, ownName, program };

struct Finding {
    const LeftoverPlace* place;
    FoundBy by;
    // The own name that makes the finding the app's when the evidence holds: its
    // desktop file ID or, for an icon, the icon name.
    std::string ownName;
    // A startup file's program that is there and lies outside the app: the file is
    // that program's, whatever its name.
    std::string otherProgram{};
};

// The findings, keyed by standardised path. A finding gives way only to a stronger
// one: a program started from inside the app (in a place of the user's) over its own
// name over any other name.
class Findings {
public:
    void record(const std::string& path, const Finding& finding) {
        auto [it, inserted] = found_.try_emplace(path, finding);
        if (!inserted && strength(finding) > strength(it->second)) it->second = finding;
    }
    const std::map<std::string, Finding>& all() const { return found_; }

private:
    static int strength(const Finding& f) {
        if (f.by == FoundBy::program) return f.place->needsAdmin ? 0 : 2;
        return f.by == FoundBy::ownName ? 1 : 0;
    }
    std::map<std::string, Finding> found_;
};

// A set of names compared with entries' whole file names, ignoring case. The names
// are decoded once; an entry that is not UTF-8 compares by its bytes, ASCII letters
// folded (decoding would make different invalid bytes equal).
class NameMatcher {
public:
    explicit NameMatcher(const std::set<std::string>& names) {
        for (const std::string& name : names) {
            if (isValidUtf8(name))
                texts_.push_back(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
            bytes_.push_back(asciiLower(name));
        }
    }

    bool matches(std::string_view name) const {
        if (!isValidUtf8(name)) {
            const std::string folded = asciiLower(name);
            return std::find(bytes_.begin(), bytes_.end(), folded) != bytes_.end();
        }
        const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        for (const QString& candidate : texts_)
            if (candidate.compare(text, Qt::CaseInsensitive) == 0) return true;
        return false;
    }

private:
    std::vector<QString> texts_;
    std::vector<std::string> bytes_;
};

constexpr std::string_view iconExtensions[] = {".png", ".svg", ".xpm"};

// The icon name an icon file bears ("<icon>.png", ".svg" or ".xpm"); none for other
// files.
std::optional<std::string_view> iconFileName(std::string_view name) {
    for (const std::string_view extension : iconExtensions)
        if (name.size() > extension.size() && name.ends_with(extension))
            return name.substr(0, name.size() - extension.size());
    return std::nullopt;
}

// Whether the icon file is named by one of `icons`, letter case counting as the
// theme's lookup does.
bool namedByIcon(std::string_view name, const std::vector<std::string>& icons) {
    const auto icon = iconFileName(name);
    return icon && std::find(icons.begin(), icons.end(), *icon) != icons.end();
}

// What a desktop entry or a unit starts, as their readers give it.
struct Started {
    std::string program;
    std::string icon; // a desktop entry's Icon=
};

// What a desktop entry or a unit starts; none when it can't be read. Read as a
// regular file only, without blocking, within a size cap (an app entry's for a
// desktop entry) and what the folder's `budget` has left. `home`: what "%h" stands
// for in a unit.
std::optional<Started> startedProgram(const std::string& path, bool desktopEntry, const std::optional<std::string>& home,
                                      EntryReadBudget& budget) {
    if (budget.spent()) return std::nullopt;
    const auto bytes = readRegularFile(path, budget.nextCap(desktopEntry ? maxAppEntrySize : maxUnitFileSize));
    budget.take(bytes ? bytes->size() : 0);
    if (!bytes) return std::nullopt;
    if (!desktopEntry) {
        std::optional<std::string> program = parseUnitFile(*bytes, home).program;
        if (!program) return std::nullopt;
        return Started{std::move(*program), {}};
    }
    const auto entry = parseDesktopEntry(*bytes);
    if (!entry) return std::nullopt;
    std::string program = execProgram(entry->exec);
    if (program.empty()) return std::nullopt;
    return Started{std::move(program), entry->icon};
}

// The name forms of a home folder's dot-entry: without the dot, and also without a
// trailing "rc" (".foo", ".foorc" → "foo"). None for what is no dot-entry.
std::vector<std::string> dotEntryForms(std::string_view name) {
    if (name.size() < 2 || name.front() != '.' || name == "..") return {};
    std::vector<std::string> forms{std::string(name.substr(1))};
    if (forms.front().size() > 2 && forms.front().ends_with("rc"))
        forms.push_back(forms.front().substr(0, forms.front().size() - 2));
    return forms;
}

// Whether the desktop file ID may name entries as the app's own: a match name (3
// characters or more, no generic word), so that an ID "data" claims no "data.png".
bool namesEntriesOfItsOwn(const std::string& id) {
    return identifierParts(id) && !matchableNames({id}).empty();
}

// Whether the entry named `name` is exactly the desktop file ID `id` with one
// extension ("org.example.Foo.desktop", "fooview.png"), for an ID that names entries
// of its own.
bool isNamedByID(std::string_view name, const std::string& id, bool idNamesEntries) {
    const auto dot = name.rfind('.');
    return idNamesEntries && dot != std::string_view::npos && name.substr(0, dot) == id;
}

bool isLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool isPresent(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

std::vector<std::string> searchIdentifiers(const AppInfo& app) {
    std::vector<std::string> identifiers{app.appID};
    identifiers.insert(identifiers.end(), app.relatedIDs.begin(), app.relatedIDs.end());
    return identifiers;
}

bool entryMatchesIdentifiers(std::string_view name, const std::vector<std::string>& identifiers) {
    return IdentifierMatcher(identifiers).matches(name);
}

std::optional<std::string> standardizedPathWithoutParentSteps(std::string_view path) {
    if (path.empty() || path.front() != '/') return std::nullopt;
    std::string out;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return std::nullopt;
        out.push_back('/');
        out.append(part);
    }
    return out.empty() ? std::string("/") : out;
}

bool programRunsFrom(std::string_view program, const std::string& app) {
    const auto standardized = standardizedPathWithoutParentSteps(program);
    if (!standardized) return false;
    const std::string appPath = normalizedPathOrSelf(app);
    // An AppImage is its own program; an app folder holds its programs.
    return *standardized == appPath || isInsideFolder(*standardized, appPath);
}

std::vector<Remnant> dropNestedRemnants(std::vector<Remnant> remnants) {
    std::unordered_set<std::string> paths;
    for (const Remnant& r : remnants) paths.insert(r.url);
    std::erase_if(remnants, [&](const Remnant& r) { return !isOutsideAllPaths(r.url, paths); });
    return remnants;
}

std::vector<Remnant> findRemnants(const AppInfo& app, const RemnantSearchRoots& roots, std::stop_token stop,
                                  const std::optional<std::string>& formerLocation, const BirthReader& births) {
    if (isSystemApp(app)) return {};

    // Every identifier, the related ones too (its menu entries' IDs, its window
    // class: names the download or another program may choose), finds possible
    // leftovers only. Certain is only what the app's own desktop file ID names exactly.
    const IdentifierMatcher identifiers(searchIdentifiers(app));
    const bool idNamesEntries = namesEntriesOfItsOwn(app.appID);
    const bool idIsReverseDNS = isReverseDNS(app.appID);
    std::vector<std::string> longIDs; // those of three parts or more, for Flatpak's folders
    for (const std::string& id : searchIdentifiers(app))
        if (isReverseDNS(id)) longIDs.push_back(id);
    // Names (the app's, its file's, its program's) are possible leftovers only: any
    // app, or a download posing as one, may bear them.
    const NameMatcher names(app.nameCandidates());
    // What "%h" stands for in the user's units; a home of "/" is no home known.
    const std::string home = normalizedPathOrSelf(roots.home);
    const std::optional<std::string> userHome =
        !home.empty() && home != "/" ? std::optional<std::string>(home) : std::nullopt;
    const std::optional<std::string> systemAutostart =
        roots.systemRoot ? std::optional<std::string>(appendingPathComponent(*roots.systemRoot, "etc/xdg/autostart"))
                         : std::nullopt;

    // The program a desktop entry that is the app starts is the app's own; any other
    // that is there, started from outside the app, is another program.
    std::optional<std::string> entryProgram;
    if (appKindRow(app.kind).startsProgramApart)
        if (const auto entry = readDesktopEntryFile(app.url))
            if (std::string program = execProgram(entry->exec); !program.empty())
                entryProgram = normalizedPathOrSelf(program);
    const auto startsAnother = [&](const std::string& program) {
        struct stat st {};
        if (::stat(program.c_str(), &st) != 0) return false;
        return !programRunsFrom(program, app.url) && !(formerLocation && programRunsFrom(program, *formerLocation)) &&
               !(entryProgram && normalizedPathOrSelf(program) == *entryProgram);
    };

    // Every place's folders. They, and anything holding them, are never leftovers
    // themselves: an app named "Local", "Icons" or "Autostart" must not claim
    // ~/.local, the icon theme or the autostart folder. Nor are the places every
    // desktop shares, what holds one or what lies inside one.
    std::vector<std::pair<const LeftoverPlace*, std::string>> folders;
    std::vector<SharedPlacePath> structural = sharedPlaces(roots);
    for (const LeftoverPlace& place : leftoverPlaces()) {
        for (std::string& folder : placeFolders(place, roots)) {
            structural.push_back({normalizedPathOrSelf(folder), true});
            folders.emplace_back(&place, std::move(folder));
        }
    }

    // Each entry of a place: by its name, or by the program it starts.
    Findings findings;
    // The icon names of the user's menu entries that start the app: what the app's
    // integration named its icons.
    std::vector<std::string> integratedIcons;
    std::vector<std::string> searched; // every folder listed; nothing outside them is offered
    for (const auto& [place, folder] : folders) {
        if (stop.stop_requested()) return {};
        searched.push_back(folder);
        const unsigned matches = place->matches;
        EntryReadBudget budget = entryFolderBudget;
        for (const std::string& name : folderEntryNames(folder)) {
            if (stop.stop_requested()) return {};
            const std::string_view extension = nameExtension(name);
            if (!place->extension.empty() && extension != place->extension) continue;
            const std::string path = appendingPathComponent(folder, name);
            const bool readsEntry = (matches & PlaceMatch::entryProgram) && extension == "desktop";
            const bool readsUnit = (matches & PlaceMatch::unitProgram) && extension == "service";
            // A unit that is a link is another unit's name or its enablement: never
            // offered, so never stopped or moved.
            if (readsUnit && isLink(path)) continue;
            // The user's override of an entry every user starts is the system's
            // entry's setting, never a leftover.
            if ((matches & PlaceMatch::overridesSystemEntry) && systemAutostart &&
                isPresent(appendingPathComponent(*systemAutostart, name)))
                continue;

            // The app's own name in the place's own form: its desktop file ID alone,
            // or that and the place's extension.
            std::optional<Finding> byName;
            const std::string ownForm =
                std::string(app.appID) + (place->extension.empty() ? "" : "." + std::string(place->extension));
            if (matches & PlaceMatch::iconName) {
                const auto icon = iconFileName(name);
                const auto among = [&](const std::vector<std::string>& icons) {
                    return std::find(icons.begin(), icons.end(), *icon) != icons.end();
                };
                if (icon && ((idNamesEntries && *icon == app.appID) || among(app.iconNames) || among(integratedIcons)))
                    byName = Finding{place, FoundBy::ownName, std::string(*icon)};
            } else if (matches & PlaceMatch::desktopID) {
                if (idNamesEntries && name == app.appID + ".desktop") byName = Finding{place, FoundBy::ownName, app.appID};
            } else if ((matches & (PlaceMatch::identifier | PlaceMatch::exactIdentifier)) && idIsReverseDNS &&
                       name == ownForm) {
                byName = Finding{place, FoundBy::ownName, app.appID};
            }
            // Any other name finds a possible leftover.
            if (!byName) {
                bool named = false;
                if (matches & PlaceMatch::identifier) named = identifiers.matches(name);
                if (matches & PlaceMatch::exactIdentifier)
                    named = std::find(longIDs.begin(), longIDs.end(), name) != longIDs.end();
                if ((matches & PlaceMatch::desktopID) && isNamedByID(name, app.appID, idNamesEntries)) named = true;
                if ((matches & PlaceMatch::iconName) && namedByIcon(name, app.iconNames)) named = true;
                if (!named && (matches & PlaceMatch::name) && names.matches(name)) named = true;
                if (!named && (matches & PlaceMatch::dotName)) {
                    const std::vector<std::string> forms = dotEntryForms(name);
                    named = std::any_of(forms.begin(), forms.end(),
                                        [&](const std::string& form) { return names.matches(form); });
                }
                if (named) byName = Finding{place, FoundBy::name, {}};
            }

            // The app is in the Trash now: an entry that runs it from where it was
            // installed (the Trash's own record) is as much its own as one that runs
            // it where it lies. The system's stay possible either way.
            const auto started = readsEntry || readsUnit
                                     ? startedProgram(path, readsEntry, place->needsAdmin ? std::nullopt : userHome, budget)
                                     : std::nullopt;
            if (started && (programRunsFrom(started->program, app.url) ||
                            (formerLocation && programRunsFrom(started->program, *formerLocation)))) {
                findings.record(path, Finding{place, FoundBy::program, {}});
                // A menu entry of the user's that starts the app names its icon too.
                if (place->kind == Remnant::Kind::desktopEntry && !place->needsAdmin && !started->icon.empty())
                    integratedIcons.push_back(started->icon);
            } else if (byName) {
                if (started && place->kind == Remnant::Kind::startsOnItsOwn && startsAnother(started->program))
                    byName->otherProgram = started->program;
                findings.record(path, *byName);
            }
        }
    }

    // Installed: the app lies (or, in the Trash, lay) in a place users keep apps, or a
    // menu entry of the user's starts it; a desktop entry is one. A download that never
    // was owns nothing by its names: what was there before it arrived may bear them.
    const bool installed =
        appKindRow(app.kind).startsProgramApart || liesInAppPlace(formerLocation.value_or(app.url), roots.appPlaces) ||
        std::any_of(findings.all().begin(), findings.all().end(), [](const auto& finding) {
            const Finding& f = finding.second;
            return f.by == FoundBy::program && f.place->kind == Remnant::Kind::desktopEntry && !f.place->needsAdmin;
        });

    // What another installed app's desktop entry names by its ID is that app's; what
    // another program declares is no more than a possible leftover. The installed
    // entries are listed only once a finding by name needs them.
    std::optional<OtherApps> others;
    const auto otherApps = [&]() -> OtherApps& {
        if (!others) others.emplace(app, roots, formerLocation, stop);
        return *others;
    };
    // When the app arrived on this disk: what was made before it is not what it made.
    const std::optional<Birth> arrived = births(app.url);
    const std::int64_t now = nowForBirths();
    const std::string appPath = normalizedPathOrSelf(app.url);
    const auto isShared = [&](const std::string& path) {
        return std::any_of(structural.begin(), structural.end(), [&](const SharedPlacePath& s) {
            return isAtOrInsideFolder(s.path, path) || (!s.holdsPlaces && isInsideFolder(path, s.path));
        });
    };
    std::vector<Remnant> remnants;
    for (const auto& [path, found] : findings.all()) {
        if (stop.stop_requested()) return {};
        // The app itself, anything inside it and any folder holding it are never leftovers.
        if (isAtOrInsideFolder(appPath, path) || isInsideFolder(path, appPath)) continue;
        if (isShared(path)) continue;
        const bool inSearchedFolder = std::any_of(searched.begin(), searched.end(),
                                                  [&](const std::string& folder) { return isInsideFolder(path, folder); });
        if (!inSearchedFolder) continue;
        if (found.by != FoundBy::program) {
            const std::string name = lastPathComponent(path);
            const std::vector<std::string> forms =
                found.place->matches & PlaceMatch::dotName ? dotEntryForms(name) : std::vector{name};
            if (std::any_of(forms.begin(), forms.end(), [&](const std::string& form) { return otherApps().claim(form); }))
                continue;
        }

        Remnant::Reason reason = Remnant::Reason::none;
        switch (found.by) {
        case FoundBy::program:
            if (found.place->needsAdmin) reason = Remnant::Reason::everyUser;
            break;
        case FoundBy::name:
            reason = found.otherProgram.empty() ? Remnant::Reason::namedLikeApp : Remnant::Reason::startsAnotherProgram;
            break;
        case FoundBy::ownName: {
            // An icon is the app's own only when an entry of the app's own names it: one
            // of its integrated menu entries, or its own entry naming it by the app's
            // desktop file ID. The download's own entry may name any other.
            const bool isIcon = found.place->matches & PlaceMatch::iconName;
            const auto among = [&](const std::vector<std::string>& icons) {
                return std::find(icons.begin(), icons.end(), found.ownName) != icons.end();
            };
            OwnNameEvidence evidence;
            evidence.startsAnotherProgram = !found.otherProgram.empty();
            evidence.namedByOwnEntry =
                !isIcon || among(integratedIcons) || (found.ownName == app.appID && among(app.iconNames));
            evidence.declaredByAnother =
                isIcon ? otherApps().declaresIcon(found.ownName) : otherApps().declares(found.ownName);
            evidence.installed = installed;
            evidence.everythingRead = !otherApps().cutShort();
            evidence.age = ageAgainstApp(births(path), arrived, now);
            reason = ownNameReason(evidence);
            break;
        }
        }
        const Remnant::Kind kind = found.place->kind;
        const bool needsAdmin = ::access(parentPath(path).c_str(), W_OK) != 0;
        // A leftover that is itself a mount point shows another mount's files: none of
        // them is counted, and it is never ticked (the moves to the Trash refuse it).
        if (isMountPoint(path)) {
            remnants.push_back(Remnant{path, kind, Remnant::Confidence::possible, needsAdmin, 0, Remnant::Reason::mountPoint});
            continue;
        }
        const Remnant::Confidence confidence =
            reason == Remnant::Reason::none ? Remnant::Confidence::certain : Remnant::Confidence::possible;
        remnants.push_back(
            Remnant{path, kind, confidence, needsAdmin, allocatedSize(path, stop), reason, found.otherProgram});
    }
    // A menu-entry app's program is part of the app, listed in its stead where it
    // was found by a name as well. One lying in a place users keep programs (some
    // shared, ~/.local/bin) is listed too, unticked as its folder holds more.
    const auto inPlaceOfApps = [&](const std::string& path) {
        const std::vector<std::string>& places = roots.appPlaces;
        return std::any_of(places.begin(), places.end(),
                           [&](const std::string& place) { return parentPath(path) == normalizedPathOrSelf(place); });
    };
    if (std::optional<Remnant> program = entryAppProgram(app, stop);
        program && (!isShared(program->url) || inPlaceOfApps(program->url)) &&
        !isAtOrInsideFolder(appPath, program->url)) {
        std::erase_if(remnants, [&](const Remnant& r) { return r.url == program->url; });
        remnants.push_back(std::move(*program));
    }
    if (stop.stop_requested()) return {};
    remnants = dropNestedRemnants(std::move(remnants));
    sortRemnants(remnants);
    return remnants;
}

} // namespace plenwick
