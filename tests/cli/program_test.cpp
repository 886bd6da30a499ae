#include "child.h"
#include "rows.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

// AddressSanitizer reserves terabytes of address space at start-up, so a child built with it
// cannot run under a limit on address space at all.
#if defined(__SANITIZE_ADDRESS__)
#define DRENVIK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DRENVIK_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef DRENVIK_ADDRESS_SANITIZER
#define DRENVIK_ADDRESS_SANITIZER 0
#endif

namespace {

using namespace std::string_literals;
using drenvik::clitest::Outcome;
#ifndef _WIN32
using drenvik::clitest::ExitCode;
using drenvik::clitest::Terminal;
#endif

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// Key files and inputs for the cases below, in a fresh directory per test suite.
class ProgramTest : public drenvik::clitest::ProgramFixture {
protected:
    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(MakeDirectory("drenvik-cli-"));
        // A keystream of Z leaves every letter as it is, so results can be read off the input.
        Write("qwerty", "QWERTYUIOPASDFG\n");
        Write("zkey", std::string(40, 'Z') + "\n");
        Write("abcde", "ABCDE\r\n");
        Write("abcd", "ABCD\n");
        Write("blanktail", "ABCDE\n\n \t\r\n");
        Write("twolines", "ABCDE\nFGHIJ\n");
        Write("emptykey", "");
        Write("blankkey", "\r\nABCDE\n");
        Write("breakskey", "\v\f\xC2\x85\xE2\x80\xA8\r\nABCDE\n");
        Write("bomkey", "\xEF\xBB\xBFQWERTYUIOPASDFG\r\n");
        Write("accentkey", "\xC3\xA9"
                           "BCDE\n");
        Write("nonletterkey", "AB1DE\n");
        Write("noletterkey", "12 3\n");
        Write("message", "hello\nworld");
#ifndef _WIN32
        Write("odd\nname\x1B]0;x\a", "hello\n");
#endif
        std::filesystem::create_hard_link(dir_ / "zkey", dir_ / "zlink");
        Write("cl\xC3\xA9-\xF0\x9F\x94\x91", "ABCDE\n");
    }
};

struct LineCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string out;
};

void PrintTo(const LineCase& row, std::ostream* os) {
    *os << row.name;
}

class ProgramLinesTest : public ProgramTest, public testing::WithParamInterface<LineCase> {};

TEST_P(ProgramLinesTest, WritesOneResultLinePerInputLine) {
    const Outcome outcome = Run(GetParam().args, GetParam().input);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, GetParam().out);
    EXPECT_EQ(outcome.err, "");
}

const std::vector<std::string> kEncryptZ{"encrypt", "--key-file", "@zkey"};
const std::vector<std::string> kDecryptZ{"decrypt", "--key-file", "@zkey"};

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramLinesTest,
    testing::Values(
        LineCase{"WorkedExampleEncrypt",
                 {"encrypt", "--key-file", "@qwerty"},
                 "attack at dawn\n",
                 "RQYSW JVCSQ XGBDE\n"},
        LineCase{"WorkedExampleDecrypt",
                 {"decrypt", "--key-file", "@qwerty"},
                 "RQYSW JVCSQ XGBDE\n",
                 "ATTACKATDAWNXXX\n"},
        LineCase{"EachLineIsOneMessage", kEncryptZ, "attack at dawn\nhi\n",
                 "ATTAC KATDA WNXXX\nHIXXX\n"},
        LineCase{"DecryptKeepsPadding", kDecryptZ, "ATTAC KATDA WNXXX\n", "ATTACKATDAWNXXX\n"},
        LineCase{"CrLfLineEnds", kEncryptZ, "abc\r\nde\r\n", "ABCXX\nDEXXX\n"},
        LineCase{"FinalLineWithoutNewline", kEncryptZ, "abc\nde", "ABCXX\nDEXXX\n"},
        LineCase{"EmptyLinesGiveEmptyLines", kEncryptZ, "\n\nabc\n\r\n", "\n\nABCXX\n\n"},
        LineCase{"EmptyInputGivesNothing", kEncryptZ, "", ""},
        LineCase{"LineOfSpacesGivesEmptyLine", kEncryptZ, "   \n", "\n"},
        LineCase{"RealKeystream", {"encrypt", "--key-file", "@abcde"}, "hello\n", "IGOPT\n"},
        LineCase{"RealKeystreamDecrypt", {"decrypt", "--key-file", "@abcde"}, "IGOPT\n", "HELLO\n"},
        LineCase{"BlankLinesAfterTheKeyAreFine",
                 {"encrypt", "--key-file", "@blanktail"},
                 "hello\n",
                 "IGOPT\n"},
        LineCase{"InputFromFile",
                 {"encrypt", "--key-file", "@zkey", "@message"},
                 "ignored\n",
                 "HELLO\nWORLD\n"},
        LineCase{"KeyFromStandardInput",
                 {"encrypt", "--key-file", "-", "@message"},
                 "ABCDE\n",
                 "IGOPT\nXQUPI\n"},
        LineCase{"ByteOrderMarkOfKeyFileDropped",
                 {"encrypt", "--key-file", "@bomkey"},
                 "attack at dawn\n",
                 "RQYSW JVCSQ XGBDE\n"},
        LineCase{"ByteOrderMarkOfInputDropped",
                 {"encrypt", "--key-file", "@qwerty"},
                 "\xEF\xBB\xBF"
                 "attack at dawn\r\n",
                 "RQYSW JVCSQ XGBDE\n"},
        LineCase{"ByteOrderMarkOfKeyOnStandardInputDropped",
                 {"encrypt", "--key-file", "-", "@message"},
                 "\xEF\xBB\xBF"
                 "ABCDE\n",
                 "IGOPT\nXQUPI\n"},
        LineCase{"WarningsDroppedWithQuiet",
                 {"encrypt", "--quiet", "--key-file", "@twolines"},
                 "h\xC3\xA9llo 10\n",
                 "IOPT\n"}),
    drenvik::tests::RowName);

