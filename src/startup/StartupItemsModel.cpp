/*
 * Holds the state of one Startup Items window and runs its loads and changes. refresh starts a
 * background scan tagged with a generation number, and finishLoad keeps only the newest scan's
 * sorted items. setEnabled and remove look up the item's row in startupItemChanges. They then
 * either run that row's function as the user in the background, with the item's id in the busy set
 * until it returns, or run an administrator command synchronously through runAsAdministrator.
 * Every change ends with a fresh load. Each public operation opens an Operation on observed_, so
 * its field assignments reach `changed` together.
 */
#include "startup/StartupItemsModel.h"

#include "runtime/BackgroundTask.h"
#include "services/AdminMove.h"
#include "services/AdminScript.h"

#include "base/PathNames.h"
#include "base/Utf8.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace plenwick {
namespace {

// Lower-cases with Qt's current locale, so the sort order follows the user's language rather than
// plain byte case.
std::string lowercased(const std::string& name) {
    return QLocale().toLower(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))).toStdString();
}

// What the user reads of a failure that was thrown.
std::string describeFailure(const std::exception_ptr& error) {
    // Rethrows only to read the exception's type; what() is passed through repairUtf8 because its
    // bytes may not be valid UTF-8.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return repairUtf8(e.what());
    } catch (...) {
        return "An unknown error occurred.";
    }
}

bool exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow symbolic links, so a dangling link still counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

// Deleting a file needs write access to the folder that holds it, not to the file itself; access
// checks with the process's real ids.
bool folderWritable(const std::string& path) { return ::access(parentPath(path).c_str(), W_OK) == 0; }

} // namespace

// Nothing is loaded until refresh is called.
StartupItemsModel::StartupItemsModel(Environment environment, StartupItemsScanner::Folders folders, QObject* parent)
    : QObject(parent), environment_(std::move(environment)), folders_(std::move(folders)) {}

// Stops the newest scan from reading further.
StartupItemsModel::~StartupItemsModel() { load_.request_stop(); }

template <class Work, class Deliver, class Fallback>
void StartupItemsModel::inBackground(Work work, Deliver deliver, Fallback fallback) {
    // The closures run only while the model exists, so they may hold the model itself.
    runInBackground(
        *environment_.executor, this, std::move(work),
        [this, deliver](auto&& result) { deliver(*this, std::forward<decltype(result)>(result)); },
        [this, deliver, fallback = std::move(fallback)](std::exception_ptr error) {
            // Turning the failure into an ordinary result makes `deliver` run after a throw too,
            // so isLoading or the busy set is still cleared.
            deliver(*this, fallback(describeFailure(error)));
        });
}

std::vector<StartupItem> StartupItemsModel::itemsInSection(StartupItem::Section section) const {
    std::vector<StartupItem> matching;
    // items_ is kept sorted, so each section's items come back in name order.
    for (const StartupItem& item : items_)
        if (item.section() == section) matching.push_back(item);
    return matching;
}

int StartupItemsModel::leftoverCount() const {
    // Counts only the items flagged programMissing.
    return static_cast<int>(
        std::count_if(items_.begin(), items_.end(), [](const StartupItem& item) { return item.programMissing; }));
}

// Applies the same comparison as sort but recomputes the keys on every call. For example, "alpha"
// comes before "Beta" in the same section. Equal names fall back to the id, which compares the
// section digit and then the path.
bool StartupItemsModel::order(const StartupItem& a, const StartupItem& b) {
    if (a.section() != b.section()) return a.section() < b.section();
    const std::string nameA = lowercased(a.name), nameB = lowercased(b.name);
    if (nameA != nameB) return nameA < nameB;
    return a.id() < b.id();
}

void StartupItemsModel::sort(std::vector<StartupItem>& items) {
    // The keys once per item, not once per comparison.
    struct Key {
        StartupItem::Section section;
        std::string name;
        std::string id;
    };
    std::vector<Key> keys;
    keys.reserve(items.size());
    for (const StartupItem& item : items) keys.push_back({item.section(), lowercased(item.name), item.id()});
    // Sorting indices 0..n-1 against the precomputed keys moves each item only once, when the
    // result is built.
    std::vector<std::size_t> indices(items.size());
    std::iota(indices.begin(), indices.end(), 0);
    std::stable_sort(indices.begin(), indices.end(), [&keys](std::size_t i, std::size_t j) {
        const Key& a = keys[i];
        const Key& b = keys[j];
        if (a.section != b.section) return a.section < b.section;
        if (a.name != b.name) return a.name < b.name;
        return a.id < b.id;
    });
    std::vector<StartupItem> sorted;
    sorted.reserve(items.size());
    // Moves the items out in sorted order; the moved-from originals are replaced by the assignment
    // below.
    for (std::size_t index : indices) sorted.push_back(std::move(items[index]));
    items = std::move(sorted);
}

