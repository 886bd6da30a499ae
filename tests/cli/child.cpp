/*
 * Runs the built program by fork and execve on pipes, a socket pair, a file or a pseudo-terminal,
 * and turns its wait status into the number a shell would show. Argument strings are built before
 * the fork, because the child of a threaded process must not allocate. RunProgram feeds, collects
 * and reaps in one call; the other two ways to start hand back a pid that the test has to reap,
 * for example with WaitForExit. A child exits with 126 when a stream or limit it checks cannot be
 * set up, and with 127 when execve fails.
 */
#include "child.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

extern char** environ; // NOLINT(readability-redundant-declaration): execve needs it

namespace drenvik::clitest {
namespace {

// Leaves -1 behind, so closing twice does nothing and cannot hit a number the system has since
// given to another file.
void CloseFd(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// Both ends are close-on-exec, so the program keeps just the copies dup2 makes. A stray write end
// left in it would hold back the end of the stream from a reader.
struct Pipe {
    std::array<int, 2> fds{-1, -1};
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
};

// The program's path and then the arguments; `strings` must outlive what is returned.
std::vector<char*> Argv(std::vector<std::string>& strings) {
    std::vector<char*> argv;
    argv.reserve(strings.size() + 1);
    for (std::string& arg : strings) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    return argv;
}

std::vector<std::string> CommandLine(const std::vector<std::string>& args) {
    std::vector<std::string> strings{DRENVIK_CLI_PATH};
    strings.insert(strings.end(), args.begin(), args.end());
    return strings;
}

// In the child between fork and exec: the signals the tests send act as they do from a shell,
// whatever the test runner ignores or blocks.
void DefaultSignals(bool pipeToo) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(signal, SIG_DFL);
    }
    // An ignored signal stays ignored across execve, and RunProgram leaves SIGPIPE ignored in the
    // test process, so a later child inherits that unless it is reset here.
    if (pipeToo) {
        std::signal(SIGPIPE, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// In the child after fork: only calls that are safe there.
[[noreturn]] void BecomeProgram(const Pipe& in, const Pipe& out, const Pipe& err,
                                const Launch& launch, int socket, char* const* argv) {
    dup2(in.Read(), STDIN_FILENO);
    if (launch.socketForInAndOut) {
        dup2(socket, STDIN_FILENO);
        dup2(socket, STDOUT_FILENO);
    } else if (launch.stdoutPath != nullptr) {
        const int fd =
            open(launch.stdoutPath, (launch.stdoutReadWrite ? O_RDWR : O_WRONLY) | O_APPEND);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) {
            _exit(126);
        }
    } else {
        dup2(out.Write(), STDOUT_FILENO);
    }
    // Comes after standard output is in place, since with errorToOutput it copies whatever
    // descriptor 1 is by now.
    dup2(launch.errorToOutput ? STDOUT_FILENO : err.Write(), STDERR_FILENO);
    // Closed after the dup2 calls, which would open them again. With errorToOutput and 1 in
    // `closed`, descriptor 2 still reaches the output.
    for (const int fd : launch.closed) {
        close(fd);
    }
    DefaultSignals(launch.closeOutput);
    if (launch.addressSpace != 0) {
        const rlimit limit{launch.addressSpace, launch.addressSpace};
        if (setrlimit(RLIMIT_AS, &limit) != 0) {
            _exit(126);
        }
    }
    execve(DRENVIK_CLI_PATH, argv, environ);
    // Reached only if execve failed. _exit skips the exit handlers and the stdio buffers copied
    // from the test, which could otherwise be flushed twice.
    _exit(127);
}

} // namespace

// A child ended by SIGTERM, signal 15, gives 143. The status must be that of a child that has
// ended, as waitpid without options reports it.
int ExitCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int WaitForExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return ExitCode(status);
}

Outcome RunProgram(const std::vector<std::string>& args, const std::string& input,
                   const Launch& launch) {
    Pipe in;
    Pipe out;
    Pipe err;
    std::vector<std::string> argvStrings = CommandLine(args);
    std::vector<char*> argv = Argv(argvStrings);

    std::array<int, 2> socket{-1, -1};
    if (launch.socketForInAndOut &&
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, socket.data()) != 0) {
        ADD_FAILURE() << "socketpair: " << std::strerror(errno);
    }
    const pid_t pid = fork();
    if (pid == 0) {
        BecomeProgram(in, out, err, launch, socket[1], argv.data());
    }
    // With the test's copies gone, a program on the socket reads the end of its input at once and
    // has no peer to write to.
    for (int& fd : socket) {
        CloseFd(fd);
    }
    Outcome outcome;
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return outcome;
    }
    // The test must give up the child's ends: its own copy of a write end would keep the pipe from
    // reporting its end, and the loop below would not finish.
    in.CloseRead();
    out.CloseWrite();
    err.CloseWrite();
    if (launch.closeOutput) {
        out.CloseRead();
    }

    // Writing to a program that has stopped reading must fail with EPIPE, not kill the test.
    std::signal(SIGPIPE, SIG_IGN);
    // A blocking write of a large input would wait for the child, which waits for its output to
    // be read.
    fcntl(in.Write(), F_SETFL, fcntl(in.Write(), F_GETFL) | O_NONBLOCK);
    std::size_t written = 0;
    if (input.empty()) {
        in.CloseWrite();
    }
    std::array<char, 65536> buffer{};
    while (in.Write() >= 0 || out.Read() >= 0 || err.Read() >= 0) {
        // poll skips negative descriptors and clears their revents, so a closed stream keeps its
        // slot.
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
            // EAGAIN means a full pipe, to be tried again after the next poll; another error, such
            // as EPIPE, gives up the rest. If 65536 of 100000 bytes were taken, the pipe stays
            // open for the other 34464.
            if ((n < 0 && errno != EAGAIN) || written == input.size()) {
                in.CloseWrite();
            }
        }
        // POLLHUP can come while bytes are still in the pipe, so a stream is closed only once read
        // returns no data.
        for (auto [index, target] : {std::pair{1, &outcome.out}, std::pair{2, &outcome.err}}) {
            const pollfd& fd = fds[static_cast<std::size_t>(index)];
            if ((fd.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            const ssize_t n = read(fd.fd, buffer.data(), buffer.size());
            if (n > 0) {
                target->append(buffer.data(), static_cast<std::size_t>(n));
                // The child has not been reaped yet, so the pid is still its own and the callback
                // can signal it.
                if (index == 1 && launch.onOutput) {
                    launch.onOutput(pid, outcome.out);
                }
            } else if (index == 1) {
                out.CloseRead();
            } else {
                err.CloseRead();
            }
        }
    }
    outcome.exitCode = WaitForExit(pid);
    return outcome;
}