struct WarningCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string warnings;
};

void PrintTo(const WarningCase& row, std::ostream* os) {
    *os << row.name;
}

class ProgramWarningsTest : public ProgramTest, public testing::WithParamInterface<WarningCase> {
protected:
    static Outcome RunWith(const std::vector<std::string>& options) {
        std::vector<std::string> args = GetParam().args;
        args.insert(args.begin() + 1, options.begin(), options.end());
        return Run(args, GetParam().input);
    }
};

// A warning says what the window drops, on standard error only: the results stay the same with
// it, without it (--quiet), and when it fails the run (--strict).
TEST_P(ProgramWarningsTest, WarnsOnStandardErrorOnly) {
    const Outcome plain = RunWith({});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.out, GetParam().out);
    EXPECT_EQ(plain.err, GetParam().warnings);

    const Outcome quiet = RunWith({"--quiet"});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.out, GetParam().out);
    EXPECT_EQ(quiet.err, "");

    const Outcome strict = RunWith({"--strict"});
    EXPECT_EQ(strict.exitCode, 3);
    EXPECT_EQ(strict.out, GetParam().out);
    EXPECT_EQ(strict.err, GetParam().warnings);

    const Outcome both = RunWith({"--strict", "--quiet"});
    EXPECT_EQ(both.exitCode, 3);
    EXPECT_EQ(both.out, GetParam().out);
    EXPECT_EQ(both.err, "");
}

const std::string kWarning = "drenvik-cli: warning: ";

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramWarningsTest,
    testing::Values(
        // Each line would lose letters too, but that goes without saying.
        WarningCase{"KeyWithoutLetters",
                    {"encrypt", "--key-file", "@noletterkey"},
                    "hello 10\nattack at dawn\n",
                    "\n\n",
                    kWarning + "the key has no letters, so every result is empty\n"},
        WarningCase{"KeyWithANonLetter",
                    {"encrypt", "--key-file", "@nonletterkey"},
                    "hello\n",
                    "IGPT\n",
                    kWarning + "1 of the key's 5 positions is not a letter and gives nothing\n"},
        // Decoded, the accent is one keystream position; as raw bytes it would be two.
        WarningCase{"KeystreamOutsideAsciiIsDecoded",
                    {"encrypt", "--key-file", "@accentkey"},
                    "hello\n",
                    "GOPT\n",
                    kWarning + "1 of the key's 5 positions is not a letter and gives nothing\n"},
        WarningCase{"KeyFileOfTwoLines",
                    {"encrypt", "--key-file", "@twolines"},
                    "hello\n",
                    "IGOPT\n",
                    kWarning + "only the first line of the key file is used\n"},
        WarningCase{"KeyOnStandardInputOfTwoLines",
                    {"encrypt", "--key-file", "-", "@message"},
                    "ABCDE\nrest\n",
                    "IGOPT\nXQUPI\n",
                    kWarning + "only the first line of the key file is used\n"},
        WarningCase{"AccentConsumesOneKeystreamLetter",
                    {"encrypt", "--key-file", "@abcde"},
                    "h\xC3\xA9llo\n",
                    "IOPT\n",
                    kWarning + "line 1: '\xC3\xA9' is not a letter and gives nothing\n"},
        WarningCase{"MalformedByteConsumesOneKeystreamLetter",
                    {"encrypt", "--key-file", "@abcde"},
                    "h\xFFllo\n",
                    "IOPT\n",
                    kWarning + "line 1: '\\xFF' is not a letter and gives nothing\n"},
        // As in a window, where no field holds one.
        WarningCase{"LineBreaksTakeNoPositionAndAreNotNamed", kEncryptZ,
                    "a\rb\f1\v\xC2\x85\xE2\x80\xA8\xE2\x80\xA9\r\r\n", "ABXX\n",
                    kWarning + "line 1: '1' is not a letter and gives nothing\n"},
        WarningCase{"DigitsAndPunctuationNamedByLine", kEncryptZ, "meet at 10\nhi\nno. 5\n",
                    "MEETA TXX\nHIXXX\nNOX\n",
                    kWarning + "line 1: '1' and '0' are not letters and give nothing\n" + kWarning +
                        "line 3: '.' and '5' are not letters and give nothing\n"},
        WarningCase{"FiveNamedThenCounted", kEncryptZ, "a1b2c3d4e5f6g7!\n", "ABCDE FG\n",
                    kWarning + "line 1: '1', '2', '3', '4', '5' and 3 more are not letters and "
                               "give nothing\n"},
        WarningCase{"KeystreamShorterThanMessage",
                    {"encrypt", "--key-file", "@qwerty"},
                    "attack at dawn attack\n",
                    "RQYSW JVCSQ XGEZA\n",
                    kWarning + "line 1: the keystream covers 15 of 20 positions, so 5 letters "
                               "are left out\n"},
        WarningCase{"KeystreamShorterThanCiphertext",
                    {"decrypt", "--key-file", "@abcde"},
                    "IGOPT IGOPT\n",
                    "HELLO\n",
                    kWarning + "line 1: the keystream covers 5 of 10 positions, so 5 letters are "
                               "left out\n"},
        WarningCase{"BothOnOneLine",
                    {"encrypt", "--key-file", "@abcde"},
                    "hi 5 you\n",
                    "IKCT\n",
                    kWarning + "line 1: '5' is not a letter and gives nothing; the keystream "
                               "covers 5 of 10 positions, so 5 letters are left out\n"},
        // Only the very first line may start with a byte order mark; anywhere else it is a
        // character, and an invisible one, so its name is escaped.
        WarningCase{"ByteOrderMarkOnLaterLineIsACharacter",
                    {"encrypt", "--key-file", "@abcde"},
                    "hello\n\xEF\xBB\xBFhello\n",
                    "IGOPT\nJHPQ\n",
                    kWarning + "line 2: '\\uFEFF' is not a letter and gives nothing; the "
                               "keystream covers 5 of 10 positions, so 5 letters are left out\n"},
        WarningCase{"KeyAndLineWarningsTogether",
                    {"encrypt", "--key-file", "@twolines"},
                    "hello!\n",
                    "IGOPT\n",
                    kWarning + "only the first line of the key file is used\n" + kWarning +
                        "line 1: '!' is not a letter and gives nothing; the keystream covers 5 "
                        "of 10 positions, so 4 letters are left out\n"}),
    drenvik::tests::RowName);

