#pragma once
// The trash moves and the uninstall entry as the program wires them, without the
// state, with a record of what they asked of the tree's upkeep, read from what it did.

#include "StateFixture.h"
#include "app/Alerts.h"
#include "app/AppEnvironment.h"
#include "app/CollectorEdits.h"
#include "app/ScanResults.h"
#include "app/TrashMoves.h"
#include "app/TreeUpkeep.h"
#include "app/UninstallEntry.h"

#include "app/NodeMapping.h"
#include "app/StateParts.h"

#include <optional>

namespace plenwick::test {

// Forwards jobs to another executor and tells of each as it is posted.
class PostsTold final : public Executor {
public:
    PostsTold(std::shared_ptr<Executor> target, std::function<void()> told)
        : target_(std::move(target)), told_(std::move(told)) {}
    void post(std::function<void()> job) override {
        told_();
        target_->post(std::move(job));
    }

private:
    std::shared_ptr<Executor> target_;
    std::function<void()> told_;
};

// /scan 170: Big 100 (big1 60, big2 40), Mail.app 60 (package), t.txt 10.
class TrashWorkflowTest : public StateTest {
protected:
    void SetUp() override {
        parts->results.addNodeHolder([this](const NodeMapping& mapping) { remapped(mapping); });

        root = folder("/scan", {folder("Big", {file("big1", 60), file("big2", 40)}),
                                node("Mail.app", FileNode::Kind::package, 60), file("t.txt", 10)});
        big = child(root, "Big");
        big1 = child(big, "big1");
        mail = child(root, "Mail.app");
        showRoot();
        buildWorkflows();
        heard = 0;
    }
    void TearDown() override {
        dropWorkflows();
        parts.reset();
        StateTest::TearDown();
    }

    void buildWorkflows() {
        workflows.emplace(*parts);
        moves = &workflows->trashMoves;
        entry = &workflows->uninstallEntry;
        upkeep = &workflows->upkeep;
        rules = &workflows->collectorEdits;
    }
    // The workflows go: outcomes arriving later are dropped.
    void dropWorkflows() {
        workflows.reset();
        moves = nullptr;
        entry = nullptr;
        upkeep = nullptr;
        rules = nullptr;
    }
    // The tree is the results again (after they were closed).
    void showRoot() {
        StateChanges::Operation op(changes);
        parts->results.setRoot(root);
    }

    AppEnvironment toldEnvironment() {
        AppEnvironment environment = fakeEnvironment();
        environment.utility = std::make_shared<PostsTold>(utility, [this] { utilityPosted(); });
        return environment;
    }

    // The upkeep's steps as they show: a prune's repair, the results' end, and the jobs
    // it posts: the statistics' update after a repair, the scan volume's refresh.
    void remapped(const NodeMapping& mapping) {
        if (dynamic_cast<const ClearedTree*>(&mapping)) {
            asked.push_back("close");
        } else if (const auto* prune = dynamic_cast<const PrunedNodes*>(&mapping)) {
            asked.push_back("remap");
            statsRemoved.clear();
            for (const PrunedNodes::Removal& removal : prune->removals()) statsRemoved.push_back(removal.node);
        }
    }
    void utilityPosted() {
        const std::int64_t generation = parts->volumes.volumes().scanVolumeGeneration();
        if (generation != scanVolumeGeneration_) {
            scanVolumeGeneration_ = generation;
            asked.push_back("refresh");
        } else if (!asked.empty() && asked.back() == "remap" && parts->stats.statistics().hasPendingUpdates()) {
            asked.push_back("stats");
        }
    }

    StateChanges changes{[this](StateChanges::Fields fields) {
        heard |= fields;
        ++notifications;
    }};
    std::optional<StateParts> parts{std::in_place, changes, toldEnvironment(),
                                    ScanResults::EditSignals{[this] { asked.push_back("edit"); }, {}}};
    Alerts& alerts = parts->alerts;
    std::optional<StateWorkflows> workflows;
    TrashMoves* moves = nullptr;
    UninstallEntry* entry = nullptr;
    TreeUpkeep* upkeep = nullptr;
    CollectorEdits* rules = nullptr;

    StateChanges::Fields heard = 0;
    int notifications = 0;
    std::vector<std::string> asked;
    std::vector<NodeRef> statsRemoved;
    NodeRef root, big, big1, mail;

private:
    std::int64_t scanVolumeGeneration_ = 0;
};

} // namespace plenwick::test
