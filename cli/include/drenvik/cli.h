// drenvik-cli: the companion that runs each line of a file or of standard input through the
// cipher, for scripts and for checking long messages by hand. The keystream only ever comes from
// a file (or standard input), never from the command line, where other users could read it.
//
// The pieces are separate so that each can be tested on its own: argument parsing, reading
// lines, turning UTF-8 into a Text, the warnings about what the cipher drops, and Run, which ties
// them to real files.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace drenvik::cli {

// Exit statuses, as --help and the man page give them.
inline constexpr int kExitSuccess = 0;
// A file could not be opened, read or written, a line was over the limit, or memory ran out.
inline constexpr int kExitFailure = 1;
// The command line was wrong, one file was given two roles, or the key is empty.
inline constexpr int kExitUsage = 2;
// A check failed: with --strict, a warning was due.
inline constexpr int kExitCheckFailed = 3;

enum class Direction { Encrypt, Decrypt };

// Standard input is "-", for the key file as for the input.
inline constexpr std::string_view kStandardInput = "-";

// Longer lines are refused rather than read until memory runs out (/dev/zero has no "\n").
inline constexpr std::size_t kDefaultMaxLine = std::size_t{256} << 20;

struct Options {
    Direction direction = Direction::Encrypt;
    std::string keyFile;
    std::string input{kStandardInput};
    std::size_t maxLine = kDefaultMaxLine;
    bool quiet = false;
    bool strict = false;
    // Each line's sums as worked on paper, in place of its result.
    bool showWork = false;
    // A file of results worked by hand, one for each input line, to check in place of printing.
    std::optional<std::string> handFile{};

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

// A size in bytes as --max-line takes it: digits, then K, M or G for KiB, MiB or GiB. None for
// anything else, for zero and for sizes that do not fit.
std::optional<std::size_t> ParseSize(std::string_view text);
// The size as messages give it: "256 MiB", "4 KiB", "1000 bytes".
std::string DescribeSize(std::size_t bytes);

// A line as read, without its "\n" and then without one "\r".
std::string_view WithoutLineEnd(std::string_view line);

// True when every byte is below 0x80: such a line is its own Text.
bool IsAscii(std::string_view bytes);

// One Text byte per code point. Each malformed sequence is one replacement character, so one
// position, as a window would show it.
std::string TextFromUtf8(std::string_view bytes);

// What the window would show for this line in Message and this key Text in Key. An ASCII line is
// enciphered where it lies.
std::string HandleLine(Direction direction, std::string_view line, std::string_view key);

// One pass over a Text: its positions (every character but the space), how many of them are no
// letter even in upper case, and whether every byte is ASCII. An ASCII line is its own Text, so
// for it the one pass serves for the choice of path and for the warnings both.
struct TextCounts {
    std::size_t positions = 0;
    std::size_t nonLetters = 0;
    bool ascii = true;

    friend bool operator==(const TextCounts&, const TextCounts&) = default;
};
TextCounts CountText(std::string_view text);

// The sums of one line as worked on paper: rows of message (or cipher), key and result letters,
// each with a row of values under it, wrapped at groups of five to fit in `width` columns (one
// group a part at least). Every line of it ends in "\n".
std::string FormatWorksheet(Direction direction, std::string_view line, std::string_view key,
                            std::size_t width);
// The same, handed to `part` one wrapped part at a time, so that a long line's sums are never
// held whole; stops early when `part` returns false, and returns false then.
bool FormatWorksheet(Direction direction, std::string_view line, std::string_view key,
                     std::size_t width, const std::function<bool(std::string_view)>& part);

// The width worksheets fit: the terminal's when fd is one, else 80.
std::size_t OutputWidth(int fd);

// A character as worksheets and checks show it: itself when printable ASCII, else "?".
char Shown(char ch);

struct LineCheck {
    bool agrees;
    std::string report; // whole lines, each ending in "\n"
};

// Input line `number` checked against the result worked by hand for it (none when the hand file
// has no such line), letter by letter after the same preparation as the line.
LineCheck CheckLine(Direction direction, std::size_t number, std::string_view line,
                    std::string_view key, std::optional<std::string_view> hand);
// The same, handed to `report` a batch of whole lines at a time, so that the slips of a long line
// are never held whole: whether the line agrees, or none when `report` returned false.
std::optional<bool> CheckLine(Direction direction, std::size_t number, std::string_view line,
                              std::string_view key, std::optional<std::string_view> hand,
                              const std::function<bool(std::string_view)>& report);

// The report for the count lines from `first` on that the hand file has and the input has not.
std::string OnlyInHandFile(std::size_t first, std::size_t count);

// What the key means for every line: the positions of the padded keystream (the key Text
// without spaces, with its padding), whether any of them is a letter, and the warning about the
// key, without "drenvik-cli: warning: ", if one is due. counts are those of the Text of the key
// file's first line; moreLines tells whether the file held more than that.
struct KeyCheck {
    std::size_t keystreamPositions = 0;
    bool hasLetters = false;
    std::optional<std::string> warning;
};
KeyCheck CheckKey(const TextCounts& counts, bool moreLines);

// The warning about one input line, without "drenvik-cli: warning: ", or none: the characters that
// are not letters and so give nothing, and the letters past the end of the keystream. line is the
// line as read (UTF-8), text its Text and counts those of text.
std::optional<std::string> LineWarning(Direction direction, std::size_t lineNumber,
                                       std::string_view line, std::string_view text,
                                       const TextCounts& counts, std::size_t keystreamPositions);

// Reads a file descriptor one line at a time: lines end at "\n", one "\r" before it and one UTF-8
// byte order mark at the very start are dropped. The buffer grows to the longest line and no
// further, and never past the limit: a longer line ends the input, as a read error does.
class LineReader {
public:
    enum class State { Reading, End, TooLong, OutOfMemory, ReadError };

    LineReader(int fd, std::size_t maxLine);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    LineReader(LineReader&&) = delete;
    LineReader& operator=(LineReader&&) = delete;

    // The next line, valid until the next call; none once the input has ended, for whatever
    // reason State() then gives.
    std::optional<std::string_view> Next();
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
};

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

} // namespace drenvik::cli
