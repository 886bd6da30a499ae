// Writing: whole lines only, whatever signal or short write comes in between.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace drenvik::cli {

// Writes some of the parts, in order, from the start: the number of bytes written, or -1 with
// errno set. The system's writev; tests give one that writes less at a time.
using WriteSome = std::function<ssize_t(int fd, const std::array<std::string_view, 2>& parts)>;
ssize_t SystemWrite(int fd, const std::array<std::string_view, 2>& parts);

// Writes first and then second to fd, all of both, with SIGINT, SIGTERM and SIGHUP (on Windows:
// Ctrl+C, Ctrl+Break and the console closed) held back until that is done: such a signal ends the
// program between two lines, never inside one. False on a write error, with errno set.
bool WriteWhole(int fd, std::string_view first, std::string_view second = {},
                const WriteSome& write = SystemWrite);

// Standard output, one whole line at a time. Lines gather in a buffer that only ever holds whole
// lines; a long line goes straight out.
class LineWriter {
public:
    explicit LineWriter(int fd, WriteSome write = SystemWrite);
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;
    LineWriter(LineWriter&&) = delete;
    LineWriter& operator=(LineWriter&&) = delete;

    // The line and its "\n", or the end of a line begun with PutPart. False once writing has
    // failed; Error() gives the errno.
    bool Put(std::string_view line);
    // Whole lines, each ending in "\n" (a worksheet's part, a report), as Put writes them.
    bool PutLines(std::string_view lines);
    // Part of a line too long to hold, written at once, whole as WriteWhole writes. Between two
    // parts, a stop is the caller's to deal with: Put ends the line, also with no more of it.
    bool PutPart(std::string_view part);
    [[nodiscard]] bool InLine() const { return inLine_; }
    // Writes out what has gathered, as before the program waits for input or writes to standard
    // error, so that nothing done stays behind and messages come in order.
    bool Flush();
    [[nodiscard]] int Error() const { return error_; }

private:
    int fd_;
    WriteSome write_;
    std::string buffer_;
    int error_ = 0;
    bool inLine_ = false;
};

} // namespace drenvik::cli
