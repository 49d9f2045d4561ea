#pragma once
// The file-type statistics of the tree and the colour of each extension. A whole
// scan replaces them; an edit of the tree updates them by difference, in the order
// the updates were scheduled, each collecting what left in the background. The
// updates ready are applied together off the GUI thread to a copy of the table, which
// the GUI thread then swaps in: it never moves rows itself. Colours never change
// while an extension is known: one that returns takes its old colour, new ones
// continue the sequence.

#include "app/StateChanges.h"
#include "app/StatsUpdateQueue.h"
#include "app/TypeStatsDelta.h"
#include "scanner/FileTypeStatsBuilder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace plenwick {

// Sorted statistics and their index.
struct TypeStatsTable {
    std::vector<FileTypeStat> stats;
    TypeStatsIndex index; // of stats
};

class TypeStatistics {
public:
    // Updates applied together to the table current when they were taken: `run` (any
    // thread) makes the new table, `adopt` (the GUI thread) swaps it in.
    class Application {
    public:
        void run();

    private:
        friend class TypeStatistics;
        std::shared_ptr<const TypeStatsTable> base_;
        std::shared_ptr<const ExtensionColors> colors_;
        int nextColorIndex_ = 0;
        std::vector<StatsUpdateQueue::Update> updates_;
        // Made by run: the new table (none: the statistics did not change) and the
        // colours of extensions new to `colors_`, in the order given.
        std::shared_ptr<const TypeStatsTable> table_;
        std::vector<std::pair<std::string, RGB>> newColors_;
        bool ran_ = false;
    };
    // Where applications run; `adopt` is to be called with each once it ran. Unset:
    // each runs at once, on the calling thread.
    using Runner = std::function<void(Application)>;

    explicit TypeStatistics(StateChanges& changes);
    TypeStatistics(const TypeStatistics&) = delete;
    TypeStatistics& operator=(const TypeStatistics&) = delete;

    const std::vector<FileTypeStat>& stats() const noexcept { return table_->stats; }
    // The table itself, to be read on any thread (it never changes), and the count of
    // the tables swapped in so far: the same count, the same table.
    std::shared_ptr<const TypeStatsTable> table() const noexcept { return table_; }
    std::uint64_t tableVersion() const noexcept { return tableVersion_; }
    const ExtensionColors& extensionColors() const noexcept { return *colors_; }
    // Counts the changes of the colours (marked with their field), so that style
    // caches can tell them apart.
    std::int64_t extensionColorsVersion() const noexcept { return colorsVersion_; }
    int nextColorIndex() const noexcept { return nextColorIndex_; }
    bool hasPendingUpdates() const noexcept { return updates_.hasPending() || applying_; }

    void setRunner(Runner runner) { runner_ = std::move(runner); }

    // The statistics of a whole tree, each with its colour; the colour sequence goes on
    // after them. Pending updates are left alone.
    void replace(std::vector<FileTypeStat> stats);
    // No statistics and no colours; every pending update is cancelled.
    void clear();
    void cancelUpdates();

    // An update after an edit of the tree of results `generation`: `added` are the
    // totals of what entered it; the totals of what left are collected in the
    // background, which stops when `updateStopToken(id)` asks. Returns its id.
    std::uint64_t scheduleUpdate(std::int64_t generation, TypeTotals added);
    std::stop_token updateStopToken(std::uint64_t id) const { return updates_.stopToken(id); }
    // Records the collection of update `id` (none: cancelled or failed, skipped), then
    // applies every update now ready, in scheduling order, that belongs to the current
    // results `generation`.
    void finishUpdate(std::uint64_t id, std::optional<TypeTotals> removed, std::int64_t generation);
    // Takes an application that ran, made for the table still current: swaps its table
    // in. One made for an earlier table runs again. Returns the tables it held, the one
    // replaced among them, to be let go of off the GUI thread.
    std::vector<std::shared_ptr<const TypeStatsTable>> adopt(Application done, std::int64_t generation);
    // An application that failed to run: its updates are skipped, the next ones apply.
    void abandonApplication(std::int64_t generation);

private:
    // Hands the updates ready (after `carried`, those of an application to be redone)
    // to an application, unless one is under way.
    void startApplication(std::vector<StatsUpdateQueue::Update> carried, std::int64_t generation);
    void assignColors(ExtensionColors colors);

    StateChanges& changes_;
    std::shared_ptr<const TypeStatsTable> table_;
    std::uint64_t tableVersion_ = 0;
    std::shared_ptr<ExtensionColors> colors_;
    std::int64_t colorsVersion_ = 0;
    int nextColorIndex_ = 0;
    StatsUpdateQueue updates_;
    Runner runner_;
    bool applying_ = false;
    std::vector<std::stop_source> applyingTasks_; // of the updates under way
};

} // namespace plenwick
