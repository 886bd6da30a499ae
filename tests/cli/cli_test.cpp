#include "drenvik/cipher.h"
#include "drenvik/cli.h"

#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace drenvik::cli {

// Readable failures for the parse table.
void PrintTo(const Request& request, std::ostream* os) {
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

// Each malformed sequence must be exactly one position: more or fewer would shift every later
// message letter against its keystream letter.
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
        DecodeCase{"OverlongSlashTwoBytes", "\xc0\xaf", std::string(1, F)},
        DecodeCase{"OverlongSlashThreeBytes", "x\xe0\x80\xafy", "x"s + F + "y"},
        DecodeCase{"OverlongNul", "\xc0\x80", std::string(1, F)},
        DecodeCase{"EncodedHighSurrogate", "\xed\xa0\x80", std::string(1, F)},
        DecodeCase{"EncodedSurrogatePair", "\xed\xa0\xbd\xed\xb8\x80", std::string(2, F)},
        DecodeCase{"BeyondLastCodePoint", "\xf4\x90\x80\x80", std::string(1, F)},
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

struct FileCloser {
    void operator()(std::FILE* file) const { static_cast<void>(std::fclose(file)); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

std::vector<std::string> ReadAllLines(const std::string& bytes) {
    const FileHandle file(std::tmpfile());
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file.get()), bytes.size());
    std::rewind(file.get());
    LineReader reader(file.get());
    std::vector<std::string> lines;
    while (const auto line = reader.Next()) {
        lines.emplace_back(*line);
    }
    EXPECT_EQ(reader.Error(), 0);
    return lines;
}

struct LinesCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

void PrintTo(const LinesCase& row, std::ostream* os) {
    *os << row.name;
}

class LineReaderTest : public testing::TestWithParam<LinesCase> {};

TEST_P(LineReaderTest, SplitsAtNewlineAndDropsOneCarriageReturn) {
    EXPECT_EQ(ReadAllLines(GetParam().bytes), GetParam().lines);
}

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
                    LinesCase{"NulInsideLineKept", "a\0b\nc"s, {"a\0b"s, "c"}}),
    [](const testing::TestParamInfo<LinesCase>& row) { return row.param.name; });

TEST(LineReader, ReportsReadErrorInsteadOfEndOfInput) {
    const FileHandle directory(std::fopen(".", "r"));
    ASSERT_NE(directory, nullptr);
    LineReader reader(directory.get());
    EXPECT_EQ(reader.Next(), std::nullopt);
    EXPECT_EQ(reader.Error(), EISDIR);
}

struct ParseCase {
    const char* name;
    std::vector<std::string_view> args;
    Request expected;
};

void PrintTo(const ParseCase& row, std::ostream* os) {
    *os << row.name;
}

class ParseArgumentsTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseArgumentsTest, GivesRequest) {
    EXPECT_EQ(ParseArguments(GetParam().args), GetParam().expected);
}

const auto kEncrypt = Direction::Encrypt;
const auto kDecrypt = Direction::Decrypt;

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
                  UsageError{"the key and the input cannot both come from standard input"}}),
    [](const testing::TestParamInfo<ParseCase>& row) { return row.param.name; });

TEST(HandleLine, CountsEachCharacterOutsideAsciiAsOneKeystreamPosition) {
    // H+A=I, e+B=G, l+C=O, l+D=P, o+E=T; the accent or emoji takes B's place and yields nothing.
    EXPECT_EQ(HandleLine(Direction::Encrypt, "hello", "ABCDE"), "IGOPT");
    EXPECT_EQ(HandleLine(Direction::Encrypt, "h\xc3\xa9llo", "ABCDE"), "IOPT");
    EXPECT_EQ(HandleLine(Direction::Encrypt, "h\xf0\x9f\x98\x80llo", "ABCDE"), "IOPT");
    EXPECT_EQ(HandleLine(Direction::Decrypt, "IGOPT", "ABCDE"), "HELLO");
}

} // namespace
} // namespace drenvik::cli
