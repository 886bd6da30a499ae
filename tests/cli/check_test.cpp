// The worksheet's layout and the check's report for one line, and the options that ask for them.
// The program test runs both through the real files and a terminal.
#include "arguments.h"
#include "reports.h"
#include "sheets.h"
#include "text.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace drenvik::cli {
namespace {

// A command line that must be accepted, with the options it must give. The arguments are views of
// string literals, which live as long as the program, so copying a row into the test registry
// leaves no view dangling.
struct OptionCase {
    // Becomes the last part of the test's name through the generator at the end of the suite.
    // googletest takes only letters, digits and underscores there, and no name twice in a suite.
    const char* name;
    std::vector<std::string_view> args;
    OutputMode mode;
    // A command line that names no input must still give "-" here, as the rows ShowWork,
    // CheckJoined and ShowWorkAndCheck expect.
    std::string input;
};

// googletest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the row's type. Without it, a failing case would be printed as a dump of the struct's bytes.
void PrintTo(const OptionCase& row, std::ostream* os) {
    *os << row.name;
}

class CheckOptionsTest : public testing::TestWithParam<OptionCase> {};

TEST_P(CheckOptionsTest, AreParsed) {
    const Request request = ParseArguments(GetParam().args);
    // The text after << is evaluated only when the assertion fails, so std::get<UsageError> is not
    // reached for a request that holds Options. A failure also leaves the test here, before the
    // next std::get could throw std::bad_variant_access.
    ASSERT_TRUE(std::holds_alternative<Options>(request)) << std::get<UsageError>(request).message;
    const auto& options = std::get<Options>(request);
    EXPECT_EQ(options.mode, GetParam().mode);
    EXPECT_EQ(HandFileOf(options.mode), HandFileOf(GetParam().mode));
    EXPECT_EQ(options.input, GetParam().input);
}

// The hand file may be the next argument or be joined with "=", and the order of the options does
// not matter. In HandFromStandardInput the "-" belongs to --check, and "in" is still the input.
// Giving --show-work with --check yields a mode of its own that keeps the file name, so neither
// option overrides the other.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckOptionsTest,
    testing::Values(
        OptionCase{"ShowWork", {"decrypt", "--show-work", "--key-file", "k"}, ShowWork{}, "-"},
        OptionCase{"CheckSeparate",
                   {"encrypt", "--key-file", "k", "--check", "mine", "in"},
                   CheckAgainst{"mine"},
                   "in"},
        OptionCase{"CheckJoined",
                   {"encrypt", "--check=mine", "--key-file", "k"},
                   CheckAgainst{"mine"},
                   "-"},
        OptionCase{"HandFromStandardInput",
                   {"encrypt", "--check", "-", "--key-file", "k", "in"},
                   CheckAgainst{"-"},
                   "in"},
        OptionCase{"ShowWorkAndCheck",
                   {"encrypt", "--check=mine", "--show-work", "--key-file", "k"},
                   ShowWorkAndCheck{"mine"},
                   "-"}),
    [](const testing::TestParamInfo<OptionCase>& row) { return row.param.name; });

struct OptionErrorCase {
    const char* name;
    std::vector<std::string_view> args;
    // Compared in full, so changing the wording of a usage error means changing its row too.
    std::string message;
};

void PrintTo(const OptionErrorCase& row, std::ostream* os) {
    *os << row.name;
}

class CheckOptionErrorsTest : public testing::TestWithParam<OptionErrorCase> {};

TEST_P(CheckOptionErrorsTest, AreRefused) {
    const Request request = ParseArguments(GetParam().args);
    // get_if gives a null pointer when the command line was accepted. The assertion after it has
    // to be the fatal kind, because the last line dereferences the pointer.
    const auto* usage = std::get_if<UsageError>(&request);
    ASSERT_NE(usage, nullptr);
    EXPECT_EQ(usage->message, GetParam().message);
}

