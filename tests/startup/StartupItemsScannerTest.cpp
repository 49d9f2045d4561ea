/*
 * Checks the startup-item scanner against a temporary tree of autostart folders, unit folders and
 * a flatpak applications folder, with systemctl's replies taken from a ScriptedRunner. The fixture
 * lays out the folders and environment in SetUp. Each test writes entries, unit files and links,
 * records the command lines and replies the runner should give, then scans and checks the items
 * keyed by label. The cases cover XDG autostart precedence, unit states from systemctl, masks,
 * scans without systemctl, naming from owning apps and descriptions, and the cost bounds on large
 * or crafted files.
 */
#include "startup/StartupItemsScanner.h"
#include "startup/ServiceUnits.h"

#include "apps/AppKinds.h"
#include "ScriptedRunner.h"
#include "StartupTestSupport.h"
#include "common/AppImageFixture.h"
#include "common/ResourceLimits.h"

#include <gtest/gtest.h>

#include <map>
#include <unistd.h>

using namespace plenwick;
using namespace plenwick::test;

using Kind = StartupItem::Kind;
using Reach = StartupItem::Reach;
using Section = StartupItem::Section;

namespace {

// A home folder, the system-wide folders and the system's units, all in a temporary
// folder; systemctl answers from recordings.
class StartupItemsScannerTest : public ::testing::Test {
protected:
    // Folder lists are written in the order the tests rely on for precedence: for a name found in
    // two folders, the earlier folder's file is the one expected in the item.
    void SetUp() override {
        folders.userAutostart = dir / "home/.config/autostart";
        folders.systemAutostart = {dir / "etc/xdg/autostart", dir / "usr/xdg/autostart"};
        // Only the home folder's units get Reach::yours; the two other user folders hold units
        // every user gets, which the tests expect in Section::forAllUsers.
        folders.userUnits = {{dir / "home/.config/systemd/user", Reach::yours},
                             {dir / "etc/systemd/user", Reach::everyUser},
                             {dir / "lib/systemd/user", Reach::everyUser}};
        folders.systemUnits = {{dir / "etc/systemd/system", Reach::system},
                               {dir / "lib/systemd/system", Reach::system}};
        folders.flatpakApplications = {dir / "flatpak"};
        environment.runner = &runner;
        environment.searchPath = dir / "bin";
        environment.home = dir / "home";
        // A plain string prefix test, so any program path beginning with dir/Apps/Sync maps to the
        // one Cloud Sync app, e.g. dir/Apps/Sync/bin/sync in the unit tests.
        environment.appContaining = [this](const std::string& program) -> std::optional<OwningApp> {
            if (program.rfind(dir / "Apps/Sync", 0) == 0) return OwningApp{dir / "Apps/Sync", "Cloud Sync", "cloud-sync"};
            return std::nullopt;
        };
        // Written with a shebang and made executable so that entries and units naming the bare
        // word "present" resolve through searchPath and are not marked programMissing.
        writeAt(dir / "bin/present", "#!/bin/sh\n");
        chmod((dir / "bin/present").c_str(), 0755);
    }
    // Keys each scanned item by its label, "?" when it has none. A failed emplace means two items
    // shared a label, so every test using this also checks that nothing is listed twice.
    std::map<std::string, StartupItem> scanByLabel() {
        std::map<std::string, StartupItem> byLabel;
        for (StartupItem& item : StartupItemsScanner::scan(folders, environment)) {
            const std::string label = item.label.value_or("?");
            EXPECT_TRUE(byLabel.emplace(label, std::move(item)).second) << "listed twice: " << label;
        }
        return byLabel;
    }

    TempFolder dir;
    StartupItemsScanner::Folders folders;
    StartupItemsScanner::Environment environment;
    // A command with no recorded answer is treated by the tests like a machine without systemctl:
    // units then keep an unknown state.
    ScriptedRunner runner;
};

} // namespace

