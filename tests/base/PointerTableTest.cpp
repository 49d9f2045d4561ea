#include "base/PointerTable.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plenwick;

TEST(PointerTable, KeepsTheFirstValueOfEveryKeyAsItGrows) {
    std::vector<std::uint64_t> things(100'000);
    PointerTable table;
    for (std::size_t i = 0; i < things.size(); i += 2) {
        const auto [value, stored] = table.emplace(&things[i], static_cast<std::uint32_t>(i));
        EXPECT_TRUE(stored);
        EXPECT_EQ(value, i);
    }
    EXPECT_EQ(table.size(), things.size() / 2);
    for (std::size_t i = 0; i < things.size(); ++i) {
        const std::uint32_t* found = table.find(&things[i]);
        if (i % 2) {
            EXPECT_EQ(found, nullptr) << i;
        } else {
            ASSERT_NE(found, nullptr) << i;
            EXPECT_EQ(*found, i);
        }
    }
    // A key stored again keeps its first value.
    const auto [value, stored] = table.emplace(&things[4], 7);
    EXPECT_FALSE(stored);
    EXPECT_EQ(value, 4u);
    EXPECT_FALSE(table.insert(&things[4]));
    EXPECT_TRUE(table.insert(&things[5]));
    EXPECT_FALSE(PointerTable().contains(&things[0]));
}
