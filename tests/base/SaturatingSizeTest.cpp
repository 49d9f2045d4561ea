/*
 * Checks int64 size arithmetic that clamps at largestSize instead of overflowing: plain sums,
 * block counts turned into bytes, reported lengths, taking a part off a sum, and an atomic add
 * shared by several threads.
 */
#include "base/SaturatingSize.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace plenwick;

TEST(SaturatingSize, SumsAndBlocksStopAtTheLargestFigure) {
    constexpr std::int64_t most = largestSize;
    EXPECT_EQ(saturatingAdd(most - 3, 3), most);
    EXPECT_EQ(saturatingAdd(most - 3, 2), most - 1);
    // Clamping at the top still lets a negative amount subtract normally.
    EXPECT_EQ(saturatingAdd(most, most), most);
    EXPECT_EQ(saturatingAdd(most, -5), most - 5);
    // The bottom end clamps too: adding -1 to the minimum stays at the minimum.
    EXPECT_EQ(saturatingAdd(std::numeric_limits<std::int64_t>::min(), -1), std::numeric_limits<std::int64_t>::min());

    // 2^54 blocks of 512 bytes are 2^63 bytes: one past the largest figure.
    EXPECT_EQ(bytesOfBlocks(std::uint64_t{1} << 54), most);
    EXPECT_EQ(bytesOfBlocks((std::uint64_t{1} << 54) - 1), most - 511);
    // most/512 whole blocks fit exactly, because the division drops the last 511 bytes; one block
    // more would pass most, so it clamps.
    EXPECT_EQ(bytesOfBlocks(most / 512), most / 512 * 512);
    EXPECT_EQ(bytesOfBlocks(most / 512 + 1), most);
    EXPECT_EQ(bytesOfBlocks(~std::uint64_t{0}), most);
    // A negative block count gives 0 bytes.
    EXPECT_EQ(bytesOfBlocks(std::int64_t{-8}), 0);
    EXPECT_EQ(bytesOfBlocks(8), 4096);
    EXPECT_EQ(reportedLength(static_cast<std::uint64_t>(most)), most);
    EXPECT_EQ(reportedLength(static_cast<std::uint64_t>(most) + 1), most);

    // Taking a part off a sum: a saturated sum stays saturated; none goes below 0.
    EXPECT_EQ(lessPart(most, 10), most);
    // Any sum below most is taken as exact, so the 10 is really subtracted.
    EXPECT_EQ(lessPart(most - 1, 10), most - 11);
    EXPECT_EQ(lessPart(5, 10), 0);
}

TEST(SaturatingSize, ThreadsAddingTogetherStopAtTheLargestFigure) {
    std::atomic<std::int64_t> total{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&total] {
            // Four threads each add largestSize/1000 a thousand times, about four times the limit
            // in all; the total must land exactly on largestSize despite the concurrent adds.
            for (int k = 0; k < 1000; ++k) addSaturating(total, largestSize / 1000);
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(total.load(), largestSize);
    // The atomic add also takes negative amounts: from largestSize it comes back to 0.
    addSaturating(total, -largestSize);
    EXPECT_EQ(total.load(), 0);
}
