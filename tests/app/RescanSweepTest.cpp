// "Rescan This Folder" on wide folders of every width around the sizes where node
// memory changes course: a folder of N sub-folders, of N files or of N sub-folders
// holding a file each, deep inside a scanned tree, rescanned in place with pages made
// resident ahead of use and faulted in. Each rescan ends, gives the folder du's
// figures and every child back, and leaves the tree's totals as they were.

#include "StateFixture.h"

#include "common/DuOutput.h"
#include "common/ShapeTrees.h"
#include "scanner/NodeMemory.h"

using namespace plenwick;
using namespace plenwick::test;

namespace {

class RescanSweep : public StateTest, public ::testing::WithParamInterface<std::tuple<WideShape, int>> {};

// A folder's {allocated, logical} bytes, as du -s -B1 counts them and as its node does.
std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>> duOf(const std::string& path) {
    return {duOutput(path), duOutput(path, {"--apparent-size"})};
}
std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>> totalsOf(const NodeRef& node) {
    return {node->size(), node->logicalSize()};
}

TEST_P(RescanSweep, RescannedInPlaceEqualsDu) {
    const auto [shape, width] = GetParam();
    if (width > widestSweptWidth)
        GTEST_SKIP() << "the thread sanitizer's run sweeps widths up to " << widestSweptWidth
                     << "; the plain and address-sanitizer runs sweep them all";
    QTemporaryDir base(QString::fromStdString(sweepBase() + "/plenwick-rescan-XXXXXX"));
    ASSERT_TRUE(base.isValid());
    const std::string top = base.path().toStdString();
    const std::string wide = makeDeepWideTree(top, shape, width);
    ASSERT_FALSE(wide.empty()) << "could not make the fixture";
    const auto du = duOf(wide);
    makeState();
    state->startScan(top);
    settle();
    ASSERT_EQ(state->phase().kind(), AppState::Phase::Kind::results);
    const NodeRef root = state->root();
    const std::int64_t size = root->size(), logical = root->logicalSize(), files = root->fileCount();

    for (bool populates : {true, false}) {
        if (!populates && !nodeMemoryUsesChunks()) break; // the same path again (nodes from operator new)
        setNodeMemoryPopulates(populates);
        const NodeRef old = state->nodeForURL(wide);
        ASSERT_TRUE(old);
        state->rescanFolder(old);
        settle();
        const NodeRef fresh = state->nodeForURL(wide);
        ASSERT_TRUE(fresh);
        EXPECT_NE(fresh, old) << "not rescanned";
        EXPECT_EQ(fresh->childCount(), static_cast<std::size_t>(width));
        EXPECT_EQ(totalsOf(fresh), du);
        EXPECT_EQ(state->root()->size(), size);
        EXPECT_EQ(state->root()->logicalSize(), logical);
        EXPECT_EQ(state->root()->fileCount(), files);
    }
    setNodeMemoryPopulates(true);
}

// Both sides of each power of two (the scanner's own sweep also takes the power itself).
std::vector<int> oddWidths() {
    std::vector<int> widths = sweepWidths();
    std::erase_if(widths, [](int width) { return width % 2 == 0; });
    return widths;
}

INSTANTIATE_TEST_SUITE_P(Widths, RescanSweep,
                         ::testing::Combine(::testing::Values(WideShape::folders, WideShape::files,
                                                              WideShape::foldersWithAFile),
                                            ::testing::ValuesIn(oddWidths())),
                         sweepCaseName);

} // namespace
