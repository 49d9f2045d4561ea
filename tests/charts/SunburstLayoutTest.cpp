/*
 * Checks how SunburstLayout::build turns a focus folder into rings of arcs, measured in fractions
 * of a turn. It also checks the lookups over the result (span, arcRef, hitTest, arcRange and the
 * hidden-space arc) and the ring radii of SunburstRingMetrics::standard(). Trees come from the
 * TestTree helpers, whose folders sum their children unless given a size, so each arc bound can be
 * traced from byte counts. expectRing compares one ring's arcs, in stored order, against node
 * identity and start and end fractions.
 */
#include "charts/SunburstLayout.h"
#include "TestTree.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plenwick;
using namespace plenwick::test;

namespace {

// One expected arc: the node is compared by pointer, and start and end are fractions of a full
// turn.
struct Expected {
    const FileNode* node;
    double start, end;
};

// Stops at a missing ring or a wrong arc count before any indexing, since gtest's ASSERT macros
// return from this void helper. Only then are arcs compared pairwise, with EXPECT_DOUBLE_EQ's
// few-ulp tolerance.
void expectRing(const SunburstLayout& layout, int ring, std::initializer_list<Expected> arcs) {
    ASSERT_LT(static_cast<std::size_t>(ring), layout.rings.size());
    const auto& actual = layout.rings[static_cast<std::size_t>(ring)];
    ASSERT_EQ(actual.size(), arcs.size()) << "ring " << ring;
    std::size_t i = 0;
    for (const Expected& e : arcs) {
        EXPECT_EQ(actual[i].node.get(), e.node) << "ring " << ring << " arc " << i;
        EXPECT_DOUBLE_EQ(actual[i].start, e.start) << "ring " << ring << " arc " << i;
        EXPECT_DOUBLE_EQ(actual[i].end, e.end) << "ring " << ring << " arc " << i;
        ++i;
    }
}

} // namespace

TEST(SunburstRingMetrics, StandardEdgesThinOutwardsAndEndAtOne) {
    const auto& m = SunburstRingMetrics::standard();
    // Seven edges bound six rings: ring k lies between edges[k] and edges[k+1], and the centre
    // lies below edges[0].
    ASSERT_EQ(m.edges.size(), 7u);
    const double expected[] = {0.27, 0.4175, 0.5546, 0.6815, 0.7980, 0.9041};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(m.edges[static_cast<std::size_t>(i)], expected[i], 5e-5);
    EXPECT_EQ(m.edges[6], 1.0);
    // ringRadius reads fractional ring positions: -1 is the centre point and -0.5 is halfway to
    // edges[0] (0.27 / 2 = 0.135). k + 0.5 is the middle of ring k, and past the last edge it
    // extrapolates by the outermost ring's thickness, so 7 gives 1 + (1 - edges[5]).
    EXPECT_DOUBLE_EQ(m.ringRadius(-1), 0);
    EXPECT_DOUBLE_EQ(m.ringRadius(-0.5), 0.135);
    EXPECT_DOUBLE_EQ(m.ringRadius(2.5), (m.edges[2] + m.edges[3]) / 2);
    EXPECT_DOUBLE_EQ(m.ringRadius(7), 1.0 + (1.0 - m.edges[5]));
}

