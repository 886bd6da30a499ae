#include "drenvik/cli.h"
#include "quoted.h"

#include <string>
#include <string_view>

namespace drenvik::cli {
namespace {

constexpr std::string_view kKeyFileOption = "--key-file";

std::optional<Direction> DirectionNamed(std::string_view name) {
    if (name == "encrypt") {
        return Direction::Encrypt;
    }
    if (name == "decrypt") {
        return Direction::Decrypt;
    }
    return std::nullopt;
}

bool LooksLikeOption(std::string_view arg) {
    return arg.size() > 1 && arg.front() == '-';
}

// Someone trying to pass the key itself gets told why it is refused, not just "unknown option".
bool IsKeyOnCommandLine(std::string_view arg) {
    return arg == "--key" || arg.starts_with("--key=");
}

// The arguments seen so far. Each step returns the request that ends parsing early, if any.
class Parser {
public:
    std::optional<Request> Option(std::span<const std::string_view> args, std::size_t& i) {
        const std::string_view arg = args[i];
        if (arg == "--help") {
            return ShowHelp{};
        }
        if (arg == "--version") {
            return ShowVersion{};
        }
        if (arg == kKeyFileOption || arg.starts_with("--key-file=")) {
            std::optional<std::string_view> value;
            if (arg != kKeyFileOption) {
                value = arg.substr(kKeyFileOption.size() + 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            }
            return KeyFile(value);
        }
        if (IsKeyOnCommandLine(arg)) {
            return UsageError{"the key is never taken from the command line; use --key-file"};
        }
        return UsageError{"unknown option " + Quoted(arg)};
    }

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

    [[nodiscard]] Request Finish() const {
        if (!direction_) {
            return UsageError{"no command given"};
        }
        if (!keyFile_) {
            return UsageError{"no --key-file given"};
        }
        Options options{*direction_, *keyFile_, input_.value_or(std::string(kStandardInput))};
        if (options.keyFile == kStandardInput && options.input == kStandardInput) {
            return UsageError{"the key and the input cannot both come from standard input"};
        }
        return options;
    }

private:
    std::optional<Request> KeyFile(std::optional<std::string_view> value) {
        if (!value || value->empty()) {
            return UsageError{"option '--key-file' needs a file name"};
        }
        if (keyFile_) {
            return UsageError{"option '--key-file' given more than once"};
        }
        keyFile_ = std::string(*value);
        return std::nullopt;
    }

    std::optional<Direction> direction_;
    std::optional<std::string> keyFile_;
    std::optional<std::string> input_;
};

} // namespace

Request ParseArguments(std::span<const std::string_view> args) {
    Parser parser;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::optional<Request> early;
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

std::string HelpText() {
    return R"(Usage: drenvik-cli encrypt --key-file KEYFILE [INPUT]
  or:  drenvik-cli decrypt --key-file KEYFILE [INPUT]
  or:  drenvik-cli --help | --version
Encipher or decipher each line of INPUT with the keystream in KEYFILE.

Every line of INPUT is one message, handled as the Drenvik window handles the
text in Message with the keystream in Key. One result line is written to
standard output for each input line, in order; an empty line gives an empty
line. Lines end at "\n"; one "\r" before it is dropped. INPUT is read from
standard input when it is absent or "-".

The keystream is the first line of KEYFILE. With KEYFILE "-" it is read from
standard input, and INPUT must then be a file. The keystream is never taken
from the command line, where other users of the machine could read it.

Commands:
  encrypt              encipher; the result comes in groups of five letters
  decrypt              decipher; the letters come run together, padding kept

Options:
  --key-file=KEYFILE   read the keystream from the first line of KEYFILE
  --help               show this help and exit
  --version            show the version and exit

Exit status:
  0  every line was handled
  1  a file could not be opened, read or written
  2  the command line was wrong, or the key is empty

Examples:
  $ printf 'QWERTYUIOPASDFG\n' > key.txt
  $ echo 'attack at dawn' | drenvik-cli encrypt --key-file key.txt
  RQYSW JVCSQ XGBDE
  $ echo 'RQYSW JVCSQ XGBDE' | drenvik-cli decrypt --key-file key.txt
  ATTACKATDAWNXXX

Report bugs to <bugs@drenvik.example.org>.
)";
}

std::string VersionText() {
    return "drenvik-cli " DRENVIK_VERSION "\n";
}

} // namespace drenvik::cli
