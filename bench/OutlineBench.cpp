/*
 * Times the outline's work on a scanned tree. The flat-list walks and a 100,000-child name sort
 * each report their best of several runs through `best`. A sidebar update that changes nothing
 * reports its slowest of 50, and a write lock reports its longest wait beside a running search.
 * The wide-folder measure drives the real table through opening, scrolling and header sorts,
 * timing each change plus a repaint as one frame and keeping each frame's best run. The hover
 * measure builds a sidebar of its own and moves the state's hover between two rows. All three turn
 * the Qt event loop themselves between steps.
 */
#include "OutlineBench.h"

#include "app/AppState.h"
#include "outline/FileOutlineView.h"
#include "outline/LocaleNameCollation.h"
#include "outline/OutlineItemModel.h"
#include "outline/OutlineSort.h"
#include "outline/OutlineTableCoordinator.h"
#include "outline/OutlineWalks.h"
#include "outline/UnicodeTextFolding.h"
#include "scanner/FileTreeLock.h"

#include "outline/OutlineColumns.h"
#include "outline/OutlineTableView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace plenwick::bench {

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// Returns the fastest of `runs` calls in milliseconds; with zero or fewer runs the 1e30 starting
// value comes back unchanged.
template <class Work>
double best(int runs, Work work) {
    double fastest = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        fastest = std::min(fastest, msSince(start));
    }
    return fastest;
}

// A folder of `count` files with camera-like names in mixed case and numbering.
NodeRef wideFolder(int count) {
    static constexpr const char* stems[] = {"IMG_", "img_", "Scan ", "report-", "Photo "};
    static constexpr const char* extensions[] = {".jpg", ".JPG", ".png", ".pdf", ".txt"};
    std::vector<NodeRef> files;
    files.reserve(count);
    for (int i = 0; i < count; ++i) {
        // One hash picks stem, number and extension from different bits. For example, i = 1 gives
        // h = 2654435761: stem h % 5 = 1, number (h >> 8) % 200000 = 168889 and extension (h >> 4)
        // % 5 = 0, so the name is "img_168889.jpg".
        const unsigned h = static_cast<unsigned>(i) * 2654435761u;
        const std::string name = std::string(stems[h % 5]) + std::to_string((h >> 8) % 200000) + extensions[(h >> 4) % 5];
        // Sizes are whole 4096-byte blocks from 0 to 49, and times fall within 1000 of 1.6e9.
        files.push_back(FileNode::make(name, FileNode::Kind::file, 4096 * (h % 50), 4096 * (h % 50), 1, 1.6e9 + h % 1000));
    }
    NodeRef folder = FileNode::make("/wide", FileNode::Kind::directory, 0, 0, count, 0);
    folder->setChildren(std::move(files));
    // The folder keeps its own stored order, so every timed sort below starts from the same input.
    folder->sortChildren();
    return folder;
}

