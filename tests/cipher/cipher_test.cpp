// The named functions one by one, then EncryptText and DecryptText end to end. Every end-to-end
// row runs through both the fast functions and the stepwise ones.
#include "drenvik/cipher.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace drenvik {
namespace {

// Checking the size first stops the test before the loop could index past the end of a shorter
// table.
TEST(Alphabet, CapitalsAreWorthOneToTwentySix) {
    ASSERT_EQ(Alphabet.size(), 26u);
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(Alphabet[static_cast<std::size_t>(i)].letter, 'A' + i);
        EXPECT_EQ(Alphabet[static_cast<std::size_t>(i)].value, i + 1);
    }
}

TEST(Alphabet, LetterValueKnowsOnlyCapitals) {
    // Going through 0 to 255 reaches every value a byte can have. Where char is signed, those from
    // 128 up become negative, and they must still be refused rather than taken for letters.
    for (int byte = 0; byte < 256; ++byte) {
        const char ch = static_cast<char>(byte);
        const std::optional<int> value = LetterValue(ch);
        if (ch >= 'A' && ch <= 'Z') {
            // This has to be an ASSERT, because the next line dereferences the value, which a
            // refused capital would not have.
            ASSERT_EQ(value, ch - 'A' + 1) << byte;
            EXPECT_EQ(ValueLetter(*value), ch);
        } else {
            EXPECT_EQ(value, std::nullopt) << byte;
        }
    }
    // 0 and 27 lie just outside the range of values. 65 is the ASCII code of A, so a letter's code
    // is not accepted in place of its value.
    for (int v : {-1, 0, 27, 64, 65}) {
        EXPECT_EQ(ValueLetter(v), std::nullopt) << v;
    }
}

TEST(Preparation, PrepareAndPad) {
    struct Row {
        std::string_view typed, prepared, paddedMessage, paddedKeystream;
    };
    // Messages are filled with X to the next multiple of five. Keystreams are filled from their
    // own start, but by no more than they hold: one letter gives two, two give four, and only from
    // three on is a multiple of five sure to be reached. Seven letters need three more, so ABCDEFG
    // gets XXX as a message and ABC as a keystream. The row with a NUL gives its lengths, since a
    // view made from a bare literal would end at the NUL.
    const Row rows[] = {
        {"", "", "", ""},
        {"   ", "", "", ""},
        {"A", "A", "AXXXX", "AA"},
        {"ab", "AB", "ABXXX", "ABAB"},
        {"aBc", "ABC", "ABCXX", "ABCAB"},
        {"ABCD", "ABCD", "ABCDX", "ABCDA"},
        {"abcde", "ABCDE", "ABCDE", "ABCDE"},
        {"ABCDEF", "ABCDEF", "ABCDEFXXXX", "ABCDEFABCD"},
        {"ABCDEFG", "ABCDEFG", "ABCDEFGXXX", "ABCDEFGABC"},
        {"ABCDEFGH", "ABCDEFGH", "ABCDEFGHXX", "ABCDEFGHAB"},
        {"ABCDEFGHI", "ABCDEFGHI", "ABCDEFGHIX", "ABCDEFGHIA"},
        {"ABCDEFGHIJ", "ABCDEFGHIJ", "ABCDEFGHIJ", "ABCDEFGHIJ"},
        {"hello world", "HELLOWORLD", "HELLOWORLD", "HELLOWORLD"},
        {"Hello, wORLD", "HELLO,WORLD", "HELLO,WORLDXXXX", "HELLO,WORLDHELL"},
        {" h e ", "HE", "HEXXX", "HEHE"},
        {"1abc", "1ABC", "1ABCX", "1ABC1"},
        {"a\tb 7", "A\tB7", "A\tB7X", "A\tB7A"},
        {"\xE9t\xE9", "\xE9T\xE9", "\xE9T\xE9XX", "\xE9T\xE9\xE9T"},
        {"@[`{", "@[`{", "@[`{X", "@[`{@"},
        {"z\x7F\xFF", "Z\x7F\xFF", "Z\x7F\xFFXX", "Z\x7F\xFFZ\x7F"},
        {std::string_view("a\0b", 3), std::string_view("A\0B", 3), std::string_view("A\0BXX", 5),
         std::string_view("A\0BA\0", 5)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::string(row.typed)));
        EXPECT_EQ(PrepareText(row.typed), row.prepared);
        // Both padding functions get the expected prepared text, not what PrepareText returned, so
        // a mistake in preparing does not also show up as one in padding.
        EXPECT_EQ(PadMessage(row.prepared), row.paddedMessage);
        EXPECT_EQ(PadKeystream(row.prepared), row.paddedKeystream);
    }
}

