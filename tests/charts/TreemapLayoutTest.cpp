/*
 * Runs the treemap layout through TreemapLayoutJob: layOut points a FakeChartState at a focus,
 * steps the job until it stops running and takes the finished layout. The tests check cell
 * rectangles, rest cells and own-area cells, and colours taken from the state and changed by
 * filter and collection. They also check point and node lookups, the cell budget, the by-folder
 * palette, and that a job gives up when an input it reads changes between steps. The focus's own
 * cell is always cells[0].
 */
#include "charts/TreemapLayoutJob.h"
#include "FakeChartState.h"
#include "TestTree.h"

#include <gtest/gtest.h>

#include <functional>

using namespace plenwick;
using namespace plenwick::test;

namespace {

// Sets focusNode on every call but rootNode only while unset, so later calls on the same state
// keep the first root. The job must end finished, not gaveUp, before its layout is taken.
TreemapLayout layOut(FakeChartState& state, const NodeRef& focus, TreemapSize size,
                     TreemapLayoutEngine::Options options = {}) {
    state.focusNode = focus;
    if (!state.rootNode) state.rootNode = focus;
    TreemapLayoutJob job(focus, state, options, size);
    while (job.step() == TreemapLayoutJob::Status::running) {}
    EXPECT_EQ(job.status(), TreemapLayoutJob::Status::finished);
    return job.takeLayout();
}

// Converts to TreemapCellColor's float channels so colours can be compared exactly with EXPECT_EQ.
TreemapCellColor cellColor(RGB c) {
    return {static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue)};
}

// The 1e-6 tolerance absorbs float channels compared against double expectations.
void expectColor(const TreemapCellColor& actual, RGB expected) {
    EXPECT_NEAR(actual.r, expected.red, 1e-6);
    EXPECT_NEAR(actual.g, expected.green, 1e-6);
    EXPECT_NEAR(actual.b, expected.blue, 1e-6);
}

} // namespace

TEST(TreemapLayoutEngine, KnownCellsAndARestCell) {
    NodeRef a = file("a.txt", 100), b = file("b.bin", 50), c = file("c.bin", 1), d = file("d.bin", 0);
    NodeRef focus = folder("/f", {a, b, c, d});
    FakeChartState state;
    state.colors[a.get()] = {0.2, 0.4, 0.6};
    state.colors[c.get()] = {0, 0, 0};
    // 15.1 × 10 = 151 square points for 151 bytes, so one byte is one square point. a's 100 takes
    // a 10 × 10 square, b's 50 takes the 5.1-wide strip to a height of 50/5.1, and c's single
    // square point is too small for a cell of its own.
    const TreemapLayout layout = layOut(state, focus, {15.1, 10});

    // The rest cell is not divided again: exactly four cells.
    ASSERT_EQ(layout.cells.size(), 4u);
    const TreemapCell& root = layout.cells[0];
    // The root's three children are a, b and the rest cell.
    EXPECT_EQ(root.childCount, 3);
    EXPECT_EQ(layout.cells[1].rect, (TreemapRect{0, 0, 10, 10}));
    EXPECT_NEAR(layout.cells[2].rect.y1, 50 / 5.1, 1e-12);
    const TreemapCell& rest = layout.cells[3];
    // restCount counts only c; the empty d is not counted, though lookups of d still reach this
    // cell.
    EXPECT_EQ(rest.restCount, 1);
    EXPECT_EQ(rest.childCount, 0);
    // The rest cell's node is the folder it belongs to.
    EXPECT_EQ(layout.nodes[3].get(), focus.get());
    expectColor(layout.cells[1].color, {0.3, 0.6, 0.9});          // mean brought to 0.6
    expectColor(rest.color, {0.6, 0.6, 0.6});                     // from its first hidden child, black
    // b has no entry in state.colors; the expected figures take its colour as {0.62, 0.62, 0.66},
    // scaled by f so that the mean comes to 0.6.
    const double f = 0.6 / ((0.62 + 0.62 + 0.66) / 3);
    expectColor(layout.cells[2].color, {0.62 * f, 0.62 * f, 0.66 * f});

    // Lookups: edges fall into edge cells, hidden nodes into the rest cell.
    EXPECT_EQ(layout.cellIndex(5, 5), 1);
    // The bottom-right corner (15.1, 10) still belongs to the rest cell; just past the width there
    // is no cell.
    EXPECT_EQ(layout.cellIndex(15.1, 10), 3);
    EXPECT_FALSE(layout.cellIndex(15.2, 5));
    EXPECT_EQ(layout.cellIndexOfNode(focus.get()), 0);
    EXPECT_EQ(layout.cellIndexOfNode(c.get()), 3);
    EXPECT_EQ(layout.cellIndexOfNode(d.get()), 3);
    EXPECT_FALSE(layout.cellIndexOfNode(file("elsewhere", 1).get()));

    // Type filter and collector change the leaves' colours.
    state.filter = TypeFilter::fileExtension("txt");
    state.collect(a);
    const TreemapLayout marked = layOut(state, focus, {15.1, 10});
    const RGB normalB{0.62 * f, 0.62 * f, 0.66 * f};
    // b.bin does not match the txt filter, so its normal colour is dimmed, while a matches and is
    // collected.
    expectColor(marked.cells[2].color, TreemapLayoutEngine::dimmedColor(normalB));
    EXPECT_TRUE(marked.cells[1].collected);
    // A collected cell is drawn from the luminance of its normal colour {0.3, 0.6, 0.9}: l = 0.09
    // + 0.3522 + 0.1026 = 0.5448, which is scaled by 0.8 and then tinted.
    const double l = 0.299 * 0.3 + 0.587 * 0.6 + 0.114 * 0.9;
    expectColor(marked.cells[1].color, {0.8 * l + 0.06, 0.8 * l + 0.12, 0.8 * l + 0.18});
}

