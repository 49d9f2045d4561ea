#pragma once
// The moves to the Trash: the whole collector, with the leftovers recorded for its
// apps, or the one item awaiting confirmation; the tree's upkeep prunes what moved.
//
// The moves run in the background on the user-initiated executor (the administrator
// step may wait for a password); the state changes only when their outcome is back on
// the GUI thread, and then by identity: whatever left the tree meanwhile is passed
// over. Outcomes reach this object only while it lives.

#include "app/AppEnvironment.h"
#include "app/Collector.h"
#include "app/StateChanges.h"
#include "app/TreeUpkeep.h"
#include "apps/AppInfo.h"
#include "scanner/FileNode.h"
#include "uninstaller/Remnant.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace plenwick {

class Alerts;
class FolderRescan;
class ScanResults;

// What a move of the collector did: the bytes that went to the Trash, and whether
// some went to a Trash inside the scanned folder, where they still count (moved,
// not freed).
struct TrashOutcome {
    std::int64_t bytes = 0;
    bool intoScannedTrash = false;
};

class TrashMoves {
public:
    TrashMoves(StateChanges& changes, const AppEnvironment& environment, ScanResults& results, Collector& collector,
               Alerts& alerts, TreeUpkeep& upkeep, FolderRescan& folderRescan)
        : changes_(changes), environment_(environment), results_(results), alerts_(alerts), upkeep_(upkeep),
          folderRescan_(folderRescan), collector_(collector) {}
    TrashMoves(const TrashMoves&) = delete;
    TrashMoves& operator=(const TrashMoves&) = delete;
    // An app read under way for a move stops; its outcome is dropped.
    ~TrashMoves() { stop_.request_stop(); }

    // ---- Moves ----
    using TrashOutcome = plenwick::TrashOutcome;
    // Moves every collected item (and the leftovers recorded for the apps among them),
    // has what moved pruned and reports failures through the last error; then calls `done`
    // with the outcome. Refused while a move of the collector is under way (`done`
    // hears 0 bytes at once). A Trash inside the scanned folder that took items is
    // scanned again in place, so that they count there.
    using TrashDone = std::function<void(const TrashOutcome& outcome)>;
    void trashCollected(TrashDone done = {});
    // Moves one item and prunes it; the caller has cleared the pending item. When the
    // item was a readable app, `appTrashed` hears of it with its place in the Trash.
    using AppTrashed = std::function<void(const AppInfo& app, std::optional<std::string> trashURL)>;
    void trashPending(const NodeRef& node, AppTrashed appTrashed = {});

private:
    struct CollectorTrash;
    // The helper hears of the apps at `appPaths` before anything moves: their bundles
    // are read in the background and announced, then `move` runs with those read
    // (none when no path was given or the reading failed).
    void announceAppsThenMove(std::vector<std::string> appPaths, std::function<void(std::vector<AppInfo>)> move);
    // What moved leaves the collector, then the tree a slice at a time; `done` hears
    // the outcome once the last slice is pruned.
    void finishCollectorTrash(std::shared_ptr<CollectorTrash> job, const TrashDone& done);

    StateChanges& changes_;
    const AppEnvironment& environment_;
    ScanResults& results_;
    Alerts& alerts_;
    TreeUpkeep& upkeep_;
    FolderRescan& folderRescan_;
    Collector& collector_;
    std::stop_source stop_; // stops the apps' reads when this object goes
    QObject lifetime_;
};

} // namespace plenwick
