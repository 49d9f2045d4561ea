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


// A key that knows its item names that item only: a new copy of the app, at the same
// place and of the same identifier, trashed within the two minutes is judged anew.
TEST(HandledApps, AKeyWithAnItemNamesThatItemOnly) {
    HandledApps handled;
    const std::string path = "/home/u/Applications/Tool.AppImage";
    handled.mark({"org.example.Tool", "appimagekit_1-Tool", path}, Source::bus, 0ms, 10'000,
                 {"1:100:5", std::nullopt, "1:100:5"});
    handled.mark({"/home/u/.local/share/applications/tool.desktop"}, Source::ownSession, 0ms, 10'000, {"1:200:7"});
    const auto arrival = [&](std::string id, std::string trashedName, std::optional<std::string> from,
                             std::optional<std::string> identity) {
        return HandledApps::Arrival{std::move(id), std::move(trashedName), std::move(from), 10'000,
                                    std::move(identity)};
    };
    EXPECT_TRUE(handled.wasRecentlyHandled(arrival("org.example.Tool", "Tool.AppImage", path, "1:100:5"), 1ms));
    EXPECT_FALSE(handled.wasRecentlyHandled(arrival("org.example.Tool", "Tool 2.AppImage", path, "1:101:9"), 1ms))
        << "a new copy at the same place";
    EXPECT_FALSE(handled.wasRecentlyHandled(arrival("org.example.Tool", "Tool.AppImage", "/x/Tool.AppImage", "1:100:9"), 1ms))
        << "the inode of the moved item reused by a later file";
    EXPECT_FALSE(handled.wasRecentlyHandled(arrival("org.example.Tool", "Tool.AppImage", path, std::nullopt), 1ms))
        << "an arrival that can't be told apart";
    // A related identifier names menu entries the report never read: by identifier, as before.
    EXPECT_TRUE(handled.wasRecentlyHandled(arrival("appimagekit_1-Tool", "x.desktop", "/x/x.desktop", "2:3:4"), 1ms));
    // This program's own moves: the item it moved, renamed in the Trash or not.
    const std::string entry = "/home/u/.local/share/applications/tool.desktop";
    EXPECT_TRUE(handled.wasRecentlyHandled(arrival("tool", "tool 2.desktop", entry, "1:200:7"), 1ms));
    EXPECT_FALSE(handled.wasRecentlyHandled(arrival("tool", "tool 3.desktop", entry, "1:201:8"), 1ms));
    // The identity's bytes count toward what is kept, and one too long is not kept.
    HandledApps sized;
    sized.mark({"k"}, Source::bus, 0ms, 0, {std::string(HandledApps::maximumKeyBytes + 1, 'i')});
    const std::size_t bare = sized.bytes();
    sized.mark({"k"}, Source::bus, 0ms, 0, {std::string(HandledApps::maximumKeyBytes, 'i')});
    EXPECT_EQ(sized.bytes(), bare + HandledApps::maximumKeyBytes);
}
