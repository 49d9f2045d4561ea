/*
 * Checks how AppBundleInfo::read turns an app bundle folder into its identifier, names, version
 * and the identifiers of bundles nested inside it, and how readInfoPlist refuses property lists it
 * must not parse. Each test builds bundles in a fresh TempFolder with makeBundle, then reads them
 * back. The parameterized tests repeat every case for XML and binary property lists. The remaining
 * tests cover the name filter behind nameCandidates, the path check for app bundles, and the
 * limits on links, entry counts and bytes read from nested bundles.
 */
#include "apps/AppBundleInfo.h"

#include "common/PlistFixtures.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sys/stat.h>

using namespace plenwick;
using namespace plenwick::test;

namespace {

using Format = PlistFormat;

// Parameterized by property list format, so the same bundle layouts are written and read once as
// XML and once as binary.
class AppBundleInfoTest : public ::testing::TestWithParam<Format> {
protected:
    // gtest builds a new fixture for each test, so bundles made by one case never show up as
    // nested children in another.
    TempFolder dir;
};

} // namespace

TEST_P(AppBundleInfoTest, ReadsNamesAndNestedBundles) {
    const Format f = GetParam();
    const std::string app = dir / "Tools/Viewer.app";
    // The display name is only white space, so the read falls back to CFBundleName and keeps that
    // name's leading and trailing spaces.
    makeBundle(app, {{"CFBundleIdentifier", "com.maker.Viewer"}, {"CFBundleDisplayName", " \t "},
                     {"CFBundleName", "  Viewer Pro "}, {"CFBundleExecutable", "viewer"},
                     {"CFBundleShortVersionString", "2.1"}}, f);
    // Of the children made below, the expected list keeps only ViewerAgent, fetch and never. fetch
    // appears once although two children carry it. The helper whose ID extends the app's own ID,
    // the framework, the two updater-style helpers, the blank ID and Inner.app two levels down are
    // all left out.
    const std::string c = app + "/Contents/";
    makeBundle(c + "Library/LoginItems/Own.app", {{"CFBundleIdentifier", "com.maker.Viewer.LoginHelper"}}, f);
    makeBundle(c + "Library/LoginItems/Agent.app", {{"CFBundleIdentifier", "com.maker.ViewerAgent"}}, f);
    makeBundle(c + "XPCServices/Fetch.xpc", {{"CFBundleIdentifier", "com.maker.fetch"}}, f);
    makeBundle(c + "PlugIns/Fetch2.appex", {{"CFBundleIdentifier", "com.maker.fetch"}}, f);
    makeBundle(c + "Frameworks/Sparkle.framework", {{"CFBundleIdentifier", "com.maker.framework"}}, f);
    makeBundle(c + "Helpers/Updater.app", {{"CFBundleIdentifier", "org.sparkle-project.Sparkle.Updater"}}, f);
    makeBundle(c + "Helpers/Keystone.app", {{"CFBundleIdentifier", "com.google.KeystoneAgent"}}, f);
    makeBundle(c + "Helpers/Blank.app", {{"CFBundleIdentifier", ""}}, f);
    makeBundle(c + "MacOS/NoExtension", {{"CFBundleIdentifier", "com.maker.never"}}, f);
    makeBundle(c + "MacOS/Deep.app/Contents/Helpers/Inner.app", {{"CFBundleIdentifier", "com.maker.inner"}}, f);

    // The path has a '.' segment and a trailing slash, yet url comes back as the plain path built
    // above.
    const auto info = AppBundleInfo::read(dir / "Tools/./Viewer.app/");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->url, app);
    EXPECT_EQ(info->name, "  Viewer Pro ");
    EXPECT_EQ(info->bundleID, "com.maker.Viewer");
    EXPECT_EQ(info->executableName, "viewer");
    EXPECT_EQ(info->version, "2.1");
    // A child without an extension is a nested bundle too when it has an Info.plist.
    EXPECT_EQ(info->relatedBundleIDs,
              (std::vector<std::string>{"com.maker.ViewerAgent", "com.maker.fetch", "com.maker.never"}));
    // The executable's, the shown and the file name, each as written: "viewer" and
    // "Viewer" differ in case, so both are kept.
    EXPECT_EQ(info->nameCandidates(), (std::set<std::string>{"  Viewer Pro ", "Viewer", "viewer"}));
}

// Names made only of Unicode spaces and line breaks count as blank, so both keys are skipped and
// the name falls back to the folder name without .app.
TEST_P(AppBundleInfoTest, WhiteSpaceOfEveryKindIsBlank) {
    makeBundle(dir / "Spaces.app", {{"CFBundleIdentifier", "x.spaces"}, {"CFBundleDisplayName", "\u00a0\n\u2003"},
                                    {"CFBundleName", "\r\t\u3000\u0085"}}, GetParam());
    const auto spaces = AppBundleInfo::read(dir / "Spaces.app");
    ASSERT_TRUE(spaces);
    EXPECT_EQ(spaces->name, "Spaces");
    // A name with real text in it keeps its surrounding white space untrimmed.
    makeBundle(dir / "Kept.app", {{"CFBundleIdentifier", "x.kept"}, {"CFBundleDisplayName", "\u00a0Kept\n"}},
               GetParam());
    EXPECT_EQ(AppBundleInfo::read(dir / "Kept.app")->name, "\u00a0Kept\n") << "stored as written";
}

