// The built program against hostile input and surroundings: closed standard streams, one file in
// two roles, malformed text, odd files, signals while its output is stalled, and type-ahead at
// the key prompt.
#include "child.h"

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
#include <unistd.h>
#include <vector>
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#endif

namespace {

using namespace std::string_literals;
using drenvik::clitest::Launch;
using drenvik::clitest::Outcome;
#ifndef _WIN32
using drenvik::clitest::Terminal;
#endif

class HostileTest : public drenvik::clitest::ProgramFixture {
protected:
    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(MakeDirectory("drenvik-cli-hostile-"));
        Write("zkey", std::string(40, 'Z') + "\n");
        Write("ab", "AB\n");
        Write("abcde", "ABCDE\n");
        Write("in", "hello\n");
        Write("bom", "\xEF\xBB\xBF");
        Write("mine", "HELLO\n");
        Write("crlast", "abc\r");
#ifndef _WIN32
        ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0) << std::strerror(errno);
#endif
    }
};

struct HostileCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    Launch launch;
    int exitCode;
    std::string out;
    std::string err;
};

void PrintTo(const HostileCase& row, std::ostream* os) {
    *os << row.name;
}

class HostileRunTest : public HostileTest, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostileRunTest, GivesExactlyThis) {
    Launch launch = GetParam().launch;
    std::string stdoutPath;
    if (launch.stdoutPath != nullptr) {
        stdoutPath = Resolve(launch.stdoutPath);
        launch.stdoutPath = stdoutPath.c_str();
    }
    const Outcome outcome = Run(GetParam().args, GetParam().input, launch);
    EXPECT_EQ(outcome.exitCode, GetParam().exitCode);
    EXPECT_EQ(outcome.out, GetParam().out);
    EXPECT_EQ(outcome.err, Resolve(GetParam().err));
}