// ---- Loading ----

void StartupItemsModel::refresh() {
    // The Operation makes isLoading's change reach observers as one signal.
    Operation op(observed_);
    startRefresh();
}

void StartupItemsModel::startRefresh() {
    // Each load captures its own number; a result whose number is no longer current is ignored in
    // finishLoad.
    const std::int64_t generation = ++refreshGeneration_;
    observed_.assign(isLoading_, true, Field::isLoading);
    // An overtaken load's items are dropped: it need not read on.
    load_.request_stop();
    load_ = std::stop_source();
    // The scan gets copies of folders and the scanner environment and never touches the model's
    // state from the background thread.
    inBackground([folders = folders_, scanner = environment_.scanner, stop = load_.get_token()] {
                     return StartupItemsScanner::scan(folders, scanner, stop);
                 },
                 [generation](StartupItemsModel& model, std::vector<StartupItem> items) {
                     model.finishLoad(generation, std::move(items));
                 },
                 // A scan that fails lists nothing; the load still ends.
                 [](const std::string&) { return std::vector<StartupItem>(); });
}

void StartupItemsModel::finishLoad(std::int64_t generation, std::vector<StartupItem> items) {
    Operation op(observed_);
    // Left untouched, isLoading stays true until the newer load delivers.
    if (generation != refreshGeneration_) return; // a newer load owns the state
    sort(items);
    observed_.assign(items_, std::move(items), Field::items);
    observed_.assign(isLoading_, false, Field::isLoading);
    observed_.assign(hasLoaded_, true, Field::hasLoaded);
}

// ---- Changes ----

std::string StartupItemsModel::daemonTogglePrompt(const std::string& name, bool enabled) {
    // For example, ("Foo", false) gives "Plenwick needs your password to turn off “Foo”."
    return std::string("Plenwick needs your password to turn ") + (enabled ? "on" : "off") + " “" + name + "”.";
}

std::string StartupItemsModel::removePrompt(const std::string& name) {
    return "Plenwick needs your password to remove “" + name + "”.";
}

void StartupItemsModel::performBusy(const StartupItem& item,
                                    std::function<std::optional<StartupActionError>()> action) {
    const std::string id = item.id();
    // busy is touched only when the id was not already in the set.
    if (busy_.insert(id).second) observed_.touch(Field::busy);
    inBackground(
        std::move(action),
        [id](StartupItemsModel& model, std::optional<StartupActionError> error) {
            Operation op(model.observed_);
            if (model.busy_.erase(id)) model.observed_.touch(Field::busy);
            // An error with an empty message is not shown.
            if (error && !error->message.empty())
                model.observed_.assign(model.actionError_, std::move(error), Field::actionError);
            // Reloads whether the change succeeded or not, so the rows show the actual state.
            model.startRefresh();
        },
        [](const std::string& message) { return std::optional<StartupActionError>(StartupActionError::failed(message)); });
}

StartupItemsModel::AdminRun StartupItemsModel::runAsAdministrator(const CommandLine& command, const std::string& prompt,
                                                                  const std::string& failedSentence) {
    AdminRun run;
    try {
        // Uses the injected administrator runner when one is set, otherwise AdminScript run
        // through the scanner's program runner.
        run.output = environment_.adminProgram
                         ? environment_.adminProgram(command.program, command.arguments, prompt)
                         : AdminScript::runProgram(command.program, command.arguments, prompt,
                                                   environment_.scanner.programRunner());
        run.succeeded = true;
    } catch (const AdminScript::Failure& failure) {
        // A dismissed prompt is not an error; cancelled is set and succeeded stays false.
        if (failure.kind() == AdminScript::Failure::Kind::cancelled) {
            run.cancelled = true;
            return run;
        }
        StartupActionError error = StartupActionError::failed(failure.message(), failure.detail());
        // When another program ran and failed, the caller's sentence becomes the message and the
        // program's words become the detail. For example, "Couldn’t turn off “Foo”." with the
        // toggle command's output as detail. The admin-move program's own message is kept as it
        // stands.
        if (failure.ranProgram() && command.program != adminMoveProgramPath())
            error = StartupActionError::failed(failedSentence, failure.message());
        // On failure, succeeded stays false and the error is stored for the window.
        observed_.assign(actionError_, std::optional<StartupActionError>(std::move(error)), Field::actionError);
    }
    return run;
}

namespace {

std::string quoted(const std::string& name) { return "“" + name + "”"; }

} // namespace

