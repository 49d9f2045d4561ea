// plenwick-rescan-bench ROOT FOLDER [--runs N]: scans ROOT into an application state,
// then times rescanning FOLDER (a folder below ROOT) in place against a fresh scan of
// FOLDER alone in a second state, both on the program's thread pools and timed until
// the state has settled (the rescan until its statistics are applied and the old
// subtree let go of too). The two
// take turns; each keeps its best of N runs (default 5). Prints one line:
//   rescan_s, fresh_scan_s, ratio (rescan / fresh), files (in FOLDER),
//   max_frame_ms (the GUI thread's longest stretch without turning its event loop
//   during the rescan), max_frame_cpu_ms (the most processor time the GUI thread
//   spent in one such stretch: on a busy machine a stretch also holds the time the
//   thread waited for a processor), same_totals (1 when every rescan left ROOT's totals as
//   they were), and prune_frame_ms (the longest such stretch while one file of
//   FOLDER is pruned as after a move to the Trash, its statistics update included;
//   prune_frame_cpu_ms the processor time of the longest)

#include "BenchCommon.h"
#include "FrameTimes.h"
#include "NoVolumes.h"

#include "app/AppEnvironment.h"
#include "app/AppState.h"
#include "app/Preferences.h"
#include "app/TreeUpkeep.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

using namespace plenwick;

namespace {

std::unique_ptr<AppState> makeState() {
    AppEnvironment env = AppEnvironment::standard();
    env.volumeSource = std::make_shared<bench::NoVolumes>();
    env.preferences = std::make_shared<MemoryPreferences>();
    return std::make_unique<AppState>(std::move(env));
}

// Checks `done` after every turn of the event loop, and returns when it holds. A turn
// with a time limit would go on turning while a probe's timer keeps the queue from
// running dry, and add up to that limit to the rescans' times but not to the fresh
// scans', whose wait runs no probe.
template <class Done>
void waitUntil(Done done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Scans `path` into `state`; false (with a message) when it did not end in results.
bool scan(AppState& state, const std::string& path) {
    state.startScan(path);
    waitUntil([&] { return state.phase().kind() != AppState::Phase::Kind::scanning; });
    if (state.phase().kind() == AppState::Phase::Kind::results) return true;
    std::fprintf(stderr, "plenwick-rescan-bench: %s: %s\n", path.c_str(), state.phase().message().c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 5;
    if (argc == 5 && std::string_view(argv[3]) == "--runs") {
        if (!bench::parseNumber(argv[4], runs) || runs < 1) runs = 0;
    } else if (argc != 3) {
        runs = 0;
    }
    if (runs == 0) {
        std::fprintf(stderr, "usage: plenwick-rescan-bench ROOT FOLDER [--runs N]\n");
        return 2;
    }
    const std::string rootPath = argv[1];
    const std::string folderPath = argv[2];

    const auto state = makeState();
    const auto fresh = makeState();
    if (!scan(*state, rootPath)) return 1;
    const NodeRef folder = state->nodeForURL(folderPath);
    if (!folder || !folder->isContainer() || !folder->parent()) {
        std::fprintf(stderr, "plenwick-rescan-bench: %s is no folder below %s\n", folderPath.c_str(), rootPath.c_str());
        return 1;
    }
    const std::int64_t files = folder->fileCount();
    const std::int64_t size = state->root()->size();
    const std::int64_t logical = state->root()->logicalSize();

    double bestRescan = 1e30, bestFresh = 1e30, bestFrame = 1e30, bestFrameCpu = 1e30;
    bool sameTotals = true;
    for (int run = 0; run < runs; ++run) {
        bench::LongestTurn probe;
        bench::LongestTurn cpuProbe(true);
        auto start = std::chrono::steady_clock::now();
        probe.start();
        cpuProbe.start();
        state->rescanFolder(state->nodeForURL(folderPath));
        waitUntil([&] {
            return state->refreshingFolders().empty() && !state->hasStatsUpdates() &&
                   !state->treeUpkeep().isDisposing() && !state->treeUpkeep().isUpdatingLinks();
        });
        bestRescan = std::min(bestRescan, bench::secondsSince(start));
        // One more turn, so that the probes time the one that settled it too.
        QCoreApplication::processEvents();
        const double maxFrame = probe.stop();
        bestFrameCpu = std::min(bestFrameCpu, cpuProbe.stop());
        bestFrame = std::min(bestFrame, maxFrame);
        sameTotals = sameTotals && state->root()->size() == size && state->root()->logicalSize() == logical;

        start = std::chrono::steady_clock::now();
        if (!scan(*fresh, folderPath)) return 1;
        bestFresh = std::min(bestFresh, bench::secondsSince(start));
    }

    // One file of the folder pruned, as after moving it to the Trash.
    NodeRef file;
    for (const NodeRef& child : state->nodeForURL(folderPath)->children())
        if (!child->isContainer()) {
            file = child;
            break;
        }
    double pruneFrame = -1, pruneFrameCpu = -1;
    if (file) {
        bench::LongestTurn probe;
        bench::LongestTurn cpuProbe(true);
        bool pruned = false;
        probe.start();
        cpuProbe.start();
        QTimer::singleShot(0, [&] { state->treeUpkeep().pruneInSlices({file}, [&](auto&&...) { pruned = true; }); });
        waitUntil([&] {
            return pruned && !state->treeUpkeep().isPruning() && !state->hasStatsUpdates() &&
                   !state->treeUpkeep().isDisposing();
        });
        QCoreApplication::processEvents();
        pruneFrame = probe.stop();
        pruneFrameCpu = cpuProbe.stop();
    }

    bench::ResultLine line;
    line.add("rescan_s", bestRescan, 5);
    line.add("fresh_scan_s", bestFresh, 5);
    line.add("ratio", bestRescan / bestFresh, 2);
    line.add("files", files);
    line.add("max_frame_ms", bestFrame, 2);
    line.add("max_frame_cpu_ms", bestFrameCpu, 2);
    line.add("same_totals", sameTotals ? 1 : 0);
    line.add("prune_frame_ms", pruneFrame, 2);
    line.add("prune_frame_cpu_ms", pruneFrameCpu, 2);
    line.print();
    return 0;
}
