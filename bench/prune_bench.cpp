// plenwick-prune-bench SHAPE N [--runs R] [--outline]: builds a tree in memory, shows
// it in an application state and prunes N files of it, a slice at a time as after a
// move of N collected items to the Trash, until the state has settled (the
// statistics' updates applied too). With --outline the state is shown in the main
// window (offscreen), its outline with every folder open. SHAPE is
//   one-folder  one folder of N files, all of them pruned
//   per-folder  N folders of one file each, every file pruned
//   mixed       N folders of one file beside a folder of N files, the N files of
//               that folder and every other one-file folder's file pruned
// Each run keeps its best of R (default 3). The slowest frame is the longest the GUI
// thread spent on one event (the views repaint between two), timed once the window's
// switch to the results has ended. Prints one line:
//   shape, items, prune_s (from the call to the settled state), max_frame_ms (wall
//   time), max_frame_cpu_ms (the GUI thread's processor time), gui_cpu_s (the GUI
//   thread's processor time over the whole prune), outline_rows (the rows the outline
//   showed before; 0 without it), root_ok (1 when the root's totals dropped by
//   exactly what was pruned), outline_paint_ms (the outline's slowest paint during the
//   prune, wall time), outline_repaint_ms (the best of 20 repaints of the whole
//   outline before the prune; both 0 without it)

#include "BenchCommon.h"
#include "NoVolumes.h"

#include "app/AppEnvironment.h"
#include "app/AppState.h"
#include "app/Preferences.h"
#include "app/ScanRun.h"
#include "app/TreeUpkeep.h"
#include "mainprogram/MainWindow.h"
#include "mainprogram/PlenwickApp.h"
#include "outline/FileOutlineView.h"
#include "outline/OutlineItemModel.h"
#include "outline/OutlineTableView.h"
#include "results/ResultsView.h"
#include "results/RootView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QVariantAnimation>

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
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        const bool handled = QApplication::notify(receiver, event);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        longest = std::max(longest, ms);
        if (event->type() == QEvent::Paint && receiver == outlineViewport) longestOutlinePaint = std::max(longestOutlinePaint, ms);
        longestCpu = std::max(longestCpu, threadCpuMs() - cpu);
        return handled;
    }
    double longest = 0;
    double longestCpu = 0;
    const QObject* outlineViewport = nullptr;  // the outline's paints are also timed apart
    double longestOutlinePaint = 0;
};

AppEnvironment environment() {
    AppEnvironment env = AppEnvironment::standard();
    env.volumeSource = std::make_shared<bench::NoVolumes>();
    env.preferences = std::make_shared<MemoryPreferences>();
    return env;
}

// The state alone, or in the main window with the outline's folders all open.
class Shown {
public:
    explicit Shown(bool outline) {
        if (outline) {
            program_ = std::make_unique<PlenwickApp>(&environment);
            MainWindow& window = program_->mainWindow();
            window.resize(MainWindow::kDefaultWidth, MainWindow::kDefaultHeight);
            window.show();
        } else {
            state_ = std::make_unique<AppState>(environment());
        }
    }
    AppState& state() { return program_ ? program_->appState() : *state_; }

    // Opens every folder of the tree in the outline, in one insertion of rows; the
    // rows shown, or 0 without an outline.
    std::size_t openEveryFolder(const NodeRef& root) {
        if (!program_) return 0;
        ResultsView* results = program_->mainWindow().rootView()->resultsView();
        auto* sidebar = results ? qobject_cast<FileOutlineView*>(results->sidebar()) : nullptr;
        if (!sidebar) return 0;
        OutlineItemModel& model = sidebar->coordinator().model();
        std::vector<const FileNode*> folders;
        for (const NodeRef& child : root->children())
            if (child->isContainer()) folders.push_back(child.get());
        // Inside a closed root they come with its rows.
        model.setOpen(root.get(), false);
        model.open(folders);
        const FileNode* top[] = {root.get()};
        model.open(top);
        model.finishInsertingRows();
        QApplication::processEvents();
        return static_cast<std::size_t>(model.rowCount());
    }

