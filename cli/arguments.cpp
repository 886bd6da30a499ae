/*
 * Turns the command line into a single request and supplies the texts and size conversions that go
 * with it. One pass over the arguments sends each to the parser as an option or an operand; the
 * parser stores what it learns, and the first help, version or error request ends the pass at
 * once. Only when the arguments run out are the stored values checked against each other and made
 * into Options. Sizes are read strictly, in whole units, and written back in the largest unit that
 * divides them.
 */
#include "arguments.h"

#include "drenvik/quoted.h"

#include <charconv>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace drenvik::cli {
namespace {

constexpr std::string_view kKeyFileOption = "--key-file";
constexpr std::string_view kMaxLineOption = "--max-line";
constexpr std::string_view kCheckOption = "--check";
constexpr std::string_view kShowWorkOption = "--show-work";

std::optional<Direction> DirectionNamed(std::string_view name) {
    if (name == "encrypt") {
        return Direction::Encrypt;
    }
    if (name == "decrypt") {
        return Direction::Decrypt;
    }
    return std::nullopt;
}

// A lone "-" is no option, so it reaches Operand and can stand for standard input. The empty
// string is an operand too.
bool LooksLikeOption(std::string_view arg) {
    return arg.size() > 1 && arg.front() == '-';
}

// Someone trying to pass the key itself gets told why it is refused, not just "unknown option".
bool IsKeyOnCommandLine(std::string_view arg) {
    return arg == "--key" || arg.starts_with("--key=");
}

// The "=" must follow the name directly, so "--max-lines" does not pass for "--max-line".
// "--max-line=" does match, with an empty value that the option's handler then refuses.
bool IsOption(std::string_view arg, std::string_view name) {
    return arg == name || (arg.starts_with(name) && arg.substr(name.size()).starts_with('='));
}

// The value of an option that takes one, joined ("--name=value") or as the next argument.
std::optional<std::string_view> OptionValue(std::span<const std::string_view> args, std::size_t& i,
                                            std::string_view name) {
    const std::string_view arg = args[i];
    // Relies on IsOption having matched: an argument that is not the bare name must be the name,
    // "=" and the value, so skipping one character past the name is in range. "--max-line=64K"
    // gives "64K".
    if (arg != name) {
        return arg.substr(name.size() + 1);
    }
    if (i + 1 < args.size()) {
        // Moving the caller's index keeps ParseArguments from reading the value again as an
        // argument. The value is taken whatever it looks like: "--key-file -" means standard
        // input, and "--key-file --quiet" names a file called "--quiet".
        return args[++i];
    }
    return std::nullopt;
}

// The arguments seen so far. Each step returns the request that ends parsing early, if any.
class Parser {
public:
    // Handles the option at args[i] and leaves i on the last argument it used, which is one
    // further when the value stood apart. An empty return means parsing goes on.
    std::optional<Request> Option(std::span<const std::string_view> args, std::size_t& i) {
        const std::string_view arg = args[i];
        // Help and version end parsing where they stand: a mistake before them is still reported,
        // one after them is never reached.
        if (arg == "--help") {
            return ShowHelp{};
        }
        if (arg == "--version") {
            return ShowVersion{};
        }
        if (arg == "--quiet") {
            quiet_ = true;
            return std::nullopt;
        }
        if (arg == "--strict") {
            strict_ = true;
            return std::nullopt;
        }
        if (IsOption(arg, kKeyFileOption)) {
            return FileOption(kKeyFileOption, OptionValue(args, i, kKeyFileOption), keyFile_);
        }
        if (IsOption(arg, kMaxLineOption)) {
            return MaxLine(OptionValue(args, i, kMaxLineOption));
        }
        if (arg == kShowWorkOption) {
            showWork_ = true;
            return std::nullopt;
        }
        if (IsOption(arg, kCheckOption)) {
            return FileOption(kCheckOption, OptionValue(args, i, kCheckOption), handFile_);
        }
        if (IsKeyOnCommandLine(arg)) {
            return UsageError{"the key is never taken from the command line; use --key-file"};
        }
        return UsageError{"unknown option " + Quoted(arg)};
    }

