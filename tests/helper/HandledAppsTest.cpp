// What the helper keeps of the handled-apps reports: bounded however much arrives,
// pruned by age, and believed from the bus only for what really was just trashed.
#include "helper/HandledApps.h"
#include "platform/TrashInfo.h"

#include <gtest/gtest.h>


using namespace plenwick;
using namespace std::chrono_literals;
using Source = HandledApps::Source;

TEST(HandledApps, WhatIsKeptStaysBoundedAndExpiresAtTheNextReport) {
    HandledApps handled;
    // Twenty reports of 20,000 long paths each: the count and the bytes stay bounded.
    for (int report = 0; report < 20; ++report) {
        std::vector<std::string> keys;
        for (int i = 0; i < 20'000; ++i)
            keys.push_back("/home/someone/" + std::string(200, 'x') + std::to_string(report) + "/" + std::to_string(i));
        handled.mark(keys, Source::bus, std::chrono::milliseconds(report), 1000);
        EXPECT_LE(handled.size(), HandledApps::maximumEntries);
        EXPECT_LE(handled.bytes(), HandledApps::maximumBytes);
    }
    // The newest keys are the ones kept.
    EXPECT_TRUE(handled.wasRecentlyHandled({"", "", "/home/someone/" + std::string(200, 'x') + "19/19999", 1000}, 20ms));
    // A key longer than a path can be, and an empty one, are not kept.
    HandledApps fresh;
    fresh.mark({std::string(HandledApps::maximumKeyBytes + 1, 'a'), ""}, Source::bus, 0ms, 0);
    EXPECT_EQ(fresh.size(), 0u);
    // Entries older than two minutes go at the next report, not only when an app is judged.
    handled.mark({"com.example.late"}, Source::ownSession, 20ms + HandledApps::lifetime, 1120);
    EXPECT_EQ(handled.size(), 1u);
}

// A move of many apps comes in several reports: eight full to the receiver's bounds
// (256 identifiers and 256 paths, 128 KiB each) are held whole, at both bounds at once;
// one key more lets the oldest go.
TEST(HandledApps, HoldsEightFullReportsAndLetsTheOldestGoPastThem) {
    HandledApps handled;
    const auto key = [](int report, int i) {
        std::string text = "/r" + std::to_string(report) + "/" + std::to_string(i) + "/";
        return text + std::string(256 - text.size(), 'k');
    };
    for (int report = 0; report < 8; ++report) {
        std::vector<std::string> keys;
        for (int i = 0; i < 512; ++i) keys.push_back(key(report, i));
        handled.mark(keys, Source::bus, std::chrono::milliseconds(report), 1000);
    }
    EXPECT_EQ(handled.size(), HandledApps::maximumEntries);
    EXPECT_EQ(handled.bytes(), HandledApps::maximumBytes);
    const auto held = [&](const std::string& path) {
        return handled.wasRecentlyHandled({"", "x", path, 1000}, 10ms);
    };
    EXPECT_TRUE(held(key(0, 0))) << "the first report's first key";
    handled.mark({"com.example.one.more"}, Source::bus, 9ms, 1000);
    EXPECT_EQ(handled.size(), HandledApps::maximumEntries);
    EXPECT_LE(handled.bytes(), HandledApps::maximumBytes);
    EXPECT_FALSE(held(key(0, 0))) << "the oldest went";
    EXPECT_TRUE(held(key(0, 1)));
    EXPECT_TRUE(held(key(7, 511)));
}

TEST(HandledApps, ABusReportNamesAnArrivalExactlyAndCloseToItsDeletion) {
    HandledApps handled;
    handled.mark({"com.example.app", "/home/u/Apps/App.AppImage"}, Source::bus, 0ms, 10'000);
    const auto arrival = [](std::string id, std::optional<std::string> from, std::optional<std::int64_t> deleted) {
        return HandledApps::Arrival{std::move(id), "App.AppImage", std::move(from), deleted};
    };
    EXPECT_TRUE(handled.wasRecentlyHandled(arrival("other", "/home/u/Apps/App.AppImage", 10'000), 1ms));
    EXPECT_TRUE(handled.wasRecentlyHandled(arrival("com.example.app", "/x/Else", 9'995), 1ms)) << "posted after the move";
    EXPECT_TRUE(handled.wasRecentlyHandled(arrival("com.example.app", "/x/Else", 10'100), 1ms)) << "announced before it";
    EXPECT_FALSE(handled.wasRecentlyHandled(arrival("other", "/elsewhere/App.AppImage", 10'000), 1ms)) << "a name only";
    EXPECT_FALSE(handled.wasRecentlyHandled(arrival("com.example.app", std::nullopt, std::nullopt), 1ms))
        << "no record of a Trash move";
    EXPECT_FALSE(handled.wasRecentlyHandled(arrival("com.example.app", "/x/Else", 6'400), 1ms)) << "trashed long before";

    // This program's own sessions are believed: a renamed arrival is known by where it was.
    handled.mark({"/home/u/.local/share/applications/quill.desktop"}, Source::ownSession, 0ms, 10'000);
    EXPECT_TRUE(handled.wasRecentlyHandled(
        {"quill", "quill 5.desktop", "/home/u/.local/share/applications/quill.desktop", std::nullopt}, 1ms));
}

TEST(HandledApps, ABusReportRepeatingOwnKeysLendsNoTrustToItsOthers) {
    HandledApps handled;
    handled.mark({"com.example.own"}, Source::ownSession, 0ms, 10'000);
    // The bus repeats the session's key and adds one of its own.
    handled.mark({"com.example.own", "/somewhere/quill.desktop"}, Source::bus, 1ms, 10'000);
    EXPECT_TRUE(handled.wasRecentlyHandled({"com.example.own", "x.desktop", std::nullopt, std::nullopt}, 2ms));
    EXPECT_FALSE(handled.wasRecentlyHandled({"quill", "quill.desktop", std::nullopt, std::nullopt}, 2ms))
        << "a bus key matched by the name in the Trash alone";
}

