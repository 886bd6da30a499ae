#include "drenvik/cipher.h"
#include "drenvik/utf8.h"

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
        DecodeCase{"MalformedAmidValid", "\xc3\xa9\xff\xc3\xa9", std::string(3, F)}),
    [](const testing::TestParamInfo<DecodeCase>& row) { return row.param.name; });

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