TEST(TreemapLayoutEngine, DegenerateFocusAndFolders) {
    FakeChartState state;
    // A focus holding only empty files yields no cells, and a zero-width area yields none either
    // while still reporting its size.
    EXPECT_TRUE(layOut(state, folder("/empty", {file("z", 0)}), {100, 100}).empty());
    const TreemapLayout flat = layOut(state, folder("/f", {file("a", 10)}), {0, 100});
    EXPECT_TRUE(flat.empty());
    EXPECT_EQ(flat.size, (TreemapSize{0, 100}));

    NodeRef single = file("one.bin", 10);
    state.colors[single.get()] = {0.1, 0.2, 0.3};
    // A file as focus is one cell over the whole area, its {0.1, 0.2, 0.3} brought to a mean of
    // 0.6, which gives {0.3, 0.6, 0.9}.
    const TreemapLayout one = layOut(state, single, {40, 30});
    ASSERT_EQ(one.cells.size(), 1u);
    EXPECT_EQ(one.cells[0].rect, (TreemapRect{0, 0, 40, 30}));
    expectColor(one.cells[0].color, {0.3, 0.6, 0.9});

    // A folder whose children are all empty keeps its own colour.
    NodeRef hollow = folder("hollow", {file("z", 0)}, 10);
    state.colors[hollow.get()] = {0.5, 0.5, 0.8};
    const TreemapLayout h = layOut(state, folder("/h", {hollow}), {10, 10});
    ASSERT_EQ(h.cells.size(), 2u);
    EXPECT_EQ(h.cells[1].childCount, 0);
    // {0.5, 0.5, 0.8} already has a mean of 0.6, so the scaling leaves it unchanged.
    EXPECT_EQ(h.cells[1].color, cellColor({0.5 * 0.6 / 0.6, 0.5, 0.8}));

    // Children all below 4 square points: one rest cell over the whole folder.
    const TreemapLayout crowd = layOut(state, folder("/c", files(10, 1)), {3, 3});
    ASSERT_EQ(crowd.cells.size(), 2u);
    EXPECT_EQ(crowd.cells[1].restCount, 10);
    EXPECT_EQ(crowd.cells[1].rect, (TreemapRect{0, 0, 3, 3}));

    // A folder drawn as a leaf stands for everything below it; gaps answer the parent.
    NodeRef inner = file("inner", 1);
    NodeRef narrow = folder("narrow", {inner});
    NodeRef wide = file("wide", 99);
    const TreemapLayout n = layOut(state, folder("/n", {wide, narrow}), {100, 10});
    // narrow's cell has no children, so a lookup of inner lands on narrow's cell.
    ASSERT_EQ(n.cellIndexOfNode(narrow.get()), n.cellIndexOfNode(inner.get()));
    EXPECT_EQ(n.cells[static_cast<std::size_t>(*n.cellIndexOfNode(inner.get()))].childCount, 0);
    // In a copy told that the root has one child, the point at x = 99.5 lies in no child cell and
    // resolves to the root.
    TreemapLayout gap = n;
    gap.cells[0].childCount = 1;
    EXPECT_EQ(gap.cellIndex(99.5, 5), 0);
}

