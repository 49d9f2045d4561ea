// plenwick-prune-bench SHAPE N [--runs R]: builds a tree in memory, shows it in an
// application state and prunes N files of it, a slice at a time as after a move of N
// collected items to the Trash, until the state has settled (the statistics' updates
// applied too). SHAPE is
//   one-folder  one folder of N files, all of them pruned
//   per-folder  N folders of one file each, every file pruned
//   mixed       N folders of one file beside a folder of N files, the N files of
//               that folder and every other one-file folder's file pruned
// Each run keeps its best of R (default 3). The slowest frame is the longest the GUI
// thread spent on one event (the views repaint between two). Prints one line:
//   shape, items, prune_s (from the call to the settled state), max_frame_ms (wall
//   time), max_frame_cpu_ms (the GUI thread's processor time), root_ok (1 when the
//   root's totals dropped by exactly what was pruned)

#include "BenchCommon.h"
#include "NoVolumes.h"

#include "app/AppEnvironment.h"
#include "app/AppState.h"
#include "app/Preferences.h"
#include "app/ScanRun.h"
#include "app/TreeUpkeep.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace plenwick;

namespace {

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Times every event it delivers; the longest is the slowest frame. The thread's
// processor time leaves out the time other programs of a shared machine took from it.
class TimedApplication : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        const bool handled = QCoreApplication::notify(receiver, event);
        longest = std::max(longest, static_cast<double>(timer.nsecsElapsed()) / 1e6);
        longestCpu = std::max(longestCpu, threadCpuMs() - cpu);
        return handled;
    }
    double longest = 0;
    double longestCpu = 0;
};

std::unique_ptr<AppState> makeState() {
    AppEnvironment env = AppEnvironment::standard();
    env.volumeSource = std::make_shared<bench::NoVolumes>();
    env.preferences = std::make_shared<MemoryPreferences>();
    return std::make_unique<AppState>(std::move(env));
}

NodeRef makeFolder(const std::string& name, std::vector<NodeRef> children) {
    std::int64_t size = 4096, files = 0;
    for (const NodeRef& c : children) {
        size += c->size();
        files += c->fileCount();
    }
    NodeRef folder = FileNode::make(name, FileNode::Kind::directory, size, size, files, 0);
    folder->setChildren(std::move(children));
    folder->sortChildren();
    return folder;
}

NodeRef makeFile(std::size_t i) {
    // Sizes vary so that the order has work to do; names are unique in their folder.
    const std::int64_t size = 4096 * static_cast<std::int64_t>(1 + i % 97);
    return FileNode::make("file" + std::to_string(i) + ".dat", FileNode::Kind::file, size, size, 1, 0);
}

struct Fixture {
    NodeRef root;
    std::vector<NodeRef> pruned;
};

Fixture build(const std::string& shape, std::size_t n) {
    Fixture f;
    std::vector<NodeRef> top;
    if (shape == "one-folder" || shape == "mixed") {
        std::vector<NodeRef> files;
        for (std::size_t i = 0; i < n; ++i) files.push_back(makeFile(i));
        f.pruned = files;
        top.push_back(makeFolder("one", std::move(files)));
    }
    if (shape == "per-folder" || shape == "mixed") {
        for (std::size_t i = 0; i < n; ++i) {
            NodeRef file = makeFile(i);
            if (shape == "per-folder" || i % 2 == 0) f.pruned.push_back(file);
            top.push_back(makeFolder("folder" + std::to_string(i), {file}));
        }
    }
    f.root = makeFolder("/bench", std::move(top));
    return f;
}

} // namespace

int main(int argc, char** argv) {
    TimedApplication app(argc, argv);
    int runs = 3;
    std::size_t n = 0;
    const std::string shape = argc >= 3 ? argv[1] : "";
    bool ok = argc >= 3 && bench::parseNumber(argv[2], n) && n > 0 &&
              (shape == "one-folder" || shape == "per-folder" || shape == "mixed");
    if (ok && argc == 5 && std::string_view(argv[3]) == "--runs")
        ok = bench::parseNumber(argv[4], runs) && runs > 0;
    else if (argc != 3)
        ok = false;
    if (!ok) {
        std::fprintf(stderr, "usage: plenwick-prune-bench one-folder|per-folder|mixed N [--runs R]\n");
        return 2;
    }

    double best = 1e30, bestFrame = 1e30, bestCpuFrame = 1e30;
    bool rootOk = true;
    for (int run = 0; run < runs; ++run) {
        const auto state = makeState();
        Fixture f = build(shape, n);
        std::int64_t prunedSize = 0;
        for (const NodeRef& node : f.pruned) prunedSize += node->size();
        const std::int64_t before = f.root->size();
        state->scanRun().finish(f.root, {});
        QCoreApplication::processEvents();

        const auto start = std::chrono::steady_clock::now();
        app.longest = 0;
        app.longestCpu = 0;
        QTimer::singleShot(0, [&] {
            state->treeUpkeep().pruneInSlices(std::move(f.pruned), {});
            f.pruned.clear();
        });
        while (!f.pruned.empty() || state->hasStatsUpdates() || state->treeUpkeep().isPruning())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double maxFrame = app.longest;
        bestCpuFrame = std::min(bestCpuFrame, app.longestCpu);
        best = std::min(best, bench::secondsSince(start));
        bestFrame = std::min(bestFrame, maxFrame);
        rootOk = rootOk && f.root->size() == before - prunedSize;
    }

    std::printf("shape=%s items=%zu prune_s=%.3f max_frame_ms=%.2f max_frame_cpu_ms=%.2f root_ok=%d\n", shape.c_str(), n,
                best, bestFrame, bestCpuFrame, rootOk ? 1 : 0);
    return 0;
}
