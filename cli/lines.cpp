#include "drenvik/cipher.h"
#include "drenvik/cli.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <unistd.h>
#include <utf8.h>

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

} // namespace

std::string_view WithoutLineEnd(std::string_view line) {
    if (line.ends_with('\n')) {
        line.remove_suffix(1);
    }
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    return line;
}

bool IsAscii(std::string_view bytes) {
    // Whole blocks without an early exit inside, so that the compiler can vectorise them.
    constexpr std::size_t kBlock = 64;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    for (; i + kBlock <= bytes.size(); i += kBlock) {
        unsigned char any = 0;
        for (std::size_t j = 0; j < kBlock; ++j) {
            any |= data[i + j];
        }
        if ((any & 0x80U) != 0) {
            return false;
        }
    }
    unsigned char any = 0;
    for (; i < bytes.size(); ++i) {
        any |= data[i];
    }
    return (any & 0x80U) == 0;
}

std::string TextFromUtf8(std::string_view bytes) {
    if (IsAscii(bytes)) {
        return std::string(bytes);
    }

    std::string valid;
    valid.reserve(bytes.size());
    utf8::replace_invalid(bytes.begin(), bytes.end(), std::back_inserter(valid));

    // Code points go through in chunks, so a long line costs a few copies of itself and not
    // four more bytes for each of its characters.
    constexpr std::size_t kChunk = 4096;
    std::string text;
    text.reserve(valid.size());
    std::u32string chunk;
    chunk.reserve(kChunk);
    for (auto it = valid.cbegin(); it != valid.cend();) {
        chunk.push_back(static_cast<char32_t>(utf8::unchecked::next(it)));
        if (chunk.size() == kChunk) {
            text += TextFromCodePoints(chunk);
            chunk.clear();
        }
    }
    text += TextFromCodePoints(chunk);
    return text;
}

std::string HandleLine(Direction direction, std::string_view line, std::string_view key) {
    std::string decoded;
    const std::string_view message = IsAscii(line) ? line : (decoded = TextFromUtf8(line));
    return direction == Direction::Encrypt ? EncryptText(message, key) : DecryptText(message, key);
}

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
            if (begin_ == end_) {
                state_ = State::End;
                return std::nullopt;
            }
            return TakeLine(end_, end_); // the last line, without "\n"
        }
        if (end_ - begin_ > maxLine_ + kLineEndRoom) {
            ++lineNumber_;
            state_ = State::TooLong;
            return std::nullopt;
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
            std::min(capacity_ == 0 ? kFirstCapacity : capacity_ * 2, maxLine_ + kLineEndRoom + 1);
        // For a large block, realloc moves the pages rather than copying them, so the old and the
        // new buffer are never both in memory.
        // NOLINTNEXTLINE(cppcoreguidelines-no-malloc)
        auto* grown = static_cast<char*>(std::realloc(buffer_, wanted));
        if (grown == nullptr) {
            ++lineNumber_;
            state_ = State::OutOfMemory;
            return false;
        }
        buffer_ = grown;
        capacity_ = wanted;
    }
    ssize_t n = 0;
    do {
        n = read(fd_, buffer_ + end_, std::min(capacity_ - end_, kMostRead));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        ++lineNumber_;
        state_ = State::ReadError;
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
        const ssize_t n = read(fd_, chunk.data(), chunk.size());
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
