/*
 * Checks the program's parts in-process, mostly through value-parameterised tables: a row struct
 * holds an input and the expected result, and one TEST_P body runs over the rows. Reading tests
 * put bytes into a temporary file and hand LineReader its descriptor; the write test gives
 * LineWriter a function that cuts writes short. Positions are the common measure further down:
 * CountText counts them in a key, CheckKey turns the counts into a keystream length, and
 * LineWarning compares such a length with a line. Messages are compared word for word, so new
 * wording in the program needs new wording here.
 */
#include "arguments.h"
#include "drenvik/cipher.h"
#include "inputs.h"
#include "lines.h"
#include "output.h"
#include "platform.h"
#include "reports.h"
#include "text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <variant>
#include <vector>

namespace drenvik::cli {

// Readable failures for the parse table.
void PrintTo(const Request& request, std::ostream* os) {
    // This overload stands outside the unnamed namespace so that argument-dependent lookup finds
    // it from inside GoogleTest. Two requests that differ just in the line limit or in --quiet and
    // --strict print alike, because those are left out.
    if (const auto* options = std::get_if<Options>(&request)) {
        *os << (options->direction == Direction::Encrypt ? "encrypt" : "decrypt") << " key '"
            << options->keyFile << "' input '" << options->input << "'";
    } else if (const auto* usage = std::get_if<UsageError>(&request)) {
        *os << "usage error '" << usage->message << "'";
    } else {
        *os << (std::holds_alternative<ShowHelp>(request) ? "help" : "version");
    }
}

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// Short, so that rows can splice it into a text. The tables take it as one position that is
// neither a letter nor ASCII.
constexpr char F = kForeignCharacter;

// std::tmpfile deletes its file on closing, so a case leaves nothing on disk. The result of fclose
// can be dropped: FileWith has already checked the flush.
struct FileCloser {
    void operator()(std::FILE* file) const { static_cast<void>(std::fclose(file)); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// A file holding the bytes, read from its start.
FileHandle FileWith(const std::string& bytes) {
    FileHandle file(std::tmpfile());
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file.get()), bytes.size());
    // LineReader works on the descriptor and would miss bytes still in stdio's buffer.
    EXPECT_EQ(std::fflush(file.get()), 0);
    // Writing left the descriptor's offset at the end, where a reader would find nothing.
    EXPECT_EQ(lseek(fileno(file.get()), 0, SEEK_SET), 0);
    return file;
}

// Also checks that reading stopped at the end of the input: Next gives nullopt for a line that is
// too long and for a read error too, so the lines alone could hide a failure.
std::vector<std::string> ReadAllLines(const std::string& bytes) {
    const FileHandle file = FileWith(bytes);
    LineReader reader(fileno(file.get()), kDefaultMaxLine);
    std::vector<std::string> lines;
    // Tests whether there is a line, not whether it has text, so an empty line does not stop the
    // loop.
    while (const auto line = reader.Next()) {
        lines.emplace_back(*line);
    }
    EXPECT_EQ(reader.Status(), LineReader::State::End);
    return lines;
}

// `name` becomes part of the test's name, so it must be unique in its table and made of letters
// and digits. `bytes` is a std::string so that a row can hold a NUL.
struct LinesCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

// Found by its argument's type, this keeps GoogleTest from dumping the row's raw bytes when it
// shows the parameter.
void PrintTo(const LinesCase& row, std::ostream* os) {
    *os << row.name;
}

class LineReaderTest : public testing::TestWithParam<LinesCase> {};

TEST_P(LineReaderTest, SplitsAtNewlineAndDropsOneCarriageReturnAndTheFirstByteOrderMark) {
    EXPECT_EQ(ReadAllLines(GetParam().bytes), GetParam().lines);
}

const std::string kMark = "\xEF\xBB\xBF";

// A newline ends a line rather than starting one: "\n\nab\n\n" has four newlines and gives four
// lines, the last empty. A carriage return is dropped just before a newline or the end, and no
// more than one: "ab\r\r\n" keeps "ab\r".
INSTANTIATE_TEST_SUITE_P(
    Cases, LineReaderTest,
    testing::Values(LinesCase{"EmptyInputHasNoLines", "", {}},
                    LinesCase{"FinalLineWithoutNewline", "ab\ncd", {"ab", "cd"}},
                    LinesCase{"FinalNewlineAddsNoLine", "ab\n", {"ab"}},
                    LinesCase{"CrLf", "ab\r\ncd\r\n", {"ab", "cd"}},
                    LinesCase{"CrBeforeEndOfInput", "ab\r", {"ab"}},
                    LinesCase{"OnlyOneCrDropped", "ab\r\r\n", {"ab\r"}},
                    LinesCase{"CrInsideLineKept", "a\rb\n", {"a\rb"}},
                    LinesCase{"EmptyLinesKept", "\n\nab\n\n", {"", "", "ab", ""}},
                    LinesCase{"CrLfAloneIsEmptyLine", "\r\n", {""}},
                    LinesCase{"NulInsideLineKept", "a\0b\nc"s, {"a\0b"s, "c"}},
                    LinesCase{"MarkAtStartDropped", kMark + "ab\r\ncd", {"ab", "cd"}},
                    LinesCase{"MarkAloneIsNoLine", kMark, {}},
                    LinesCase{"MarkAndNewlineIsEmptyLine", kMark + "\n", {""}},
                    LinesCase{"OnlyOneMarkDropped", kMark + kMark + "ab", {kMark + "ab"}},
                    LinesCase{"MarkOnLaterLineKept", "ab\n" + kMark + "cd", {"ab", kMark + "cd"}},
                    LinesCase{"MarkInsideLineKept", "a" + kMark + "b", {"a" + kMark + "b"}},
                    LinesCase{"LinesAcrossManyReads",
                              std::string(100000, 'a') + "\n\n" + std::string(70000, 'b'),
                              {std::string(100000, 'a'), "", std::string(70000, 'b')}}),
    [](const testing::TestParamInfo<LinesCase>& row) { return row.param.name; });

struct LimitCase {
    const char* name;
    std::string bytes;
    std::size_t maxLine;
    std::size_t linesRead;
    LineReader::State state;
};

void PrintTo(const LimitCase& row, std::ostream* os) {
    *os << row.name;
}

class LineReaderLimitTest : public testing::TestWithParam<LimitCase> {};

// The limit counts a line's own text: its line end and a byte order mark come on top.
TEST_P(LineReaderLimitTest, StopsAtTheFirstLineOverTheLimit) {
    const FileHandle file = FileWith(GetParam().bytes);
    LineReader reader(fileno(file.get()), GetParam().maxLine);
    std::size_t lines = 0;
    while (reader.Next()) {
        ++lines;
    }
    EXPECT_EQ(lines, GetParam().linesRead);
    EXPECT_EQ(reader.Status(), GetParam().state);
    // LineNumber is the count of lines read at a normal end, and otherwise the number of the line
    // that was refused. In OverLimit "abcd" is read and "abcde" refused, so one line is read and
    // the number is 2.
    EXPECT_EQ(reader.LineNumber(), GetParam().state == LineReader::State::End
                                       ? GetParam().linesRead
                                       : GetParam().linesRead + 1);
}

// AtLimitWithMarkAndCrLf spends 3 + 4 + 2 bytes on its first line but counts 4. In SecondCrCounts
// one carriage return belongs to the line end, and the other makes the text "abcd\r" five long. A
// refused line also ends the reading: the "ab" after "abcde" is not handed out.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineReaderLimitTest,
    testing::Values(LimitCase{"AtLimit", "abcd\nefgh", 4, 2, LineReader::State::End},
                    LimitCase{"AtLimitWithMarkAndCrLf", kMark + "abcd\r\nefgh\r\n", 4, 2,
                              LineReader::State::End},
                    LimitCase{"OverLimit", "abcd\nabcde\nab\n", 4, 1, LineReader::State::TooLong},
                    LimitCase{"OverLimitAtEnd", "ab\nabcde", 4, 1, LineReader::State::TooLong},
                    LimitCase{"SecondCrCounts", "abcd\r\r\n", 4, 0, LineReader::State::TooLong},
                    LimitCase{"OverLimitFarBeyondOneRead", std::string(300000, 'a'), 100000, 0,
                              LineReader::State::TooLong}),
    [](const testing::TestParamInfo<LimitCase>& row) { return row.param.name; });

