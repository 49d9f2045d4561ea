#include "StateFixture.h"

#include "app/PathRelations.h"
#include "app/TreeEdits.h"

#include <limits>

using namespace plenwick;
using namespace plenwick::test;

namespace {

// /r (250, 6 files)
// ├ A 80: a1 50, a2 30
// ├ B 60: b1 60
// ├ C 40   ├ D 40   ├ E 30   (files; C and D of equal size keep their name order)
// └ F 0 (empty folder)
struct Tree {
    NodeRef root = folder("/r", {folder("A", {file("a1", 50), file("a2", 30)}), folder("B", {file("b1", 60)}),
                                 file("C", 40), file("D", 40), file("E", 30), folder("F", {})});
    NodeRef a = child(root, "A"), b = child(root, "B");
};

} // namespace

TEST(TreeEditsTest, DetachingSubtractsExactlyAndMovesOnlyPastStrictlyLargerSiblings) {
    Tree t;
    ASSERT_EQ(names(t.root), (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));
    ASSERT_EQ(t.root->size(), 250);
    ASSERT_EQ(t.root->fileCount(), 6);

    // A shrinks to 40: behind B, still in front of C and D of equal size.
    NodeRef a1 = child(t.a, "a1");
    EXPECT_EQ(detachNode(*a1), t.a.get());
    EXPECT_EQ(a1->parent(), nullptr);
    EXPECT_EQ(a1->size(), 50); // the detached node keeps its figures
    EXPECT_EQ(t.a->size(), 30);
    EXPECT_EQ(t.a->logicalSize(), 30);
    EXPECT_EQ(t.a->fileCount(), 1);
    EXPECT_EQ(t.root->size(), 200);
    EXPECT_EQ(t.root->logicalSize(), 200);
    EXPECT_EQ(t.root->fileCount(), 5);
    // A (30) passes B, C and D, which are larger, but not E of the same size.
    EXPECT_EQ(names(t.root), (std::vector<std::string>{"B", "C", "D", "A", "E", "F"}));
    for (const NodeRef& c : t.root->children()) EXPECT_EQ(c->parent(), t.root.get());

    // A node without a parent changes nothing.
    EXPECT_EQ(detachNode(*a1), nullptr);
    EXPECT_EQ(t.root->size(), 200);

    // Deeper: the whole path is corrected and re-ordered, the root itself stays.
    NodeRef deep = folder("/r", {folder("X", {folder("Y", {file("y", 100)}), file("x", 90)}), file("z", 95)});
    NodeRef x = child(deep, "X"), y = child(x, "Y");
    ASSERT_EQ(names(deep), (std::vector<std::string>{"X", "z"}));
    detachNode(*child(y, "y"));
    EXPECT_EQ(y->size(), 0);
    EXPECT_EQ(x->size(), 90);
    EXPECT_EQ(deep->size(), 185);
    EXPECT_EQ(names(x), (std::vector<std::string>{"x", "Y"}));
    EXPECT_EQ(names(deep), (std::vector<std::string>{"z", "X"}));
}

TEST(TreeEditsTest, ReplacingAddsTheDifferencesAndMovesAGrownFolderForward) {
    Tree t;
    // B grows from 60 to 100 (two files): it moves in front of A.
    NodeRef grown = folder("B", {file("b1", 60), file("b2", 40)});
    ASSERT_TRUE(replaceNode(*t.b, grown));
    EXPECT_EQ(t.b->parent(), nullptr);
    EXPECT_EQ(grown->parent(), t.root.get());
    EXPECT_EQ(t.root->size(), 290);
    EXPECT_EQ(t.root->fileCount(), 7);
    EXPECT_EQ(names(t.root), (std::vector<std::string>{"B", "A", "C", "D", "E", "F"}));

    // Emptied, it goes behind every larger sibling but not past the empty folder F.
    NodeRef emptied = folder("B", {});
    ASSERT_TRUE(replaceNode(*grown, emptied));
    EXPECT_EQ(t.root->size(), 190);
    EXPECT_EQ(t.root->fileCount(), 5);
    EXPECT_EQ(names(t.root), (std::vector<std::string>{"A", "C", "D", "E", "B", "F"}));

    EXPECT_FALSE(replaceNode(*t.root, folder("/r", {})));
}

TEST(TreeEditsTest, MappingFollowsNamesIntoTheReplacement) {
    Tree t;
    NodeRef outside = child(t.root, "C");
    NodeRef a1 = child(t.a, "a1");
    NodeRef replacement = folder("A", {folder("a1", {file("inner", 3)}), file("new", 7)});

    MappedNode same = mapIntoReplacement(outside, t.a.get(), replacement);
    EXPECT_TRUE(same.found);
    EXPECT_EQ(same.node, outside);
    MappedNode self = mapIntoReplacement(t.a, t.a.get(), replacement);
    EXPECT_TRUE(self.found);
    EXPECT_EQ(self.node, replacement);
    MappedNode kept = mapIntoReplacement(a1, t.a.get(), replacement);
    EXPECT_TRUE(kept.found);
    EXPECT_EQ(kept.node, child(replacement, "a1")); // a file that became a folder is still found
    MappedNode gone = mapIntoReplacement(child(t.a, "a2"), t.a.get(), replacement);
    EXPECT_FALSE(gone.found);
    EXPECT_EQ(gone.node, replacement); // the deepest node reached

    // Names are compared as bytes, never decoded.
    NodeRef odd = folder("/o", {folder("d\xff", {file("f", 1)})});
    NodeRef oddReplacement = folder("/o", {folder("d\xff", {file("f", 2)})});
    MappedNode raw = mapIntoReplacement(child(child(odd, "d\xff"), "f"), odd.get(), oddReplacement);
    EXPECT_TRUE(raw.found);
    EXPECT_EQ(raw.node->size(), 2);
}