TEST(TreemapLayoutEngine, CellBudgetAndFolderColours) {
    FakeChartState state;
    std::vector<NodeRef> many;
    // 30 folders of 20 five-byte files make 630 nodes below the focus, far beyond the 50-cell cap.
    for (int i = 0; i < 30; ++i) many.push_back(folder("d" + std::to_string(i), files(20, 5)));
    NodeRef focus = folder("/m", many);
    TreemapLayoutEngine::Options small;
    small.maxCells = 50;
    const TreemapLayout capped = layOut(state, focus, {600, 600}, small);
    EXPECT_LE(capped.cells.size(), 50u);
    EXPECT_GE(capped.cells.size(), 45u);
    // Every cell that survives the cap has either children or a non-zero colour.
    for (const TreemapCell& c : capped.cells) EXPECT_TRUE(c.childCount > 0 || c.color != TreemapCellColor{});

    // By folder: the palette repeats every 24 children of the anchor.
    state.mode = ColorMode::byFolder;
    state.anchor = focus.get();
    for (int i = 0; i < 30; ++i) state.colors[many[static_cast<std::size_t>(i)].get()] = {0.01 * i, 0.3, 0.5};
    state.colorCalls = 0;
    const TreemapLayout layout = layOut(state, focus, {600, 600});
    // Only 24 colours are asked of the state for 30 children. The palette repeats, so child 25
    // shows child 1's colour (25 - 24 = 1) while child 2 differs.
    EXPECT_EQ(state.colorCalls, 24);
    // The colour of the cell holding the first file of the given child folder.
    auto colourUnder = [&](int child) {
        const auto cell = layout.cellIndexOfNode(many[static_cast<std::size_t>(child)]->children()[0].get());
        return layout.cells[static_cast<std::size_t>(*cell)].color;
    };
    EXPECT_EQ(colourUnder(25), colourUnder(1));
    EXPECT_NE(colourUnder(2), colourUnder(1));
}

