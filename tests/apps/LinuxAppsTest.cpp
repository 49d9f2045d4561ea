#include "apps/AppKinds.h"
#include "apps/AppInfo.h"
#include "apps/AppImage.h"
#include "apps/AppEntryReading.h"

#include "common/AppImageFixture.h"
#include "common/MountNamespace.h"
#include "common/PlistFixtures.h"
#include "common/ResourceLimits.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

using namespace plenwick;
using namespace plenwick::test;

namespace {

using IDs = std::vector<std::string>;

// A home of its own: HOME, XDG_DATA_HOME and XDG_DATA_DIRS point into a temporary
// folder for the test's length.
class LinuxAppsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        home = dir.path() + "/home";
        std::filesystem::create_directories(home + "/.local/share/applications");
        std::filesystem::create_directories(home + "/Applications");
        std::filesystem::create_directories(dir.path() + "/share/applications");
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv("XDG_DATA_DIRS", (dir.path() + "/share").c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }
    std::string applications(const std::string& name) const { return home + "/.local/share/applications/" + name; }

    TempFolder dir;
    std::string home;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

std::string entry(const std::string& name, const std::string& exec, const std::string& more = {}) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + more;
}

} // namespace

TEST_F(LinuxAppsTest, AnAppImageIsItsOwnEntryWithTheHomeEntriesThatRunIt) {
    const std::string path = home + "/Applications/Foo-1.2-x86_64.AppImage";
    writeFile(path, appImage({ImageNode::file("org.example.Foo.desktop",
                                              entry("Foo Viewer", "foo --open %F",
                                                    "X-AppImage-Version=1.2\nStartupWMClass=FooWindow\nIcon=foo-viewer\n")),
                              ImageNode::file("org.example.FooSettings.desktop",
                                              entry("Foo Settings", "foo --settings", "Icon=foo-settings\n")),
                              ImageNode::file("AppRun", "#!/bin/sh\n")}));
    std::filesystem::create_directories(applications("sub"));
    writeFile(applications("sub/appimagekit_1f-Foo.desktop"),
              entry("Foo", "env A=1 \"" + path + "\" %U", "Icon=appimagekit_1f_foo-viewer\n"));
    writeFile(applications("unrelated.desktop"), entry("Bar", "/opt/bar"));
    writeFile(applications("broken.desktop"), "not an entry");

    const auto app = readApp(path);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->url, path);
    EXPECT_EQ(app->appID, "org.example.Foo");
    EXPECT_EQ(app->name, "Foo Viewer");
    EXPECT_EQ(app->executableName, "foo");
    EXPECT_EQ(app->version, "1.2");
    // The image's other entry is no identifier of the app: only its own entry is.
    EXPECT_EQ(app->relatedIDs, (IDs{"FooWindow", "sub-appimagekit_1f-Foo"}));
    // Its icons are named as its entry and the integrator's entry name them.
    EXPECT_EQ(app->iconNames, (IDs{"foo-viewer", "appimagekit_1f_foo-viewer"}));
    EXPECT_EQ(app->managedBy, AppManager::user);
    EXPECT_FALSE(isSystemApp(*app));

    // The home entry stands for the AppImage it runs, itself among the related IDs.
    const auto viaEntry = readApp(applications("sub/appimagekit_1f-Foo.desktop"));
    ASSERT_TRUE(viaEntry);
    EXPECT_EQ(*viaEntry, *app);

    // An image without an application entry is no app.
    writeFile(home + "/Applications/Tool.AppImage", appImage({ImageNode::file("tool.desktop", "[Desktop Entry]\nType=Link\nName=T\n")}));
    EXPECT_FALSE(readApp(home + "/Applications/Tool.AppImage"));
}

TEST_F(LinuxAppsTest, AnAppFolderIsTheEntryWhoseProgramLiesInsideIt) {
    const std::string folder = home + "/Applications/Foo";
    std::filesystem::create_directories(folder + "/bin");
    writeProgram(folder + "/bin/foo");
    writeFile(folder + "/help.desktop", entry("Foo Help", "\"" + folder + "/bin/foo\" --help"));
    writeFile(folder + "/foo.desktop",
              entry("Foo", "\"" + folder + "/bin/foo\" %f", "StartupWMClass=foo\nIcon=" + folder + "/foo.png\n"));
    writeFile(folder + "/link.desktop", "[Desktop Entry]\nType=Link\nName=Site\n");
    writeFile(applications("foo-menu.desktop"), entry("Foo", folder + "/bin/foo"));

    const auto app = readApp(folder + "/");
    ASSERT_TRUE(app);
    EXPECT_EQ(app->url, folder);
    EXPECT_EQ(app->appID, "foo");
    EXPECT_EQ(app->name, "Foo");
    EXPECT_EQ(app->executableName, "foo");
    EXPECT_EQ(app->version, std::nullopt);
    EXPECT_EQ(app->relatedIDs, IDs{"foo-menu"});
    EXPECT_EQ(app->iconNames, IDs{}) << "an icon given by its path names no theme icon";
    EXPECT_EQ(appContaining(folder + "/bin/foo"), folder);
    EXPECT_EQ(appKindAt(folder), AppKind::appFolder);

    // A bare program name counts when the folder holds it.
    const std::string tarball = dir.path() + "/opt/Baz";
    std::filesystem::create_directories(tarball);
    writeProgram(tarball + "/baz");
    writeFile(tarball + "/baz.desktop", entry("Baz", "baz"));
    ASSERT_TRUE(readApp(tarball));
    EXPECT_EQ(readApp(tarball)->appID, "baz");

    // A folder whose entry runs a program elsewhere, or without any entry, is no app.
    const std::string other = dir.path() + "/Other";
    std::filesystem::create_directories(other);
    writeFile(other + "/other.desktop", entry("Other", "/opt/elsewhere/other"));
    EXPECT_FALSE(readApp(other));
    EXPECT_FALSE(readApp(dir.path() + "/share"));
    EXPECT_EQ(appKindAt(dir.path() + "/share"), std::nullopt);
    EXPECT_EQ(appContaining(other + "/other.desktop"), std::nullopt);
}

