// The built program run as a child, as a shell runs it, for the tests that check it from outside:
// its arguments, its standard streams, its exit code, and the files it is given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace drenvik::clitest {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// How the program is started, beyond its arguments and input.
struct Launch {
    // Standard output goes to this file instead of a pipe. It is appended to, as ">>" does, so
    // that it can be one of the inputs.
    const char* stdoutPath = nullptr;
    // A limit on the child's address space, in bytes; 0 for none. POSIX only.
    std::uint64_t addressSpace = 0;
    // Called each time output has arrived, with the child's pid (its process id on Windows) and
    // what has come so far.
    std::function<void(pid_t, const std::string& out)> onOutput{};
    // Stop reading standard output at once, as a pager that was quit does; SIGPIPE as default.
    bool closeOutput = false;
    // Standard output opened for reading and writing, as "1<>file" does (a FIFO opens at once).
    // POSIX only.
    bool stdoutReadWrite = false;
    // Standard input and output both one end of a socket pair, as a network service has them.
    // POSIX only.
    bool socketForInAndOut = false;
    // Standard error into standard output, as "2>&1" does, so that the order of the two shows.
    bool errorToOutput = false;
    // Standard streams closed before the program starts, as ">&-" does.
    std::vector<int> closed{};
};

#ifndef _WIN32
// The exit code a shell shows for a wait status: 128 + the signal for a child a signal ended.
int ExitCode(int status);

// Starts the program with its standard streams on the given descriptors, signals as a shell
// leaves them but for those in `ignored`; -1 if it could not be started.
pid_t StartProgram(const std::vector<std::string>& args, int in, int out, int err,
                   const std::vector<int>& ignored = {});

// Waits for the child to end and gives its exit code.
int WaitForExit(pid_t pid);

#endif

// Whether `text` is `before`, then a number, then `after`: for a count that a test cannot foresee.
bool HasCountBetween(std::string_view text, std::string_view before, std::string_view after);

// Runs the program with the arguments, feeding it the input and collecting both outputs at the
// same time, so that neither side can block on a full pipe.
Outcome RunProgram(const std::vector<std::string>& args, const std::string& input,
                   const Launch& launch = {});

#ifndef _WIN32
// A pseudo-terminal `columns` wide, closed again when it goes.
class Terminal {
public:
    explicit Terminal(unsigned short columns = 80);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    Terminal(Terminal&&) = delete;
    Terminal& operator=(Terminal&&) = delete;

    // Both are -1 if it could not be opened (a failure is added then).
    [[nodiscard]] int Master() const { return master_; }
    [[nodiscard]] int Slave() const { return slave_; }
    void CloseMaster();
    void CloseSlave();

    // Starts the program in a session of its own with this as its controlling terminal, as a
    // shell does, for standard output and error, and for standard input too if `input` (else
    // `in` when given, or /dev/null). The signals in `ignored` it starts with ignored, as nohup
    // or a background job leaves them. -1 if it could not be started.
    [[nodiscard]] pid_t Start(const std::vector<std::string>& args, bool input,
                              const std::vector<int>& ignored = {}, int in = -1) const;

private:
    int master_ = -1;
    int slave_ = -1;
};
#endif

// Key files and inputs in a fresh directory per test suite, which a derived suite fills in its
// SetUpTestSuite after calling MakeDirectory. "@name" in an argument or an expected text stands
// for a file there, "@" for the directory itself.
class ProgramFixture : public testing::Test {
protected:
    static void MakeDirectory(const std::string& prefix);
    static void TearDownTestSuite();

    static void Write(const std::string& name, const std::string& content);
    static std::string Resolve(const std::string& text);
    static std::vector<std::string> Resolved(std::vector<std::string> args);

    // RunProgram with every "@" in the arguments and the standard output path resolved.
    static Outcome Run(const std::vector<std::string>& args, const std::string& input,
                       Launch launch = {});

    static inline std::filesystem::path dir_;
};

} // namespace drenvik::clitest
