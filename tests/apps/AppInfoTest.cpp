/*
 * Checks how readApp turns an app bundle folder into an AppInfo with its identifier, names,
 * version and the identifiers of bundles nested in it, and how readInfoPlist refuses property
 * lists it must not parse. Each test builds bundles with makeBundle in a fresh TempFolder and
 * reads them back. The parameterized tests repeat every case for XML and binary property lists.
 * Other tests cover the name filter used by nameCandidates, the case-blind check for bundle folder
 * names, and the caps on links, nested entries and bytes read from nested bundles.
 */
#include "apps/BundleApp.h"
#include "apps/AppInfo.h"
#include "apps/AppKinds.h"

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

// Parameterized by property list format, so each layout is written and read once as XML and once
// as binary.
class AppInfoTest : public ::testing::TestWithParam<Format> {
protected:
    // A new fixture per test, so bundles from one case never appear as nested children of another.
    TempFolder dir;
};

} // namespace

TEST_P(AppInfoTest, ReadsNamesAndNestedBundles) {
    const Format f = GetParam();
    const std::string app = dir / "Tools/Viewer.app";
    // The blank display name makes the read fall back to CFBundleName, which is kept with its
    // spaces as written.
    makeBundle(app, {{"CFBundleIdentifier", "com.maker.Viewer"}, {"CFBundleDisplayName", " \t "},
                     {"CFBundleName", "  Viewer Pro "}, {"CFBundleExecutable", "viewer"},
                     {"CFBundleShortVersionString", "2.1"}}, f);
    // Of the children below, only ViewerAgent, fetch (once, though two children carry it) and
    // never are expected. The helper whose ID extends the app's ID, the framework, the two
    // updater-style helpers, the blank ID and the bundle nested inside Deep.app are left out.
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

    // Given with a '.' segment and a trailing slash, but url must come back as the plain path.
    const auto info = readApp(dir / "Tools/./Viewer.app/");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->url, app);
    EXPECT_EQ(info->name, "  Viewer Pro ");
    EXPECT_EQ(info->appID, "com.maker.Viewer");
    EXPECT_EQ(info->executableName, "viewer");
    EXPECT_EQ(info->version, "2.1");
    // A child without an extension is a nested bundle too when it has an Info.plist.
    EXPECT_EQ(info->relatedIDs,
              (std::vector<std::string>{"com.maker.ViewerAgent", "com.maker.fetch", "com.maker.never"}));
    // The executable's, the shown and the file name, each as written: "viewer" and
    // "Viewer" differ in case, so both are kept.
    EXPECT_EQ(info->nameCandidates(), (std::set<std::string>{"  Viewer Pro ", "Viewer", "viewer"}));
}

TEST_P(AppInfoTest, WhiteSpaceOfEveryKindIsBlank) {
    // Blank here also means Unicode spaces and line breaks, so both names are skipped and the
    // folder name without .app is used.
    makeBundle(dir / "Spaces.app", {{"CFBundleIdentifier", "x.spaces"}, {"CFBundleDisplayName", "\u00a0\n\u2003"},
                                    {"CFBundleName", "\r\t\u3000\u0085"}}, GetParam());
    const auto spaces = readApp(dir / "Spaces.app");
    ASSERT_TRUE(spaces);
    EXPECT_EQ(spaces->name, "Spaces");
    makeBundle(dir / "Kept.app", {{"CFBundleIdentifier", "x.kept"}, {"CFBundleDisplayName", "\u00a0Kept\n"}},
               GetParam());
    // Text with white space around it is stored untrimmed.
    EXPECT_EQ(readApp(dir / "Kept.app")->name, "\u00a0Kept\n") << "stored as written";
}

