// Reading a file descriptor one line at a time, with the line ends, byte order mark and limit
// that every file the program reads shares.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>

namespace drenvik::cli {

// Lines end at "\n"; one "\r" before it, or at the very end of the input, is dropped, and so is
// one UTF-8 byte order mark at the very start (an input of that mark alone has no line). The
// buffer grows to the longest line and no further, and never past the limit: a longer line ends
// the input, as a read error does.
class LineReader {
public:
    // Stopped: a stop came while stops were caught (platform::CatchStops), and no more is read.
    enum class State { Reading, End, TooLong, OutOfMemory, ReadError, Stopped };

    // The limit of a reader whose lines come in pieces and so are never held whole.
    static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

    struct Piece {
        std::string_view bytes;
        bool last; // the piece ends its line; it may then be empty
    };

    LineReader(int fd, std::size_t maxLine);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    LineReader(LineReader&&) = delete;
    LineReader& operator=(LineReader&&) = delete;

    // The next line, valid until the next call; none once the input has ended, for whatever
    // reason State() then gives.
    std::optional<std::string_view> Next();
    // The next piece of a line, at most `most` bytes (most > 0), so that a long line is never held
    // whole; valid until the next call. Line ends, the byte order mark and the limit are as for
    // Next(), the limit counting the whole line. Do not mix with Next() on one reader.
    std::optional<Piece> NextPiece(std::size_t most);
    [[nodiscard]] State Status() const { return state_; }
    // The errno of the read error that ended the input, or 0.
    [[nodiscard]] int Error() const { return error_; }
    // The number of the line last returned, or of the one that could not be read.
    [[nodiscard]] std::size_t LineNumber() const { return lineNumber_; }
    // True when Next() can answer without reading, and so without waiting for more input.
    [[nodiscard]] bool HasLineBuffered();
    // Reads the rest of the input without keeping it, up to the first character other than a
    // space, tab or line end; true when there is one. The line last returned stays valid, and
    // Next() gives no more. A read error gives false, with Status() ReadError.
    bool TextFollows();

private:
    std::optional<std::string_view> TakeLine(std::size_t stop, std::size_t next);
    bool ReadMore();

    int fd_;
    std::size_t maxLine_;
    char* buffer_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t begin_ = 0;   // where the next line starts
    std::size_t end_ = 0;     // end of what has been read
    std::size_t scanned_ = 0; // no "\n" in [begin_, scanned_)
    bool endOfInput_ = false;
    State state_ = State::Reading;
    int error_ = 0;
    std::size_t lineNumber_ = 0;
    bool inLine_ = false;       // NextPiece has given part of a line and not its end
    std::size_t lineSoFar_ = 0; // the bytes of that line given so far
    bool markSeen_ = false;     // NextPiece has looked for the byte order mark
};

} // namespace drenvik::cli