// The focus holds 1000 bytes: a (300 + 200) takes 0 to 0.5, and b and c take a quarter each. a's
// children sit in ring 1 inside a's span, with x ending at 300/1000 = 0.3; the files b and c add
// nothing to ring 1.
TEST(SunburstLayout, ArcsAreProportionalAndNested) {
    NodeRef x = file("x", 300), y = file("y", 200);
    NodeRef a = folder("a", {x, y}), b = file("b", 250), c = file("c", 250);
    NodeRef focus = folder("/f", {a, b, c});
    const auto layout = SunburstLayout::build(focus);
    ASSERT_EQ(layout.rings.size(), 2u);
    expectRing(layout, 0, {{a.get(), 0, 0.5}, {b.get(), 0.5, 0.75}, {c.get(), 0.75, 1}});
    expectRing(layout, 1, {{x.get(), 0, 0.3}, {y.get(), 0.3, 0.5}});
    EXPECT_EQ(layout.rings[1][0].owner, a.get());
    // Five entries, for a, b, c, x and y; the focus itself has no arc and so no index entry.
    EXPECT_EQ(layout.index.size(), 5u);

    // span works from the node and the focus alone, without a built layout; y is two levels below
    // the focus.
    auto span = SunburstLayout::span(y.get(), focus.get());
    ASSERT_TRUE(span);
    EXPECT_DOUBLE_EQ(span->start, 0.3);
    EXPECT_DOUBLE_EQ(span->end, 0.5);
    EXPECT_EQ(span->depth, 2);
    span = SunburstLayout::span(c.get(), focus.get()); // an equal sibling stored before it comes first
    ASSERT_TRUE(span);
    EXPECT_DOUBLE_EQ(span->start, 0.75);
    // There is no span for the focus itself or for a node that does not lie below the given focus.
    EXPECT_FALSE(SunburstLayout::span(focus.get(), focus.get()));
    EXPECT_FALSE(SunburstLayout::span(focus.get(), a.get()));
}

TEST(SunburstLayout, ASaturatedFolderSharesItsArcOutByWhatItsChildrenHold) {
    // Three children of 2^62 bytes: their folder's size stopped at the largest figure,
    // less than they hold together. Each keeps a third; none runs past the folder.
    const std::int64_t quarter = std::int64_t{1} << 62;
    NodeRef a = file("a", quarter), b = file("b", quarter), c = file("c", quarter);
    NodeRef focus = folder("/f", {a, b, c});
    // folder() adds its children with saturatingAdd, so 3 × 2^62 stops at largestSize instead of
    // wrapping.
    ASSERT_EQ(focus->size(), largestSize);
    const auto layout = SunburstLayout::build(focus);
    expectRing(layout, 0, {{a.get(), 0, 1.0 / 3}, {b.get(), 1.0 / 3, 2.0 / 3}, {c.get(), 2.0 / 3, 1}});
    // span agrees with build for a saturated folder too: c's span is its arc, ending exactly at 1.
    const auto span = SunburstLayout::span(c.get(), focus.get());
    ASSERT_TRUE(span);
    EXPECT_DOUBLE_EQ(span->start, 2.0 / 3);
    EXPECT_DOUBLE_EQ(span->end, 1);
}

TEST(SunburstLayout, MinimumArcIsZeroPointSixDegreesOfATurn) {
    // 3 of 1800 bytes is exactly 0.6/360 of a turn: placed; it would fall below 1/600.
    NodeRef big = file("big", 1795), edge = file("edge", 3), small = file("small", 2);
    NodeRef focus = folder("/f", {big, edge, small});
    const auto layout = SunburstLayout::build(focus);
    ASSERT_EQ(layout.rings.size(), 1u);
    const auto& ring = layout.rings[0];
    ASSERT_EQ(ring.size(), 3u);
    EXPECT_EQ(ring[1].node.get(), edge.get());
    // small's 2/1800 falls below the minimum, so it is not dropped but becomes an aggregate of one
    // child that keeps its 2 bytes and a width of 2/1800.
    EXPECT_TRUE(ring[2].isAggregate());
    EXPECT_EQ(ring[2].aggregateCount, 1);
    EXPECT_EQ(ring[2].size, 2);
    EXPECT_NEAR(ring[2].end - ring[2].start, 2.0 / 1800, 1e-15);
    // arcRef finds small through that aggregate at ring 0, arc 2, and marks the match inexact
    // because the arc is not small's own.
    EXPECT_EQ(layout.arcRef(small.get()), (SunburstArcMatch{{0, 2}, false}));
}

