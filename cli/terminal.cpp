#include "terminal.h"

#include "output.h"

#include <array>
#include <csignal>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace drenvik::cli {
namespace {

constexpr std::size_t kDefaultWidth = 80;
constexpr std::array kSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the signal handler needs; set before the handlers go in, cleared after they come out.
termios gSaved{};
volatile sig_atomic_t gTerminal = -1;
volatile sig_atomic_t gPrompt = -1;
std::array<struct sigaction, kSignals.size()> gPrevious{};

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

HiddenTyping::HiddenTyping(int fd, int promptFd, std::string_view prompt) {
    termios quiet{};
    if (tcgetattr(fd, &gSaved) == 0) {
        gTerminal = fd;
        gPrompt = promptFd;
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            sigaction(kSignals[i], nullptr, &gPrevious[i]);
            // One that the caller ignored stays ignored.
            if (gPrevious[i].sa_handler != SIG_IGN) {
                struct sigaction handler {};
                handler.sa_handler = RestoreAndEnd;
                sigemptyset(&handler.sa_mask);
                for (const int other : kSignals) {
                    sigaddset(&handler.sa_mask, other);
                }
                sigaction(kSignals[i], &handler, nullptr);
            }
        }
        quiet = gSaved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // Anything typed ahead was shown already; it must not count as the key.
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    static_cast<void>(WriteWhole(promptFd, prompt));
}

HiddenTyping::~HiddenTyping() {
    if (gTerminal < 0) {
        return;
    }
    Restore();
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &gPrevious[i], nullptr);
    }
    static_cast<void>(WriteWhole(gPrompt, "\n"));
    gTerminal = -1;
    gPrompt = -1;
}

bool IsTerminal(int fd) {
    return isatty(fd) == 1;
}

std::size_t OutputWidth(int fd) {
    winsize size{};
    if (fd >= 0 && IsTerminal(fd) && ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return kDefaultWidth;
}

} // namespace drenvik::cli
