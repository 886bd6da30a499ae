#include "lines.h"

#include "platform.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace drenvik::cli {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A line may come with a byte order mark and "\r" beyond the limit, which counts only its text.
constexpr std::size_t kLineEndRoom = kByteOrderMark.size() + 2;
constexpr std::size_t kFirstCapacity = std::size_t{64} << 10;
// Reading a long line in pieces of this size was measured faster than in one piece as large as
// the free room, which the kernel copies into memory not yet touched.
constexpr std::size_t kMostRead = std::size_t{64} << 10;

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

// The buffer a line of the limit needs, with room for its line end and mark.
std::size_t MostBuffered(std::size_t maxLine) {
    return maxLine > LineReader::kNoLimit - kLineEndRoom - 1 ? LineReader::kNoLimit
                                                             : maxLine + kLineEndRoom + 1;
}

} // namespace

LineReader::LineReader(int fd, std::size_t maxLine) : fd_(fd), maxLine_(maxLine) {}

LineReader::~LineReader() {
    std::free(buffer_); // NOLINT(cppcoreguidelines-no-malloc): realloc can grow it in place
}

std::optional<std::string_view> LineReader::Next() {
    while (state_ == State::Reading) {
        if (HasLineBuffered()) {
            if (scanned_ < end_) {
                return TakeLine(scanned_, scanned_ + 1); // the "\n" at scanned_
            }
            const std::string_view rest(buffer_ + begin_, end_ - begin_);
            if (rest.empty() || (lineNumber_ == 0 && rest == kByteOrderMark)) {
                state_ = State::End;
                return std::nullopt;
            }
            return TakeLine(end_, end_); // the last line, without "\n"
        }
        if (end_ - begin_ > kLineEndRoom && end_ - begin_ - kLineEndRoom > maxLine_) {
            ++lineNumber_;
            state_ = State::TooLong;
            return std::nullopt;
        }
        ReadMore();
    }
    return std::nullopt;
}

std::optional<LineReader::Piece> LineReader::NextPiece(std::size_t most) {
    while (state_ == State::Reading) {
        const bool ends = HasLineBuffered();
        const bool newline = ends && scanned_ < end_;
        const std::size_t stop = newline ? scanned_ : end_;
        std::string_view text(buffer_ + begin_, stop - begin_);
        if (!inLine_) {
            if (!markSeen_) {
                // Too few bytes yet to tell a byte order mark from text.
                if (!ends && text.size() < kByteOrderMark.size() &&
                    kByteOrderMark.starts_with(text)) {
                    ReadMore();
                    continue;
                }
                if (text.starts_with(kByteOrderMark)) {
                    begin_ += kByteOrderMark.size();
                    text.remove_prefix(kByteOrderMark.size());
                }
                markSeen_ = true;
            }
            // A line starts with a byte or a line end, not where the input may yet end.
            if (!ends && text.empty()) {
                ReadMore();
                continue;
            }
            if (ends && !newline && text.empty()) {
                state_ = State::End;
                return std::nullopt;
            }
            ++lineNumber_;
            inLine_ = true;
            lineSoFar_ = 0;
        }
        // Before its line end it is dropped; before more of the line it goes with the next piece.
        if (text.ends_with('\r')) {
            text.remove_suffix(1);
        }
        if (text.size() > maxLine_ - lineSoFar_) {
            state_ = State::TooLong;
            return std::nullopt;
        }
        // A line of `most` bytes comes whole: only a byte past them says it goes on.
        if (text.size() > most) {
            begin_ += most;
            lineSoFar_ += most;
            return Piece{text.substr(0, most), false};
        }
        if (ends) {
            begin_ = scanned_ = newline ? stop + 1 : stop;
            inLine_ = false;
            return Piece{text, true};
        }
        ReadMore();
    }
    return std::nullopt;
}

std::optional<std::string_view> LineReader::TakeLine(std::size_t stop, std::size_t next) {
    std::string_view line(buffer_ + begin_, stop - begin_);
    begin_ = scanned_ = next;
    ++lineNumber_;
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    if (lineNumber_ == 1 && line.starts_with(kByteOrderMark)) {
        line.remove_prefix(kByteOrderMark.size());
    }
    if (line.size() > maxLine_) {
        state_ = State::TooLong;
        return std::nullopt;
    }
    return line;
}

bool LineReader::HasLineBuffered() {
    if (state_ != State::Reading) {
        return true;
    }
    if (scanned_ < end_) {
        const void* newline = std::memchr(buffer_ + scanned_, '\n', end_ - scanned_);
        if (newline != nullptr) {
            scanned_ = static_cast<std::size_t>(static_cast<const char*>(newline) - buffer_);
            return true;
        }
        scanned_ = end_;
    }
    return endOfInput_;
}

// Makes room at the end of the buffer and fills it from the file; false with the reason in
// state_ when the input ends in failure.
bool LineReader::ReadMore() {
    if (begin_ > 0) {
        std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
        end_ -= begin_;
        scanned_ -= begin_;
        begin_ = 0;
    }
    if (end_ == capacity_) {
        const std::size_t wanted =
            std::min(capacity_ == 0 ? kFirstCapacity : capacity_ * 2, MostBuffered(maxLine_));
        // For a large block, realloc moves the pages rather than copying them, so the old and the
        // new buffer are never both in memory.
        // NOLINTNEXTLINE(cppcoreguidelines-no-malloc)
        auto* grown = static_cast<char*>(std::realloc(buffer_, wanted));
        if (grown == nullptr) {
            lineNumber_ += inLine_ ? 0 : 1;
            state_ = State::OutOfMemory;
            return false;
        }
        buffer_ = grown;
        capacity_ = wanted;
    }
    ssize_t n = 0;
    do {
        n = platform::Read(fd_, buffer_ + end_, std::min(capacity_ - end_, kMostRead));
    } while (n < 0 && errno == EINTR && platform::CaughtStop() == 0);
    if (n < 0) {
        lineNumber_ += inLine_ ? 0 : 1;
        state_ = errno == EINTR ? State::Stopped : State::ReadError;
        error_ = errno;
        return false;
    }
    endOfInput_ = n == 0;
    end_ += static_cast<std::size_t>(n);
    return true;
}

bool LineReader::TextFollows() {
    if (state_ != State::Reading) {
        return false;
    }
    const std::string_view buffered(buffer_ + begin_, end_ - begin_);
    begin_ = scanned_ = end_;
    if (std::find_if_not(buffered.begin(), buffered.end(), IsBlank) != buffered.end()) {
        endOfInput_ = true;
        return true;
    }
    std::array<char, 65536> chunk{};
    while (!endOfInput_) {
        const ssize_t n = platform::Read(fd_, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            state_ = State::ReadError;
            error_ = errno;
            return false;
        }
        endOfInput_ = n == 0;
        const char* begin = chunk.data();
        const char* end = begin + n;
        if (std::find_if_not(begin, end, IsBlank) != end) {
            endOfInput_ = true;
            return true;
        }
    }
    return false;
}

} // namespace drenvik::cli