// A missing name and an empty one give the same message, and a repeat is noticed even when the two
// spellings are mixed. HandAndInputFromStandardInput names no input: the default "-" is what
// collides with the hand file. KeyAndHandFromStandardInput names "in", so that only the key and
// the hand file compete for standard input.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckOptionErrorsTest,
    testing::Values(
        OptionErrorCase{"CheckWithoutName",
                        {"encrypt", "--key-file", "k", "--check"},
                        "option '--check' needs a file name"},
        OptionErrorCase{"CheckEmptyName",
                        {"encrypt", "--key-file", "k", "--check="},
                        "option '--check' needs a file name"},
        OptionErrorCase{"CheckTwice",
                        {"encrypt", "--key-file", "k", "--check", "a", "--check=b"},
                        "option '--check' given more than once"},
        OptionErrorCase{"CheckIsNoPrefix",
                        {"encrypt", "--key-file", "k", "--checkfile=a"},
                        "unknown option '--checkfile=a'"},
        OptionErrorCase{"HandAndInputFromStandardInput",
                        {"encrypt", "--key-file", "k", "--check", "-"},
                        "the hand file and the input cannot both come from standard input"},
        OptionErrorCase{"KeyAndHandFromStandardInput",
                        {"encrypt", "--key-file", "-", "--check", "-", "in"},
                        "the key and the hand file cannot both come from standard input"}),
    [](const testing::TestParamInfo<OptionErrorCase>& row) { return row.param.name; });

const auto kEncrypt = Direction::Encrypt;
const auto kDecrypt = Direction::Decrypt;

struct WorksheetCase {
    const char* name;
    Direction direction;
    // Raw bytes as they would stand in a file. The test passes them through DecodeLine first, so a
    // row may hold UTF-8 sequences and unprintable bytes.
    std::string line;
    // The keystream as given, before any repeat. It may be shorter than the padded message, or
    // empty.
    std::string key;
    // The columns available. Labels take 8, a group of five cells takes 15, and each further group
    // takes 17 with its gap. One group therefore needs 23 columns, two need 40, three need 57 and
    // four need 74.
    std::size_t width;
    std::string sheet;
};

void PrintTo(const WorksheetCase& row, std::ostream* os) {
    *os << row.name;
}

class FormatWorksheetTest : public testing::TestWithParam<WorksheetCase> {};

TEST_P(FormatWorksheetTest, LaysOutTheSums) {
    const WorksheetCase& row = GetParam();
    // Compares the whole sheet as one string, so spacing, line ends and the absence of trailing
    // blanks are all part of the expectation.
    EXPECT_EQ(FormatWorksheet(row.direction, DecodeLine(row.line), row.key, row.width), row.sheet);
}

// Fifteen letters, as many as "attack at dawn" has once its 12 letters are padded with X to full
// groups of five. Each key letter is thus used once and no repeat blurs the sums.
const std::string kQwerty = "QWERTYUIOPASDFG";

// The sheet of "attack at dawn" as a person writes it, for the cases that only change the width.
const std::string kAttackAtDawn = "message   A  T  T  A  C    K  A  T  D  A    W  N  X  X  X\n"
                                  "          1 20 20  1  3   11  1 20  4  1   23 14 24 24 24\n"
                                  "key       Q  W  E  R  T    Y  U  I  O  P    A  S  D  F  G\n"
                                  "         17 23  5 18 20   25 21  9 15 16    1 19  4  6  7\n"
                                  "result    R  Q  Y  S  W    J  V  C  S  Q    X  G  B  D  E\n"
                                  "         18 17 25 19 23   10 22  3 19 17   24  7  2  4  5\n";

// The same sums at a width that holds two groups but not three. The third group starts a new block
// with its own labels, and nothing separates the blocks, not even an empty line.
const std::string kAttackAtDawnTwoGroups = "message   A  T  T  A  C    K  A  T  D  A\n"
                                           "          1 20 20  1  3   11  1 20  4  1\n"
                                           "key       Q  W  E  R  T    Y  U  I  O  P\n"
                                           "         17 23  5 18 20   25 21  9 15 16\n"
                                           "result    R  Q  Y  S  W    J  V  C  S  Q\n"
                                           "         18 17 25 19 23   10 22  3 19 17\n"
                                           "message   W  N  X  X  X\n"
                                           "         23 14 24 24 24\n"
                                           "key       A  S  D  F  G\n"
                                           "          1 19  4  6  7\n"
                                           "result    X  G  B  D  E\n"
                                           "         24  7  2  4  5\n";

