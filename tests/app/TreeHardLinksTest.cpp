#include "StateFixture.h"

#include "app/TreeEdits.h"
#include "app/TreeHardLinks.h"

#include <algorithm>
#include <random>

using namespace plenwick;
using namespace plenwick::test;

namespace {

// A tree of `folders` folders holding the `names` names of one file (inode 7)
// between them, the first name counting its 100 bytes, and a second file
// (inode 9) with one name in each of the first two folders; its first name counts 40.
// `plain` files of no other name join the first folder.
struct LinkedTree {
    NodeRef root;
    std::vector<NodeRef> names; // of inode 7, in the record's order
    std::vector<NodeRef> pair;  // of inode 9
    TreeHardLinks record;

    LinkedTree(std::size_t folders, std::size_t count, std::size_t plain = 0) {
        std::vector<std::vector<NodeRef>> content(folders);
        for (std::size_t i = 0; i < plain; ++i) content[0].push_back(file("plain" + std::to_string(i), 1));
        std::vector<ScannedHardLink> links;
        for (std::size_t i = 0; i < count; ++i) {
            names.push_back(file("n" + std::to_string(i), i == 0 ? 100 : 0));
            content[i % folders].push_back(names.back());
            links.push_back({names.back(), 1, 7, static_cast<std::uint32_t>(count)});
        }
        for (std::size_t i = 0; i < 2; ++i) {
            pair.push_back(file("p" + std::to_string(i), i == 0 ? 40 : 0));
            content[i % folders].push_back(pair.back());
            links.push_back({pair.back(), 1, 9, 2});
        }
        std::vector<NodeRef> children;
        for (std::size_t f = 0; f < folders; ++f) children.push_back(folder("d" + std::to_string(f), content[f]));
        root = folder("/r", std::move(children));
        record = TreeHardLinks::fromScan(std::move(links));
    }

    // Detaches `nodes` from the tree and from the record, as a prune does.
    TreeHardLinks::Detached prune(const std::vector<NodeRef>& nodes) {
        const Detachments chosen = detachableNodes(root.get(), nodes);
        detachNodes(chosen.nodes);
        std::vector<NodeRef> detached;
        for (const Detachment& d : chosen.nodes) detached.push_back(d.node);
        return record.detach(detached, root.get());
    }
};

// The names of `all` still in the tree under `root`, in their order.
std::vector<NodeRef> staying(const std::vector<NodeRef>& all, const FileNode* root) {
    std::vector<NodeRef> out;
    for (const NodeRef& n : all)
        if (isWithin(n.get(), root)) out.push_back(n);
    return out;
}

// Files as the names they list, in a fixed order for comparing.
using Files = std::vector<std::vector<const FileNode*>>;
Files sorted(const std::vector<std::vector<NodeRef>>& files) {
    Files out;
    for (const auto& file : files) {
        if (file.size() < 2) continue;
        auto& names = out.emplace_back();
        for (const NodeRef& name : file) names.push_back(name.get());
    }
    std::sort(out.begin(), out.end());
    return out;
}
Files recorded(const TreeHardLinks& record) { return sorted(record.files()); }
// Files left with fewer than two names are not recorded.
Files expectedFiles(const std::vector<std::vector<NodeRef>>& files) { return sorted(files); }

} // namespace

TEST(TreeHardLinksTest, PruningNamesOneByOneKeepsTheRestInOrderAndHandsTheBytesToTheFirstThatStays) {
    LinkedTree t(7, 50);
    const std::int64_t total = t.root->size();
    std::mt19937 random(5);
    std::vector<NodeRef> order = t.names;
    std::shuffle(order.begin(), order.end(), random);
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        const NodeRef& gone = order[i];
        const bool counted = gone->size() != 0;
        const std::vector<NodeRef> left = staying(t.names, t.root.get());
        const NodeRef firstStaying = left[left.front() == gone ? 1 : 0];
        const TreeHardLinks::Detached outcome = t.prune({gone});
        if (counted) {
            ASSERT_EQ(outcome.handovers.size(), 1u);
            EXPECT_EQ(outcome.handovers[0].taker, firstStaying);
            EXPECT_EQ(outcome.handovers[0].size, 100);
            EXPECT_EQ(firstStaying->size(), 100);
        } else {
            EXPECT_TRUE(outcome.handovers.empty());
        }
        // The file's bytes stay on the tree while one name of it does.
        EXPECT_EQ(t.root->size(), total);
        EXPECT_EQ(recorded(t.record), expectedFiles({staying(t.names, t.root.get()), t.pair}));
    }
    // The last name going frees the bytes, and the file is forgotten with its last but one name.
    EXPECT_EQ(t.record.fileCount(), 1u);
    EXPECT_TRUE(t.prune({order.back()}).handovers.empty());
    EXPECT_EQ(t.root->size(), total - 100);
    // A folder holding both names of the pair: nothing to hand over, nothing recorded.
    t.prune({retainNode(t.pair[0]->parent()), retainNode(t.pair[1]->parent())});
    EXPECT_TRUE(t.record.empty());
    EXPECT_EQ(t.root->size(), 0);
}