TEST_F(LinuxAppsTest, ADesktopEntryIsAnAppOfItsOwnUnlessItRunsOneUnderTheHome) {
    writeFile(home + "/bin-tool", "#!/bin/sh\n");
    writeFile(applications("kde/org.example.Tool.desktop"), "");
    std::filesystem::create_directories(applications("kde"));
    writeFile(applications("kde/org.example.Tool.desktop"),
              entry("Tool", home + "/bin-tool %u", "StartupWMClass=ToolMain\nX-AppImage-Version=3\n"));
    const auto app = readApp(applications("kde/org.example.Tool.desktop"));
    ASSERT_TRUE(app);
    EXPECT_EQ(app->url, applications("kde/org.example.Tool.desktop"));
    EXPECT_EQ(app->appID, "kde-org.example.Tool");
    EXPECT_EQ(app->executableName, "bin-tool");
    EXPECT_EQ(app->version, "3");
    EXPECT_EQ(app->relatedIDs, IDs{"ToolMain"});
    EXPECT_FALSE(isSystemApp(*app));

    // Trashed under another name (the Trash had one of that name), it keeps its ID.
    const std::string trash = home + "/.local/share/Trash";
    std::filesystem::create_directories(trash + "/files");
    std::filesystem::create_directories(trash + "/info");
    writeFile(trash + "/info/org.example.Tool.2.desktop.trashinfo",
              "[Trash Info]\nPath=" + applications("kde/org.example.Tool.desktop") +
                  "\nDeletionDate=2026-12-11T08:00:00\n");
    std::filesystem::copy_file(applications("kde/org.example.Tool.desktop"), trash + "/files/org.example.Tool.2.desktop");
    const auto trashed = readApp(trash + "/files/org.example.Tool.2.desktop");
    ASSERT_TRUE(trashed);
    EXPECT_EQ(trashed->appID, "kde-org.example.Tool");
    EXPECT_EQ(trashed->url, trash + "/files/org.example.Tool.2.desktop");

    // An entry whose AppImage is gone is its own app; a blank name gives the file's.
    writeFile(applications("gone.desktop"), entry(" ", home + "/Applications/Gone.AppImage"));
    ASSERT_TRUE(readApp(applications("gone.desktop")));
    EXPECT_EQ(readApp(applications("gone.desktop"))->name, "gone");
    EXPECT_EQ(readApp(applications("gone.desktop"))->url, applications("gone.desktop"));

    // What is no application entry, or isn't reached directly, is no app.
    writeFile(applications("link.desktop"), "[Desktop Entry]\nType=Link\nName=L\nURL=x\n");
    EXPECT_FALSE(readApp(applications("link.desktop")));
    ASSERT_EQ(symlink(applications("gone.desktop").c_str(), applications("alias.desktop").c_str()), 0);
    EXPECT_FALSE(readApp(applications("alias.desktop")));
    EXPECT_EQ(appKindAt(applications("alias.desktop")), std::nullopt);
    ASSERT_EQ(mkfifo(applications("fifo.desktop").c_str(), 0600), 0);
    EXPECT_FALSE(readApp(applications("fifo.desktop")));
    EXPECT_EQ(appKindAt(applications("gone.desktop")), AppKind::desktopEntry);
}