// Thirteen files go in, eight items are expected: Link entries, the .txt file, the groupless file
// and the system entry that hides itself yield nothing, and a user file of the same name replaces
// a system one.
TEST_F(StartupItemsScannerTest, AutostartEntriesByTheXdgRules) {
    const std::string user = folders.userAutostart;
    writeAt(user + "/helper.desktop", entryText("Plenwick Helper", "present --quiet %U"));
    writeAt(user + "/off.desktop", entryText("Off", "present", "X-GNOME-Autostart-enabled=false\n"));
    writeAt(user + "/gone.desktop", entryText("Gone", "/nowhere/gone"));
    // TryExec names a program that is not installed, which the test expects to mark the item
    // programMissing even though Exec would resolve.
    writeAt(user + "/tried.desktop", entryText("Tried", "present", "TryExec=not-installed\n"));
    writeAt(user + "/link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.org\n");
    writeAt(user + "/notes.txt", entryText("Text", "present"));
    writeAt(user + "/broken.desktop", "no group at all\n");
    // System-wide: one the user replaced, one the user turned off, one that turns itself off.
    writeAt(folders.systemAutostart[0] + "/replaced.desktop", entryText("Vendor's", "present"));
    writeAt(user + "/replaced.desktop", entryText("Mine", "present"));
    writeAt(folders.systemAutostart[0] + "/hidden-by-user.desktop", entryText("Tracker", "present"));
    // A user file holding only Hidden=true over a system entry keeps the system entry listed, with
    // the system file's url, turned off and switchable back on.
    writeAt(user + "/hidden-by-user.desktop", "[Desktop Entry]\nHidden=true\n");
    writeAt(folders.systemAutostart[0] + "/vendor-off.desktop", entryText("Vendor off", "present", "Hidden=true\n"));
    writeAt(folders.systemAutostart[0] + "/first.desktop", entryText("First", "present"));
    writeAt(folders.systemAutostart[1] + "/first.desktop", entryText("Second", "present"));
    // No Name and an X-Flatpak id: appURL is expected to come from the matching file in
    // flatpakApplications, and the name from the entry's file name without its extension.
    writeAt(folders.systemAutostart[1] + "/flat.desktop", entryText("", "/usr/bin/flatpak run org.x.Y", "X-Flatpak=org.x.Y\n"));
    writeAt(dir / "flatpak/org.x.Y.desktop", entryText("Why", "y"));

    auto items = scanByLabel();
    // helper, off, gone, tried, replaced, hidden-by-user, first and flat.
    EXPECT_EQ(items.size(), 8u);
    const StartupItem& helper = items.at("helper.desktop");
    EXPECT_EQ(helper.section(), Section::openAtLogin);
    EXPECT_EQ(helper.name, "Plenwick Helper");
    EXPECT_EQ(helper.url, user + "/helper.desktop");
    EXPECT_EQ(helper.programPath, "present");
    EXPECT_EQ(helper.isDisabled, false);
    EXPECT_EQ(helper.isLoaded, std::nullopt);
    EXPECT_FALSE(helper.programMissing) << "found on the search path";
    EXPECT_TRUE(helper.canToggle());
    EXPECT_EQ(items.at("off.desktop").isDisabled, true);
    EXPECT_TRUE(items.at("gone.desktop").programMissing);
    EXPECT_TRUE(items.at("tried.desktop").programMissing) << "the session skips it";
    EXPECT_FALSE(items.count("link.desktop")) << "a Link entry starts nothing";

    EXPECT_EQ(items.at("replaced.desktop").name, "Mine");
    EXPECT_EQ(items.at("replaced.desktop").section(), Section::openAtLogin);
    const StartupItem& hidden = items.at("hidden-by-user.desktop");
    EXPECT_EQ(hidden.section(), Section::forAllUsers);
    EXPECT_EQ(hidden.url, folders.systemAutostart[0] + "/hidden-by-user.desktop");
    EXPECT_EQ(hidden.isDisabled, true);
    EXPECT_TRUE(hidden.canToggle());
    EXPECT_FALSE(items.count("vendor-off.desktop")) << "it starts for nobody";
    EXPECT_EQ(items.at("first.desktop").name, "First") << "an earlier folder wins";
    EXPECT_EQ(items.at("flat.desktop").appURL, dir / "flatpak/org.x.Y.desktop");
    EXPECT_EQ(items.at("flat.desktop").name, "flat") << "no Name: the file's";
    // Autostart entries alone must not make the scanner run any command.
    EXPECT_TRUE(runner.calls.empty()) << "no unit to ask about";
}