TEST(Combine, AllPairs) {
    for (int a = 1; a <= 26; ++a) {
        for (int b = 1; b <= 26; ++b) {
            const int sum = CombineEncrypt(a, b);
            const int difference = CombineDecrypt(a, b);
            ASSERT_TRUE(sum >= 1 && sum <= 26) << a << "+" << b;
            ASSERT_TRUE(difference >= 1 && difference <= 26) << a << "-" << b;
            // A result from 1 to 26 that differs from the plain sum by a multiple of 26 can be
            // only one number, so these checks fix the answer for the pair without a table. For 26
            // and 26 the sum is 52 and the result 26, a difference of -26.
            EXPECT_EQ((sum - a - b) % 26, 0) << a << "+" << b;
            EXPECT_EQ((difference - a + b) % 26, 0) << a << "-" << b;
            EXPECT_EQ(CombineDecrypt(sum, b), a) << a << "+" << b;
        }
    }
}

TEST(Combine, WorkedValues) {
    struct Row {
        int a, b, encrypted, decrypted;
    };
    // The rows cover both ways round the alphabet's end. 23 + 6 = 29 loses 26 and gives 3; 3 - 6 =
    // -3 gains 26 and gives 23. A sum of exactly 26 stays 26, and a difference of 0 becomes 26, as
    // there is no letter worth 0.
    const Row rows[] = {
        {8, 1, 9, 7},  {23, 6, 3, 17}, {18, 8, 26, 10}, {26, 26, 26, 26},
        {9, 1, 10, 8}, {3, 6, 9, 23},  {26, 8, 8, 18},  {1, 26, 1, 1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CombineEncrypt(row.a, row.b), row.encrypted) << row.a << "+" << row.b;
        EXPECT_EQ(CombineDecrypt(row.a, row.b), row.decrypted) << row.a << "-" << row.b;
    }
}

TEST(GroupInFives, Groups) {
    struct Row {
        std::string_view letters, grouped;
    };
    // Spaces already in the input do not count towards a group, and a space stands only between
    // groups: five letters end without one, and the sixth brings it.
    const Row rows[] = {
        {"", ""},
        {"   ", ""},
        {"A", "A"},
        {"ABCDE", "ABCDE"},
        {"ABCDEF", "ABCDE F"},
        {"ABCDEFGHIJ", "ABCDE FGHIJ"},
        {"ABCDEFGHIJKLMNOP", "ABCDE FGHIJ KLMNO P"},
        {" AB CDE FG ", "ABCDE FG"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GroupInFives(row.letters), row.grouped) << row.letters;
    }
}

using Operation = std::string (*)(std::string_view, std::string_view);
struct Implementation {
    const char* name;
    Operation encrypt;
    Operation decrypt;
};
// A row added to either end-to-end table below is run through both entries, so the two can't drift
// apart on a tested case without a failure that names which one is wrong.
constexpr Implementation kImplementations[] = {
    {"fast", EncryptText, DecryptText},
    {"stepwise", EncryptTextStepwise, DecryptTextStepwise},
};

// The row only views its strings. An output built on the spot, such as kAtoZ + "XXXX", lives until
// the ExpectRows call that holds it has returned, so rows like that must not be kept in a variable
// for later.
struct CipherRow {
    std::string_view input, key, output;
};

// The pointer to member picks the encrypt or the decrypt column, so one loop serves both
// directions.
void ExpectRows(Operation Implementation::*operation, std::initializer_list<CipherRow> rows) {
    for (const Implementation& implementation : kImplementations) {
        for (const CipherRow& row : rows) {
            EXPECT_EQ((implementation.*operation)(row.input, row.key), row.output)
                << implementation.name << ": " << testing::PrintToString(std::string(row.input))
                << " with " << testing::PrintToString(std::string(row.key));
        }
    }
}

const std::string kAtoZ = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Z is worth 26 and leaves a letter unchanged. Thirty are needed because the 26 letters are padded
// to 30, and a shorter keystream would cut off the four X.
const std::string kThirtyZ(30, 'Z');

