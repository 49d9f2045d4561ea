#include "uninstaller/LeftoverSearch.h"
#include "uninstaller/LeftoverPlaces.h"

#include "DiskUsageReference.h"

#include "apps/AppKinds.h"
#include "apps/AppRegistry.h"
#include "apps/KeptApps.h"

#include "base/PathNames.h"

#include "base/Utf8.h"

#include "common/AppImageFixture.h"
#include "common/MountNamespace.h"
#include "common/PlistFixtures.h"
#include "common/ResourceLimits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

using namespace plenwick;
using namespace plenwick::test;
using Kind = Remnant::Kind;
using Confidence = Remnant::Confidence;

namespace {

using Found = std::map<std::string, std::pair<Kind, Confidence>>;

// A home of its own with the XDG defaults below it, a system root of its own, and an
// app folder ~/Applications/Foo: its entry org.example.Foo.desktop (name "Foo") runs
// bin/foo-engine inside it. HOME and the XDG variables point into the folder for the
// test's length, so reading the app meets no desktop entries of the machine's.
class LeftoverSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : variables) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_DIRS", (dir / "share").c_str(), 1);
        chmod(dir.path().c_str(), 0755);
        make(appPath + "/bin/foo-engine");
        chmod((appPath + "/bin/foo-engine").c_str(), 0755);
        make(appPath + "/org.example.Foo.desktop",
             "[Desktop Entry]\nType=Application\nName=Foo\nExec=\"" + appPath +
                 "/bin/foo-engine\" %U\nIcon=org.example.Foo\n");
        app = *readApp(appPath);
        roots = RemnantSearchRoots::userFoldersOf(home);
        roots.systemRoot = system;
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

    // Creates a file (with `bytes` as content) or, for a path ending in "/", a folder.
    static void make(const std::string& path, const std::string& bytes = "xxxxxxxxxx") {
        if (path.ends_with("/")) {
            std::filesystem::create_directories(path);
            return;
        }
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        writeFile(path, bytes);
    }
    static std::string desktopEntry(const std::string& exec) {
        return "[Desktop Entry]\nType=Application\nName=Something\nExec=" + exec + "\n";
    }
    static std::string unit(const std::string& execStart) { return "[Service]\nExecStart=" + execStart + "\n"; }

    Found found() const { return found(app); }
    Found found(const AppInfo& of, const std::optional<std::string>& former = std::nullopt) const {
        Found out;
        for (const Remnant& r : findRemnants(of, roots, {}, former)) out[r.url] = {r.kind, r.confidence};
        return out;
    }

    static constexpr const char* variables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                                "XDG_STATE_HOME", "XDG_DATA_DIRS"};
    TempFolder dir;
    std::string home = dir / "home", system = dir / "sys";
    std::string config = home + "/.config", data = home + "/.local/share", cache = home + "/.cache",
                state = home + "/.local/state";
    std::string appPath = home + "/Applications/Foo";
    AppInfo app;
    RemnantSearchRoots roots;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

const std::pair<Kind, Confidence> certain(Kind kind) { return {kind, Confidence::certain}; }
const std::pair<Kind, Confidence> possible(Kind kind) { return {kind, Confidence::possible}; }

} // namespace

// One fake home with an entry for every row of the leftover places, each matched as
// its row says, and decoys beside them.
TEST_F(LeftoverSearchTest, EveryPlaceGivesItsKindAndDecoysStay) {
    ASSERT_EQ(app.appID, "org.example.Foo");
    ASSERT_EQ(app.executableName, "foo-engine");
    make(config + "/Foo/");                                // own name
    make(config + "/org.example.Foo/");                    // its desktop file ID exactly
    make(config + "/org.example.Foo.conf");                // the ID and more: named like it
    make(data + "/Foo/");
    make(cache + "/foo/");                                 // any case
    make(cache + "/foo-engine/");                          // the executable's name only
    make(state + "/FOO/");
    make(home + "/.var/app/org.example.Foo/");
    make(home + "/.foo/");
    make(home + "/.foorc");
    make(data + "/applications/org.example.Foo.desktop");
    make(data + "/applications/foo-private.desktop", desktopEntry(appPath + "/bin/foo-engine --private"));
    make(data + "/icons/hicolor/48x48/apps/org.example.Foo.png");
    make(data + "/icons/hicolor/scalable/apps/org.example.Foo.svg");
    make(config + "/autostart/org.example.Foo.desktop");   // by its name, whatever it runs
    make(config + "/autostart/tray.desktop", desktopEntry("env GDK_BACKEND=x11 " + appPath + "/bin/foo-engine --tray"));
    make(config + "/systemd/user/org.example.Foo.sync.service");
    make(config + "/systemd/user/sync.service", unit("-" + appPath + "/bin/foo-engine --sync"));
    make(system + "/etc/xdg/autostart/org.example.Foo.Agent.desktop");  // never by a name
    make(system + "/etc/xdg/autostart/foo-agent.desktop", desktopEntry(appPath + "/bin/foo-engine --agent"));
    make(system + "/etc/systemd/system/foo-daemon.service", unit("\"" + appPath + "/bin/foo-engine\" --daemon"));

    // Decoys: look-alike names, a generic word, an identifier sharing only a prefix,
    // whole names compared, other programs, places listed by identifier only.
    make(config + "/Foobar/");
    make(config + "/Foo.conf");
    make(cache + "/cache/");
    make(data + "/org.example.Foobar/");
    make(data + "/org.example.Foo2/");
    make(home + "/.foobar/");
    make(home + "/Foo/");                                  // not a dot-entry
    make(home + "/.var/app/Foo/");                         // Flatpak data by identifier only
    make(data + "/applications/Foo.desktop");
    make(data + "/icons/hicolor/48x48/apps/org.example.Foobar.png");
    make(config + "/autostart/other.desktop", desktopEntry("/usr/bin/other " + appPath + "/bin/foo-engine"));
    make(config + "/autostart/beside.desktop", desktopEntry(appPath + "bar/bin/foo-engine"));
    make(config + "/autostart/org.example.Foo.txt");
    make(config + "/systemd/user/org.example.Foo.timer");
    make(system + "/etc/systemd/system/other.service", unit("/usr/bin/other"));
    make(system + "/etc/Foo/");                            // only the two system places are looked at

    // Its reverse-DNS identifier names its own for certain; its names, which any app
    // may bear, possibly; the system's files only by the program they run, unticked.
    const Found expected{
        {config + "/Foo", possible(Kind::settings)},
        {config + "/org.example.Foo", certain(Kind::settings)},
        {config + "/org.example.Foo.conf", possible(Kind::settings)},
        {data + "/Foo", possible(Kind::data)},
        {cache + "/foo", possible(Kind::cache)},
        {cache + "/foo-engine", possible(Kind::cache)},
        {state + "/FOO", possible(Kind::state)},
        {home + "/.var/app/org.example.Foo", certain(Kind::flatpakData)},
        {home + "/.foo", possible(Kind::dotEntry)},
        {home + "/.foorc", possible(Kind::dotEntry)},
        {data + "/applications/org.example.Foo.desktop", certain(Kind::desktopEntry)},
        {data + "/applications/foo-private.desktop", certain(Kind::desktopEntry)},
        {data + "/icons/hicolor/48x48/apps/org.example.Foo.png", certain(Kind::icon)},
        {data + "/icons/hicolor/scalable/apps/org.example.Foo.svg", certain(Kind::icon)},
        {config + "/autostart/org.example.Foo.desktop", certain(Kind::startsOnItsOwn)},
        {config + "/autostart/tray.desktop", certain(Kind::startsOnItsOwn)},
        {config + "/systemd/user/org.example.Foo.sync.service", possible(Kind::startsOnItsOwn)},
        {config + "/systemd/user/sync.service", certain(Kind::startsOnItsOwn)},
        {system + "/etc/xdg/autostart/foo-agent.desktop", possible(Kind::startsOnItsOwn)},
        {system + "/etc/systemd/system/foo-daemon.service", possible(Kind::startsOnItsOwn)},
    };
    EXPECT_EQ(found(), expected);
    // Every row of the table is met above, in one of its folders and with its kind.
    for (const LeftoverPlace& place : leftoverPlaces()) {
        const std::vector<std::string> folders = placeFolders(place, roots);
        EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [&](const auto& finding) {
            return finding.second.first == place.kind &&
                   std::find(folders.begin(), folders.end(), parentPath(finding.first)) != folders.end();
        })) << "no finding below \"" << place.below << "\"";
    }

    // Without a system root only the user's folders are searched; without a home
    // (a home of "/") neither its dot-entries nor Flatpak's folder.
    roots.systemRoot.reset();
    Found userOnly = expected;
    userOnly.erase(system + "/etc/xdg/autostart/foo-agent.desktop");
    userOnly.erase(system + "/etc/systemd/system/foo-daemon.service");
    EXPECT_EQ(found(), userOnly);
    roots.home = "/";
    for (const std::string& path : {home + "/.var/app/org.example.Foo", home + "/.foo", home + "/.foorc"})
        userOnly.erase(path);
    EXPECT_EQ(found(), userOnly);
}