pid_t StartProgram(const std::vector<std::string>& args, int in, int out, int err,
                   const std::vector<int>& ignored) {
    std::vector<std::string> argvStrings = CommandLine(args);
    std::vector<char*> argv = Argv(argvStrings);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        DefaultSignals(true);
        // Comes after DefaultSignals, which would undo it for the signals it resets.
        for (const int signal : ignored) {
            std::signal(signal, SIG_IGN);
        }
        execve(DRENVIK_CLI_PATH, argv.data(), environ);
        _exit(127);
    }
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
    }
    return pid;
}

Terminal::Terminal(unsigned short columns) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        ADD_FAILURE() << "openpty: " << std::strerror(errno);
        master_ = -1;
        slave_ = -1;
    }
}

Terminal::~Terminal() {
    CloseMaster();
    CloseSlave();
}

void Terminal::CloseMaster() {
    CloseFd(master_);
}

// While the test holds the slave open, a read of the master cannot tell that the program has gone.
void Terminal::CloseSlave() {
    CloseFd(slave_);
}

pid_t Terminal::Start(const std::vector<std::string>& args, bool input,
                      const std::vector<int>& ignored, int in) const {
    if (master_ < 0 || slave_ < 0) {
        return -1;
    }
    std::vector<std::string> argvStrings = CommandLine(args);
    std::vector<char*> argv = Argv(argvStrings);
    const pid_t pid = fork();
    if (pid == 0) {
        // Only calls that are safe after fork from here on.
        setsid();
        // Needs a session leader without a terminal, which setsid has just made of the child.
        ioctl(slave_, TIOCSCTTY, 0);
        const int stdinFd =
            input ? slave_ : (in >= 0 ? in : open("/dev/null", O_RDONLY | O_CLOEXEC));
        if (stdinFd < 0) {
            _exit(126);
        }
        dup2(stdinFd, STDIN_FILENO);
        dup2(slave_, STDOUT_FILENO);
        dup2(slave_, STDERR_FILENO);
        if (stdinFd != slave_) {
            close(stdinFd);
        }
        // A master left open in the program would keep the terminal from hanging up when the test
        // closes its own.
        close(master_);
        close(slave_);
        DefaultSignals(true);
        for (const int signal : ignored) {
            std::signal(signal, SIG_IGN);
        }
        execve(DRENVIK_CLI_PATH, argv.data(), environ);
        _exit(127);
    }
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
    }
    return pid;
}

} // namespace drenvik::clitest
