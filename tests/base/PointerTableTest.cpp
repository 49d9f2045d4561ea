/*
 * Checks PointerTable, which maps pointers to 32-bit values. emplace and insert leave an existing
 * key's value alone and report whether they stored anything, assign overwrites or adds, and find
 * returns null for a key that is absent.
 */
#include "base/PointerTable.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plenwick;

TEST(PointerTable, KeepsTheFirstValueOfEveryKeyAsItGrows) {
    // Storing 50,000 keys makes the table grow many times; the odd-indexed addresses, never
    // stored, must still be absent afterwards.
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
    // insert reports false for a key already present and true for a new one.
    EXPECT_FALSE(table.insert(&things[4]));
    EXPECT_TRUE(table.insert(&things[5]));
    EXPECT_FALSE(PointerTable().contains(&things[0]));
}

TEST(PointerTable, AssignReplacesAValueOrAddsTheKey) {
    std::vector<int> keys(100);
    PointerTable table;
    for (int& key : keys) table.insert(&key);
    for (std::size_t i = 0; i < keys.size(); i += 2) table.assign(&keys[i], static_cast<std::uint32_t>(i + 1));
    int extra = 0;
    // assign adds a key that was absent, so the size becomes 100 + 1.
    table.assign(&extra, 7);
    EXPECT_EQ(table.size(), keys.size() + 1);
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(*table.find(&keys[i]), i % 2 == 0 ? static_cast<std::uint32_t>(i + 1) : 0u);
    EXPECT_EQ(*table.find(&extra), 7u);
}
