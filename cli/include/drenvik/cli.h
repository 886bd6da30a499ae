// drenvik-cli: the companion that runs each line of a file or of standard input through the
// cipher, for scripts and for checking long messages by hand. The keystream only ever comes from
// a file (or standard input), never from the command line, where other users could read it.
//
// The pieces are separate so that each can be tested on its own: argument parsing, reading
// lines, turning UTF-8 into a Text, and Run, which ties them to real streams.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace drenvik::cli {

enum class Direction { Encrypt, Decrypt };

// Standard input is "-", for the key file as for the input.
inline constexpr std::string_view kStandardInput = "-";

struct Options {
    Direction direction = Direction::Encrypt;
    std::string keyFile;
    std::string input{kStandardInput};

    friend bool operator==(const Options&, const Options&) = default;
};

struct ShowHelp {
    friend bool operator==(ShowHelp, ShowHelp) = default;
};
struct ShowVersion {
    friend bool operator==(ShowVersion, ShowVersion) = default;
};
struct UsageError {
    std::string message;

    friend bool operator==(const UsageError&, const UsageError&) = default;
};

using Request = std::variant<Options, ShowHelp, ShowVersion, UsageError>;

// The arguments after the program name.
Request ParseArguments(std::span<const std::string_view> args);

std::string HelpText();
std::string VersionText();

// A line as read, without its "\n" and then without one "\r".
std::string_view WithoutLineEnd(std::string_view line);

// One Text byte per code point. Each malformed sequence is one replacement character, so one
// position, as a window would show it.
std::string TextFromUtf8(std::string_view bytes);

// What the window would show for this line in Message and this key Text in Key.
std::string HandleLine(Direction direction, std::string_view line, std::string_view key);

// Reads a stream one line at a time; the buffer grows to the longest line and no further.
class LineReader {
public:
    explicit LineReader(std::FILE* stream) : stream_(stream) {}
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    LineReader(LineReader&&) = delete;
    LineReader& operator=(LineReader&&) = delete;

    // The next line without its line end, valid until the next call; none at the end of the
    // input or on a read error, which Error() then tells apart.
    std::optional<std::string_view> Next();
    // The errno of the read error that ended the input, or 0.
    [[nodiscard]] int Error() const { return error_; }

private:
    std::FILE* stream_;
    char* buffer_ = nullptr;
    std::size_t capacity_ = 0;
    int error_ = 0;
};

struct Streams {
    std::FILE* in;
    std::FILE* out;
    std::FILE* err;
};

// The whole program on the given streams; returns the exit status.
int Run(std::span<const std::string_view> args, const Streams& streams);

// main's body: the arguments as the system passes them, on the process's own streams.
int Main(int argc, char** argv);

} // namespace drenvik::cli
