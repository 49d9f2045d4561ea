/*
 * Checks the text-splitting helpers. forEachPart splits on a separator, keeps empty parts and
 * stops early when a callback returns false. forEachLine yields each line with its break, so
 * joining the lines rebuilds the text. lineContent, trimmedBlanks and hasNameSuffix are checked as
 * well.
 */
#include "base/PathNames.h"
#include "base/TextLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plenwick;

namespace {

// The callback here returns nothing; the test below shows that a callback returning bool is
// accepted too.
std::vector<std::string> parts(std::string_view text, char separator) {
    std::vector<std::string> found;
    forEachPart(text, separator, [&found](std::string_view part) { found.emplace_back(part); });
    return found;
}

std::vector<std::string> lines(std::string_view text) {
    std::vector<std::string> found;
    forEachLine(text, [&found](std::string_view line) { found.emplace_back(line); });
    return found;
}

} // namespace

TEST(TextLines, PartsKeepEmptyOnesAndLinesKeepTheirBreaks) {
    EXPECT_EQ(parts("a::b:", ':'), (std::vector<std::string>{"a", "", "b", ""}));
    // Empty text still gives one empty part, while lines("") gives none.
    EXPECT_EQ(parts("", ':'), std::vector<std::string>{""});
    // NUL works as the separator once the view is given its full length of 7, and the trailing NUL
    // leaves a final empty part.
    EXPECT_EQ(parts(std::string_view("A=1\0B=\0", 7), '\0'), (std::vector<std::string>{"A=1", "B=", ""}));
    std::vector<std::string> untilB;
    forEachPart("a:b:c", ':', [&untilB](std::string_view part) {
        untilB.emplace_back(part);
        // Returning false after "b" stops the split, so "c" is never seen.
        return part != "b";
    });
    EXPECT_EQ(untilB, (std::vector<std::string>{"a", "b"})) << "stopped by the callback";

    // "\r\n" counts as one break and stays with its line.
    EXPECT_EQ(lines("a\r\n\nb"), (std::vector<std::string>{"a\r\n", "\n", "b"}));
    EXPECT_EQ(lines("a\n"), std::vector<std::string>{"a\n"}) << "nothing after a final break";
    EXPECT_TRUE(lines("").empty());
    // Copied line by line, a text comes back byte for byte.
    std::string copy;
    forEachLine("x\r\n\ny", [&copy](std::string_view line) { copy += line; });
    EXPECT_EQ(copy, "x\r\n\ny");

    EXPECT_EQ(lineContent("a\r\n"), "a");
    EXPECT_EQ(lineContent("a\r"), "a");
    // lineContent strips one break only, either "\r\n", "\r" or "\n".
    EXPECT_EQ(lineContent("a\n\n"), "a\n") << "one break only";
    EXPECT_EQ(trimmedBlanks(" \tKey = v \t"), "Key = v");
    EXPECT_EQ(trimmedBlanks(" \t "), "");
    EXPECT_EQ(trimmedBlanks("a\n"), "a\n") << "only blanks and tabs";
}

TEST(TextLines, ANameSuffixNeedsSomethingBeforeIt) {
    EXPECT_TRUE(hasNameSuffix("a.desktop", ".desktop"));
    // A suffix needs at least one character before it, so ".desktop" alone does not match.
    EXPECT_FALSE(hasNameSuffix(".desktop", ".desktop"));
    EXPECT_FALSE(hasNameSuffix("a.desktop~", ".desktop"));
    EXPECT_FALSE(hasNameSuffix("", ".desktop"));
}
