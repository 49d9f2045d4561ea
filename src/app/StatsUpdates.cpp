/*
 * Keeps the file-type statistics in step with the tree. A full scan replaces them through apply,
 * and each tree edit schedules a difference update whose removed totals are collected on the
 * utility executor. TypeStatistics orders these updates and hands ready ones, through the runner
 * set in the constructor, to runApplication, which runs them in the background and adopts the
 * result on the GUI thread against the results' generation. Detached subtrees travel with each
 * collection and come back to release_, which decides how their last references go.
 */
#include "app/StatsUpdates.h"

#include "app/ScanResults.h"
#include "runtime/BackgroundTask.h"
#include "runtime/GuiThread.h"

#include <iterator>

namespace plenwick {

namespace {

// What a background collection hands back: the merged totals, plus the references to be let go of
// on the GUI thread.
struct RemovedTotals {
    std::optional<TypeTotals> totals;     // none: cancelled
    std::vector<NodeRef> heldNodes;       // released on the GUI thread
};

// Stops at the first subtree whose collection returns none and leaves totals unset. Example: with
// three subtrees and the second cancelled, no partial sum ever applies.
RemovedTotals collectRemoved(const std::vector<NodeRef>& removed, std::stop_token stop) {
    RemovedTotals result;
    TypeTotals merged;
    for (const NodeRef& node : removed) {
        auto totals = FileTypeStatsBuilder::collect(node, stop, result.heldNodes);
        if (!totals) return result;
        mergeTypeTotals(merged, *totals);
    }
    result.totals = std::move(merged);
    return result;
}

} // namespace

StatsUpdates::StatsUpdates(StateChanges& changes, const AppEnvironment& environment, const ScanResults& results)
    : changes_(changes), environment_(environment), results_(results), statistics_(changes) {
    statistics_.setRunner([this](TypeStatistics::Application application) { runApplication(std::move(application)); });
}

std::vector<FileTypeStat> StatsUpdates::compute(const NodeRef& root, std::stop_token stop) {
    auto stats = FileTypeStatsBuilder::collectStats(root, std::move(stop));
    // A cancelled walk yields an empty list, the same as an empty tree.
    return stats ? std::move(*stats) : std::vector<FileTypeStat>();
}

void StatsUpdates::apply(std::vector<FileTypeStat> stats) {
    StateChanges::Operation op(changes_);
    statistics_.replace(std::move(stats));
}

void StatsUpdates::schedule(std::vector<NodeRef> removed, TypeTotals added) {
    assertGuiThread();
    // The id ties this update's stop token to its finish, and it is scheduled under the current
    // generation.
    const std::uint64_t id = statistics_.scheduleUpdate(results_.generation(), std::move(added));
    runInBackground(
        *environment_.utility, &lifetime_,
        [removed = std::move(removed), stop = statistics_.updateStopToken(id)]() mutable {
            RemovedTotals result = collectRemoved(removed, stop);
            // The subtrees travel back with the outcome, to be let go of by `release_`.
            result.heldNodes.insert(result.heldNodes.end(), std::make_move_iterator(removed.begin()),
                                    std::make_move_iterator(removed.end()));
            // Leaves the lambda holding nothing once the subtrees have moved into the result.
            removed.clear();
            return result;
        },
        [this, id](RemovedTotals result) {
            finish(id, std::move(result.totals));
            // Without release_, the references drop when this callback ends, on the GUI thread.
            if (release_) release_(std::move(result.heldNodes));
        },
        // Skipped like a cancelled update, so that the later ones still apply.
        [this, id](std::exception_ptr) { finish(id, std::nullopt); });
}

void StatsUpdates::schedule(std::vector<NodeRef> removed, TypeTotals added, CollectedRemoval collected) {
    assertGuiThread();
    // Example: givesBack is true, tableVersion equals the table's current version, and no update
    // is pending. Then nothing is scheduled and the table stays as it is.
    const bool unchanged = collected.givesBack && collected.tableVersion == statistics_.tableVersion() &&
                           !statistics_.hasPendingUpdates();
    if (!unchanged) {
        const std::uint64_t id = statistics_.scheduleUpdate(results_.generation(), std::move(added));
        // The already collected totals finish at once, behind any pending updates.
        finish(id, std::move(collected.totals));
    }
    // The collection's references join the removed subtrees, to be released together.
    removed.insert(removed.end(), std::make_move_iterator(collected.heldNodes.begin()),
                   std::make_move_iterator(collected.heldNodes.end()));
    if (release_) release_(std::move(removed));
}

void StatsUpdates::finish(std::uint64_t id, std::optional<TypeTotals> removed) {
    StateChanges::Operation op(changes_);
    // Passes the current generation alongside the one the update was scheduled under.
    statistics_.finishUpdate(id, std::move(removed), results_.generation());
}

void StatsUpdates::runApplication(TypeStatistics::Application application) {
    runInBackground(
        *environment_.utility, &lifetime_,
        [application = std::move(application)]() mutable {
            // The application is run on the worker and moved back out for adoption.
            application.run();
            return std::move(application);
        },
        [this](TypeStatistics::Application done) {
            StateChanges::Operation op(changes_);
            // adopt returns the tables it swapped out.
            auto tables = statistics_.adopt(std::move(done), results_.generation());
            // 200,000 rows take milliseconds to free: not on the GUI thread.
            environment_.utility->post([tables = std::move(tables)]() mutable { tables.clear(); });
        },
        [this](std::exception_ptr) {
            StateChanges::Operation op(changes_);
            // A failed run is abandoned against the current generation.
            statistics_.abandonApplication(results_.generation());
        });
}

} // namespace plenwick
