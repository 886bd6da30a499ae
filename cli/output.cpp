#include "output.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <memory>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>

namespace drenvik::cli {
namespace {

constexpr std::size_t kBufferSize = std::size_t{64} << 10;

} // namespace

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

ssize_t SystemWrite(int fd, const std::array<std::string_view, 2>& parts) {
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

bool WriteWhole(int fd, std::string_view first, std::string_view second, const WriteSome& write) {
    const HeldSignals held;
    std::array<std::string_view, 2> parts{first, second};
    while (!parts[0].empty() || !parts[1].empty()) {
        const ssize_t n = write(fd, parts);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        auto written = static_cast<std::size_t>(n);
        for (std::string_view& part : parts) {
            const std::size_t taken = std::min(written, part.size());
            part.remove_prefix(taken);
            written -= taken;
        }
    }
    return true;
}

LineWriter::LineWriter(int fd, WriteSome write) : fd_(fd), write_(std::move(write)) {
    buffer_.reserve(kBufferSize);
}

LineWriter::~LineWriter() = default;

bool LineWriter::Put(std::string_view line) {
    if (error_ != 0) {
        return false;
    }
    if (lineHeld_) {
        const bool written = WriteWhole(fd_, line, "\n", write_);
        error_ = written ? 0 : errno;
        lineHeld_.reset();
        return written;
    }
    if (buffer_.size() + line.size() + 1 > kBufferSize) {
        if (!Flush()) {
            return false;
        }
        if (line.size() + 1 > kBufferSize) {
            if (!WriteWhole(fd_, line, "\n", write_)) {
                error_ = errno;
                return false;
            }
            return true;
        }
    }
    buffer_.append(line).append(1, '\n');
    return true;
}

bool LineWriter::PutPart(std::string_view part) {
    if (!lineHeld_ && !Flush()) {
        return false;
    }
    if (!lineHeld_) {
        lineHeld_ = std::make_unique<HeldSignals>();
    }
    if (!WriteWhole(fd_, part, {}, write_)) {
        error_ = errno;
        return false;
    }
    return true;
}

bool LineWriter::Flush() {
    if (error_ != 0) {
        return false;
    }
    if (!buffer_.empty() && !WriteWhole(fd_, buffer_, {}, write_)) {
        error_ = errno;
        return false;
    }
    buffer_.clear();
    return true;
}

} // namespace drenvik::cli