    // Operands are told apart by position alone: the first must be a command, the second is the
    // input, and a third is an error. Options may stand before, between or after them.
    std::optional<Request> Operand(std::string_view arg) {
        if (!direction_) {
            direction_ = DirectionNamed(arg);
            if (!direction_) {
                return UsageError{"unknown command " + Quoted(arg)};
            }
        } else if (!input_) {
            input_ = std::string(arg);
        } else {
            return UsageError{"unexpected argument " + Quoted(arg)};
        }
        return std::nullopt;
    }

    // Runs after the last argument, since only then is it known what was left out. The command is
    // checked before the key file, so an empty command line is told that no command was given.
    [[nodiscard]] Request Finish() const {
        if (!direction_) {
            return UsageError{"no command given"};
        }
        if (!keyFile_) {
            return UsageError{"no --key-file given"};
        }
        // The values are matched to the fields of Options by position, so their order must follow
        // the struct's. pieceSize comes last there and is left at its default, and an absent input
        // becomes "-".
        const Options options{*direction_, *keyFile_, input_.value_or(std::string(kStandardInput)),
                              maxLine_,    quiet_,    strict_,
                              Mode()};
        // Two readers on one stream would each take lines meant for the other.
        const bool keyFromStandardInput = options.keyFile == kStandardInput;
        // With no hand file the optional is empty and compares unequal to "-", so the modes
        // without one pass the checks below.
        const bool handFromStandardInput = HandFileOf(options.mode) == kStandardInput;
        // Only the name "-" is compared here. One file given under two names is found by
        // CheckRoles, once the files are open.
        if (keyFromStandardInput && options.input == kStandardInput) {
            return UsageError{"the key and the input cannot both come from standard input"};
        }
        if (handFromStandardInput && options.input == kStandardInput) {
            return UsageError{"the hand file and the input cannot both come from standard input"};
        }
        if (handFromStandardInput && keyFromStandardInput) {
            return UsageError{"the key and the hand file cannot both come from standard input"};
        }
        return options;
    }

private:
    // Names no option more than once: a second key file or hand file is a mistake, not a choice.
    static std::optional<Request> FileOption(std::string_view name,
                                             std::optional<std::string_view> value,
                                             std::optional<std::string>& file) {
        // "--key-file" as the last argument and "--key-file=" end in the same error. An empty
        // value must not be stored, or Finish would take the option as given.
        if (!value || value->empty()) {
            return UsageError{"option " + Quoted(name) + " needs a file name"};
        }
        if (file) {
            return UsageError{"option " + Quoted(name) + " given more than once"};
        }
        file = std::string(*value);
        return std::nullopt;
    }

    [[nodiscard]] OutputMode Mode() const {
        // Both options together must be tested first; either test below would match as well and
        // lose the other option.
        if (showWork_ && handFile_) {
            return ShowWorkAndCheck{*handFile_};
        }
        if (handFile_) {
            return CheckAgainst{*handFile_};
        }
        return showWork_ ? OutputMode{ShowWork{}} : OutputMode{ResultLines{}};
    }

    // Unlike the file options, this one may be repeated, and the last size wins: "--max-line=4K
    // --max-line=1G" leaves 1 GiB.
    std::optional<Request> MaxLine(std::optional<std::string_view> value) {
        if (!value || value->empty()) {
            return UsageError{"option '--max-line' needs a size"};
        }
        const std::optional<std::size_t> size = ParseSize(*value);
        if (!size) {
            return UsageError{"option '--max-line' takes a size such as 4096, 64K or 1G, not " +
                              Quoted(*value)};
        }
        maxLine_ = *size;
        return std::nullopt;
    }

    // Also marks how far the operands have come: while it is empty, the next operand is read as
    // the command.
    std::optional<Direction> direction_;
    std::optional<std::string> keyFile_;
    bool showWork_ = false;
    std::optional<std::string> handFile_;
    // Empty means no input was named, which differs from a given "-": after "encrypt -", another
    // operand is one too many.
    std::optional<std::string> input_;
    std::size_t maxLine_ = kDefaultMaxLine;
    bool quiet_ = false;
    bool strict_ = false;
};

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = kKiB * 1024;
constexpr std::size_t kGiB = kMiB * 1024;

constexpr std::string_view kUsage =
    "Usage: drenvik-cli encrypt --key-file KEYFILE [OPTION]... [INPUT]\n"
    "  or:  drenvik-cli decrypt --key-file KEYFILE [OPTION]... [INPUT]\n"
    "  or:  drenvik-cli --help | --version\n";

} // namespace

