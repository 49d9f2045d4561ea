// plenwick-collector-bench [FOLDER] [--items N] [--collect-rounds R]: the collector holding N items (default
// 10,000) in a real main window offscreen at 1280×820, on FOLDER scanned (its files are
// collected; it must hold more than N + 100 of them), or, without one, on a folder of
// N + 1,000 files made for the run in a temporary folder and removed after it (with
// its own Trash there). Prints one line of key=value figures; each is the median and
// the slowest (_max_ms) of its repeats (each repeat the best of three runs), an
// operation timed from the state's call through every view's answer and the window's
// repaint:
//   collect_all_ms      N items collected at once (the best of R runs, 3 unless given)
//   clear_all_ms        the N items taken out at once (the best of R runs)
//   drop_all_ms         the N items' file URLs dropped on the collector bar (the best of R runs)
//   add_one_ms          one more item collected, with N collected
//   remove_one_ms       one item taken out again
//   select_move_ms      the selection moved to the next file, as the arrow keys do
//   sheet_open_ms       "Delete…": the confirm sheet built, shown and painted
//   sheet_close_ms      the sheet cancelled
//   items_list_open_ms  the list of every collected item opened and painted
//   trash_all_s, trash_stall_ms
//                       on the folder made for the run only: "Move to Trash" in the
//                       sheet until the collector is empty, and the longest the window
//                       went without handling events meanwhile

#include "FrameTimes.h"
#include "app/AppState.h"
#include "base/PathNames.h"
#include "collector/CollectorView.h"
#include "collector/ShellCollectorConfirmSheet.h"
#include "collector/ShellCollectorItemsList.h"
#include "mainprogram/MainWindow.h"
#include "mainprogram/PlenwickApp.h"
#include "results/ResultsView.h"
#include "results/RootView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace plenwick;
using bench::FrameTimes;
using bench::frameMs;

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "plenwick-collector-bench: %s\n", what.c_str());
    std::exit(1);
}

// A folder of `count` empty files with names of a few lengths.
std::string makeFolder(int count) {
    char pattern[] = "/tmp/plenwick-collector-bench-XXXXXX";
    if (!::mkdtemp(pattern)) fail("can't make a temporary folder");
    const std::string folder = std::string(pattern) + "/files";
    std::filesystem::create_directory(folder);
    for (int i = 0; i < count; ++i) {
        const std::string name = (i % 3 == 0 ? "report " : i % 3 == 1 ? "IMG_" : "a longer name of a scanned page ") +
                                 std::to_string(i) + (i % 2 ? ".jpg" : ".pdf");
        const int fd = ::open((folder + "/" + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) fail("can't make " + name);
        ::close(fd);
    }
    return folder;
}

// Lets queued work run (icons, the layout) and paints the window as it stands.
void settle(MainWindow& window) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window.repaint();
}

