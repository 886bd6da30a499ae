#include "platform.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace drenvik::cli::platform {
namespace {

FileId::Kind KindOf(int fd, mode_t mode) {
    if (S_ISREG(mode)) {
        return FileId::Kind::Regular;
    }
    if (S_ISFIFO(mode)) {
        return FileId::Kind::Fifo;
    }
    if (S_ISSOCK(mode)) {
        return FileId::Kind::Socket;
    }
    if (S_ISCHR(mode)) {
        return isatty(fd) == 1 ? FileId::Kind::Terminal : FileId::Kind::Device;
    }
    return FileId::Kind::Other;
}

sigset_t gHeldBefore{};

constexpr std::array kStops{SIGINT, SIGTERM, SIGHUP};

sigset_t StopSignals() {
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : kStops) {
        sigaddset(&stops, signal);
    }
    return stops;
}

// Between CatchStops and ReleaseCaughtStops: the stops blocked but for the wait before a read,
// where the handler notes the one that comes.
bool gCatching = false;
sigset_t gBeforeCatching{};
sigset_t gCatchable{};
std::array<struct sigaction, kStops.size()> gBeforeCatch{};
volatile sig_atomic_t gCaught = 0;

extern "C" void NoteStop(int signal) {
    if (gCaught == 0) {
        gCaught = signal;
    }
}

constexpr std::array kTypingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the signal handler needs; set before the handlers go in, cleared after they come out.
termios gSaved{};
volatile sig_atomic_t gTerminal = -1;
volatile sig_atomic_t gPrompt = -1;
std::array<struct sigaction, kTypingSignals.size()> gPrevious{};

void Restore() {
    if (gTerminal >= 0) {
        tcsetattr(gTerminal, TCSANOW, &gSaved);
    }
}

extern "C" void RestoreAndEnd(int signal) {
    Restore();
    if (gPrompt >= 0) {
        const ssize_t written = write(gPrompt, "\n", 1);
        static_cast<void>(written); // nothing better to do about it here
    }
    // Ends the program as the signal would have without this handler.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);
}

} // namespace

void StartUp() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // Open for the other direction, so that reading or writing it fails with EBADF. The
            // lowest free number is fd, as the ones below it are open by now.
            // NOLINTNEXTLINE(android-cloexec-open): it stands in for a stream that is inherited
            static_cast<void>(open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY));
        }
    }
}

int OpenForReading(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
}

void Close(int fd) {
    close(fd);
}

std::optional<FileId> IdOf(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return std::nullopt;
    }
    const FileId::Kind kind = KindOf(fd, info.st_mode);
    return FileId{info.st_dev, info.st_ino, kind,
                  kind == FileId::Kind::Regular ? static_cast<std::uint64_t>(info.st_size) : 0U};
}

std::optional<FileId> IdOfPath(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    // Whether a character device is a terminal takes opening it; either may play any role.
    const FileId::Kind kind =
        S_ISCHR(info.st_mode) ? FileId::Kind::Device : KindOf(-1, info.st_mode);
    return FileId{info.st_dev, info.st_ino, kind};
}

ssize_t Read(int fd, char* buffer, std::size_t size) {
    if (gCatching) {
        // The wait lets the stops in, so that one ends it however long the input stalls; the
        // read after it then does not wait.
        pollfd ready{fd, POLLIN, 0};
        while (CaughtStop() == 0 && ppoll(&ready, 1, nullptr, &gBeforeCatching) < 0 &&
               errno == EINTR) {
        }
        if (CaughtStop() != 0) {
            errno = EINTR;
            return -1;
        }
    }
    return read(fd, buffer, size);
}

ssize_t Write(int fd, const std::array<std::string_view, 2>& parts) {
    std::array<iovec, 2> vectors{};
    int count = 0;
    for (const std::string_view part : parts) {
        if (!part.empty()) {
            vectors.at(static_cast<std::size_t>(count++)) =
                iovec{const_cast<char*>(part.data()), part.size()};
        }
    }
    return writev(fd, vectors.data(), count);
}

// Blocks the signals that end a program politely. SIGPIPE stays as it is: nobody reads the
// rest, so ending quietly mid-line, as cat does, loses nothing.
void HoldStops() {
    const sigset_t held = StopSignals();
    pthread_sigmask(SIG_BLOCK, &held, &gHeldBefore);
}

