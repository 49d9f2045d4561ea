#include "app/StateParts.h"

#include "app/NodeMapping.h"
#include "app/UninstallServices.h"

namespace plenwick {

namespace {

AppEnvironment completed(AppEnvironment environment) {
    if (!environment.scans) environment.scans = environment.userInitiated;
    // One Trash for the state's moves and its uninstall sessions.
    environment.trash = completedTrashServices(std::move(environment.trash));
    if (!environment.uninstall.trash) environment.uninstall.trash = environment.trash.trashItems;
    environment.uninstall = completedUninstallServices(std::move(environment.uninstall), environment.userInitiated);
    return environment;
}

} // namespace

StateParts::StateParts(StateChanges& changes, AppEnvironment environment, ScanResults::EditSignals treeEdits)
    : changes(changes), environment(completed(std::move(environment))), phase(changes), results(changes, std::move(treeEdits)),
      navigation(changes), alerts(changes), collector(changes), stats(changes, this->environment, results),
      presentation(changes, results, navigation, stats.statistics()), volumes(changes, this->environment, results) {
    // Every part holding nodes of the tree, and how an edit moves them:
    //   focus                    to the nearest place that still stands
    //   both histories           to their counterparts (folders only), then pruned
    //   selection, pendingTrash  to their counterparts, or none
    //   hovered                  kept only while it is the same node
    //   quickLookURL             the preview closes when it showed something removed
    //   the collector            items, their leftovers, the offers and the apps
    //                            already offered to their counterparts, or dropped
    //   the hard-link record     names to their counterparts, or dropped
    // `refreshingFolders` is left to the rescans, which take their folders out when
    // they end; a reset empties it with the generation that drops their outcomes.
    results.addNodeHolder([this](const NodeMapping& mapping) { navigation.remap(mapping, results.root().get()); });
    results.addNodeHolder([this](const NodeMapping& mapping) { alerts.remap(mapping); });
    results.addNodeHolder([this](const NodeMapping& mapping) { presentation.remap(mapping); });
    results.addNodeHolder([this](const NodeMapping& mapping) { collector.remap(mapping); });
}

StateWorkflows::StateWorkflows(StateParts& parts)
    : scanRun(parts.changes, parts.environment,
              {parts.results, parts.navigation, parts.presentation, parts.alerts, parts.stats, parts.volumes, parts.phase}),
      upkeep(parts.changes,
             {parts.results, parts.presentation, parts.stats, parts.volumes, parts.phase, scanRun}),
      folderRescan(parts.changes, parts.environment, {parts.results, parts.alerts, scanRun, parts.volumes, upkeep, parts.stats}),
      collectorEdits(parts.changes, parts.environment, parts.results, parts.collector),
      trashMoves(parts.changes, parts.environment, parts.results, parts.collector, parts.alerts, upkeep,
                 folderRescan),
      uninstallEntry(parts.changes, parts.environment, parts.results, parts.alerts, parts.collector, collectorEdits,
                     upkeep, folderRescan) {}

} // namespace plenwick