// A folder opens for reading but its reads fail, which reaches the error path without a special
// file. Next returns nullopt just as at the end, so Status and Error have to tell the two apart.
TEST(LineReader, ReportsReadErrorInsteadOfEndOfInput) {
    // Opened as the program opens its files: the C library will not open a folder on Windows.
    const int directory = drenvik::cli::platform::OpenForReading(".");
    ASSERT_GE(directory, 0);
    LineReader reader(directory, kDefaultMaxLine);
    EXPECT_EQ(reader.Next(), std::nullopt);
    EXPECT_EQ(reader.Status(), LineReader::State::ReadError);
    EXPECT_EQ(reader.Error(), EISDIR);
    EXPECT_EQ(reader.LineNumber(), 1U);
    // Closed here, as FileHandle does for the other tests: the descriptor belongs to the test, not
    // to the reader.
    drenvik::cli::platform::Close(directory);
}

struct FollowsCase {
    const char* name;
    std::string rest;
    bool textFollows;
};

void PrintTo(const FollowsCase& row, std::ostream* os) {
    *os << row.name;
}

class TextFollowsTest : public testing::TestWithParam<FollowsCase> {};

// Blank lines after the key are what editors leave; anything else is a second line of key.
TEST_P(TextFollowsTest, LooksPastBlankLinesAndKeepsTheFirstLine) {
    const FileHandle file = FileWith("ABCDE\n" + GetParam().rest);
    LineReader reader(fileno(file.get()), kDefaultMaxLine);
    const std::optional<std::string_view> first = reader.Next();
    ASSERT_EQ(first, "ABCDE");
    EXPECT_EQ(reader.TextFollows(), GetParam().textFollows);
    // `first` is a view taken before TextFollows looked ahead, in TextBeyondOneRead past 200000
    // newlines. The look-ahead must not move or overwrite what the view points to.
    EXPECT_EQ(*first, "ABCDE");
    // Looking ahead uses up the remaining input even when text was found, so a caller has to take
    // the lines it wants before asking.
    EXPECT_EQ(reader.Next(), std::nullopt);
}