TEST(TreeHardLinksTest, AFolderGoingTakesItsNamesWhetherItIsWalkedOrTheNamesAreChecked) {
    // What leaves is walked when it has at most as many nodes as the record has names
    // (here 52), else every name is checked: the first folder holds 26 of them and
    // `plain` other files, so with the folder itself it has 27 + plain nodes.
    for (const std::size_t plain : {24u, 25u, 26u}) {
        LinkedTree t(2, 50, plain);
        const NodeRef first = child(t.root, "d0");
        ASSERT_EQ(1 + first->childCount(), 27 + plain);
        const std::int64_t total = t.root->size();
        const TreeHardLinks::Detached outcome = t.prune({first});
        // Both files' counted names left with it; the first name of each in d1 takes its bytes.
        ASSERT_EQ(outcome.handovers.size(), 2u) << plain;
        EXPECT_EQ(t.names[1]->size(), 100);
        EXPECT_EQ(t.pair[1]->size(), 40);
        EXPECT_EQ(t.root->size(), total - static_cast<std::int64_t>(plain));
        EXPECT_EQ(recorded(t.record), expectedFiles({staying(t.names, t.root.get())})) << plain;
    }
    // Everything going at once leaves nothing to hand over or to record.
    LinkedTree t(1, 50);
    EXPECT_TRUE(t.prune({child(t.root, "d0")}).handovers.empty());
    EXPECT_TRUE(t.record.empty());
}

TEST(TreeHardLinksTest, PruningOneNameCostsTheSameAtAThousandAndTenThousandNames) {
    for (const std::size_t count : {1'000u, 10'000u}) {
        LinkedTree t(10, count);
        // Uncounted names, one at a time: a few steps each.
        std::size_t work = 0;
        for (std::size_t i = 1; i <= 100; ++i) work += t.prune({t.names[i * 7]}).work;
        EXPECT_LE(work, 100u * 20) << count << " names";
        // The counted name: its file's names are looked through once, and the name
        // taking the bytes over is put in its place among its siblings.
        const std::size_t counted = t.prune({t.names[0]}).work;
        EXPECT_LE(counted, count + t.names[1]->parent()->childCount() + 20) << count << " names";
        EXPECT_EQ(recorded(t.record), expectedFiles({staying(t.names, t.root.get()), t.pair}));
    }
}

TEST(TreeHardLinksTest, ARescannedFolderSwapsItsNamesForTheNewScansAndKeepsTheOthers) {
    LinkedTree t(3, 9);
    // d1 scanned again: the same names, new nodes; inode 7 gets a fourth name there,
    // inode 9's name in d1 is gone, and a new file (inode 11) has two names there.
    const NodeRef old = child(t.root, "d1");
    std::vector<NodeRef> fresh7, fresh11;
    std::vector<NodeRef> children;
    std::vector<ScannedHardLink> links;
    for (const NodeRef& c : old->children()) {
        if (c->name()[0] != 'n') continue;
        fresh7.push_back(file(c->name(), 0));
        links.push_back({fresh7.back(), 1, 7, 10});
    }
    fresh7.push_back(file("n-extra", 0));
    links.push_back({fresh7.back(), 1, 7, 10});
    for (const char* name : {"x1", "x2"}) {
        fresh11.push_back(file(name, 0));
        links.push_back({fresh11.back(), 1, 11, 2});
    }
    children = fresh7;
    children.insert(children.end(), fresh11.begin(), fresh11.end());
    const NodeRef replacement = folder("d1", children);
    ASSERT_TRUE(replaceNode(*old, replacement));
    t.record.replaceFolder(old.get(), links);

    std::vector<NodeRef> expected7 = staying(t.names, t.root.get()); // the others, in their order
    expected7.insert(expected7.end(), fresh7.begin(), fresh7.end()); // then the new scan's
    EXPECT_EQ(recorded(t.record), expectedFiles({expected7, staying(t.pair, t.root.get()), fresh11}));
    // Pruning works on the new names as on the others.
    t.prune({fresh7.front(), fresh11.front()});
    std::erase(expected7, fresh7.front());
    EXPECT_EQ(recorded(t.record), expectedFiles({expected7}));
}

TEST(TreeHardLinksTest, ARescansNamesJoinABudgetAtATimeAndReadAsIfAtOnce) {
    // 1,000 files with a name in each of two folders; the first folder scanned again.
    std::vector<NodeRef> inA, inB;
    std::vector<ScannedHardLink> links;
    for (std::uint64_t i = 0; i < 1'000; ++i) {
        inA.push_back(file("a" + std::to_string(i), 1));
        inB.push_back(file("b" + std::to_string(i), 0));
        links.push_back({inA.back(), 1, i, 2});
        links.push_back({inB.back(), 1, i, 2});
    }
    const NodeRef root = folder("/r", {folder("A", inA), folder("B", inB)});
    for (const bool inSlices : {false, true}) {
        TreeHardLinks record = TreeHardLinks::fromScan(links);
        const NodeRef old = child(root, "A");
        std::vector<NodeRef> fresh;
        std::vector<ScannedHardLink> freshLinks;
        for (std::uint64_t i = 0; i < 1'000; ++i) {
            fresh.push_back(file("a" + std::to_string(i), 1));
            freshLinks.push_back({fresh.back(), 1, i, 2});
        }
        record.replaceFolder(old.get(), freshLinks);
        std::size_t steps = 0;
        if (inSlices) {
            while (record.advance(100)) ++steps;
            EXPECT_GE(steps, 10u); // 2,000 names and 1,000 files, 100 at a time
        }
        std::vector<std::vector<NodeRef>> expected;
        for (std::size_t i = 0; i < 1'000; ++i) expected.push_back({inB[i], fresh[i]});
        EXPECT_EQ(recorded(record), expectedFiles(expected)) << inSlices;
        EXPECT_FALSE(record.hasPending());
    }
}