// Expected labels leave out six files: the static unit, shared.service (systemctl calls it
// static), the /dev/null mask, the alias link, the empty file and the template with neither
// default instance nor enabled link.
TEST_F(StartupItemsScannerTest, UnitsWithTheirStatesFromSystemctl) {
    const std::string mine = folders.userUnits[0].path;
    writeAt(mine + "/sync.service", unitText(dir / "Apps/Sync/bin/sync", true, "Restart=always\n"));
    writeAt(mine + "/notes.service", unitText("present", true));
    // The unit written with false is expected absent from the list and is not named in any
    // recorded systemctl command.
    writeAt(mine + "/static.service", unitText("present", false));
    writeAt(folders.userUnits[1].path + "/shared.service", unitText("/nowhere/shared"));
    // Hidden by /etc's: etc's definition names /nowhere/shared, but systemctl reports shared as
    // static, so no item results.
    writeAt(folders.userUnits[2].path + "/shared.service", unitText("present")); // hidden by /etc's
    writeAt(folders.userUnits[2].path + "/vendor.service", unitText("present"));
    const std::string etc = folders.systemUnits[0].path, lib = folders.systemUnits[1].path;
    writeAt(lib + "/sshd.service", unitText("present"));
    writeAt(lib + "/masked.service", unitText("present"));
    std::filesystem::create_directories(etc);
    symlink("/dev/null", (etc + "/masked.service").c_str());
    symlink((lib + "/sshd.service").c_str(), (etc + "/ssh-alias.service").c_str());
    writeAt(lib + "/empty.service", "");
    // A template with DefaultInstance=tty1 plus a wants link for tty3 is expected to give two
    // items, one per instance.
    writeAt(lib + "/getty@.service", unitText("/sbin/agetty", true, "") + "DefaultInstance=tty1\n");
    std::filesystem::create_directories(etc + "/getty.target.wants");
    symlink((lib + "/getty@.service").c_str(), (etc + "/getty.target.wants/getty@tty3.service").c_str());
    writeAt(lib + "/worker@.service", unitText("present")); // no default, nothing enabled

    // Recorded command lines must match exactly, including the order of units, which runs folder
    // by folder in the order the folders are listed.
    runner.succeed("/bin/systemctl --user" + listFiles + "notes.service sync.service shared.service vendor.service",
                   "notes.service disabled enabled\nsync.service enabled enabled\nshared.service static -\n"
                   "vendor.service enabled enabled\n");
    runner.succeed("/bin/systemctl --user" + listUnits + "notes.service sync.service shared.service vendor.service",
                   "sync.service loaded active running Sync\n");
    runner.succeed("/bin/systemctl" + listFiles + "sshd.service getty@.service",
                   "getty@.service indirect enabled\nsshd.service enabled enabled\nworker@.service disabled enabled\n");
    // Exit status 1 from list-units for the system scope: system units keep isLoaded unknown,
    // while their enabled state still comes from list-unit-files.
    runner.answer("/bin/systemctl" + listUnits + "sshd.service getty@tty3.service getty@tty1.service",
                  {1, {}, "System has not been booted with systemd as init system (PID 1). Can't operate.\n"});

    auto items = scanByLabel();
    std::vector<std::string> labels;
    for (const auto& [label, item] : items) labels.push_back(label);
    EXPECT_EQ(labels, (std::vector<std::string>{"getty@tty1.service", "getty@tty3.service", "notes.service",
                                                 "sshd.service", "sync.service", "vendor.service"}));
    const StartupItem& sync = items.at("sync.service");
    EXPECT_EQ(sync.section(), Section::yourServices);
    EXPECT_EQ(sync.name, "Cloud Sync") << "named after its app";
    EXPECT_EQ(sync.appURL, dir / "Apps/Sync");
    EXPECT_EQ(sync.isDisabled, false);
    EXPECT_TRUE(sync.runsAtLoad);
    EXPECT_EQ(sync.isLoaded, true);
    EXPECT_TRUE(sync.keepsAlive);
    // dir/Apps/Sync/bin/sync is never written, so the program is missing even though the owning
    // app is found.
    EXPECT_TRUE(sync.programMissing);
    EXPECT_EQ(items.at("notes.service").isDisabled, true);
    // list-units succeeded but did not mention notes.service, which the scanner is expected to
    // read as not loaded rather than unknown.
    EXPECT_EQ(items.at("notes.service").isLoaded, false);
    EXPECT_EQ(items.at("notes.service").name, "notes.service");
    EXPECT_EQ(items.at("vendor.service").section(), Section::forAllUsers);
    EXPECT_TRUE(items.at("vendor.service").removalRefusal() == std::nullopt) << "not under /usr here";

    const StartupItem& sshd = items.at("sshd.service");
    EXPECT_EQ(sshd.section(), Section::systemServices);
    EXPECT_EQ(sshd.url, lib + "/sshd.service");
    EXPECT_EQ(sshd.isDisabled, false);
    EXPECT_EQ(sshd.isLoaded, std::nullopt) << "no running manager";
    EXPECT_EQ(items.at("getty@tty3.service").url, etc + "/getty.target.wants/getty@tty3.service");
    EXPECT_EQ(items.at("getty@tty3.service").isDisabled, false) << "enabled by its link";
    // The tty1 instance has no file or link of its own, so its url is the template's.
    EXPECT_EQ(items.at("getty@tty1.service").url, lib + "/getty@.service");
    EXPECT_EQ(items.at("getty@tty1.service").isDisabled, true) << "indirect: only another instance is enabled";
    EXPECT_EQ(items.at("getty@tty1.service").programPath, "/sbin/agetty");
}

