/*
 * Checks that the unit file parser decides installability from the [Install] section alone, takes
 * the program from the first command of the last ExecStart list with its prefixes, quotes and
 * specifiers handled, and reads Restart= and Description=. It also covers template and instance
 * naming, and unitTitle, which fills specifiers in a description and gives no title when one can't
 * be filled or the result runs too long.
 */
#include "services/UnitFile.h"

#include <gtest/gtest.h>

using namespace plenwick;

TEST(UnitFile, InstallSectionProgramAndRestart) {
    // The backslash joins "--a" onto the first ExecStart, so the program is the first command's,
    // /usr/bin/foo, not the later /usr/bin/second; the WantedBy= under [Unit] counts for nothing.
    const UnitFile unit = parseUnitFile("# comment\n[Unit]\nDescription=x\nWantedBy=not-here.target\n"
                                        "[Service]\nExecStartPre=/bin/pre\nExecStart=-/usr/bin/foo \\\n  --a\n"
                                        "ExecStart=/usr/bin/second\nRestart=on-failure\n"
                                        "[Install]\n; comment\nWantedBy=multi-user.target\n");
    EXPECT_TRUE(unit.installable);
    EXPECT_EQ(unit.program, "/usr/bin/foo");
    EXPECT_TRUE(unit.keepsAlive);
    // With no DefaultInstance= key the field stays empty.
    EXPECT_FALSE(unit.defaultInstance);

    // No [Install]: static, whatever other sections say.
    EXPECT_FALSE(parseUnitFile("[Unit]\nWantedBy=a.target\n[Service]\nExecStart=/bin/x\n").installable);
    // Of these keys, Also= is the one that leaves a unit static, while Alias= alone makes it
    // installable.
    EXPECT_FALSE(parseUnitFile("[Install]\nAlso=other.service\n").installable) << "Also= alone enables nothing";
    EXPECT_TRUE(parseUnitFile("[Install]\nAlias=other.service\n").installable);

    // An empty ExecStart= resets the list; the last Restart= wins.
    const UnitFile reset = parseUnitFile("[Service]\nExecStart=/old\nExecStart=\nExecStart=/new\nRestart=always\nRestart=no\n");
    EXPECT_EQ(reset.program, "/new");
    EXPECT_FALSE(reset.keepsAlive);
    EXPECT_TRUE(parseUnitFile("[Service]\nRestart=always\n").keepsAlive);
    // An ExecStart list cleared and never refilled leaves no program at all, not an empty string.
    EXPECT_FALSE(parseUnitFile("[Service]\nExecStart=\n").program);
}

TEST(UnitFile, ProgramsWithPrefixesQuotesAndSpecifiers) {
    // Every leading prefix character is stripped, and the program ends at the first space.
    EXPECT_EQ(execStartProgram("@-:+!/bin/a b"), "/bin/a");
    EXPECT_EQ(execStartProgram("\"/opt/My App/run\" --x"), "/opt/My App/run");
    EXPECT_EQ(execStartProgram("relative-name arg"), "relative-name");
    // A blank command line yields no program.
    EXPECT_FALSE(execStartProgram("  "));
    EXPECT_EQ(parseUnitFile("[Service]\nExecStart=%h/bin/sync%%\n", std::string("/home/u")).program,
              "/home/u/bin/sync%");
    EXPECT_EQ(parseUnitFile("[Service]\nExecStart=%h/bin/sync\n").program, "%h/bin/sync") << "no home: left as is";
    EXPECT_EQ(parseUnitFile("[Install]\nWantedBy=a\nDefaultInstance=tty1\n").defaultInstance, "tty1");
}

TEST(UnitFile, TemplateAndInstanceNames) {
    EXPECT_TRUE(isTemplateName("getty@.service"));
    EXPECT_FALSE(isTemplateName("getty@tty1.service"));
    EXPECT_FALSE(isTemplateName("@.service"));
    EXPECT_TRUE(isInstanceName("getty@tty1.service"));
    EXPECT_FALSE(isInstanceName("getty@.service"));
    EXPECT_FALSE(isInstanceName("plain.service"));
    EXPECT_EQ(templateOf("getty@tty1.service"), "getty@.service");
    EXPECT_EQ(instanceOf("getty@.service", "tty2"), "getty@tty2.service");
}

TEST(UnitFile, TheDescriptionNamesTheUnitWithItsSpecifiersFilled) {
    EXPECT_EQ(parseUnitFile("[Unit]\nDescription=Cloud Sync daemon\n").description, "Cloud Sync daemon");
    // The last one counts; an empty one clears it; another section's is not the unit's.
    EXPECT_EQ(parseUnitFile("[Unit]\nDescription=Old\nDescription=New\n").description, "New");
    EXPECT_FALSE(parseUnitFile("[Unit]\nDescription=Old\nDescription=\n").description);
    EXPECT_FALSE(parseUnitFile("[Service]\nDescription=Not here\n").description);

    EXPECT_EQ(unitTitle("Getty on %I", "getty@tty1.service"), "Getty on tty1");
    EXPECT_EQ(unitTitle("Mount %I (%i) for %p, %P", "mnt@media-usb\\x2dstick.service"),
              "Mount media/usb-stick (media-usb\\x2dstick) for mnt, mnt");
    EXPECT_EQ(unitTitle("%n is %N at 100%%", "sync.service"), "sync.service is sync at 100%");
    EXPECT_EQ(unitTitle("Files of %h", "f.service", std::string("/home/u")), "Files of /home/u");
    // What only the running system knows, or nothing at all: no title from it.
    EXPECT_FALSE(unitTitle("Files of %h", "f.service"));
    EXPECT_FALSE(unitTitle("On %H", "f.service"));
    EXPECT_FALSE(unitTitle("Trailing %", "f.service"));
    EXPECT_FALSE(unitTitle("  ", "f.service"));

    // Up to the longest a row is named by, once filled.
    const std::string longest(maxUnitDescriptionLength, 'd');
    EXPECT_EQ(unitTitle(longest, "f.service"), longest);
    EXPECT_EQ(unitTitle(longest.substr(1), "f.service"), longest.substr(1));
    EXPECT_FALSE(unitTitle(longest + "d", "f.service"));
    // Filling "%n" with "f.service" adds 9 characters: (max - 9) + 9 reaches the limit exactly,
    // while (max - 8) + 9 goes one past it and is refused.
    EXPECT_EQ(unitTitle(std::string(maxUnitDescriptionLength - 9, 'd') + "%n", "f.service")->size(),
              maxUnitDescriptionLength);
    EXPECT_FALSE(unitTitle(std::string(maxUnitDescriptionLength - 8, 'd') + "%n", "f.service"));
}