// Space, tab, carriage return and newline are blank here; a NUL is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFollowsTest,
    testing::Values(FollowsCase{"Nothing", "", false},
                    FollowsCase{"BlankLines", "\n \t\r\n\n", false},
                    FollowsCase{"SecondLine", "FGHIJ\n", true},
                    FollowsCase{"TextAfterBlankLines", "\n\n  x", true},
                    FollowsCase{"TextBeyondOneRead", std::string(200000, '\n') + "x", true},
                    FollowsCase{"NulIsText", "\n"s + '\0', true}),
    [](const testing::TestParamInfo<FollowsCase>& row) { return row.param.name; });

struct ParseCase {
    const char* name;
    std::vector<std::string_view> args;
    Request expected;
};

void PrintTo(const ParseCase& row, std::ostream* os) {
    *os << row.name;
}

class ParseArgumentsTest : public testing::TestWithParam<ParseCase> {};

// Equality covers the whole request, so a row that names three values of Options also checks that
// the others kept their defaults.
TEST_P(ParseArgumentsTest, GivesRequest) {
    EXPECT_EQ(ParseArguments(GetParam().args), GetParam().expected);
}

const auto kEncrypt = Direction::Encrypt;
const auto kDecrypt = Direction::Decrypt;

// After direction, key file and input come the line limit and two flags. An input that is not
// named is "-", standard input, which is why "--key-file -" alone is refused: both would read the
// same stream. 64K is 64 * 1024 = 65536. A word after "--key-file" is taken as its value even if
// it is "--help". The rows for --key expect a message that does not repeat the value, so a key
// typed there stays out of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseArgumentsTest,
    testing::Values(
        ParseCase{"KeyFileSeparate", {"encrypt", "--key-file", "k"}, Options{kEncrypt, "k", "-"}},
        ParseCase{"KeyFileJoined", {"decrypt", "--key-file=k", "in"}, Options{kDecrypt, "k", "in"}},
        ParseCase{
            "OptionAfterInput", {"encrypt", "in", "--key-file", "k"}, Options{kEncrypt, "k", "in"}},
        ParseCase{
            "OptionBeforeCommand", {"--key-file", "k", "decrypt"}, Options{kDecrypt, "k", "-"}},
        ParseCase{"DashIsStandardInput",
                  {"encrypt", "--key-file", "k", "-"},
                  Options{kEncrypt, "k", "-"}},
        ParseCase{"KeyFromStandardInput",
                  {"encrypt", "--key-file", "-", "in"},
                  Options{kEncrypt, "-", "in"}},
        ParseCase{"DoubleDashEndsOptions",
                  {"encrypt", "--key-file", "k", "--", "-x"},
                  Options{kEncrypt, "k", "-x"}},
        ParseCase{"KeyFileNamedLikeOption",
                  {"encrypt", "--key-file", "--help"},
                  Options{kEncrypt, "--help", "-"}},
        ParseCase{"Help", {"--help"}, ShowHelp{}},
        ParseCase{"HelpAfterCommand", {"encrypt", "--help"}, ShowHelp{}},
        ParseCase{"Version", {"--version"}, ShowVersion{}},
        ParseCase{"Nothing", {}, UsageError{"no command given"}},
        ParseCase{"OnlyOptions", {"--key-file", "k"}, UsageError{"no command given"}},
        ParseCase{"UnknownCommand",
                  {"encode", "--key-file", "k"},
                  UsageError{"unknown command 'encode'"}},
        ParseCase{"CommandIsCaseSensitive",
                  {"Encrypt", "--key-file", "k"},
                  UsageError{"unknown command 'Encrypt'"}},
        ParseCase{"UnknownOption", {"encrypt", "-k", "k"}, UsageError{"unknown option '-k'"}},
        ParseCase{"NoKeyFile", {"encrypt", "in"}, UsageError{"no --key-file given"}},
        ParseCase{"KeyFileWithoutName",
                  {"encrypt", "--key-file"},
                  UsageError{"option '--key-file' needs a file name"}},
        ParseCase{"KeyFileEmptyName",
                  {"encrypt", "--key-file="},
                  UsageError{"option '--key-file' needs a file name"}},
        ParseCase{"KeyFileTwice",
                  {"encrypt", "--key-file", "a", "--key-file=b"},
                  UsageError{"option '--key-file' given more than once"}},
        ParseCase{"KeyOnCommandLine",
                  {"encrypt", "--key", "SECRET"},
                  UsageError{"the key is never taken from the command line; use --key-file"}},
        ParseCase{"KeyOnCommandLineJoined",
                  {"encrypt", "--key=SECRET"},
                  UsageError{"the key is never taken from the command line; use --key-file"}},
        ParseCase{"TwoInputs",
                  {"encrypt", "--key-file", "k", "a", "b"},
                  UsageError{"unexpected argument 'b'"}},
        ParseCase{"BothFromStandardInput",
                  {"encrypt", "--key-file", "-"},
                  UsageError{"the key and the input cannot both come from standard input"}},
        ParseCase{"BothFromStandardInputDash",
                  {"decrypt", "--key-file=-", "-"},
                  UsageError{"the key and the input cannot both come from standard input"}},
        ParseCase{"MaxLineJoined",
                  {"encrypt", "--key-file", "k", "--max-line=64K"},
                  Options{kEncrypt, "k", "-", 65536, false, false}},
        ParseCase{"MaxLineSeparate",
                  {"encrypt", "--max-line", "100", "--key-file", "k"},
                  Options{kEncrypt, "k", "-", 100, false, false}},
        ParseCase{"QuietAndStrict",
                  {"--strict", "decrypt", "--quiet", "--key-file", "k", "in"},
                  Options{kDecrypt, "k", "in", kDefaultMaxLine, true, true}},
        ParseCase{"MaxLineWithoutSize",
                  {"encrypt", "--key-file", "k", "--max-line"},
                  UsageError{"option '--max-line' needs a size"}},
        ParseCase{"MaxLineNotASize",
                  {"encrypt", "--key-file", "k", "--max-line=1.5M"},
                  UsageError{"option '--max-line' takes a size such as 4096, 64K or 1G, not "
                             "'1.5M'"}},
        ParseCase{"QuietTakesNoValue",
                  {"encrypt", "--key-file", "k", "--quiet=yes"},
                  UsageError{"unknown option '--quiet=yes'"}}),
    [](const testing::TestParamInfo<ParseCase>& row) { return row.param.name; });