// Turning off a unit every user gets masks it in the user's own folder: it stays
// listed, off, from its own definition, so it can be turned on again. Other masks still
// hide their names.
TEST_F(StartupItemsScannerTest, AUnitEveryUserGetsThatTheUserMaskedIsListedOff) {
    // The three user unit folders: the user's own, then the two every user gets.
    const std::string mine = folders.userUnits[0].path, etc = folders.userUnits[1].path,
                      lib = folders.userUnits[2].path;
    writeAt(etc + "/indexer.service", unitText("present"));
    writeAt(lib + "/sound.service", unitText("present"));
    writeAt(lib + "/static.service", unitText("present", false));
    writeAt(lib + "/vendor-masked.service", unitText("present"));
    std::filesystem::create_directories(mine);
    // Masks written four ways: a /dev/null link and an empty file over units every user gets, a
    // mask over a unit that is not installable, a mask with no definition anywhere, and the
    // administrator's mask in etc.
    symlink("/dev/null", (mine + "/indexer.service").c_str());
    writeAt(mine + "/sound.service", ""); // an empty file masks as well
    symlink("/dev/null", (mine + "/static.service").c_str());
    symlink("/dev/null", (mine + "/nowhere-else.service").c_str());
    symlink("/dev/null", (etc + "/vendor-masked.service").c_str()); // the administrator's, for everyone
    // As systemctl lists them, masked by the user or not.
    runner.succeed("/bin/systemctl --user" + listFiles + "indexer.service sound.service",
                   "indexer.service masked enabled\nsound.service masked enabled\n");

    auto items = scanByLabel();
    std::vector<std::string> labels;
    for (const auto& [label, item] : items) labels.push_back(label);
    // Only the two masks the user laid over installable shared units stay listed; the other masks
    // hide their names.
    EXPECT_EQ(labels, (std::vector<std::string>{"indexer.service", "sound.service"}));
    for (const char* label : {"indexer.service", "sound.service"}) {
        const StartupItem& item = items.at(label);
        EXPECT_EQ(item.section(), Section::forAllUsers) << label;
        EXPECT_EQ(item.isDisabled, true) << label;
        EXPECT_TRUE(item.canToggle()) << label;
    }
    // The url points at the definition in etc, not at the mask in the user's folder, so turning
    // the unit on again has its definition.
    EXPECT_EQ(items.at("indexer.service").url, etc + "/indexer.service");

    // Known masked from the folder even where no manager answers.
    runner.answers.clear();
    EXPECT_EQ(scanByLabel().at("indexer.service").isDisabled, true);
}