const std::vector<std::string> kEncryptZ{"encrypt", "--key-file", "@zkey"};
const std::string kWarning = "drenvik-cli: warning: ";

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileRunTest,
    testing::Values(
        // A closed stream keeps its number: no file opened later takes it.
        HostileCase{"StandardOutputClosed",
                    {"encrypt", "--key-file", "@zkey", "@in"},
                    "",
                    {.closed = {STDOUT_FILENO}},
                    1,
                    "",
                    "drenvik-cli: cannot write standard output: Bad file descriptor\n"},
        HostileCase{"StandardOutputClosedForHelp",
                    {"--help"},
                    "",
                    {.closed = {STDOUT_FILENO}},
                    1,
                    "",
                    "drenvik-cli: cannot write standard output: Bad file descriptor\n"},
        HostileCase{"StandardInputClosedAsInput",
                    kEncryptZ,
                    "",
                    {.closed = {STDIN_FILENO}},
                    1,
                    "",
                    "drenvik-cli: cannot read standard input: Bad file descriptor\n"},
        HostileCase{"StandardInputClosedAsKey",
                    {"encrypt", "--key-file", "-", "@in"},
                    "",
                    {.closed = {STDIN_FILENO}},
                    1,
                    "",
                    "drenvik-cli: cannot read standard input: Bad file descriptor\n"},
        HostileCase{"StandardErrorClosed",
                    {"encrypt", "--key-file", "@zkey", "@in"},
                    "",
                    {.closed = {STDERR_FILENO}},
                    0,
                    "HELLO\n",
                    ""},
        // Each maximal ill-formed subpart is one position, in the result as in the warning.
        HostileCase{"EncodedSurrogateIsThreePositions",
                    kEncryptZ,
                    "Z\xED\xA0\x80HELLO\n",
                    {},
                    0,
                    "ZHELL OX\n",
                    kWarning + "line 1: '\\xED', '\\xA0' and '\\x80' are not letters and give "
                               "nothing\n"},
        HostileCase{"TruncatedCharacterIsOnePosition",
                    kEncryptZ,
                    "ab\xE2\x82z\n",
                    {},
                    0,
                    "ABZX\n",
                    kWarning + "line 1: '\\xE2\\x82' is not a letter and gives nothing\n"},
        HostileCase{"ByteOrderMarkOnlyIsEmptyInput",
                    {"encrypt", "--key-file", "@zkey", "@bom"},
                    "",
                    {},
                    0,
                    "",
                    ""},
        HostileCase{"ByteOrderMarkOnlyHandFileHasNoLines",
                    {"encrypt", "--key-file", "@zkey", "--check", "@bom", "@in"},
                    "",
                    {},
                    3,
                    "line 1: nothing to check against: there is no hand line for it\n",
                    ""},
        HostileCase{"ByteOrderMarkOnlyKeyIsEmpty",
                    {"encrypt", "--key-file", "@bom", "@in"},
                    "",
                    {},
                    2,
                    "",
                    "drenvik-cli: the key is empty\n"},
        // The rule: one "\r" before the end of the input is dropped as one before "\n" is.
        HostileCase{"CarriageReturnAtEndOfInputDropped",
                    {"encrypt", "--key-file", "@zkey", "@crlast"},
                    "",
                    {},
                    0,
                    "ABCXX\n",
                    ""},
        HostileCase{"CarriageReturnAtEndOfKeyDropped",
                    {"encrypt", "--key-file", "@crlast", "@in"},
                    "",
                    {},
                    0,
                    "IGOMQ\n",
                    ""},
        HostileCase{"LimitNamedInBytes",
                    {"encrypt", "--key-file", "@zkey", "--max-line=1536", "--check", "@mine"},
                    "hello\n" + std::string(2000, 'a') + "\n",
                    {},
                    1,
                    "line 1: agrees\n",
                    "drenvik-cli: line 2 of standard input is longer than 1536 bytes\n"},
        // "AB" pads to "ABAB": of "ABCXX" the last "X" has no keystream letter.
        HostileCase{"ShortKeystreamCoversPartOfThePadding",
                    {"encrypt", "--key-file", "@ab"},
                    "abc\n",
                    {},
                    0,
                    "BDDZ\n",
                    kWarning + "line 1: the keystream covers 4 of 5 positions, so 1 letter is "
                               "left out\n"}),
    [](const testing::TestParamInfo<HostileCase>& row) { return row.param.name; });

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(
    Devices, HostileRunTest,
    testing::Values(HostileCase{"NulInEveryRole",
                                {"encrypt", "--key-file", "@zkey", "--check", "NUL", "NUL"},
                                "",
                                {.stdoutPath = "NUL"},
                                0,
                                "",
                                ""}),
    [](const testing::TestParamInfo<HostileCase>& row) { return row.param.name; });
#else
INSTANTIATE_TEST_SUITE_P(
    Devices, HostileRunTest,
    testing::Values(
        // Read back, the output would be read again without end.
        HostileCase{"FifoAsInputAndOutput",
                    {"encrypt", "--key-file", "@zkey", "@fifo"},
                    "",
                    {.stdoutPath = "@fifo", .stdoutReadWrite = true},
                    2,
                    "",
                    "drenvik-cli: standard output and input '@fifo' are the same file\n"},
        HostileCase{"SocketAsInputAndOutput",
                    kEncryptZ,
                    "",
                    {.socketForInAndOut = true},
                    2,
                    "",
                    "drenvik-cli: standard output and standard input are the same file\n"},
        HostileCase{"NullDeviceInEveryRole",
                    {"encrypt", "--key-file", "@zkey", "--check", "/dev/null", "/dev/null"},
                    "",
                    {.stdoutPath = "/dev/null"},
                    0,
                    "",
                    ""}),
    [](const testing::TestParamInfo<HostileCase>& row) { return row.param.name; });