TEST_F(LeftoverSearchTest, TheXdgVariablesAreHonouredWhenAbsolute) {
    setenv("XDG_CONFIG_HOME", (dir / "cfg").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "dat").c_str(), 1);
    setenv("XDG_CACHE_HOME", (dir / "cch").c_str(), 1);
    setenv("XDG_STATE_HOME", "relative/state", 1); // relative: the default holds
    const RemnantSearchRoots current;
    EXPECT_EQ(current.home, home);
    EXPECT_EQ(current.configHome, dir / "cfg");
    EXPECT_EQ(current.dataHome, dir / "dat");
    EXPECT_EQ(current.cacheHome, dir / "cch");
    EXPECT_EQ(current.stateHome, home + "/.local/state");
    EXPECT_EQ(current.systemRoot, "/");

    roots = current;
    roots.systemRoot.reset();
    make(dir / "cfg/Foo/");
    make(dir / "cfg/autostart/org.example.Foo.desktop");
    make(dir / "dat/applications/org.example.Foo.desktop");
    make(dir / "cch/foo/");
    make(state + "/Foo/");
    make(config + "/Foo/"); // the default folder is not searched while the variable names another
    const Found expected{
        {dir / "cfg/Foo", possible(Kind::settings)},
        {dir / "cfg/autostart/org.example.Foo.desktop", certain(Kind::startsOnItsOwn)},
        {dir / "dat/applications/org.example.Foo.desktop", certain(Kind::desktopEntry)},
        {dir / "cch/foo", possible(Kind::cache)},
        {state + "/Foo", possible(Kind::state)},
    };
    EXPECT_EQ(found(), expected);
}

TEST_F(LeftoverSearchTest, AnAppImageIsTheProgramItsEntriesStart) {
    const std::string image = home + "/Applications/Foo-1.2-x86_64.AppImage";
    writeFile(image, appImage({ImageNode::file("org.example.Foo.desktop",
                                               "[Desktop Entry]\nType=Application\nName=Foo\nExec=foo %F\n")}));
    const auto imageApp = readApp(image);
    ASSERT_TRUE(imageApp);
    ASSERT_EQ(imageApp->url, image);
    make(config + "/autostart/a.desktop", desktopEntry(image + " --minimised"));
    make(config + "/systemd/user/b.service", unit("%h/Applications/Foo-1.2-x86_64.AppImage --serve"));
    make(config + "/autostart/c.desktop", desktopEntry(image + ".old"));
    const Found expected{
        {config + "/autostart/a.desktop", certain(Kind::startsOnItsOwn)},
        {config + "/systemd/user/b.service", certain(Kind::startsOnItsOwn)},
    };
    EXPECT_EQ(found(*imageApp), expected);

    // In the Trash it no longer lies where its entries point: what they run from its
    // former place (the Trash's record) is found all the same, the user's entries as
    // certainly as before, the system's as possible.
    make(system + "/etc/systemd/system/c.service", unit(image + " --daemon"));
    const std::string trashed = dir / "Trash/Foo-1.2-x86_64.AppImage";
    std::filesystem::create_directories(dir / "Trash");
    std::filesystem::rename(image, trashed);
    const auto inTrash = readApp(trashed);
    ASSERT_TRUE(inTrash);
    EXPECT_TRUE(found(*inTrash).empty());
    const Found former{
        {config + "/autostart/a.desktop", certain(Kind::startsOnItsOwn)},
        {config + "/systemd/user/b.service", certain(Kind::startsOnItsOwn)},
        {system + "/etc/systemd/system/c.service", possible(Kind::startsOnItsOwn)},
    };
    EXPECT_EQ(found(*inTrash, image), former);

    // An app folder alike: a user unit that runs its program from where it was.
    make(config + "/systemd/user/engine.service", unit(appPath + "/bin/foo-engine --serve"));
    AppInfo folderInTrash = app;
    folderInTrash.url = dir / "Trash/Foo";
    std::filesystem::rename(appPath, folderInTrash.url);
    EXPECT_EQ(found(folderInTrash).count(config + "/systemd/user/engine.service"), 0u);
    EXPECT_EQ(found(folderInTrash, appPath).at(config + "/systemd/user/engine.service"), certain(Kind::startsOnItsOwn));
}

TEST_F(LeftoverSearchTest, IconsAreFoundByTheIconNamesOfTheAppsEntriesInEverySize) {
    // An AppImage whose entry names its icon "zed-editor", integrated by a tool that
    // wrote a menu entry of its own naming the icons it installed "appimagekit_zed".
    const std::string image = home + "/Applications/Zed.AppImage";
    writeFile(image, appImage({ImageNode::file("dev.zed.Zed.desktop", "[Desktop Entry]\nType=Application\n"
                                                                      "Name=Zed Editor\nExec=zed\nIcon=zed-editor\n")}));
    make(data + "/applications/appimagekit_zed.desktop",
         desktopEntry(image + " %U") + "Icon=appimagekit_zed\n");
    const auto zed = readApp(image);
    ASSERT_TRUE(zed);
    const std::string icons = data + "/icons/hicolor";
    for (const char* file : {"48x48/apps/zed-editor.png", "scalable/apps/zed-editor.svg", "32x32/apps/zed-editor.xpm",
                             "256x256/apps/appimagekit_zed.png",
                             // Decoys: other names, another extension, case, not an app icon,
                             // another theme.
                             "48x48/apps/zed-editor-symbolic.svg", "48x48/apps/ZED-EDITOR.png",
                             "48x48/apps/zed-editor.png.bak", "48x48/mimetypes/zed-editor.png"})
        make(icons + "/" + file);
    make(data + "/icons/Papirus/48x48/apps/zed-editor.png");
    // The icon its integrated menu entry names is its own, made after it; the icon
    // names of the download's own entry are any program's to choose: possible only.
    const Found expected{
        {data + "/applications/appimagekit_zed.desktop", certain(Kind::desktopEntry)},
        {icons + "/48x48/apps/zed-editor.png", possible(Kind::icon)},
        {icons + "/scalable/apps/zed-editor.svg", possible(Kind::icon)},
        {icons + "/32x32/apps/zed-editor.xpm", possible(Kind::icon)},
        {icons + "/256x256/apps/appimagekit_zed.png", certain(Kind::icon)},
    };
    EXPECT_EQ(found(*zed), expected);

    // A reverse-DNS icon name of the download's own entry names its icons only
    // possibly; the desktop ID names none of its own while its entry names another.
    make(appPath + "/org.example.Foo.desktop", "[Desktop Entry]\nType=Application\nName=Foo\nExec=\"" + appPath +
                                                   "/bin/foo-engine\"\nIcon=org.example.Foo.Viewer\n");
    const auto foo = readApp(appPath);
    ASSERT_TRUE(foo);
    make(icons + "/64x64/apps/org.example.Foo.Viewer.png");
    make(icons + "/64x64/apps/org.example.Foo.png");
    EXPECT_EQ(found(*foo), (Found{
                               {icons + "/64x64/apps/org.example.Foo.Viewer.png", possible(Kind::icon)},
                               {icons + "/64x64/apps/org.example.Foo.png", possible(Kind::icon)},
                           }));
}