// Three files are expected out of four: the static unit is dropped even without systemctl.
TEST_F(StartupItemsScannerTest, WithoutSystemctlEntriesAndInstallableUnitsListWithUnknownState) {
    writeAt(folders.userAutostart + "/a.desktop", entryText("A", "present"));
    writeAt(folders.userUnits[0].path + "/mine.service", unitText("present"));
    writeAt(folders.userUnits[0].path + "/static.service", unitText("present", false));
    writeAt(folders.systemUnits[1].path + "/daemon.service", unitText("present"));
    auto items = scanByLabel(); // the runner answers nothing: no such tool
    ASSERT_EQ(items.size(), 3u);
    for (const auto& [label, item] : items) {
        if (item.kind == Kind::autostartEntry) continue;
        EXPECT_EQ(item.isDisabled, std::nullopt) << label;
        EXPECT_EQ(item.isLoaded, std::nullopt) << label;
        // With no answer from systemctl, the units' enabled state is unknown, and the test expects
        // no switch to be offered.
        EXPECT_FALSE(item.canToggle()) << label << ": a switch would guess";
    }
    EXPECT_EQ(items.at("a.desktop").isDisabled, false) << "read from the entry itself";
}

TEST_F(StartupItemsScannerTest, AUnitIsNamedAfterTheAppFolderItsProgramLiesIn) {
    // With no appContaining, owning apps are found by reading .desktop files in the folders around
    // the program.
    environment.appContaining = nullptr; // the apps as the uninstaller reads them
    const std::string app = dir / "opt/Sync";
    writeAt(app + "/bin/syncd", "#!/bin/sh\n");
    chmod((app + "/bin/syncd").c_str(), 0755);
    // The app's own .desktop file names the program in Exec and gives the icon that units and
    // entries without their own icon are expected to take.
    writeAt(app + "/sync.desktop", entryText("Cloud Sync", app + "/bin/syncd", "Icon=cloud-sync\n"));
    writeAt(folders.userUnits[0].path + "/sync.service", unitText(app + "/bin/syncd"));
    // A program in dir/bin has no app file beside it, so the unit keeps its file name and gets no
    // appURL and no icon.
    writeAt(folders.userUnits[0].path + "/plain.service", unitText(dir / "bin/present"));
    // Autostart entries keep their own names, and their own icons where they name one.
    writeAt(folders.userAutostart + "/tray.desktop", entryText("Sync Tray", app + "/bin/syncd"));
    writeAt(folders.userAutostart + "/own.desktop", entryText("Sync Own", app + "/bin/syncd", "Icon=/opt/own.png\n"));
    const auto items = scanByLabel();
    EXPECT_EQ(items.at("sync.service").name, "Cloud Sync");
    EXPECT_EQ(items.at("sync.service").appURL, app);
    EXPECT_EQ(items.at("sync.service").icon, "cloud-sync");
    EXPECT_EQ(items.at("plain.service").name, "plain.service");
    EXPECT_FALSE(items.at("plain.service").appURL);
    EXPECT_FALSE(items.at("plain.service").icon);
    EXPECT_EQ(items.at("tray.desktop").name, "Sync Tray");
    EXPECT_EQ(items.at("tray.desktop").appURL, app);
    EXPECT_EQ(items.at("tray.desktop").icon, "cloud-sync");
    EXPECT_EQ(items.at("own.desktop").name, "Sync Own");
    EXPECT_EQ(items.at("own.desktop").icon, "/opt/own.png");

    // A stopped scan reads on no further.
    std::stop_source stop;
    // The stop is requested before scanning begins, so the scan is expected to return nothing at
    // all.
    stop.request_stop();
    EXPECT_TRUE(StartupItemsScanner::scan(folders, environment, stop.get_token()).empty());
}