// The program under test is built for the same system as the test.
constexpr bool k32Bit = sizeof(std::size_t) == 4;

struct ErrorCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string firstErrorLine;
    bool showsUsage;
    const char* stdoutPath = nullptr;
};

void PrintTo(const ErrorCase& row, std::ostream* os) {
    *os << row.name;
}

class ProgramErrorsTest : public ProgramTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(ProgramErrorsTest, ExitsWithOneErrorLineAndNoOutput) {
    const Outcome outcome = Run(GetParam().args, "hello\n", {.stdoutPath = GetParam().stdoutPath});
    EXPECT_EQ(outcome.exitCode, GetParam().exitCode);
    EXPECT_EQ(FirstLine(outcome.err), Resolve(GetParam().firstErrorLine));
    EXPECT_EQ(outcome.err.find("\nUsage: drenvik-cli ") != std::string::npos,
              GetParam().showsUsage);
    EXPECT_EQ(outcome.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramErrorsTest,
    testing::Values(
        ErrorCase{"NoCommand", {}, 2, "drenvik-cli: no command given", true},
        ErrorCase{"UnknownCommand",
                  {"scramble", "--key-file", "@zkey"},
                  2,
                  "drenvik-cli: unknown command 'scramble'",
                  true},
        ErrorCase{"UnknownOption",
                  {"encrypt", "--key-file", "@zkey", "--fast"},
                  2,
                  "drenvik-cli: unknown option '--fast'",
                  true},
        ErrorCase{"NoKeyFile", {"encrypt"}, 2, "drenvik-cli: no --key-file given", true},
        ErrorCase{"KeyFileAsLastArgument",
                  {"encrypt", "--key-file"},
                  2,
                  "drenvik-cli: option '--key-file' needs a file name",
                  true},
        ErrorCase{"KeyOnCommandLine",
                  {"encrypt", "--key=ABCDE"},
                  2,
                  "drenvik-cli: the key is never taken from the command line; use --key-file",
                  true},
        ErrorCase{"BothFromStandardInput",
                  {"encrypt", "--key-file", "-"},
                  2,
                  "drenvik-cli: the key and the input cannot both come from standard input",
                  true},
        ErrorCase{"MaxLineAsLastArgument",
                  {"encrypt", "--key-file", "@zkey", "--max-line"},
                  2,
                  "drenvik-cli: option '--max-line' needs a size",
                  true},
        ErrorCase{"MaxLineNotASize",
                  {"encrypt", "--key-file", "@zkey", "--max-line=0"},
                  2,
                  "drenvik-cli: option '--max-line' takes a size such as 4096, 64K or 1G, not '0'",
                  true},
        // The 32-bit Windows program holds less than a 64-bit one, and says so.
        ErrorCase{
            "MaxLineBeyondThisProgram",
            {"encrypt", "--key-file", "@zkey", k32Bit ? "--max-line=2G" : "--max-line=8589934592G"},
            2,
            k32Bit ? "drenvik-cli: option '--max-line' takes at most 1G, as a 32-bit "
                     "program can hold no more, not '2G'"
                   : "drenvik-cli: option '--max-line' takes at most 8589934591G, as a "
                     "64-bit program can hold no more, not '8589934592G'",
            true},
        ErrorCase{"ControlCharactersInArgumentEscaped",
                  {"encrypt", "--key-file", "@zkey", "--\x1B[2J\n"},
                  2,
                  "drenvik-cli: unknown option '--\\x1B[2J\\n'",
                  true},
        ErrorCase{"MissingKeyFile",
                  {"encrypt", "--key-file", "@nokey"},
                  1,
                  "drenvik-cli: cannot open key file '@nokey': No such file or directory",
                  false},
        ErrorCase{"MissingKeyFileNamedWithNewlineAndEscape",
                  {"encrypt", "--key-file", "@no\nsuch\x1B[31mkey"},
                  1,
                  "drenvik-cli: cannot open key file '@no\\nsuch\\x1B[31mkey': No such file or "
                  "directory",
                  false},
        ErrorCase{"UnreadableKeyFile",
                  {"encrypt", "--key-file", "@"},
                  1,
                  "drenvik-cli: cannot read key file '@': Is a directory",
                  false},
        ErrorCase{"MissingInput",
                  {"decrypt", "--key-file", "@zkey", "@noinput"},
                  1,
                  "drenvik-cli: cannot open '@noinput': No such file or directory",
                  false},
        ErrorCase{"UnreadableInput",
                  {"decrypt", "--key-file", "@zkey", "@"},
                  1,
                  "drenvik-cli: cannot read '@': Is a directory",
                  false},
        ErrorCase{"EmptyKeyFile",
                  {"encrypt", "--key-file", "@emptykey"},
                  2,
                  "drenvik-cli: the key is empty",
                  false},
        // A Key field that was given only line breaks is empty.
        ErrorCase{"KeyOfLineBreaksOnly",
                  {"encrypt", "--key-file", "@breakskey"},
                  2,
                  "drenvik-cli: the key is empty",
                  false},
        ErrorCase{"EmptyFirstLineOfKeyFile",
                  {"encrypt", "--key-file", "@blankkey"},
                  2,
                  "drenvik-cli: the key is empty",
                  false},
        ErrorCase{"FirstLineOverLimit",
                  {"encrypt", "--key-file", "@abcd", "--max-line=4", "--show-work"},
                  1,
                  "drenvik-cli: line 1 of standard input is longer than 4 bytes",
                  false},
        ErrorCase{"KeyFileIsInput",
                  {"encrypt", "--key-file", "@zkey", "@zkey"},
                  2,
                  "drenvik-cli: key file '@zkey' and input '@zkey' are the same file",
                  false},
        ErrorCase{"KeyFileIsHardLinkOfInput",
                  {"decrypt", "--key-file", "@zkey", "@zlink"},
                  2,
                  "drenvik-cli: key file '@zkey' and input '@zlink' are the same file",
                  false},
        ErrorCase{"StandardOutputIsInput",
                  {"encrypt", "--key-file", "@zkey", "@message"},
                  2,
                  "drenvik-cli: standard output and input '@message' are the same file",
                  false,
                  "@message"},
        ErrorCase{"StandardOutputIsKeyFile",
                  {"encrypt", "--key-file", "@zkey"},
                  2,
                  "drenvik-cli: standard output and key file '@zkey' are the same file",
                  false,
                  "@zlink"}),
    drenvik::tests::RowName);

#ifndef _WIN32
// Files that only POSIX has, or names that Windows refuses.
INSTANTIATE_TEST_SUITE_P(
    Devices, ProgramErrorsTest,
    testing::Values(
        ErrorCase{"LineOverLimitInFileNamedWithNewlineAndEscape",
                  {"encrypt", "--key-file", "@abcd", "--max-line", "4", "--show-work",
                   "@odd\nname\x1B]0;x\a"},
                  1,
                  "drenvik-cli: line 1 of '@odd\\nname\\x1B]0;x\\a' is longer than 4 bytes",
                  false},
        ErrorCase{"KeyOverLimit",
                  {"encrypt", "--key-file", "/dev/zero", "--max-line=1K"},
                  1,
                  "drenvik-cli: line 1 of key file '/dev/zero' is longer than 1 KiB",
                  false},
        ErrorCase{"EndlessInputOverDefaultLimit",
                  {"encrypt", "--key-file", "@zkey", "--show-work", "/dev/zero"},
                  1,
                  "drenvik-cli: line 1 of '/dev/zero' is longer than 256 MiB",
                  false},
        ErrorCase{"KeyFileIsStandardInputByName",
                  {"encrypt", "--key-file", "/dev/stdin"},
                  2,
                  "drenvik-cli: key file '/dev/stdin' and standard input are the same file",
                  false},
        ErrorCase{"InputIsStandardInputByName",
                  {"encrypt", "--key-file", "-", "/dev/stdin"},
                  2,
                  "drenvik-cli: standard input and input '/dev/stdin' are the same file",
                  false}),
    drenvik::tests::RowName);
#endif

#ifdef _WIN32
// Names Windows takes for one file, its devices, and names outside ASCII through the wide command
// line. "~" stands for the folder as a \\?\ path, which takes backslashes only.
class WindowsNamesTest : public ProgramErrorsTest {
protected:
    static std::string Long(const std::string& text, bool quoted) {
        std::string folder = quoted ? R"(\\\\?\\)" : R"(\\?\)";
        for (const char c : Resolve("@")) {
            folder += c != '/' ? std::string(1, c) : quoted ? R"(\\)" : R"(\)";
        }
        std::string out;
        for (const char c : text) {
            out += c == '~' ? folder : std::string(1, c);
        }
        return out;
    }
};

TEST_P(WindowsNamesTest, ExitsWithOneErrorLineAndNoOutput) {
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args) {
        arg = Long(arg, false);
    }
    const Outcome outcome = Run(args, "hello\n", {.stdoutPath = GetParam().stdoutPath});
    EXPECT_EQ(outcome.exitCode, GetParam().exitCode);
    EXPECT_EQ(FirstLine(outcome.err), Long(Resolve(GetParam().firstErrorLine), true));
    EXPECT_EQ(outcome.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsNamesTest,
    testing::Values(
        ErrorCase{"InputInOtherCase",
                  {"encrypt", "--key-file", "@zkey", "@ZKEY"},
                  2,
                  "drenvik-cli: key file '@zkey' and input '@ZKEY' are the same file",
                  false},
        ErrorCase{"InputByLongPath",
                  {"encrypt", "--key-file", "@zkey", "~zkey"},
                  2,
                  "drenvik-cli: key file '@zkey' and input '~zkey' are the same file",
                  false},
        ErrorCase{"StandardOutputIsKeyFileByLongPath",
                  {"encrypt", "--key-file", "~zlink"},
                  2,
                  "drenvik-cli: standard output and key file '~zlink' are the same file",
                  false,
                  "@zkey"},
        ErrorCase{"NonAsciiNamesOfOneFile",
                  {"decrypt", "--key-file", "@cl\xC3\xA9-\xF0\x9F\x94\x91",
                   "@CL\xC3\xA9-\xF0\x9F\x94\x91"},
                  2,
                  "drenvik-cli: key file '@cl\xC3\xA9-\xF0\x9F\x94\x91' and input "
                  "'@CL\xC3\xA9-\xF0\x9F\x94\x91' are the same file",
                  false},
        ErrorCase{"NonAsciiNameMissing",
                  {"encrypt", "--key-file", "@zkey", "@\xD0\xBD\xD0\xB5\xD1\x82"},
                  1,
                  "drenvik-cli: cannot open '@\xD0\xBD\xD0\xB5\xD1\x82': No such file or directory",
                  false},
        // A device may play any number of roles, as /dev/null does.
        ErrorCase{"NulAsKeyAndInput",
                  {"encrypt", "--key-file", "NUL", "NUL"},
                  2,
                  "drenvik-cli: the key is empty",
                  false},
        ErrorCase{
            "NulAsInputAndOutput", {"encrypt", "--key-file", "@zkey", "NUL"}, 0, "", false, "NUL"}),
    drenvik::tests::RowName);
#endif

// The error table feeds a non-empty line on standard input, so this one has its own input.
TEST_F(ProgramTest, EmptyFirstLineOnStandardInputIsAnEmptyKey) {
    const Outcome outcome = Run({"encrypt", "--key-file", "-", "@message"}, "\nABCDE\n");
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.err, "drenvik-cli: the key is empty\n");
    EXPECT_EQ(outcome.out, "");
}

