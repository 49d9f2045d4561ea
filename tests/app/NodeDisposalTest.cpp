#include "StateFixture.h"

#include "app/NodeDisposal.h"

using namespace plenwick;
using namespace plenwick::test;

namespace {

// A folder of `wide` files beside a chain of `deep` folders, the last holding a file.
NodeRef wideAndDeep(std::size_t wide, std::size_t deep) {
    std::vector<NodeRef> files;
    for (std::size_t i = 0; i < wide; ++i) files.push_back(file("f" + std::to_string(i), 1));
    NodeRef chain = folder("c" + std::to_string(deep), {file("bottom", 1)});
    for (std::size_t i = deep; i-- > 1;) chain = folder("c" + std::to_string(i), {chain});
    return folder("/gone", {folder("wide", std::move(files)), chain});
}

} // namespace

TEST(NodeDisposalTest, LetsGoOfASubtreeABudgetAtATimeAndKeepsWhatOthersHold) {
    for (const std::size_t wide : {1'000u, 10'000u}) {
        NodeRef root = wideAndDeep(wide, 2'000);
        // Held elsewhere: a file of the wide folder, and a folder of the chain with what is below it.
        const NodeRef heldFile = child(child(root, "wide"), "f7");
        NodeRef heldFolder = child(root, "c1");
        for (int i = 0; i < 1'500; ++i) heldFolder = heldFolder->children().front();
        const std::size_t nodes = 1 + 1 + wide + 2'000 + 1;

        NodeDisposal disposal;
        disposal.add({std::move(root)});
        constexpr std::size_t budget = 1'000;
        std::size_t steps = 0, work = 0;
        while (!disposal.empty()) {
            const std::size_t done = disposal.step(budget);
            EXPECT_LE(done, budget + 1);
            EXPECT_GT(done, 0u);
            work += done;
            ++steps;
            ASSERT_LT(steps, 10 * nodes) << "no progress";
        }
        // Each node is taken out and let go of, a folder's children losing their parent first.
        EXPECT_GE(steps, nodes / budget) << wide;
        EXPECT_LE(work, 3 * nodes) << wide;
        // What others hold stays whole, without the parent that went.
        EXPECT_EQ(heldFile->parent(), nullptr);
        EXPECT_EQ(heldFile->name(), "f7");
        EXPECT_EQ(heldFolder->parent(), nullptr);
        std::size_t below = 0;
        for (const FileNode* n = heldFolder.get(); n->childCount() > 0; n = n->children().front().get()) ++below;
        EXPECT_EQ(below, 500u); // c1501: the folders c1502 to c2000 and the file below them
    }
}

TEST(NodeDisposalTest, ANodeStillInTheTreeIsOnlyLetGoOf) {
    const NodeRef root = folder("/r", {folder("a", {file("x", 1), file("y", 2)})});
    NodeDisposal disposal;
    disposal.add({child(root, "a"), nullptr});
    EXPECT_EQ(disposal.step(100), 1u);
    EXPECT_TRUE(disposal.empty());
    EXPECT_EQ(names(child(root, "a")), (std::vector<std::string>{"y", "x"}));
    EXPECT_EQ(child(root, "a")->parent(), root.get());
}
