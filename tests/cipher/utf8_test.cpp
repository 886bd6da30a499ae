#include "drenvik/cipher.h"
#include "drenvik/utf8.h"
#include "rows.h"

#include <gtest/gtest.h>
#include <string>

namespace drenvik {
namespace {

using namespace std::string_literals;

constexpr char F = kForeignCharacter;

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::string text;
};

void PrintTo(const DecodeCase& row, std::ostream* os) {
    *os << row.name;
}

class TextFromUtf8Test : public testing::TestWithParam<DecodeCase> {};

TEST_P(TextFromUtf8Test, GivesOnePositionPerCharacter) {
    EXPECT_EQ(TextFromUtf8(GetParam().bytes), GetParam().text);
}

// Each maximal ill-formed subpart must be exactly one position, as a window decodes it: more or
// fewer would shift every later message letter against its keystream letter. A byte that can
// start no character the bytes after it continue is a subpart of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFromUtf8Test,
    testing::Values(
        DecodeCase{"AsciiUnchanged", "Hello, World\t42~", "Hello, World\t42~"},
        DecodeCase{"AsciiControlAndNulKept", "a\0b\x7f"s, "a\0b\x7f"s},
        DecodeCase{"TwoByteAccent", "caf\xc3\xa9!", "caf"s + F + "!"},
        DecodeCase{"ThreeByteEuro", "5\xe2\x82\xac", "5"s + F},
        DecodeCase{"FourByteEmoji", "a\xf0\x9f\x98\x80z", "a"s + F + "z"},
        DecodeCase{"NoBreakSpaceIsNoSpace", "a\xc2\xa0z", "a"s + F + "z"},
        DecodeCase{"FullwidthCapitalIsNoLetter", "\xef\xbc\xa1", std::string(1, F)},
        DecodeCase{"SharpSAndDotlessI", "\xc3\x9f\xc4\xb1", std::string(2, F)},
        DecodeCase{"StrayContinuationBytesEachCount", "a\x80\xbfz", "a"s + F + F + "z"},
        DecodeCase{"InvalidLeadByte", "a\xffz", "a"s + F + "z"},
        DecodeCase{"TruncatedAtEnd", "ab\xe2\x82", "ab"s + F},
        DecodeCase{"TruncatedFourByteAtEnd", "ab\xf0\x9f\x98", "ab"s + F},
        DecodeCase{"TruncatedBeforeAscii", "\xe2\x82z", F + "z"s},
        DecodeCase{"TruncatedBeforeAnotherCharacter", "\xe2\x82\xc3\xa9", std::string(2, F)},
        DecodeCase{"OverlongSlashTwoBytes", "\xc0\xaf", std::string(2, F)},
        DecodeCase{"OverlongSlashThreeBytes", "x\xe0\x80\xafy", "x"s + F + F + F + "y"},
        DecodeCase{"OverlongNul", "\xc0\x80", std::string(2, F)},
        DecodeCase{"EncodedHighSurrogate", "Z\xed\xa0\x80HELLO", "Z"s + F + F + F + "HELLO"},
        DecodeCase{"EncodedSurrogatePair", "\xed\xa0\xbd\xed\xb8\x80", std::string(6, F)},
        DecodeCase{"BeyondLastCodePoint", "\xf4\x90\x80\x80", std::string(4, F)},
        DecodeCase{"TruncatedEdgeOfRange", "\xf4\x8f\xbf", std::string(1, F)},
        DecodeCase{"LastCodePoint", "\xf4\x8f\xbf\xbf", std::string(1, F)},
        DecodeCase{"MalformedAmidValid", "\xc3\xa9\xff\xc3\xa9", std::string(3, F)},
        // No window field holds a line break, so none is a position; their neighbours are.
        DecodeCase{"LineFeedDropped", "a\nb", "ab"}, DecodeCase{"VerticalTabDropped", "a\vb", "ab"},
        DecodeCase{"FormFeedDropped", "a\fb", "ab"},
        DecodeCase{"CarriageReturnDropped", "a\rb", "ab"},
        DecodeCase{"NextLineDropped", "a\xc2\x85z", "az"},
        DecodeCase{"LineSeparatorDropped", "a\xe2\x80\xa8z", "az"},
        DecodeCase{"ParagraphSeparatorDropped", "\xe2\x80\xa9z\xe2\x80\xa9", "z"},
        DecodeCase{"OnlyBreaks", "\r\n\v\f\xc2\x85", ""},
        // NOLINTNEXTLINE(misc-misleading-bidirectional): U+202A is the neighbour of U+2029
        DecodeCase{"NeighboursOfTheBreaksKept", "\t\x0e\xc2\x84\xc2\x86\xe2\x80\xa7\xe2\x80\xaa",
                   "\t\x0e\x80\x80\x80\x80"},
        DecodeCase{"BreakBesideMalformed", "\xe2\x80\x0b\xc2", std::string(2, F)}),
    tests::RowName);

TEST(TextFromUtf8, LongTextCrossesChunksWithoutLosingPositions) {
    // Large enough to be decoded in several pieces; one malformed byte sits at the very end.
    std::string bytes;
    std::string text;
    for (int i = 0; i < 10000; ++i) {
        bytes += "a\xc3\xa9";
        text += "a"s + F;
    }
    bytes += '\xff';
    text += F;
    EXPECT_EQ(TextFromUtf8(bytes), text);
}

} // namespace
} // namespace drenvik

namespace drenvik {
namespace {

struct OwnTextCase {
    const char* name;
    std::string bytes;
    bool own;
};

class IsOwnTextTest : public testing::TestWithParam<OwnTextCase> {};

// The fast path of every decoder: a line that says yes is used as its own Text, so a break missed
// here would be a position again.
TEST_P(IsOwnTextTest, TellsTheBytesThatAreTheirOwnText) {
    EXPECT_EQ(IsOwnText(GetParam().bytes), GetParam().own);
    EXPECT_EQ(IsOwnText(GetParam().bytes), TextFromUtf8(GetParam().bytes) == GetParam().bytes);
}

// A break or a byte above 0x7F at each place of a block of 64 and of the rest after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsOwnTextTest,
    testing::Values(OwnTextCase{"Empty", "", true},
                    OwnTextCase{"Ascii", "Attack at dawn!\t~\x0e\x09", true},
                    OwnTextCase{"Tab", std::string(70, '\t'), true},
                    OwnTextCase{"LineFeed", std::string(64, 'a') + "\n", false},
                    OwnTextCase{"VerticalTabFirstInBlock", std::string(1, '\v').append(63, 'a'),
                                false},
                    OwnTextCase{"FormFeedLastInBlock", std::string(63, 'a') + "\f", false},
                    OwnTextCase{"CarriageReturnInRest", std::string(65, 'a') + "\r", false},
                    OwnTextCase{"NextLine", "a\xc2\x85", false},
                    OwnTextCase{"HighByte", std::string(100, 'a') + "\xc3\xa9", false}),
    tests::RowName);

} // namespace
} // namespace drenvik
