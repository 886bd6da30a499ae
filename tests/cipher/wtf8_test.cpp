/*
 * Checks the conversion between UTF-16 and WTF-8, the form of UTF-8 that can also hold a surrogate
 * without its partner. One table pairs UTF-16 strings with their bytes and is run both ways, so a
 * row belongs there only if its bytes are exactly what the encoder gives. The second table goes
 * through the decoder alone and holds what the encoder does not write: overlong, cut or
 * out-of-range bytes, and a pair encoded as two halves.
 */
#include "drenvik/wtf8.h"
#include "rows.h"

#include <gtest/gtest.h>
#include <string>

namespace drenvik {
namespace {

struct CodecCase {
    const char* name;
    std::u16string utf16;
    std::string wtf8;
};

void PrintTo(const CodecCase& row, std::ostream* os) {
    *os << row.name;
}

class Wtf8Test : public testing::TestWithParam<CodecCase> {};

// A Windows name holding a lone surrogate must come back to the same file.
TEST_P(Wtf8Test, EncodesAndComesBack) {
    EXPECT_EQ(Wtf8FromUtf16(GetParam().utf16), GetParam().wtf8);
    EXPECT_EQ(Utf16FromWtf8(GetParam().wtf8), GetParam().utf16);
}

// The literals are split after each lone surrogate because a hex escape takes every hex digit that
// follows: in one piece, \xDBFF and the "b" after it would be one number. The row with a NUL
// passes its length, 3, or the string would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, Wtf8Test,
    testing::Values(CodecCase{"Empty", u"", ""},
                    CodecCase{"AsciiAndNul", std::u16string(u"a\0~", 3), std::string("a\0~", 3)},
                    CodecCase{"EdgesOfTwoAndThreeBytes", u"\u007F\u0080\u07FF\u0800\uFFFF",
                              "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
                    CodecCase{"FirstAndLastPair", u"\U00010000\U0010FFFF",
                              "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
                    CodecCase{"LoneSurrogatesAtTheRangesEdges",
                              u"\xD800"
                              u"a\xDBFF"
                              u"b\xDC00"
                              u"c\xDFFF",
                              "\xED\xA0\x80"
                              "a\xED\xAF\xBF"
                              "b\xED\xB0\x80"
                              "c\xED\xBF\xBF"},
                    CodecCase{"LowBeforeHighIsNoPair", u"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},
                    CodecCase{"HighAtTheEnd", u"\U0001F600\xD83D", "\xF0\x9F\x98\x80\xED\xA0\xBD"}),
    tests::RowName);

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u16string utf16;
};

void PrintTo(const DecodeCase& row, std::ostream* os) {
    *os << row.name;
}

class Utf16FromWtf8Test : public testing::TestWithParam<DecodeCase> {};

// What no name from UTF-16 holds: a form that could be read as another name ("/" or "\" written
// long) must never be.
TEST_P(Utf16FromWtf8Test, ReplacesEachIllFormedSubpart) {
    EXPECT_EQ(Utf16FromWtf8(GetParam().bytes), GetParam().utf16);
}

// ED A0 BD and ED B8 80 are D83D and DE00, which join to U+1F600; the encoder would write F0 9F 98
// 80 for it, so this row cannot be run both ways. F0 9F 98 is a good start cut short and gives one
// U+FFFD, but F0 8F BF BF gives four, since 8F cannot follow F0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16FromWtf8Test,
    testing::Values(
        DecodeCase{"EncodedPairIsThePair", "\xED\xA0\xBD\xED\xB8\x80", u"\U0001F600"},
        DecodeCase{"OverlongSlashTwoBytes", "a\xC0\xAF", u"a\uFFFD\uFFFD"},
        DecodeCase{"OverlongBackslashThreeBytes", "\xE0\x81\x9C", u"\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"PastTheLastCodePoint", "\xF4\x90\x80\x80z", u"\uFFFD\uFFFD\uFFFD\uFFFDz"},
        DecodeCase{"LeadPastF4", "\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"StrayContinuation", "\x80x", u"\uFFFDx"},
        DecodeCase{"CutShortAtTheEnd", "ab\xF0\x9F\x98", u"ab\uFFFD"},
        DecodeCase{"CutSurrogate", "\xED\xA0", u"\uFFFD"},
        DecodeCase{"CutBeforeAscii", "\xE2\x82z", u"\uFFFDz"}),
    tests::RowName);

} // namespace
} // namespace drenvik