// Builds the sheet for a width smaller than a single group. A group is not broken up: each gets a
// block of its own and runs past the width asked for.
std::string OneGroupEach() {
    std::string sheet;
    // One row per group, and in it the six lines of a block in printing order: message, key and
    // result, each followed by its numbers.
    const std::string parts[3][6] = {
        {"message   A  T  T  A  C", "          1 20 20  1  3", "key       Q  W  E  R  T",
         "         17 23  5 18 20", "result    R  Q  Y  S  W", "         18 17 25 19 23"},
        {"message   K  A  T  D  A", "         11  1 20  4  1", "key       Y  U  I  O  P",
         "         25 21  9 15 16", "result    J  V  C  S  Q", "         10 22  3 19 17"},
        {"message   W  N  X  X  X", "         23 14 24 24 24", "key       A  S  D  F  G",
         "          1 19  4  6  7", "result    X  G  B  D  E", "         24  7  2  4  5"}};
    for (const auto& part : parts) {
        for (const std::string& line : part) {
            // The last line of the sheet ends in a newline too, so it is added after each line and
            // not between lines.
            sheet += line + "\n";
        }
    }
    return sheet;
}

// Encryption adds and takes off 26 above 26: T (20) + W (23) = 43, less 26 is 17, Q. A sum of
// exactly 26 stays Z, as X (24) + B (2) shows. Decryption subtracts and adds 26 when the
// difference is below 1: C (3) - F (6) + 26 = 23, W. A short key starts again from its first
// letter, but "ab" against five cells stops after four, and the fifth result is "-". A cell whose
// message or key character is no letter also gives "-", yet still uses up its key position.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatWorksheetTest,
    testing::Values(
        WorksheetCase{"WorkedExample", kEncrypt, "attack at dawn", kQwerty, 80, kAttackAtDawn},
        WorksheetCase{"DecryptBorrowsAndCallsItCipher", kDecrypt, "icz yd", "AFH", 80,
                      "cipher    I  C  Z  Y  D\n"
                      "          9  3 26 25  4\n"
                      "key       A  F  H  A  F\n"
                      "          1  6  8  1  6\n"
                      "result    H  W  R  X  X\n"
                      "          8 23 18 24 24\n"},
        // "~" is the last printable character; the byte after it is not.
        WorksheetCase{"EdgesOfPrintableShown", kEncrypt, "~\x7f!", "ab~", 80,
                      "message   ~  ?  !  X  X\n"
                      "                  24 24\n"
                      "key       A  B  ~  A  B\n"
                      "          1  2     1  2\n"
                      "result    -  -  -  Y  Z\n"
                      "                  25 26\n"},
        WorksheetCase{"KeystreamRunsOut", kEncrypt, "hi", "ab", 80,
                      "message   H  I  X  X  X\n"
                      "          8  9 24 24 24\n"
                      "key       A  B  A  B\n"
                      "          1  2  1  2\n"
                      "result    I  K  Y  Z  -\n"
                      "          9 11 25 26\n"},
        WorksheetCase{"NonLettersInMessageAndKey", kEncrypt, "a1 \xc3\xa9", "b?c\tde", 80,
                      "message   A  1  \xc3\xa9  X  X\n"
                      "          1       24 24\n"
                      "key       B  ?  C  ?  D\n"
                      "          2     3     4\n"
                      "result    C  -  -  -  B\n"
                      "          3           2\n"},
        WorksheetCase{"LongLineWrapsAtEighty", kEncrypt, "abcdefghijklmnopqrstuvwxy",
                      std::string(25, 'Z'), 80, clitest::kAlphabetUnderZ},
        WorksheetCase{"ThreeGroupsFitInFiftySeven", kEncrypt, "attack at dawn", kQwerty, 57,
                      kAttackAtDawn},
        WorksheetCase{"NarrowWidth", kEncrypt, "attack at dawn", kQwerty, 40,
                      kAttackAtDawnTwoGroups},
        WorksheetCase{"OneColumnShortOfTwoGroups", kEncrypt, "attack at dawn", kQwerty, 56,
                      kAttackAtDawnTwoGroups},
        WorksheetCase{"NarrowerThanAGroup", kEncrypt, "attack at dawn", kQwerty, 10,
                      OneGroupEach()},
        // No row of a block is empty, so that blocks split at empty lines.
        WorksheetCase{"EmptyLineKeepsItsLabels", kDecrypt, "  ", kQwerty, 80,
                      "cipher\n          .\nkey\n          .\nresult\n          .\n"},
        WorksheetCase{"RowsWithoutValuesShowTheirCells", kEncrypt, ".,", "", 80,
                      "message   .  ,  X  X  X\n"
                      "               24 24 24\n"
                      "key\n"
                      "          .  .  .  .  .\n"
                      "result    -  -  -  -  -\n"
                      "          .  .  .  .  .\n"},
        // One column each: shown as typed; wide, invisible and combining: "?".
        WorksheetCase{"CharactersShownAsTypedWhenOneColumn", kEncrypt,
                      "\xc3\x9f\xce\xa9\xe4\xb8\xad\xc2\xa0"
                      "e\xcc\x81",
                      "ABCDEF", 80,
                      "message   \xc3\x9f  \xce\xa9  ?  ?  E    ?  X  X  X  X\n"
                      "                      5      24 24 24 24\n"
                      "key       A  B  C  D  E    F  A  B  C  D\n"
                      "          1  2  3  4  5    6  1  2  3  4\n"
                      "result    -  -  -  -  J    -  Y  Z  A  B\n"
                      "                     10      25 26  1  2\n"}),
    [](const testing::TestParamInfo<WorksheetCase>& row) { return row.param.name; });

