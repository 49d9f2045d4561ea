/*
 * Scans the autostart folders and the user and system unit folders and turns each definition into
 * a StartupItem, with its state, owning app, icon and title. scan queries the system manager on
 * its own thread while autostart entries and user units are read, then appends system items last.
 * scanServices asks the manager only about installable units in one batch and skips units the
 * answer does not list. An Owners cache per scan looks up the owning app of each absolute program
 * path once, and a requested stop makes every loop end early with a partial list.
 */
#include "startup/StartupItemsScanner.h"

#include "startup/ProgramLookup.h"

#include "apps/AppKinds.h"
#include "apps/DesktopEntry.h"
#include "base/RegularFile.h"

#include "base/DesktopPlaces.h"
#include "base/HomeDirectory.h"
#include "base/PathNames.h"
#include "base/TextLines.h"

#include <cstdlib>
#include <future>
#include <map>
#include <set>
#include <sys/stat.h>

namespace plenwick {
namespace {

using Kind = StartupItem::Kind;
using Reach = StartupItem::Reach;

std::string searchPathOf(const StartupItemsScanner::Environment& environment) {
    // An injected search path wins over PATH, and a fixed list is used when PATH is unset.
    if (environment.searchPath) return *environment.searchPath;
    const char* path = std::getenv("PATH");
    return path ? path : "/usr/local/bin:/usr/bin:/bin";
}

// The app of each program, looked for once per scan: many items run the same one.
// None once the scan is stopped.
class Owners {
public:
    // Keeps a reference to the environment, so it must not outlive the scan that created it.
    Owners(const StartupItemsScanner::Environment& environment, std::stop_token stop)
        : environment_(environment), stop_(std::move(stop)) {}
    std::optional<OwningApp> of(const std::optional<std::string>& program) {
        // Only absolute paths are looked up; a bare name such as "foo" gets no owner and is not
        // cached. After a stop, even cached owners are withheld.
        if (!program || program->empty() || program->front() != '/' || stop_.stop_requested()) return std::nullopt;
        const auto known = found_.find(*program);
        if (known != found_.end()) return known->second;
        auto owner =
            environment_.appContaining ? environment_.appContaining(*program) : appOwningProgram(*program, stop_);
        // A missing owner is cached too, so a program without an app is not searched for again.
        found_.emplace(*program, owner);
        return owner;
    }

private:
    const StartupItemsScanner::Environment& environment_;
    std::stop_token stop_;
    std::map<std::string, std::optional<OwningApp>> found_;
};

} // namespace

StartupItemsScanner::Folders StartupItemsScanner::Folders::standard() {
    const DesktopPlaces places = DesktopPlaces::fromEnvironment();
    Folders folders;
    folders.userAutostart = places.userAutostart();
    folders.systemAutostart = places.systemAutostart();
    // The user's own unit folder comes first with reach yours, followed by the every-user folders
    // and then the system folders.
    folders.userUnits = {{places.userUnits(), Reach::yours}};
    for (const std::string& folder : DesktopPlaces::everyUserUnits()) folders.userUnits.push_back({folder, Reach::everyUser});
    for (const std::string& folder : DesktopPlaces::systemUnits()) folders.systemUnits.push_back({folder, Reach::system});
    folders.flatpakApplications = places.flatpakApplications();
    return folders;
}

std::optional<OwningApp> StartupItemsScanner::flatpakApp(const std::string& flatpakID,
                                                         const std::vector<std::string>& flatpakApplications) {
    // An id containing '/' is rejected, so it can only name a file directly inside the given
    // folders.
    if (flatpakID.empty() || flatpakID.find('/') != std::string::npos) return std::nullopt;
    for (const std::string& folder : flatpakApplications) {
        // For example, "org.example.App" is looked for as "org.example.App" plus the desktop entry
        // suffix in each folder, and the first readable, parseable entry wins.
        const std::string path = appendingPathComponent(folder, flatpakID + std::string(desktopEntrySuffix));
        const auto bytes = readRegularFile(path, maxDesktopEntrySize);
        if (!bytes) continue;
        const auto entry = parseDesktopEntry(*bytes);
        if (!entry) continue;
        // An entry without a name takes the id as its app name.
        return OwningApp{path, entry->name.empty() ? flatpakID : entry->name, entry->icon};
    }
    return std::nullopt;
}

std::vector<StartupItem> StartupItemsScanner::scanAutostart(const Folders& folders, const Environment& environment,
                                                            std::stop_token stop) {
    const std::string searchPath = searchPathOf(environment);
    Owners owners(environment, stop);
    std::vector<StartupItem> items;
    for (AutostartDefinition& definition : autostartDefinitions(folders.userAutostart, folders.systemAutostart)) {
        // A stop returns the items read so far.
        if (stop.stop_requested()) break;
        const DesktopEntry& entry = definition.entry;
        StartupItem item;
        item.kind = Kind::autostartEntry;
        item.reach = definition.reach;
        item.label = definition.fileName;
        item.url = definition.path;
        const std::vector<std::string> arguments = execArguments(entry.exec);
        // The first Exec argument is taken as the program; an empty Exec leaves programPath unset.
        if (!arguments.empty()) item.programPath = arguments.front();
        // An entry's state is always known, so autostart entries always have isDisabled set.
        item.isDisabled = definition.turnedOff;
        item.runsAtLoad = !definition.turnedOff;
        // The session skips an entry whose TryExec is not found.
        item.programMissing = (!entry.tryExec.empty() && !programExists(entry.tryExec, searchPath)) ||
                              (item.programPath && !programExists(*item.programPath, searchPath));
        auto owner = owners.of(item.programPath);
        // When the program has no owner, the entry's flatpak id is tried instead.
        if (!owner) owner = flatpakApp(entry.flatpakID, folders.flatpakApplications);
        if (owner) item.appURL = owner->path;
        // The entry's own Icon= wins over the owning app's icon.
        if (!entry.icon.empty()) item.icon = entry.icon;
        else if (owner && !owner->icon.empty()) item.icon = owner->icon;
        item.name = !entry.name.empty()
                        ? entry.name
                        : withoutDesktopEntrySuffix(definition.fileName);
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<StartupItem> StartupItemsScanner::scanServices(const std::vector<UnitFolder>& unitFolders,
                                                           ServiceScope scope, const Environment& environment,
                                                           std::stop_token stop) {
    const std::optional<std::string> home =
        scope == ServiceScope::user ? std::optional<std::string>(environment.home ? *environment.home : homeDirectory())
                                    : std::nullopt;
    const std::vector<ServiceDefinition> definitions = serviceDefinitions(unitFolders, home);

    // Only units that could be enabled are asked about.
    std::vector<std::string> unitFiles, units;
    std::vector<std::size_t> unitFileBytes;
    std::set<std::string> asked;
    for (const ServiceDefinition& definition : definitions) {
        // Definitions that are not installable are left out of the query, and whether they appear
        // depends on what the states report for them.
        if (!definition.file.installable) continue;
        // Each unit file is asked about once, with its size kept at the same index, while units
        // are collected unfiltered.
        if (asked.insert(definition.unitFile).second) {
            unitFiles.push_back(definition.unitFile);
            unitFileBytes.push_back(definition.fileBytes);
        }
        units.push_back(definition.unit);
    }
    const ServiceStates states =
        ServiceStates::query(environment.programRunner(), scope, unitFiles, units, unitFileBytes);

    const std::string searchPath = searchPathOf(environment);
    Owners owners(environment, stop);
    std::vector<StartupItem> items;
    for (const ServiceDefinition& definition : definitions) {
        if (stop.stop_requested()) break;
        const ServiceState state = states.of(definition);
        // Units the manager does not list produce no item.
        if (!state.listed) continue;
        StartupItem item;
        item.kind = Kind::serviceUnit;
        item.reach = definition.reach;
        item.label = definition.unit;
        item.url = definition.path;
        item.programPath = definition.file.program;
        item.keepsAlive = definition.file.keepsAlive;
        // An unknown enabled state leaves isDisabled unset, which makes the item untoggleable, and
        // makes runsAtLoad false.
        if (state.enabled) item.isDisabled = !*state.enabled;
        item.runsAtLoad = state.enabled == true;
        item.isLoaded = state.running;
        item.programMissing = item.programPath && !programExists(*item.programPath, searchPath);
        const auto owner = owners.of(item.programPath);
        if (owner) item.appURL = owner->path;
        if (owner && !owner->icon.empty()) item.icon = owner->icon;
        // An app's name, else what the unit says it is, else its name.
        std::optional<std::string> title;
        // For example, a unit whose program belongs to an app shows the app's name even when the
        // unit has a Description.
        if (owner) title = owner->name;
        else if (definition.file.description) title = unitTitle(*definition.file.description, definition.unit, home);
        item.name = title ? *title : definition.unit;
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<StartupItem> StartupItemsScanner::scan(const Folders& folders, const Environment& environment,
                                                   std::stop_token stop) {
    // The system's manager is asked on a thread of its own while the rest is read.
    auto system = std::async(std::launch::async, [&folders, &environment, stop] {
        return scanServices(folders.systemUnits, ServiceScope::system, environment, stop);
    });
    std::vector<StartupItem> items;
    std::exception_ptr failure;
    try {
        items = scanAutostart(folders, environment, stop);
        std::vector<StartupItem> user = scanServices(folders.userUnits, ServiceScope::user, environment, stop);
        items.insert(items.end(), std::make_move_iterator(user.begin()), std::make_move_iterator(user.end()));
    } catch (...) {
        // The failure is held instead of thrown, so the system thread is joined first.
        failure = std::current_exception();
    }
    // Waited for before anything it refers to goes, also when the rest failed.
    std::vector<StartupItem> systemItems = system.get();
    if (failure) std::rethrow_exception(failure);
    // Items come out as autostart entries, then user units, then system units; the model sorts
    // them afterwards.
    items.insert(items.end(), std::make_move_iterator(systemItems.begin()), std::make_move_iterator(systemItems.end()));
    return items;
}

} // namespace plenwick