TEST_P(AppBundleInfoTest, NamesFallBackAndIdentifiersAreRequired) {
    // With neither a display name nor CFBundleName, the name comes from the folder. Here that
    // equals the executable, so nameCandidates holds a single entry.
    makeBundle(dir / "Plain.app", {{"CFBundleIdentifier", "x.plain"}, {"CFBundleExecutable", "Plain"}}, GetParam());
    const auto plain = AppBundleInfo::read(dir / "Plain.app");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->name, "Plain");
    // A missing CFBundleShortVersionString leaves version as nullopt, not an empty string.
    EXPECT_EQ(plain->version, std::nullopt);
    EXPECT_EQ(plain->nameCandidates(), std::set<std::string>{"Plain"}) << "one name, once";
    // An empty identifier makes the whole read fail even though a name is present. A folder that
    // does not exist fails the same way.
    makeBundle(dir / "Empty.app", {{"CFBundleIdentifier", ""}, {"CFBundleName", "Empty"}}, GetParam());
    EXPECT_FALSE(AppBundleInfo::read(dir / "Empty.app"));
    EXPECT_FALSE(AppBundleInfo::read(dir / "Missing.app"));
}

// Runs each TEST_P above for both formats, with the test names ending in xml or binary.
INSTANTIATE_TEST_SUITE_P(Formats, AppBundleInfoTest, ::testing::Values(Format::xml, Format::binary),
                         [](const auto& info) { return info.param == Format::xml ? "xml" : "binary"; });