#ifndef _WIN32
// Opening a named pipe waits for a writer; the test holds one open so that neither open waits.
TEST_F(ProgramTest, NamedPipeGivenTwiceIsOneFile) {
    const std::filesystem::path fifo = dir_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0) << std::strerror(errno);
    const Outcome outcome = Run({"encrypt", "--key-file", "@fifo", "@fifo"}, "");
    close(writer);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.err,
              Resolve("drenvik-cli: key file '@fifo' and input '@fifo' are the same file\n"));
    EXPECT_EQ(outcome.out, "");
}
#endif

#ifndef _WIN32
struct LoneFifoCase {
    const char* name;
    std::vector<std::string> args;
    std::string err;
};

void PrintTo(const LoneFifoCase& row, std::ostream* os) {
    *os << row.name;
}

class ProgramLoneFifoTest : public ProgramTest, public testing::WithParamInterface<LoneFifoCase> {};

// With no writer, opening a named pipe waits for one; named in two roles it is refused before
// either open can wait. The wait for the exit has a deadline, so that a hang fails the row.
TEST_P(ProgramLoneFifoTest, RefusesItWithoutWaitingForAWriter) {
    const std::filesystem::path fifo = dir_ / "lonefifo";
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    std::array<int, 2> err{};
    ASSERT_EQ(pipe2(err.data(), O_CLOEXEC | O_NONBLOCK), 0);
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t pid = drenvik::clitest::StartProgram(Resolved(GetParam().args), null, null, err[1]);
    close(null);
    close(err[1]);
    ASSERT_GT(pid, 0);
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 3000 && ended == 0; ++i) { // 30 s at most
        ended = waitpid(pid, &status, WNOHANG);
        if (ended == 0) {
            poll(nullptr, 0, 10);
        }
    }
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    std::array<char, 4096> buffer{};
    const ssize_t n = read(err[0], buffer.data(), buffer.size());
    close(err[0]);
    ASSERT_EQ(ended, pid) << "still waiting for a writer";
    EXPECT_EQ(ExitCode(status), 2);
    EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(std::max<ssize_t>(n, 0))),
              Resolve(GetParam().err));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramLoneFifoTest,
    testing::Values(
        LoneFifoCase{"KeyAndInput",
                     {"encrypt", "--key-file", "@lonefifo", "@lonefifo"},
                     "drenvik-cli: key file '@lonefifo' and input '@lonefifo' are the same file\n"},
        LoneFifoCase{"InputAndHandFile",
                     {"encrypt", "--key-file", "@zkey", "--check", "@lonefifo", "@lonefifo"},
                     "drenvik-cli: input '@lonefifo' and hand file '@lonefifo' are the same "
                     "file\n"}),
    drenvik::tests::RowName);

