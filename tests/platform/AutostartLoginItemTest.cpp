/*
 * Tests how a helper's path is written into and read back from a desktop entry's Exec value, and
 * how AutostartLoginItem writes, reads and removes its entry in the autostart folder under the XDG
 * config home. The status checks rewrite the entry file by hand and expect it to be reported as
 * registered only when it starts this exact program.
 */
#include "platform/AutostartLoginItem.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace plenwick::test {
namespace {

TEST(DesktopExec, QuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(desktopExecValue("/opt/Plenwick.app/Contents/MacOS/PlenwickHelper"),
              "/opt/Plenwick.app/Contents/MacOS/PlenwickHelper");
    // A space forces the whole value into double quotes.
    EXPECT_EQ(desktopExecValue("/home/ann/My Apps/Helper"), "\"/home/ann/My Apps/Helper\"");
    // Inside quotes " ` $ \ take a backslash; then the string escape doubles every backslash.
    EXPECT_EQ(desktopExecValue("/a\"b`c$d\\e"), "\"/a\\\\\"b\\\\`c\\\\$d\\\\\\\\e\"");
    // A percent sign is doubled even without quotes, since a single % starts a field code in an
    // Exec value.
    EXPECT_EQ(desktopExecValue("/opt/100%/Helper"), "/opt/100%%/Helper");

    // Each path, including shell punctuation and non-ASCII UTF-8, must come back unchanged through
    // desktopExecProgram.
    for (const std::string path : {"/opt/plain", "/home/ann/My Apps/Helper", "/a\"b`c$d\\e", "/x/it's & <this>; #1 (~*?|)",
                                   "/opt/100%/Helper", "/home/ann/Éléments/Helper"}) {
        EXPECT_EQ(desktopExecProgram(desktopExecValue(path)), path) << path;
    }
    // A byte that is not UTF-8, or a line break, is refused with LoginItemError rather than
    // written into the entry.
    EXPECT_THROW(desktopExecValue("/opt/bad\xFF"), LoginItemError);
    EXPECT_THROW(desktopExecValue("/opt/line\nbreak"), LoginItemError);
    // An unterminated quote gives an empty program, and reading stops at the first unquoted space,
    // so the %U argument is dropped.
    EXPECT_EQ(desktopExecProgram("\"/unterminated"), "");
    EXPECT_EQ(desktopExecProgram("/opt/helper %U"), "/opt/helper");
}

TEST(AutostartEntry, ReadsBackOnlyAnEntryThatStartsThisHelper) {
    TempFolder config, bundle;
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    const std::string program = bundle.path() + "/Helper with space";
    writeFile(program, "");
    ::chmod(program.c_str(), 0755);
    // The entry is named after the first argument plus .desktop, inside the autostart folder.
    AutostartLoginItem item("tarnwell.Plenwick.Helper", "Plenwick Helper", program);
    EXPECT_EQ(item.entryPath(), config.path() + "/autostart/tarnwell.Plenwick.Helper.desktop");
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    item.registerItem();
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);

    const std::string written = readFile(item.entryPath());
    // Even with a matching Exec, Hidden=true makes the entry count as not registered.
    writeFile(item.entryPath(), written + "Hidden=true\n");
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered) << "hidden by the desktop's session settings";
    writeFile(item.entryPath(), "[Desktop Entry]\nExec=/usr/bin/other-program\n");
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered) << "another program under the same name";
    // An Exec key outside the [Desktop Entry] group is not read.
    writeFile(item.entryPath(), "[Other Group]\nExec=\"" + program + "\"\n");
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);

    item.unregisterItem();
    EXPECT_FALSE(existsNoFollow(item.entryPath()));
    // Removing an entry that no longer exists does not throw.
    EXPECT_NO_THROW(item.unregisterItem());

    // Without an absolute XDG_CONFIG_HOME the entry goes to ~/.config.
    const char* home = std::getenv("HOME");
    // HOME is saved and restored because setenv changes it for the whole test process.
    const std::string savedHome = home ? home : "";
    ::setenv("HOME", bundle.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
    // A relative XDG_CONFIG_HOME is ignored and the entry falls back to $HOME/.config.
    EXPECT_EQ(item.entryPath(), bundle.path() + "/.config/autostart/tarnwell.Plenwick.Helper.desktop");
    ::setenv("HOME", savedHome.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST(AutostartEntry, AFolderThatCannotBeWrittenIsReportedNotThrownAway) {
    TempFolder config, bundle;
    const std::string program = bundle.path() + "/Helper";
    writeFile(program, "");
    ::chmod(program.c_str(), 0755);
    ::chmod(bundle.path().c_str(), 0755);
    ::chmod(config.path().c_str(), 0555);
    const std::string outcome = asNobody([&] {
        ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        AutostartLoginItem item("tarnwell.Plenwick.Helper", "Plenwick Helper", program);
        try {
            item.registerItem();
            return std::string("registering in a read-only folder succeeded");
        } catch (const LoginItemError& error) {
            // The outcome is empty only when the error names the autostart folder.
            return error.errorDescription().find("autostart") == std::string::npos ? "no folder in: " + error.errorDescription()
                                                                                     : std::string();
        }
    });
    EXPECT_EQ(outcome, "");
}

} // namespace
} // namespace plenwick::test
