// The search's folding a code point at a time against the folding of the text as a
// whole, over the whole Basic Multilingual Plane, and the texts folded whole.

#include "outline/UnicodeTextFolding.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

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

// The code points of a folded text, each as UTF-8.
std::vector<std::string> codePoints(const std::string& folded) {
    std::vector<std::string> points;
    for (std::size_t at = 0; at < folded.size();) {
        const auto lead = static_cast<unsigned char>(folded[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        points.push_back(folded.substr(at, length));
        at += length;
    }
    return points;
}

TEST(UnicodeTextFoldingTest, AQuerysFilterKeepsEveryTextWhoseFoldingHoldsTheQuery) {
    const UnicodeTextFolding folding;
    // Queries of ASCII, with letters accented ones fold to, of other scripts, with a
    // syllable jamo compose into, and with letters repeated.
    for (const std::string query : {"cache", "k", "\u00e5ngstr\u00f6m", "\u03c3\u03bf\u03c6", "\u6587\u4ef6", "\uac00",
                                    "stra\u00dfe", "aaa"}) {
        const std::string folded = folding.fold(query);
        const auto filter = folding.filterFor(folded);
        ASSERT_NE(filter, nullptr) << query;
        const std::vector<std::string> points = codePoints(folded);
        int ruledOut = 0;
        for (char32_t c = 0x20; c <= 0xFFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            const std::string one = utf8(c);
            const std::string foldedOne = UnicodeTextFolding::foldWhole(one);
            // The query with one of its code points written as this one, where this
            // one folds to it; and the query after it, or before a jamo it may compose with.
            std::vector<std::string> texts = {one + query, "x" + query + one + "\u1161"};
            for (std::size_t k = 0; k < points.size(); ++k) {
                if (foldedOne != points[k]) continue;
                std::string text;
                for (std::size_t j = 0; j < points.size(); ++j) text += j == k ? one : points[j];
                texts.push_back(text);
            }
            // Each also past a long run of bytes, which is looked at many bytes at a time.
            for (std::size_t n = texts.size(), i = 0; i < n; ++i) texts.push_back(std::string(45, '_') + texts[i]);
            for (const std::string& text : texts) {
                if (UnicodeTextFolding::foldWhole(text).find(folded) != std::string::npos) {
                    ASSERT_TRUE(filter->mayContain(text)) << query << ": U+" << std::hex << static_cast<unsigned>(c);
                }
            }
            ruledOut += filter->mayContain("x" + one + "y") ? 0 : 1;
        }
        EXPECT_GT(ruledOut, 30000) << query;
    }
    // Bytes that are not UTF-8 hold none of these; the query of U+FFFD has no filter.
    const auto filter = folding.filterFor("cache");
    EXPECT_FALSE(filter->mayContain("\xe6\x96 \xff\xfe \xc3"));
    EXPECT_TRUE(filter->mayContain("\xff CacHe"));
    EXPECT_EQ(folding.filterFor("\uFFFD"), nullptr);
}

// The filter looks for the code point of the query whose bytes are likely rarest, not
// the first: names full of letters the first folds from, and none the rarer one does,
// are ruled out without being folded.
TEST(UnicodeTextFoldingTest, AQuerysFilterLooksForItsRarestCodePoint) {
    const UnicodeTextFolding folding;
    const auto filter = folding.filterFor(folding.fold("c\u00e4che"));
    ASSERT_NE(filter, nullptr);
    EXPECT_FALSE(filter->mayContain("\u00e7\u00e7 \u00e9\u00fc \u00c7a c\u00e9 cac"));
    EXPECT_FALSE(filter->mayContain(std::string(300, 'c')));
    EXPECT_TRUE(filter->mayContain("\u00c7A\u0108H\u00c9"));
    EXPECT_TRUE(filter->mayContain("h"));
}

// A query that is not ASCII matches exactly the names whose folding holds its folding,
// filtered or not.
TEST(UnicodeTextFoldingTest, MatchingANonASCIIQueryEqualsContainmentOfTheFoldings) {
    const UnicodeTextFolding folding;
    std::vector<std::string> names = {"cache", "CACHE.db", "\u00c7ACHE", "ca\u0308che", "c\u00e4che", "CA\u0108H\u00c9",
                                      "stra\u00dfe", "STRASSE", "strasse", "\u1e9e", "\uff43ache", "\u6587\u4ef6\u5939",
                                      "\u0434\u043a", "\u0414\u041a\u0418", "\xff\xfe", "caf\xe9", "\U0001F600cache"};
    for (int i = 0; i < 200; ++i) {
        std::string name;
        for (int k = 0; k < 40; ++k) {
            static const char* const pieces[] = {"a", "e", "\u00e9", "\u00fc", "c", "h", "\u00e7", "\u0108", "_", "\u0434",
                                                 "\u03b1", "\u6587", "S", "\u00df", "ss", "\u00e4"};
            name += pieces[(i * 7 + k * (i % 5 + 1)) % 16];
        }
        names.push_back(name);
    }
    for (const std::string query : {"c\u00e4che", "\u00e7a", "stra\u00dfe", "\u00e9\u00fc", "\u0434\u043a", "\u6587",
                                    "\u00e4c", "h\u00e9"}) {
        const OutlineNameMatcher matcher(query, &folding);
        const std::string folded = UnicodeTextFolding::foldWhole(query);
        for (const std::string& name : names)
            EXPECT_EQ(matcher.matches(name), UnicodeTextFolding::foldWhole(name).find(folded) != std::string::npos)
                << query << " in " << name;
    }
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