namespace {

// Whether every folder below `node` keeps its children largest first and its figures
// equal to its children's (folders built by `folder` have no blocks of their own).
bool consistent(const NodeRef& node) {
    if (!node->isContainer()) return true;
    std::int64_t size = 0, logical = 0, files = 0;
    const FileNode* previous = nullptr;
    for (const NodeRef& c : node->children()) {
        if (c->parent() != node.get() || (previous && previous->size() < c->size()) || !consistent(c)) return false;
        size += c->size();
        logical += c->logicalSize();
        files += c->fileCount();
        previous = c.get();
    }
    return size == node->size() && logical == node->logicalSize() && files == node->fileCount();
}

// A root holding one folder of `n` files beside `n` folders of one file each; every
// file's size is one of 97, so that sizes repeat and the order has work to do.
struct WideTree {
    explicit WideTree(std::size_t n) {
        std::vector<NodeRef> one, top;
        for (std::size_t i = 0; i < n; ++i) {
            files.push_back(file("f" + std::to_string(i), 1 + static_cast<std::int64_t>(i % 97)));
            one.push_back(files.back());
        }
        top.push_back(folder("one", std::move(one)));
        for (std::size_t i = 0; i < n; ++i) {
            files.push_back(file("g", 1 + static_cast<std::int64_t>((i * 7) % 97)));
            top.push_back(folder("d" + std::to_string(i), {files.back()}));
        }
        root = folder("/w", std::move(top));
    }
    std::vector<NodeRef> files;
    NodeRef root;
};

} // namespace

TEST(TreeEditsTest, DetachingManyNodesCostsAboutOneStepEachWhereverTheyLie) {
    // Each node of one folder, and each of many folders of one: the work per node stays
    // the same from a thousand to ten thousand, where taking them one by one costs a
    // pass over their siblings each.
    for (const std::size_t n : {std::size_t{1000}, std::size_t{10000}}) {
        WideTree t(n);
        const std::int64_t before = t.root->size();
        std::int64_t removed = 0;
        for (const NodeRef& f : t.files) removed += f->size();
        const Detachments chosen = detachableNodes(t.root.get(), t.files);
        ASSERT_EQ(chosen.nodes.size(), 2 * n);
        const std::size_t work = chosen.work + detachNodes(chosen.nodes);
        EXPECT_LE(work, 12 * chosen.nodes.size()) << n;
        EXPECT_EQ(t.root->size(), before - removed);
        EXPECT_EQ(t.root->fileCount(), 0);
        EXPECT_TRUE(consistent(t.root));
        EXPECT_EQ(child(t.root, "one")->childCount(), 0u);
        for (const NodeRef& f : t.files) EXPECT_EQ(f->parent(), nullptr);
        for (const Detachment& d : chosen.nodes) EXPECT_NE(d.formerParent, nullptr);
    }

    // Half of them, every other one: the rest keep their order.
    WideTree t(1000);
    std::vector<NodeRef> half;
    for (std::size_t i = 0; i < t.files.size(); i += 2) half.push_back(t.files[i]);
    const Detachments chosen = detachableNodes(t.root.get(), half);
    EXPECT_LE(chosen.work + detachNodes(chosen.nodes), 12 * half.size());
    EXPECT_TRUE(consistent(t.root));
    EXPECT_EQ(child(t.root, "one")->childCount(), 500u);
}

TEST(TreeEditsTest, DetachingChoosesEachNodeOnceAndNoneInsideAnother) {
    Tree t;
    NodeRef a1 = child(t.a, "a1"), stray = file("stray", 5);
    // a1 lies in A, which goes too; A twice; the root and a stray are passed over.
    const Detachments chosen = detachableNodes(t.root.get(), {a1, t.root, t.a, stray, t.a, child(t.root, "C")});
    ASSERT_EQ(chosen.nodes.size(), 2u);
    EXPECT_EQ(chosen.nodes[0].node, t.a);
    EXPECT_EQ(chosen.nodes[1].node, child(t.root, "C"));
    detachNodes(chosen.nodes);
    EXPECT_EQ(a1->parent(), t.a.get()); // it went with A
    EXPECT_EQ(t.root->size(), 130);
    EXPECT_EQ(t.root->fileCount(), 3);
    EXPECT_EQ(names(t.root), (std::vector<std::string>{"B", "D", "E", "F"}));

    // Under another root nothing is inside the tree.
    EXPECT_TRUE(detachableNodes(folder("/other", {}).get(), {child(t.root, "D")}).nodes.empty());
}