struct EarlyEndCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    rlim_t addressSpaceMiB; // 0 for no limit
    std::string out;
    std::string err;
};

void PrintTo(const EarlyEndCase& row, std::ostream* os) {
    *os << row.name;
}

// Files too large to make for every suite.
class ProgramEarlyEndTest : public ProgramTest, public testing::WithParamInterface<EarlyEndCase> {
protected:
    static void SetUpTestSuite() {
        ProgramTest::SetUpTestSuite();
        // A second line of 100 MB of NUL that takes no room on disk.
        Write("sparse", "hello\n");
        { std::ofstream sparse(dir_ / "sparse", std::ios::binary | std::ios::app); }
        std::filesystem::resize_file(dir_ / "sparse", 100'000'006);
        std::ofstream(dir_ / "sparse", std::ios::binary | std::ios::app) << "\nworld\n";
        // A second line of 16 MiB that decodes to a Text of 8 Mi characters: reading it takes
        // less memory than the copies that decoding takes.
        std::string accents;
        for (std::size_t i = 0; i < (std::size_t{8} << 20) - 8; ++i) {
            accents += "\xC3\xA9";
        }
        Write("accents", "hello\n" + accents + "\nworld\n");
        Write("igopt", "IGOPT\n");
        // A second line longer than a piece, then every character outside the BMP: none is a
        // letter, and the warning counts each distinct one, so that the memory the line holds
        // grows past the limit after its first piece has gone out.
        std::string distinct = "hello\n" + std::string((std::size_t{1} << 20) + 10, 'a');
        for (char32_t c = 0x10000; c < 0x110000; ++c) {
            distinct +=
                {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                 static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        }
        Write("distinct", distinct + "\nworld\n");
    }
};

// An error ends the run with one line on standard error, and every line handled before it still
// comes out whole.
TEST_P(ProgramEarlyEndTest, ReportsAfterTheLinesBefore) {
    if (GetParam().addressSpaceMiB != 0 && DRENVIK_ADDRESS_SANITIZER) {
        GTEST_SKIP() << "AddressSanitizer cannot run under a limit on address space";
    }
    const Outcome outcome =
        Run(GetParam().args, GetParam().input, {.addressSpace = GetParam().addressSpaceMiB << 20});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, GetParam().out);
    EXPECT_EQ(outcome.err, Resolve(GetParam().err));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramEarlyEndTest,
    testing::Values(
        EarlyEndCase{"LineOverLimit",
                     {"encrypt", "--key-file", "@abcde", "--max-line=5", "--check", "@igopt"},
                     "hello\nworlds\nyo\n",
                     0,
                     "line 1: agrees\n",
                     "drenvik-cli: line 2 of standard input is longer than 5 bytes\n"},
        EarlyEndCase{"OutOfMemoryReadingInput",
                     {"encrypt", "--key-file", "@zkey", "--check", "@message", "@sparse"},
                     "",
                     64,
                     "line 1: agrees\n",
                     "drenvik-cli: out of memory while reading line 2 of '@sparse'\n"},
        EarlyEndCase{"OutOfMemoryReadingStandardInput",
                     {"encrypt", "--key-file", "@zkey", "--check", "@message"},
                     // NOLINTNEXTLINE(bugprone-string-constructor): past the memory limit
                     "hello\n" + std::string(100'000'000, 'a') + "\nworld\n",
                     64,
                     "line 1: agrees\n",
                     "drenvik-cli: out of memory while reading line 2 of standard input\n"},
        EarlyEndCase{"OutOfMemoryReadingKey",
                     {"encrypt", "--key-file", "/dev/zero"},
                     "hello\n",
                     64,
                     "",
                     "drenvik-cli: out of memory while reading line 1 of key file '/dev/zero'\n"},
        EarlyEndCase{"OutOfMemoryHandlingLine",
                     {"encrypt", "--quiet", "--key-file", "@abcde", "--show-work", "@accents"},
                     "",
                     32,
                     "message   H  E  L  L  O\n"
                     "          8  5 12 12 15\n"
                     "key       A  B  C  D  E\n"
                     "          1  2  3  4  5\n"
                     "result    I  G  O  P  T\n"
                     "          9  7 15 16 20\n",
                     "drenvik-cli: out of memory while handling line 2 of '@accents'\n"}),
    drenvik::tests::RowName);

