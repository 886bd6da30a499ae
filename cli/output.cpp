#include "output.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <sys/uio.h>
#include <unistd.h>

namespace drenvik::cli {
namespace {

constexpr std::size_t kBufferSize = std::size_t{64} << 10;

// Blocks the signals that end a program politely while it lives. SIGPIPE stays as it is: nobody
// reads the rest, so ending quietly mid-line, as cat does, loses nothing.
class HeldSignals {
public:
    HeldSignals() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            sigaddset(&held, signal);
        }
        pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~HeldSignals() {
        const int saved = errno;
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
        errno = saved;
    }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;
    HeldSignals(HeldSignals&&) = delete;
    HeldSignals& operator=(HeldSignals&&) = delete;

private:
    sigset_t previous_{};
};

} // namespace

bool WriteWhole(int fd, std::string_view first, std::string_view second) {
    const HeldSignals held;
    std::array<iovec, 2> parts{iovec{const_cast<char*>(first.data()), first.size()},
                               iovec{const_cast<char*>(second.data()), second.size()}};
    std::size_t index = parts[0].iov_len == 0 ? 1 : 0;
    while (index < parts.size() && parts[index].iov_len > 0) {
        const ssize_t n = writev(fd, &parts[index], static_cast<int>(parts.size() - index));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        auto written = static_cast<std::size_t>(n);
        while (index < parts.size() && written >= parts[index].iov_len) {
            written -= parts[index].iov_len;
            ++index;
        }
        if (index < parts.size()) {
            parts[index].iov_base = static_cast<char*>(parts[index].iov_base) + written;
            parts[index].iov_len -= written;
        }
    }
    return true;
}

LineWriter::LineWriter(int fd) : fd_(fd) {
    buffer_.reserve(kBufferSize);
}

bool LineWriter::Put(std::string_view line) {
    if (error_ != 0) {
        return false;
    }
    if (buffer_.size() + line.size() + 1 > kBufferSize) {
        if (!Flush()) {
            return false;
        }
        if (line.size() + 1 > kBufferSize) {
            if (!WriteWhole(fd_, line, "\n")) {
                error_ = errno;
                return false;
            }
            return true;
        }
    }
    buffer_.append(line).append(1, '\n');
    return true;
}

bool LineWriter::Flush() {
    if (error_ != 0) {
        return false;
    }
    if (!buffer_.empty() && !WriteWhole(fd_, buffer_)) {
        error_ = errno;
        return false;
    }
    buffer_.clear();
    return true;
}

} // namespace drenvik::cli
