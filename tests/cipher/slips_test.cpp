// The slips found in results worked by hand, as the check words them: each kind alone, several on
// one line, the runs, the hints, the ties and where explaining gives way to a letter-by-letter
// comparison. Random lines with planted slips are in the property test below.
#include "drenvik/cipher.h"
#include "drenvik/slips.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace drenvik {
namespace {

// Two sheets worked out on paper: "meet at the bridge" fills three groups exactly and gives
// XCWPN JFYYC VFDLS; "attack at dawn" ends in three padding letters and gives RQYSW JVCSQ XGBDE.
constexpr std::string_view kBridge = "meet at the bridge";
constexpr std::string_view kBridgeKey = "KXRVMPLQTADWZENBYHOS";
constexpr std::string_view kDawn = "attack at dawn";
constexpr std::string_view kDawnKey = "QWERTYUIOPASDFG";

struct SlipCase {
    const char* name;
    bool encrypt;
    std::string_view text;
    std::string_view key;
    std::string hand;
    std::string report; // one line per slip, or "letter by letter"
};

void PrintTo(const SlipCase& row, std::ostream* os) {
    *os << row.name;
}

std::string Report(const Worksheet& sheet, std::string_view hand) {
    const std::optional<std::vector<Slip>> slips = FindSlips(sheet, PrepareHand(hand).letters);
    if (!slips) {
        return "letter by letter";
    }
    std::string report;
    for (const Slip& slip : *slips) {
        report += DescribeSlip(sheet, slip) + "\n";
    }
    return report;
}

Worksheet SheetFor(const SlipCase& row) {
    return row.encrypt ? Worksheet::Encrypt(row.text, row.key)
                       : Worksheet::Decrypt(row.text, row.key);
}

class SlipReportTest : public testing::TestWithParam<SlipCase> {};

TEST_P(SlipReportTest, SaysWhatWentWrong) {
    const SlipCase& row = GetParam();
    EXPECT_EQ(Report(SheetFor(row), row.hand), row.report);
}

TEST_P(SlipReportTest, SlipsRebuildTheHandLetters) {
    const SlipCase& row = GetParam();
    const Worksheet sheet = SheetFor(row);
    const std::string hand = PrepareHand(row.hand).letters;
    if (const std::optional<std::vector<Slip>> slips = FindSlips(sheet, hand)) {
        EXPECT_EQ(ApplySlips(sheet, *slips), hand);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SlipReportTest,
    testing::Values(
        SlipCase{"Agrees", true, kBridge, kBridgeKey, "xcwpn jfyyc vfdls", ""},
        SlipCase{"WrongLetter", true, kBridge, kBridgeKey, "XCWPN JFYYC VFDXS",
                 "group 3, letter 4: you wrote X, it is L: G (7) + E (5) = 12 = L\n"},
        SlipCase{"FirstLeftOut", true, kBridge, kBridgeKey, "CWPNJ FYYCV FDLS",
                 "group 1, letter 1: you left out X: M (13) + K (11) = 24 = X\n"},
        SlipCase{"ExtraBeforeTheFirst", true, kBridge, kBridgeKey, "AXCWP NJFYY CVFDL S",
                 "before group 1, letter 1: you wrote A too many\n"},
        SlipCase{"Swapped", true, kBridge, kBridgeKey, "XCWPN JFYCY VFDLS",
                 "group 2, letters 4 and 5: you swapped them, you wrote CY, it is YC\n"},
        SlipCase{"SwappedAcrossGroups", true, kBridge, kBridgeKey, "XCWPJ NFYYC VFDLS",
                 "group 1, letter 5 and group 2, letter 1: you swapped them, you wrote JN, it "
                 "is NJ\n"},
        // Left out X and one too many Z would do as well; two wrong letters are likelier.
        SlipCase{"TiePrefersWrongLetters", true, kBridge, kBridgeKey, "CZWPN JFYYC VFDLS",
                 "group 1, letter 1: you wrote C, it is X: M (13) + K (11) = 24 = X\n"
                 "group 1, letter 2: you wrote Z, it is C: E (5) + X (24) = 29 - 26 = 3 = C\n"},
        SlipCase{"SeveralOnOneLine", true, kBridge, kBridgeKey, "XCWQN JYYCV EDLSX",
                 "group 1, letter 4: you wrote Q, it is P: T (20) + V (22) = 42 - 26 = 16 = P "
                 "(one too many)\n"
                 "group 2, letter 2: you left out F: T (20) + L (12) = 32 - 26 = 6 = F\n"
                 "group 3, letter 2: you wrote E, it is F: I (9) + W (23) = 32 - 26 = 6 = F "
                 "(one too few)\n"
                 "after group 3, letter 5: you wrote X too many\n"},
        SlipCase{"DecryptionLeftOut", false, "RQYSW JVCSQ XGBDE", kDawnKey, "ATTAKATDAWNXXX",
                 "letter 5: you left out C: W (23) - T (20) = 3 = C\n"},
        SlipCase{"DecryptionSwapped", false, "XCWPN JFYYC VFDLS", kBridgeKey, "MEEATTTHEBRIDGE",
                 "letters 4 and 5: you swapped them, you wrote AT, it is TA\n"},
        SlipCase{"NothingWritten", true, kDawn, kDawnKey, "",
                 "from group 1, letter 1 on: you stopped short and left out 15 letters: R = "
                 "A (1) + Q (17) = 18, Q = T (20) + W (23) = 43 - 26 = 17, Y = T (20) + E (5) = "
                 "25, S = A (1) + R (18) = 19, W = C (3) + T (20) = 23, J = K (11) + Y (25) = 36 "
                 "- 26 = 10, V = A (1) + U (21) = 22, C = T (20) + I (9) = 29 - 26 = 3, S = D "
                 "(4) + O (15) = 19, Q = A (1) + P (16) = 17, and 5 more\n"},
        SlipCase{"AnotherKey", true, kBridge, kBridgeKey, "QWERT YUIOP ASDFG", "letter by letter"}),
    [](const testing::TestParamInfo<SlipCase>& row) { return row.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Runs, SlipReportTest,
    testing::Values(
        // A key letter used before its own position is early, after it late.
        SlipCase{"KeyOneEarly", true, kBridge, kBridgeKey, "XCWPN FKBFF OIIUG",
                 "group 2, letter 1 to group 3, letter 5: you used the key one letter early (each "
                 "sum took the key letter of the next position)\n"},
        SlipCase{"KeyOneLate", true, kBridge, kBridgeKey, "XPCLW JFYYC VFDLS",
                 "group 1, letters 2 to 5: you used the key one letter late (each sum took the "
                 "key letter of the previous position)\n"},
        SlipCase{"KeyTwoEarly", true, kBridge, kBridgeKey, "XCWPN JFYYC RNRID",
                 "group 3, letters 1 to 5: you used the key two letters early (each sum took the "
                 "key letter two positions on)\n"},
        SlipCase{"KeyTwoLate", true, kBridge, kBridgeKey, "XCPRS PGYYC VFDLS",
                 "group 1, letter 3 to group 2, letter 2: you used the key two letters late "
                 "(each sum took the key letter two positions back)\n"},
        SlipCase{"SubtractedInEncryption", true, kBridge, kBridgeKey, "XCWPN DHQKA VFDLS",
                 "group 2, letters 1 to 5: you subtracted the key letter instead of adding it\n"},
        // Letter 5 comes out right either way and stays inside the run.
        SlipCase{"AddedInDecryption", false, "XCWPN JFYYC VFDLS", kBridgeKey, "IAOLAZRPSBRIDGE",
                 "letters 1 to 9: you added the key letter instead of subtracting it\n"},
        SlipCase{"PaddingLeftOut", true, kDawn, kDawnKey, "RQYSW JVCSQ XG",
                 "group 3, letters 3 to 5: you left out the padding: B = X (24) + D (4) = 28 - 26 "
                 "= 2, D = X (24) + F (6) = 30 - 26 = 4, E = X (24) + G (7) = 31 - 26 = 5\n"},
        // Only part of the padding: the letter is left out, not the padding.
        SlipCase{"LastPaddingLetterLeftOut", true, kDawn, kDawnKey, "RQYSW JVCSQ XGBD",
                 "group 3, letter 5: you left out E: X (24) + G (7) = 31 - 26 = 5 = E\n"},
        // Two in a row are no run: each is told with its hint.
        SlipCase{"TwoLateAreNoRun", true, kBridge, kBridgeKey, "XCWPN JFYYC VFDUG",
                 "group 3, letter 4: you wrote U, it is L: G (7) + E (5) = 12 = L (with the key "
                 "letter of the next position, N)\n"
                 "group 3, letter 5: you wrote G, it is S: E (5) + N (14) = 19 = S (with the key "
                 "letter of the next position, B)\n"}),
    [](const testing::TestParamInfo<SlipCase>& row) { return row.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Hints, SlipReportTest,
    testing::Values(
        SlipCase{"OneTooMany", true, kBridge, kBridgeKey, "XCWQN JFYYC VFDLS",
                 "group 1, letter 4: you wrote Q, it is P: T (20) + V (22) = 42 - 26 = 16 = P "
                 "(one too many)\n"},
        SlipCase{"OneTooFew", true, kBridge, kBridgeKey, "XCWPN JFYYC VEDLS",
                 "group 3, letter 2: you wrote E, it is F: I (9) + W (23) = 32 - 26 = 6 = F "
                 "(one too few)\n"},
        SlipCase{"NextKey", true, kBridge, kBridgeKey, "XWWPN JFYYC VFDLS",
                 "group 1, letter 2: you wrote W, it is C: E (5) + X (24) = 29 - 26 = 3 = C "
                 "(with the key letter of the next position, R)\n"},
        SlipCase{"PreviousKey", true, kBridge, kBridgeKey, "XCWPN JJYYC VFDLS",
                 "group 2, letter 2: you wrote J, it is F: T (20) + L (12) = 32 - 26 = 6 = F "
                 "(with the key letter of the previous position, P)\n"},
        SlipCase{"SubtractedInsteadOfAdded", true, kBridge, kBridgeKey, "XCMPN JFYYC VFDLS",
                 "group 1, letter 3: you wrote M, it is W: E (5) + R (18) = 23 = W (subtracted "
                 "instead of added)\n"},
        SlipCase{"AddedInsteadOfSubtracted", false, "XCWPN JFYYC VFDLS", kBridgeKey,
                 "MEELATTHEBRIDGE",
                 "letter 4: you wrote L, it is T: P (16) - V (22) + 26 = 20 = T (added instead "
                 "of subtracted)\n"},
        SlipCase{"PaddingX", true, kDawn, kDawnKey, "RQYSW JVCSQ XGBAE",
                 "group 3, letter 4: you wrote A, it is D: X (24) + F (6) = 30 - 26 = 4 = D (a "
                 "padding X)\n"},
        // One too few and the previous key letter both give P: no hint.
        SlipCase{"TwoCausesNoHint", true, kDawn, kDawnKey, "RQYSW JVCSP XGBDE",
                 "group 2, letter 5: you wrote P, it is Q: A (1) + P (16) = 17 = Q\n"},
        // The padding is no cause where another fits.
        SlipCase{"OneTooManyInThePadding", true, kDawn, kDawnKey, "RQYSW JVCSQ XGCDE",
                 "group 3, letter 3: you wrote C, it is B: X (24) + D (4) = 28 - 26 = 2 = B (one "
                 "too many)\n"}),
    [](const testing::TestParamInfo<SlipCase>& row) { return row.param.name; });

// Random lines with slips of every kind planted: whatever is found rebuilds the hand letters, is
// never more than was planted nor more than a letter-by-letter comparison counts, and is found
// whenever what was planted is within the limit.
std::string Random(std::mt19937& rng, std::size_t length) {
    std::uniform_int_distribution<int> letter(0, 25);
    std::string text(length, 'A');
    for (char& ch : text) {
        ch = static_cast<char>('A' + letter(rng));
    }
    return text;
}

constexpr std::string_view kDawnCipher = "RQYSW JVCSQ XGBDE";
constexpr std::string_view kShortKey = "QWERTYUIOPASD"; // pads itself with QW for "attack at dawn"

// Each slip told once, where it happened, with the one cause that explains it.
INSTANTIATE_TEST_SUITE_P(
    OneCause, SlipReportTest,
    testing::Values(
        SlipCase{"AtSignAndZeroForZ", false, "QWERA", kDawnKey, "@0ZZG",
                 "letter 1: you wrote '@', which is no letter, it is Z: Q (17) - Q (17) + 26 = 26 "
                 "= Z (Z is 26, not 0)\n"
                 "letter 2: you wrote '0', which is no letter, it is Z: W (23) - W (23) + 26 = 26 "
                 "= Z (Z is 26, not 0)\n"},
        SlipCase{"SumWrittenAsANumber", true, kDawn, kDawnKey, "RQYSW 36VCSQ XGBDE",
                 "group 2, letter 1: you wrote 36, it is J: K (11) + Y (25) = 36 - 26 = 10 = J "
                 "(take 26 off: 36 - 26 = 10)\n"},
        SlipCase{"ValueWrittenAsANumber", true, kDawn, kDawnKey, "RQYSW 10VCSQ XGBDE",
                 "group 2, letter 1: you wrote 10, it is J: K (11) + Y (25) = 36 - 26 = 10 = J "
                 "(its value, not its letter)\n"},
        SlipCase{"DigitThatLooksLikeTheLetter", true, "hold the line", kDawnKey,
                 "YLQVN G2UXD FQBDE",
                 "group 2, letter 2: you wrote '2', which is no letter, it is Z: E (5) + U (21) = "
                 "26 = Z (the digit 2 for the letter Z)\n"},
        SlipCase{"OtherNonLetterInItsPlace", true, kDawn, kDawnKey, "RQYSW JVCS[ XGBDE",
                 "group 2, letter 5: you wrote '[', which is no letter, it is Q: A (1) + P (16) = "
                 "17 = Q\n"},
        SlipCase{"SeparatorsTakeNoPlace", true, kDawn, kDawnKey, "RQYSW-JVCSQ.XGBDE", ""},
        SlipCase{"GroupSkipped", true, kDawn, kDawnKey, "RQYSW XGBDE",
                 "group 2: you left out the whole group, JVCSQ: J = K (11) + Y (25) = 36 - 26 = "
                 "10, V = A (1) + U (21) = 22, C = T (20) + I (9) = 29 - 26 = 3, S = D (4) + O "
                 "(15) = 19, Q = A (1) + P (16) = 17\n"},
        SlipCase{"GroupWrittenTwice", true, kDawn, kDawnKey, "RQYSW JVCSQ JVCSQ XGBDE",
                 "after group 2: you wrote group 2 twice, JVCSQ\n"},
        SlipCase{"LettersLeftOutInOnePlace", true, kDawn, kDawnKey, "RQYSW JSQXG BDE",
                 "group 2, letters 2 and 3: you left out VC: V = A (1) + U (21) = 22, C = T (20) + "
                 "I (9) = 29 - 26 = 3\n"},
        SlipCase{"StoppedShort", true, kDawn, kDawnKey, "RQYSW JVC",
                 "from group 2, letter 4 on: you stopped short and left out SQXGBDE: S = D (4) + "
                 "O (15) = 19, Q = A (1) + P (16) = 17, X = W (23) + A (1) = 24, G = N (14) + S "
                 "(19) = 33 - 26 = 7, B = X (24) + D (4) = 28 - 26 = 2, D = X (24) + F (6) = 30 - "
                 "26 = 4, E = X (24) + G (7) = 31 - 26 = 5\n"},
        SlipCase{"RunOnPastTheEnd", true, kDawn, kDawnKey, "RQYSW JVCSQ XGBDE QQQ",
                 "after group 3, letter 5: you wrote 3 letters too many, QQQ\n"},
        SlipCase{"WrittenPastTheKeystream", true, kDawn, "QWERTYUIOP", "RQYSW JVCSQ XGBDE",
                 "after group 2, letter 5: you wrote 5 letters too many, XGBDE; the keystream "
                 "covers 10 of the 15 positions, so the result ends there\n"},
        SlipCase{"EveryLetterOneTooFew", true, kDawn, kDawnKey, "QPXRV IUBRP WFACD",
                 "group 1, letter 1 to group 3, letter 5: every letter is one too few, as if you "
                 "counted A as 0\n"},
        SlipCase{"DecryptionEveryLetterOneTooMany", false, kDawnCipher, kDawnKey, "BUUBDLBUEBXOYYY",
                 "letters 1 to 15: every letter is one too many, as if you counted A as 0\n"},
        SlipCase{"KeyThreeEarly", true, kDawn, kDawnKey, "SNSVL ZQUWE CUBDE",
                 "group 1, letter 1 to group 3, letter 2: you used the key 3 letters early (each "
                 "sum took the key letter 3 positions on)\n"},
        // The key goes on past the message: so does the run.
        SlipCase{"KeyEarlyToTheLineEnd", true, kBridge, kBridgeKey, "ZUQKUUXEEGFKCOT",
                 "group 1, letter 1 to group 3, letter 5: you used the key 4 letters early (each "
                 "sum took the key letter 4 positions on)\n"},
        SlipCase{"KeystreamNotPadded", true, kDawn, kShortKey, "RQYSW JVCSQ XGB",
                 "group 3, letters 4 and 5: you left out OU, as if you had not padded the "
                 "keystream: the keystream has 13 characters, QWERTYUIOPASD, and is padded to 15 "
                 "with its own first ones, QW: O = X (24) + Q (17) = 41 - 26 = 15, U = X (24) + "
                 "W (23) = 47 - 26 = 21\n"},
        SlipCase{"KeystreamPaddedWithX", true, kDawn, kShortKey, "RQYSW JVCSQ XGBVV",
                 "group 3, letters 4 and 5: you padded the keystream with X: the keystream has 13 "
                 "characters, QWERTYUIOPASD, and is padded to 15 with its own first ones, QW\n"},
        SlipCase{"DecryptionPaddingLeftOut", false, kDawnCipher, kDawnKey, "attackatdawn",
                 "letters 13 to 15: you left out the padding: X = B (2) - D (4) + 26 = 24, X = D "
                 "(4) - F (6) + 26 = 24, X = E (5) - G (7) + 26 = 24\n"}),
    [](const testing::TestParamInfo<SlipCase>& row) { return row.param.name; });

// Where faults were planted in the limits and the hints and went unseen.
INSTANTIATE_TEST_SUITE_P(
    Edges, SlipReportTest,
    testing::Values(
        SlipCase{"ExactlyThreeWithOneCause", true, kBridge, kBridgeKey, "XCWPN FKBYC VFDLS",
                 "group 2, letters 1 to 3: you used the key one letter early (each sum took the "
                 "key letter of the next position)\n"},
        SlipCase{"ZForAIsOneTooFew", true, "a", "z", "ZX",
                 "group 1, letter 1: you wrote Z, it is A: A (1) + Z (26) = 27 - 26 = 1 = A (one "
                 "too few)\n"},
        SlipCase{"AfterLetterOne", false, kDawnCipher, kDawnKey, "AQTTACKATDAWNXXX",
                 "after letter 1: you wrote Q too many\n"},
        // Seven wrong letters and the padding left out are the most a line of 15 explains.
        SlipCase{"PaddingLeftOutAtTheLimit", true, kDawn, kDawnKey, "TQASY JXCUQ ZI",
                 "group 1, letter 1: you wrote T, it is R: A (1) + Q (17) = 18 = R\n"
                 "group 1, letter 3: you wrote A, it is Y: T (20) + E (5) = 25 = Y\n"
                 "group 1, letter 5: you wrote Y, it is W: C (3) + T (20) = 23 = W\n"
                 "group 2, letter 2: you wrote X, it is V: A (1) + U (21) = 22 = V\n"
                 "group 2, letter 4: you wrote U, it is S: D (4) + O (15) = 19 = S\n"
                 "group 3, letter 1: you wrote Z, it is X: W (23) + A (1) = 24 = X\n"
                 "group 3, letter 2: you wrote I, it is G: N (14) + S (19) = 33 - 26 = 7 = G\n"
                 "group 3, letters 3 to 5: you left out the padding: B = X (24) + D (4) = 28 - 26 "
                 "= 2, D = X (24) + F (6) = 30 - 26 = 4, E = X (24) + G (7) = 31 - 26 = 5\n"},
        SlipCase{"PaddingLeftOutPastTheLimit", true, kDawn, kDawnKey, "TSASY JXCUQ ZI",
                 "letter by letter"}),
    [](const testing::TestParamInfo<SlipCase>& row) { return row.param.name; });

// A block of letters too many or left out inside a line is one slip, however far it moves the
// hand letters from the right ones, up to the length README gives.
struct BlockCase {
    const char* name;
    std::size_t letters;
    std::size_t length;
    bool tooMany;
};

void PrintTo(const BlockCase& row, std::ostream* os) {
    *os << row.name;
}

class BlockTest : public testing::TestWithParam<BlockCase> {};

TEST_P(BlockTest, IsOneSlip) {
    const BlockCase& row = GetParam();
    std::mt19937 rng(static_cast<unsigned>(row.letters + row.length));
    const Worksheet sheet = Worksheet::Encrypt(Random(rng, row.letters), Random(rng, row.letters));
    const std::string right = sheet.Letters();
    const std::size_t at = row.letters / 2;
    const std::string block = Random(rng, row.length);
    const std::string hand = row.tooMany ? right.substr(0, at) + block + right.substr(at)
                                         : right.substr(0, at) + right.substr(at + row.length);
    const std::optional<std::vector<Slip>> slips = FindSlips(sheet, hand);
    ASSERT_TRUE(slips);
    ASSERT_EQ(slips->size(), 1u) << DescribeSlip(sheet, slips->front());
    const Slip& slip = slips->front();
    EXPECT_EQ(slip.kind, row.tooMany ? SlipKind::Extra : SlipKind::LeftOut);
    // Where a letter of the block matches its neighbour the block may stand a letter away.
    EXPECT_EQ(row.tooMany ? slip.letters.size() : slip.last - slip.first + 1, row.length);
    EXPECT_EQ(ApplySlips(sheet, *slips), hand);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockTest,
    testing::Values(BlockCase{"SixTooManyInForty", 40, 6, true},
                    BlockCase{"ThirtyTwoTooManyInFourHundred", 400, 32, true},
                    BlockCase{"FortyTooManyInFourHundred", 400, 40, true},
                    BlockCase{"FortyLeftOutInFourHundred", 400, 40, false},
                    BlockCase{"ThirtyTwoLeftOutInFourHundred", 400, 32, false}),
    [](const testing::TestParamInfo<BlockCase>& row) { return row.param.name; });

// Up to kFewSlips a short line is explained; one more and it is compared letter by letter.
TEST(FindSlips, FallsBackPastTheLimit) {
    const Worksheet sheet = Worksheet::Encrypt(kBridge, kBridgeKey);
    ASSERT_EQ(SlipLimit(15), 8u);
    const std::optional<std::vector<Slip>> eight = FindSlips(sheet, "ACAPAJAYACAFALA");
    ASSERT_TRUE(eight);
    EXPECT_EQ(eight->size(), 8u);
    EXPECT_FALSE(FindSlips(sheet, "AAAPAJAYACAFALA"));
    EXPECT_EQ(SlipLimit(1000), 100u);
}

// What separates groups takes no place; anything else that is no letter takes the place where it
// was written, and keeps its bytes for the report.
TEST(PrepareHand, KeepsNonLettersInTheirPlaces) {
    EXPECT_EQ(PrepareHand("xc w\tq.n\xc3\xa9@a\xc2\xa0"),
              (HandLetters{std::string("XCWQN") + kForeignCharacter + "@A",
                           {{5, "\xc3\xa9"}, {6, "@"}},
                           "\t.\xc2\xa0"}));
}

// What was planted, and the most slips it takes: a run with one cause, letters written twice and
// letters left out between letters that agree are one each.
struct Planted {
    std::string hand;
    std::size_t slips = 0;
};

char Combine(bool encrypt, char text, char key) {
    const int a = *LetterValue(text);
    const int b = *LetterValue(key);
    return *ValueLetter(encrypt ? CombineEncrypt(a, b) : CombineDecrypt(a, b));
}

// The sheet's letters with slips of every kind planted, at most `count` of them by cost, each
// well clear of the others: a swap with a letter put in between is no longer two slips. The
// sheet's texts are letters only, so that a letter's position is its index.
Planted Plant(std::mt19937& rng, const Worksheet& sheet, std::size_t count) {
    Planted planted{sheet.Letters()};
    std::string& hand = planted.hand;
    const std::string_view text = sheet.Text();
    const std::string_view key = sheet.Key();
    std::vector<std::size_t> places;
    for (std::size_t s = 0; s < count && !hand.empty(); ++s) {
        places.push_back(std::uniform_int_distribution<std::size_t>(0, hand.size() - 1)(rng));
    }
    std::sort(places.rbegin(), places.rend());
    std::uniform_int_distribution<int> kind(0, 13);
    std::size_t clear = hand.size() + 6; // nothing planted at or after this minus 6
    const auto plant = [&](std::size_t slips) { planted.slips += slips; };
    for (const std::size_t at : places) {
        if (at + 6 > clear || planted.slips >= count) {
            continue;
        }
        const bool last = clear == hand.size() + 6;
        const std::size_t next = clear - 6; // where the slip planted before this one starts
        clear = at;
        const std::size_t room = count - planted.slips;
        switch (kind(rng)) {
        case 0:
            hand[at] = static_cast<char>('A' + (hand[at] - 'A' + 1) % 26);
            plant(1);
            break;
        case 1:
            hand.erase(at, 1);
            plant(1);
            break;
        case 2:
            hand.insert(at, 1, Random(rng, 1)[0]);
            plant(1);
            break;
        case 3:
            if (at + 1 < hand.size()) {
                std::swap(hand[at], hand[at + 1]);
                plant(1);
            }
            break;
        case 4:
            // A stretch worked with an unrelated keystream: several slips at once.
            if (room >= 4) {
                hand.replace(at, std::min<std::size_t>(4, hand.size() - at), Random(rng, 4));
                plant(4);
            }
            break;
        case 5:
            // No letter at all, where a letter goes.
            hand[at] = "@[07"[at % 4];
            plant(1);
            break;
        case 6: {
            // A letter's value, or its sum before 26 is taken off, as a number.
            const int value = *LetterValue(hand[at]) + (at % 2 == 0 ? 26 : 0);
            hand.replace(at, 1, std::to_string(value));
            plant(1);
            break;
        }
        case 7: {
            // Letters left out in a row between letters that agree: one slip.
            const std::size_t length = 2 + at % 2;
            if (at >= 2 && at + length + 2 <= std::min(next, hand.size())) {
                hand.erase(at, length);
                plant(1);
            }
            break;
        }
        case 8: {
            // The letters before, written again.
            const std::size_t length = std::min<std::size_t>(at, 2 + at % 5);
            if (length >= 2) {
                hand.insert(at, hand.substr(at - length, length));
                plant(1);
            }
            break;
        }
        case 9:
            // Four letters each one off the same way.
            if (at + 4 <= hand.size()) {
                for (std::size_t k = at; k < at + 4; ++k) {
                    hand[k] =
                        static_cast<char>('A' + (hand[k] - 'A' + (at % 2 == 0 ? 1 : 25)) % 26);
                }
                plant(1);
            }
            break;
        case 10: {
            // Five letters worked with the key three to ten places out of step; a letter the
            // step happens to give right may leave fewer slips than a run needs.
            const auto step = static_cast<std::ptrdiff_t>(3 + at % 8) * (at % 2 == 0 ? 1 : -1);
            if (room >= 5 && at + 5 <= hand.size()) {
                for (std::size_t k = at; k < at + 5; ++k) {
                    const std::ptrdiff_t from = static_cast<std::ptrdiff_t>(k) + step;
                    if (from >= 0 && static_cast<std::size_t>(from) < key.size()) {
                        hand[k] =
                            Combine(sheet.Encrypts(), text[k], key[static_cast<std::size_t>(from)]);
                    }
                }
                plant(5);
            }
            break;
        }
        case 11:
            // Stopped short, or run on past the end, where the line ends.
            if (last) {
                hand.resize(at);
            } else {
                hand.insert(at, 1, 'Q');
            }
            plant(1);
            break;
        case 12:
            if (last && at > 0) {
                hand += Random(rng, 1 + at % 7);
                plant(1);
            }
            break;
        default:
            // Swapped with its neighbour's neighbour: two wrong letters.
            if (at + 2 < hand.size() && room >= 2) {
                std::swap(hand[at], hand[at + 2]);
                plant(2);
            }
            break;
        }
    }
    return planted;
}

TEST(FindSlips, RebuildsTheHandInNoMoreSlipsThanPlanted) {
    std::mt19937 rng(1711);
    for (int round = 0; round < 3000; ++round) {
        const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 300)(rng);
        const std::string message = Random(rng, length);
        const std::string key = Random(rng, length + 8);
        const bool encrypt = round % 2 == 0;
        const Worksheet sheet =
            encrypt ? Worksheet::Encrypt(message, key) : Worksheet::Decrypt(message, key);
        const std::size_t count = std::uniform_int_distribution<std::size_t>(0, 12)(rng);
        const Planted planted = Plant(rng, sheet, count);
        const std::string& hand = planted.hand;
        const std::optional<std::vector<Slip>> slips = FindSlips(sheet, hand);
        const std::size_t letters = sheet.Letters().size();
        if (planted.slips <= SlipLimit(letters)) {
            ASSERT_TRUE(slips) << message << " " << key << " " << hand;
        }
        if (slips) {
            ASSERT_EQ(ApplySlips(sheet, *slips), hand) << message << " " << key;
            ASSERT_LE(slips->size(), planted.slips) << message << " " << key << " " << hand;
            ASSERT_LE(slips->size(), CountLetterByLetter(sheet.Letters(), hand));
            for (const Slip& slip : *slips) {
                ASSERT_FALSE(DescribeSlip(sheet, slip).empty());
            }
        }
    }
}

} // namespace
} // namespace drenvik