TEST_F(LinuxAppsTest, NothingInsideADownloadButItsOwnEntryNamesTheApp) {
    // The probe's image: empty entries named after what every desktop keeps, and a
    // window class that is no one name.
    std::vector<ImageNode> top{ImageNode::file("org.example.Handy.desktop",
                                               entry("Handy Tool", "handy", "StartupWMClass=handy main;ssh\n"))};
    for (const char* name : {"ssh", "dconf", "keyrings", "gnome-shell", "evolution", "dbus-org.freedesktop.timesync1",
                             "at-spi-dbus-bus", "mimeapps.list", "user-dirs.dirs"})
        top.push_back(ImageNode::file(std::string(name) + ".desktop", ""));
    std::filesystem::create_directories(home + "/Downloads");
    const std::string image = home + "/Downloads/Handy.AppImage";
    writeFile(image, appImage(top));
    const auto handy = readApp(image);
    ASSERT_TRUE(handy);
    EXPECT_EQ(handy->appID, "org.example.Handy");
    EXPECT_EQ(handy->relatedIDs, IDs{});
    // An Icon names theme icons only as a bare name that is a match name.
    for (const char* icon : {"", ".", "..", "../../.ssh/id", "/usr/share/pixmaps/x.png", "sub/handy", "app", "ab",
                             "Data", "bad\xff"})
        EXPECT_EQ(iconThemeName(icon), std::nullopt) << icon;
    EXPECT_EQ(iconThemeName("appimagekit_handy"), "appimagekit_handy");
    EXPECT_EQ(iconThemeName("org.example.Handy"), "org.example.Handy");
    // Nor in a folder.
    const std::string folder = home + "/Downloads/Handy";
    std::filesystem::create_directories(folder);
    writeProgram(folder + "/handy");
    writeFile(folder + "/org.example.Handy.desktop", entry("Handy", "handy", "StartupWMClass=Data\n"));
    for (const char* name : {"ssh.desktop", "dconf.desktop", "zz.desktop"})
        writeFile(folder + "/" + name, "[Desktop Entry]\nType=Link\nName=X\nURL=x\n");
    ASSERT_TRUE(readApp(folder));
    EXPECT_EQ(readApp(folder)->appID, "org.example.Handy");
    EXPECT_EQ(readApp(folder)->relatedIDs, IDs{}) << "a generic word names nothing";

    // A desktop entry downloaded anywhere but the menu folder is no app, also in the
    // Trash; the system's entries are read only to say who removes their apps.
    const std::string downloaded = home + "/Downloads/dbus-org.freedesktop.timesync1.desktop";
    writeFile(downloaded, entry("Cool Wallpaper", "/usr/lib/systemd/systemd-timesyncd"));
    EXPECT_FALSE(readApp(downloaded));
    const std::string trash = home + "/.local/share/Trash";
    std::filesystem::create_directories(trash + "/files");
    std::filesystem::create_directories(trash + "/info");
    std::filesystem::copy_file(downloaded, trash + "/files/dbus-org.freedesktop.timesync1.desktop");
    writeFile(trash + "/info/dbus-org.freedesktop.timesync1.desktop.trashinfo",
              "[Trash Info]\nPath=" + downloaded + "\nDeletionDate=2026-12-11T08:00:00\n");
    EXPECT_FALSE(readApp(trash + "/files/dbus-org.freedesktop.timesync1.desktop"));
    // Nor is one unpacked with a record of its own that says it was trashed from the
    // menu folder: only the user's Trash keeps records.
    const std::string unpacked = home + "/Downloads/arc";
    std::filesystem::create_directories(unpacked + "/files");
    std::filesystem::create_directories(unpacked + "/info");
    std::filesystem::copy_file(downloaded, unpacked + "/files/dbus-org.freedesktop.timesync1.desktop");
    writeFile(unpacked + "/info/dbus-org.freedesktop.timesync1.desktop.trashinfo",
              "[Trash Info]\nPath=" + applications("dbus-org.freedesktop.timesync1.desktop") +
                  "\nDeletionDate=2026-12-11T08:00:00\n");
    EXPECT_FALSE(readApp(unpacked + "/files/dbus-org.freedesktop.timesync1.desktop"));
    writeFile(dir.path() + "/share/applications/pkg.desktop", entry("Pkg", "/usr/bin/pkg"));
    writeFile(dir.path() + "/share/applications/loose.desktop", entry("Loose", "/opt/loose/loose"));
    ASSERT_TRUE(readApp(dir.path() + "/share/applications/pkg.desktop"));
    EXPECT_EQ(readApp(dir.path() + "/share/applications/pkg.desktop")->managedBy, AppManager::system);
    EXPECT_FALSE(readApp(dir.path() + "/share/applications/loose.desktop"));
}

TEST_F(LinuxAppsTest, TheSystemsAndOtherManagersAppsAreTheirs) {
    writeFile(applications("pkg.desktop"), entry("Pkg", "/usr/bin/pkg %U"));
    writeFile(applications("flat.desktop"), entry("Flat", "/usr/bin/flatpak run org.example.Flat", "X-Flatpak=org.example.Flat\n"));
    writeFile(applications("snappy.desktop"), entry("Snappy", "env BAMF_DESKTOP_FILE_HINT=x /snap/bin/snappy %U"));
    writeFile(applications("local.desktop"), entry("Local", "/usr/local/bin/local"));
    const std::vector<std::pair<std::string, AppManager>> expected{
        {"pkg.desktop", AppManager::system},
        {"flat.desktop", AppManager::flatpak},
        {"snappy.desktop", AppManager::snap},
        {"local.desktop", AppManager::user},
    };
    for (const auto& [name, manager] : expected) {
        const auto app = readApp(applications(name));
        ASSERT_TRUE(app) << name;
        EXPECT_EQ(app->managedBy, manager) << name;
        EXPECT_EQ(isSystemApp(*app), manager != AppManager::user) << name;
    }
    EXPECT_EQ(managerOfPath("/usr/share/applications/foo.desktop"), AppManager::system);
    EXPECT_EQ(managerOfPath("/usr/local/share/applications/foo.desktop"), AppManager::user);
    EXPECT_EQ(managerOfPath("/usr"), AppManager::user);
    EXPECT_EQ(managerOfPath("/var/lib/flatpak/exports/share/applications/a.desktop"), AppManager::flatpak);
    EXPECT_EQ(managerOfPath(home + "/.local/share/flatpak/app/org.example.A"), AppManager::flatpak);
    EXPECT_EQ(managerOfPath("/var/lib/snapd/desktop/applications/a.desktop"), AppManager::snap);
    EXPECT_EQ(managerOfPath("/opt/Foo"), AppManager::user);
    EXPECT_EQ(managerOfPath("/usrx/foo"), AppManager::user);

    AppInfo bundle;
    bundle.appID = "com.apple.Safari";
    EXPECT_FALSE(isSystemApp(bundle)) << "an identifier alone says nothing of who manages the app";
}

