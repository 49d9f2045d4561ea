#include "apps/KeptApps.h"

#include "apps/AppRegistry.h"
#include "apps/DesktopEntry.h"
#include "base/PathNames.h"

#include "common/AppImageFixture.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace plenwick;
using namespace plenwick::test;

namespace {

class KeptAppsTest : public ::testing::Test {
protected:
    void SetUp() override {
        environment.set("HOME", home);
        environment.set("XDG_DATA_HOME", home + "/.local/share");
        environment.set("XDG_CONFIG_HOME", home + "/.config");
        environment.set("XDG_DATA_DIRS", dir / "share");
        std::filesystem::create_directories(places);
    }

    // An app folder of the ID whose entry is `entryBytes` long or so.
    void appFolder(const std::string& path, const std::string& id, std::size_t entryBytes = 0) {
        std::filesystem::create_directories(path + "/bin");
        writeProgram(path + "/bin/run");
        std::string entry = "[Desktop Entry]\nType=Application\nName=X\nExec=" + path + "/bin/run\nIcon=" + id + "\n";
        if (entryBytes > entry.size() + 2) entry += "#" + std::string(entryBytes - entry.size() - 2, 'x') + "\n";
        writeFile(path + "/" + id + ".desktop", entry);
    }
    static std::string appImageOf(const std::string& id) {
        return appImage({ImageNode::file(id + ".desktop", "[Desktop Entry]\nType=Application\nName=X\nExec=x\n")});
    }

    ScopedEnvironment environment;
    TempFolder dir;
    std::string home = dir / "home", places = dir / "home/Applications";
};

} // namespace

// Every AppImage and app folder directly in the places, by its own entry's ID;
// anything else (a program, a link, an image without the AppImage suffix, an app
// deeper down) is none.
TEST_F(KeptAppsTest, ReadsTheIDsOfEveryAppInThePlaces) {
    writeFile(places + "/Viewer.AppImage", appImageOf("org.example.Viewer"));
    writeFile(places + "/viewer-no-suffix", appImageOf("org.example.Bare"));
    appFolder(places + "/Zed", "dev.zed.Zed");
    writeProgram(places + "/script");
    std::filesystem::create_symlink(places + "/Viewer.AppImage", places + "/Link.AppImage");
    appFolder(places + "/Deeper/Tool", "org.example.Deeper");
    const std::string opt = home + "/opt";
    appFolder(opt + "/Ledger", "com.example.Ledger");

    const KeptApps kept = readKeptApps({places, opt, dir / "missing"});
    EXPECT_FALSE(kept.cutShort);
    std::map<std::string, std::string> ids;
    for (const KeptApp& app : kept.apps) ids[app.path] = app.id;
    EXPECT_EQ(ids, (std::map<std::string, std::string>{{places + "/Viewer.AppImage", "org.example.Viewer"},
                                                      {places + "/Zed", "dev.zed.Zed"},
                                                      {opt + "/Ledger", "com.example.Ledger"}}));

    EXPECT_EQ(appPlacesOf("/home/u", false),
              (std::vector<std::string>{"/home/u/Applications", "/home/u/AppImages", "/home/u/.local/opt", "/home/u/opt",
                                        "/home/u/.local/bin", "/home/u/bin", "/home/u/snap"}));
    EXPECT_EQ(appPlacesOf("/", true), (std::vector<std::string>{"/opt", "/usr/local", "/usr/local/bin", "/snap"}));
}

// As many apps as the reading takes, and one more; a place of more names than it
// looks at; a deadline passed: cut short, so its caller knows it read only part.
TEST_F(KeptAppsTest, AReadingPastItsLimitsIsCutShort) {
    for (std::size_t i = 0; i < maxKeptApps; ++i) appFolder(places + "/App" + std::to_string(i), "org.example.App" + std::to_string(i));
    KeptApps kept = readKeptApps({places});
    EXPECT_FALSE(kept.cutShort);
    EXPECT_EQ(kept.apps.size(), maxKeptApps);
    appFolder(places + "/Zz", "org.example.Last");
    kept = readKeptApps({places});
    EXPECT_TRUE(kept.cutShort);
    EXPECT_EQ(kept.apps.size(), maxKeptApps);

    const std::string bin = home + "/bin";
    std::filesystem::create_directories(bin);
    for (std::size_t i = 0; i < maxKeptAppPlaceNames; ++i) writeFile(bin + "/f" + std::to_string(i), "");
    EXPECT_FALSE(readKeptApps({bin}).cutShort);
    writeFile(bin + "/one-more", "");
    EXPECT_TRUE(readKeptApps({bin}).cutShort);

    EXPECT_TRUE(readKeptApps({places}, {}, std::chrono::steady_clock::now()).cutShort);
    EXPECT_TRUE(readKeptApps({dir / "nothing"}, {}, std::chrono::steady_clock::now()).apps.empty());
}

// The app folders' entries parsed in all: as many bytes as it takes, then one entry more.
TEST_F(KeptAppsTest, AppFoldersEntriesAreReadWithinTheirBytes) {
    const std::size_t perEntry = maxAppEntrySize;
    const std::size_t fit = maxKeptAppEntryBytes / perEntry;
    for (std::size_t i = 0; i < fit; ++i) appFolder(places + "/Big" + std::to_string(100 + i), "org.example.Big" + std::to_string(i), perEntry);
    KeptApps kept = readKeptApps({places});
    EXPECT_FALSE(kept.cutShort);
    EXPECT_EQ(kept.apps.size(), fit);
    appFolder(places + "/Big999", "org.example.Over", perEntry);
    kept = readKeptApps({places});
    EXPECT_TRUE(kept.cutShort);
    EXPECT_EQ(kept.apps.size(), fit);
}

// Another copy of an app is one of its ID in a place users keep apps, whether or not a
// menu entry starts it; the app itself and copies in the Trash are none.
TEST_F(KeptAppsTest, AnAppOfTheIDInAPlaceIsAnotherCopy) {
    writeFile(places + "/Foo-2.AppImage", appImageOf("org.example.Foo"));
    writeFile(places + "/Foo-1.AppImage", appImageOf("org.example.Foo"));
    writeFile(places + "/Bar.AppImage", appImageOf("org.example.Bar"));
    const FolderAppRegistry registry({}, {}, {places});
    EXPECT_EQ(installedCopies(registry, "org.example.Foo", places + "/Foo-1.AppImage"),
              std::vector<std::string>{places + "/Foo-2.AppImage"});
    EXPECT_TRUE(installedCopies(registry, "org.example.Bar", places + "/Bar.AppImage").empty());
}