// The view points into the mode's own string, so it must not be used after the mode is changed or
// destroyed.
std::optional<std::string_view> HandFileOf(const OutputMode& mode) {
    if (const auto* check = std::get_if<CheckAgainst>(&mode)) {
        return check->handFile;
    }
    if (const auto* both = std::get_if<ShowWorkAndCheck>(&mode)) {
        return both->handFile;
    }
    return std::nullopt;
}

std::string_view UsageText() {
    return kUsage;
}

// The index is shared with Parser::Option, which moves it past a value that stands apart. An error
// therefore always concerns the leftmost argument that cannot be accepted.
Request ParseArguments(std::span<const std::string_view> args) {
    Parser parser;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::optional<Request> early;
        // Once "--" has been seen everything is an operand, a second "--" included. This is how an
        // input whose name begins with a dash is given: "encrypt -- -notes.txt".
        if (optionsEnded || !LooksLikeOption(args[i])) {
            early = parser.Operand(args[i]);
        } else if (args[i] == "--") {
            optionsEnded = true;
        } else {
            early = parser.Option(args, i);
        }
        if (early) {
            return *early;
        }
    }
    return parser.Finish();
}

// from_chars takes decimal digits only here, with no leading space or sign, so "-5", " 5" and "K"
// fail at once, as does a number too large for size_t.
std::optional<std::size_t> ParseSize(std::string_view text) {
    std::size_t number = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc{}) {
        return std::nullopt;
    }
    std::size_t unit = 1;
    // What follows the digits must be exactly one capital unit letter or nothing: "64K" leaves "K"
    // and passes, while "64k", "64KB" and "1.5G" are refused.
    const std::string_view suffix(rest, static_cast<std::size_t>(end - rest));
    if (suffix == "K") {
        unit = kKiB;
    } else if (suffix == "M") {
        unit = kMiB;
    } else if (suffix == "G") {
        unit = kGiB;
    } else if (!suffix.empty()) {
        return std::nullopt;
    }
    // Half the range leaves room for the line end and the reader's arithmetic on top.
    constexpr std::size_t kLargest = std::numeric_limits<std::size_t>::max() / 2;
    // Dividing the limit instead of multiplying the number keeps the test itself from overflowing.
    // Where size_t has 32 bits the limit is 2147483647, and divided by 1 GiB it gives 1, so "1G"
    // is accepted and "2G" refused.
    if (number == 0 || number > kLargest / unit) {
        return std::nullopt;
    }
    return number * unit;
}

