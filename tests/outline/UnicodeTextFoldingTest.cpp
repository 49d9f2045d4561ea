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
    std::string folded;
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string one = utf8(c);
        // Between letters with and without accents, after itself, and before a mark.
        for (const std::string& text : {"Xé" + one + "q", one + one + "\u0301" + one, "A\u0308" + one + "\u00c5"}) {
            folding.foldInto(text, folded);
            ASSERT_EQ(folded, UnicodeTextFolding::foldWhole(text)) << "U+" << std::hex << static_cast<unsigned>(c);
        }
    }
}

TEST(UnicodeTextFoldingTest, TextsThatComposeAcrossCodePointsOrAreNotUtf8FoldWhole) {
    const UnicodeTextFolding folding;
    // Hangul jamo compose into a syllable; a spacing mark with its letter; a sign
    // beyond the Basic Multilingual Plane; bytes that are not UTF-8.
    for (const std::string text : {std::string("\u1100\u1161\u11a8"), std::string("\u0b47\u0b3e x"),
                                   std::string("\U0001F600 Caf\u00e9"), std::string("caf\xe9 \xff")}) {
        EXPECT_EQ(folding.fold(text), UnicodeTextFolding::foldWhole(text));
    }
    EXPECT_EQ(folding.fold("\u1100\u1161"), "\uac00");
    EXPECT_EQ(folding.fold("Ca\u0308CHE \u00c5ngstr\u00f6m \u03a3\u039f\u03a6\u0399\u0391"), "cache angstrom σοφια");
}

} // namespace
} // namespace plenwick::test