TEST(TreeEditsTest, SiblingsThatChangeTogetherKeepTheirOrderAmongEqualSizes) {
    // A and B shrink at once to the sizes of C, D and E: each goes behind what is
    // strictly larger and in front of what is as large, as one after the other would.
    NodeRef root = folder("/r", {folder("A", {file("a1", 30), file("a2", 30)}), folder("B", {file("b1", 20), file("b2", 30)}),
                                 file("C", 30), file("D", 30), file("E", 20)});
    ASSERT_EQ(names(root), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    const Detachments chosen = detachableNodes(root.get(), {child(child(root, "A"), "a1"), child(child(root, "B"), "b2")});
    detachNodes(chosen.nodes);
    EXPECT_EQ(names(root), (std::vector<std::string>{"A", "C", "D", "B", "E"}));
    EXPECT_TRUE(consistent(root));

    // Growing past equal ones stops behind them; a node set in place moves too.
    NodeRef grown = file("E", 30);
    ASSERT_TRUE(replaceNode(*child(root, "E"), grown));
    EXPECT_EQ(names(root), (std::vector<std::string>{"A", "C", "D", "E", "B"}));
    EXPECT_TRUE(consistent(root));
}

TEST(TreeEditsTest, SaturatedSizesStayAtTheLargestAndAreCountedAgainWhenSomethingLeaves) {
    // /r holds F (a file claiming the largest size and one of 3 bytes) and t (5 bytes):
    // F and /r are saturated, not wrapped.
    const std::int64_t most = std::numeric_limits<std::int64_t>::max();
    NodeRef huge = file("huge", most), small = file("small", 3), t5 = file("t", 5);
    NodeRef f = node("F", FileNode::Kind::directory, most, {huge, small});
    NodeRef r = node("/r", FileNode::Kind::directory, most, {f, t5});

    // Something small leaves: the rest still holds at least the largest figure.
    FileNode* const parent = detachNode(*small);
    EXPECT_EQ(parent, f.get());
    EXPECT_EQ(f->size(), most);
    EXPECT_EQ(r->size(), most);
    EXPECT_EQ(f->fileCount(), 1);
    // The huge one leaves: F and /r are counted again from what they hold.
    EXPECT_EQ(detachNode(*huge), f.get());
    EXPECT_EQ(f->size(), 0);
    EXPECT_EQ(f->logicalSize(), 0);
    EXPECT_EQ(r->size(), 5);
    EXPECT_EQ(r->logicalSize(), 5);
    EXPECT_EQ(names(r), (std::vector<std::string>{"t", "F"}));

    // Growing past the largest figure stops there, on the node and every ancestor,
    // and moves the node to the front.
    const FigureChange grow{f.get(), most, most, 0};
    changeFigures(std::span<const FigureChange>(&grow, 1));
    EXPECT_EQ(f->size(), most);
    EXPECT_EQ(r->size(), most);
    EXPECT_EQ(r->logicalSize(), most);
    EXPECT_EQ(names(r), (std::vector<std::string>{"F", "t"}));
    changeFigures(std::span<const FigureChange>(&grow, 1));
    EXPECT_EQ(r->size(), most);

    // A saturated folder swapped for a smaller scan of it: its parent is counted again.
    ASSERT_TRUE(replaceNode(*f, file("F", 7)));
    EXPECT_EQ(r->size(), 12);
    EXPECT_EQ(names(r), (std::vector<std::string>{"F", "t"}));
    // Figures never fall below zero.
    const FigureChange shrink{t5.get(), -100, -100, -100};
    changeFigures(std::span<const FigureChange>(&shrink, 1));
    EXPECT_EQ(t5->size(), 0);
    EXPECT_EQ(r->size(), 7);
    EXPECT_GE(r->fileCount(), 0);
}

TEST(TreeEditsTest, FindingChildrenByNameTakesTheFirstOfANameBeforeAndAfterIndexing) {
    std::vector<NodeRef> children;
    for (int i = 0; i < 40; ++i) children.push_back(file("n" + std::to_string(i), 40 - i));
    children.push_back(file("n7", 0)); // a second "n7", after the first
    NodeRef wide = folder("/w", std::move(children));
    ChildFinder finder;
    // Looked through at first, then indexed: the answers stay the same.
    for (int round = 0; round < 20; ++round) {
        const FileNode* first = finder.find(*wide, "n7");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->size(), 33) << round;
        EXPECT_EQ(finder.find(*wide, "n39")->size(), 1);
        EXPECT_EQ(finder.find(*wide, "missing"), nullptr);
    }
    NodeRef narrow = folder("/n", {file("a", 1)});
    EXPECT_EQ(finder.find(*narrow, "a"), child(narrow, "a").get());
}

TEST(PathRelations, ComponentsLeaveOutEmptyOnes) {
    EXPECT_TRUE(pathComponents("/").empty());
    EXPECT_EQ(pathComponents("/a//b"), (std::vector<std::string_view>{"a", "b"}));
}