TEST(SunburstLayout, SmallChildrenMergeIntoOneArcAndThinRestsLeaveAGap) {
    // allSmall holds 1000 of 10,000 bytes, so its arc runs from 0.9 to 1.0. Each of its 1-byte
    // files is 1/10,000 of a turn, too thin alone, so together they fill ring 1 as one aggregate
    // owned by allSmall.
    NodeRef allSmall = folder("all-small", files(1000, 1));
    NodeRef focus = folder("/f", {file("big", 9000), allSmall});
    auto layout = SunburstLayout::build(focus);
    ASSERT_EQ(layout.rings.size(), 2u);
    ASSERT_EQ(layout.rings[1].size(), 1u);
    const SunburstArc& merged = layout.rings[1][0];
    EXPECT_TRUE(merged.isAggregate());
    EXPECT_EQ(merged.owner, allSmall.get());
    EXPECT_EQ(merged.aggregateCount, 1000);
    EXPECT_EQ(merged.size, 1000);
    EXPECT_DOUBLE_EQ(merged.start, 0.9);
    EXPECT_DOUBLE_EQ(merged.end, 1.0);
    // Any one of the merged children resolves to that aggregate, inexactly.
    EXPECT_EQ(layout.arcRef(allSmall->children()[5].get()), (SunburstArcMatch{{1, 0}, false}));

    // 1 byte in 10,000 is below the aggregate threshold: dropped, a gap remains.
    NodeRef gapFocus = folder("/g", {file("big", 9999), file("tiny", 1)});
    // rings[0] keeps only big, from 0 to 0.9999; tiny's share stays as empty space at the end of
    // the turn.
    layout = SunburstLayout::build(gapFocus);
    ASSERT_EQ(layout.rings.size(), 1u);
    EXPECT_EQ(layout.rings[0].size(), 1u);
    // A radius in the middle of ring 0's band.
    const double ring0 = (layout.metrics.edges[0] + layout.metrics.edges[1]) / 2;
    // Angle 0.99995 lies in tiny's dropped sliver, between 0.9999 and 1, so nothing is hit there.
    EXPECT_EQ(layout.hitTest(ring0, 0.99995), SunburstHit::none());
    EXPECT_EQ(layout.hitTest(ring0, 0.5), SunburstHit::arc({0, 0}));
}

TEST(SunburstLayout, OrderIsCheckedUpToTheFirstSmallChildAndTwentyThreeAfter) {
    NodeRef p = file("p", 100), q = file("q", 300), r = file("r", 600), s = file("s", 300);
    // Of 1300 bytes, arcs go largest first: r ends at 600/1300 ≈ 0.4615. q and s tie at 300 and
    // keep their stored order, and p's 100/1300 closes the turn.
    auto layout = SunburstLayout::build(folder("/f", {p, q, r, s}));
    expectRing(layout, 0, {{r.get(), 0, 0.46153846153846156}, {q.get(), 0.46153846153846156, 0.69230769230769229},
                           {s.get(), 0.69230769230769229, 0.92307692307692313}, {p.get(), 0.92307692307692313, 1}});

    // A large child 23 places after the first small one is noticed and sorted in ...
    std::vector<NodeRef> kids{file("a", 10000)};
    for (auto& f : files(23, 1)) kids.push_back(f);
    // a sits at index 0, the 23 one-byte files at 1 to 23, and late at 24, exactly 23 places after
    // the first small child. late's 100/10,123 of a turn is wide enough for an arc of its own.
    NodeRef late = file("late", 100);
    kids.push_back(late);
    layout = SunburstLayout::build(folder("/n", kids));
    ASSERT_EQ(layout.rings[0].size(), 3u);
    EXPECT_EQ(layout.rings[0][1].node.get(), late.get());
    // The 23 one-byte files form the aggregate that follows late.
    EXPECT_EQ(layout.rings[0][2].aggregateCount, 23);

    // ... one place further it is not, and is merged.
    kids.insert(kids.end() - 1, file("extra", 1));
    // The inserted file puts late 24 places after the first small child, so it is not looked at
    // and joins the aggregate: 24 small files plus late make 25 members and 24 + 100 = 124 bytes.
    layout = SunburstLayout::build(folder("/m", kids));
    ASSERT_EQ(layout.rings[0].size(), 2u);
    EXPECT_EQ(layout.rings[0][1].aggregateCount, 25);
    EXPECT_EQ(layout.rings[0][1].size, 124);
}

