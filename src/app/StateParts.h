#pragma once
// The state's parts and workflows wired once, for the program and its tests alike.
//
// `StateParts` holds the fields: what the window shows, the results, navigation, alerts, the collector,
// the statistics, the presentation and the volumes, each repaired after every edit
// of the tree. `StateWorkflows` holds the operations that take time and reach those
// parts: the scan run, the tree's upkeep that every edit of the tree goes through,
// the folder rescan, the collector's rules, the moves to the Trash and the
// uninstall entry. The workflows go before the parts they reach, and may go alone: their
// outcomes arriving later are dropped.
//
// Everything one side talks to outside the program comes from the environment, so a
// test replaces what it fakes there and gets the graph the program ships.

#include "app/Alerts.h"
#include "app/AppEnvironment.h"
#include "app/Collector.h"
#include "app/CollectorEdits.h"
#include "app/FolderRescan.h"
#include "app/Navigation.h"
#include "app/Presentation.h"
#include "app/ScanResults.h"
#include "app/ScanRun.h"
#include "app/StateChanges.h"
#include "app/StatsUpdates.h"
#include "app/TrashMoves.h"
#include "app/TreeUpkeep.h"
#include "app/UninstallEntry.h"
#include "app/VolumeRefresh.h"
#include "app/WindowPhase.h"

namespace plenwick {

struct StateParts {
    // `environment`'s unset services are completed with the standard ones; `treeEdits`
    // hears of every edit of the tree.
    StateParts(StateChanges& changes, AppEnvironment environment, ScanResults::EditSignals treeEdits = {});
    StateParts(const StateParts&) = delete;
    StateParts& operator=(const StateParts&) = delete;

    StateChanges& changes;
    const AppEnvironment environment;
    WindowPhase phase;
    ScanResults results;
    Navigation navigation;
    Alerts alerts;
    Collector collector;
    StatsUpdates stats;
    Presentation presentation;
    VolumeRefresh volumes;
};

struct StateWorkflows {
    explicit StateWorkflows(StateParts& parts);
    StateWorkflows(const StateWorkflows&) = delete;
    StateWorkflows& operator=(const StateWorkflows&) = delete;

    ScanRun scanRun;
    TreeUpkeep upkeep;
    FolderRescan folderRescan;
    CollectorEdits collectorEdits;
    TrashMoves trashMoves;
    UninstallEntry uninstallEntry;
};

} // namespace plenwick
