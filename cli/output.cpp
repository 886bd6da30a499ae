/*
 * Gathers output lines in memory and writes them to a file descriptor, repeating short or
 * interrupted writes until all bytes are out. LineWriter sends everything through WriteWhole,
 * which calls the WriteSome it was given. A failed write leaves its errno in error_, after which
 * Put and Flush refuse. Destroying a LineWriter does not write what is still buffered, so Flush
 * has to come last.
 */
#include "output.h"

#include "platform.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

namespace drenvik::cli {
namespace {

constexpr std::size_t kBufferSize = std::size_t{64} << 10;

// The stops that end a program politely wait while it lives.
class HeldSignals {
public:
    HeldSignals() { platform::HoldStops(); }
    ~HeldSignals() { platform::ReleaseStops(); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;
    HeldSignals(HeldSignals&&) = delete;
    HeldSignals& operator=(HeldSignals&&) = delete;
};

} // namespace

ssize_t SystemWrite(int fd, const std::array<std::string_view, 2>& parts) {
    return platform::Write(fd, parts);
}

bool WriteWhole(int fd, std::string_view first, std::string_view second, const WriteSome& write) {
    // Held across the whole loop, so no stop gets in between two short writes; its release keeps
    // errno for the caller.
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
        // With parts of 5 and 1 bytes, n = 3 leaves 2 and 1 to write, and n = 5 leaves only the
        // second.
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
    if (inLine_) {
        const bool written = WriteWhole(fd_, line, "\n", write_);
        error_ = written ? 0 : errno;
        inLine_ = false;
        return written;
    }
    // The 1 is for "\n": with 65000 bytes gathered, a line of 535 still fits and one of 536
    // flushes first.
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

bool LineWriter::PutLines(std::string_view lines) {
    // Put adds the last "\n" back; the empty check keeps size() - 1 from wrapping around.
    return lines.empty() || Put(lines.substr(0, lines.size() - 1));
}

bool LineWriter::PutPart(std::string_view part) {
    // Lines gathered earlier must go out before the first part; the buffer then stays empty until
    // Put ends the line.
    if (!inLine_ && !Flush()) {
        return false;
    }
    inLine_ = true;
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