void StartupItemsModel::setEnabled(const StartupItem& item, bool enabled) {
    Operation op(observed_);
    // Items without a label or a known state are ignored.
    if (!item.canToggle()) return;
    const StartupItemChanges& changes = startupItemChanges(item.kind, item.reach);
    // Rows with a turnCommand run it on the GUI thread while the password is asked for, so the
    // item is never put in the busy set.
    if (changes.turnCommand) {
        // The window waits while the password is asked for; a dismissed prompt changes nothing.
        const std::string failed = std::string("Couldn’t turn ") + (enabled ? "on " : "off ") + quoted(item.name) + ".";
        if (!runAsAdministrator(changes.turnCommand(item, enabled), daemonTogglePrompt(item.name, enabled), failed)
                 .cancelled)
            startRefresh();
        return;
    }
    // A row with neither function, such as a system autostart entry, turns nothing.
    if (!changes.turnAsUser) return;
    const UserChangeContext context{&environment_.scanner.programRunner(), folders_.userAutostart};
    // The item and context are captured by value because the caller's reference may not outlive
    // the background work.
    performBusy(item, [turn = changes.turnAsUser, item, enabled, context] { return turn(item, enabled, context); });
}

void StartupItemsModel::remove(const StartupItem& item) {
    Operation op(observed_);
    // A refused item is left alone without any error being shown.
    if (item.removalRefusal()) return;
    const StartupItemChanges& changes = startupItemChanges(item.kind, item.reach);
    // System services always go through the administrator; other items do only when this process
    // can't write the definition's folder.
    if (changes.removal == StartupItemChanges::Removal::systemService || !folderWritable(item.url)) {
        removeAsAdministrator(item, changes);
        return;
    }
    ProgramRunner* runner = &environment_.scanner.programRunner();
    // The item is stopped before its file is deleted. A deletion failure is reported instead of
    // any stop failure; if the file was deleted, the stop failure alone is returned and shown.
    performBusy(item, [runner, stop = changes.stopBeforeRemoving, item]() -> std::optional<StartupActionError> {
        std::optional<StartupActionError> stopFailure;
        if (stop) stopFailure = stop(item, *runner);
        if (auto failure = deleteDefinition(item.url)) return StartupActionError::failed(*failure);
        return stopFailure;
    });
}

void StartupItemsModel::removeAsAdministrator(const StartupItem& item, const StartupItemChanges& changes) {
    const std::string prompt = removePrompt(item.name);
    const std::string failed = "Couldn’t delete " + quoted(item.name) + ".";
    std::optional<StartupActionError> stopFailure;
    AdminRun run;
    // A system service without a label falls through to the plain file removal below.
    if (changes.removal == StartupItemChanges::Removal::systemService && item.label) {
        // Stopped, disabled and deleted by one run of the administrator's program: the
        // password is asked once.
        run = runAsAdministrator(removeServiceCommand(item.url), prompt, failed);
        // For each report whose `moved` is set, stopFailure is set again, so the last such report
        // decides the message and reason.
        for (const AdminMoveReport& report : adminMoveReports(run.output))
            if (report.moved)
                stopFailure = StartupActionError{
                    StartupActionError::Outcome::removedNotStopped,
                    quoted(item.name) + " is deleted, but it couldn’t be stopped and turned off first" +
                        (saysNoManagerReached(report.reason) ? " (no service manager is running)." : "."),
                    report.reason};
    } else {
        // Every user's unit: the user's manager stops it for this user without a password.
        if (changes.stopBeforeRemoving) stopFailure = changes.stopBeforeRemoving(item, environment_.scanner.programRunner());
        // Disabling removes an instance's enabling link, which is then its whole definition.
        if (exists(item.url)) run = runAsAdministrator(removeFileCommand(item.url), prompt, failed);
        else run.succeeded = true;
    }
    // On a failed or cancelled run, the stop failure is dropped; a failed run has already stored
    // its own error.
    if (run.succeeded && stopFailure)
        observed_.assign(actionError_, std::move(stopFailure), Field::actionError);
    // Refreshed also when the prompt was dismissed: the user's unit may be disabled by now.
    startRefresh();
}

void StartupItemsModel::setActionError(std::optional<StartupActionError> error) {
    Operation op(observed_);
    // Passing nullopt clears the shown error.
    observed_.assign(actionError_, std::move(error), Field::actionError);
}

void StartupItemsModel::setFolders(StartupItemsScanner::Folders folders) {
    Operation op(observed_);
    // No reload starts here; the next refresh copies the new folders.
    folders_ = std::move(folders);
    observed_.touch(Field::folders);
}

} // namespace plenwick