// The process's own lines of /proc/<pid>/status or stat, read whole.
std::string ProcFile(pid_t pid, const char* name) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/" + name);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Whether the process is asleep, as it is while blocked in a write.
bool Sleeping(pid_t pid) {
    const std::string stat = ProcFile(pid, "stat");
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

// Whether the process sleeps with `pipeSize` bytes waiting in the pipe it writes into: inside a
// write that cannot go on until the pipe is read.
bool BlockedOnFullPipe(pid_t pid, int readEnd, int pipeSize) {
    int queued = 0;
    return ioctl(readEnd, FIONREAD, &queued) == 0 && queued == pipeSize && Sleeping(pid);
}

// All that comes out of `fd` until its writers are gone.
std::string ReadToEnd(int fd) {
    std::string written;
    std::array<char, 65536> buffer{};
    for (ssize_t n = 0; (n = read(fd, buffer.data(), buffer.size())) != 0;) {
        if (n < 0 && errno != EINTR) {
            break;
        }
        written.append(buffer.data(), static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    }
    return written;
}

// Whether `signal` is held back: blocked by the process and waiting, sent, until it is let in.
bool Held(pid_t pid, int signal) {
    bool blocked = false;
    bool pending = false;
    std::istringstream status(ProcFile(pid, "status"));
    for (std::string line; std::getline(status, line);) {
        const bool isBlocked = line.starts_with("SigBlk:");
        if (isBlocked || line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            const bool set = (mask >> (signal - 1) & 1U) != 0;
            (isBlocked ? blocked : pending) |= set;
        }
    }
    return blocked && pending;
}

// Whether the child has ended; it is left to be waited for.
bool Ended(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

// Polls `done` until it holds, for 30 s at most.
bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 3000; ++i) {
        if (done()) {
            return true;
        }
        poll(nullptr, 0, 10);
    }
    return false;
}

struct SignalCase {
    const char* name;
    int signal;
};

void PrintTo(const SignalCase& row, std::ostream* os) {
    *os << row.name;
}

class StalledSignalTest : public HostileTest, public testing::WithParamInterface<SignalCase> {};

// The reader stops; the program blocks writing a line longer than the pipe holds; the signal
// comes then, and the pipe is drained only once the signal has been dealt with: held back, or
// the program ended by it. A reader draining at once would let a program that holds nothing
// finish its line before the signal reaches it. The pipe must then hold whole lines only, and the
// program must end as the signal ends it.
TEST_P(StalledSignalTest, ArrivingInsideABlockedWriteLeavesWholeLines) {
    const int signal = GetParam().signal;
    constexpr std::size_t kLine = 100'000;
    Write("longkey", std::string(kLine, 'Z') + "\n");
    std::string input;
    for (int i = 0; i < 20; ++i) {
        input += std::string(kLine, 'a') + "\n";
    }
    Write("longin", input);
    std::string line;
    for (std::size_t i = 0; i < kLine / 5; ++i) {
        line += i == 0 ? "AAAAA" : " AAAAA";
    }
    line += '\n';

    std::array<int, 2> out{};
    ASSERT_EQ(pipe2(out.data(), O_CLOEXEC), 0);
    const int pipeSize = fcntl(out[0], F_GETPIPE_SZ);
    ASSERT_LT(static_cast<std::size_t>(pipeSize), line.size());
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t pid = drenvik::clitest::StartProgram(
        Resolved({"encrypt", "--key-file", "@longkey", "@longin"}), null, out[1], null);
    close(out[1]);
    close(null);
    ASSERT_GT(pid, 0);
    // A full pipe and a sleeping writer: it is inside the write of its first line.
    EXPECT_TRUE(Eventually([&] { return BlockedOnFullPipe(pid, out[0], pipeSize); }))
        << "the program never blocked on its output";
    kill(pid, signal);
    EXPECT_TRUE(Eventually([&] { return Held(pid, signal) || Ended(pid); }))
        << "the signal was neither held nor acted on";

    const std::string written = ReadToEnd(out[0]);
    close(out[0]);
    EXPECT_EQ(drenvik::clitest::WaitForExit(pid), 128 + signal);
    const std::size_t whole = written.size() / line.size();
    EXPECT_EQ(written.size() % line.size(), 0U)
        << written.size() << " bytes: a line cut after " << written.size() % line.size();
    EXPECT_GE(whole, 1U);
    EXPECT_LT(whole, 20U);
    std::string lines;
    for (std::size_t i = 0; i < whole; ++i) {
        lines += line;
    }
    EXPECT_TRUE(written.starts_with(lines)) << "the whole lines are not the ciphertext";
}

// A line far longer than the piece the program holds goes out as it is made; stalled inside it,
// the program still ends only after the line's last byte and its "\n", and before the next line.
TEST_P(StalledSignalTest, ArrivingInsideAStreamedLineTakesEffectAtItsEnd) {
    constexpr std::size_t kLine = std::size_t{3} << 20;
    Write("streamkey", std::string(kLine, 'Z') + "\n");
    std::string input;
    for (int i = 0; i < 3; ++i) {
        input += std::string(kLine, 'b') + "\n";
    }
    Write("streamin", input);

    std::array<int, 2> out{};
    ASSERT_EQ(pipe2(out.data(), O_CLOEXEC), 0);
    const int pipeSize = fcntl(out[0], F_GETPIPE_SZ);
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t pid = drenvik::clitest::StartProgram(
        Resolved({"encrypt", "--key-file", "@streamkey", "@streamin"}), null, out[1], null);
    close(out[1]);
    close(null);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(Eventually([&] { return BlockedOnFullPipe(pid, out[0], pipeSize); }))
        << "the program never blocked on its output";
    kill(pid, GetParam().signal);

    const std::string written = ReadToEnd(out[0]);
    close(out[0]);
    EXPECT_EQ(drenvik::clitest::WaitForExit(pid), 128 + GetParam().signal);
    std::string expected;
    for (std::size_t i = 0; i < kLine / 5; ++i) {
        expected += i == 0 ? "BBBBB" : " BBBBB";
    }
    expected += " BBBXX\n"; // 3 Mi letters end in three and two of padding
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected) << "not the first line alone, whole";
}

