// Wide folders of every width around the sizes where node memory changes course
// (chunk sizes, their doubling, the giant-node threshold): one folder of N
// sub-folders, of N files, of N sub-folders holding a file each, alone and deep
// inside a larger tree, scanned with one worker and with the default, with pages made
// resident ahead of use and faulted in (as on kernels without MADV_POPULATE_WRITE).
// Every scan must end (each runs in a child under an alarm) and equal du.
// The fixture is made once per width and shape; ctest runs them side by side.

#include "ScanTestSupport.h"

#include "common/ShapeTrees.h"
#include "scanner/NodeMemory.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>

using namespace plenwick;
using namespace plenwick::test;

namespace {

// Seconds a scan may take before its child is killed: far beyond what the widest
// takes under a sanitizer.
constexpr unsigned scanPatience = 120;

struct Expected {
    DiskUsage tree;   // of the whole tree
    DiskUsage folder; // of the wide folder
    std::int64_t files = 0;
};

// Scans the tree and the wide folder alone; "" when both end and equal du.
std::string scanAndCompare(const std::string& root, const std::string& wide, const Expected& expected, int width,
                           int workers, bool populates, bool checkInvariants) {
    return inChild([&]() -> std::string {
        ::alarm(scanPatience);
        setNodeMemoryPopulates(populates);
        std::ostringstream out;
        EngineScan s = scanWithEngine(root, withWorkers(workers));
        if (!s.root) return "the tree's scan ended without a tree";
        if (diskUsageOf(*s.root) != expected.tree)
            out << "tree: " << diskUsageOf(*s.root) << " against du's " << expected.tree << "\n";
        if (s.root->fileCount() != expected.files) out << "tree: " << s.root->fileCount() << " files\n";
        const FileNode* inside = find(s.root.get(), deepWideRelative());
        if (!inside || inside->childCount() != static_cast<std::size_t>(width))
            out << "the wide folder inside lost children\n";
        else if (diskUsageOf(*inside) != expected.folder)
            out << "wide folder inside: " << diskUsageOf(*inside) << " against du's " << expected.folder << "\n";
        if (checkInvariants) out << treeViolation(s.root.get());
        s.root.reset();

        // The folder alone, as a rescan in place scans it.
        const ScanWithHardLinks alone = DiskScanner::scanRecordingHardLinks(wide, withWorkers(workers));
        if (!alone.root || alone.root->childCount() != static_cast<std::size_t>(width))
            out << "the wide folder alone lost children\n";
        else if (diskUsageOf(*alone.root) != expected.folder)
            out << "wide folder alone: " << diskUsageOf(*alone.root) << " against du's " << expected.folder << "\n";
        return out.str();
    });
}

class ShapeSweep : public ::testing::TestWithParam<std::tuple<WideShape, int>> {};

TEST_P(ShapeSweep, EveryScanEndsAndEqualsDu) {
    const auto [shape, width] = GetParam();
    if (width > widestSweptWidth)
        GTEST_SKIP() << "the thread sanitizer's run sweeps widths up to " << widestSweptWidth
                     << "; the plain and address-sanitizer runs sweep them all";
    TempTree t(sweepBase());
    const std::string wide = makeDeepWideTree(t.root(), shape, width);
    ASSERT_FALSE(wide.empty()) << "could not make the fixture";
    Expected expected{diskUsageOf(t.root()), diskUsageOf(wide), 5 + 2 + (shape == WideShape::folders ? 0 : width)};

    bool first = true;
    for (int workers : {1, 0})
        for (bool populates : {true, false}) {
            if (!populates && !nodeMemoryUsesChunks()) break; // the same path again (nodes from operator new)
            EXPECT_EQ(scanAndCompare(t.root(), wide, expected, width, workers, populates, first), "")
                << (workers == 1 ? "one worker" : "default workers")
                << (populates ? ", pages made resident" : ", pages faulted in");
            first = false;
        }
}

INSTANTIATE_TEST_SUITE_P(Widths, ShapeSweep,
                         ::testing::Combine(::testing::Values(WideShape::folders, WideShape::files,
                                                              WideShape::foldersWithAFile),
                                            ::testing::ValuesIn(sweepWidths())),
                         sweepCaseName);

} // namespace