TEST(AppBundleInfo, UnsafeOrBrokenPropertyListsReadAsNothing) {
    TempFolder dir;
    std::filesystem::create_directories(dir / "Fifo.app/Contents");
    // Opening a FIFO normally waits for a writer. The time check shows the read gives nothing
    // within two seconds instead of blocking.
    mkfifo((dir / "Fifo.app/Contents/Info.plist").c_str(), 0644);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(readInfoPlist(dir / "Fifo.app"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

    std::filesystem::create_directories(dir / "Big.app/Contents");
    // One byte over maxPropertyListSize is refused, whatever the bytes are.
    writeFile(dir / "Big.app/Contents/Info.plist", std::string(maxPropertyListSize + 1, ' '));
    EXPECT_FALSE(readInfoPlist(dir / "Big.app"));
    std::filesystem::create_directories(dir / "Text.app/Contents");
    writeFile(dir / "Text.app/Contents/Info.plist", "not a property list <");
    EXPECT_FALSE(readInfoPlist(dir / "Text.app"));
    std::filesystem::create_directories(dir / "Array.app/Contents");
    // The list is well formed, but its top value is an array and not a dictionary, so it is
    // refused.
    writeFile(dir / "Array.app/Contents/Info.plist", "<plist><array><string>a</string></array></plist>");
    EXPECT_FALSE(readInfoPlist(dir / "Array.app"));
    std::filesystem::create_directories(dir / "Dev.app/Contents");
    // Info.plist is a link to a device with endless content, and the read still gives nothing.
    symlink("/dev/zero", (dir / "Dev.app/Contents/Info.plist").c_str());
    EXPECT_FALSE(readInfoPlist(dir / "Dev.app"));
}

TEST(AppBundleInfo, MatchableNames) {
    // Only three of these eight remain. Two-character names drop even when, like éé, they take
    // four bytes in UTF-8, while the three-character 日本語 stays. The generic app words drop
    // whatever their case.
    EXPECT_EQ(matchableNames({"Go", "HELPER", "Chrome", "Zed", "Viewer", "éé", "日本語", "Updater"}),
              (std::set<std::string>{"Zed", "Viewer", "日本語"}));
    // The folder name, the name and the executable here all say Viewer, so the set has one entry.
    AppBundleInfo same{"/A/Viewer.app", "Viewer", "x", "Viewer", std::nullopt, {}};
    EXPECT_EQ(same.nameCandidates(), std::set<std::string>{"Viewer"});
    // Go and helper both fail the filter, leaving only the folder name Zed Tool with its space.
    AppBundleInfo generic{"/A/Zed Tool.app", "Go", "x", "helper", std::nullopt, {}};
    EXPECT_EQ(generic.nameCandidates(), std::set<std::string>{"Zed Tool"}) << "only the usable names";
    // A copy hashes the same as the original, so equal infos fall in the same bucket.
    EXPECT_EQ(AppBundleInfoHash{}(same), AppBundleInfoHash{}(AppBundleInfo(same)));
}

TEST(AppBundleInfo, AppBundlePathsEndInApp) {
    EXPECT_TRUE(isAppBundlePath("/Applications/Viewer.app"));
    // A trailing slash is accepted. A path inside the bundle or a longer extension is not, and the
    // root has no name to test.
    EXPECT_TRUE(isAppBundlePath("/Applications/Viewer.app/"));
    EXPECT_FALSE(isAppBundlePath("/Applications/Viewer.app/Contents"));
    EXPECT_FALSE(isAppBundlePath("/Applications/Viewer.application"));
    EXPECT_FALSE(isAppBundlePath("/"));
}

TEST(AppBundleInfo, NestedBundlesAreReadWithoutFollowingLinksAndAtBoundedCost) {
    TempFolder dir;
    const std::string app = dir / "Links.app";
    makeBundle(app, {{"CFBundleIdentifier", "com.maker.links"}});
    // The helper fills the bundle with 320 linked entries pointing into outside, and none of them
    // may add an identifier.
    makeBundleOfLinks(app, dir / "outside", 320);
    const std::string c = app + "/Contents/";
    // A child whose Contents, or whose Info.plist, is a link: not read either.
    std::filesystem::create_directories(c + "XPCServices/Linked.xpc");
    // This child's folder is real but its Contents is a directory link. In the next child,
    // Info.plist itself is a file link. Both are skipped.
    std::filesystem::create_directory_symlink(dir / "outside/Big.app/Contents", c + "XPCServices/Linked.xpc/Contents");
    std::filesystem::create_directories(c + "XPCServices/Plist.xpc/Contents");
    std::filesystem::create_symlink(dir / "outside/Big.app/Contents/Info.plist", c + "XPCServices/Plist.xpc/Contents/Info.plist");
    // Three hundred bundles sharing one big Info.plist by hard links: it is read once.
    makeBundle(dir / "outside/Shared.app", {{"CFBundleIdentifier", "com.maker.shared"}, {"Padding", std::string(900'000, 's')}});
    for (int i = 0; i < 300; ++i) {
        const std::string child = c + "Library/LoginItems/Hard" + std::to_string(i) + ".app/Contents";
        std::filesystem::create_directories(child);
        std::filesystem::create_hard_link(dir / "outside/Shared.app/Contents/Info.plist", child + "/Info.plist");
    }

    const auto started = std::chrono::steady_clock::now();
    const auto info = AppBundleInfo::read(app);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(info);
    EXPECT_EQ(info->relatedBundleIDs, std::vector<std::string>{"com.maker.shared"}) << "nothing read through a link";
    EXPECT_LT(took, std::chrono::seconds(3));
}

TEST(AppBundleInfo, NestedBundlesAreLookedAtUpToTheCaps) {
    TempFolder dir;
    // More children than are looked at: the count stops at the cap.
    const std::string many = dir / "Many.app";
    makeBundle(many, {{"CFBundleIdentifier", "com.maker.many"}});
    // Forty more than maxNestedEntries, so the cap is already used up inside PlugIns alone.
    const std::size_t children = AppBundleInfo::maxNestedEntries + 40;
    for (std::size_t i = 0; i < children; ++i)
        makeBundle(many + "/Contents/PlugIns/P" + std::to_string(i) + ".appex",
                   {{"CFBundleIdentifier", "com.maker.p" + std::to_string(i)}});
    // MacOS is looked at after PlugIns, so once the cap is spent this bundle is never reached.
    makeBundle(many + "/Contents/MacOS/Last.app", {{"CFBundleIdentifier", "com.maker.last"}});
    const auto manyInfo = AppBundleInfo::read(many);
    ASSERT_TRUE(manyInfo);
    EXPECT_EQ(manyInfo->relatedBundleIDs.size(), AppBundleInfo::maxNestedEntries);
    EXPECT_EQ(std::count(manyInfo->relatedBundleIDs.begin(), manyInfo->relatedBundleIDs.end(), "com.maker.last"), 0);

    // Distinct big files: read until the bytes run out; a small one still fits after.
    const std::string big = dir / "Big.app";
    makeBundle(big, {{"CFBundleIdentifier", "com.maker.bigs"}});
    // Each padded Info.plist holds a fifth of the byte budget plus its key, identifier and markup,
    // so it is a little over a fifth. Four fit and a fifth would not.
    const std::size_t each = AppBundleInfo::maxNestedInfoBytes / 5;
    // Keeps each padded file under the per-file limit, so it is the shared byte budget and not
    // maxPropertyListSize that stops the reads.
    static_assert(AppBundleInfo::maxNestedInfoBytes / 5 < maxPropertyListSize);
    for (int i = 0; i < 8; ++i)
        makeBundle(big + "/Contents/PlugIns/B" + std::to_string(i) + ".appex",
                   {{"CFBundleIdentifier", "com.maker.b" + std::to_string(i)}, {"Padding", std::string(each, 'b')}});
    // A small list still fits in what the four big reads left, so reading goes on past the files
    // that no longer fit.
    makeBundle(big + "/Contents/MacOS/Small.app", {{"CFBundleIdentifier", "com.maker.small"}});
    const auto bigInfo = AppBundleInfo::read(big);
    ASSERT_TRUE(bigInfo);
    EXPECT_EQ(bigInfo->relatedBundleIDs.size(), 5u) << "four of the big ones and the small one";
    EXPECT_EQ(bigInfo->relatedBundleIDs.back(), "com.maker.small");
}
