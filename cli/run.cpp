#include "arguments.h"
#include "drenvik/cipher.h"
#include "drenvik/cli.h"
#include "inputs.h"
#include "lines.h"
#include "output.h"
#include "reports.h"
#include "stream.h"
#include "terminal.h"
#include "text.h"

#include <algorithm>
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

// Overloads for std::visit.
template <typename... Actions>
struct Overloaded : Actions... {
    using Actions::operator()...;
};
// Spelled out for clang 14, which does not deduce an aggregate's arguments by itself.
template <typename... Actions>
Overloaded(Actions...) -> Overloaded<Actions...>;

// One run of encrypt or decrypt, from opening the files to the last line.
class Transform {
public:
    Transform(const Options& options, const Streams& streams)
        : options_(options), streams_(streams), out_(streams.out) {}

    std::optional<Failure> Run() {
        NamedInput keyFile(options_.keyFile, "key file ", streams_.in);
        NamedInput input(options_.input, "", streams_.in);
        std::vector<NamedInput*> files{&keyFile, &input};
        if (const std::optional<std::string_view> hand = HandFileOf(options_.mode)) {
            files.push_back(&handFile_.emplace(*hand, "hand file ", streams_.in));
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
        if (handFile_ || std::holds_alternative<ShowWork>(options_.mode)) {
            width_ = OutputWidth(streams_.out);
        }
        if (auto failure = Lines(input)) {
            return failure;
        }
        return hand_ ? HandLinesLeft() : std::nullopt;
    }

    // Every whole result line so far, also before the program ends on an error.
    std::optional<Failure> Finish() { return Flushed(); }

    // Whether a warning was due, shown or not.
    [[nodiscard]] bool Warned() const { return warned_; }
    // Whether --check found a line that does not agree.
    [[nodiscard]] bool Disagreed() const { return disagreed_; }

private:
    std::optional<Failure> ReadKey(const NamedInput& file) {
        const bool typed = file.IsStandardInput() && IsTerminal(file.Fd());
        std::optional<HiddenTyping> hidden;
        if (typed) {
            hidden.emplace(file.Fd(), streams_.err, "Key: ");
        }
        LineReader reader(file.Fd(), options_.maxLine);
        KeyPieces pieces(!std::holds_alternative<ResultLines>(options_.mode));
        if (const std::optional<FileId> id = platform::IdOf(file.Fd());
            id && id->kind == FileId::Kind::Regular) {
            pieces.Reserve(
                static_cast<std::size_t>(std::min<std::uint64_t>(id->size, options_.maxLine)));
        }
        bool whole = false;
        bool empty = true;
        try {
            while (const std::optional<LineReader::Piece> piece =
                       reader.NextPiece(options_.pieceSize)) {
                pieces.Add(piece->bytes, piece->last);
                empty = empty && piece->bytes.empty();
                if (piece->last) {
                    whole = true;
                    break;
                }
            }
        } catch (const std::bad_alloc&) {
            // The keystream grows as the key is read, so the reader is not the one to run out.
            return Failure{kExitFailure, "out of memory while reading line 1 of " + file.Name()};
        }
        hidden.reset();
        if (!whole && reader.Status() != LineReader::State::End) {
            return file.ReadFailure(reader, options_.maxLine);
        }
        // An empty Key makes the window's buttons do nothing, so there is nothing sensible to
        // print.
        if (!whole || empty) {
            return Failure{kExitUsage, "the key is empty"};
        }
        // A key typed at a terminal ends at Enter; there is nothing after it to look at.
        const bool moreLines = !typed && WantWarnings() && reader.TextFollows();
        if (reader.Status() == LineReader::State::ReadError) {
            return file.ReadFailure(reader, options_.maxLine);
        }
        key_ = pieces.Take();
        if (!WantWarnings()) {
            return std::nullopt;
        }
        KeyCheck check = CheckKey(key_.counts, moreLines);
        keystreamPositions_ = check.keystreamPositions;
        keyHasLetters_ = check.hasLetters;
        return check.warning ? Warn(*check.warning) : std::nullopt;
    }

    // The one reading loop; the mode decides what each line gives.
    std::optional<Failure> Lines(const NamedInput& file) {
        if (std::holds_alternative<ResultLines>(options_.mode)) {
            return StreamedLines(file);
        }
        LineReader reader(file.Fd(), options_.maxLine);
        while (true) {
            // Reading may wait for more input: what is done goes out first.
            if (!reader.HasLineBuffered()) {
                if (auto failure = Flushed()) {
                    return failure;
                }
            }
            const std::optional<std::string_view> bytes = reader.Next();
            if (!bytes) {
                break;
            }
            try {
                const Line line = DecodeLine(*bytes, WantWarnings());
                const std::size_t number = reader.LineNumber();
                auto failure = std::visit(
                    Overloaded{
                        [&](ResultLines) { return PutResult(line, number); },
                        [&](ShowWork) { return PutWorksheet(line, number); },
                        [&](const CheckAgainst&) { return PutCheck(line, number, false); },
                        [&](const ShowWorkAndCheck&) { return PutCheck(line, number, true); }},
                    options_.mode);
                if (failure) {
                    return failure;
                }
            } catch (const std::bad_alloc&) {
                return Failure{kExitFailure, "out of memory while handling line " +
                                                 std::to_string(reader.LineNumber()) + " of " +
                                                 file.Name()};
            }
        }
        if (reader.Status() != LineReader::State::End) {
            return file.ReadFailure(reader, options_.maxLine);
        }
        return std::nullopt;
    }

    // The plain results, a line a piece at a time and with no limit: a line that comes whole in
    // one piece goes out as before, after its warning; a longer one goes out as it is made, and
    // its warning, known only at its end, follows it.
    std::optional<Failure> StreamedLines(const NamedInput& file) {
        LineReader reader(file.Fd(), LineReader::kNoLimit);
        LineStream stream(options_.direction, key_.keystream, keystreamPositions_,
                          WantWarnings() && keyHasLetters_);
        const std::size_t pieceSize = options_.pieceSize;
        bool lineBegun = false;
        while (true) {
            if (!out_.InLine() && !reader.HasLineBuffered()) {
                if (auto failure = Flushed()) {
                    return failure;
                }
            }
            const std::optional<LineReader::Piece> piece = reader.NextPiece(pieceSize);
            if (!piece) {
                break;
            }
            // A line whole in its first piece, as most are, costs less through the whole-line
            // functions than through the carried state of a stream.
            if (piece->last && !lineBegun) {
                if (auto failure =
                        PutResult(DecodeLine(piece->bytes, WantWarnings()), reader.LineNumber())) {
                    return failure;
                }
                continue;
            }
            lineBegun = !piece->last;
            const std::string_view result = stream.Next(piece->bytes, piece->last);
            if (!piece->last) {
                if (!out_.PutPart(result)) {
                    return WriteFailure(out_.Error());
                }
                continue;
            }
            const bool streamed = out_.InLine();
            if (!streamed) {
                if (auto failure = WarnAbout(stream.Tally(), reader.LineNumber())) {
                    return failure;
                }
            }
            if (auto failure = Put(result)) {
                return failure;
            }
            if (streamed) {
                if (auto failure = WarnAbout(stream.Tally(), reader.LineNumber())) {
                    return failure;
                }
            }
        }
        if (reader.Status() != LineReader::State::End) {
            return file.ReadFailure(reader, LineReader::kNoLimit);
        }
        return std::nullopt;
    }

    std::optional<Failure> PutResult(const Line& line, std::size_t number) {
        const std::string_view keyText = KeystreamReaching(key_, line.Text().size());
        const std::string result = options_.direction == Direction::Encrypt
                                       ? EncryptText(line.Text(), keyText)
                                       : DecryptText(line.Text(), keyText);
        if (auto failure = WarnAbout(line, number)) {
            return failure;
        }
        return Put(result);
    }

    // One block, one part at a time: a long line's sums would take twenty times the line.
    std::optional<Failure> PutWorksheet(const Line& line, std::size_t number) {
        if (auto failure = WarnAbout(line, number)) {
            return failure;
        }
        return PutBlock(line, number, std::nullopt);
    }

    // Blocks are parted by an empty line, so that a script can split them there.
    std::optional<Failure> PutBlock(const Line& line, std::size_t number,
                                    std::optional<std::string_view> hand) {
        if (number > 1) {
            if (auto failure = Put("")) {
                return failure;
            }
        }
        const bool written = FormatWorksheet(
            options_.direction, line, KeystreamReaching(key_, line.Text().size() + kStepReach),
            width_,
            [this](std::string_view part) { return out_.Put(part.substr(0, part.size() - 1)); },
            hand, key_.bytes);
        return written ? std::nullopt : std::optional<Failure>(WriteFailure(out_.Error()));
    }

    // The report goes out a batch at a time, as a line of many slips can be long; with the sums,
    // under the line's worksheet.
    std::optional<Failure> PutCheck(const Line& line, std::size_t number, bool withWork) {
        if (!hand_->HasLineBuffered()) {
            if (auto failure = Flushed()) {
                return failure;
            }
        }
        const std::optional<std::string_view> mine = hand_->Next();
        if (!mine && hand_->Status() != LineReader::State::End) {
            return handFile_->ReadFailure(*hand_, options_.maxLine);
        }
        if (auto failure = WarnAbout(line, number)) {
            return failure;
        }
        if (withWork) {
            if (auto failure = PutBlock(line, number, mine)) {
                return failure;
            }
        }
        const std::optional<bool> agrees = handLines_.Check(
            options_.direction, number, line,
            KeystreamReaching(key_, line.Text().size() + kStepReach), mine,
            [this](std::string_view lines) { return out_.Put(lines.substr(0, lines.size() - 1)); },
            width_);
        if (!agrees) {
            return WriteFailure(out_.Error());
        }
        disagreed_ = disagreed_ || !*agrees;
        return std::nullopt;
    }

    // After the last input line: the lines that only the hand file has, reported once. The empty
    // lines an editor leaves at the end are none of them.
    std::optional<Failure> HandLinesLeft() {
        const std::size_t first = hand_->LineNumber() + 1;
        std::size_t lines = 0;
        std::size_t extra = 0;
        while (const std::optional<std::string_view> line = hand_->Next()) {
            ++lines;
            if (!line->empty()) {
                extra = lines;
            }
        }
        if (hand_->Status() != LineReader::State::End) {
            return handFile_->ReadFailure(*hand_, options_.maxLine);
        }
        if (extra == 0) {
            return std::nullopt;
        }
        disagreed_ = true;
        std::string report = OnlyInHandFile(first, extra);
        report.pop_back();
        return Put(report);
    }

    // Shown or only counted: --strict needs to know, --quiet keeps standard error clean.
    [[nodiscard]] bool WantWarnings() const { return !options_.quiet || options_.strict; }

    std::optional<Failure> WarnAbout(const Line& line, std::size_t number) {
        // With no letter in the key, the key's own warning says it all.
        if (!WantWarnings() || !keyHasLetters_) {
            return std::nullopt;
        }
        const std::optional<std::string> warning =
            LineWarning(options_.direction, number, line, keystreamPositions_);
        return warning ? Warn(*warning) : std::nullopt;
    }
    std::optional<Failure> WarnAbout(const LineTally& tally, std::size_t number) {
        if (!WantWarnings() || !keyHasLetters_) {
            return std::nullopt;
        }
        const std::optional<std::string> warning = LineWarning(options_.direction, number, tally);
        return warning ? Warn(*warning) : std::nullopt;
    }

    std::optional<Failure> Warn(std::string_view warning) {
        warned_ = true;
        if (options_.quiet) {
            return std::nullopt;
        }
        // The results before it go first, so that the two streams on one terminal stay in order.
        if (auto failure = Flushed()) {
            return failure;
        }
        Report(streams_.err, "warning: " + std::string(warning));
        return std::nullopt;
    }

    // Every write to standard output goes through these two, and so does its failure.
    std::optional<Failure> Put(std::string_view line) {
        return out_.Put(line) ? std::nullopt : std::optional<Failure>(WriteFailure(out_.Error()));
    }
    std::optional<Failure> Flushed() {
        return out_.Flush() ? std::nullopt : std::optional<Failure>(WriteFailure(out_.Error()));
    }

    const Options& options_;
    Streams streams_;
    LineWriter out_;
    std::size_t width_ = 0;
    std::optional<NamedInput> handFile_;
    std::optional<LineReader> hand_;
    HandLines handLines_;
    Key key_;
    std::size_t keystreamPositions_ = 0;
    bool keyHasLetters_ = false;
    bool warned_ = false;
    bool disagreed_ = false;
};

std::optional<Failure> WriteAll(int out, std::string_view text) {
    if (!WriteWhole(out, text)) {
        return WriteFailure(errno);
    }
    return std::nullopt;
}

} // namespace

int RunRequest(const Request& request, const Streams& streams) {
    if (const auto* usage = std::get_if<UsageError>(&request)) {
        Report(streams.err, usage->message);
        static_cast<void>(WriteWhole(streams.err, UsageText()));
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

namespace {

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
    ReserveStandardStreams();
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