// A position with a non-letter on either side uses up its keystream letter and writes nothing. A1C
// is padded to A1CXX; against ABCDE, A + A = B, the 1 is dropped, C + C = F, X + D = 28 - 26 = B
// and X + E = 29 - 26 = C, hence BFBC. The result also ends where the padded keystream does: K
// becomes KK, so HELLO gives only SP.
TEST(EncryptText, EndToEnd) {
    ExpectRows(&Implementation::encrypt,
               {
                   {"HWR", "AFH", "ICZYD"}, // worked values, then X+A and X+F
                   {"hello", "abcde", "IGOPT"},
                   {"ZZZZZ", "ABCDE", "ABCDE"}, // Z gives the keystream letter
                   {kAtoZ, kThirtyZ, "ABCDE FGHIJ KLMNO PQRST UVWXY ZXXXX"},
                   {"ABCD", "WXYZ", "XZBDU"}, // one X, the keystream's first letter
                   {"ab", "QRST", "RTQRO"},
                   {"A1C", "ABCDE", "BFBC"}, // the digit consumes a keystream letter
                   {"HELLO,WORLD", "ABCDEFGHIJKLMNO", "IGOPT DWAVO JKLM"},
                   {"HELLO", "K", "SP"},    // one letter pads to two
                   {"HELLO", "KE", "SJWQ"}, // two letters pad to four
                   {"ATTACKATDAWN", "Z", "AT"},
                   {"ABCDEFGHIJ", "ABCDE", "BDFHJ"},    // nothing past the keystream
                   {"HELLO", "AB1DE", "IGPT"},          // a non-letter in the keystream
                   {"ABCDEFG", "1BCDEFG", "DFHJL NZA"}, // the digit is copied into the padding
                   {"\200A", "ABCDE", "CABC"},          // an octal escape: 0x80, then A
                   {"attack at dawn", "lemon lemon lemon", "MYGPQ WFGSO ISKML"},
                   {"Attack At Dawn", "LEMONLEMONLEMON", "MYGPQ WFGSO ISKML"},
                   {"   ", "ABCDE", ""},
                   {"HELLO", "   ", ""},
                   {"", "ABC", ""},
                   {"ABC", "", ""},
                   {"", "", ""},
               });
}

// Decryption ignores the spaces between groups and writes none. BFBC does not lead back to A1C: B
// - A = A and F - B = D, then B - C and C - D are both -1, which becomes 25, or Y. The dropped
// digit has shifted the later letters against the keystream.
TEST(DecryptText, EndToEnd) {
    ExpectRows(&Implementation::decrypt,
               {
                   {"ICZYD", "AFH", "HWRXX"}, // padding is kept
                   {"icz yd", "a f h", "HWRXX"},
                   {"ABCDE", "ABCDE", "ZZZZZ"}, // equal letters give Z
                   {"ABCDE FGHIJ KLMNO PQRST UVWXY ZXXXX", kThirtyZ, kAtoZ + "XXXX"},
                   {"XZBDU", "WXYZ", "ABCDX"},
                   {"BFBC", "ABCDE", "ADYY"}, // never padded
                   {"HELLO", "K", "WT"},
                   {"HELLO", "KE", "WZAG"},
                   {"ABCDEFGHIJ", "ABCDE", "ZZZZZ"},
                   {"AB1DE", "BBBBB", "YZBC"},
                   {"IGOPT DWAVO JKLM", "ABCDEFGHIJKLMNO",
                    "HELLOXPSMEYYYY"}, // the comma's position is gone
                   {"HEL LO", "   ", ""},
                   {"   ", "ABCDE", ""},
                   {"", "", ""},
               });
}

TEST(TextFromCodePoints, AsciiStays) {
    std::u32string codePoints;
    std::string bytes;
    for (char32_t cp = 0; cp < 0x80; ++cp) {
        codePoints += cp;
        bytes += static_cast<char>(cp);
    }
    EXPECT_EQ(TextFromCodePoints(codePoints), bytes); // NUL included
    EXPECT_EQ(TextFromCodePoints(U""), "");
}

TEST(TextFromCodePoints, EverythingElseIsOneNonLetterNonSpace) {
    const char32_t foreign[] = {
        U'\u00E9',     U'\u00DF', U'\u0131', U'\u017F', U'\uFF21', U'\u00A0',
        U'\U0001F600', U'\uFFFD', 0x80,      0xFF,      0x100,     0x141,
        0x161,         0x120,     0xD800,    0x10FFFF,  0x110000,  0xFFFFFFFF,
    };
    for (char32_t cp : foreign) {
        const std::string text = TextFromCodePoints(std::u32string(1, cp));
        ASSERT_EQ(text.size(), 1u) << static_cast<std::uint32_t>(cp);
        EXPECT_EQ(LetterValue(text[0]), std::nullopt) << static_cast<std::uint32_t>(cp);
        EXPECT_EQ(PrepareText(text), text)
            << static_cast<std::uint32_t>(cp); // not a space, not a lower-case letter
    }
    // The expected bytes are written in octal because such an escape ends after three digits. In
    // hex, the b that follows would be read as part of the number.
    EXPECT_EQ(TextFromCodePoints(U"\uFF21b \u00E9"), "\200b \200");
    // One position each: the é takes the first keystream letter.
    EXPECT_EQ(EncryptText(TextFromCodePoints(U"\u00E9A"), "ABCDE"), "CABC");
    EXPECT_EQ(EncryptText(TextFromCodePoints(U"\U0001F600A"), "ABCDE"), "CABC");
}