TEST_F(StartupItemsScannerTest, AUnitWithoutAnAppIsShownByItsDescription) {
    const std::string mine = folders.userUnits[0].path, lib = folders.systemUnits[1].path;
    // %h in a description is expected to expand to environment.home.
    writeAt(mine + "/backup.service", "[Unit]\nDescription=Nightly backup of %h\n\n" + unitText("present").substr(8));
    writeAt(mine + "/sync.service", "[Unit]\nDescription=The sync daemon\n" + unitText(dir / "Apps/Sync/bin/sync"));
    // %H is not expanded, so the description is dropped and the unit's name is used instead.
    writeAt(mine + "/odd.service", "[Unit]\nDescription=Runs on %H\n" + unitText("present"));
    writeAt(mine + "/plain.service", unitText("present"));
    writeAt(lib + "/getty@.service", "[Unit]\nDescription=Getty on %I\n" + unitText("/sbin/agetty") +
                                         "DefaultInstance=tty1\n");
    const auto items = scanByLabel();
    EXPECT_EQ(items.at("backup.service").name, "Nightly backup of " + dir / "home");
    EXPECT_EQ(items.at("backup.service").label, "backup.service") << "the unit's name stays its label";
    EXPECT_EQ(items.at("sync.service").name, "Cloud Sync") << "an app's name comes first";
    EXPECT_EQ(items.at("odd.service").name, "odd.service") << "what only the running system knows";
    EXPECT_EQ(items.at("plain.service").name, "plain.service");
    EXPECT_EQ(items.at("getty@tty1.service").name, "Getty on tty1");
}

// systemctl reads each unit file it is asked about: a large one is asked about apart,
// within the time limit, and the others' states come whatever becomes of it.
TEST_F(StartupItemsScannerTest, ALargeUnitFileHoldsUpNoOtherUnitsState) {
    const std::string mine = folders.userUnits[0].path;
    // Roughly a mebibyte of comment after a normal unit, so the scanner is expected to ask
    // systemctl about it in a command of its own.
    writeAt(mine + "/large.service", unitText("present") + "# " + std::string(1024 * 1024 - 200, 'x') + "\n");
    writeAt(mine + "/small.service", unitText("present"));
    const std::string list = "/bin/systemctl --user" + listFiles;
    // The large file's command is recorded as killed, so only that unit's state is lost.
    runner.answer(list + "large.service", {ProcessResult::killedStatus, {}, {}, 9, true});
    runner.succeed(list + "small.service", "small.service enabled enabled\n");
    const auto items = scanByLabel();
    EXPECT_EQ(items.at("small.service").isDisabled, false);
    EXPECT_TRUE(items.at("small.service").canToggle());
    EXPECT_EQ(items.at("large.service").isDisabled, std::nullopt) << "listed, its state unknown";
    EXPECT_FALSE(items.at("large.service").canToggle());
}

