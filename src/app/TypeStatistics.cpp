/*
 * Keeps the file-type table and extension colours, replacing them on a whole scan and otherwise
 * applying scheduled differences. Collected updates leave the queue, pass through startApplication
 * into an Application that runs on the runner or at once, and come back through adopt, which swaps
 * the new table in or sends the updates round again. Tables and colour maps are shared pointers
 * that are replaced rather than edited, except that adopt adds new colours to the current map, so
 * a running application only reads fixed snapshots.
 */
#include "app/TypeStatistics.h"

#include <algorithm>
#include <iterator>

namespace plenwick {

TypeStatistics::TypeStatistics(StateChanges& changes)
    : changes_(changes), table_(std::make_shared<const TypeStatsTable>()),
      colors_(std::make_shared<ExtensionColors>()) {}

void TypeStatistics::Application::run() {
    // Copied only once something changes: an update that gives back what it took
    // (a rescan finding the same files) costs no copy.
    std::shared_ptr<TypeStatsTable> table;
    StringMap<RGB> added;
    int next = nextColorIndex_;
    // Each new extension takes the next index from this application's own start. For example, from
    // a start of 5, two new extensions get 5 and 6, and adopt then moves the counter to 7.
    const TypeStatColour colourOf = [&](const std::string& ext) {
        if (const auto it = added.find(ext); it != added.end()) return it->second;
        if (const auto it = colors_->find(ext); it != colors_->end()) return it->second;
        const RGB colour = extensionColorForIndex(next++);
        added.emplace(ext, colour);
        newColors_.emplace_back(ext, colour);
        return colour;
    };
    bool changed = false;
    for (StatsUpdateQueue::Update& update : updates_) {
        // Updates without collected removals were filtered out by startApplication; this guards
        // against any left.
        if (!update.removed) continue;
        // The updates' own totals stay as they came, should they be applied again.
        TypeTotals removed = *update.removed;
        TypeTotals added = update.added;
        // Once a copy exists, later updates compare against it, so each update sees the ones
        // before it applied.
        const TypeStatsTable& current = table ? *table : *base_;
        dropUnchangedTypeTotals(current.index, removed, added);
        if (removed.empty() && added.empty()) continue;
        if (!table) table = std::make_shared<TypeStatsTable>(*base_);
        changed = applyTypeStatsDelta(table->stats, table->index, colourOf, removed, added) || changed;
    }
    // A copy that ended up unchanged is not kept, so adopt sees no table and does not bump the
    // version.
    if (changed) table_ = std::move(table);
    ran_ = true;
}

void TypeStatistics::replace(std::vector<FileTypeStat> stats) {
    ExtensionColors colors;
    for (const FileTypeStat& stat : stats) colors.emplace(stat.ext, stat.rgb);
    // The colour sequence continues after the extensions of the whole scan.
    nextColorIndex_ = static_cast<int>(stats.size());
    // An equal table is kept, so the version and the change signal only move on a real difference.
    if (stats != table_->stats) {
        auto table = std::make_shared<TypeStatsTable>();
        table->stats = std::move(stats);
        table->index = indexTypeStats(table->stats);
        table_ = std::move(table);
        ++tableVersion_;
        changes_.touch(StateField::typeStats);
    }
    assignColors(std::move(colors));
}

void TypeStatistics::clear() {
    cancelUpdates();
    if (!table_->stats.empty()) {
        table_ = std::make_shared<const TypeStatsTable>();
        ++tableVersion_;
        changes_.touch(StateField::typeStats);
    }
    assignColors(ExtensionColors());
}

void TypeStatistics::cancelUpdates() {
    updates_.cancelAll();
    // An application under way is dropped when it comes back.
    for (std::stop_source& task : applyingTasks_) task.request_stop();
}

std::uint64_t TypeStatistics::scheduleUpdate(std::int64_t generation, TypeTotals added) {
    return updates_.schedule(generation, std::move(added));
}

void TypeStatistics::finishUpdate(std::uint64_t id, std::optional<TypeTotals> removed, std::int64_t generation) {
    updates_.finish(id, std::move(removed));
    startApplication({}, generation);
}

void TypeStatistics::startApplication(std::vector<StatsUpdateQueue::Update> carried, std::int64_t generation) {
    // While one is under way, ready updates stay queued; adopt or abandonApplication starts the
    // next one.
    if (applying_) return;
    std::vector<StatsUpdateQueue::Update> ready = updates_.takeReady();
    // Carried updates go first because they were scheduled before anything still in the queue.
    ready.insert(ready.begin(), std::make_move_iterator(carried.begin()), std::make_move_iterator(carried.end()));
    // Dropped here: updates whose collection failed or was cancelled, and those of earlier
    // results.
    std::erase_if(ready, [&](const StatsUpdateQueue::Update& update) {
        return !update.removed || update.task.stop_requested() || update.generation != generation;
    });
    if (ready.empty()) return;

    Application application;
    application.base_ = table_;
    application.colors_ = colors_;
    application.nextColorIndex_ = nextColorIndex_;
    // The stop sources are kept so that cancelUpdates can mark this batch as stale while it runs.
    applyingTasks_.clear();
    for (const StatsUpdateQueue::Update& update : ready) applyingTasks_.push_back(update.task);
    application.updates_ = std::move(ready);
    applying_ = true;
    if (runner_) {
        runner_(std::move(application));
        return;
    }
    application.run();
    adopt(std::move(application), generation);
}

std::vector<std::shared_ptr<const TypeStatsTable>> TypeStatistics::adopt(Application done, std::int64_t generation) {
    applying_ = false;
    applyingTasks_.clear();
    const bool stale = std::any_of(done.updates_.begin(), done.updates_.end(), [&](const StatsUpdateQueue::Update& u) {
        return u.task.stop_requested() || u.generation != generation;
    });
    // A replace or clear since the start changes `table_` or the colours pointer, and either makes
    // the result stale.
    if (!done.ran_ || stale || done.base_ != table_ || done.colors_ != colors_ ||
        done.nextColorIndex_ != nextColorIndex_) {
        // Made for another table, or some of it no longer applies: what still does is
        // applied again to the table of now.
        startApplication(std::move(done.updates_), generation);
        return {std::move(done.base_), std::move(done.table_)};
    }
    if (done.table_) {
        table_ = std::move(done.table_);
        ++tableVersion_;
        changes_.touch(StateField::typeStats);
    }
    done.colors_.reset();
    // Colours are added in place, as this application read this very map; the counter moves by as
    // many as it handed out.
    if (!done.newColors_.empty()) {
        for (auto& [ext, colour] : done.newColors_) colors_->emplace(std::move(ext), colour);
        nextColorIndex_ += static_cast<int>(done.newColors_.size());
        changes_.touch(StateField::extensionColors);
        ++colorsVersion_;
    }
    startApplication({}, generation);
    // If nothing changed, this is the base, which is still the current table.
    return {std::move(done.base_)}; // the table replaced, or the current one again
}

void TypeStatistics::abandonApplication(std::int64_t generation) {
    applying_ = false;
    applyingTasks_.clear();
    startApplication({}, generation);
}

void TypeStatistics::assignColors(ExtensionColors colors) {
    if (colors == *colors_) return;
    // A new map, so that an application under way keeps reading the one it was given.
    colors_ = std::make_shared<ExtensionColors>(std::move(colors));
    changes_.touch(StateField::extensionColors);
    ++colorsVersion_;
}

} // namespace plenwick
