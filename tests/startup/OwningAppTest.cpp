/*
 * Checks that appOwningProgram, given the run program inside an app folder, reports as the app's
 * icon only a file inside that folder. The icon can be an absolute path into the folder, or a bare
 * name found next to the entry, while a path outside the folder gives an empty icon.
 */
#include "startup/OwningApp.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace plenwick;
using namespace plenwick::test;

// An app folder whose entry names an icon file of its own gives its rows that file,
// never a file outside the folder.
TEST(OwningApp, AnAppFoldersIconFileIsItsOwn) {
    TempFolder dir;
    // Each app folder holds an icons folder, a run program and a .desktop entry whose Exec names
    // that program, so the lookup can find the entry from the program.
    const auto makeApp = [&](const std::string& name, const std::string& icon) {
        const std::string app = dir / ("Apps/" + name);
        std::filesystem::create_directories(app + "/icons");
        writeProgram(app + "/run");
        writeFile(app + "/" + name + ".desktop",
                  "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + app + "/run\nIcon=" + icon + "\n");
        return app;
    };
    const std::string zed = makeApp("Zed", dir / "Apps/Zed/icons/zed.png");
    writeFile(zed + "/icons/zed.png", "png");
    // Bare names its icon without a path or extension, and the expected result is the
    // bare-icon.png beside its entry.
    const std::string bare = makeApp("Bare", "bare-icon");
    writeFile(bare + "/bare-icon.png", "png");
    const std::string outside = makeApp("Outside", "/etc/hostname");

    // An app that owns no program gives "no app", so a missing owner can't pass for an empty icon.
    const auto iconOf = [](const std::string& app) {
        const std::optional<OwningApp> owner = appOwningProgram(app + "/run");
        return owner ? owner->icon : std::string("no app");
    };
    EXPECT_EQ(iconOf(zed), zed + "/icons/zed.png");
    EXPECT_EQ(iconOf(bare), bare + "/bare-icon.png");
    EXPECT_EQ(iconOf(outside), "");
}