// Entries whose programs are downloads built to cost (an image of holes, one of a
// huge entry under many names, a folder of many names of one huge entry, a program
// sixteen folders deep with eight entries just inside an app entry's size in each):
// their owning apps are looked for within the bounds of reading any one app file.
TEST_F(StartupItemsScannerTest, OwningAppsBuiltToCostAreReadWithinBounds) {
    const std::string downloads = dir / "home/Downloads";
    std::filesystem::create_directories(downloads + "/Linked");
    writeFile(downloads + "/Sparse.AppImage", sparseEntriesImage());
    writeFile(downloads + "/Groups.AppImage", manyGroupsImage());
    writeFile(downloads + "/Linked/tool", "");
    writeFile(downloads + "/Linked/e000.desktop", manyGroupsEntry());
    // e000 plus 250 hard links: 251 names in one folder for one large entry.
    for (int i = 1; i < 251; ++i)
        ASSERT_EQ(link((downloads + "/Linked/e000.desktop").c_str(),
                       (downloads + "/Linked/e" + std::to_string(1000 + i) + ".desktop").c_str()),
                  0);
    std::string deep = downloads + "/Deep";
    // Sixteen levels with eight entries each: 128 large entries on the way up from the program,
    // every one naming /opt/elsewhere/tool, so none owns it.
    for (int level = 0; level < 16; ++level) {
        deep += "/d" + std::to_string(level);
        for (int i = 0; i < 8; ++i)
            writeAt(deep + "/e" + std::to_string(i) + ".desktop", manyGroupsEntry(28'000 + i, "/opt/elsewhere/tool"));
    }
    writeFile(deep + "/tool", "");
    const std::vector<std::string> programs{downloads + "/Sparse.AppImage", downloads + "/Groups.AppImage",
                                            downloads + "/Linked/tool", deep + "/tool"};
    for (std::size_t i = 0; i < programs.size(); ++i)
        writeAt(folders.userAutostart + "/s" + std::to_string(i) + ".desktop", entryText("Starter", programs[i]));
    environment.appContaining = nullptr; // the real owning-app reader
    EXPECT_EQ(withinLimits(
                  [&] {
                      const auto items = StartupItemsScanner::scanAutostart(folders, environment);
                      // The lambda returns an empty string only when all four entries are listed
                      // and none is given an owning app, so a failure message shows what went
                      // wrong.
                      std::string out = items.size() == 4 ? "" : "listed " + std::to_string(items.size()) + ";";
                      for (const StartupItem& item : items)
                          if (item.appURL) out += "owned by " + *item.appURL + ";";
                      return out;
                  },
                  appFileBounds),
              "");
}

// Unit files and entries built to cost (one of "%h" a million bytes long, a folder of
// many names of one file at the size cap) are read within a folder's budget: the window
// lists what else is there at once.
TEST_F(StartupItemsScannerTest, FoldersOfUnitsAndEntriesBuiltToCostAreReadWithinABudget) {
    // About a mebibyte of "%h" in ExecStart, roughly half a million specifiers each expanding to
    // the home path.
    std::string specifiers = "[Service]\nExecStart=";
    while (specifiers.size() < 1024 * 1024 - 64) specifiers += "%h";
    specifiers += "\n[Install]\nWantedBy=default.target\n";
    const std::string units = folders.userUnits[0].path;
    writeAt(units + "/home.service", specifiers);
    std::string padded = unitText(dir / "bin/present");
    // Pads the file to exactly 1024 * 1024 bytes: the text, "# ", the filler of size minus three,
    // and "\n".
    padded += "# " + std::string(1024 * 1024 - padded.size() - 3, 'p') + "\n";
    writeAt(units + "/a000.service", padded);
    std::string entry = entryText("Padded", "present");
    entry += "# " + std::string(1024 * 1024 - entry.size() - 3, 'p') + "\n";
    writeAt(folders.userAutostart + "/a000.desktop", entry);
    // a000 plus 249 hard links gives 250 names in each of the two folders, all for the same padded
    // file.
    for (int i = 1; i < 250; ++i) {
        const std::string name = "a" + std::to_string(1000 + i);
        ASSERT_EQ(link((units + "/a000.service").c_str(), (units + "/" + name + ".service").c_str()), 0);
        ASSERT_EQ(link((folders.userAutostart + "/a000.desktop").c_str(),
                       (folders.userAutostart + "/" + name + ".desktop").c_str()),
                  0);
    }
    // The first bound is ten times looser when sanitized, since sanitizer builds run slower.
    const CostBounds folderBounds{sanitized ? 2'500 : 250, 32 * 1024};
    EXPECT_EQ(withinLimits(
                  [&] {
                      StartupItemsScanner::scanAutostart(folders, environment);
                      const auto items = StartupItemsScanner::scanServices(folders.userUnits, ServiceScope::user,
                                                                           environment);
                      for (const StartupItem& item : items)
                          if (item.label == "home.service" && item.programPath)
                              return "a program of " + std::to_string(item.programPath->size()) + " bytes";
                      return std::string();
                  },
                  folderBounds),
              "");
}

// A unit a folder's budget leaves unread is not known there, so its name stays open:
// the same unit in a later folder is listed. Swept over the budget's count of entries
// and its bytes, at the budget, below it and past it.
TEST_F(StartupItemsScannerTest, AUnitPastAFoldersBudgetIsTakenFromALaterFolder) {
    const UnitFolder first = folders.userUnits[1], later = folders.userUnits[2];
    const std::string firstUnit = unitText(dir / "bin/first"), laterUnit = unitText(dir / "bin/later");
    writeAt(later.path + "/zz.service", laterUnit);
    // Where "zz.service", the first folder's last entry, is taken from.
    const auto zzFrom = [&] {
        for (const ServiceDefinition& definition : serviceDefinitions({first, later}, std::nullopt))
            if (definition.unit == "zz.service") return definition.path == first.path + "/zz.service" ? "first" : "later";
        return "nowhere";
    };
    const std::size_t entries = entryFolderBudget.entries;
    // Each round writes count - 1 "a" units and then zz.service, count files in all; zz sorts
    // last, so it is within the budget only while count <= entries.
    for (const std::size_t count : {entries - 1, entries, entries + 1}) {
        SCOPED_TRACE(count);
        std::filesystem::remove_all(first.path);
        for (std::size_t i = 0; i + 1 < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/a%05zu.service", i);
            writeAt(first.path + name, firstUnit);
        }
        writeAt(first.path + "/zz.service", firstUnit);
        EXPECT_STREQ(zzFrom(), count <= entries ? "first" : "later");
    }
    // An empty file masks the unit without being read: past the budget too.
    writeAt(first.path + "/zz.service", "");
    EXPECT_STREQ(zzFrom(), "nowhere");

    // Four units before it fill the folder's bytes but for what it needs, or a byte less.
    ASSERT_EQ(entryFolderBudget.bytes, 4 * maxUnitFileSize);
    // Returns a unit padded to exactly size bytes: the text, "#", size minus text minus two filler
    // characters, and "\n".
    const auto padded = [&](std::size_t size) {
        std::string text = unitText(dir / "bin/present");
        return text + "#" + std::string(size - text.size() - 2, 'p') + "\n";
    };
    for (const std::size_t shortBy : {std::size_t{0}, std::size_t{1}}) {
        SCOPED_TRACE(shortBy);
        std::filesystem::remove_all(first.path);
        for (const char* name : {"/a1.service", "/a2.service", "/a3.service"}) writeAt(first.path + name, padded(maxUnitFileSize));
        // a1 to a3 take 3 * maxUnitFileSize and a4 leaves room for zz's text exactly. With zz, the
        // folder totals 4 * maxUnitFileSize when shortBy is 0, which still fits, and one byte more
        // when shortBy is 1, which sends zz to the later folder.
        writeAt(first.path + "/a4.service", padded(maxUnitFileSize - firstUnit.size() + shortBy));
        writeAt(first.path + "/zz.service", firstUnit);
        EXPECT_STREQ(zzFrom(), shortBy == 0 ? "first" : "later");
    }
}
