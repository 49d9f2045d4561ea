/*
 * Tests formatByteCount: decimal units in steps of 1000, rounding that can carry into the next
 * unit, a saturated maximum and the locale's decimal separator.
 */
#include "platform/ByteCountFormatter.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <limits>

using namespace plenwick;

TEST(ByteCountFormatter, FileStyleUnitsAndPrecision) {
    // KB has no decimals, MB one and GB two with a trailing zero dropped. For example, 1'250'000
    // is 1.25 MB, which rounds to 1.3 MB.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {2, "2 bytes"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},
        {999'499, "999 KB"},
        {999'500, "1 MB"},            // rounding up crosses into the next unit
        {1'000'000, "1 MB"},
        {1'250'000, "1.3 MB"},
        {12'340'000, "12.3 MB"},
        {999'960'000, "1 GB"},
        {1'234'567'890, "1.23 GB"},
        {1'200'000'000, "1.2 GB"},
        {5'000'000'000'000, "5 TB"},
        {1'500'000'000'000'000, "1.5 PB"},
        {std::numeric_limits<std::int64_t>::max() - 1, "9.22 EB"},
        {std::numeric_limits<std::int64_t>::max(), "more than 9.2 EB"}, // a sum that saturated
        {-2048, "-2 KB"},
        {std::numeric_limits<std::int64_t>::min(), "-9.22 EB"},
    };
    // The second argument gives the decimal separator explicitly.
    for (const auto& [bytes, text] : cases) EXPECT_EQ(formatByteCount(bytes, "."), text) << bytes;
}

TEST(ByteCountFormatter, FollowsTheLocaleDecimalSeparator) {
    EXPECT_EQ(formatByteCount(1'250'000, ","), "1,3 MB");
    // Without that argument, the separator comes from QLocale's default locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formatByteCount(1'234'567'890), "1,23 GB");
    EXPECT_EQ(formatByteCount(std::numeric_limits<std::int64_t>::max()), "more than 9,2 EB");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(formatByteCount(1'234'567'890), "1.23 GB");
    EXPECT_EQ(formatByteCount(0), "Zero KB");
    // The system locale is restored so later tests are not affected.
    QLocale::setDefault(QLocale::system());
}
