// The search's folding a code point at a time against the folding of the text as a
// whole, over the whole Basic Multilingual Plane, and the texts folded whole.

#include "outline/UnicodeTextFolding.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>

namespace plenwick::test {
namespace {

std::string utf8(char32_t c) { return QString::fromUcs4(&c, 1).toStdString(); }

TEST(UnicodeTextFoldingTest, EveryCodePointFoldsAsInTheWholeText) {
    const UnicodeTextFolding folding;
    std::string buffer;
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string one = utf8(c);
        // Between letters with and without accents, after itself, and before a mark.
        for (const std::string& text : {"Xé" + one + "q", one + one + "\u0301" + one, "A\u0308" + one + "\u00c5"}) {
            ASSERT_EQ(folding.foldInto(text, buffer), UnicodeTextFolding::foldWhole(text)) << "U+" << std::hex << static_cast<unsigned>(c);
        }
    }
}

TEST(UnicodeTextFoldingTest, TextsThatComposeAcrossCodePointsOrAreNotUtf8FoldWhole) {
    const UnicodeTextFolding folding;
    // Hangul jamo compose into a syllable; a spacing mark with its letter; a sign
    // beyond the Basic Multilingual Plane; bytes that are not UTF-8.
    for (const std::string& text : {std::string("\u1100\u1161\u11a8"), std::string("\u0b47\u0b3e x"),
                                   std::string("\U0001F600 Caf\u00e9"), std::string("caf\xe9 \xff")}) {
        EXPECT_EQ(folding.fold(text), UnicodeTextFolding::foldWhole(text));
    }
    EXPECT_EQ(folding.fold("\u1100\u1161"), "\uac00");
    EXPECT_EQ(folding.fold("Ca\u0308CHE \u00c5ngstr\u00f6m \u03a3\u039f\u03a6\u0399\u0391"), "cache angstrom σοφια");
}

TEST(UnicodeTextFoldingTest, AQuerysFilterKeepsEveryTextWhoseFoldingHoldsItsFirstCodePoint) {
    const UnicodeTextFolding folding;
    // Queries starting with a letter of ASCII, with one that accented letters fold to,
    // with letters of other scripts, and with a syllable jamo compose into.
    for (const std::string query : {"cache", "k", "\u00e5ngstr\u00f6m", "\u03c3\u03bf\u03c6", "\u6587\u4ef6", "\uac00"}) {
        const std::string folded = folding.fold(query);
        const auto filter = folding.filterFor(folded);
        ASSERT_NE(filter, nullptr) << query;
        const auto lead = static_cast<unsigned char>(folded[0]);
        const std::string first = folded.substr(0, lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3);
        int ruledOut = 0;
        for (char32_t c = 0x20; c <= 0xFFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            // Alone between letters, and before a jamo it may compose with.
            for (const std::string& text : {"x" + utf8(c) + "y", utf8(c) + "\u1161"}) {
                if (UnicodeTextFolding::foldWhole(text).find(first) != std::string::npos)
                    ASSERT_TRUE(filter->mayContain(text)) << query << ": U+" << std::hex << static_cast<unsigned>(c);
                else if (text.front() == 'x')
                    ruledOut += filter->mayContain(text) ? 0 : 1;
            }
        }
        EXPECT_GT(ruledOut, 30000) << query;
    }
    // Bytes that are not UTF-8 hold none of these; the query of U+FFFD has no filter.
    const auto filter = folding.filterFor("cache");
    EXPECT_FALSE(filter->mayContain("\xe6\x96 \xff\xfe \xc3"));
    EXPECT_TRUE(filter->mayContain("\xff Cat"));
    EXPECT_EQ(folding.filterFor("\uFFFD"), nullptr);
}

TEST(UnicodeTextFoldingTest, ASCIIContainmentFindsEitherCaseAnywhere) {
    // At the start, at the very end, after false starts in both cases, and not past the end.
    EXPECT_TRUE(containsFoldingASCII("Cache", "cache"));
    EXPECT_TRUE(containsFoldingASCII("xcAcCACHE", "cache"));
    EXPECT_TRUE(containsFoldingASCII("ccCcache.db", "cache"));
    EXPECT_TRUE(containsFoldingASCII("a-1", "-1"));
    EXPECT_FALSE(containsFoldingASCII("cach", "cache"));
    EXPECT_FALSE(containsFoldingASCII("CACH-E", "cache"));
    EXPECT_FALSE(containsFoldingASCII("caf\xc3\xa9", "cafe"));
    EXPECT_TRUE(containsFoldingASCII("anything", ""));
}

} // namespace
} // namespace plenwick::test