// `argument` is a view with its own length, so that DeleteAndNul can carry a NUL inside; `shown`
// includes the enclosing quotes.
struct QuotingCase {
    const char* name;
    std::string_view argument;
    std::string shown;
};

void PrintTo(const QuotingCase& row, std::ostream* os) {
    *os << row.name;
}

class QuotingTest : public testing::TestWithParam<QuotingCase> {};

// A name in a message must keep the message on one line and send nothing to the terminal but
// text, and must read back one way only.
TEST_P(QuotingTest, EscapesWhatATerminalWouldActOn) {
    // The argument stands where the command belongs, so the parser quotes it in its "unknown
    // command" message.
    const std::vector<std::string_view> args{GetParam().argument, "--key-file", "k"};
    EXPECT_EQ(ParseArguments(args), Request(UsageError{"unknown command " + GetParam().shown}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuotingTest,
    testing::Values(QuotingCase{"Plain", "encode", "'encode'"},
                    QuotingCase{"NewlineAndTab", "a\nb\tc", "'a\\nb\\tc'"},
                    QuotingCase{"EscapeSequence", "\x1b[31mred\x1b]0;title\a",
                                "'\\x1B[31mred\\x1B]0;title\\a'"},
                    QuotingCase{"DeleteAndNul", "a\x7f\0b"sv, "'a\\x7F\\x00b'"},
                    QuotingCase{"QuoteAndBackslash", "it's\\", "'it\\'s\\\\'"},
                    QuotingCase{"PrintableUtf8Kept", "caf\xc3\xa9 \xe2\x82\xac",
                                "'caf\xc3\xa9 \xe2\x82\xac'"},
                    QuotingCase{"InvalidUtf8",
                                "a\xff\xc3"
                                "b",
                                "'a\\xFF\\xC3b'"},
                    QuotingCase{"C1Control",
                                "a\xc2\x9b"
                                "2Jb",
                                "'a\\u009B2Jb'"},
                    QuotingCase{"LineSeparator",
                                "a\xe2\x80\xa8"
                                "b",
                                "'a\\u2028b'"},
                    QuotingCase{"ReorderingCharacter",
                                // NOLINTNEXTLINE(misc-misleading-bidirectional): what is quoted
                                "txt.\xe2\x80\xae"
                                "exe",
                                "'txt.\\u202Eexe'"}),
    [](const testing::TestParamInfo<QuotingCase>& row) { return row.param.name; });

// An empty `size` means that the text is refused, and `described` is then not looked at.
struct SizeCase {
    const char* name;
    std::string_view text;
    std::optional<std::size_t> size;
    std::string described;
};

void PrintTo(const SizeCase& row, std::ostream* os) {
    *os << row.name;
}

class SizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(SizeTest, ParsesAndDescribes) {
    EXPECT_EQ(ParseSize(GetParam().text), GetParam().size);
    if (GetParam().size) {
        EXPECT_EQ(DescribeSize(*GetParam().size), GetParam().described);
    }
}

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Suffixes are powers of 1024, one upper-case letter long. The description takes the largest unit
// that divides the size evenly: 2048 is "2 KiB", but 1536 is one and a half of them and stays
// "1536 bytes". Zero is refused just like text that is not a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, SizeTest,
    testing::Values(
        SizeCase{"OneByte", "1", 1, "1 byte"}, SizeCase{"Bytes", "1000", 1000, "1000 bytes"},
        SizeCase{"BytesThatAreKiB", "2048", 2048, "2 KiB"}, SizeCase{"KiB", "64K", 65536, "64 KiB"},
        SizeCase{"MiB", "256M", 256 * kMiB, "256 MiB"}, SizeCase{"GiB", "1G", 1024 * kMiB, "1 GiB"},
        SizeCase{"Zero", "0", std::nullopt, ""}, SizeCase{"Empty", "", std::nullopt, ""},
        SizeCase{"Negative", "-1", std::nullopt, ""}, SizeCase{"Sign", "+1", std::nullopt, ""},
        SizeCase{"LowerCaseSuffix", "1k", std::nullopt, ""},
        SizeCase{"LongSuffix", "1KiB", std::nullopt, ""},
        SizeCase{"SpaceBeforeSuffix", "1 K", std::nullopt, ""},
        SizeCase{"Overflow", "99999999999999999999", std::nullopt, ""},
        // 2^54 + 1 KiB is 2^64 + 1024 bytes: wrapped, it would pass for 1 KiB.
        SizeCase{"OverflowThatWrapsToOneKiB", "18014398509481985K", std::nullopt, ""},
        SizeCase{"BytesOverAWholeKiB", "1536", 1536, "1536 bytes"},
        SizeCase{"OverflowBySuffix", "9999999999G", std::nullopt, ""}),
    [](const testing::TestParamInfo<SizeCase>& row) { return row.param.name; });

// `counts` holds the positions, the non-letters among them, and whether the text is pure ASCII.
struct CountCase {
    const char* name;
    std::string text;
    TextCounts counts;
};

void PrintTo(const CountCase& row, std::ostream* os) {
    *os << row.name;
}

class CountTextTest : public testing::TestWithParam<CountCase> {};

TEST_P(CountTextTest, CountsPositionsNonLettersAndAscii) {
    EXPECT_EQ(CountText(GetParam().text), GetParam().counts);
}

// Spaces take no position: "Attack at Dawn" has 14 characters and 12 positions. "@[`{" are the
// characters right beside A, Z, a and z, where a range check off by one would show. Counting is by
// byte, so the two bytes of the accented letter in "caf\xc3\xa9" give 5 positions and 2
// non-letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, CountTextTest,
    testing::Values(CountCase{"Empty", "", {0, 0, true}},
                    CountCase{"LettersOfBothCases", "Attack at Dawn", {12, 0, true}},
                    CountCase{"NeighboursOfTheLetters", "@[`{", {4, 4, true}},
                    CountCase{"ForeignCharacter", "a"s + F + "b", {3, 1, false}},
                    CountCase{"Utf8Bytes", "caf\xc3\xa9", {5, 2, false}},
                    // Past the 255 a block counts in one byte.
                    CountCase{"ManyBlocks",
                              std::string(1000, 'a') + std::string(600, ' ') + "1",
                              {1001, 1, true}}),
    [](const testing::TestParamInfo<CountCase>& row) { return row.param.name; });