TEST(SunburstLayout, HiddenSpaceArcClosesRingZero) {
    NodeRef a = file("a", 750);
    // The 250 passed here comes back as hiddenBytes. With a's 750 the turn is 1000 bytes, so
    // content ends at 0.75 and the hidden-space arc fills 0.75 to 1 as the last arc of ring 0.
    auto layout = SunburstLayout::build(folder("/f", {a}), 6, 250);
    EXPECT_DOUBLE_EQ(layout.contentEnd, 0.75);
    EXPECT_EQ(layout.hiddenBytes, 250);
    ASSERT_EQ(layout.rings[0].size(), 2u);
    EXPECT_TRUE(layout.rings[0][1].isHiddenSpace);
    EXPECT_EQ(layout.hiddenSpaceArcRef(), (SunburstArcRef{0, 1}));
    EXPECT_EQ(layout.arcRange(0, 0, layout.contentEnd).last, 1u);

    // An empty focus with hidden bytes: the hidden arc is the whole turn.
    layout = SunburstLayout::build(folder("/e", {}), 6, 100);
    EXPECT_EQ(layout.contentEnd, 0.0);
    ASSERT_EQ(layout.rings.size(), 1u);
    ASSERT_EQ(layout.rings[0].size(), 1u);
    EXPECT_EQ(layout.rings[0][0].end - layout.rings[0][0].start, 1.0);

    // Too thin to draw (0.0002 of the turn): dropped.
    layout = SunburstLayout::build(folder("/t", {file("a", 999800)}), 6, 200);
    EXPECT_EQ(layout.contentEnd, 1.0);
    EXPECT_EQ(layout.hiddenBytes, 0);
    EXPECT_FALSE(layout.hiddenSpaceArcRef());

    // Nothing at all: no rings, only the centre answers.
    layout = SunburstLayout::build(folder("/z", {}));
    EXPECT_TRUE(layout.rings.empty());
    // With no arcs, radius 0.5 hits nothing, while 0.1, inside edges[0] = 0.27, still reports the
    // centre.
    EXPECT_EQ(layout.hitTest(0.5, 0.5), SunburstHit::none());
    EXPECT_EQ(layout.hitTest(0.1, 0.5), SunburstHit::centre());
}