std::string DescribeSize(std::size_t bytes) {
    // The units must run from largest to smallest, because the first that fits is used; otherwise
    // 268435456 would come out as "262144 KiB" and not "256 MiB".
    for (const auto& [unit, name] :
         {std::pair{kGiB, " GiB"}, std::pair{kMiB, " MiB"}, std::pair{kKiB, " KiB"}}) {
        // Only an exact multiple is given in a unit, so the text never rounds: 1536 stays "1536
        // bytes". Zero is below each unit and gives "0 bytes".
        if (bytes >= unit && bytes % unit == 0) {
            return std::to_string(bytes / unit) + name;
        }
    }
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// Starts with the same usage lines that UsageText gives, so the two cannot drift apart. The rest
// is plain text that nothing ties to the code: the default of 256M, the option names and the exit
// statuses have to be changed here by hand when they change elsewhere.
std::string HelpText() {
    return std::string(kUsage) +
           R"(Encipher or decipher each line of INPUT with the keystream in KEYFILE.

Every line of INPUT is one message, handled as the Drenvik window handles the
text in Message with the keystream in Key. One result line is written to
standard output for each input line, in order; an empty line gives an empty
line. Lines end at "\n"; one "\r" before it or at the very end of the file is
dropped, and so is a UTF-8 byte order mark at the very start of INPUT or
KEYFILE. INPUT is read from standard input when it is absent or "-". A line of
INPUT is read, enciphered and written a piece at a time, so its length has no
limit in memory. The key, and with --show-work or --check each line of INPUT
and HANDFILE, are held whole: a line of theirs longer than the limit
(--max-line) ends the run with an error, after the results of the lines before
it.

The keystream is the first line of KEYFILE. With KEYFILE "-" it is read from
standard input, and INPUT must then be a file; at a terminal, drenvik-cli asks
for it with "Key: " and does not show it as it is typed. The keystream is never
taken from the command line, where other users of the machine could read it.
KEYFILE, INPUT and HANDFILE must be different files, and standard output none
of them.

With --show-work, each input line gives the sums as they are worked on paper
in place of its result: rows of message (or cipher), key and result letters,
each with their values 1 to 26 underneath, in groups of five, wrapped to fit
80 columns or the terminal. A character that takes one column shows as itself,
a wider or invisible one as "?"; a row without values has a "." in each cell.
An empty line separates one line's sums from the next, and no other line of
them is empty.

With --check, line N of HANDFILE is the result worked by hand for line N of
INPUT, case and spaces aside. Each line gives "line N: agrees" or the fewest
slips that turn the right result into it, each told once where it happened: a
wrong letter with the sum that gives the right one (a character that is no
letter is one where it stands), a letter's number for the letter, letters left
out or too many in one place, two neighbours swapped. Three or more slips in a
row with one cause are one: the key used early or late by any number of places
(a key letter used after its own position is late), added instead of
subtracted or the reverse, every letter one off, the padding or the keystream's
own padding left out, the keystream padded with X. A wrong letter gets a hint
where exactly one cause fits. Separators between groups (-, ., tabs) take no
place and are named once. Report lines fit the terminal, or 80 columns. A line
with more slips than a tenth of its letters (and more than eight) is compared
letter by letter instead. HANDFILE is read as INPUT is; empty lines at its end
are ignored. With both options, each line's sums get a row of the hand letters
under the right ones and a row marking each slip, and then its report. Both
options show the keystream: keep what they write as private as KEYFILE.

Each result line is written whole: stopped by SIGINT, SIGTERM or SIGHUP,
drenvik-cli finishes the line it is writing (reading a long one to its end),
or never starts it, and ends as the signal ends a program. Names in messages
are quoted, with control characters and bytes that are not UTF-8 escaped.

Commands:
  encrypt              encipher; the result comes in groups of five letters
  decrypt              decipher; the letters come run together, padding kept

Options:
  --key-file=KEYFILE   read the keystream from the first line of KEYFILE
  --max-line=SIZE      refuse a key, or with --show-work or --check a line,
                       longer than SIZE bytes (default 256M); K, M and G
                       stand for KiB, MiB and GiB
  --quiet              print no warnings
  --strict             exit with status 3 when a warning was due
  --show-work          write the sums of each line instead of its result
  --check=HANDFILE     check the results in HANDFILE instead of writing them
  --help               show this help and exit
  --version            show the version and exit

Warnings:
  What the window drops without a word, drenvik-cli names on standard error,
  in lines that begin "drenvik-cli: warning: ". They never change standard
  output. Once per run, in one line, about the key: it has no letters, or some
  of its positions are not letters and so give nothing, or KEYFILE has more
  than one line. At most one line for each input line, naming its number: the
  characters of the message that are not letters and so give nothing (up to
  five of them named), and the letters left out because the keystream is
  shorter than the padded message.

Exit status:
  0  every line was handled, and with --check every line agrees
  1  a file could not be opened, read or written, a line was too long, or
     memory ran out
  2  the command line was wrong, two of KEYFILE, INPUT and HANDFILE are one
     file, standard output is one of them, or the key is empty
  3  a check failed: with --check, a line does not agree; with --strict, a
     warning was due

Examples:
  $ printf 'QWERTYUIOPASDFG\n' > key.txt
  $ echo 'attack at dawn' | drenvik-cli encrypt --key-file key.txt
  RQYSW JVCSQ XGBDE
  $ echo 'RQYSW JVCSQ XGBDE' | drenvik-cli decrypt --key-file key.txt
  ATTACKATDAWNXXX
  $ echo 'RQYSW JVCSQ XGBHE' > mine.txt
  $ echo 'attack at dawn' > message.txt
  $ drenvik-cli encrypt --key-file key.txt --check mine.txt message.txt
  line 1: 1 slip
    group 3, letter 4: you wrote H, it is D:
      X (24) + F (6) = 30 - 26 = 4 = D (a padding X)

Report bugs to <bugs@drenvik.example.org>.
)";
}

std::string VersionText() {
    // DRENVIK_VERSION has to expand to a string literal, because it is joined to its neighbours at
    // compile time.
    return "drenvik-cli " DRENVIK_VERSION "\n";
}

} // namespace drenvik::cli
