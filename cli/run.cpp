#include "drenvik/cipher.h"
#include "drenvik/cli.h"
#include "inputs.h"
#include "output.h"
#include "terminal.h"

#include <array>
#include <cerrno>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace drenvik::cli {
namespace {

void Report(int err, std::string_view message) {
    static_cast<void>(WriteWhole(err, "drenvik-cli: " + std::string(message) + "\n"));
}

Failure WriteFailure(int error) {
    return {kExitFailure, "cannot write standard output: " + Reason(error)};
}

// One run of encrypt or decrypt, from opening the files to the last line.
class Transform {
public:
    Transform(const Options& options, const Streams& streams)
        : options_(options), streams_(streams), out_(streams.out),
          width_(OutputWidth(streams.out)) {}

    std::optional<Failure> Run() {
        NamedInput keyFile(options_.keyFile, "key file ", streams_.in);
        NamedInput input(options_.input, "", streams_.in);
        std::vector<NamedInput*> files{&keyFile, &input};
        if (options_.handFile) {
            files.push_back(&handFile_.emplace(*options_.handFile, "hand file ", streams_.in));
        }
        for (NamedInput* file : files) {
            if (auto failure = file->Open()) {
                return failure;
            }
        }
        const std::vector<const NamedInput*> inputs(files.begin(), files.end());
        if (auto failure = CheckRoles(inputs, streams_.out)) {
            return failure;
        }
        if (auto failure = ReadKey(keyFile)) {
            return failure;
        }
        if (handFile_) {
            hand_.emplace(handFile_->Fd(), options_.maxLine);
        }
        if (auto failure = Lines(input)) {
            return failure;
        }
        return hand_ ? HandLinesLeft() : std::nullopt;
    }

    // Every whole result line so far, also before the program ends on an error.
    std::optional<Failure> Finish() {
        if (!out_.Flush()) {
            return WriteFailure(out_.Error());
        }
        return std::nullopt;
    }

    // Whether a warning was due, shown or not.
    [[nodiscard]] bool Warned() const { return warned_; }
    // Whether --check found a line that does not agree.
    [[nodiscard]] bool Disagreed() const { return disagreed_; }

private:
    std::optional<Failure> ReadKey(const NamedInput& file) {
        const bool typed = file.IsStandardInput() && isatty(file.Fd()) == 1;
        std::optional<HiddenTyping> hidden;
        if (typed) {
            hidden.emplace(file.Fd(), streams_.err, "Key: ");
        }
        keyReader_.emplace(file.Fd(), options_.maxLine);
        const std::optional<std::string_view> line = keyReader_->Next();
        hidden.reset();
        if (!line && keyReader_->Status() != LineReader::State::End) {
            return file.ReadFailure(*keyReader_, options_.maxLine);
        }
        // An empty Key makes the window's buttons do nothing, so there is nothing sensible to
        // print.
        if (!line || line->empty()) {
            return Failure{kExitUsage, "the key is empty"};
        }
        // A key typed at a terminal ends at Enter; there is nothing after it to look at.
        const bool moreLines = !typed && WantWarnings() && keyReader_->TextFollows();
        if (keyReader_->Status() == LineReader::State::ReadError) {
            return file.ReadFailure(*keyReader_, options_.maxLine);
        }
        // An ASCII key is used where it lies, in the reader's buffer.
        const TextCounts counts = Counts(*line);
        key_ = counts.ascii ? *line : (keyStorage_ = TextFromUtf8(*line));
        if (!WantWarnings()) {
            return std::nullopt;
        }
        KeyCheck check = CheckKey(counts.ascii ? counts : CountText(key_), moreLines);
        keystreamPositions_ = check.keystreamPositions;
        keyHasLetters_ = check.hasLetters;
        return check.warning ? Warn(*check.warning) : std::nullopt;
    }