TEST(SunburstLayout, HitTestAtRingEdgesAndAngles) {
    // Seven nested folders: the chain is drawn six rings deep.
    NodeRef leafFile = file("leaf", 100);
    NodeRef chain = leafFile;
    std::vector<NodeRef> levels;
    for (int i = 0; i < 7; ++i) {
        // Each level holds the previous one plus a 100-byte side file, so d0 is 200 bytes and d6
        // is 800. d6 fills ring 0, and d1, six folders down, lands in ring 5.
        chain = folder("d" + std::to_string(i), {chain, file("side" + std::to_string(i), 100)});
        levels.push_back(chain);
    }
    NodeRef focus = folder("/f", {chain});
    const auto layout = SunburstLayout::build(focus);
    ASSERT_EQ(layout.rings.size(), 6u);
    const auto& edges = layout.metrics.edges;

    // Ring 0's inner edge is inclusive: just below 0.27 is the centre, while 0.27 itself is ring
    // 0.
    EXPECT_EQ(layout.hitTest(std::nextafter(0.27, 0.0), 0.1), SunburstHit::centre());
    EXPECT_EQ(layout.hitTest(0.27, 0.1), SunburstHit::arc({0, 0}));
    EXPECT_EQ(layout.hitTest(std::nextafter(edges[1], 0.0), 0.1), SunburstHit::arc({0, 0}));
    // A ring boundary belongs to the outer ring.
    EXPECT_EQ(layout.hitTest(edges[1], 0.1), SunburstHit::arc({1, 0}));
    // Ring 5 holds d1 from 0 to 300/800 = 0.375 and side2 from 0.375 to 400/800 = 0.5. So angle
    // 0.45 finds side2 as arc 1, and 0.99 is empty.
    EXPECT_EQ(layout.hitTest(edges[5], 0.45), SunburstHit::arc({5, 1}));
    EXPECT_EQ(layout.hitTest(edges[5], 0.99), SunburstHit::none());
    // The outer edge, radius 1.0, lies outside every ring.
    EXPECT_EQ(layout.hitTest(1.0, 0.1), SunburstHit::none());
    // Angles wrap modulo one turn: 1.25 and -0.75 both read as 0.25.
    EXPECT_EQ(layout.hitTest(edges[1], 1.25), layout.hitTest(edges[1], 0.25));
    EXPECT_EQ(layout.hitTest(edges[1], -0.75), layout.hitTest(edges[1], 0.25));

    // The focus has no arc, and neither does a node from another tree.
    EXPECT_FALSE(layout.arcRef(focus.get()));
    EXPECT_FALSE(layout.arcRef(file("elsewhere", 1).get()));
    // Deeper than the sixth ring: the deepest drawn ancestor stands for it.
    const auto deep = layout.arcRef(leafFile.get());
    ASSERT_TRUE(deep);
    EXPECT_FALSE(deep->exact);
    // leafFile lies in d0, one level below the last drawn ring, so it resolves to d1's arc.
    EXPECT_EQ(layout.arc(deep->ref).node.get(), levels[1].get());
    EXPECT_EQ(layout.arcRef(levels[1].get()), (SunburstArcMatch{{5, 0}, true}));
}

TEST(SunburstLayout, AFoldersOwnBlocksKeepTheirShareOfItsArc) {
    // Folders weigh their own blocks: a's children fill 500 of its 1000 bytes, and the
    // rest of its arc stays open; empty's own blocks make no aggregate of empty files.
    NodeRef x = file("x", 300), y = file("y", 200);
    NodeRef a = folder("a", {x, y}, 1000);
    NodeRef empty = folder("empty", {file("z", 0), file("w", 0)}, 500);
    // Ring 0 is scaled by the focus's 2000 bytes: a's 1000 gives 0 to 0.5, empty's 500 gives 0.5
    // to 0.75, and b takes 0.75 to 1.
    NodeRef focus = folder("/f", {a, empty, file("b", 500)}, 2000);
    const auto layout = SunburstLayout::build(focus);
    ASSERT_EQ(layout.rings.size(), 2u);
    expectRing(layout, 0, {{a.get(), 0, 0.5}, {empty.get(), 0.5, 0.75}, {layout.rings[0][2].node.get(), 0.75, 1}});
    // x and y are scaled by the focus too, 300/2000 = 0.15 and 200/2000 ending at 0.25. That
    // leaves 0.25 to 0.5 of a's span in ring 1 open.
    expectRing(layout, 1, {{x.get(), 0, 0.15}, {y.get(), 0.15, 0.25}});
    const double ring1 = (layout.metrics.edges[1] + layout.metrics.edges[2]) / 2;
    // Angle 0.4 falls in that open part of a's span.
    EXPECT_EQ(layout.hitTest(ring1, 0.4), SunburstHit::none());
    // Small children beside the own blocks still merge, the own blocks with them.
    NodeRef many = folder("many", files(1000, 1), 5000);
    // many and big are 5000 bytes each, so many takes half the turn and each of its 1-byte files
    // is 1/10,000 of it.
    const auto merged = SunburstLayout::build(folder("/m", {many, file("big", 5000)}));
    ASSERT_EQ(merged.rings.size(), 2u);
    ASSERT_EQ(merged.rings[1].size(), 1u);
    EXPECT_TRUE(merged.rings[1][0].isAggregate());
    EXPECT_EQ(merged.rings[1][0].aggregateCount, 1000);
}