TEST_P(AppInfoTest, NamesFallBackAndIdentifiersAreRequired) {
    // With no name keys the folder name is used. It equals the executable, so the candidate set
    // holds one name.
    makeBundle(dir / "Plain.app", {{"CFBundleIdentifier", "x.plain"}, {"CFBundleExecutable", "Plain"}}, GetParam());
    const auto plain = readApp(dir / "Plain.app");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->name, "Plain");
    EXPECT_EQ(plain->version, std::nullopt);
    EXPECT_EQ(plain->nameCandidates(), std::set<std::string>{"Plain"}) << "one name, once";
    // An empty identifier fails the read despite the name, as does a folder that does not exist.
    makeBundle(dir / "Empty.app", {{"CFBundleIdentifier", ""}, {"CFBundleName", "Empty"}}, GetParam());
    EXPECT_FALSE(readApp(dir / "Empty.app"));
    EXPECT_FALSE(readApp(dir / "Missing.app"));
}

// Instantiates every TEST_P for both formats, suffixing test names with xml or binary.
INSTANTIATE_TEST_SUITE_P(Formats, AppInfoTest, ::testing::Values(Format::xml, Format::binary),
                         [](const auto& info) { return info.param == Format::xml ? "xml" : "binary"; });

TEST(AppInfo, UnsafeOrBrokenPropertyListsReadAsNothing) {
    TempFolder dir;
    std::filesystem::create_directories(dir / "Fifo.app/Contents");
    // Opening a FIFO would normally wait for a writer, and the two-second bound shows the read
    // does not block on it.
    mkfifo((dir / "Fifo.app/Contents/Info.plist").c_str(), 0644);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(readInfoPlist(dir / "Fifo.app"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

    std::filesystem::create_directories(dir / "Big.app/Contents");
    // One byte past maxPropertyListSize is enough to be refused.
    writeFile(dir / "Big.app/Contents/Info.plist", std::string(maxPropertyListSize + 1, ' '));
    EXPECT_FALSE(readInfoPlist(dir / "Big.app"));
    std::filesystem::create_directories(dir / "Text.app/Contents");
    writeFile(dir / "Text.app/Contents/Info.plist", "not a property list <");
    EXPECT_FALSE(readInfoPlist(dir / "Text.app"));
    std::filesystem::create_directories(dir / "Array.app/Contents");
    // Parses as a property list, but the top value is an array rather than a dictionary.
    writeFile(dir / "Array.app/Contents/Info.plist", "<plist><array><string>a</string></array></plist>");
    EXPECT_FALSE(readInfoPlist(dir / "Array.app"));
    std::filesystem::create_directories(dir / "Dev.app/Contents");
    // A link to an endless device reads as nothing.
    symlink("/dev/zero", (dir / "Dev.app/Contents/Info.plist").c_str());
    EXPECT_FALSE(readInfoPlist(dir / "Dev.app"));
}

TEST(AppInfo, MatchableNames) {
    // Two-character names are dropped even when, like éé, they are four UTF-8 bytes, while the
    // three-character 日本語 is kept. Generic app words are dropped whatever their case, leaving
    // three.
    EXPECT_EQ(matchableNames({"Go", "HELPER", "Chrome", "Zed", "Viewer", "éé", "日本語", "Updater"}),
              (std::set<std::string>{"Zed", "Viewer", "日本語"}));
    // Folder name, name and executable all say Viewer, so the set holds it once.
    AppInfo same{"/A/Viewer.app", "Viewer", "x", "Viewer", std::nullopt, {}};
    EXPECT_EQ(same.nameCandidates(), std::set<std::string>{"Viewer"});
    // Go and helper are filtered out, so only the folder name Zed Tool remains.
    AppInfo generic{"/A/Zed Tool.app", "Go", "x", "helper", std::nullopt, {}};
    EXPECT_EQ(generic.nameCandidates(), std::set<std::string>{"Zed Tool"}) << "only the usable names";
    // A copy must hash like its original.
    EXPECT_EQ(AppInfoHash{}(same), AppInfoHash{}(AppInfo(same)));
}

TEST(AppInfo, BundleStyleNamesEndInAppInAnyCase) {
    // Any case of the .app suffix passes, but only with a name before it. A bare app or .app, a
    // longer or trailing extension, and the empty name all fail.
    for (const char* name : {"Viewer.app", "B.APP", "C.App"}) EXPECT_TRUE(isBundleFolderName(name)) << name;
    for (const char* name : {"Contents", "Viewer.application", "app", ".app", "D.apps", "E.app.zip", ""})
        EXPECT_FALSE(isBundleFolderName(name)) << name;
}

TEST(AppInfo, NestedBundlesAreReadWithoutFollowingLinksAndAtBoundedCost) {
    TempFolder dir;
    const std::string app = dir / "Links.app";
    makeBundle(app, {{"CFBundleIdentifier", "com.maker.links"}});
    // 320 linked entries into outside, none of which may contribute an identifier.
    makeBundleOfLinks(app, dir / "outside", 320);
    const std::string c = app + "/Contents/";
    // A child whose Contents, or whose Info.plist, is a link: not read either.
    std::filesystem::create_directories(c + "XPCServices/Linked.xpc");
    // Contents here is a directory link, and in the next child the Info.plist itself is a file
    // link. Neither is read.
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
    const auto info = readApp(app);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(info);
    EXPECT_EQ(info->relatedIDs, std::vector<std::string>{"com.maker.shared"}) << "nothing read through a link";
    EXPECT_LT(took, std::chrono::seconds(3));
}

TEST(AppInfo, NestedBundlesAreLookedAtUpToTheCaps) {
    TempFolder dir;
    // More children than are looked at: the count stops at the cap.
    const std::string many = dir / "Many.app";
    makeBundle(many, {{"CFBundleIdentifier", "com.maker.many"}});
    // Forty past maxNestedBundleEntries, so PlugIns alone uses up the cap.
    const std::size_t children = maxNestedBundleEntries + 40;
    for (std::size_t i = 0; i < children; ++i)
        makeBundle(many + "/Contents/PlugIns/P" + std::to_string(i) + ".appex",
                   {{"CFBundleIdentifier", "com.maker.p" + std::to_string(i)}});
    // MacOS comes after PlugIns, so with the cap spent this bundle is never looked at.
    makeBundle(many + "/Contents/MacOS/Last.app", {{"CFBundleIdentifier", "com.maker.last"}});
    const auto manyInfo = readApp(many);
    ASSERT_TRUE(manyInfo);
    EXPECT_EQ(manyInfo->relatedIDs.size(), maxNestedBundleEntries);
    EXPECT_EQ(std::count(manyInfo->relatedIDs.begin(), manyInfo->relatedIDs.end(), "com.maker.last"), 0);

    // Distinct big files: read until the bytes run out; a small one still fits after.
    const std::string big = dir / "Big.app";
    makeBundle(big, {{"CFBundleIdentifier", "com.maker.bigs"}});
    // Padding of a fifth of the budget plus key, identifier and markup makes each file slightly
    // over a fifth, so four fit and the fifth would not.
    const std::size_t each = maxNestedBundleInfoBytes / 5;
    // Each padded file stays under the per-file limit, so only the shared byte budget can stop the
    // reads.
    static_assert(maxNestedBundleInfoBytes / 5 < maxPropertyListSize);
    for (int i = 0; i < 8; ++i)
        makeBundle(big + "/Contents/PlugIns/B" + std::to_string(i) + ".appex",
                   {{"CFBundleIdentifier", "com.maker.b" + std::to_string(i)}, {"Padding", std::string(each, 'b')}});
    // Small enough to fit in what the four big reads left, showing the reader moves on past files
    // that no longer fit.
    makeBundle(big + "/Contents/MacOS/Small.app", {{"CFBundleIdentifier", "com.maker.small"}});
    const auto bigInfo = readApp(big);
    ASSERT_TRUE(bigInfo);
    EXPECT_EQ(bigInfo->relatedIDs.size(), 5u) << "four of the big ones and the small one";
    EXPECT_EQ(bigInfo->relatedIDs.back(), "com.maker.small");
}