struct CheckCase {
    const char* name;
    Direction direction;
    std::string line;
    std::string key;
    // No value means that the hand file has no line for this one. An empty or blank string means a
    // line with nothing written on it, and the two get different reports.
    std::optional<std::string> hand;
    // Can be true although the report holds more than "agrees": characters that are no letters are
    // listed but do not spoil the agreement when every letter is right.
    bool agrees;
    std::string report;
};

void PrintTo(const CheckCase& row, std::ostream* os) {
    *os << row.name;
}

class CheckLineTest : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckLineTest, PointsAtEachSlip) {
    const CheckCase& row = GetParam();
    // The view points into the row's own string, which outlives the call. The string is
    // dereferenced only when there is one.
    const std::optional<std::string_view> hand =
        row.hand ? std::optional<std::string_view>(*row.hand) : std::nullopt;
    // The 7 is an arbitrary line number that has to come back at the head of each expected report.
    const LineCheck check = CheckLine(row.direction, 7, DecodeLine(row.line), row.key, hand);
    EXPECT_EQ(check.report, row.report);
    EXPECT_EQ(check.agrees, row.agrees);
}

const std::string kAttack = "attack at dawn";
// The right result of kAttack under kQwerty. The encrypting cases use it as a correct hand line
// and the decrypting ones as the line to work on, so it must change together with those two.
const std::string kCipher = "RQYSW JVCSQ XGBDE";

// Has no direction, since all of these cases encrypt.
struct HandRowsCase {
    const char* name;
    std::string line;
    std::string key;
    std::string hand;
    std::string rows; // the last two rows of the block
};

void PrintTo(const HandRowsCase& row, std::ostream* os) {
    *os << row.name;
}

class HandRowsTest : public testing::TestWithParam<HandRowsCase> {};

// The sums above are the same as without a hand result, moved two columns for the longer label.
TEST_P(HandRowsTest, LineUpWhatWasWritten) {
    const HandRowsCase& row = GetParam();
    // The longer label makes three groups need 59 columns instead of 57. That still fits in 80, so
    // the fifteen letters of each case stay in one block and its hand rows show all of them.
    const std::string sheet =
        FormatWorksheet(kEncrypt, DecodeLine(row.line), row.key, 80, row.hand);
    // The leading newline ties the match to the start of a row, and searching from the end gives
    // the last block. The assertion must come before the substr, because npos + 1 wraps to 0 and
    // would compare the entire sheet.
    const std::size_t rows = sheet.rfind("\nyou wrote");
    ASSERT_NE(rows, std::string::npos) << sheet;
    // Skips the newline that was searched for and takes everything to the end, so any row after
    // the marks would fail the case.
    EXPECT_EQ(sheet.substr(rows + 1), row.rows);
}