// The plain results hold a piece of a line at a time: a line longer than the limit and than the
// memory allowed goes through, and its warning still names what it holds.
TEST_F(ProgramEarlyEndTest, StreamsALineLongerThanTheLimitAndTheMemory) {
    if (DRENVIK_ADDRESS_SANITIZER) {
        GTEST_SKIP() << "AddressSanitizer cannot run under a limit on address space";
    }
    const Outcome outcome = Run({"encrypt", "--key-file", "@zkey", "--max-line=1K", "@sparse"}, "",
                                {.addressSpace = rlim_t{64} << 20});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, "HELLO\n\nWORLD\n");
    EXPECT_EQ(outcome.err,
              "drenvik-cli: warning: line 2: '\\x00' is not a letter and gives nothing\n");
}

// Memory running out inside a streamed line ends the part of its result written, and names the
// line and how far it got; nothing of the line after it comes out.
TEST_F(ProgramEarlyEndTest, EndsAStreamedLineWhenMemoryRunsOut) {
    if (DRENVIK_ADDRESS_SANITIZER) {
        GTEST_SKIP() << "AddressSanitizer cannot run under a limit on address space";
    }
    const Outcome outcome = Run({"decrypt", "--key-file", "@zkey", "@distinct"}, "",
                                {.addressSpace = rlim_t{48} << 20, .errorToOutput = true});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(drenvik::clitest::HasCountBetween(outcome.out,
                                                  "HELLO\n" + std::string(40, 'A') +
                                                      "\ndrenvik-cli: line 2 of '" +
                                                      Resolve("@distinct") + "' cut short after ",
                                                  " characters: out of memory\n"))
        << outcome.out;
}
#endif

TEST_F(ProgramTest, HelpAndVersionGoToStandardOutput) {
    const Outcome help = Run({"--help"}, "");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(FirstLine(help.out),
              "Usage: drenvik-cli encrypt --key-file KEYFILE [OPTION]... [INPUT]");
    EXPECT_NE(help.out.find("\nExamples:\n"), std::string::npos);
    // The worked example's results, as the WorkedExample rows produce them.
    EXPECT_NE(help.out.find("\n  RQYSW JVCSQ XGBDE\n"), std::string::npos);
    EXPECT_NE(help.out.find("\n  ATTACKATDAWNXXX\n"), std::string::npos);
    EXPECT_EQ(help.err, "");

    const Outcome version = Run({"--version"}, "");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "drenvik-cli "s + DRENVIK_VERSION + "\n");
    EXPECT_EQ(version.err, "");
}