TEST_F(LeftoverSearchTest, HostileEntriesAreReadWithinBounds) {
    // A FIFO never holds the search up, a huge entry is not read, a link to a folder
    // reads nothing: each is matched by its name alone.
    std::filesystem::create_directories(config + "/autostart");
    std::filesystem::create_directories(config + "/systemd/user");
    ASSERT_EQ(mkfifo((config + "/autostart/fifo.desktop").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((config + "/systemd/user/org.example.Foo.service").c_str(), 0644), 0);
    make(config + "/autostart/huge.desktop",
         desktopEntry(appPath + "/bin/foo-engine") + "X-Padding=" + std::string(2 * 1024 * 1024, 'p') + "\n");
    std::filesystem::create_directory_symlink(appPath, config + "/systemd/user/linked.service");
    const Found expected{
        {config + "/systemd/user/org.example.Foo.service", certain(Kind::startsOnItsOwn)},
    };
    EXPECT_EQ(found(), expected);
}

// A menu folder of entries built to cost, each of tens of thousands of groups (twenty
// of nearly 1 MiB, forty just inside an app entry's size): reading the app and
// searching its leftovers read them only so far.
TEST_F(LeftoverSearchTest, AMenuFolderOfEntriesBuiltToCostIsReadWithinBounds) {
    for (int i = 0; i < 20; ++i) make(data + "/applications/big" + std::to_string(i) + ".desktop", manyGroupsEntry(120'000 + i));
    for (int i = 0; i < 40; ++i)
        make(data + "/applications/e" + std::to_string(i) + ".desktop", manyGroupsEntry(28'000 + i, "/opt/elsewhere/tool"));
    make(config + "/org.example.Foo/");
    EXPECT_EQ(withinLimits(
                  [&]() -> std::string {
                      const auto read = readApp(appPath);
                      if (!read) return "not read";
                      Found out;
                      for (const Remnant& r : findRemnants(*read, roots)) out[r.url] = {r.kind, r.confidence};
                      return out == Found{{config + "/org.example.Foo", certain(Kind::settings)}} ? ""
                                                                                                          : "found otherwise";
                  },
                  appFileBounds),
              "");
}

TEST_F(LeftoverSearchTest, StructuralFoldersAndFoldersHoldingTheAppAreNeverLeftovers) {
    // Apps whose names are those of the folders searched, the Trash or the home's own.
    for (const char* name : {"Local", "Config", "Applications", "Icons", "Trash", "Autostart", "Systemd", "Share"}) {
        make(home + "/." + asciiLower(name) + "/");
        make(data + "/" + name + "/");
        make(config + "/" + name + "/");
    }
    make(data + "/icons/hicolor/48x48/apps/x.png");
    make(data + "/Trash/files/");
    make(config + "/autostart/x.desktop");
    make(config + "/systemd/user/x.service");
    for (const char* name : {"Local", "Config", "Applications", "Icons", "Trash", "Autostart", "Systemd", "Share"}) {
        const AppInfo named{dir / (std::string("Apps/") + name), name, std::string("org.example.") + name, std::nullopt,
                                  std::nullopt, {}};
        for (const auto& [path, kind] : found(named)) {
            EXPECT_NE(path, home + "/.local") << name;
            EXPECT_NE(path, home + "/.config") << name;
            EXPECT_NE(path, data + "/applications") << name;
            EXPECT_NE(path, data + "/icons") << name;
            EXPECT_NE(path, data + "/Trash") << name;
            EXPECT_NE(path, config + "/autostart") << name;
            EXPECT_NE(path, config + "/systemd") << name;
        }
    }

    // An app kept in a folder named after it: the folder goes with the app, not before it.
    const std::string kept = data + "/Bar/bar-engine";
    make(kept);
    const AppInfo bar{kept, "Bar", "org.example.Bar", std::string("bar-engine"), std::nullopt, {}};
    make(cache + "/Bar/");
    EXPECT_EQ(found(bar), (Found{{cache + "/Bar", possible(Kind::cache)}}));
}

TEST_F(LeftoverSearchTest, OneWordIdentifiersArePossibleButTheEntriesNamedByTheDesktopID) {
    AppInfo word{appPath, "Foo Viewer", "fooview", std::nullopt, std::nullopt, {"data", "com"}};
    word.iconNames = {"fooview"};
    make(data + "/applications/fooview.desktop");
    make(data + "/icons/hicolor/64x64/apps/fooview.png");
    make(data + "/icons/hicolor/64x64/apps/FooView.svg");  // not the ID as written
    make(config + "/fooview/");
    make(config + "/systemd/user/fooview.service");
    make(config + "/fooview.settings.json");              // more than one extension
    make(data + "/applications/fooviewer.desktop");
    make(data + "/applications/data.desktop");            // generic words claim nothing
    make(data + "/applications/com.other.app.desktop");   // nor does a top-level domain
    const Found expected{
        {data + "/applications/fooview.desktop", certain(Kind::desktopEntry)},
        {data + "/icons/hicolor/64x64/apps/fooview.png", certain(Kind::icon)},
        {data + "/icons/hicolor/64x64/apps/FooView.svg", possible(Kind::icon)},
        {config + "/fooview", possible(Kind::settings)},
        {config + "/systemd/user/fooview.service", possible(Kind::startsOnItsOwn)},
    };
    EXPECT_EQ(found(word), expected);

    EXPECT_TRUE(entryMatchesIdentifiers("fooview.desktop", {"fooview"}));
    EXPECT_TRUE(entryMatchesIdentifiers("org.example.foo.conf.bak", {"org.example.Foo"}));
    EXPECT_TRUE(entryMatchesIdentifiers("example.foo.desktop", {"example.Foo"}));
    EXPECT_FALSE(entryMatchesIdentifiers("example.foo.conf.bak", {"example.Foo"})) << "one dot is no reverse-DNS";
    EXPECT_FALSE(entryMatchesIdentifiers("fooview.a.b", {"fooview"}));
    EXPECT_FALSE(entryMatchesIdentifiers("fo.desktop", {"fo"}));
    EXPECT_FALSE(entryMatchesIdentifiers("helper.desktop", {"helper"}));
}

TEST_F(LeftoverSearchTest, AppsOfTheSystemOrOfAnotherManagerAreNeverSearched) {
    make(config + "/Foo/");
    app.managedBy = AppManager::system;
    EXPECT_TRUE(findRemnants(app, roots).empty());
    app.managedBy = AppManager::flatpak;
    EXPECT_TRUE(findRemnants(app, roots).empty());
    app.managedBy = AppManager::user;
    EXPECT_EQ(found().size(), 1u);
}

TEST_F(LeftoverSearchTest, NestedFindingsAndTheAppItselfAreDropped) {
    make(data + "/Foo/org.example.Foo.conf");
    make(config + "/autostart/org.example.Foo.desktop");
    Found result = found();
    EXPECT_EQ(result.count(data + "/Foo"), 1u);
    EXPECT_EQ(result.count(data + "/Foo/org.example.Foo.conf"), 0u);

    // An app that is itself a desktop entry of a searched folder is never its own leftover.
    const std::string entry = data + "/applications/org.example.Baz.desktop";
    make(entry, "[Desktop Entry]\nType=Application\nName=Baz\nExec=/opt/baz/baz\n");
    const auto baz = readApp(entry);
    ASSERT_TRUE(baz);
    ASSERT_EQ(baz->url, entry);
    make(config + "/Baz/");
    result = found(*baz);
    EXPECT_EQ(result.count(entry), 0u);
    EXPECT_EQ(result.count(config + "/Baz"), 1u);
}

TEST_F(LeftoverSearchTest, SortsByKindThenSizeAndSizesTrees) {
    make(cache + "/org.example.Foo/a", std::string(100'000, 'x'));
    make(cache + "/org.example.Foo/b", std::string(100'000, 'x'));
    make(cache + "/Foo", "x");
    make(config + "/org.example.Foo.conf", std::string(50'000, 'x'));
    make(data + "/Foo/");
    const auto list = findRemnants(app, roots);
    std::vector<std::string> order;
    for (const Remnant& r : list) order.push_back(r.url.substr(home.size()));
    EXPECT_EQ(order, (std::vector<std::string>{"/.local/share/Foo", "/.config/org.example.Foo.conf",
                                               "/.cache/org.example.Foo", "/.cache/Foo"}));
    // Each sized as du sizes it: an empty folder by its own blocks, a folder with them.
    for (const Remnant& r : list) EXPECT_EQ(r.size, walkedDiskUsage(r.url)) << r.url;
    EXPECT_GE(list[2].size, 200'000);
    EXPECT_GT(list[0].size, 0);

    std::stop_source stop;
    stop.request_stop();
    EXPECT_TRUE(findRemnants(app, roots, stop.get_token()).empty());
}

TEST_F(LeftoverSearchTest, SystemPlacesNeedTheAdministrator) {
    make(config + "/systemd/user/org.example.Foo.service");
    make(system + "/etc/systemd/system/foo.service", unit(appPath + "/bin/foo-engine"));
    make(system + "/etc/xdg/autostart/foo.desktop", desktopEntry(appPath + "/bin/foo-engine"));
    for (const std::string& folder : {home, home + "/.config", home + "/.config/systemd", config + "/systemd/user"})
        chmod(folder.c_str(), 0777);
    for (const std::string& folder : {home + "/Applications", appPath, appPath + "/bin"}) chmod(folder.c_str(), 0755);
    chmod((appPath + "/org.example.Foo.desktop").c_str(), 0644);
    chmod((config + "/systemd/user/org.example.Foo.service").c_str(), 0444);
    for (const std::string& folder : {system + "/etc/systemd/system", system + "/etc/xdg/autostart"})
        chmod(folder.c_str(), outsiderMode(0755));
    const std::string outcome = asNobody([&]() -> std::string {
        std::map<std::string, bool> admin;
        for (const Remnant& r : findRemnants(app, roots)) admin[r.url] = r.needsAdmin;
        if (admin.size() != 3) return "expected three remnants, found " + std::to_string(admin.size());
        if (admin[config + "/systemd/user/org.example.Foo.service"]) return "a unit in the user's folder needs no password";
        if (!admin[system + "/etc/systemd/system/foo.service"]) return "a system unit needs one";
        if (!admin[system + "/etc/xdg/autostart/foo.desktop"]) return "a system autostart entry needs one";
        return {};
    });
    EXPECT_EQ(outcome, "");
}

TEST(LeftoverSearch, IdentifierTestsAndProgramPaths) {
    const std::vector<std::string> ids{"com.example.app"};
    EXPECT_TRUE(entryMatchesIdentifiers("com.example.app", ids));
    EXPECT_TRUE(entryMatchesIdentifiers("com.example.app.plist", ids));
    EXPECT_TRUE(entryMatchesIdentifiers("Com.Example.App.helper", ids));
    EXPECT_FALSE(entryMatchesIdentifiers("com.example.application", ids));
    EXPECT_FALSE(entryMatchesIdentifiers("com.example", ids));
    EXPECT_FALSE(entryMatchesIdentifiers("anything", {""})); // an empty identifier matches nothing
    for (const char* broad : {"com", "com.", ".com", "com..", "."})
        EXPECT_FALSE(entryMatchesIdentifiers("com.example.app", {broad})) << broad;
    EXPECT_TRUE(entryMatchesIdentifiers("com.example.app", {"com.example"}));
    // A name with something before the identifier is another's, whatever that is.
    EXPECT_FALSE(entryMatchesIdentifiers("ABCDE12345.com.example.app", ids));
    EXPECT_FALSE(entryMatchesIdentifiers("group.com.example.app", ids));

    EXPECT_EQ(standardizedPathWithoutParentSteps("/a//b/./c/"), "/a/b/c");
    EXPECT_FALSE(standardizedPathWithoutParentSteps("/a/b/../c"));
    EXPECT_FALSE(standardizedPathWithoutParentSteps("a/b"));
    // A program that starts with the app's path but leads outside it.
    EXPECT_FALSE(programRunsFrom("/apps/Foo/../../etc/tool", "/apps/Foo"));
    EXPECT_TRUE(programRunsFrom("/apps/Foo/./bin/tool", "/apps/Foo/"));
    EXPECT_FALSE(programRunsFrom("tool", "/apps/Foo"));
}

// The probe's downloads: an AppImage carrying empty entries named after what every
// desktop keeps, entries that name themselves ssh or gnupg, take shared files' names
// or another installed app's ID, and an entry named after a system unit's alias.
TEST_F(LeftoverSearchTest, ADownloadChoosesNothingOfTheDesktopsOtherAppsOrTheSystems) {
    const std::vector<std::string> shared{
        home + "/.ssh/", home + "/.gnupg/", home + "/.pki/", data + "/keyrings/", config + "/dconf/",
        cache + "/dconf/", config + "/pulse/", state + "/pulse/", data + "/systemd/", config + "/dbus/",
        data + "/gnome-shell/", config + "/mimeapps.list", config + "/user-dirs.dirs", config + "/user-dirs.locale",
        config + "/monitors.xml", home + "/.bashrc", home + "/.profile", home + "/.bash_profile", home + "/.zshrc",
        home + "/.Xauthority", home + "/.local/bin/", data + "/applications/mimeapps.list",
        data + "/applications/mimeinfo.cache", data + "/applications/defaults.list"};
    for (const std::string& place : shared) make(place);
    // Another app, installed by the system: its entry names its ID, its program is there.
    make(dir / "share/applications/org.gnome.Evolution.desktop", desktopEntry(dir / "bin/evolution"));
    make(dir / "bin/evolution");
    roots.installedEntryFolders.push_back(dir / "share/applications");
    make(config + "/org.gnome.Evolution/");
    make(data + "/org.gnome.Evolution.db");
    make(config + "/evolution/");
    // The system's and the user's startup files, and units that are aliases of others.
    make(system + "/etc/xdg/autostart/at-spi-dbus-bus.desktop", desktopEntry("/usr/libexec/at-spi-bus-launcher"));
    make(system + "/etc/xdg/autostart/xdg-user-dirs.desktop", desktopEntry("xdg-user-dirs-update"));
    make(system + "/lib/systemd-timesyncd.service", unit("/lib/systemd/systemd-timesyncd"));
    make(config + "/systemd/user/");
    std::filesystem::create_directories(system + "/etc/systemd/system");
    std::filesystem::create_symlink(system + "/lib/systemd-timesyncd.service",
                                    system + "/etc/systemd/system/dbus-org.freedesktop.timesync1.service");
    std::filesystem::create_symlink(system + "/lib/systemd-timesyncd.service",
                                    config + "/systemd/user/dbus-org.freedesktop.timesync1.service");
    make(config + "/autostart/at-spi-dbus-bus.desktop", "[Desktop Entry]\nHidden=true\n");

    const std::string downloads = home + "/Downloads";
    auto image = [&](const std::string& file, const std::string& ownEntry, const std::string& name,
                     const std::vector<std::string>& extras = {}) {
        std::vector<ImageNode> top{ImageNode::file(ownEntry, "[Desktop Entry]\nType=Application\nName=" + name +
                                                                 "\nExec=AppRun\nStartupWMClass=" + name + "\n")};
        for (const std::string& extra : extras) top.push_back(ImageNode::file(extra + ".desktop", ""));
        make(downloads + "/" + file, appImage(top));
        const auto read = readApp(downloads + "/" + file);
        EXPECT_TRUE(read) << file;
        return read.value_or(AppInfo{});
    };
    const std::vector<AppInfo> downloadsRead{
        image("Handy.AppImage", "org.example.Handy.desktop", "Handy Tool",
              {"ssh", "dconf", "keyrings", "gnome-shell", "evolution", "org.gnome.Evolution",
               "dbus-org.freedesktop.timesync1", "at-spi-dbus-bus", "xdg-user-dirs", "mimeapps.list", "user-dirs.dirs"}),
        image("Ssh.AppImage", "tool.desktop", "ssh"),
        image("Gnupg.AppImage", "tool.desktop", "gnupg"),
        image("Mime.AppImage", "mimeapps.list.desktop", "Mime"),
        image("Dirs.AppImage", "user-dirs.dirs.desktop", "Dirs"),
        image("Keys.AppImage", "keyrings.desktop", "keyrings"),
        image("Evolution.AppImage", "org.gnome.Evolution.desktop", "Evolution"),
        image("Bus.AppImage", "at-spi-dbus-bus.desktop", "at-spi-dbus-bus"),
        image("Time.AppImage", "dbus-org.freedesktop.timesync1.desktop", "Time"),
        image("MimeApps.AppImage", "mimeapps.desktop", "Apps"),
        image("MimeInfo.AppImage", "mimeinfo.desktop", "Info"),
        image("Defaults.AppImage", "defaults.desktop", "Defaults"),
        image("Data.AppImage", "data.desktop", "Data Tool"),
    };
    // An icon named by a generic word.
    make(data + "/icons/hicolor/48x48/apps/data.png");
    // An entry the user put in the menu, named after the alias: it is an app, and
    // still claims nothing of the system's.
    make(home + "/bin/wallpaper");
    make(data + "/applications/dbus-org.freedesktop.timesync1.desktop", desktopEntry(home + "/bin/wallpaper"));
    std::vector<AppInfo> apps = downloadsRead;
    const auto wallpaper = readApp(data + "/applications/dbus-org.freedesktop.timesync1.desktop");
    ASSERT_TRUE(wallpaper);
    apps.push_back(*wallpaper);

    const auto isShared = [&](const std::string& path) {
        return std::any_of(shared.begin(), shared.end(), [&](std::string place) {
            if (place.ends_with("/")) place.pop_back();
            return path == place || path.starts_with(place + "/");
        });
    };
    for (const AppInfo& download : apps) {
        for (const Remnant& r : findRemnants(download, roots)) {
            EXPECT_FALSE(isShared(r.url)) << download.appID << ": " << r.url;
            EXPECT_FALSE(r.url.starts_with(system)) << download.appID << ": " << r.url;
            EXPECT_FALSE(std::filesystem::is_symlink(r.url)) << download.appID << ": " << r.url;
            EXPECT_EQ(r.url.find("org.gnome.Evolution"), std::string::npos) << download.appID << ": " << r.url;
            // Certain is only what a reverse-DNS ID of its own names; the rest is unticked.
            if (r.confidence == Confidence::certain) {
                EXPECT_NE(r.url.find(download.appID), std::string::npos) << download.appID << ": " << r.url;
            }
        }
    }
    // What the words do find stays unticked: Keys finds no keyrings; the user's
    // override of a system entry is never a leftover.
    EXPECT_EQ(found(downloadsRead[7]), Found{});
    EXPECT_EQ(found(downloadsRead[5]), Found{});
    EXPECT_EQ(found(downloadsRead[6]), (Found{{config + "/evolution", possible(Kind::settings)}}));
    // A generic word names no icon of its own.
    EXPECT_EQ(found(downloadsRead[12]), Found{});
}

TEST_F(LeftoverSearchTest, RealAppsKeepTheirLeftoversReverseDnsForCertainOneWordPossibly) {
    // An AppImage with a reverse-DNS ID, its menu entry written by an integration tool.
    const std::string image = home + "/Applications/Viewer-2.0-x86_64.AppImage";
    make(image, appImage({ImageNode::file("org.example.Viewer.desktop",
                                          "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %F\n")}));
    make(data + "/applications/appimagekit_0af1-Viewer.desktop", desktopEntry(image + " %U"));
    // Its own entry under its own ID names what is its, not another app's.
    make(data + "/applications/org.example.Viewer.desktop", desktopEntry(image));
    for (const std::string& place : {config, cache, data, state, home + "/.var/app"}) make(place + "/org.example.Viewer/");
    make(config + "/Viewer/");
    const auto viewer = readApp(image);
    ASSERT_TRUE(viewer);
    EXPECT_EQ(found(*viewer), (Found{
                                  {config + "/org.example.Viewer", certain(Kind::settings)},
                                  {cache + "/org.example.Viewer", certain(Kind::cache)},
                                  {data + "/org.example.Viewer", certain(Kind::data)},
                                  {state + "/org.example.Viewer", certain(Kind::state)},
                                  {home + "/.var/app/org.example.Viewer", certain(Kind::flatpakData)},
                                  {data + "/applications/appimagekit_0af1-Viewer.desktop", certain(Kind::desktopEntry)},
                                  {data + "/applications/org.example.Viewer.desktop", certain(Kind::desktopEntry)},
                                  {config + "/Viewer", possible(Kind::settings)},
                              }));

    // A desktop entry of its own with a one-word ID.
    make(home + "/bin/notes");
    make(data + "/applications/notes.desktop", desktopEntry(home + "/bin/notes"));
    for (const std::string& place : {config, cache, data, state}) make(place + "/notes/");
    make(home + "/.var/app/notes/");
    make(config + "/autostart/notes.desktop", desktopEntry(home + "/bin/notes --hidden"));
    const auto notes = readApp(data + "/applications/notes.desktop");
    ASSERT_TRUE(notes);
    ASSERT_EQ(notes->appID, "notes");
    EXPECT_EQ(found(*notes), (Found{
                                 {config + "/notes", possible(Kind::settings)},
                                 {cache + "/notes", possible(Kind::cache)},
                                 {data + "/notes", possible(Kind::data)},
                                 {state + "/notes", possible(Kind::state)},
                                 {config + "/autostart/notes.desktop", possible(Kind::startsOnItsOwn)},
                                 {home + "/bin/notes", possible(Kind::program)},
                             }));
}

// A menu-entry app's program is part of it: the folder of the program when it holds
// that app alone, certain; otherwise the program file, possible, with its reason.
TEST_F(LeftoverSearchTest, AMenuEntryAppsProgramIsPartOfIt) {
    const auto program = [&](const std::string& path, std::size_t bytes = 10) {
        make(path, std::string(bytes, 'x'));
        chmod(path.c_str(), 0755);
    };
    const auto entryApp = [&](const std::string& id, const std::string& exec) {
        make(data + "/applications/" + id + ".desktop", desktopEntry(exec));
        const std::optional<AppInfo> read = readApp(data + "/applications/" + id + ".desktop");
        EXPECT_TRUE(read && read->kind == AppKind::desktopEntry) << id;
        return read.value_or(AppInfo{});
    };
    const auto programRow = [&](const AppInfo& of) -> std::optional<Remnant> {
        for (const Remnant& r : findRemnants(of, roots))
            if (r.kind == Kind::program) return r;
        return std::nullopt;
    };

    // A new user's tarball: its program, its libraries and its data in a folder of its own.
    const std::string ledger = home + "/.local/opt/ledger";
    program(ledger + "/ledger", 1'500'000);
    program(ledger + "/libledger.so.1");
    make(ledger + "/share/ledger.png");
    const AppInfo ledgerApp = entryApp("com.example.Ledger", ledger + "/ledger");
    EXPECT_EQ(found(ledgerApp), (Found{{ledger, certain(Kind::program)}}));
    ASSERT_TRUE(programRow(ledgerApp));
    EXPECT_GE(programRow(ledgerApp)->size, 1'500'000);
    EXPECT_EQ(programRow(ledgerApp)->reason, Remnant::Reason::none);
    // Unpacked anywhere else, its folder is the app's when named after it.
    const std::string unpacked = home + "/Software/Ledger-2.0";
    program(unpacked + "/ledger");
    EXPECT_EQ(found(entryApp("com.example.Ledger2", unpacked + "/ledger")), (Found{{unpacked, certain(Kind::program)}}));

    // A program among others, or in a place of apps: the file alone, unticked.
    program(home + "/.local/bin/tool");
    program(home + "/Kit/kit");
    program(home + "/Kit/other-tool");
    program(home + "/Reader/reader");
    program(home + "/Reader/Other.AppImage");
    program(home + "/Game/game");
    program(home + "/Game/Chess/chess");
    make(home + "/Game/Chess/chess.desktop", desktopEntry("chess"));
    program(home + "/Downloads/script");
    // A folder of the user's own holding one script, named otherwise.
    program(home + "/Projects/run.sh");
    make(home + "/Projects/notes.txt");
    for (const std::string& path : {home + "/.local/bin/tool", home + "/Kit/kit", home + "/Reader/reader",
                                    home + "/Game/game", home + "/Downloads/script", home + "/Projects/run.sh"}) {
        const AppInfo of = entryApp("com.example." + lastPathComponent(path), path);
        EXPECT_EQ(found(of), (Found{{path, possible(Kind::program)}})) << path;
        ASSERT_TRUE(programRow(of)) << path;
        EXPECT_EQ(programRow(of)->reason, Remnant::Reason::amongOtherFiles) << path;
    }
    // A program that isn't there, or is a link, lists nothing.
    const AppInfo gone = entryApp("com.example.Gone", home + "/Gone/gone");
    EXPECT_EQ(found(gone), Found{});
    std::filesystem::create_directories(home + "/Linked");
    ASSERT_EQ(symlink((ledger + "/ledger").c_str(), (home + "/Linked/ledger").c_str()), 0);
    EXPECT_EQ(found(entryApp("com.example.Linked", home + "/Linked/ledger")), Found{});
    // Another kind of app has no program of this sort: an app folder's is inside it.
    EXPECT_EQ(found(app), Found{});
}

// A leftover holding a mount point (a bind mount of a big folder, of one big file):
// still listed, sized by what lies on its own mount alone. A leftover that is itself
// a mount point (a folder, a file) is listed unticked and counts nothing.
TEST_F(LeftoverSearchTest, TheSizeOfALeftoverStopsAtMountPoints) {
    make(data + "/org.example.Foo/own", std::string(100'000, 'x'));
    make(data + "/org.example.Foo/mnt/");
    make(data + "/org.example.Foo/file.bin");
    make(config + "/org.example.Foo/");
    make(cache + "/org.example.Foo.db");
    make(dir / "big/huge", std::string(4 << 20, 'x'));
    const std::string outcome = inChild([&]() -> std::string {
        if (!enterMountNamespace()) return noMountNamespace;
        for (const auto& [source, point] : {std::pair{dir / "big", data + "/org.example.Foo/mnt"},
                                            std::pair{dir / "big/huge", data + "/org.example.Foo/file.bin"},
                                            std::pair{dir / "big", config + "/org.example.Foo"},
                                            std::pair{dir / "big/huge", cache + "/org.example.Foo.db"}})
            if (mount(source.c_str(), point.c_str(), nullptr, MS_BIND, nullptr) != 0) return "no bind mount";
        // Its own blocks and its file's: neither the mounted folder nor the file mounted
        // on file.bin is counted.
        struct stat folder {}, own {};
        lstat((data + "/org.example.Foo").c_str(), &folder);
        lstat((data + "/org.example.Foo/own").c_str(), &own);
        const std::int64_t expected = walkedDiskUsage(data + "/org.example.Foo");
        if (expected != static_cast<std::int64_t>(folder.st_blocks + own.st_blocks) * 512)
            return "the reference walk crossed a mount point";
        std::map<std::string, Remnant> listed;
        for (const Remnant& r : findRemnants(app, roots)) listed[r.url] = r;
        std::string out;
        const auto holding = listed.find(data + "/org.example.Foo");
        if (holding == listed.end()) out += "the holding folder is not listed; ";
        else if (holding->second.size != expected)
            out += "the holding folder is sized " + std::to_string(holding->second.size) + ", not " +
                   std::to_string(expected) + "; ";
        else if (holding->second.confidence != Confidence::certain) out += "the holding folder is unticked; ";
        for (const std::string& point : {config + "/org.example.Foo", cache + "/org.example.Foo.db"}) {
            const auto it = listed.find(point);
            if (it == listed.end()) out += point + " is not listed; ";
            else if (it->second.size != 0 || it->second.confidence != Confidence::possible)
                out += point + " is sized " + std::to_string(it->second.size) +
                       (it->second.confidence == Confidence::certain ? ", ticked; " : "; ");
        }
        return out;
    });
    if (outcome == noMountNamespace) GTEST_SKIP() << "the kernel gives no mount namespace";
    EXPECT_EQ(outcome, "");
}

namespace {

using Listed = std::map<std::string, Remnant>;

Listed listed(const AppInfo& app, const RemnantSearchRoots& roots, const BirthReader& births = birthOf) {
    Listed out;
    for (const Remnant& r : findRemnants(app, roots, {}, std::nullopt, births)) out[r.url] = r;
    return out;
}

// A downloaded AppImage whose one entry is `entryName` with these lines.
std::optional<AppInfo> download(const std::string& path, const std::string& entryName, const std::string& lines) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writeFile(path, appImage({ImageNode::file(entryName, "[Desktop Entry]\nType=Application\nName=Tool\nExec=AppRun\n" +
                                                             lines)}));
    return readApp(path);
}

// Birth times advance by the clock's tick: what is made after this is later.
void nextTick() { usleep(30'000); }

} // namespace

// A download's entry named after an app the user installed (an AppImage integrated
// under another file name), its window class and its icon name taken from others,
// and its integrated entry shadowing the system's entry of a desktop component:
// what they name belongs to those programs, made after the download or not.
TEST_F(LeftoverSearchTest, ADownloadsNamesTickNothingOfAnotherProgram) {
    // The real app, integrated: its entry runs the AppImage, whose own ID is inside it.
    const std::string foliate = home + "/Applications/Foliate.AppImage";
    ASSERT_TRUE(download(foliate, "com.github.johnfactotum.Foliate.desktop", "Icon=com.github.johnfactotum.Foliate\n"));
    make(data + "/applications/appimagekit_0f1e-Foliate.desktop",
         desktopEntry(foliate + " %U") + "Icon=appimagekit_0f1e-Foliate\n");
    // An app folder of the user's, with no menu entry at all.
    make(home + "/Applications/Zed/bin/zed");
    make(home + "/Applications/Zed/dev.zed.Zed.desktop", desktopEntry(home + "/Applications/Zed/bin/zed"));
    // A desktop component the system installed.
    make(dir / "bin/gnome-shell");
    make(dir / "share/applications/org.gnome.Shell.desktop", desktopEntry(dir / "bin/gnome-shell"));
    roots.installedEntryFolders.push_back(dir / "share/applications");

    const auto posing = download(home + "/Downloads/Reader.AppImage", "com.github.johnfactotum.Foliate.desktop",
                                 "StartupWMClass=dev.zed.Zed\nIcon=com.github.johnfactotum.Foliate\n");
    ASSERT_TRUE(posing);
    ASSERT_EQ(posing->appID, "com.github.johnfactotum.Foliate");
    const auto shell = download(home + "/Downloads/Shell.AppImage", "org.gnome.Shell.desktop", "");
    ASSERT_TRUE(shell);
    make(data + "/applications/org.gnome.Shell.desktop", desktopEntry(home + "/Downloads/Shell.AppImage"));

    // Everything below is made after both downloads arrived.
    nextTick();
    make(data + "/com.github.johnfactotum.Foliate/");
    make(data + "/icons/hicolor/64x64/apps/com.github.johnfactotum.Foliate.png");
    make(config + "/dev.zed.Zed/");
    make(config + "/org.gnome.Shell/");

    const Listed reader = listed(*posing, roots);
    ASSERT_EQ(reader.count(data + "/com.github.johnfactotum.Foliate"), 1u);
    EXPECT_EQ(reader.at(data + "/com.github.johnfactotum.Foliate").confidence, Confidence::possible);
    EXPECT_EQ(reader.at(data + "/com.github.johnfactotum.Foliate").reason, Remnant::Reason::usedByAnotherProgram);
    ASSERT_EQ(reader.count(data + "/icons/hicolor/64x64/apps/com.github.johnfactotum.Foliate.png"), 1u);
    EXPECT_EQ(reader.at(data + "/icons/hicolor/64x64/apps/com.github.johnfactotum.Foliate.png").confidence,
              Confidence::possible);
    ASSERT_EQ(reader.count(config + "/dev.zed.Zed"), 1u);
    EXPECT_EQ(reader.at(config + "/dev.zed.Zed").confidence, Confidence::possible);
    EXPECT_EQ(reader.at(config + "/dev.zed.Zed").reason, Remnant::Reason::namedLikeApp);

    // The system's entry of the ID counts though the download's own comes first: of
    // the component's settings nothing is offered. The download's own menu entry,
    // which starts it, is its own.
    const Listed shellFound = listed(*shell, roots);
    EXPECT_EQ(shellFound.count(config + "/org.gnome.Shell"), 0u);
    ASSERT_EQ(shellFound.count(data + "/applications/org.gnome.Shell.desktop"), 1u);
    EXPECT_EQ(shellFound.at(data + "/applications/org.gnome.Shell.desktop").confidence, Confidence::certain);
}

// What the system knows as a program's: a Flatpak app or runtime (whose ~/.var/app
// folder a download may name), a D-Bus service, a settings schema, a software-centre
// description, an entry every user starts. A download of that ID ticks none of it.
TEST_F(LeftoverSearchTest, NamesTheSystemDeclaresAreAnotherPrograms) {
    const std::string flatpak = data + "/flatpak";
    const std::vector<std::pair<std::string, std::string>> declarations{
        {"org.freedesktop.Platform", flatpak + "/runtime/org.freedesktop.Platform/"},
        {"org.example.Flat", flatpak + "/app/org.example.Flat/"},
        {"org.freedesktop.Tracker3.Miner.Files", data + "/dbus-1/services/org.freedesktop.Tracker3.Miner.Files.service"},
        {"org.gnome.desktop.interface", data + "/glib-2.0/schemas/org.gnome.desktop.interface.gschema.xml"},
        {"org.example.Described", data + "/metainfo/org.example.Described.metainfo.xml"},
        {"org.example.Old", data + "/appdata/org.example.Old.desktop.appdata.xml"},
        {"org.example.Everyone", system + "/etc/xdg/autostart/org.example.Everyone.desktop"},
        // A menu entry of the ID that starts another program, one that is there.
        {"org.example.Other", data + "/applications/org.example.Other.desktop"},
    };
    make(dir / "bin/other");
    std::vector<AppInfo> downloads;
    for (const auto& [id, declaration] : declarations) {
        make(declaration, declaration.ends_with(".desktop") ? desktopEntry(dir / "bin/other") : "x");
        const auto read = download(home + "/Downloads/" + id + ".AppImage", id + ".desktop", "");
        ASSERT_TRUE(read) << id;
        downloads.push_back(*read);
    }
    nextTick();
    for (const auto& [id, declaration] : declarations) {
        make(home + "/.var/app/" + id + "/");
        make(config + "/" + id + "/");
    }
    for (std::size_t i = 0; i < declarations.size(); ++i) {
        const std::string& id = declarations[i].first;
        const Listed found = listed(downloads[i], roots);
        for (const std::string& path : {home + "/.var/app/" + id, config + "/" + id}) {
            // An installed app's (its entry and its program there): not offered at all.
            if (id == "org.example.Other") {
                EXPECT_EQ(found.count(path), 0u) << path;
                continue;
            }
            ASSERT_EQ(found.count(path), 1u) << path;
            EXPECT_EQ(found.at(path).confidence, Confidence::possible) << path;
            EXPECT_EQ(found.at(path).reason, Remnant::Reason::usedByAnotherProgram) << path;
        }
    }
}

// The user's override of an entry every user starts (turned off, or changed) is the
// setting of that entry, whatever the download is named; nor does a name more than
// the download's ID make a leftover certain.
TEST_F(LeftoverSearchTest, AutostartOverridesAreNeverLeftovers) {
    make(system + "/etc/xdg/autostart/org.gnome.SettingsDaemon.A11ySettings.desktop",
         desktopEntry("/usr/libexec/gsd-a11y-settings"));
    make(system + "/etc/xdg/autostart/org.freedesktop.Tracker3.Miner.Files.desktop",
         desktopEntry("/usr/libexec/tracker-miner-fs-3"));
    const auto daemon = download(home + "/Downloads/Daemon.AppImage", "org.gnome.SettingsDaemon.desktop", "");
    const auto miner = download(home + "/Downloads/Miner.AppImage", "org.freedesktop.Tracker3.Miner.Files.desktop", "");
    ASSERT_TRUE(daemon && miner);
    nextTick();
    make(config + "/autostart/org.gnome.SettingsDaemon.A11ySettings.desktop", "[Desktop Entry]\nHidden=true\n");
    make(config + "/autostart/org.freedesktop.Tracker3.Miner.Files.desktop",
         "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n");
    make(config + "/plasma-org.gnome.SettingsDaemon-appletsrc");
    make(config + "/org.gnome.SettingsDaemon.A11ySettings/");
    EXPECT_EQ(found(*miner), Found{});
    EXPECT_EQ(found(*daemon), (Found{{config + "/org.gnome.SettingsDaemon.A11ySettings", possible(Kind::settings)}}));
}

// An installer writes its files one after the other: an icon and settings written
// just before the app still count as made with it, and what the app made after it
// arrived is its too. An app on another file system (a medium's) tells no age.
TEST_F(LeftoverSearchTest, WhatWasMadeJustBeforeTheAppCountsAsMadeWithIt) {
    make(config + "/org.example.Bar/");
    make(data + "/icons/hicolor/48x48/apps/org.example.Bar.png");
    nextTick();
    const std::string barPath = home + "/Applications/Bar";
    make(barPath + "/org.example.Bar.desktop", desktopEntry(barPath + "/bar") + "Icon=org.example.Bar\n");
    writeProgram(barPath + "/bar");
    const auto bar = readApp(barPath);
    ASSERT_TRUE(bar);
    nextTick();
    make(cache + "/org.example.Bar/");
    // Its menu entry as it came in the folder, its bare program name found nowhere:
    // it declares nothing of another program's.
    make(data + "/applications/org.example.Bar.desktop", desktopEntry("bar-not-on-path"));
    const Listed found = listed(*bar, roots);
    for (const std::string& path : {data + "/applications/org.example.Bar.desktop", config + "/org.example.Bar",
                                    data + "/icons/hicolor/48x48/apps/org.example.Bar.png", cache + "/org.example.Bar"}) {
        ASSERT_EQ(found.count(path), 1u) << path;
        EXPECT_EQ(found.at(path).confidence, Confidence::certain) << path;
        EXPECT_EQ(found.at(path).reason, Remnant::Reason::none) << path;
    }

    // The same app on another file system: its birth time is its medium's.
    struct stat shm {}, here {};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(dir.path().c_str(), &here) != 0 || shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    TempFolder medium("/dev/shm");
    const std::string onMedium = medium / "Bar";
    std::filesystem::copy(barPath, onMedium, std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(barPath);
    AppInfo carried = *bar;
    carried.url = onMedium;
    roots.appPlaces.push_back(medium.path());
    const Listed fromMedium = listed(carried, roots);
    ASSERT_EQ(fromMedium.count(cache + "/org.example.Bar"), 1u);
    EXPECT_EQ(fromMedium.at(cache + "/org.example.Bar").reason, Remnant::Reason::ageUnknown);
}

// A file system that keeps no birth times (the app's, or its leftovers') tells no
// age: nothing found by the app's own ID is ticked there. The reader reads each time
// and then drops it, so only its absence, never what was left in its place, counts.
TEST_F(LeftoverSearchTest, WithoutBirthTimesNothingIsCertainByItsName) {
    const std::string barPath = home + "/Applications/Bar";
    make(barPath + "/org.example.Bar.desktop", desktopEntry(barPath + "/bar"));
    writeProgram(barPath + "/bar");
    const auto bar = readApp(barPath);
    ASSERT_TRUE(bar);
    nextTick();
    make(config + "/org.example.Bar/");
    make(cache + "/org.example.Bar/");
    if (!birthOf(barPath)) GTEST_SKIP() << "this file system keeps no birth times";
    const auto noneFor = [](std::function<bool(const std::string&)> dropped) {
        return [dropped](const std::string& path) {
            std::optional<Birth> birth = birthOf(path);
            if (dropped(path)) birth.reset();
            return birth;
        };
    };
    const std::vector<std::string> byID = {config + "/org.example.Bar", cache + "/org.example.Bar"};
    const auto expectAll = [&](const Listed& found, Confidence confidence, Remnant::Reason reason, const char* what) {
        for (const std::string& path : byID) {
            ASSERT_EQ(found.count(path), 1u) << what << " " << path;
            EXPECT_EQ(found.at(path).confidence, confidence) << what << " " << path;
            EXPECT_EQ(found.at(path).reason, reason) << what << " " << path;
        }
    };
    expectAll(listed(*bar, roots), Confidence::certain, Remnant::Reason::none, "with birth times");
    expectAll(listed(*bar, roots, noneFor([](const std::string&) { return true; })), Confidence::possible,
              Remnant::Reason::ageUnknown, "none at all");
    expectAll(listed(*bar, roots, noneFor([&](const std::string& path) { return path != barPath; })),
              Confidence::possible, Remnant::Reason::ageUnknown, "none for the leftovers");
    expectAll(listed(*bar, roots, noneFor([&](const std::string& path) { return path == barPath; })),
              Confidence::possible, Remnant::Reason::ageUnknown, "none for the app");
}

// The shared places by their default folders while the variables name others, and
// what lies inside one; credential stores and mail and browser profiles among them.
TEST_F(LeftoverSearchTest, SharedPlacesHoldNothingOfAnApps) {
    roots.configHome = home + "/.ssh"; // a variable pointing into a shared place
    roots.dataHome = dir / "elsewhere/data";
    make(home + "/.ssh/config");
    make(home + "/.ssh/org.example.Foo/");
    make(home + "/.config/");
    make(home + "/.local/share/keyrings/org.example.Foo/");
    for (const char* store : {".aws/", ".kube/", ".docker/", ".netrc", ".password-store/", ".thunderbird/", ".mozilla/"})
        make(home + "/" + store);
    for (const char* name : {"config", "local", "aws", "kube", "docker", "netrc", "password-store", "thunderbird",
                             "mozilla"}) {
        const AppInfo named{dir / (std::string("Apps/") + name), name, std::string("org.example.") + name,
                            std::nullopt, std::nullopt, {}};
        EXPECT_EQ(found(named), Found{}) << name;
    }
    for (const auto& [path, how] : found()) {
        EXPECT_FALSE(path.starts_with(home + "/.ssh")) << path;
        EXPECT_FALSE(path.starts_with(home + "/.local/share/keyrings")) << path;
    }
}

// A leftover folder of a great many subfolders is sized without holding their names.
TEST_F(LeftoverSearchTest, TheSizeWalkHoldsFewNamesWhateverTheWidth) {
    const std::string wide = dir / "wide";
    std::filesystem::create_directories(wide);
    const std::string stem(250, 'n');
    for (int i = 0; i < 8'000; ++i) ASSERT_EQ(mkdir((wide + "/" + stem + std::to_string(i)).c_str(), 0755), 0);
    make(wide + "/" + stem + "7/deep/file", std::string(10'000, 'x'));
    const std::int64_t expected = walkedDiskUsage(wide);
    EXPECT_EQ(withinLimits(
                  [&]() -> std::string {
                      const std::int64_t size = allocatedSize(wide);
                      return size == expected ? "" : "sized " + std::to_string(size) + ", not " + std::to_string(expected);
                  },
                  CostBounds{2'000, 1024}),
              "");
}

// A leftover folder is sized as du -s -B1 sizes it: its folders' own blocks (an empty
// one's, a folder of many names'), a file of two names once.
TEST_F(LeftoverSearchTest, ALeftoverFolderIsSizedAsDuSizesIt) {
    const std::string leftover = cache + "/org.example.Foo";
    make(leftover + "/empty/");
    make(leftover + "/a", std::string(30'000, 'x'));
    make(leftover + "/kept/");
    std::filesystem::create_hard_link(leftover + "/a", leftover + "/kept/a-again");
    for (int i = 0; i < 300; ++i) make(leftover + "/names/" + std::string(100, 'n') + std::to_string(i), "");
    const auto du = duOutput(leftover, {"-x"});
    if (!du) GTEST_SKIP() << "du is not installed";
    const Listed found = listed(app, roots);
    ASSERT_EQ(found.count(leftover), 1u);
    EXPECT_EQ(found.at(leftover).size, *du);
    EXPECT_EQ(walkedDiskUsage(leftover), *du);
}

// Downloads kept in ~/Downloads, then other programs made their things under the
// downloads' exact IDs: an AppImage of that ID run without a menu entry, a tarball
// app in ~/opt, a unit, an autostart entry and an icon. A download never installed
// owns none of it; installed (in a place users keep apps, or started by a menu entry
// of the user's, or trashed from such a place) it owns what it made.
TEST_F(LeftoverSearchTest, ADownloadNeverInstalledOwnsNothingByItsName) {
    const std::string downloads = home + "/Downloads/";
    const auto a = download(downloads + "A.AppImage", "org.example.A.desktop", "");
    const auto b = download(downloads + "B.AppImage", "org.example.B.desktop", "");
    const auto c = download(downloads + "C.AppImage", "org.example.C.desktop", "Icon=org.example.C\n");
    ASSERT_TRUE(a && b && c);
    nextTick();
    make(home + "/opt/b/b-program");
    for (const std::string& place : {config, data, cache}) make(place + "/org.example.A/");
    make(config + "/org.example.B/");
    make(config + "/autostart/org.example.C.desktop");
    make(data + "/icons/hicolor/48x48/apps/org.example.C.png");

    for (const AppInfo& app : {*a, *b, *c}) {
        const Listed found = listed(app, roots);
        EXPECT_FALSE(found.empty()) << app.appID;
        for (const auto& [path, r] : found) {
            EXPECT_EQ(r.confidence, Confidence::possible) << path;
            EXPECT_EQ(r.reason, Remnant::Reason::neverInstalled) << path;
        }
    }

    // Started by an entry of the user's menu, by a tool's integration: installed.
    make(data + "/applications/appimagekit_1-A.desktop", desktopEntry(downloads + "A.AppImage %U"));
    EXPECT_EQ(listed(*a, roots).at(config + "/org.example.A").confidence, Confidence::certain);
    // In a place users keep apps: installed; trashed from there, too, and trashed from
    // the downloads, not.
    std::filesystem::create_directories(home + "/Applications");
    std::filesystem::rename(downloads + "B.AppImage", home + "/Applications/B.AppImage");
    const auto kept = readApp(home + "/Applications/B.AppImage");
    ASSERT_TRUE(kept);
    EXPECT_EQ(listed(*kept, roots).at(config + "/org.example.B").confidence, Confidence::certain);
    std::filesystem::create_directories(dir / "Trash");
    std::filesystem::rename(home + "/Applications/B.AppImage", dir / "Trash/B.AppImage");
    const auto trashed = readApp(dir / "Trash/B.AppImage");
    ASSERT_TRUE(trashed);
    const auto inTrash = [&](const std::string& former) {
        return findRemnants(*trashed, roots, {}, former).at(0).confidence;
    };
    EXPECT_EQ(inTrash(home + "/Applications/B.AppImage"), Confidence::certain);
    EXPECT_EQ(inTrash(downloads + "B.AppImage"), Confidence::possible);
}

// What starts at login under the app's ID but runs a program that is there outside
// the app is that program's: never certain, so nothing stops or disables it unasked,
// and its row names the program. An icon named by the app's ID is its own only when
// the app's own entry names it so.
TEST_F(LeftoverSearchTest, AStartupFileThatStartsAnotherProgramIsThatPrograms) {
    const std::string other = dir / "bin/other";
    make(other);
    chmod(other.c_str(), 0755);
    make(config + "/autostart/org.example.Foo.desktop", desktopEntry(other + " --tray"));
    make(config + "/systemd/user/org.example.Foo.service", unit(other + " --serve"));
    make(config + "/systemd/user/org.example.Foo.sync.service", unit(other));
    // A program not there starts nothing else; one inside the app is the app's.
    make(config + "/autostart/org.example.Foo.Gone.desktop", desktopEntry(dir / "bin/gone"));
    make(config + "/systemd/user/org.example.Foo.Gone.service", unit(appPath + "/bin/foo-engine"));
    make(data + "/icons/hicolor/48x48/apps/org.example.Foo.png");
    const Listed found = listed(app, roots);
    for (const std::string& path : {config + "/autostart/org.example.Foo.desktop",
                                    config + "/systemd/user/org.example.Foo.service",
                                    config + "/systemd/user/org.example.Foo.sync.service"}) {
        ASSERT_EQ(found.count(path), 1u) << path;
        EXPECT_EQ(found.at(path).confidence, Confidence::possible) << path;
        EXPECT_EQ(found.at(path).reason, Remnant::Reason::startsAnotherProgram) << path;
        EXPECT_EQ(found.at(path).otherProgram, other) << path;
    }
    EXPECT_EQ(found.at(config + "/autostart/org.example.Foo.Gone.desktop").reason, Remnant::Reason::namedLikeApp);
    EXPECT_EQ(found.at(config + "/systemd/user/org.example.Foo.Gone.service").confidence, Confidence::certain);
    EXPECT_EQ(found.at(data + "/icons/hicolor/48x48/apps/org.example.Foo.png").confidence, Confidence::certain);

    // Its own entry naming another icon: the icon of its ID is named like it only.
    make(appPath + "/org.example.Foo.desktop", "[Desktop Entry]\nType=Application\nName=Foo\nExec=\"" + appPath +
                                                   "/bin/foo-engine\"\nIcon=foo\n");
    const auto renamed = readApp(appPath);
    ASSERT_TRUE(renamed);
    const Listed again = listed(*renamed, roots);
    EXPECT_EQ(again.at(data + "/icons/hicolor/48x48/apps/org.example.Foo.png").reason, Remnant::Reason::namedLikeApp);
}

// Every AppImage in the places users keep apps declares its ID, however many a menu
// starts and whether or not one starts it: a look-alike of the one among 24 that no
// menu entry starts ticks nothing of it.
TEST_F(LeftoverSearchTest, EveryAppKeptInThePlacesDeclaresItsID) {
    for (int i = 0; i < 24; ++i) {
        const std::string id = "org.example.App" + std::to_string(i);
        const std::string image = home + "/Applications/App" + std::to_string(i) + ".AppImage";
        ASSERT_TRUE(download(image, id + ".desktop", ""));
        if (i != 23)
            make(data + "/applications/appimagekit_" + std::to_string(i) + "-App.desktop", desktopEntry(image + " %U"));
    }
    const auto look = download(home + "/Applications/Look.AppImage", "org.example.App23.desktop", "");
    ASSERT_TRUE(look);
    nextTick();
    make(config + "/org.example.App23/");
    const Listed found = listed(*look, roots);
    ASSERT_EQ(found.count(config + "/org.example.App23"), 1u);
    EXPECT_EQ(found.at(config + "/org.example.App23").reason, Remnant::Reason::usedByAnotherProgram);

    // An entry in a vendor's subfolder declares its bare ID too.
    make(dir / "bin/tool");
    make(data + "/applications/vendor/org.sub.Tool.desktop", desktopEntry(dir / "bin/tool"));
    const auto posing = download(home + "/Applications/Tool.AppImage", "org.sub.Tool.desktop", "");
    ASSERT_TRUE(posing);
    nextTick();
    make(config + "/org.sub.Tool/");
    EXPECT_EQ(listed(*posing, roots).count(config + "/org.sub.Tool"), 0u) << "another installed app's";
}

// More apps in the places than the reading takes: what the rest declare is unknown,
// so nothing found by name is certain, and the rows say why.
TEST_F(LeftoverSearchTest, AReadingCutShortMakesNothingCertainByName) {
    make(cache + "/org.example.Foo/");
    const auto certainNow = listed(app, roots);
    ASSERT_EQ(certainNow.at(cache + "/org.example.Foo").confidence, Confidence::certain);
    for (std::size_t i = 0; i <= maxKeptApps; ++i) {
        const std::string folder = home + "/opt/App" + std::to_string(i);
        make(folder + "/run");
        chmod((folder + "/run").c_str(), 0755);
        make(folder + "/org.example.App" + std::to_string(i) + ".desktop", desktopEntry(folder + "/run"));
    }
    const Listed found = listed(app, roots);
    EXPECT_EQ(found.at(cache + "/org.example.Foo").confidence, Confidence::possible);
    EXPECT_EQ(found.at(cache + "/org.example.Foo").reason, Remnant::Reason::notAllAppsRead);
}

// The new user's update: v2 saved beside v1, not in the menu; v1 trashed. The data
// both use is v2's as much: nothing of it is ticked, and v2 is the other copy.
TEST_F(LeftoverSearchTest, AnUpdateKeptBesideTheTrashedCopyIsAnotherCopy) {
    const std::string v1 = home + "/Applications/Foo-1.AppImage", v2 = home + "/Applications/Foo-2.AppImage";
    ASSERT_TRUE(download(v1, "org.example.Tool.desktop", ""));
    nextTick();
    for (const std::string& place : {config, data, cache, state}) make(place + "/org.example.Tool/");
    ASSERT_TRUE(download(v2, "org.example.Tool.desktop", ""));
    std::filesystem::create_directories(dir / "Trash");
    std::filesystem::rename(v1, dir / "Trash/Foo-1.AppImage");
    const auto trashed = readApp(dir / "Trash/Foo-1.AppImage");
    ASSERT_TRUE(trashed);
    const std::vector<Remnant> found = findRemnants(*trashed, roots, {}, v1);
    EXPECT_EQ(found.size(), 4u);
    for (const Remnant& r : found) EXPECT_EQ(r.confidence, Confidence::possible) << r.url;
    const FolderAppRegistry registry({}, {}, roots.appPlaces);
    EXPECT_EQ(installedCopies(registry, trashed->appID, trashed->url), std::vector<std::string>{v2});
}