// `moreLines` says whether the key file has text after its first line; an empty `warning` means
// that there is nothing to say about the key.
struct KeyCase {
    const char* name;
    std::string keyText;
    bool moreLines;
    std::size_t keystreamPositions;
    std::optional<std::string> warning;
};

void PrintTo(const KeyCase& row, std::ostream* os) {
    *os << row.name;
}

class CheckKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(CheckKeyTest, CountsKeystreamAndWarns) {
    // CheckKey is given the counts and not the text, so its warnings can give numbers but not name
    // the characters.
    const KeyCheck check = CheckKey(CountText(GetParam().keyText), GetParam().moreLines);
    EXPECT_EQ(check.keystreamPositions, GetParam().keystreamPositions);
    EXPECT_EQ(check.warning, GetParam().warning);
}

// In these rows a key of n positions is filled up towards the next multiple of five from its own
// start, with at most n more. Six positions take 4 and make 10; two would need 3 but have just 2
// to give, which makes 4. Non-letters count, so "12 3!" has 4 positions and makes 5. A tab is a
// position, unlike a space, which brings SeveralNonLetters to 7. When the key has no letters, that
// warning replaces the count of non-letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckKeyTest,
    testing::Values(
        KeyCase{"Letters", "QWERTYUIOPASDFG", false, 15, std::nullopt},
        KeyCase{"LowerCaseAndSpacesAreFine", "ab cd e", false, 5, std::nullopt},
        KeyCase{"PaddedWithItsOwnStart", "ABCDEF", false, 10, std::nullopt},
        KeyCase{"TooShortToPadFully", "AB", false, 4, std::nullopt},
        KeyCase{"SpacesOnly", "   ", false, 0, "the key has no letters, so every result is empty"},
        KeyCase{"NoLetters", "12 3!", false, 5, "the key has no letters, so every result is empty"},
        KeyCase{"OneNonLetter", "AB1 DE", false, 5,
                "1 of the key's 5 positions is not a letter and gives nothing"},
        KeyCase{"SeveralNonLetters", "AB-"s + F + "E\tG", false, 10,
                "3 of the key's 7 positions are not letters and give nothing"},
        KeyCase{"MoreLines", "ABCDE", true, 5, "only the first line of the key file is used"},
        KeyCase{"NonLettersAndMoreLines", "A1", true, 4,
                "1 of the key's 2 positions is not a letter and gives nothing; only the first "
                "line of the key file is used"}),
    [](const testing::TestParamInfo<KeyCase>& row) { return row.param.name; });