// Twenty letters for the fifteen of "meet at the bridge", so the last five stay unused. The right
// result is XCWPN JFYYC VFDLS, which is what the hand lines below have to be read against.
const std::string kBridgeKey = "KXRVMPLQTADWZENBYHOS";

// A "^" marks a wrong or missing letter, with "-" standing where one is missing, and a "+" marks
// each letter too many. Extra letters take no cell, so what follows stays under its own sum: in
// the first case F is left out after J, and the next Y still lands in its own cell. RunMarkedWhole
// is what comes of skipping the key's P: T (20) + L (12) = 32 - 26 = 6, F, and so on to the end,
// with each of those ten letters marked.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandRowsTest,
    testing::Values(HandRowsCase{"WrongLeftOutAndTooMany", "meet at the bridge", kBridgeKey,
                                 "XCWQN JYYCV EDLSX",
                                 "you wrote   X  C  W  Q  N    J  -  Y  Y  C    V  E  D  L  SX\n"
                                 "                     ^          ^                ^         +\n"},
                    HandRowsCase{"TooManyBeforeTheFirst", "meet at the bridge", kBridgeKey,
                                 "AXCWPN JFYYC VFDLS",
                                 "you wrote A X  C  W  P  N    J  F  Y  Y  C    V  F  D  L  S\n"
                                 "          +\n"},
                    HandRowsCase{"SwappedAndTwoTooMany", "meet at the bridge", kBridgeKey,
                                 "XCWPN JFYCY VFDLSQQ",
                                 "you wrote   X  C  W  P  N    J  F  Y  C  Y    V  F  D  L  SQQ\n"
                                 "                                      ^  ^                 ++\n"},
                    HandRowsCase{"RunMarkedWhole", "meet at the bridge", kBridgeKey,
                                 "XCWPN FKBFF OIIUG",
                                 "you wrote   X  C  W  P  N    F  K  B  F  F    O  I  I  U  G\n"
                                 "                             ^  ^  ^  ^  ^    ^  ^  ^  ^  ^\n"},
                    HandRowsCase{"PaddingLeftOut", kAttack, kQwerty, "RQYSW JVCSQ XG",
                                 "you wrote   R  Q  Y  S  W    J  V  C  S  Q    X  G  -  -  -\n"
                                 "                                                    ^  ^  ^\n"},
                    // Compared letter by letter, the rest of the line is left out.
                    HandRowsCase{"TooFarToExplain", kAttack, kQwerty, "RQYAB CDEFG HIJ",
                                 "you wrote   R  Q  Y  A  B    C  D  E  F  G    H  I  J  -  -\n"
                                 "                     ^  ^    ^  ^  ^  ^  ^    ^  ^  ^  ^  ^\n"},
                    HandRowsCase{"AgreeingStillHasAMarkRow", kAttack, kQwerty, "RQYSW JVCSQ XGBDE",
                                 "you wrote   R  Q  Y  S  W    J  V  C  S  Q    X  G  B  D  E\n"
                                 "            .  .  .  .  .    .  .  .  .  .    .  .  .  .  .\n"}),
    [](const testing::TestParamInfo<HandRowsCase>& row) { return row.param.name; });

