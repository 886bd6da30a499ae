// drenvik-cli: the companion that runs each line of a file or of standard input through the
// cipher, for scripts and for checking long messages by hand. The keystream only ever comes from
// a file (or standard input), never from the command line, where other users could read it.
//
// This is what a caller of the library needs; the pieces behind it have their own headers in
// cli/, one per concern (see CONTRIBUTING.md).
#pragma once

#include <span>
#include <string_view>

namespace drenvik::cli {

// Exit statuses, as --help and the man page give them.
inline constexpr int kExitSuccess = 0;
// A file could not be opened, read or written, a line was over the limit, or memory ran out.
inline constexpr int kExitFailure = 1;
// The command line was wrong, one file was given two roles, or the key is empty.
inline constexpr int kExitUsage = 2;
// A check failed: with --strict, a warning was due.
inline constexpr int kExitCheckFailed = 3;

// The program's standard streams, as file descriptors.
struct Streams {
    int in;
    int out;
    int err;
};

// The whole program on the given streams; returns the exit status.
int Run(std::span<const std::string_view> args, const Streams& streams);

// main's body: the arguments as the system passes them, on the process's own streams.
int Main(int argc, char** argv);

#ifdef _WIN32
// wmain's body: the arguments as Windows passes them, UTF-16, which Main gets as UTF-8.
int Main(int argc, wchar_t** argv);
#endif

} // namespace drenvik::cli