struct LengthCase {
    std::size_t length;
    std::size_t paddedMessage;
    std::size_t paddedKeystream;
};

// GoogleTest finds this by the argument's type and uses it to describe the parameter, in place of
// a dump of its bytes.
void PrintTo(const LengthCase& row, std::ostream* os) {
    *os << "length " << row.length;
}

class PaddedLengthTest : public testing::TestWithParam<LengthCase> {};

// The lengths must be those the padding functions give, or a warning counts what the cipher
// does not do.
TEST_P(PaddedLengthTest, MatchesThePaddingItself) {
    const LengthCase& row = GetParam();
    const std::string text(row.length, 'Q');
    EXPECT_EQ(PaddedMessageLength(row.length), row.paddedMessage);
    EXPECT_EQ(PaddedKeystreamLength(row.length), row.paddedKeystream);
    EXPECT_EQ(PadMessage(text).size(), row.paddedMessage);
    EXPECT_EQ(PadKeystream(text).size(), row.paddedKeystream);
}

// Lengths 1 and 2 are those where the keystream is too short to fill up to five; 0, 5 and 15 must
// gain nothing.
INSTANTIATE_TEST_SUITE_P(Lengths, PaddedLengthTest,
                         testing::Values(LengthCase{0, 0, 0}, LengthCase{1, 5, 2},
                                         LengthCase{2, 5, 4}, LengthCase{3, 5, 5},
                                         LengthCase{4, 5, 5}, LengthCase{5, 5, 5},
                                         LengthCase{6, 10, 10}, LengthCase{7, 10, 10},
                                         LengthCase{11, 15, 15}, LengthCase{15, 15, 15}));

// What a piece writes and where the next one starts: the keystream position counts every
// prepared character, also those past the keystream's end; decryption keeps the group as it was.
TEST(Pieces, WriteAndCarryOn) {
    struct Row {
        bool encrypt;
        std::string piece;
        std::string_view keystream;
        StreamPosition at;
        std::string_view written;
        StreamPosition next;
    };
    // A piece is neither filled with X nor is its keystream padded; ZZ here covers two positions
    // and no more. A group of 5 is full with its space still owed, so the piece starting at {3, 5}
    // writes the space before A and ends with 2 in the group. A B starts past the keystream's end
    // and writes nothing, but still moves the position from 5 to 7, the space not counting.
    const Row rows[] = {
        {true, "ab cd", "ZZZZZ", {0, 0}, "ABCD", {4, 4}},
        {true, "AB", "ZZZZZZZZ", {3, 5}, " AB", {5, 2}},
        {true, "ABCDEFG", "ZZ", {0, 0}, "AB", {7, 2}},
        {true, "A B", "ZZ", {5, 3}, "", {7, 3}},
        {true, std::string(5000, 'A') + " ", "ZZ", {0, 0}, "AA", {5000, 2}},
        {true, "", "ZZ", {1, 1}, "", {1, 1}},
        {false, "AB CD", "ZZZZZ", {1, 3}, "ABCD", {5, 3}},
        {false, std::string(4500, 'B'), "A", {0, 2}, "A", {4500, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.piece.substr(0, 20));
        std::string out(EncryptedPieceRoom(row.piece.size()), '.');
        const std::optional<PieceWritten> written =
            row.encrypt ? EncryptPiece(row.piece, row.keystream, row.at, out)
                        : DecryptPiece(row.piece, row.keystream, row.at, out);
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(out.substr(0, written->size), row.written);
        EXPECT_EQ(written->next.keystream, row.next.keystream);
        EXPECT_EQ(written->next.group, row.next.group);
    }
}

// The room promised for a piece is the most it writes: a buffer one byte short is refused
// whole, before anything is written.
TEST(Pieces, BufferShortOfTheRoomIsRefused) {
    // Z keeps the letters readable in the result. Starting with a full group makes the piece need
    // the most spaces: eleven letters and three spaces, 14 characters.
    const std::string keystream(40, 'Z');
    std::string out(EncryptedPieceRoom(11) - 1, '.');
    EXPECT_EQ(EncryptPiece("ABCDEFGHIJK", keystream, {0, 5}, out), std::nullopt);
    // The dots show that the refused call left the buffer untouched, so the same piece can be
    // tried again from the same position once there is room.
    EXPECT_EQ(out, std::string(out.size(), '.'));
    out.push_back('.');
    const std::optional<PieceWritten> written = EncryptPiece("ABCDEFGHIJK", keystream, {0, 5}, out);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(out.substr(0, written->size), " ABCDE FGHIJ K");
    EXPECT_EQ(DecryptPiece("ABC", keystream, {}, std::span<char>(out).first(2)), std::nullopt);
}

} // namespace
} // namespace drenvik
