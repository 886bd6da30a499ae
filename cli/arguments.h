// The command line, parsed into one request; and the texts --help and --version print.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace drenvik::cli {

enum class Direction { Encrypt, Decrypt };

// Standard input is "-", for the key file as for the input.
inline constexpr std::string_view kStandardInput = "-";

// Longer lines are refused rather than read until memory runs out (/dev/zero has no "\n").
inline constexpr std::size_t kDefaultMaxLine = std::size_t{256} << 20;

// What each input line gives on standard output: one mode per run, chosen here and acted on
// once per line.
struct ResultLines {
    friend bool operator==(ResultLines, ResultLines) = default;
};
// Each line's sums as worked on paper, in place of its result.
struct ShowWork {
    friend bool operator==(ShowWork, ShowWork) = default;
};
// A file of results worked by hand, one for each input line, checked in place of printing.
struct CheckAgainst {
    std::string handFile;

    friend bool operator==(const CheckAgainst&, const CheckAgainst&) = default;
};
// Both: each line's sums with the hand result lined up under them, then the check's report.
struct ShowWorkAndCheck {
    std::string handFile;

    friend bool operator==(const ShowWorkAndCheck&, const ShowWorkAndCheck&) = default;
};
using OutputMode = std::variant<ResultLines, ShowWork, CheckAgainst, ShowWorkAndCheck>;

// The hand file, if the mode reads one.
std::optional<std::string_view> HandFileOf(const OutputMode& mode);

struct Options {
    Direction direction = Direction::Encrypt;
    std::string keyFile;
    std::string input{kStandardInput};
    std::size_t maxLine = kDefaultMaxLine;
    bool quiet = false;
    bool strict = false;
    OutputMode mode{};
    // Not an option: how much of a long line (or key) is read and enciphered at a time, small
    // enough for memory and large enough that a piece costs little more than its bytes. Tests
    // make it small to cut lines everywhere.
    std::size_t pieceSize = std::size_t{1} << 20;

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

struct Streams;
// What Run does once the arguments are parsed; tests give it Options that no argument gives.
int RunRequest(const Request& request, const Streams& streams);

// The lines that start --help and follow a usage error.
std::string_view UsageText();
std::string HelpText();
std::string VersionText();

// A size in bytes as --max-line takes it: digits, then K, M or G for KiB, MiB or GiB. None for
// anything else, for zero and for sizes that do not fit.
std::optional<std::size_t> ParseSize(std::string_view text);
// For a size written as ParseSize takes it but too large for this program (on a 32-bit system,
// 2G and more), the largest it takes in the same unit ("1G"); none otherwise.
std::optional<std::string> LargestSizeInUnitOf(std::string_view text);
// The size as messages give it: "256 MiB", "4 KiB", "1000 bytes".
std::string DescribeSize(std::size_t bytes);

} // namespace drenvik::cli