template <class Work>
double timed(MainWindow& window, Work&& work) {
    return frameMs([&] {
        work();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        window.repaint();
    });
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    std::string folder;
    int items = 10'000, collectRounds = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--items") == 0 && i + 1 < argc) {
            items = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--collect-rounds") == 0 && i + 1 < argc) {
            collectRounds = std::atoi(argv[++i]);
        } else if (argv[i][0] != '-' && folder.empty()) {
            folder = argv[i];
        } else {
            std::fprintf(stderr, "usage: plenwick-collector-bench [FOLDER] [--items N] [--collect-rounds R]\n");
            return 2;
        }
    }
    if (items < 1) fail("--items takes a positive number");
    if (collectRounds < 1) fail("--collect-rounds takes a positive number");
    const bool made = folder.empty();
    if (made) {
        folder = makeFolder(items + 1'000);
        // Its files go to a Trash of the run's own, never the user's.
        const std::string dataHome = parentPath(folder) + "/share";
        std::filesystem::create_directories(dataHome);
        ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    }

    PlenwickApp program;
    AppState& state = program.appState();
    QObject::connect(&state, &AppState::changed, &app, [&](quint64 fields) {
        if (!(fields & AppState::bit(AppState::Field::phase))) return;
        if (state.phase().kind() == AppState::Phase::Kind::results) QTimer::singleShot(0, &app, [&] { app.quit(); });
        if (state.phase().kind() == AppState::Phase::Kind::failed) fail(state.phase().message());
    });
    MainWindow& window = program.mainWindow();
    window.resize(MainWindow::kDefaultWidth, MainWindow::kDefaultHeight);
    window.show();
    QApplication::processEvents();
    state.startScan(folder);
    if (app.exec() != 0) return 1;
    ResultsView* results = window.rootView()->resultsView();
    auto* bar = results ? qobject_cast<CollectorView*>(results->collectorBar()) : nullptr;
    if (!bar) fail("no results screen with its collector bar");

    // The folder's files in their order in the tree.
    std::vector<NodeRef> files;
    for (const NodeRef& child : state.root()->children())
        if (child->kind() == FileNode::Kind::file) files.push_back(child);
    if (static_cast<int>(files.size()) < items + 100) fail("the folder holds too few files");
    settle(window);

    const std::vector<NodeRef> first(files.begin(), files.begin() + items);
    double collectAll = 0, clearAll = 0;
    for (int round = 0; round < collectRounds; ++round) {
        if (round > 0) {
            const double cleared = timed(window, [&] { state.syncCollector({}); });
            clearAll = round == 1 ? cleared : std::min(clearAll, cleared);
            settle(window);
        }
        const double collected = timed(window, [&] { state.addToCollector(first); });
        collectAll = round == 0 ? collected : std::min(collectAll, collected);
        settle(window);
    }

    QList<QUrl> urls;
    for (const NodeRef& node : first) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(node->url())));
    double dropAll = 0;
    for (int round = 0; round < collectRounds; ++round) {
        state.syncCollector({});
        settle(window);
        const double dropped = timed(window, [&] { bar->acceptDroppedURLs(urls); });
        dropAll = round == 0 ? dropped : std::min(dropAll, dropped);
        settle(window);
    }
    if (state.collector() != first) fail("the drop did not collect the items");

    // Each operation is repeated, and the whole run of them played three times: each
    // repeat keeps its best run, so that another program's burst on a shared machine
    // does not count.
    constexpr int repeats = 30, rounds = 3;
    FrameTimes add, remove, select, sheetOpen, sheetClose, listOpen;
    for (int round = 0; round < rounds; ++round) {
        FrameTimes roundAdd, roundRemove, roundSelect, roundSheetOpen, roundSheetClose, roundListOpen;
        for (int i = 0; i < repeats; ++i) {
            const NodeRef& extra = files[static_cast<std::size_t>(items + i)];
            roundAdd.add(timed(window, [&] { state.addToCollector({extra}); }));
            settle(window);
            roundRemove.add(timed(window, [&] { state.removeFromCollector(extra); }));
            settle(window);
        }
        for (int i = 0; i < repeats; ++i) {
            roundSelect.add(timed(window, [&] { state.setSelection(files[static_cast<std::size_t>(items / 2 + i)]); }));
            settle(window);
        }
        for (int i = 0; i < 5; ++i) {
            roundSheetOpen.add(timed(window, [&] {
                bar->requestDelete();
                if (!bar->confirmSheet()) fail("no confirm sheet");
                bar->confirmSheet()->repaint();
            }));
            settle(window);
            roundSheetClose.add(timed(window, [&] { bar->cancelConfirm(); }));
            settle(window);
            roundListOpen.add(timed(window, [&] {
                bar->setShowItems(true);
                if (!bar->itemsList()) fail("no items list");
                bar->itemsList()->repaint();
            }));
            bar->setShowItems(false);
            settle(window);
        }
        add.keepBest(roundAdd);
        remove.keepBest(roundRemove);
        select.keepBest(roundSelect);
        sheetOpen.keepBest(roundSheetOpen);
        sheetClose.keepBest(roundSheetClose);
        listOpen.keepBest(roundListOpen);
    }
    if (static_cast<int>(state.collector().size()) != items) fail("the collector lost items");

    std::string trash;
    if (made) {
        // The longest gap between two turns of the event loop while the move runs.
        bench::LongestTurn turns;
        QElapsedTimer all;
        all.start();
        bar->requestDelete();
        if (!bar->confirmSheet()) fail("no confirm sheet");
        turns.start();
        bar->confirmTrash();
        while (!state.collector().empty() || state.isTrashingCollector()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            if (all.elapsed() > 600'000) fail("the move to the Trash did not end");
        }
        const double stallMs = turns.stop();
        char line[120];
        std::snprintf(line, sizeof line, " trash_all_s=%.2f trash_stall_ms=%.1f", all.nsecsElapsed() / 1e9, stallMs);
        trash = line;
    }

    std::printf("items=%d collect_all_ms=%.1f clear_all_ms=%.1f drop_all_ms=%.1f %s %s %s %s %s %s%s\n", items, collectAll, clearAll, dropAll, add.keys("add_one").c_str(),
                remove.keys("remove_one").c_str(), select.keys("select_move").c_str(),
                sheetOpen.keys("sheet_open").c_str(), sheetClose.keys("sheet_close").c_str(),
                listOpen.keys("items_list_open").c_str(), trash.c_str());
    std::fflush(stdout);
    window.close();
    if (made) std::filesystem::remove_all(std::filesystem::path(folder).parent_path());
    return 0;
}