// Encrypted results are located by group and letter, decrypted ones by a running letter number.
// Only letters of the result count: "h,ell" gives four, so its H is letter 2. "One too many" is
// said when the written letter is one past the right one, and it wraps, so A for Z qualifies.
// StoppedShort works out ten of its 14 missing letters and counts the other 4. The 12 in
// TooManyToExplain are ten wrong letters plus two never written. In DecryptKeyAdded, R (18) + Q
// (17) = 35 - 26 = 9 gives the I, and all twelve such letters make one slip.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckLineTest,
    testing::Values(
        CheckCase{"Agrees", kEncrypt, kAttack, kQwerty, kCipher, true, "line 7: agrees\n"},
        CheckCase{"GroupingAndCaseIgnored", kEncrypt, kAttack, kQwerty, "rqys WJVcsqx gb de", true,
                  "line 7: agrees\n"},
        CheckCase{"OneSlip", kEncrypt, kAttack, kQwerty, "RQYSW JVCSQ XGBHE", false,
                  "line 7: 1 slip\n"
                  "  group 3, letter 4: you wrote H, it is D:\n"
                  "    X (24) + F (6) = 30 - 26 = 4 = D (a padding X)\n"},
        CheckCase{"SeveralSlips", kEncrypt, kAttack, kQwerty, "RQYSX JVCSQ XGBDA", false,
                  "line 7: 2 slips\n"
                  "  group 1, letter 5: you wrote X, it is W:\n"
                  "    C (3) + T (20) = 23 = W (one too many)\n"
                  "  group 3, letter 5: you wrote A, it is E:\n"
                  "    X (24) + G (7) = 31 - 26 = 5 = E (a padding X)\n"},
        CheckCase{"Shorter", kEncrypt, kAttack, kQwerty, "RQYSW JVCSQ XGBD", false,
                  "line 7: 1 slip\n"
                  "  group 3, letter 5: you left out E: X (24) + G (7) = 31 - 26 = 5 = E\n"},
        // Letters run on past the end are one slip, told once.
        CheckCase{"Longer", kEncrypt, kAttack, kQwerty, "RQYSW JVCSQ XGBDE QQ", false,
                  "line 7: 1 slip\n"
                  "  after group 3, letter 5: you wrote 2 letters too many, QQ\n"},
        // One letter left out is one slip, not the ten after it.
        CheckCase{"SkippedLetter", kEncrypt, kAttack, kQwerty, "RQYSW VCSQX GBDE", false,
                  "line 7: 1 slip\n"
                  "  group 2, letter 1: you left out J: K (11) + Y (25) = 36 - 26 = 10 = J\n"},
        CheckCase{"PaddingForgotten", kEncrypt, kAttack, kQwerty, "RQYSW JVCSQ XG", false,
                  "line 7: 1 slip\n"
                  "  group 3, letters 3 to 5: you left out the padding:\n"
                  "    B = X (24) + D (4) = 28 - 26 = 2, D = X (24) + F (6) = 30 - 26 = 4,\n"
                  "    E = X (24) + G (7) = 31 - 26 = 5\n"},
        CheckCase{"ShorterAfterASlip", kEncrypt, kAttack, kQwerty, "RQYSW JVCSA XGBD", false,
                  "line 7: 2 slips\n"
                  "  group 2, letter 5: you wrote A, it is Q: A (1) + P (16) = 17 = Q\n"
                  "  group 3, letter 5: you left out E: X (24) + G (7) = 31 - 26 = 5 = E\n"},
        CheckCase{"StoppedShort", kEncrypt, kAttack, kQwerty, "r", false,
                  "line 7: 1 slip\n"
                  "  from group 1, letter 2 on: you stopped short and left out 14 letters:\n"
                  "    Q = T (20) + W (23) = 43 - 26 = 17, Y = T (20) + E (5) = 25,\n"
                  "    S = A (1) + R (18) = 19, W = C (3) + T (20) = 23,\n"
                  "    J = K (11) + Y (25) = 36 - 26 = 10, V = A (1) + U (21) = 22,\n"
                  "    C = T (20) + I (9) = 29 - 26 = 3, S = D (4) + O (15) = 19,\n"
                  "    Q = A (1) + P (16) = 17, X = W (23) + A (1) = 24, and 4 more\n"},
        // The count says what it counts; what the heading promises follows, short lines too.
        CheckCase{"TooManyToExplain", kEncrypt, kAttack, kQwerty, "RQYAB CDEFG HIJ", false,
                  "line 7: 12 letters differ\n"
                  "  too many slips to explain one by one, so letter by letter:\n"
                  "  group 1, letter 4: you wrote A, it is S: A (1) + R (18) = 19 = S\n"
                  "  group 1, letter 5: you wrote B, it is W: C (3) + T (20) = 23 = W\n"
                  "  group 2, letter 1: you wrote C, it is J: K (11) + Y (25) = 36 - 26 = 10 = J\n"
                  "  group 2, letter 2: you wrote D, it is V: A (1) + U (21) = 22 = V\n"
                  "  group 2, letter 3: you wrote E, it is C: T (20) + I (9) = 29 - 26 = 3 = C\n"
                  "  group 2, letter 4: you wrote F, it is S: D (4) + O (15) = 19 = S\n"
                  "  group 2, letter 5: you wrote G, it is Q: A (1) + P (16) = 17 = Q\n"
                  "  group 3, letter 1: you wrote H, it is X: W (23) + A (1) = 24 = X\n"
                  "  group 3, letter 2: you wrote I, it is G: N (14) + S (19) = 33 - 26 = 7 = G\n"
                  "  group 3, letter 3: you wrote J, it is B: X (24) + D (4) = 28 - 26 = 2 = B\n"
                  "  from group 3, letter 4 on: nothing written (you wrote 13, it has 15)\n"},
        CheckCase{"NothingWritten", kEncrypt, kAttack, kQwerty, "  ", false,
                  "line 7: nothing written, the result has 15 letters\n"},
        // What is no letter stands where it was written, quoted as written.
        CheckCase{"NonLettersWrittenAreNamed", kEncrypt, kAttack, kQwerty,
                  "RQYSW JVCS[ XGB\xc3\xa9"
                  "E",
                  false,
                  "line 7: 2 slips\n"
                  "  group 2, letter 5: you wrote '[', which is no letter, it is Q:\n"
                  "    A (1) + P (16) = 17 = Q\n"
                  "  group 3, letter 4: you wrote '\xc3\xa9', which is no letter, it is D:\n"
                  "    X (24) + F (6) = 30 - 26 = 4 = D\n"},
        CheckCase{"NonLettersBesideRightLettersAreNamed", kEncrypt, kAttack, kQwerty,
                  "RQYSW\tJVCSQ XGBDE\xc2\xa0"
                  ".",
                  true,
                  "line 7: agrees\n"
                  "  you wrote '\\t', '\\u00A0' and '.', which are no letters\n"},
        CheckCase{"LettersCountedPastNonLetters", kEncrypt, "h,ell", "ABCDE", "IGPQ", false,
                  "line 7: 1 slip\n"
                  "  group 1, letter 2: you wrote G, it is H: E (5) + C (3) = 8 = H\n"},
        CheckCase{"WrapToTwentySix", kEncrypt, "z", "z", "AX", false,
                  "line 7: 1 slip\n"
                  "  group 1, letter 1: you wrote A, it is Z:\n"
                  "    Z (26) + Z (26) = 52 - 26 = 26 = Z (one too many)\n"},
        CheckCase{"DecryptNumbersStraightThrough", kDecrypt, kCipher, kQwerty, "ATTACKATDAWXXXX",
                  false,
                  "line 7: 1 slip\n"
                  "  letter 12: you wrote X, it is N: G (7) - S (19) + 26 = 14 = N\n"},
        CheckCase{"DecryptWithoutBorrowing", kDecrypt, kCipher, kQwerty, "b ttac katda wnxxx",
                  false,
                  "line 7: 1 slip\n"
                  "  letter 1: you wrote B, it is A: R (18) - Q (17) = 1 = A (one too many)\n"},
        // The key's last position is its own padding: written as far as the key went.
        CheckCase{"DecryptEqualLetters", kDecrypt, "aa", "a", "A", false,
                  "line 7: 2 slips\n"
                  "  letter 1: you wrote A, it is Z: A (1) - A (1) + 26 = 26 = Z (one too many)\n"
                  "  letter 2: you left out Z, as if you had not padded the keystream:\n"
                  "    the keystream has 1 character, A, and is padded to 2\n"
                  "    with its own first one, A: Z = A (1) - A (1) + 26 = 26\n"},
        CheckCase{"DecryptKeyAdded", kDecrypt, kCipher, kQwerty, "IN DKQIQLHGYZXXX", false,
                  "line 7: 1 slip\n"
                  "  letters 1 to 12: you added the key letter instead of subtracting it\n"},
        CheckCase{"DecryptAgrees", kDecrypt, kCipher, kQwerty, "attackatdawnxxx", true,
                  "line 7: agrees\n"},
        CheckCase{"EmptyAgainstEmpty", kEncrypt, "", kQwerty, "", true, "line 7: agrees\n"},
        CheckCase{"NothingToCheckAgainst", kEncrypt, kAttack, kQwerty, std::nullopt, false,
                  "line 7: nothing to check against: there is no hand line for it\n"}),
    [](const testing::TestParamInfo<CheckCase>& row) { return row.param.name; });