// `keystreamPositions` is set by hand instead of from a key, so a row can put the end of the
// keystream where it needs it.
struct LineWarningCase {
    const char* name;
    Direction direction;
    std::string line;
    std::size_t keystreamPositions;
    std::optional<std::string> warning;
};

void PrintTo(const LineWarningCase& row, std::ostream* os) {
    *os << row.name;
}

class LineWarningTest : public testing::TestWithParam<LineWarningCase> {};

TEST_P(LineWarningTest, NamesWhatGivesNothing) {
    // The 7 is an arbitrary line number that the expected texts repeat. DecodeLine comes first so
    // that the warning can name whole characters: the two bytes of "\xc3\xa9" are named as one,
    // where CountText counts two.
    EXPECT_EQ(LineWarning(GetParam().direction, 7, DecodeLine(GetParam().line),
                          GetParam().keystreamPositions),
              GetParam().warning);
}

// Encryption pads a line to a multiple of five, decryption does not. "attack at dawn attack" has
// 18 letters and pads to 20, so a keystream of 15 leaves out 5, padding included. In Both, 13
// positions pad to 15 and the keystream covers 5; of the 10 left two are digits, so 8 letters are
// left out. FiveNamedThenCounted has eight different non-letters: five are named, and "6", "7" and
// "!" are the 3 more.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineWarningTest,
    testing::Values(
        LineWarningCase{"LettersAndSpaces", kEncrypt, "Attack at dawn", 15, std::nullopt},
        LineWarningCase{"Empty", kEncrypt, "", 0, std::nullopt},
        LineWarningCase{"Spaces", kEncrypt, "   ", 0, std::nullopt},
        LineWarningCase{"PaddingJustCovered", kEncrypt, "abcdef", 10, std::nullopt},
        LineWarningCase{"OneNonLetter", kEncrypt, "hi, you", 15,
                        "line 7: ',' is not a letter and gives nothing"},
        LineWarningCase{"RepeatsNamedOnce", kEncrypt, "meet at 10.00", 15,
                        "line 7: '1', '0' and '.' are not letters and give nothing"},
        LineWarningCase{"FiveNamedThenCounted", kEncrypt, "a1b2c3d4e5f6g7!!", 20,
                        "line 7: '1', '2', '3', '4', '5' and 3 more are not letters and give "
                        "nothing"},
        LineWarningCase{"NamesEscaped", kEncrypt,
                        "a\tb\x1b"
                        "c\xff"
                        "d'e\\",
                        20,
                        "line 7: '\\t', '\\x1B', '\\xFF', '\\'' and '\\\\' are not letters "
                        "and give nothing"},
        LineWarningCase{"CharactersOutsideAsciiNamed", kEncrypt, "caf\xc3\xa9 \xf0\x9f\x98\x80", 10,
                        "line 7: '\xc3\xa9' and '\xf0\x9f\x98\x80' are not letters and give "
                        "nothing"},
        LineWarningCase{"KeystreamShort", kEncrypt, "attack at dawn attack", 15,
                        "line 7: the keystream covers 15 of 20 positions, so 5 letters are left "
                        "out"},
        // A keystream of two characters pads to four: it covers one "X" of two.
        LineWarningCase{"PaddingPartlyCovered", kEncrypt, "abc", 4,
                        "line 7: the keystream covers 4 of 5 positions, so 1 letter is left out"},
        LineWarningCase{"OnlyPaddingLeftOut", kEncrypt, "abcdef", 6,
                        "line 7: the keystream covers 6 of 10 positions, so 4 letters are left "
                        "out"},
        LineWarningCase{"OneLetterLeftOut", kDecrypt, "ABCDEF", 5,
                        "line 7: the keystream covers 5 of 6 positions, so 1 letter is left out"},
        LineWarningCase{"DecryptIsNotPadded", kDecrypt, "ABCDE F", 6, std::nullopt},
        LineWarningCase{"NonLettersPastTheEndAreNoLettersLeftOut", kDecrypt, "ABCDE12", 5,
                        "line 7: '1' and '2' are not letters and give nothing"},
        LineWarningCase{"Both", kEncrypt, "meet at 10 sharp", 5,
                        "line 7: '1' and '0' are not letters and give nothing; the keystream "
                        "covers 5 of 15 positions, so 8 letters are left out"}),
    [](const testing::TestParamInfo<LineWarningCase>& row) { return row.param.name; });

