// What the companion asks of the system, and nothing else: the one place where POSIX and Windows
// differ (platform_posix.cpp, platform_windows.cpp; CMake builds one). Files are numbers as on
// POSIX on both, 0 to 2 the standard streams; errors are errno values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace drenvik::cli {

// What an open file is, as far as the one-role rule asks.
struct FileId {
    enum class Kind { Regular, Fifo, Socket, Terminal, Device, Other };

    std::uint64_t device;
    std::uint64_t inode;
    Kind kind;
    std::uint64_t size = 0; // in bytes, of a regular file; 0 for any other
};

namespace platform {

// Before anything else: the standard streams made ready for bytes as they are, one that was
// closed given a stand-in that refuses to be used (so that no file opened later takes its
// number), and the stops that end a run made to wait for a line being written.
void StartUp();

// The file named in UTF-8, opened for reading: its number, or -1 with errno set.
int OpenForReading(const std::string& path);
void Close(int fd);

// None when the system cannot tell.
std::optional<FileId> IdOf(int fd);
// The same for a file named in UTF-8, without opening it, as opening a FIFO waits for a writer;
// none when there is no such file, or the system cannot tell without opening it.
std::optional<FileId> IdOfPath(const std::string& path);

// At most size bytes: the number read, 0 at the end, or -1 with errno set.
ssize_t Read(int fd, char* buffer, std::size_t size);

// Some of the parts, in order, from the start: the number of bytes written, or -1 with errno
// set. Ends the program quietly when nobody reads the other end any more.
ssize_t Write(int fd, const std::array<std::string_view, 2>& parts);

// Between the two, a stop (an interrupt, a terminate, a hang-up, the console closed) waits, so
// that it ends the program between two lines, never inside one. Not nested; ReleaseStops keeps
// errno.
void HoldStops();
void ReleaseStops();

// Between the two (a long line, from its first part written to its end), a stop does not end the
// program at once but is caught, so that the line can be ended first: a Read that waits for input,
// or would, returns -1 with errno EINTR instead, and CaughtStop gives the stop. One the caller has
// not taken ends the program when the catch is released, as it would have; one the parent ignored
// stays ignored, and a write still holds them all (HoldStops). Not nested, not inside HoldStops.
void CatchStops();
void ReleaseCaughtStops();
// The stop caught, or 0: a signal number, on Windows the one a POSIX shell shows for the event
// (SIGINT for Ctrl+C, SIGTERM for Ctrl+Break and the session ending, SIGHUP for the console
// closed).
int CaughtStop();
// The same, now the caller's to end the program by (EndByStop) rather than the catch's.
int TakeStop();
// Ends the program as the stop ends it.
[[noreturn]] void EndByStop(int stop);
// What the stop did, as messages say it: "interrupted", "terminated", "hung up".
std::string StopWords(int stop);

bool IsTerminal(int fd);
// The terminal's width in columns, or 0 when fd is none or does not say.
std::size_t TerminalWidth(int fd);

// Typing on the terminal fd is no longer shown, and stays thrown away if it was typed ahead;
// a stop shows it again, writes "\n" to promptFd and ends the program as it would have. False
// if fd is no terminal. One at a time.
bool HideTyping(int fd, int promptFd);
// Shows typing again after HideTyping: the promptFd it was given, or -1 if nothing was hidden.
int ShowTyping();

// The words for errno, as Linux says them.
std::string ErrorText(int error);

} // namespace platform
} // namespace drenvik::cli
