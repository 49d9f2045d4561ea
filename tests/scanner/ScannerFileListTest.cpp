#include "scanner/ScannerFileList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plenwick;

namespace {
// Overview: these tests check that ScannerFileList keeps node references in push order across its
// growing chunks, that moveInto hands every node to a caller's array and sets its parent, and that
// afterwards the list keeps only a few chunks for reuse. The expected chunk counts are rebuilt
// from the list's own chunkLength, so the test follows its sizing rule.
constexpr std::size_t kept = ScannerFileList::keptChunks;

// Entries held by the first `chunks` chunks, and the chunks that hold `count` entries.
std::size_t roomOf(std::size_t chunks) {
    std::size_t room = 0;
    for (std::size_t c = 0; c < chunks; ++c) room += ScannerFileList::chunkLength(c);
    return room;
}
// The smallest chunk count whose combined room holds count entries; a count of 0 needs 0 chunks.
std::size_t chunksFor(std::size_t count) {
    std::size_t chunks = 0;
    while (roomOf(chunks) < count) ++chunks;
    return chunks;
}

void fill(ScannerFileList& list, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        list.push_back(FileNode::make("f" + std::to_string(i), FileNode::Kind::file, 0, 0, 1, 0));
}
} // namespace

TEST(ScannerFileList, MovesEveryNodeInOrderAcrossChunkEdgesAndKeepsOnlyAFewChunks) {
    // Chunk 6 holds half the largest chunk, so the chunk lengths keep doubling up to index 7.
    static_assert(ScannerFileList::chunkLength(6) * 2 == ScannerFileList::largestChunkEntries);
    std::vector<std::size_t> counts{0, 1};
    // Each chunk's end (the doubling ones and the largest), the kept chunks' and past them.
    for (std::size_t chunks : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{8}, kept, kept + 3})
        for (std::size_t count : {roomOf(chunks) - 1, roomOf(chunks), roomOf(chunks) + 1}) counts.push_back(count);
    // The kept chunks hold at most 65536 entries, and one more chunk would go past that.
    EXPECT_LE(roomOf(kept), std::size_t{1} << 16);
    EXPECT_GT(roomOf(kept + 1), std::size_t{1} << 16);
    for (const std::size_t count : counts) {
        ScannerFileList list;
        fill(list, count);
        ASSERT_EQ(list.size(), count);
        EXPECT_EQ(list.chunkCount(), chunksFor(count)) << count;
        if (count) {
            EXPECT_EQ(list.back()->name(), "f" + std::to_string(count - 1));
        }

        NodeRef parent = FileNode::make("parent", FileNode::Kind::directory, 0, 0, 0, 0);
        // The destination has exactly count slots, one for each node that moveInto writes.
        std::vector<NodeRef> room(count);
        list.moveInto(room.data(), parent.get());
        EXPECT_TRUE(list.empty());
        // After the move, chunks beyond keptChunks are released and the rest stay for reuse.
        EXPECT_EQ(list.chunkCount(), std::min(kept, chunksFor(count))) << count;
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(room[i]->name(), "f" + std::to_string(i)) << count;
            ASSERT_EQ(room[i]->parent(), parent.get());
            // A reference count of 1 shows each node was moved, with no extra reference left
            // behind in the list.
            ASSERT_EQ(room[i]->refCount(), 1u);
        }

        // Reused after: the kept chunks first, and cleared without a leak (ASan's run).
        fill(list, count);
        EXPECT_EQ(list.size(), count);
        list.clear();
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(list.chunkCount(), std::min(kept, chunksFor(count))) << count;
    }
}
