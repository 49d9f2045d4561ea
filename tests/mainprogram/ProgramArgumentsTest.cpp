#include "mainprogram/ProgramArguments.h"

#include <gtest/gtest.h>

namespace plenwick::test {
namespace {

using Request = ProgramArguments::Request;

ProgramArguments read(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "/usr/lib/plenwick/Plenwick.app/Contents/MacOS/Plenwick");
    return readProgramArguments(arguments);
}

TEST(ProgramArguments, AFolderOrNone) {
    EXPECT_EQ(read({}).request, Request::run);
    EXPECT_EQ(read({}).folder, std::nullopt);
    EXPECT_EQ(read({""}).folder, std::nullopt) << "an empty argument names nothing";
    EXPECT_EQ(read({"/home/me/Videos"}).folder, "/home/me/Videos");
    EXPECT_EQ(read({"./-x"}).folder, "./-x");
    EXPECT_EQ(read({"--", "-x"}).folder, "-x");
    EXPECT_EQ(read({"--", "--help"}).folder, "--help") << "after \"--\" nothing is an option";
    EXPECT_EQ(read({"a b", "--"}).folder, "a b");
}

TEST(ProgramArguments, AnOptionIsNeverAFolder) {
    for (const std::vector<std::string>& wrong :
         std::vector<std::vector<std::string>>{{"--bogus"}, {"-x"}, {"-"}, {"/tmp", "-v"}, {"--", "-", "-x"}}) {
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
    EXPECT_TRUE(asksForHelpOrVersion({"plenwick", "-style", "fusion", "--help"}));
    EXPECT_FALSE(asksForHelpOrVersion({"plenwick", "-platform", "offscreen", "/tmp"}))
        << "Qt's options are the application object's to take";
    EXPECT_FALSE(asksForHelpOrVersion({"plenwick", "--", "--version"}));
    EXPECT_TRUE(helpText().starts_with("Usage: plenwick [FOLDER]\n"));
    EXPECT_EQ(versionText("1.2"), "Plenwick 1.2\n");
}

} // namespace
} // namespace plenwick::test