#ifdef _WIN32
constexpr int kEndedByBrokenPipe = 128 + 13; // as a POSIX shell shows SIGPIPE
#else
constexpr int kEndedByBrokenPipe = 128 + SIGPIPE;
#endif

// Like cat, the program ends quietly once nobody reads its output.
TEST_F(ProgramTest, EndsQuietlyWhenOutputIsClosed) {
    std::string lines;
    for (int i = 0; i < 20000; ++i) {
        lines += "attack at dawn\n";
    }
    const Outcome outcome = Run(kEncryptZ, lines, {.closeOutput = true});
    EXPECT_EQ(outcome.exitCode, kEndedByBrokenPipe);
    EXPECT_EQ(outcome.err, "");
}

#ifndef _WIN32
struct FullCase {
    const char* name;
    std::vector<std::string> args;
};

void PrintTo(const FullCase& row, std::ostream* os) {
    *os << row.name;
}

class ProgramFullOutputTest : public ProgramTest, public testing::WithParamInterface<FullCase> {};

TEST_P(ProgramFullOutputTest, FailsWhenStandardOutputCannotBeWritten) {
    const Outcome outcome = Run(GetParam().args, "hello\nworld\n", {.stdoutPath = "/dev/full"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "drenvik-cli: cannot write standard output: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramFullOutputTest,
                         testing::Values(FullCase{"Encrypt", kEncryptZ},
                                         FullCase{"Decrypt", kDecryptZ},
                                         FullCase{"Help", {"--help"}},
                                         FullCase{"Version", {"--version"}}),
                         drenvik::tests::RowName);

struct SignalCase {
    const char* name;
    int signal;
};

void PrintTo(const SignalCase& row, std::ostream* os) {
    *os << row.name;
}

class ProgramSignalTest : public ProgramTest, public testing::WithParamInterface<SignalCase> {};

// Stopped in the middle of a long input, the program leaves whole result lines only: a cut line
// would pass for a shorter ciphertext. It ends as the signal ends a program.
TEST_P(ProgramSignalTest, LeavesOnlyWholeLines) {
    constexpr std::size_t kLine = 100'000; // several pipe buffers of result per line
    Write("longkey", std::string(kLine, 'Z') + "\n");
    std::string input;
    for (int i = 0; i < 200; ++i) {
        input += std::string(kLine, 'a') + "\n";
    }
    std::string expected;
    for (std::size_t i = 0; i < kLine / 5; ++i) {
        expected += i == 0 ? "AAAAA" : " AAAAA";
    }

    bool sent = false;
    const Outcome outcome = Run({"encrypt", "--key-file", "@longkey"}, input,
                                {.onOutput = [&](pid_t pid, const std::string&) {
                                    if (!sent) {
                                        kill(pid, GetParam().signal);
                                        sent = true;
                                    }
                                }});
    EXPECT_EQ(outcome.exitCode, 128 + GetParam().signal);
    ASSERT_FALSE(outcome.out.empty());
    EXPECT_EQ(outcome.out.back(), '\n');
    std::istringstream lines(outcome.out);
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        ASSERT_EQ(line, expected) << "line " << count + 1;
    }
    EXPECT_LT(count, 200U);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramSignalTest,
                         testing::Values(SignalCase{"Interrupt", SIGINT},
                                         SignalCase{"Terminate", SIGTERM},
                                         SignalCase{"HangUp", SIGHUP}),
                         drenvik::tests::RowName);

struct TerminalCase {
    const char* name;
    std::string typed;
    int exitCode;
    std::string shown;
    std::vector<int> ignored{}; // by the parent, as nohup or a background job leaves them
};

void PrintTo(const TerminalCase& row, std::ostream* os) {
    *os << row.name;
}

class ProgramTerminalTest : public ProgramTest, public testing::WithParamInterface<TerminalCase> {
protected:
    // Reads what the program shows on the terminal until `done` holds or the child has ended.
    static bool ReadUntil(int master, pid_t pid, std::string& shown, int& status,
                          const std::function<bool()>& done) {
        std::array<char, 4096> buffer{};
        for (int waited = 0; waited < 300; ++waited) { // 30 s at most
            pollfd fd{master, POLLIN, 0};
            if (poll(&fd, 1, 100) > 0) {
                const ssize_t n = read(master, buffer.data(), buffer.size());
                if (n > 0) {
                    shown.append(buffer.data(), static_cast<std::size_t>(n));
                }
            }
            if (done()) {
                return true;
            }
            if (status < 0) {
                int s = 0;
                if (waitpid(pid, &s, WNOHANG) == pid) {
                    status = s;
                }
            }
        }
        return false;
    }
};

// A key typed at a terminal is asked for and not shown, and the terminal is as it was afterwards,
// also when the user gives up with Ctrl+C.
TEST_P(ProgramTerminalTest, AsksForTheKeyWithoutShowingIt) {
    Terminal terminal;
    ASSERT_GE(terminal.Master(), 0);
    const int master = terminal.Master();
    const int slave = terminal.Slave();
    const pid_t pid = terminal.Start({"encrypt", "--key-file", "-", Resolve("@message")}, true,
                                     GetParam().ignored);
    ASSERT_GT(pid, 0);

    std::string shown;
    int status = -1;
    EXPECT_TRUE(ReadUntil(master, pid, shown, status, [&] { return shown == "Key: "; }))
        << "shown: " << shown;
    termios whileTyping{};
    ASSERT_EQ(tcgetattr(slave, &whileTyping), 0);
    EXPECT_EQ(whileTyping.c_lflag & ECHO, 0U);

    ASSERT_EQ(write(master, GetParam().typed.data(), GetParam().typed.size()),
              static_cast<ssize_t>(GetParam().typed.size()));
    EXPECT_TRUE(ReadUntil(master, pid, shown, status, [&] { return status >= 0; }))
        << "shown: " << shown;
    // Whatever the child wrote before it ended is on the terminal by now.
    ReadUntil(master, pid, shown, status, [&] {
        pollfd fd{master, POLLIN, 0};
        return poll(&fd, 1, 0) == 0;
    });
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);

    EXPECT_EQ(ExitCode(status), GetParam().exitCode);
    EXPECT_EQ(shown, GetParam().shown);
    EXPECT_NE(after.c_lflag & ECHO, 0U);
}