// Uses the overload that hands the report to a callback piece by piece and returns only the
// verdict. The batch sizes are left open: what is fixed is that there are several, that each ends
// with a whole line, and that joined they give the full report.
TEST(CheckLine, LongReportComesInBatchesOfWholeLines) {
    // A+A=B at each of 5000 positions, written as D: some 350 KB of report.
    const std::string letters(5000, 'a');
    std::vector<std::string> batches;
    // The same string serves as message and key. 5000 is a multiple of five, so no padding is
    // added and the key does not have to repeat. D lies two past the right letter B, so it is not
    // a "one too many" slip.
    const std::optional<bool> agrees = CheckLine(kEncrypt, 1, DecodeLine(letters), letters,
                                                 std::string(5000, 'D'), [&](std::string_view b) {
                                                     // Copies the bytes, so the comparison after the call
                                                     // does not depend on how long the view stays valid.
                                                     batches.emplace_back(b);
                                                     // True asks for the next batch.
                                                     return true;
                                                 });
    std::string expected = "line 1: 5000 letters differ\n"
                           "  too many slips to explain one by one, so letter by letter:\n";
    for (std::size_t i = 0; i < 5000; ++i) {
        // Turns the index from 0 into the report's numbers from 1: index 7 is group 2, letter 3,
        // and the last, 4999, is group 1000, letter 5.
        expected += "  group " + std::to_string(i / 5 + 1) + ", letter " +
                    std::to_string(i % 5 + 1) + ": you wrote D, it is B: A (1) + A (1) = 2 = B\n";
    }
    std::string all;
    for (const std::string& batch : batches) {
        EXPECT_EQ(batch.back(), '\n');
        all += batch;
    }
    // An optional without a value does not equal false, so this also proves that the check ran to
    // its end.
    EXPECT_EQ(agrees, false);
    // Without this, a single batch holding the entire report would pass the other checks.
    EXPECT_GT(batches.size(), 1u);
    EXPECT_EQ(all, expected);
}

// A callback that returns false stands for output that can no longer be written. The call must
// then give no verdict at all, which a caller can tell apart from a line that disagrees.
TEST(CheckLine, StopsWhenTheReportCannotBeWritten) {
    const std::string letters(5000, 'a');
    int calls = 0;
    const std::optional<bool> agrees = CheckLine(kEncrypt, 1, DecodeLine(letters), letters,
                                                 std::string(5000, 'C'), [&](std::string_view) {
                                                     ++calls;
                                                     return false;
                                                 });
    EXPECT_EQ(agrees, std::nullopt);
    // The report is long enough for several batches, as the test above shows, so a single call
    // means that nothing more was offered after the refusal.
    EXPECT_EQ(calls, 1);
}

// The arguments are the first line and how many there are, not the last line: 4 and 3 give 4 + 3 -
// 1 = 6 as the end. A count of 1 has its own singular wording.
TEST(OnlyInHandFile, NamesTheLines) {
    EXPECT_EQ(OnlyInHandFile(4, 1), "line 4: only in the hand file\n");
    EXPECT_EQ(OnlyInHandFile(4, 3), "lines 4 to 6: only in the hand file\n");
}

} // namespace
} // namespace drenvik::cli
