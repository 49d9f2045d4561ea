#include "StateFixture.h"
#include "app/CollectorDropPaths.h"

#include <string>
#include <vector>

using namespace plenwick;
using namespace plenwick::test;

namespace {

class DroppedPathFinderTest : public StateTest {
protected:
    void SetUp() override { makeState(); }

    // A folder of `count` files "f0", "f1", … below /scan/wide, the rest of the tree beside it.
    NodeRef scanWide(int count) {
        std::vector<NodeRef> files;
        for (int i = 0; i < count; ++i) files.push_back(file("f" + std::to_string(i), i + 1));
        NodeRef root = folder("/scan", {folder("wide", std::move(files)), file("top", 1)});
        state->finishScan(root, {});
        settle();
        return root;
    }
};

// Odd names, duplicates, and paths outside the tree give what the state's own lookup of
// one path gives, whether the folder is looked through or indexed.
TEST_F(DroppedPathFinderTest, FindsWhatTheStatesLookupFinds) {
    std::vector<NodeRef> many;
    for (int i = 0; i < 40; ++i) many.push_back(file("m" + std::to_string(i), 1));
    many.push_back(file("twice", 7));
    many.push_back(file("twice", 3)); // a duplicate: the first of the children wins
    many.push_back(file(std::string("\xFF\xFE bytes", 8), 2));
    many.push_back(file("line\nbreak", 2));
    many.push_back(file("back\\slash", 2));
    many.push_back(file("m1 ", 2));
    many.push_back(folder("sub", {file("inner", 4), file("twice", 1)}));
    const NodeRef root = folder("/scan", {folder("wide", std::move(many)), folder("small", {file("a", 1), file("a", 2)}),
                                          file("top", 1)});
    state->finishScan(root, {});
    settle();

    const std::vector<std::string> paths = {
        "/scan", "/scan/", "/scan/top", "/scan/wide", "/scan/wide/twice", "/scan/wide/m1", "/scan/wide/m1 ",
        "/scan/wide/m39", "/scan/wide/m40", "/scan/wide/" + std::string("\xFF\xFE bytes", 8),
        "/scan/wide/line\nbreak", "/scan/wide/back\\slash", "/scan/wide/sub/inner", "/scan/wide/sub/twice",
        "/scan/wide/sub/../twice", "/scan/wide//m2", "/scan/wide/./m3", "/scan/small/a", "/scan/small/b",
        "/scan/wide/missing", "/scan/wide/missing/below", "/scan/top/below", "/scanner", "/elsewhere", "/", "",
        "relative/scan", "/scan/wide/twice", "/scan/wide/m5", "/scan/wide/M5"};
    DroppedPathFinder finder(root);
    // Twice over: the second round finds the wide folder indexed.
    for (int round = 0; round < 2; ++round)
        for (const std::string& path : paths) EXPECT_EQ(finder.find(path), state->nodeForURL(path)) << path;
    // Children are kept largest first: the first of a name is the larger one.
    EXPECT_EQ(finder.find("/scan/wide/twice")->size(), 7);
    EXPECT_EQ(finder.find("/scan/small/a")->size(), 2);
    EXPECT_EQ(DroppedPathFinder({}).find("/scan"), NodeRef());
}

// Dropping every file of a wide folder compares a few names per item, not one per
// sibling (a search through the children compares half of them on average).
TEST_F(DroppedPathFinderTest, ADropOfAWholeFolderComparesAFewNamesPerItem) {
    for (const int count : {1'000, 10'000}) {
        const NodeRef root = scanWide(count);
        DroppedPathFinder finder(root);
        std::vector<std::string> paths;
        for (int i = count - 1; i >= 0; --i) paths.push_back("/scan/wide/f" + std::to_string(i));
        std::size_t found = 0;
        for (const std::string& path : paths) found += finder.find(path) != nullptr;
        EXPECT_EQ(found, paths.size());
        EXPECT_LE(finder.nameComparisons(), 4u * static_cast<std::uint64_t>(count)) << count << " items";
    }
}

} // namespace
