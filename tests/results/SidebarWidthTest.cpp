// How wide the outline stands as the window widens and narrows.
#include "results/SidebarWidth.h"

#include <gtest/gtest.h>

namespace plenwick::test {
namespace {

constexpr SidebarWidths widths{200, 270, 520, 400, 740};
constexpr int inspector = 271;
// The panes' width at which the chart has exactly `chartShareFrom` beside the ideal outline.
constexpr int sharingFrom = inspector + 270 + 740;

TEST(SidebarWidth, AWideWindowSharesItsExtraWidthWithTheOutline) {
    EXPECT_EQ(widths.fit(sharingFrom - 1, inspector, std::nullopt), 270);
    EXPECT_EQ(widths.fit(sharingFrom, inspector, std::nullopt), 270);
    EXPECT_EQ(widths.fit(sharingFrom + 2, inspector, std::nullopt), 271);
    EXPECT_EQ(widths.fit(sharingFrom + 300, inspector, std::nullopt), 420) << "half of the window's extra width";
    // Up to the sidebar's maximum, then the chart takes the rest.
    const int atMaximum = sharingFrom + 2 * (520 - 270);
    EXPECT_EQ(widths.fit(atMaximum - 2, inspector, std::nullopt), 519);
    EXPECT_EQ(widths.fit(atMaximum, inspector, std::nullopt), 520);
    EXPECT_EQ(widths.fit(atMaximum + 2, inspector, std::nullopt), 520);
    EXPECT_EQ(widths.fit(4000, inspector, std::nullopt), 520);
    // A hidden inspector leaves its width to share.
    EXPECT_EQ(widths.fit(sharingFrom, 0, std::nullopt), 270 + inspector / 2);
}

TEST(SidebarWidth, TheUsersWidthHoldsAndANarrowWindowNarrowsTheSidebarFirst) {
    EXPECT_EQ(widths.fit(sharingFrom + 300, inspector, 300.0), 300) << "the user's choice holds in a wide window";
    EXPECT_EQ(widths.fit(sharingFrom + 300, inspector, 9000.0), 520);
    EXPECT_EQ(widths.fit(sharingFrom + 300, inspector, 10.0), 200);
    // The chart keeps its room: the sidebar gives way, down to its minimum.
    EXPECT_EQ(widths.fit(inspector + 400 + 270, inspector, std::nullopt), 270);
    EXPECT_EQ(widths.fit(inspector + 400 + 269, inspector, std::nullopt), 269);
    EXPECT_EQ(widths.fit(inspector + 400 + 200, inspector, std::nullopt), 200);
    EXPECT_EQ(widths.fit(inspector + 400 + 199, inspector, std::nullopt), 200);
    EXPECT_EQ(widths.fit(0, inspector, 420.0), 200);
}

} // namespace
} // namespace plenwick::test
