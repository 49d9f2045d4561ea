#include "base/ProcessorCount.h"
#include "base/Utf8.h"

#include <gtest/gtest.h>

#include <sched.h>

using namespace plenwick;

TEST(Utf8, InvalidSequencesBecomeOneReplacementEach) {
    EXPECT_TRUE(isValidUtf8("caf\xC3\xA9"));
    EXPECT_FALSE(isValidUtf8("a\xFF" "b"));
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80")); // a surrogate
    EXPECT_EQ(repairUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    // A truncated three-byte sequence is one maximal subpart: one replacement.
    EXPECT_EQ(repairUtf8("\xE2\x82" "x"), "\xEF\xBF\xBD" "x");
    EXPECT_EQ(asciiLower("ÄBc"), "Äbc");
}

// Every string of up to four bytes from the values where the rules change (leads,
// trailing-byte bounds, overlong and surrogate edges, past U+10FFFF), alone and after
// and before ASCII runs that the check passes over by words: valid exactly when
// repairing leaves it as it is.
TEST(Utf8, ValidityAgreesWithRepairOnEveryEdgeByte) {
    const unsigned char edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF,
                                   0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
    const std::size_t n = sizeof edges;
    std::size_t valid = 0, checked = 0;
    for (std::size_t length = 1; length <= 4; ++length) {
        std::size_t combinations = 1;
        for (std::size_t k = 0; k < length; ++k) combinations *= n;
        for (std::size_t c = 0; c < combinations; ++c) {
            std::string s;
            for (std::size_t k = 0, rest = c; k < length; ++k, rest /= n) s.push_back(static_cast<char>(edges[rest % n]));
            for (const std::string& text : {s, "1234567" + s, s + "abcdefgh", "12345678" + s + "9"}) {
                const bool expected = repairUtf8(text) == text;
                ASSERT_EQ(isValidUtf8(text), expected) << testing::PrintToString(text);
                valid += expected;
                ++checked;
            }
        }
    }
    EXPECT_GT(valid, 0u);
    EXPECT_LT(valid, checked);
}

TEST(Utf8, VisibleTextShowsEveryControlAndKeepsTheRestOfTheName) {
    EXPECT_EQ(visibleText("plain name.txt"), "plain name.txt");
    EXPECT_EQ(visibleText("caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x93\x81"), "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x93\x81");
    EXPECT_EQ(visibleText("line1\nline2.txt"), "line1\u21B5line2.txt");
    EXPECT_EQ(visibleText("a\tb\rc"), "a\u21E5b\u21E4c");
    // Other C0 controls and DEL by their Control Pictures; a NUL byte is kept too.
    EXPECT_EQ(visibleText(std::string_view("\x1B[0m\x7F\x01\0z", 8)), "\u241B[0m\u2421\u2401\u2400z");
    // Line breaks that are not controls, and C1 controls.
    EXPECT_EQ(visibleText("a\u2028b\u2029c\u0085d"), "a\u21B5b\u21B5c\u21B5d");
    EXPECT_EQ(visibleText("x\u009By"), "x\uFFFDy");
    // Invalid bytes: one U+FFFD per maximal subpart, as everywhere else.
    EXPECT_EQ(visibleText("bad\xFF\xE2\x82.txt"), "bad\uFFFD\uFFFD.txt");
    EXPECT_EQ(visibleText(""), "");
}

TEST(Utf8, BlankIsWhiteSpaceOfAnyKind) {
    EXPECT_TRUE(isBlank(""));
    EXPECT_TRUE(isBlank(" \t\r\n\v\f"));
    // No-break, ideographic, line and paragraph separators, NEL.
    EXPECT_TRUE(isBlank("\u00A0\u3000\u2028\u2029\u0085\u202F\u2009"));
    EXPECT_FALSE(isBlank(" a "));
    EXPECT_FALSE(isBlank("\u200B")) << "a zero-width space is no separator";
    EXPECT_FALSE(isBlank(std::string_view("\0", 1)));
    EXPECT_FALSE(isBlank(" \xC2")) << "invalid bytes are something";
    EXPECT_FALSE(isBlank("\xC2\xA0\xA0"));
}

TEST(ProcessorCount, IsTheAffinityMask) {
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(availableProcessors(), static_cast<unsigned>(CPU_COUNT(&set)));
}