// Returns the longest a write guard waited while another thread ran three full searches. Each try
// records its wait and releases the lock at once, then sleeps 500 µs so the walker keeps moving
// between tries. The loop stops when the walker sets `done`, and the thread is joined before the
// result returns.
double writerWait(const NodeRef& root, const TextFolding& folding) {
    std::atomic<bool> done{false};
    std::thread walker([&] {
        for (int i = 0; i < 3; ++i) searchNodesByName("cache", root, 2000, &folding);
        done = true;
    });
    double longest = 0;
    while (!done) {
        const auto start = Clock::now();
        {
            FileTreeLock::WriteGuard lock;
            longest = std::max(longest, msSince(start));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    walker.join();
    return longest;
}

} // namespace

OutlineTimes measureOutline(AppState& state, FileOutlineView& sidebar, int runs) {
    OutlineTimes times;
    const NodeRef root = state.root();
    const UnicodeTextFolding folding;
    // Walks and searches cover the whole root tree; only the wide-folder sort below fixes its runs
    // at 3, whatever `runs` is.
    times.largestMs = best(runs, [&] { largestFiles(root, 1000); });
    times.searchMs = best(runs, [&] { searchNodesByName("cache", root, 2000, &folding); });
    // The accented query goes through the same folding as the ASCII one, so the two figures
    // compare its cost.
    times.searchNonASCIIMs = best(runs, [&] { searchNodesByName("cäche", root, 2000, &folding); });

    const NodeRef wide = wideFolder(100000);
    const LocaleNameCollation names;
    times.sort100kMs = best(3, [&] { OutlineSort{OutlineSortKey::name, true}.sortedChildren(*wide, names); });

    // The sidebar with the path to the largest file open and selected, then updated
    // again and again with nothing changed.
    const OutlineWalkResult largest = largestFiles(root, 1);
    // If the tree holds no file, nothing is selected and the updates run on the view as it stands.
    if (!largest.nodes.empty()) state.select(largest.nodes.front());
    QApplication::processEvents();
    int resets = 0;
    // Disconnected before `resets` goes out of scope.
    const QMetaObject::Connection counting =
        QObject::connect(&sidebar.coordinator().model(), &QAbstractItemModel::modelAboutToBeReset, [&] { ++resets; });
    double slowest = 0;
    // Any modelAboutToBeReset fired by these 50 updates is counted in `resets`.
    for (int i = 0; i < 50; ++i) {
        const auto start = Clock::now();
        sidebar.refresh();
        slowest = std::max(slowest, msSince(start));
    }
    QObject::disconnect(counting);
    times.reloadMs = slowest;
    times.reloadResets = resets;

    times.writerWaitMs = writerWait(root, folding);
    return times;
}

WideFolderTimes measureWideFolder(AppState& state, FileOutlineView& sidebar, int runs) {
    WideFolderTimes times;
    NodeRef widest;
    // Only direct children of the root are compared; on a tie the first found stays. With no
    // container child the result keeps zero rows and empty frames.
    for (const NodeRef& child : state.root()->children())
        if (child->isContainer() && (!widest || child->childCount() > widest->childCount())) widest = child;
    if (!widest) return times;
    times.rows = static_cast<long long>(widest->childCount());
    OutlineTableCoordinator& coordinator = sidebar.coordinator();
    OutlineTableView& table = coordinator.view();
    // Painted frames need the window on screen.
    sidebar.window()->show();
    // Selecting the root makes the widest folder one of the table's rows.
    state.select(state.root());
    QApplication::processEvents();
    // Each frame: the change, then the rows painted.
    auto frame = [&](auto change) {
        return frameMs([&] {
            change();
            table.viewport()->repaint();
        });
    };
    QScrollBar* bar = table.verticalScrollBar();
    QHeaderView* header = table.header();
    // A click on a header, then the frame in which the rows take the new order when it
    // was found in the background.
    auto sortFrames = [&](FrameTimes& frames, OutlineColumn column, Qt::SortOrder order, OutlineSort wanted) {
        // The table passes the click on to the coordinator as it gets to it.
        frames.add(frame([&] {
            header->setSortIndicator(logicalIndex(column), order);
            // Up to 1,000 turns of the loop, until the coordinator reports the wanted sort.
            for (int i = 0; i < 1000 && coordinator.sort() != wanted; ++i) QApplication::processEvents();
        }));
        QElapsedTimer waited;
        waited.start();
        // Waits at most 30 s for the background sort. Only the frame in which the pending state
        // clears is recorded; earlier polling frames are dropped.
        while (coordinator.isSortPending() && waited.elapsed() < 30000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const double ms = frame([] { QApplication::processEvents(); });
            if (!coordinator.isSortPending()) frames.add(ms);
        }
        QApplication::processEvents();
    };
    for (int run = 0; run < runs; ++run) {
        FrameTimes expand, scroll, sort;
        // The index is looked up again each run. Collapsing and scrolling first makes each opening
        // start closed with the folder at the top.
        QModelIndex folder = coordinator.model().indexOf(widest.get());
        table.collapse(folder);
        table.scrollTo(folder, QAbstractItemView::PositionAtTop);
        QApplication::processEvents();
        expand.add(frame([&] { table.expand(folder); }));
        // A folder this wide shows its rows over a few turns: each turn is a frame.
        QElapsedTimer inserting;
        inserting.start();
        // Capped at 30 s. The number of these frames can differ between runs; `keepBest` keeps the
        // extra ones.
        while (coordinator.model().isInsertingRows() && inserting.elapsed() < 30000)
            expand.add(frame([] { QApplication::processEvents(); }));
        QApplication::processEvents();

        // The scroll covers at most the folder's height in pixels, clamped to the bar's maximum.
        // For example, from 0 to 6000 puts frame i at 100 × i.
        const int from = bar->value(),
                  to = std::min(bar->maximum(), from + static_cast<int>(times.rows) * coordinator.rowHeight());
        // This move is timed but never added to `scroll`.
        frame([&] { bar->setValue(from + 1); }); // warm-up
        for (int i = 1; i <= 60; ++i) scroll.add(frame([&] { bar->setValue(from + (to - from) * i / 60); }));
        bar->setValue(from);
        QApplication::processEvents();

        sortFrames(sort, OutlineColumn::name, Qt::AscendingOrder, {OutlineSortKey::name, true});
        sortFrames(sort, OutlineColumn::items, Qt::DescendingOrder, {OutlineSortKey::items, false});
        sortFrames(sort, OutlineColumn::modified, Qt::DescendingOrder, {OutlineSortKey::modified, false});
        sortFrames(sort, OutlineColumn::size, Qt::AscendingOrder, {OutlineSortKey::size, true});
        sortFrames(sort, OutlineColumn::size, Qt::DescendingOrder, {});
        // Each frame position keeps its fastest value across runs.
        times.expand.keepBest(expand);
        times.scroll.keepBest(scroll);
        times.sort.keepBest(sort);
    }
    return times;
}

// A 300 × 700 sidebar of its own in the largest-files mode. It waits up to 30 s for the list and
// returns 0 when it has fewer than two rows. Each run moves the hover, then flushes posted events
// and turns the loop. The whole of that is timed, and the hover is cleared at the end.
double measureOutlineHover(AppState& state, int runs) {
    FileOutlineView sidebar(state);
    sidebar.resize(300, 700);
    sidebar.show();
    sidebar.viewModel().setMode(OutlineMode::largest);
    const OutlineListModel& lists = sidebar.viewModel().model();
    QElapsedTimer waited;
    waited.start();
    while ((!lists.largest() || lists.isComputingLargest()) && waited.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    QApplication::processEvents();
    if (!lists.largest() || lists.largest()->nodes.size() < 2) return 0;
    const NodeRef rows[] = {lists.largest()->nodes[0], lists.largest()->nodes[1]};
    double fastest = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        state.setHovered(rows[i % 2]);
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        fastest = std::min(fastest, msSince(start));
    }
    state.setHovered(NodeRef());
    return fastest;
}

} // namespace plenwick::bench