    std::optional<Failure> Lines(const NamedInput& file) {
        LineReader reader(file.Fd(), options_.maxLine);
        std::string decoded;
        while (true) {
            // Reading may wait for more input: what is done goes out first.
            if (!reader.HasLineBuffered() && !out_.Flush()) {
                return WriteFailure(out_.Error());
            }
            const std::optional<std::string_view> line = reader.Next();
            if (!line) {
                break;
            }
            std::string result;
            try {
                TextCounts counts = Counts(*line);
                std::string_view text = *line;
                if (!counts.ascii) {
                    text = decoded = TextFromUtf8(*line);
                    counts = WantWarnings() ? CountText(text) : counts;
                }
                std::optional<std::string_view> mine;
                if (hand_) {
                    if (!hand_->HasLineBuffered() && !out_.Flush()) {
                        return WriteFailure(out_.Error());
                    }
                    mine = hand_->Next();
                    if (!mine && hand_->Status() != LineReader::State::End) {
                        return handFile_->ReadFailure(*hand_, options_.maxLine);
                    }
                } else if (!options_.showWork) {
                    result = options_.direction == Direction::Encrypt ? EncryptText(text, key_)
                                                                      : DecryptText(text, key_);
                }
                // With no letter in the key, the key's own warning says it all.
                if (WantWarnings() && keyHasLetters_) {
                    if (const auto warning =
                            LineWarning(options_.direction, reader.LineNumber(), *line, text,
                                        counts, keystreamPositions_)) {
                        if (auto failure = Warn(*warning)) {
                            return failure;
                        }
                    }
                }
                if (hand_ || options_.showWork) {
                    auto failure = hand_ ? Check(reader.LineNumber(), *line, mine)
                                         : ShowWork(reader.LineNumber(), *line);
                    if (failure) {
                        return failure;
                    }
                    continue;
                }
            } catch (const std::bad_alloc&) {
                return Failure{kExitFailure, "out of memory while handling line " +
                                                 std::to_string(reader.LineNumber()) + " of " +
                                                 file.Name()};
            }
            if (!out_.Put(result)) {
                return WriteFailure(out_.Error());
            }
        }
        if (reader.Status() != LineReader::State::End) {
            return file.ReadFailure(reader, options_.maxLine);
        }
        return std::nullopt;
    }

    // One block, one part at a time: a long line's sums would take twenty times the line.
    std::optional<Failure> ShowWork(std::size_t lineNumber, std::string_view line) {
        if (lineNumber > 1 && !out_.Put("")) {
            return WriteFailure(out_.Error());
        }
        const bool written =
            FormatWorksheet(options_.direction, line, key_, width_, [this](std::string_view part) {
                return out_.Put(part.substr(0, part.size() - 1));
            });
        return written ? std::nullopt : std::optional<Failure>(WriteFailure(out_.Error()));
    }

    // The report goes out a batch at a time, as a line of many slips can be long.
    std::optional<Failure> Check(std::size_t lineNumber, std::string_view line,
                                 std::optional<std::string_view> mine) {
        const std::optional<bool> agrees = CheckLine(
            options_.direction, lineNumber, line, key_, mine,
            [this](std::string_view lines) { return out_.Put(lines.substr(0, lines.size() - 1)); });
        if (!agrees) {
            return WriteFailure(out_.Error());
        }
        disagreed_ = disagreed_ || !*agrees;
        return std::nullopt;
    }

    // After the last input line: the lines that only the hand file has, reported once.
    std::optional<Failure> HandLinesLeft() {
        const std::size_t first = hand_->LineNumber() + 1;
        std::size_t extra = 0;
        while (hand_->Next()) {
            ++extra;
        }
        if (hand_->Status() != LineReader::State::End) {
            return handFile_->ReadFailure(*hand_, options_.maxLine);
        }
        if (extra > 0) {
            disagreed_ = true;
            std::string report = OnlyInHandFile(first, extra);
            report.pop_back();
            if (!out_.Put(report)) {
                return WriteFailure(out_.Error());
            }
        }
        return std::nullopt;
    }