    // The outline's list, or null without an outline.
    QWidget* outlineViewport() {
        if (!program_) return nullptr;
        auto* table = program_->mainWindow().findChild<OutlineTableView*>();
        return table ? table->viewport() : nullptr;
    }

    // Lets the switch from the home page to the results end: its frames repaint the
    // whole window and are not the prune's.
    void settle() {
        if (!program_) return;
        QElapsedTimer waited;
        waited.start();
        for (RootView* root = program_->mainWindow().rootView(); waited.elapsed() < 5000;) {
            const QVariantAnimation* fade = root ? root->screenSwitch() : nullptr;
            if (!fade || fade->state() != QAbstractAnimation::Running) break;
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        QApplication::processEvents();
    }

private:
    std::unique_ptr<PlenwickApp> program_;
    std::unique_ptr<AppState> state_;
};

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    int runs = 3;
    std::size_t n = 0;
    bool outline = false;
    const std::string shape = argc >= 3 ? argv[1] : "";
    bool ok = argc >= 3 && bench::parseNumber(argv[2], n) && n > 0 &&
              (shape == "one-folder" || shape == "per-folder" || shape == "mixed");
    for (int i = 3; ok && i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--outline")
            outline = true;
        else if (arg == "--runs" && i + 1 < argc)
            ok = bench::parseNumber(argv[++i], runs) && runs > 0;
        else
            ok = false;
    }
    if (!ok) {
        std::fprintf(stderr, "usage: plenwick-prune-bench one-folder|per-folder|mixed N [--runs R] [--outline]\n");
        return 2;
    }

    double best = 1e30, bestFrame = 1e30, bestCpuFrame = 1e30, bestCpu = 1e30;
    double bestOutlinePaint = 1e30, bestRepaint = 1e30;
    std::size_t rows = 0;
    bool rootOk = true;
    for (int run = 0; run < runs; ++run) {
        Shown shown(outline);
        AppState& state = shown.state();
        Fixture f = build(shape, n);
        std::int64_t prunedSize = 0;
        for (const NodeRef& node : f.pruned) prunedSize += node->size();
        const std::int64_t before = f.root->size();
        state.scanRun().finish(f.root, {});
        QApplication::processEvents();
        rows = shown.openEveryFolder(f.root);
        shown.settle();
        QWidget* viewport = shown.outlineViewport();
        app.outlineViewport = viewport;
        for (int i = 0; viewport && i < 20; ++i) {
            QElapsedTimer timer;
            timer.start();
            viewport->repaint();
            bestRepaint = std::min(bestRepaint, static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        app.longestOutlinePaint = 0;

        const auto start = std::chrono::steady_clock::now();
        const double startCpu = threadCpuMs();
        app.longest = 0;
        app.longestCpu = 0;
        QTimer::singleShot(0, [&] {
            state.treeUpkeep().pruneInSlices(std::move(f.pruned), {});
            f.pruned.clear();
        });
        while (!f.pruned.empty() || state.hasStatsUpdates() || state.treeUpkeep().isPruning())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // What the prune left for the views to do (a repaint, a layout) is its own too.
        QApplication::processEvents();
        bestCpu = std::min(bestCpu, (threadCpuMs() - startCpu) / 1e3);
        const double maxFrame = app.longest;
        bestCpuFrame = std::min(bestCpuFrame, app.longestCpu);
        best = std::min(best, bench::secondsSince(start));
        bestFrame = std::min(bestFrame, maxFrame);
        bestOutlinePaint = std::min(bestOutlinePaint, app.longestOutlinePaint);
        rootOk = rootOk && f.root->size() == before - prunedSize;
    }

    std::printf("shape=%s items=%zu prune_s=%.3f max_frame_ms=%.2f max_frame_cpu_ms=%.2f gui_cpu_s=%.3f outline_rows=%zu "
                "root_ok=%d outline_paint_ms=%.2f outline_repaint_ms=%.2f\n",
                shape.c_str(), n, best, bestFrame, bestCpuFrame, bestCpu, rows, rootOk ? 1 : 0,
                outline ? bestOutlinePaint : 0.0, bestRepaint < 1e30 ? bestRepaint : 0.0);
    return 0;
}
