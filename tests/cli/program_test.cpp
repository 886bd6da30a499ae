#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ; // NOLINT(readability-redundant-declaration): posix_spawn needs it

namespace {

using namespace std::string_literals;

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

struct Pipe {
    std::array<int, 2> fds{-1, -1}; // NOLINT(misc-non-private-member-variables-in-classes)
    Pipe() {
        if (pipe2(fds.data(), O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe2: " << std::strerror(errno);
        }
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    Pipe(Pipe&&) = delete;
    Pipe& operator=(Pipe&&) = delete;
    [[nodiscard]] int Read() const { return fds[0]; }
    [[nodiscard]] int Write() const { return fds[1]; }
    void CloseRead() { CloseFd(fds[0]); }
    void CloseWrite() { CloseFd(fds[1]); }

private:
    static void CloseFd(int& fd) {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
};

// Runs the program with the arguments, feeding it the input and collecting both outputs at the
// same time, so that neither side can block on a full pipe. With stdoutPath, standard output
// goes to that file instead of a pipe.
Outcome RunProgram(const std::vector<std::string>& args, const std::string& input,
                   const char* stdoutPath = nullptr) {
    Pipe in;
    Pipe out;
    Pipe err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.Read(), STDIN_FILENO);
    if (stdoutPath != nullptr) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutPath, O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, out.Write(), STDOUT_FILENO);
    }
    posix_spawn_file_actions_adddup2(&actions, err.Write(), STDERR_FILENO);

    std::vector<std::string> argvStrings{DRENVIK_CLI_PATH};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argvStrings) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, DRENVIK_CLI_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    if (spawned != 0) {
        ADD_FAILURE() << "posix_spawn: " << std::strerror(spawned);
        return outcome;
    }
    in.CloseRead();
    out.CloseWrite();
    err.CloseWrite();

    // Writing to a program that has stopped reading must fail with EPIPE, not kill the test.
    std::signal(SIGPIPE, SIG_IGN);
    std::size_t written = 0;
    if (input.empty()) {
        in.CloseWrite();
    }
    std::array<char, 65536> buffer{};
    while (in.Write() >= 0 || out.Read() >= 0 || err.Read() >= 0) {
        std::array<pollfd, 3> fds{pollfd{in.Write(), POLLOUT, 0}, pollfd{out.Read(), POLLIN, 0},
                                  pollfd{err.Read(), POLLIN, 0}};
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            ADD_FAILURE() << "poll: " << std::strerror(errno);
            break;
        }
        if ((fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const std::string_view rest = std::string_view(input).substr(written);
            const ssize_t n = write(in.Write(), rest.data(), rest.size());
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            }
            if (n < 0 || written == input.size()) {
                in.CloseWrite();
            }
        }
        for (auto [index, target] : {std::pair{1, &outcome.out}, std::pair{2, &outcome.err}}) {
            const pollfd& fd = fds[static_cast<std::size_t>(index)];
            if ((fd.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            const ssize_t n = read(fd.fd, buffer.data(), buffer.size());
            if (n > 0) {
                target->append(buffer.data(), static_cast<std::size_t>(n));
            } else if (index == 1) {
                out.CloseRead();
            } else {
                err.CloseRead();
            }
        }
    }

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// Key files and inputs for the cases below, in a fresh directory per test program run.
class ProgramTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "drenvik-cli-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // A keystream of Z leaves every letter as it is, so results can be read off the input.
        Write("qwerty", "QWERTYUIOPASDFG\n");
        Write("zkey", std::string(40, 'Z') + "\n");
        Write("abcde", "ABCDE\r\nsecond line is not the key\n");
        Write("emptykey", "");
        Write("blankkey", "\r\nABCDE\n");
        Write("message", "hello\nworld");
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

    static void Write(const std::string& name, const std::string& content) {
        std::ofstream(dir_ / name, std::ios::binary) << content;
    }

    // "@name" stands for a file in the test directory, "@" for the directory itself.
    static std::string Resolve(const std::string& text) {
        std::string resolved;
        for (const char c : text) {
            if (c == '@') {
                resolved += (dir_ / "").string();
            } else {
                resolved += c;
            }
        }
        return resolved;
    }

    static Outcome Run(std::vector<std::string> args, const std::string& input,
                       const char* stdoutPath = nullptr) {
        for (std::string& arg : args) {
            arg = Resolve(arg);
        }
        return RunProgram(args, input, stdoutPath);
    }

    static inline std::filesystem::path dir_;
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
        LineCase{"SecondCarriageReturnIsAPosition", kEncryptZ, "ab\r\r\n", "ABXX\n"},
        LineCase{"RealKeystream", {"encrypt", "--key-file", "@abcde"}, "hello\n", "IGOPT\n"},
        LineCase{"AccentConsumesOneKeystreamLetter",
                 {"encrypt", "--key-file", "@abcde"},
                 "h\xc3\xa9llo\n",
                 "IOPT\n"},
        LineCase{"MalformedByteConsumesOneKeystreamLetter",
                 {"encrypt", "--key-file", "@abcde"},
                 "h\xffllo\n",
                 "IOPT\n"},
        LineCase{"RealKeystreamDecrypt", {"decrypt", "--key-file", "@abcde"}, "IGOPT\n", "HELLO\n"},
        LineCase{"InputFromFile",
                 {"encrypt", "--key-file", "@zkey", "@message"},
                 "ignored\n",
                 "HELLO\nWORLD\n"},
        LineCase{"KeyFromStandardInput",
                 {"encrypt", "--key-file", "-", "@message"},
                 "ABCDE\nrest\n",
                 "IGOPT\nXQUPI\n"}),
    [](const testing::TestParamInfo<LineCase>& row) { return row.param.name; });