    // Shown or only counted: --strict needs to know, --quiet keeps standard error clean.
    [[nodiscard]] bool WantWarnings() const { return !options_.quiet || options_.strict; }

    // The counts the warnings need, from the same pass that tells an ASCII line from others.
    [[nodiscard]] TextCounts Counts(std::string_view line) const {
        return WantWarnings() ? CountText(line) : TextCounts{.ascii = IsAscii(line)};
    }

    std::optional<Failure> Warn(std::string_view warning) {
        warned_ = true;
        if (options_.quiet) {
            return std::nullopt;
        }
        // The results before it go first, so that the two streams on one terminal stay in order.
        if (!out_.Flush()) {
            return WriteFailure(out_.Error());
        }
        Report(streams_.err, "warning: " + std::string(warning));
        return std::nullopt;
    }

    const Options& options_;
    Streams streams_;
    LineWriter out_;
    std::size_t width_;
    std::optional<NamedInput> handFile_;
    std::optional<LineReader> hand_;
    bool disagreed_ = false;
    std::optional<LineReader> keyReader_;
    std::string keyStorage_;
    std::string_view key_;
    std::size_t keystreamPositions_ = 0;
    bool keyHasLetters_ = false;
    bool warned_ = false;
};

std::optional<Failure> WriteAll(int out, std::string_view text) {
    if (!WriteWhole(out, text)) {
        return WriteFailure(errno);
    }
    return std::nullopt;
}

constexpr std::string_view kUsage =
    "Usage: drenvik-cli encrypt --key-file KEYFILE [OPTION]... [INPUT]\n"
    "  or:  drenvik-cli decrypt --key-file KEYFILE [OPTION]... [INPUT]\n"
    "  or:  drenvik-cli --help | --version\n";

int RunRequest(const Request& request, const Streams& streams) {
    if (const auto* usage = std::get_if<UsageError>(&request)) {
        Report(streams.err, usage->message);
        static_cast<void>(WriteWhole(streams.err, kUsage));
        return kExitUsage;
    }

    std::optional<Failure> failure;
    bool checkFailed = false;
    if (std::holds_alternative<ShowHelp>(request)) {
        failure = WriteAll(streams.out, HelpText());
    } else if (std::holds_alternative<ShowVersion>(request)) {
        failure = WriteAll(streams.out, VersionText());
    } else {
        const auto& options = std::get<Options>(request);
        Transform transform(options, streams);
        try {
            failure = transform.Run();
        } catch (const std::bad_alloc&) {
            failure = Failure{kExitFailure, "out of memory"};
        }
        // The lines done before a failure still go out, whole; a failure to write them is the
        // one to tell.
        if (auto unwritten = transform.Finish()) {
            failure = unwritten;
        }
        checkFailed = (transform.Warned() && options.strict) || transform.Disagreed();
    }

    if (failure) {
        Report(streams.err, failure->message);
        return failure->exitCode;
    }
    return checkFailed ? kExitCheckFailed : kExitSuccess;
}

// Says so without allocating, as there may be nothing left to allocate.
int OutOfMemory(int err) {
    static_cast<void>(WriteWhole(err, "drenvik-cli: out of memory\n"));
    return kExitFailure;
}

} // namespace

int Run(std::span<const std::string_view> args, const Streams& streams) {
    try {
        return RunRequest(ParseArguments(args), streams);
    } catch (const std::bad_alloc&) {
        return OutOfMemory(streams.err);
    }
}

int Main(int argc, char** argv) {
    const Streams streams{STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
    try {
        const std::span<char*> all(argv, static_cast<std::size_t>(argc));
        const std::vector<std::string_view> args(all.begin() + (argc > 0 ? 1 : 0), all.end());
        return Run(args, streams);
    } catch (const std::bad_alloc&) {
        return OutOfMemory(streams.err);
    }
}

} // namespace drenvik::cli