INSTANTIATE_TEST_SUITE_P(Cases, StalledSignalTest,
                         testing::Values(SignalCase{"Interrupt", SIGINT},
                                         SignalCase{"Terminate", SIGTERM},
                                         SignalCase{"HangUp", SIGHUP}),
                         [](const testing::TestParamInfo<SignalCase>& row) {
                             return row.param.name;
                         });

// What the terminal shows, read until `done` holds or 30 s have passed.
bool ShowsUntil(int master, std::string& shown, const std::function<bool()>& done) {
    return Eventually([&] {
        std::array<char, 4096> buffer{};
        pollfd fd{master, POLLIN, 0};
        while (poll(&fd, 1, 0) > 0) {
            const ssize_t n = read(master, buffer.data(), buffer.size());
            if (n <= 0) {
                break;
            }
            shown.append(buffer.data(), static_cast<std::size_t>(n));
        }
        return done();
    });
}

// Typed before the prompt, text was shown and may have been meant for something else: it must
// not become the start of the key.
TEST_F(HostileTest, TypeAheadBeforeTheKeyPromptIsThrownAway) {
    Terminal terminal;
    ASSERT_GE(terminal.Master(), 0);
    const int master = terminal.Master();
    ASSERT_EQ(write(master, "JUNK", 4), 4);
    const pid_t pid = terminal.Start({"encrypt", "--key-file", "-", Resolve("@in")}, true);
    ASSERT_GT(pid, 0);
    std::string shown;
    EXPECT_TRUE(ShowsUntil(master, shown, [&] { return shown.ends_with("Key: "); }))
        << "shown: " << shown;
    ASSERT_EQ(write(master, "ABCDE\r", 6), 6);
    EXPECT_TRUE(ShowsUntil(master, shown, [&] { return shown.ends_with("IGOPT\r\n"); }))
        << "shown: " << shown;
    EXPECT_EQ(drenvik::clitest::WaitForExit(pid), 0);
    EXPECT_TRUE(shown.ends_with("Key: \r\nIGOPT\r\n")) << "shown: " << shown;
}

#endif

} // namespace