// In a FileId the file system's number comes first and the inode second.
struct SameFileCase {
    const char* name;
    FileId one;
    FileId other;
    bool same;
};

void PrintTo(const SameFileCase& row, std::ostream* os) {
    *os << row.name;
}

class SameFileTest : public testing::TestWithParam<SameFileCase> {};

TEST_P(SameFileTest, NeedsTheSameInodeOnTheSameFileSystem) {
    EXPECT_EQ(SameFile(GetParam().one, GetParam().other), GetParam().same);
}

constexpr auto kRegular = FileId::Kind::Regular;

INSTANTIATE_TEST_SUITE_P(
    Cases, SameFileTest,
    testing::Values(SameFileCase{"OneFile", {8, 12, kRegular}, {8, 12, kRegular}, true},
                    SameFileCase{"OtherInode", {8, 12, kRegular}, {8, 13, kRegular}, false},
                    // Inode numbers start again on every file system.
                    SameFileCase{
                        "SameInodeOnOtherFileSystem", {8, 12, kRegular}, {9, 12, kRegular}, false}),
    [](const testing::TestParamInfo<SameFileCase>& row) { return row.param.name; });

// A writer that takes at most the next of `limits` bytes at each call, so that writes end short
// wherever the table puts them.
struct ShortWriter {
    // Once the limits run out, a call takes everything it is given, so a row lists just the cuts
    // it is about.
    std::vector<std::size_t> limits;
    std::size_t calls = 0;
    std::string written;

