// Node memory hands out room that holds every request, whatever the thread's chunk
// size at the time, with pages made resident ahead of use or (as on kernels without
// MADV_POPULATE_WRITE) faulted in one by one. Each case runs in a forked child under
// an alarm, so that a request that never returns fails instead of hanging the suite.

#include "common/TestSupport.h"
#include "scanner/FileNode.h"
#include "scanner/NodeMemory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace plenwick {
namespace {

constexpr std::size_t KiB = 1024;
constexpr std::size_t firstChunk = 64 * KiB;
constexpr std::size_t giant = 512 * KiB;
constexpr std::size_t largestChunk = 2048 * KiB;

// Requests on both sides of every size that changes what the allocator does: the
// first chunk, each doubling, the giant threshold and the largest chunk.
std::vector<std::size_t> edgeSizes() {
    std::vector<std::size_t> sizes{8, 40, 4096};
    for (std::size_t edge = firstChunk; edge <= largestChunk; edge *= 2)
        for (std::size_t size : {edge - 256, edge - 8, edge, edge + 8}) sizes.push_back(size);
    for (std::size_t size : {giant - 8, giant, giant + 8}) sizes.push_back(size);
    return sizes;
}

// Allocates `sizes` in turn on a fresh thread (a fresh chunk), checks that each comes
// as zeros, writes every byte of each, checks that each lies inside its chunk, and
// frees them. Returns what went wrong.
std::string allocateOnFreshThread(const std::vector<std::size_t>& sizes) {
    std::string failure;
    std::thread worker([&] {
        std::vector<void*> blocks;
        for (std::size_t size : sizes) {
            auto* memory = static_cast<char*>(allocateNodeMemory(size));
            // Chunk memory comes as zeros (an empty child array is not written).
            if (nodeMemoryUsesChunks())
                for (std::size_t i = 0; i < size && failure.empty(); ++i)
                    if (memory[i]) failure = std::to_string(size) + " bytes handed out not all zeros";
            std::memset(memory, 0xA5, size);
            if (nodeMemoryUsesChunks()) {
                const NodeMemorySpan span = nodeMemorySpanOf(memory);
                if (memory < span.begin || memory + size > span.end) {
                    std::ostringstream out;
                    out << size << " bytes handed out past their chunk of " << (span.end - span.begin);
                    failure = out.str();
                }
            }
            blocks.push_back(memory);
        }
        for (void* block : blocks) freeNodeMemory(block);
        releaseThreadNodeChunk();
    });
    worker.join();
    return failure;
}

std::string underAlarm(bool populates, const std::function<std::string()>& body) {
    return test::inChild([&] {
        ::alarm(5);
        setNodeMemoryPopulates(populates);
        return body();
    });
}

class NodeMemory : public ::testing::TestWithParam<bool> {};

TEST_P(NodeMemory, EveryRequestGetsRoomThatHoldsIt) {
    for (std::size_t size : edgeSizes()) {
        // First on a fresh thread, then after a small node has opened the first chunk,
        // then once the chunk sizes have doubled a few times.
        EXPECT_EQ(underAlarm(GetParam(), [&] { return allocateOnFreshThread({size}); }), "") << size;
        EXPECT_EQ(underAlarm(GetParam(), [&] { return allocateOnFreshThread({40, size, 40}); }), "") << size;
        EXPECT_EQ(underAlarm(GetParam(), [&] {
                      std::vector<std::size_t> sizes(3000, 200); // 600 KB: three chunks
                      sizes.push_back(size);
                      sizes.push_back(40);
                      return allocateOnFreshThread(sizes);
                  }),
                  "")
            << size;
    }
}

TEST_P(NodeMemory, WideFoldersTakeTheirChildrenOnAFreshThread) {
    // A folder's child array is 8 bytes a child: from within the first chunk to past
    // the giant threshold. The chunks are given back once the folder goes.
    for (std::size_t count : {8000u, 8191u, 8192u, 8193u, 16383u, 16384u, 16385u, 65535u, 65536u, 65537u, 131072u}) {
        EXPECT_EQ(underAlarm(GetParam(),
                             [count] {
                                 const std::int64_t before = nodeChunksInUse();
                                 std::string failure;
                                 std::vector<NodeRef> children;
                                 for (std::size_t i = 0; i < count; ++i)
                                     children.push_back(FileNode::make("f", FileNode::Kind::file, 0, 0, 1, 0));
                                 // The array is the first request of its thread.
                                 std::thread worker([&] {
                                     NodeRef folder = FileNode::make("wide", FileNode::Kind::directory, 0, 0, 0, 0);
                                     folder->setChildren(std::move(children));
                                     if (folder->childCount() != count) failure = "children lost";
                                     folder.reset();
                                     releaseThreadNodeChunk();
                                 });
                                 worker.join();
                                 releaseThreadNodeChunk(); // where the children were made
                                 if (failure.empty() && nodeChunksInUse() > before) failure = "chunks kept";
                                 return failure;
                             }),
                  "")
            << count;
    }
}

INSTANTIATE_TEST_SUITE_P(Paging, NodeMemory, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Populated" : "FaultedIn"; });

} // namespace
} // namespace plenwick
