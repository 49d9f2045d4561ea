/*
 * Drives one scan from request to state. start cancels the previous scan, clears the results and
 * opens a new generation in the session, then runs the disk walk, the hard-link record, the type
 * statistics and the root-volume lookup on the scans' executor. Progress reports hop to the GUI
 * thread through queued calls. The outcome comes back through deliver, which drops cancellations
 * and anything whose generation or stop source is no longer current. A good outcome goes through
 * finish, which refills the tree-holding parts in one state operation; a failure becomes the
 * failed phase. startIfItCan first checks in the background that a path can be scanned, so held
 * results are not thrown away for one that cannot.
 */
#include "app/ScanRun.h"

#include "app/Alerts.h"
#include "app/FailureText.h"
#include "app/Navigation.h"
#include "app/NodeMapping.h"
#include "app/Presentation.h"
#include "app/ScanResults.h"
#include "app/StatsUpdates.h"
#include "app/VolumeRefresh.h"
#include "base/Cancellation.h"
#include "base/PathNames.h"
#include "runtime/BackgroundTask.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>


namespace plenwick {

namespace {

const char* const cantScanTitle = "Couldn’t Scan";

// Rethrows the captured error to test its type. Only CancellationError counts; any other error,
// std or not, is a real failure. deliver calls this only with a non-null pointer.
bool isCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

// What the background step hands back. On error the other fields may be partly filled, and deliver
// ignores them.
struct ScanRun::Outcome {
    NodeRef root;
    TreeHardLinks hardLinks;
    std::vector<FileTypeStat> stats;
    std::exception_ptr error;
    std::optional<FolderVolume> rootVolume;
};

void ScanRun::start(const std::string& path) {
    // Returns before anything is cancelled, so the current scan and results stay.
    if (path.find('\0') != std::string::npos) return;
    // One operation spans the cancel, the reset and the session start, so they are told of
    // together.
    StateChanges::Operation op(changes_);
    // Cancel comes before reset so the old scan's reports are already stale when the results are
    // cleared.
    cancel();
    reset();
    const std::string target = normalizedPathOrSelf(path);
    // session_.start stops once more and advances the generation; the value returned tags every
    // report and outcome of this scan.
    const std::int64_t generation = session_.start(target);
    VolumeRefresh& volumes = parts_.volumes;
    // Reuses a known volume that holds the target. Only when none matches does a background
    // refresh look it up, and that refresh counts only while the generation is still this scan's.
    volumes.assignScanVolume(volumes.volumes().matching(target));
    if (!volumes.volumes().scanVolume())
        volumes.refreshScanVolume(target, [this, generation] { return session_.generation() == generation; });

    // A copy of the stop source: a cancel requests stop on the shared state, so deliver sees it
    // through this copy.
    const std::stop_source task = session_.task();
    const ScanOptions options = session_.options();
    // Runs on the scanner's worker threads: only a copy of the report crosses over.
    ScanProgressCallback progress = [weak = QPointer<QObject>(&lifetime_), this, generation](const ScanProgress& report) {
        QCoreApplication* app = QCoreApplication::instance();
        // Without an application object there is no event loop to queue onto, so the report is
        // dropped.
        if (!app) return;
        QMetaObject::invokeMethod(
            app,
            [weak, this, generation, report] {
                if (weak) deliverProgress(generation, report);
            },
            Qt::QueuedConnection);
    };
    // The worker captures copies of the target and options and only a stop token, never `this`.
    runInBackground(
        *environment_.scans, &lifetime_,
        [target, options, progress = std::move(progress), stop = task.get_token()] {
            Outcome outcome;
            try {
                ScanWithHardLinks scan = DiskScanner::scanRecordingHardLinks(target, options, progress, stop);
                outcome.root = std::move(scan.root);
                outcome.hardLinks = TreeHardLinks::fromScan(std::move(scan.hardLinks));
                // A stop seen after the walk becomes CancellationError. deliver then drops
                // whatever the walk returned, and the statistics pass is skipped.
                if (stop.stop_requested()) throw CancellationError();
                // Computed here, off the GUI thread; compute returns an empty list when stopped.
                outcome.stats = StatsUpdates::compute(outcome.root, stop);
                outcome.rootVolume = volumeOfScanTarget(target);
            } catch (...) {
                // Every error, cancellation included, travels in the outcome instead of escaping
                // the task.
                outcome.error = std::current_exception();
            }
            return outcome;
        },
        [this, generation, task](Outcome outcome) { deliver(generation, task, std::move(outcome)); },
        [this, generation, task](std::exception_ptr error) {
            Outcome outcome;
            outcome.error = std::move(error);
            deliver(generation, task, std::move(outcome));
        });
}

void ScanRun::startIfItCan(const std::string& path) {
    if (path.find('\0') != std::string::npos) return;
    // Each call takes a new number, so a check that ends after a later call sees a different
    // number and is dropped.
    const std::int64_t request = ++checkedStarts_;
    // With nothing to lose the scan starts at once, and a failure shows as any scan's.
    if (!parts_.results.root() && parts_.phase.current().kind() != WindowPhase::Phase::Kind::scanning)
        return start(path);
    // A scan started or cancelled meanwhile advances the generation, which voids this check.
    const std::int64_t generation = session_.generation();
    // On the scans' executor: a target on a mount that stopped answering holds up no
    // other work.
    runInBackground(
        *environment_.scans, &lifetime_,
        [path]() -> std::optional<std::string> {
            // The failure text is built on the executor; only the string comes back.
            if (std::optional<ScanError> failure = DiskScanner::startFailure(path))
                return failureText(std::make_exception_ptr(std::move(*failure)), {});
            return std::nullopt;
        },
        [this, path, request, generation](std::optional<std::string> failure) {
            // Dropped if a later request came in or if the generation moved on.
            if (request != checkedStarts_ || generation != session_.generation()) return;
            if (!failure) return start(path);
            StateChanges::Operation op(changes_);
            // The results and the phase stay as they are; only the alert is set.
            parts_.alerts.setLastError(std::move(*failure), std::string(cantScanTitle));
        },
        [](std::exception_ptr) {});
}

void ScanRun::rescanAll() {
    // The root's url wins over the last target; with neither, nothing happens.
    if (const NodeRef& root = parts_.results.root()) {
        start(root->url());
    } else if (session_.target()) {
        // Copies the target out of the session, because start reassigns the session's target_.
        const std::string target = *session_.target();
        start(target);
    }
}

// Runs on the GUI thread through the queued call. The session drops the report unless the scan is
// current and its phase is showing.
void ScanRun::deliverProgress(std::int64_t generation, ScanProgress progress) {
    StateChanges::Operation op(changes_);
    session_.report(generation, std::move(progress));
}

void ScanRun::deliver(std::int64_t generation, const std::stop_source& task, Outcome outcome) {
    // A cancellation is dropped before the currency check, so the phase stays as cancel set it.
    if (outcome.error && isCancellation(outcome.error)) return;
    // Stale when a newer scan or a cancel advanced the generation, or when stop was requested on
    // this task.
    if (!session_.isCurrent(generation, task)) return;
    StateChanges::Operation op(changes_);
    if (outcome.error) {
        session_.fail(failureText(outcome.error, "The scan failed for an unknown reason."));
        return;
    }
    finish(std::move(outcome.root), std::move(outcome.stats), std::move(outcome.hardLinks));
    // Set after finish, because finish clears the root volume to none.
    parts_.results.setRootVolume(outcome.rootVolume);
}

void ScanRun::cancel() {
    StateChanges::Operation op(changes_);
    // stop advances the generation, so the late reports and the outcome of the stopped scan are
    // dropped.
    session_.stop();
    using Phase = WindowPhase::Phase;
    // Only a scanning phase changes; a failed or results phase stays.
    if (parts_.phase.current().kind() == Phase::Kind::scanning)
        parts_.phase.set(parts_.results.root() ? Phase::results() : Phase::home());
}

// What belonged to the previous results: every node of the tree, the highlight, a
// collector-mode uninstall session and the rescans under way (their outcomes are
// dropped by the generation).
void ScanRun::clearNodeState() {
    // The cleared mapping goes to every node holder, so each part lets go of its nodes.
    parts_.results.remapNodes(ClearedTree());
    parts_.presentation.setTypeFilter(std::nullopt);
    parts_.alerts.closeCollectorSession();
    parts_.results.clearRefreshing();
}

void ScanRun::reset() {
    StateChanges::Operation op(changes_);
    ScanResults& results = parts_.results;
    results.beginResults();
    // The old tree's statistics go together with the tree.
    parts_.stats.statistics().clear();
    clearNodeState();
    results.setRoot(NodeRef());
    results.setRootVolume(std::nullopt);
    parts_.presentation.resetFolderColors();
    results.bumpTreeVersion();
}

void ScanRun::finish(NodeRef root, std::vector<FileTypeStat> stats, TreeHardLinks hardLinks) {
    StateChanges::Operation op(changes_);
    ScanResults& results = parts_.results;
    results.beginResults();
    // Pending difference updates made for the old tree are stopped before it is replaced.
    parts_.stats.statistics().cancelUpdates();
    // Cleared here; deliver sets the new volume after this returns.
    results.setRootVolume(std::nullopt);
    clearNodeState();
    results.setRoot(root);
    results.setHardLinks(std::move(hardLinks));
    // Focus starts at the new root.
    parts_.navigation.setFocus(std::move(root));
    parts_.stats.apply(std::move(stats));
    results.bumpTreeVersion();
    // The results phase is shown only once root, links, focus and statistics are in place.
    session_.finish();
    parts_.volumes.refreshScanVolumeForRoot();
}

} // namespace plenwick