    // Behaves as writev does on a short write: the parts are taken in order, and the return value
    // is the number of bytes taken over both. With room for 3, "ab" and "cd" give "abc" and 3.
    ssize_t operator()(const std::array<std::string_view, 2>& parts) {
        std::size_t room = calls < limits.size() ? limits[calls] : SIZE_MAX;
        ++calls;
        const std::size_t before = written.size();
        for (const std::string_view part : parts) {
            const std::size_t taken = std::min(room, part.size());
            written.append(part.substr(0, taken));
            room -= taken;
        }
        return static_cast<ssize_t>(written.size() - before);
    }
};

struct ShortWriteCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::size_t> limits;
};

void PrintTo(const ShortWriteCase& row, std::ostream* os) {
    *os << row.name;
}

class ShortWriteTest : public testing::TestWithParam<ShortWriteCase> {};

TEST_P(ShortWriteTest, FinishesEveryLineWhereverAWriteEnds) {
    ShortWriter writer{GetParam().limits, 0, {}};
    // Captured by reference, so that `writer` here is the object that gathers the bytes, even if
    // LineWriter copies the function. The int argument is dropped, so nothing goes to a real
    // descriptor.
    LineWriter out(
        1, [&writer](int, const std::array<std::string_view, 2>& parts) { return writer(parts); });
    std::string expected;
    for (const std::string& line : GetParam().lines) {
        ASSERT_TRUE(out.Put(line));
        expected += line + "\n";
    }
    // Lines are gathered, so `written` may lack the last ones until this has run.
    ASSERT_TRUE(out.Flush());
    EXPECT_EQ(writer.written, expected);
}

const std::string kLong(70000, 'L'); // past the 64 KiB the writer gathers, so written on its own

// A line's newline is a byte that can be cut off too: in OneShortOfTheEndOfALongLine the second
// call takes the last "L", and the newline is still to come. In InsideALongLine the writes end at
// 1000, 31000 and 31005 bytes, and the fourth takes what it is given. The 0 in
// AtEachEndOfLinesGathered is a write that takes nothing; the writer has to try again from the
// same place instead of failing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortWriteTest,
    testing::Values(ShortWriteCase{"OneByteAtATime", {"ab", "cd"}, std::vector<std::size_t>(6, 1)},
                    ShortWriteCase{"InsideALongLine", {kLong}, {1000, 30000, 5}},
                    ShortWriteCase{"AtTheEndOfALongLine", {kLong}, {70000}},
                    ShortWriteCase{"OneShortOfTheEndOfALongLine", {kLong}, {69999, 1}},
                    ShortWriteCase{
                        "AtEachEndOfLinesGathered", {"ab", kLong, "cd"}, {2, 1, 70000, 0, 3}}),
    [](const testing::TestParamInfo<ShortWriteCase>& row) { return row.param.name; });

} // namespace
} // namespace drenvik::cli