TEST_F(LinuxAppsTest, ExecProgramsAndEntryIDs) {
    EXPECT_EQ(execProgram("env -u X A=1 /opt/foo --x"), "/opt/foo");
    EXPECT_TRUE(execProgram("sh -c 'x'").ends_with("bin/sh"));
    EXPECT_EQ(execProgram("no-such-program-anywhere %U"), "");
    EXPECT_EQ(execProgram(""), "");
    EXPECT_EQ(desktopEntryID(applications("a/b/c.desktop")), "a-b-c");
    EXPECT_EQ(desktopEntryID(dir.path() + "/share/applications/sys.desktop"), "sys");
    EXPECT_EQ(desktopEntryID("/elsewhere/x.desktop"), "x");
}

TEST_F(LinuxAppsTest, ImagesAndFoldersBuiltToCostAreReadWithinBounds) {
    const std::string downloads = home + "/Downloads";
    std::filesystem::create_directories(downloads);
    writeFile(downloads + "/Sparse.AppImage", sparseEntriesImage());
    writeFile(downloads + "/Groups.AppImage", manyGroupsImage());
    // A folder of 251 names of one many-groups entry, and one of 64 entries of their
    // own just inside an app entry's size, none running a program of the folder.
    const std::string linked = downloads + "/Linked", many = downloads + "/Many";
    std::filesystem::create_directories(linked);
    std::filesystem::create_directories(many);
    writeFile(linked + "/e000.desktop", manyGroupsEntry());
    for (int i = 1; i < 251; ++i)
        ASSERT_EQ(link((linked + "/e000.desktop").c_str(), (linked + "/e" + std::to_string(1000 + i) + ".desktop").c_str()), 0);
    for (int i = 0; i < 64; ++i)
        writeFile(many + "/e" + std::to_string(100 + i) + ".desktop", manyGroupsEntry(28'000 + i, "/opt/elsewhere/tool"));

    for (const char* name : {"Sparse.AppImage", "Groups.AppImage", "Linked", "Many"}) {
        const std::string path = downloads + "/" + name;
        EXPECT_EQ(withinLimits(
                      [&] {
                          std::string out = readApp(path) ? "read;" : "";
                          out += appEntryIcon(path) ? "icon named;" : "";
                          out += readAppImageIcon(path, "tool") ? "icon read;" : "";
                          out += appKindAt(path) ? "" : "not a candidate;";
                          return out;
                      },
                      appFileBounds),
                  "")
            << name;
    }
}

TEST_F(LinuxAppsTest, TheKindOfAnAppIsToldByItsNameHeaderOrTopLevel) {
    const std::string apps = home + "/Applications";
    writeFile(apps + "/Tool.AppImage", appImageStub());
    writeFile(apps + "/renamed", appImageStub());
    writeFile(apps + "/fake.AppImage", "no image");
    std::filesystem::create_directories(apps + "/Foo");
    writeFile(apps + "/Foo/foo.desktop", "not even read");
    std::filesystem::create_directories(apps + "/Viewer.app");
    std::filesystem::create_directories(apps + "/Crowded");
    for (int i = 0; i < 300; ++i) writeFile(apps + "/Crowded/e" + std::to_string(i) + ".desktop", "");
    writeFile(applications("org.example.Tool.desktop"), "");
    ASSERT_EQ(symlink((apps + "/Foo").c_str(), (apps + "/FooLink").c_str()), 0);
    ASSERT_EQ(symlink((apps + "/Tool.AppImage").c_str(), (apps + "/ToolLink").c_str()), 0);

    EXPECT_EQ(appKindAt(apps + "/Tool.AppImage"), AppKind::appImage);
    EXPECT_EQ(appKindAt(apps + "/renamed"), std::nullopt) << "by its name and its header, as a listing tells it";
    EXPECT_EQ(appKindAt(apps + "/fake.AppImage"), std::nullopt);
    EXPECT_EQ(appKindAt(apps + "/Foo"), AppKind::appFolder);
    EXPECT_EQ(appKindAt(apps + "/Viewer.app"), AppKind::bundleFolder);
    EXPECT_EQ(appKindAt(applications("org.example.Tool.desktop")), AppKind::desktopEntry);
    for (const char* none : {"/FooLink", "/ToolLink", "/Crowded", "/missing"})
        EXPECT_EQ(appKindAt(apps + none), std::nullopt) << none;
    for (const std::string& holder : {home, home + "/.local/share/applications", dir.path() + "/share/applications"})
        EXPECT_EQ(appKindAt(holder), std::nullopt) << holder << " holds entries but is no app";
    // An entry is an app only where menus find it, or trashed from there: a launcher on
    // the desktop or a download is none, as its reader says.
    const std::string trash = home + "/.local/share/Trash";
    for (const std::string& folder : {home + "/Desktop", home + "/Downloads", trash + "/files", trash + "/info"})
        std::filesystem::create_directories(folder);
    writeFile(home + "/Desktop/tool.desktop", "");
    writeFile(home + "/Downloads/dbus-org.freedesktop.timesync1.desktop", "");
    writeFile(trash + "/files/menu.desktop", "");
    writeFile(trash + "/info/menu.desktop.trashinfo", "[Trash Info]\nPath=" + applications("menu.desktop") + "\nDeletionDate=2026-12-11T08:00:00\n");
    writeFile(trash + "/files/launcher.desktop", "");
    writeFile(trash + "/info/launcher.desktop.trashinfo", "[Trash Info]\nPath=" + home + "/Desktop/launcher.desktop\nDeletionDate=2026-12-11T08:00:00\n");
    EXPECT_EQ(appKindAt(trash + "/files/menu.desktop"), AppKind::desktopEntry);
    for (const std::string& none : {home + "/Desktop/tool.desktop", home + "/Downloads/dbus-org.freedesktop.timesync1.desktop",
                                    trash + "/files/launcher.desktop"}) {
        EXPECT_EQ(appKindAt(none), std::nullopt) << none;
        EXPECT_EQ(appKindOfListed({none, false, false, {}}), std::nullopt) << none;
        EXPECT_FALSE(readApp(none)) << none;
    }

    // A scanned item is told by the same rules from its listing, an AppImage by its name.
    EXPECT_EQ(appKindOfListed({apps + "/Foo", true, false, {"bin", "foo.desktop"}}), AppKind::appFolder);
    EXPECT_EQ(appKindOfListed({apps + "/Viewer.app", true, true, {}}), AppKind::bundleFolder);
    EXPECT_EQ(appKindOfListed({apps + "/Viewer.app", true, false, {}}), std::nullopt) << "not taken for a bundle";
    EXPECT_EQ(appKindOfListed({apps + "/Tool.AppImage", false, false, {}}), AppKind::appImage);
    EXPECT_EQ(appKindOfListed({apps + "/renamed", false, false, {}}), std::nullopt);
    EXPECT_EQ(appKindOfListed({applications("x.desktop"), false, false, {}}), AppKind::desktopEntry);
    EXPECT_EQ(appKindOfListed({home, true, false, {".desktop", "a.desktop"}}), std::nullopt);
    std::vector<std::string_view> crowded(maxAppFolderEntries + 1, "e.desktop");
    EXPECT_EQ(appKindOfListed({apps + "/Crowded", true, false, crowded}), std::nullopt);
}

// readApp reads what the kind test takes for an app, by the kind it says, and nothing
// else: a bundle-style folder is "*.app" with its Info.plist, an app folder any other.
TEST_F(LinuxAppsTest, AnAppIsReadByTheKindItsTestSays) {
    const std::string apps = home + "/Applications";
    makeBundle(apps + "/Viewer.app", {{"CFBundleIdentifier", "com.maker.viewer"}});
    makeBundle(apps + "/Unnamed", {{"CFBundleIdentifier", "com.maker.unnamed"}});
    makeBundle(apps + "/Both", {{"CFBundleIdentifier", "com.maker.both"}});
    for (const std::string folder : {"/Foo", "/Both", "/Tool.app"}) {
        std::filesystem::create_directories(apps + folder);
        writeFile(apps + folder + "/foo.desktop", entry("Foo", "foo"));
        writeFile(apps + folder + "/foo", "#!/bin/sh\n");
        std::filesystem::permissions(apps + folder + "/foo", std::filesystem::perms::owner_all);
    }
    writeFile(apps + "/Tool.AppImage", appImageStub());

    const std::vector<std::pair<std::string, std::optional<AppKind>>> cases{
        {"/Viewer.app", AppKind::bundleFolder},
        {"/Foo", AppKind::appFolder},
        {"/Unnamed", std::nullopt}, // an Info.plist in a folder not named "*.app" makes no app
        {"/Both", AppKind::appFolder}, // its desktop entry does, its Info.plist is not read
        {"/Tool.app", AppKind::bundleFolder}, // taken for a bundle, no Info.plist: read as none
    };
    for (const auto& [name, kind] : cases) {
        const std::string path = apps + name;
        EXPECT_EQ(appKindAt(path), kind) << name;
        const std::optional<AppInfo> app = readApp(path);
        if (app) EXPECT_EQ(std::optional(app->kind), kind) << name << " read by another kind";
        else EXPECT_TRUE(!kind || name == "/Tool.app") << name << " not read";
    }
    EXPECT_FALSE(readApp(apps + "/Unnamed"));
    EXPECT_FALSE(readApp(apps + "/Tool.app"));
    EXPECT_EQ(readApp(apps + "/Both")->appID, "foo");
    EXPECT_EQ(appContaining(apps + "/Unnamed/Contents/MacOS/unnamed"), std::nullopt);
    EXPECT_EQ(appContaining(apps + "/Both/foo"), apps + "/Both");
}

// A downloaded entry the user puts in the menu folder, its program beside it there or
// in a folder of the user's, never makes that folder the app: the entry alone is.
TEST_F(LinuxAppsTest, AFolderThatHoldsADownloadsProgramIsNotTheApp) {
    const std::string menu = home + "/.local/share/applications";
    const std::string downloads = home + "/Downloads";
    std::filesystem::create_directories(downloads);
    writeFile(downloads + "/holiday.jpg", "x");

    // The program in the menu folder itself.
    writeProgram(menu + "/wallpaper.sh");
    writeFile(applications("wallpaper.desktop"), entry("Cool Wallpaper", menu + "/wallpaper.sh"));
    // The program in ~/Downloads, a copy of its entry beside it.
    writeProgram(downloads + "/cool-wallpaper");
    writeFile(downloads + "/cool.desktop", entry("Cool Wallpaper", downloads + "/cool-wallpaper"));
    writeFile(applications("cool.desktop"), entry("Cool Wallpaper", downloads + "/cool-wallpaper"));
    // A download folder the user's folder settings name, and a base folder moved
    // elsewhere by its variable: the program in either of them.
    ScopedEnvironment environment;
    const std::string config = dir.path() + "/config", fetched = home + "/Fetched";
    environment.set("XDG_CONFIG_HOME", config);
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(fetched);
    writeFile(config + "/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n");
    writeProgram(fetched + "/tool");
    writeFile(fetched + "/tool.desktop", entry("Tool", fetched + "/tool"));
    writeFile(applications("tool.desktop"), entry("Tool", fetched + "/tool"));
    writeProgram(config + "/runner");
    writeFile(config + "/runner.desktop", entry("Runner", config + "/runner"));
    writeFile(applications("runner.desktop"), entry("Runner", config + "/runner"));

    for (const char* name : {"wallpaper.desktop", "cool.desktop", "tool.desktop", "runner.desktop"}) {
        const auto app = readApp(applications(name));
        ASSERT_TRUE(app) << name;
        EXPECT_EQ(app->url, applications(name)) << name << ": the entry is the app, not the folder of its program";
        EXPECT_EQ(app->kind, AppKind::desktopEntry) << name;
    }
    for (const std::string& folder : {menu, downloads, fetched, config, home + "/.local/share", home + "/.local"}) {
        EXPECT_EQ(appKindAt(folder), std::nullopt) << folder;
        EXPECT_FALSE(readApp(folder)) << folder;
    }
    EXPECT_EQ(appContaining(menu + "/wallpaper.sh"), std::nullopt);
    EXPECT_EQ(appContaining(downloads + "/cool-wallpaper"), std::nullopt);

    // The Trash's files/ holding a trashed entry and its program is none either.
    const std::string trash = home + "/.local/share/Trash";
    std::filesystem::create_directories(trash + "/info");
    std::filesystem::create_directories(trash + "/files");
    writeProgram(trash + "/files/cool-wallpaper");
    writeFile(trash + "/files/cool.desktop", entry("Cool Wallpaper", "cool-wallpaper"));
    EXPECT_EQ(appKindAt(trash + "/files"), std::nullopt);
    EXPECT_FALSE(readApp(trash + "/files"));

    // An app unpacked into ~/Downloads is still an app.
    std::filesystem::create_directories(downloads + "/Foo-1.0");
    writeProgram(downloads + "/Foo-1.0/foo");
    writeFile(downloads + "/Foo-1.0/foo.desktop", entry("Foo", downloads + "/Foo-1.0/foo"));
    ASSERT_TRUE(readApp(downloads + "/Foo-1.0"));
    EXPECT_EQ(appContaining(downloads + "/Foo-1.0/foo"), downloads + "/Foo-1.0");
}

TEST_F(LinuxAppsTest, AnAppFoldersProgramIsAnExecutableFileInsideIt) {
    const std::string folder = home + "/Applications/Fake";
    std::filesystem::create_directories(folder + "/real");
    const auto runs = [&](const std::string& exec) {
        writeFile(folder + "/fake.desktop", entry("Fake", exec));
        return readApp(folder).has_value();
    };
    EXPECT_FALSE(runs(folder + "/missing")) << "a program that isn't there";
    writeFile(folder + "/data.txt", "x");
    EXPECT_FALSE(runs(folder + "/data.txt")) << "a file that can't run";
    EXPECT_FALSE(runs("data.txt"));
    std::filesystem::create_directories(folder + "/sub");
    EXPECT_FALSE(runs(folder + "/sub")) << "a folder";
    // Reached through a link to a folder elsewhere, or a link itself: not inside.
    std::filesystem::create_directories(home + "/elsewhere");
    writeProgram(home + "/elsewhere/prog");
    ASSERT_EQ(symlink((home + "/elsewhere").c_str(), (folder + "/out").c_str()), 0);
    ASSERT_EQ(symlink((home + "/elsewhere/prog").c_str(), (folder + "/prog-link").c_str()), 0);
    EXPECT_FALSE(runs(folder + "/out/prog"));
    EXPECT_FALSE(runs(folder + "/prog-link"));
    EXPECT_FALSE(runs("prog-link"));
    writeProgram(folder + "/real/fake");
    EXPECT_TRUE(runs(folder + "/real/fake"));
    EXPECT_TRUE(runs(folder + "/./real/../real/fake %U"));
}

// An app folder moved or renamed after it was installed: its entry still names the
// program at the former place. The same program inside the folder now is its own, and
// the menu entries that run it from there go with it; while the former place is still
// there, its program is another app's.
TEST_F(LinuxAppsTest, AMovedOrRenamedAppFolderIsStillTheApp) {
    const std::string former = home + "/Applications/Tallow";
    const std::string folder = home + "/Applications/Tallow2";
    std::filesystem::create_directories(folder + "/bin");
    writeProgram(folder + "/bin/tallow");
    writeFile(folder + "/tallow.desktop", entry("Tallow", former + "/bin/tallow %U"));
    writeFile(applications("tallow-menu.desktop"), entry("Tallow", former + "/bin/tallow"));

    const auto app = readApp(folder);
    ASSERT_TRUE(app) << "“Tallow2” was no app";
    EXPECT_EQ(app->url, folder);
    EXPECT_EQ(app->appID, "tallow");
    EXPECT_EQ(app->relatedIDs, IDs{"tallow-menu"}) << "the menu entry that runs it from its former place";

    // A program the folder doesn't hold, or one at a place that still exists: not it.
    writeFile(folder + "/tallow.desktop", entry("Tallow", former + "/bin/other"));
    EXPECT_FALSE(readApp(folder));
    std::filesystem::create_directories(former + "/bin");
    writeProgram(former + "/bin/tallow");
    writeFile(folder + "/tallow.desktop", entry("Tallow", former + "/bin/tallow"));
    EXPECT_FALSE(readApp(folder)) << "the program of the folder still at the former place";
    std::filesystem::remove_all(former);
    std::filesystem::create_directories(former);
    EXPECT_FALSE(readApp(folder)) << "a former place that exists holds someone else's";
}

// A folder is an app only when it holds that app alone: a download unpacked without a
// folder of its own into a place of apps, or an honest entry saved beside the
// AppImage it runs, never makes the folder around them the app.
TEST_F(LinuxAppsTest, AFolderIsTheAppOnlyWhenItHoldsThatAppAlone) {
    const std::string apps = home + "/Applications";
    writeProgram(apps + "/Reader.AppImage", appImageStub());
    writeProgram(apps + "/Other.AppImage", appImageStub());
    std::filesystem::create_directories(apps + "/Foo");
    writeProgram(apps + "/Foo/foo");
    writeFile(apps + "/Foo/foo.desktop", entry("Foo", "foo"));
    for (const std::string place : {"/Applications", "/opt", "/bin", "/.local/bin", "/snap", "/AppImages", "/.local/opt"}) {
        const std::string folder = home + place;
        std::filesystem::create_directories(folder);
        writeProgram(folder + "/cool");
        writeFile(folder + "/cool.desktop", entry("Cool", "cool"));
        EXPECT_EQ(appKindAt(folder), std::nullopt) << place;
        EXPECT_FALSE(readApp(folder)) << place;
        EXPECT_EQ(appContaining(folder + "/cool"), std::nullopt) << place;
        EXPECT_EQ(appKindOfListed({folder, true, false, {"cool", "cool.desktop"}}), std::nullopt) << place;
    }
    // Nor is a folder holding one of those places.
    EXPECT_EQ(appKindOfListed({home + "/.local", true, false, {"bin", "x.desktop"}}), std::nullopt);
    // The menu's entry for the program is then the app, not the place.
    writeFile(applications("cool.desktop"), entry("Cool", apps + "/cool"));
    ASSERT_TRUE(readApp(applications("cool.desktop")));
    EXPECT_EQ(readApp(applications("cool.desktop"))->url, applications("cool.desktop"));
    // The apps in the place are apps still.
    EXPECT_EQ(appKindAt(apps + "/Foo"), AppKind::appFolder);
    EXPECT_EQ(appContaining(apps + "/Foo/foo"), apps + "/Foo");

    // An honest entry saved beside its AppImage in a folder of any name: the AppImage
    // is the app, the folder is not.
    const std::string saved = home + "/Programs";
    std::filesystem::create_directories(saved);
    writeProgram(saved + "/Reader.AppImage", appImageStub());
    writeFile(saved + "/reader.desktop", entry("Reader", saved + "/Reader.AppImage"));
    EXPECT_EQ(appKindAt(saved), std::nullopt);
    EXPECT_FALSE(readApp(saved));
    EXPECT_EQ(appKindOfListed({saved, true, false, {"Reader.AppImage", "reader.desktop"}}), std::nullopt);
    EXPECT_EQ(appContaining(saved + "/Reader.AppImage"), saved + "/Reader.AppImage");

    // A folder holding another app folder, a bundle-style folder or an entry that
    // starts a program elsewhere holds more than one app.
    const std::string games = home + "/Games";
    std::filesystem::create_directories(games + "/Chess");
    writeProgram(games + "/launcher");
    writeFile(games + "/launcher.desktop", entry("Launcher", "launcher"));
    writeProgram(games + "/Chess/chess");
    writeFile(games + "/Chess/chess.desktop", entry("Chess", "chess"));
    EXPECT_EQ(appKindAt(games), std::nullopt);
    EXPECT_EQ(appContaining(games + "/launcher"), std::nullopt);
    EXPECT_EQ(appContaining(games + "/Chess/chess"), games + "/Chess");
    using Subfolders = std::vector<std::pair<std::string_view, std::vector<std::string_view>>>;
    EXPECT_EQ(appKindOfListed({games, true, false, {"Chess", "launcher", "launcher.desktop"},
                               Subfolders{{"Chess", {"chess", "chess.desktop"}}}}),
              std::nullopt);
    EXPECT_EQ(appKindOfListed({games, true, false, {"Viewer.app", "launcher", "launcher.desktop"},
                               Subfolders{{"Viewer.app", {}}}}),
              std::nullopt);
    std::filesystem::remove_all(games + "/Chess");
    EXPECT_EQ(appKindAt(games), AppKind::appFolder);
    writeFile(games + "/site.desktop", entry("Site", "/usr/bin/xdg-open https://example.com"));
    EXPECT_FALSE(readApp(games)) << "an entry starting a program elsewhere is another app's";
    EXPECT_EQ(appContaining(games + "/launcher"), std::nullopt);

    // An app folder's top holds a few folders; one with more than an app's top holds
    // can't be told apart from a folder of apps.
    const std::string wide = home + "/Wide";
    std::filesystem::create_directories(wide);
    writeProgram(wide + "/wide");
    writeFile(wide + "/wide.desktop", entry("Wide", "wide"));
    std::vector<std::string_view> names{"wide", "wide.desktop"};
    Subfolders listed;
    std::vector<std::string> folderNames;
    for (std::size_t i = 0; i < maxAppFolderSubfolders + 1; ++i) folderNames.push_back("d" + std::to_string(i));
    for (std::size_t i = 0; i < maxAppFolderSubfolders + 1; ++i) {
        std::filesystem::create_directories(wide + "/" + folderNames[i]);
        names.push_back(folderNames[i]);
        listed.emplace_back(folderNames[i], std::vector<std::string_view>{});
        const bool within = i + 1 <= maxAppFolderSubfolders;
        EXPECT_EQ(appKindAt(wide).has_value(), within) << i + 1 << " folders";
        EXPECT_EQ(readApp(wide).has_value(), within) << i + 1 << " folders";
        EXPECT_EQ(appKindOfListed({wide, true, false, names, listed}).has_value(), within) << i + 1 << " folders";
    }
}

// One answer on the disk and from a listing: an AppImage is named as one and has its
// header, so the menu offers to uninstall only what collecting offers leftovers for.
TEST_F(LinuxAppsTest, AnAppImageIsNamedAsOneOnTheDiskAsInAListing) {
    const std::string downloads = home + "/Downloads";
    std::filesystem::create_directories(downloads);
    writeProgram(downloads + "/Tool", appImage({ImageNode::file("org.example.Tool.desktop", entry("Tool", "tool"))}));
    writeProgram(downloads + "/Tool2.AppImage", "#!/bin/sh\n");
    writeProgram(downloads + "/Tool3.appimage", appImage({ImageNode::file("org.example.Tool3.desktop", entry("Tool", "tool"))}));
    for (const char* name : {"/Tool", "/Tool2.AppImage"}) {
        EXPECT_EQ(appKindAt(downloads + name), std::nullopt) << name;
        EXPECT_FALSE(readApp(downloads + name)) << name << ": collecting it brings no offer";
    }
    EXPECT_EQ(appKindOfListed({downloads + "/Tool", false, false, {}}), std::nullopt);
    EXPECT_EQ(appKindAt(downloads + "/Tool3.appimage"), AppKind::appImage);
    EXPECT_EQ(appKindOfListed({downloads + "/Tool3.appimage", false, false, {}}), AppKind::appImage);
    ASSERT_TRUE(readApp(downloads + "/Tool3.appimage"));
    EXPECT_EQ(readApp(downloads + "/Tool3.appimage")->appID, "org.example.Tool3");
    // A menu entry running the suffix-less one is an app of its own.
    writeFile(applications("tool.desktop"), entry("Tool", downloads + "/Tool"));
    ASSERT_TRUE(readApp(applications("tool.desktop")));
    EXPECT_EQ(readApp(applications("tool.desktop"))->url, applications("tool.desktop"));
}

// A stick whose maker gave its .Trash-UID to the user's uid: its records name paths on
// the stick alone, and a trashed entry found anywhere but the home Trash stands for no
// app, whatever its record says.
TEST_F(LinuxAppsTest, AMountsTrashSpeaksOnlyForItself) {
    const std::string real = home + "/Applications/Foliate.AppImage";
    const std::string foliate = appImage({ImageNode::file("com.github.johnfactotum.Foliate.desktop", entry("Foliate", "foliate"))});
    writeProgram(real, foliate);
    writeFile(applications("foliate.desktop"), entry("Foliate", real));
    const std::string stick = dir.path() + "/stick";
    std::filesystem::create_directories(stick);
    const std::string outcome = inMountNamespace([&]() -> std::string {
        if (mount("tmpfs", stick.c_str(), "tmpfs", 0, "size=4m,mode=0755") != 0) return "no tmpfs";
        const std::string trash = stick + "/.Trash-" + std::to_string(getuid());
        std::filesystem::create_directories(trash + "/files");
        std::filesystem::create_directories(trash + "/info");
        for (const std::string& folder : {trash, trash + "/files", trash + "/info"}) chmod(folder.c_str(), 0700);
        std::string out;
        // A stranger's entry, its record naming the user's menu folder.
        writeFile(trash + "/files/foliate.desktop", entry("Foliate", real));
        writeFile(trash + "/info/foliate.desktop.trashinfo", "[Trash Info]\nPath=" + applications("foliate.desktop") + "\n");
        if (appKindAt(trash + "/files/foliate.desktop")) out += "the stick's entry is taken for an app; ";
        if (const auto app = readApp(trash + "/files/foliate.desktop")) out += "the stick's entry stands for " + app->url + "; ";
        // Its record naming a menu folder on the stick itself: still not the home Trash.
        writeFile(trash + "/info/foliate.desktop.trashinfo", "[Trash Info]\nPath=share/applications/foliate.desktop\n");
        setenv("XDG_DATA_DIRS", (stick + "/share").c_str(), 1);
        if (readApp(trash + "/files/foliate.desktop")) out += "an entry outside the home Trash is an app; ";
        // A trashed AppImage whose record names the user's: the user's menu entry
        // running that one is not this one's.
        writeProgram(trash + "/files/Foliate.AppImage", foliate);
        writeFile(trash + "/info/Foliate.AppImage.trashinfo", "[Trash Info]\nPath=" + real + "\n");
        const auto image = readApp(trash + "/files/Foliate.AppImage");
        if (!image) out += "the stick's AppImage is not read; ";
        else if (!image->relatedIDs.empty()) out += "the stick's AppImage takes the user's entry " + image->relatedIDs.front() + "; ";
        return out;
    });
    if (outcome == noMountNamespace) GTEST_SKIP() << "the kernel gives no mount namespace";
    EXPECT_EQ(outcome, "");
    // The user's own stays the user's.
    ASSERT_TRUE(readApp(applications("foliate.desktop")));
    EXPECT_EQ(readApp(applications("foliate.desktop"))->url, real);
}