void ReleaseStops() {
    const int saved = errno;
    pthread_sigmask(SIG_SETMASK, &gHeldBefore, nullptr);
    errno = saved;
}

void CatchStops() {
    const sigset_t stops = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stops, &gBeforeCatching);
    sigemptyset(&gCatchable);
    gCaught = 0;
    for (std::size_t i = 0; i < kStops.size(); ++i) {
        sigaction(kStops.at(i), nullptr, &gBeforeCatch.at(i));
        // One the parent ignored or blocked stays so.
        if (gBeforeCatch.at(i).sa_handler != SIG_IGN &&
            sigismember(&gBeforeCatching, kStops.at(i)) == 0) {
            struct sigaction note {};
            note.sa_handler = NoteStop;
            note.sa_mask = stops;
            sigaction(kStops.at(i), &note, nullptr);
            sigaddset(&gCatchable, kStops.at(i));
        }
    }
    gCatching = true;
}

void ReleaseCaughtStops() {
    const int saved = errno;
    const int left = gCaught;
    for (std::size_t i = 0; i < kStops.size(); ++i) {
        sigaction(kStops.at(i), &gBeforeCatch.at(i), nullptr);
    }
    gCatching = false;
    gCaught = 0;
    if (left != 0) {
        raise(left); // still blocked: it waits with the others for the mask below
    }
    pthread_sigmask(SIG_SETMASK, &gBeforeCatching, nullptr);
    errno = saved;
}

int CaughtStop() {
    if (gCaught != 0) {
        return gCaught;
    }
    // Blocked, one sent outside the wait is pending rather than noted.
    sigset_t pending;
    sigpending(&pending);
    for (const int signal : kStops) {
        if (sigismember(&gCatchable, signal) == 1 && sigismember(&pending, signal) == 1) {
            return signal;
        }
    }
    return 0;
}

int TakeStop() {
    const int stop = CaughtStop();
    const timespec now{};
    while (sigtimedwait(&gCatchable, nullptr, &now) > 0) {
    }
    gCaught = 0;
    return stop;
}

void EndByStop(int stop) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(stop, &fallback, nullptr);
    raise(stop);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, stop);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    _exit(128 + stop); // not reached
}

std::string StopWords(int stop) {
    switch (stop) {
    case SIGINT:
        return "interrupted";
    case SIGHUP:
        return "hung up";
    default:
        return "terminated";
    }
}

bool IsTerminal(int fd) {
    return isatty(fd) == 1;
}

std::size_t TerminalWidth(int fd) {
    winsize size{};
    if (fd >= 0 && IsTerminal(fd) && ioctl(fd, TIOCGWINSZ, &size) == 0) {
        return size.ws_col;
    }
    return 0;
}

bool HideTyping(int fd, int promptFd) {
    if (tcgetattr(fd, &gSaved) != 0) {
        return false;
    }
    gTerminal = fd;
    gPrompt = promptFd;
    for (std::size_t i = 0; i < kTypingSignals.size(); ++i) {
        sigaction(kTypingSignals[i], nullptr, &gPrevious[i]);
        // One that the caller ignored stays ignored.
        if (gPrevious[i].sa_handler != SIG_IGN) {
            struct sigaction handler {};
            handler.sa_handler = RestoreAndEnd;
            sigemptyset(&handler.sa_mask);
            for (const int other : kTypingSignals) {
                sigaddset(&handler.sa_mask, other);
            }
            sigaction(kTypingSignals[i], &handler, nullptr);
        }
    }
    termios quiet = gSaved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // Anything typed ahead was shown already; it must not count as the key.
    tcsetattr(fd, TCSAFLUSH, &quiet);
    return true;
}

int ShowTyping() {
    if (gTerminal < 0) {
        return -1;
    }
    Restore();
    for (std::size_t i = 0; i < kTypingSignals.size(); ++i) {
        sigaction(kTypingSignals[i], &gPrevious[i], nullptr);
    }
    const int prompt = gPrompt;
    gTerminal = -1;
    gPrompt = -1;
    return prompt;
}

std::string ErrorText(int error) {
    return std::system_category().message(error);
}

} // namespace drenvik::cli::platform
