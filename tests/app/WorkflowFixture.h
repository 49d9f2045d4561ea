#pragma once
// The state's parts and workflows as the program wires them, without the state:
// manual executors, fixed volumes and a change set that records what its observers
// heard.

#include "StateFixture.h"
#include "app/Alerts.h"
#include "app/AppEnvironment.h"
#include "app/FolderRescan.h"
#include "app/Navigation.h"
#include "app/Presentation.h"
#include "app/ScanResults.h"
#include "app/ScanRun.h"
#include "app/StatsUpdates.h"
#include "app/VolumeRefresh.h"

#include "app/NodeMapping.h"
#include "app/StateParts.h"
#include "common/TestEnvironment.h"

#include <memory>
#include <optional>
#include <utility>

namespace plenwick::test {

// A change set on its own; each outermost operation's bits are kept in order.
class HeardChanges : public StateChanges {
public:
    HeardChanges() : StateChanges([this](Fields fields) { heard.push_back(fields); }) {}
    std::vector<Fields> heard;
};

class WorkflowTest : public ::testing::Test {
protected:
    WorkflowTest() {
        // What a rescan found gone reaches the prune.
        results.addNodeHolder([this](const NodeMapping& mapping) {
            if (const auto* prune = dynamic_cast<const PrunedNodes*>(&mapping))
                for (const PrunedNodes::Removal& removal : prune->removals()) pruned.push_back(removal.node);
        });
    }
    ~WorkflowTest() override { dropAll(); }

    // The workflows over the parts.
    void build() {
        workflows.emplace(*parts);
        scan = &workflows->scanRun;
        rescan = &workflows->folderRescan;
    }
    // The workflows go: outcomes arriving later are dropped.
    void dropWorkflows() {
        workflows.reset();
        scan = nullptr;
        rescan = nullptr;
    }
    // Workflows and parts go.
    void dropAll() {
        dropWorkflows();
        stats = nullptr;
        volumes = nullptr;
        parts.reset();
    }
    static void deliver() { QCoreApplication::processEvents(); }
    void settle() { settleJobs(*userInitiated, *utility); }
    bool heard(StateField field) const {
        for (auto fields : changes.heard)
            if (fields & stateBit(field)) return true;
        return false;
    }
    AppEnvironment fakeEnvironment() const {
        return testEnvironment(userInitiated, utility, volumeSource);
    }

    std::shared_ptr<ManualExecutor> userInitiated = std::make_shared<ManualExecutor>();
    std::shared_ptr<ManualExecutor> utility = std::make_shared<ManualExecutor>();
    std::shared_ptr<FixedVolumes> volumeSource = std::make_shared<FixedVolumes>();
    HeardChanges changes;
    std::optional<StateParts> parts{std::in_place, changes, fakeEnvironment()};
    std::optional<StateWorkflows> workflows;
    ScanResults& results = parts->results;
    Navigation& navigation = parts->navigation;
    Alerts& alerts = parts->alerts;
    StatsUpdates* stats = &parts->stats;
    Presentation& presentation = parts->presentation;
    VolumeRefresh* volumes = &parts->volumes;
    ScanRun* scan = nullptr;
    FolderRescan* rescan = nullptr;
    std::vector<NodeRef> pruned;
    QTemporaryDir dir;
};

} // namespace plenwick::test