TEST(TreemapLayoutJob, GivesUpAtTheNextSliceWhenItsInputsMove) {
    NodeRef focus = folder("/big", files(3000, 10));
    NodeRef other = folder("/other", {file("o", 1)});
    // Each entry changes one input the job reads, or cancels the job directly.
    const std::vector<std::pair<const char*, std::function<void(FakeChartState&, TreemapLayoutJob&)>>> changes{
        {"tree", [](FakeChartState& s, TreemapLayoutJob&) { ++s.tree; }},
        {"focus", [&](FakeChartState& s, TreemapLayoutJob&) { s.focusNode = other; }},
        {"no focus", [](FakeChartState& s, TreemapLayoutJob&) { s.focusNode.reset(); }},
        {"colour mode", [](FakeChartState& s, TreemapLayoutJob&) { s.mode = ColorMode::byType; }},
        {"filter", [](FakeChartState& s, TreemapLayoutJob&) { s.filter = TypeFilter::fileExtension("txt"); }},
        {"collector", [&](FakeChartState& s, TreemapLayoutJob&) { s.collect(other); }},
        {"cancel", [](FakeChartState&, TreemapLayoutJob& job) { job.cancel(); }},
    };
    for (const auto& [what, change] : changes) {
        // The first slice runs on a later turn of the event loop than the job was
        // made on, so a change before it counts too, even for a one-slice build.
        for (const bool beforeFirstSlice : {false, true}) {
            FakeChartState state;
            state.rootNode = state.focusNode = focus;
            // With 100 as the last argument the 3000-file build takes many steps; with 20000 it
            // may take one, so the early case shows that a change before the first step is caught
            // even then.
            TreemapLayoutJob job(focus, state, {}, {1000, 1000}, beforeFirstSlice ? 20000 : 100);
            if (!beforeFirstSlice) {
                EXPECT_EQ(job.step(), TreemapLayoutJob::Status::running) << what;
            }
            change(state, job);
            EXPECT_EQ(job.step(), TreemapLayoutJob::Status::gaveUp) << what << (beforeFirstSlice ? " early" : "");
        }
    }

    FakeChartState state;
    state.rootNode = state.focusNode = focus;
    state.filter = TypeFilter::fileExtension("txt");
    TreemapLayoutJob job(focus, state, {}, {1000, 1000}, 100);
    int slices = 0;
    while (job.step() == TreemapLayoutJob::Status::running) {
        ++slices;
        state.filter = TypeFilter::fileExtension("txt"); // the same value again is no change
    }
    EXPECT_EQ(job.status(), TreemapLayoutJob::Status::finished);
    // With 100 as the slice argument, 3000 files give 30 running steps before the finishing one.
    // The layout holds the focus cell plus one cell per file, 3001.
    EXPECT_EQ(slices, 30);
    EXPECT_EQ(job.takeLayout().cells.size(), 3001u);
}

TEST(TreemapLayoutEngine, AFoldersOwnBlocksKeepTheirShareOfItsRectangle) {
    // 100 + 50 of a folder of 300 bytes: the children take half the area, the rest is
    // the folder's own area (no rest cell), drawn in a colour, and points there find
    // the folder.
    NodeRef a = file("a", 100), b = file("b", 50), none = file("none", 0);
    NodeRef focus = folder("/f", {a, b, none}, 300);
    FakeChartState state;
    // 30 × 10 = 300 square points for 300 bytes, so areas equal byte counts. The empty file gets
    // no cell, and the folder's 150 own bytes make cell 3.
    const TreemapLayout layout = layOut(state, focus, {30, 10});
    ASSERT_EQ(layout.cells.size(), 4u);
    auto area = [](const TreemapRect& r) { return (r.x1 - r.x0) * (r.y1 - r.y0); };
    EXPECT_NEAR(area(layout.cells[1].rect), 100, 1e-9);
    EXPECT_NEAR(area(layout.cells[2].rect), 50, 1e-9);
    EXPECT_NEAR(area(layout.cells[3].rect), 150, 1e-9);
    EXPECT_TRUE(layout.cells[3].ownArea);
    EXPECT_EQ(layout.nodes[3], focus);
    EXPECT_GT(layout.cells[3].color.r + layout.cells[3].color.g + layout.cells[3].color.b, 0.f) << "never a black hole";
    for (const TreemapCell& cell : layout.cells) EXPECT_EQ(cell.restCount, 0);
    const TreemapRect& own = layout.cells[3].rect;
    // The middle of the own area resolves to the folder's cell 0, not to cell 3.
    EXPECT_EQ(layout.cellIndex((own.x0 + own.x1) / 2, (own.y0 + own.y1) / 2), 0);
    EXPECT_EQ(layout.cellIndexOfNode(a.get()), 1);
    // With hidden non-empty children the rest cell takes the own blocks with them.
    NodeRef many = folder("/m", {file("big", 900), file("small", 1)}, 1000);
    TreemapLayoutEngine::Options options;
    options.minCellArea = 5;
    // 100 square points for 1000 bytes: small's 1 byte is 0.1 square points, below minCellArea 5.
    // It goes to a rest cell that also takes the folder's 99 own bytes, 100 bytes or 10 square
    // points in all.
    const TreemapLayout withRest = layOut(state, many, {10, 10}, options);
    ASSERT_EQ(withRest.cells.size(), 3u);
    EXPECT_EQ(withRest.cells[2].restCount, 1);
    EXPECT_NEAR(area(withRest.cells[2].rect), 10, 1e-9);
}