// The terminal turns "\n" into "\r\n" on the way out and the Enter key's "\r" into "\n" on the
// way in.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramTerminalTest,
    testing::Values(TerminalCase{"TypedKey", "ABCDE\r", 0, "Key: \r\nIGOPT\r\nXQUPI\r\n"},
                    TerminalCase{"CtrlC", "AB\x03", 128 + SIGINT, "Key: \r\n"},
                    TerminalCase{"CtrlD", "\x04", 2, "Key: \r\ndrenvik-cli: the key is empty\r\n"},
                    // Ctrl+C throws away what was typed on the line, and an ignored SIGINT stays
                    // ignored: the prompt waits on for the key.
                    TerminalCase{"CtrlCIgnoredByTheParent",
                                 "AB\x03"
                                 "ABCDE\r",
                                 0,
                                 "Key: \r\nIGOPT\r\nXQUPI\r\n",
                                 {SIGINT}}),
    drenvik::tests::RowName);
#endif

TEST_F(ProgramTest, HandlesA50MegabyteLine) {
    // One character outside ASCII in the middle sends the whole line through the decoder, and
    // takes one keystream letter with it. A+B=C, so every letter comes out as C.
    constexpr std::size_t kHalf = 25'000'000;
    Write("longkey", std::string(2 * kHalf + 5, 'B') + "\n");
    const std::string line = std::string(kHalf, 'a') + "\xc3\xa9" + std::string(kHalf, 'a');
    std::string expected;
    expected.reserve(2 * kHalf / 5 * 6);
    for (std::size_t i = 0; i < 2 * kHalf / 5; ++i) {
        expected += i == 0 ? "CCCCC" : " CCCCC";
    }
    // The message pads with four X (to 50,000,005 positions); X+B=Z.
    expected += " ZZZZ\n";

    const Outcome outcome = Run({"encrypt", "--key-file", "@longkey"}, line + "\nab\n");
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "drenvik-cli: warning: line 1: '\xc3\xa9' is not a letter and gives "
                           "nothing\n");
    ASSERT_EQ(outcome.out.size(), expected.size() + 6);
    EXPECT_TRUE(outcome.out.compare(0, expected.size(), expected) == 0);
    EXPECT_EQ(outcome.out.substr(expected.size()), "CDZZZ\n");
}

} // namespace

namespace {

struct PieceEdgeCase {
    const char* name;
    std::size_t length; // of the line, its last character a digit
    bool warningFirst;
};

void PrintTo(const PieceEdgeCase& row, std::ostream* os) {
    *os << row.name;
}

class ProgramPieceEdgeTest : public ProgramTest,
                             public testing::WithParamInterface<PieceEdgeCase> {};

// A line that fits the 1 MiB piece is handled whole, its warning before its result; only a longer
// one goes out as it is made, its warning after it. From a file, the reads fill the piece exactly
// before the line end is seen.
TEST_P(ProgramPieceEdgeTest, WarnsBeforeTheResultUnlessTheLineIsLonger) {
    Write("edge", std::string(GetParam().length - 1, 'a') + "1\n");
    const Outcome outcome =
        Run({"encrypt", "--key-file", "@zkey", "@edge"}, "", {.errorToOutput = true});
    const std::string result = "AAAAA AAAAA AAAAA AAAAA AAAAA AAAAA AAAAA AAAAA\n";
    const std::size_t padded = (GetParam().length + 4) / 5 * 5; // the digit and the padding X
    const std::string warning =
        "drenvik-cli: warning: line 1: '1' is not a letter and gives nothing; the keystream "
        "covers 40 of " +
        std::to_string(padded) + " positions, so " + std::to_string(padded - 1 - 40) +
        " letters are left out\n";
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, GetParam().warningFirst ? warning + result : result + warning);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramPieceEdgeTest,
    testing::Values(PieceEdgeCase{"ExactlyOnePiece", std::size_t{1} << 20, true},
                    PieceEdgeCase{"OneByteMore", (std::size_t{1} << 20) + 1, false}),
    drenvik::tests::RowName);

} // namespace

namespace {

// Each streamed line's warning is its own: the second line of over a piece says nothing of the
// first one's digit.
TEST_F(ProgramTest, SecondStreamedLineStartsItsCountsAfresh) {
    constexpr std::size_t kLong = 1'100'000;
    Write("longzkey", std::string(kLong + 10, 'Z') + "\n");
    const Outcome outcome =
        Run({"encrypt", "--key-file", "@longzkey"},
            "A1" + std::string(kLong, 'B') + "\n" + std::string(kLong, 'C') + "\n");
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "drenvik-cli: warning: line 1: '1' is not a letter and gives nothing\n");
    EXPECT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '\n'), 2);
}

} // namespace
