/*
 * Tests how the command line is read. `readProgramArguments` turns an argument list, with the
 * program path first, into a request (run, help, version or misuse), an optional folder and an
 * error message. `withoutQtOptions` strips Qt's own options before that. The last test chains the
 * two in the order the program needs: Qt's options go first, then the rest is read.
 */
#include "mainprogram/ProgramArguments.h"

#include <gtest/gtest.h>

namespace plenwick::test {
namespace {

using Request = ProgramArguments::Request;

ProgramArguments read(std::vector<std::string> arguments) {
    // The first element stands for the program itself and is skipped when reading, so each case
    // lists only what follows it.
    arguments.insert(arguments.begin(), "/usr/lib/plenwick/Plenwick.app/Contents/MacOS/Plenwick");
    return readProgramArguments(arguments);
}

TEST(ProgramArguments, AFolderOrNone) {
    EXPECT_EQ(read({}).request, Request::run);
    EXPECT_EQ(read({}).folder, std::nullopt);
    EXPECT_EQ(read({""}).folder, std::nullopt) << "an empty argument names nothing";
    EXPECT_EQ(read({"/home/me/Videos"}).folder, "/home/me/Videos");
    EXPECT_EQ(read({"./-x"}).folder, "./-x");
    // "--" ends the options, so "-x" after it is taken as the folder.
    EXPECT_EQ(read({"--", "-x"}).folder, "-x");
    EXPECT_EQ(read({"--", "--help"}).folder, "--help") << "after \"--\" nothing is an option";
    // A "--" after the folder is dropped and names no second folder.
    EXPECT_EQ(read({"a b", "--"}).folder, "a b");
}

TEST(ProgramArguments, AnOptionIsNeverAFolder) {
    for (const std::vector<std::string>& wrong :
         std::vector<std::vector<std::string>>{{"--bogus"}, {"-x"}, {"-"}, {"/tmp", "-v"}, {"--", "-", "-x"}}) {
        // Misuse also covers a second folder: in the last case both "-" and "-x" follow "--" and
        // so count as folders.
        const ProgramArguments line = read(wrong);
        EXPECT_EQ(line.request, Request::misuse) << wrong.front();
        EXPECT_EQ(line.folder, std::nullopt);
    }
    EXPECT_EQ(read({"--bogus"}).error, "plenwick: unknown option “--bogus”");
    EXPECT_EQ(read({"a", "b"}).error, "plenwick: one folder at most; “b” is a second");
}

TEST(ProgramArguments, HelpAndVersionWinWhereverTheyStandBeforeTheEnd) {
    for (const std::vector<std::string>& help :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"/tmp", "--help"}, {"--bogus", "-h"}, {"a", "b", "-h"}})
        EXPECT_EQ(read(help).request, Request::help);
    EXPECT_EQ(read({"--version"}).request, Request::version);
    EXPECT_EQ(read({"--version", "--help"}).request, Request::version) << "the first asked";
    EXPECT_TRUE(helpText().starts_with("Usage: plenwick [FOLDER]\n"));
    EXPECT_EQ(versionText("1.2"), "Plenwick 1.2\n");
}

// Read before the application object exists: Qt's options are passed over, ours and
// every other option are not.
TEST(ProgramArguments, QtsOwnOptionsAreLeftForTheApplicationObject) {
    using Line = std::vector<std::string>;
    const std::string me = "plenwick";
    EXPECT_EQ(withoutQtOptions({me, "-platform", "offscreen", "/tmp"}), (Line{me, "/tmp"}));
    EXPECT_EQ(withoutQtOptions({me, "--style", "fusion", "-reverse", "--help"}), (Line{me, "--help"}));
    EXPECT_EQ(withoutQtOptions({me, "-style=fusion", "--stylesheet=a.qss", "-qmljsdebugger=port:1", "a"}), (Line{me, "a"}));
    // Value-taking options also drop the argument after them (":1", "x"), while flags drop only
    // themselves.
    EXPECT_EQ(withoutQtOptions({me, "-display", ":1", "-name", "x", "-sync", "-widgetcount"}), (Line{me}));
    // A value-taking option that stands last is not Qt's: it takes nothing.
    EXPECT_EQ(withoutQtOptions({me, "/tmp", "-style"}), (Line{me, "/tmp", "-style"}));
    // After "--" nothing is an option, Qt's neither.
    EXPECT_EQ(withoutQtOptions({me, "--", "-reverse", "-style", "x"}), (Line{me, "--", "-reverse", "-style", "x"}));
    // Only exact Qt option names are dropped, so "-platformx" stays.
    EXPECT_EQ(withoutQtOptions({me, "-x", "-platformx", "-"}), (Line{me, "-x", "-platformx", "-"}));
    EXPECT_EQ(withoutQtOptions({}), Line{});

    // The stripped list keeps the program name in front, so it can be read as it stands.
    EXPECT_EQ(readProgramArguments(withoutQtOptions({me, "-platform", "offscreen", "--bogus"})).error,
              "plenwick: unknown option “--bogus”");
    EXPECT_EQ(readProgramArguments(withoutQtOptions({me, "-platform", "offscreen", "/tmp"})).folder, "/tmp");
}

} // namespace
} // namespace plenwick::test