struct ErrorCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string firstErrorLine;
    bool showsUsage;
};

void PrintTo(const ErrorCase& row, std::ostream* os) {
    *os << row.name;
}

class ProgramErrorsTest : public ProgramTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(ProgramErrorsTest, ExitsWithOneErrorLineAndNoOutput) {
    const Outcome outcome = Run(GetParam().args, "hello\n");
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
        ErrorCase{"MissingKeyFile",
                  {"encrypt", "--key-file", "@nokey"},
                  1,
                  "drenvik-cli: cannot open key file '@nokey': No such file or directory",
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
        ErrorCase{"EmptyFirstLineOfKeyFile",
                  {"encrypt", "--key-file", "@blankkey"},
                  2,
                  "drenvik-cli: the key is empty",
                  false}),
    [](const testing::TestParamInfo<ErrorCase>& row) { return row.param.name; });

// The error table feeds a non-empty line on standard input, so this one has its own input.
TEST_F(ProgramTest, EmptyFirstLineOnStandardInputIsAnEmptyKey) {
    const Outcome outcome = Run({"encrypt", "--key-file", "-", "@message"}, "\nABCDE\n");
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.err, "drenvik-cli: the key is empty\n");
    EXPECT_EQ(outcome.out, "");
}

TEST_F(ProgramTest, HelpAndVersionGoToStandardOutput) {
    const Outcome help = Run({"--help"}, "");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(FirstLine(help.out), "Usage: drenvik-cli encrypt --key-file KEYFILE [INPUT]");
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

struct FullCase {
    const char* name;
    std::vector<std::string> args;
};

void PrintTo(const FullCase& row, std::ostream* os) {
    *os << row.name;
}

class ProgramFullOutputTest : public ProgramTest, public testing::WithParamInterface<FullCase> {};

TEST_P(ProgramFullOutputTest, FailsWhenStandardOutputCannotBeWritten) {
    const Outcome outcome = Run(GetParam().args, "hello\nworld\n", "/dev/full");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "drenvik-cli: cannot write standard output: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramFullOutputTest,
    testing::Values(FullCase{"Encrypt", kEncryptZ}, FullCase{"Decrypt", kDecryptZ},
                    FullCase{"Help", {"--help"}}, FullCase{"Version", {"--version"}}),
    [](const testing::TestParamInfo<FullCase>& row) { return row.param.name; });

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
    EXPECT_EQ(outcome.err, "");
    ASSERT_EQ(outcome.out.size(), expected.size() + 6);
    EXPECT_TRUE(outcome.out.compare(0, expected.size(), expected) == 0);
    EXPECT_EQ(outcome.out.substr(expected.size()), "CDZZZ\n");
}

} // namespace
