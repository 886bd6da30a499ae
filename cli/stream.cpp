/*
 * Turns a file's lines into cipher results without holding a long line whole. StreamLines asks the
 * reader for pieces: one that is a whole line goes through DecodeLine and ResultOf, while a longer
 * line goes through LineStream::Next, each result handed to the writer before the next piece is
 * read. What tells the two apart is out.InLine(), true while a line is partly out. As long as it
 * is, failures other than a failed write go through CutShort, so that the open line gets its end.
 */
#include "stream.h"

#include "drenvik/cli.h"
#include "lines.h"
#include "platform.h"

#include <new>
#include <span>
#include <string>

namespace drenvik::cli {

LineStream::LineStream(Direction direction, std::string_view keystream,
                       std::size_t keystreamPositions, bool counted)
    : direction_(direction), keystream_(keystream), keystreamPositions_(keystreamPositions),
      counted_(counted), tally_(keystreamPositions) {}

std::string_view LineStream::Next(std::string_view piece, bool last) {
    // The reset waits for the next line's first piece, so Tally() and Characters() still describe
    // a finished line after its last call; StreamLines reads the tally for its warning at that
    // point.
    if (starting_) {
        tally_ = LineTally(keystreamPositions_);
        at_ = {};
        characters_ = 0;
        starting_ = false;
    }
    const Utf8Pieces::Decoded decoded = decoder_.Next(piece, last);
    if (counted_) {
        // A character whose bytes were split between pieces comes first in the text: its gathered
        // bytes are tallied with that one character, then the remaining bytes with the remaining
        // text.
        const std::size_t joined = decoded.joined.empty() ? 0 : 1;
        tally_.Add(decoded.joined, decoded.text.substr(0, joined));
        tally_.Add(decoded.bytes, decoded.text.substr(joined));
    }
    const bool encrypt = direction_ == Direction::Encrypt;
    // Room for the longest padding is added on every encrypting call, since the last piece's
    // padding is written into the same buffer right behind its result.
    const std::size_t padding = kGroupSize - 1;
    const std::size_t room =
        encrypt ? EncryptedPieceRoom(decoded.text.size()) + EncryptedPieceRoom(padding)
                : DecryptedPieceRoom(decoded.text.size());
    // The buffer only grows between releases, and room_ changes after the allocation, so a
    // bad_alloc here leaves both as they were.
    if (room > room_) {
        out_ = std::make_unique_for_overwrite<char[]>(room);
        room_ = room;
    }
    const std::span<char> out(out_.get(), room_);
    const auto written = encrypt ? EncryptPiece(decoded.text, keystream_, at_, out)
                                 : DecryptPiece(decoded.text, keystream_, at_, out);
    std::size_t size = written->size;
    at_ = written->next;
    // Counted once the result is made, so a piece that runs out of memory above is not included.
    // Padding is not counted either.
    characters_ += decoded.text.size();
    if (last) {
        if (encrypt) {
            // at_ must already stand past the text here: both the choice of padding and its
            // encryption start from it.
            size += EncryptPiece(MessagePadding(at_.keystream), keystream_, at_, out.subspan(size))
                        ->size;
        }
        starting_ = true;
    }
    return {out_.get(), size};
}

// The decoder is replaced so that bytes held from a split character cannot join the next line.
// characters_ keeps its value until that line starts.
void LineStream::Release() {
    tally_ = LineTally(keystreamPositions_);
    decoder_ = {};
    out_.reset();
    room_ = 0;
    starting_ = true;
}

namespace {

// From a long line's first part out to its end, a stop waits for the line to be ended.
class StopsCaught {
public:
    StopsCaught() { platform::CatchStops(); }
    ~StopsCaught() { platform::ReleaseCaughtStops(); }
    StopsCaught(const StopsCaught&) = delete;
    StopsCaught& operator=(const StopsCaught&) = delete;
    StopsCaught(StopsCaught&&) = delete;
    StopsCaught& operator=(StopsCaught&&) = delete;
};

// Ends the line whose result is partly out, so that what follows it starts a line, and says how
// far it got. The line end takes no memory, which may have run out.
Failure CutShort(LineWriter& out, const NamedInput& file, std::size_t number,
                 std::size_t characters, std::string_view what) {
    const bool ended = out.Put({});
    // A stop that came meanwhile ends the program, after the message, whatever cut the line.
    const int stop = platform::TakeStop();
    // When even the line end cannot be written, the write failure is what gets reported, with the
    // stop still carried along.
    if (!ended) {
        return {kExitFailure, WriteFailure(out.Error()).message, stop};
    }
    // A stop sets the exit code the way shells report signals: SIGINT, number 2, gives 130.
    return {stop != 0 ? 128 + stop : kExitFailure,
            "line " + std::to_string(number) + " of " + file.Name() + " cut short after " +
                std::to_string(characters) + (characters == 1 ? " character: " : " characters: ") +
                std::string(what),
            stop};
}

} // namespace

// Passes on only the part of the keystream this line can reach, so a short line under a long key
// does not pay for the key's length.
std::string ResultOf(Direction direction, const Key& key, const Line& line) {
    const std::string_view keyText = KeystreamReaching(key, line.Text().size());
    return direction == Direction::Encrypt ? EncryptText(line.Text(), keyText)
                                           : DecryptText(line.Text(), keyText);
}

std::optional<Failure> StreamLines(const NamedInput& file, LineWriter& out, std::size_t pieceSize,
                                   const StreamedRun& run) {
    LineReader reader(file.Fd(), LineReader::kNoLimit);
    LineStream stream(run.direction, run.key.keystream, run.keystreamPositions, run.warned);
    // Lives outside the loop because a long line spans several rounds. On an early return it is
    // destroyed after the failure is built, so CutShort can still take the caught stop.
    std::optional<StopsCaught> caught;
    while (true) {
        // Reading may wait for more input: what is done goes out first.
        if (!out.InLine() && !reader.HasLineBuffered() && !out.Flush()) {
            return WriteFailure(out.Error());
        }
        const std::optional<LineReader::Piece> piece = reader.NextPiece(pieceSize);
        if (!piece) {
            break;
        }
        try {
            if (piece->last && !out.InLine()) {
                const Line line = DecodeLine(piece->bytes, run.warned);
                const std::string result = ResultOf(run.direction, run.key, line);
                if (run.warned) {
                    if (const std::optional<std::string> warning = LineWarning(
                            run.direction, reader.LineNumber(), line, run.keystreamPositions)) {
                        if (auto failure = run.warn(*warning)) {
                            return failure;
                        }
                    }
                }
                if (!out.Put(result)) {
                    return WriteFailure(out.Error());
                }
                continue;
            }
            const std::string_view result = stream.Next(piece->bytes, piece->last);
            if (!piece->last) {
                // Catching begins before the line's first part is written, so that a stop cannot
                // end the program with the line left open.
                if (!caught) {
                    caught.emplace();
                }
                if (!out.PutPart(result)) {
                    return WriteFailure(out.Error());
                }
                // Looked at after the part is written, so that Characters() matches what went out.
                if (const int stop = platform::CaughtStop(); stop != 0) {
                    return CutShort(out, file, reader.LineNumber(), stream.Characters(),
                                    platform::StopWords(stop));
                }
                continue;
            }
            if (!out.Put(result)) {
                return WriteFailure(out.Error());
            }
            if (run.warned) {
                if (const std::optional<std::string> warning =
                        LineWarning(run.direction, reader.LineNumber(), stream.Tally())) {
                    if (auto failure = run.warn(*warning)) {
                        return failure;
                    }
                }
            }
            caught.reset();
        } catch (const std::bad_alloc&) {
            // What the line held makes room for the message.
            const std::size_t characters = stream.Characters();
            stream.Release();
            // Memory can also run out with no part written, as in a whole line or a long line's
            // first piece; then there is no line to end and no count to give.
            if (out.InLine()) {
                return CutShort(out, file, reader.LineNumber(), characters, "out of memory");
            }
            return Failure{kExitFailure, "out of memory while handling line " +
                                             std::to_string(reader.LineNumber()) + " of " +
                                             file.Name()};
        }
    }
    // The pieces ended in the middle of a line; the reader's status tells a stop, exhausted memory
    // and a read error apart.
    if (out.InLine()) {
        const std::size_t characters = stream.Characters();
        stream.Release(); // should memory have run out
        const auto cut = [&](std::string_view what) {
            return CutShort(out, file, reader.LineNumber(), characters, what);
        };
        switch (reader.Status()) {
        case LineReader::State::Stopped:
            return cut(platform::StopWords(platform::CaughtStop()));
        case LineReader::State::OutOfMemory:
            return cut("out of memory");
        default:
            return cut(Reason(reader.Error()));
        }
    }
    if (reader.Status() != LineReader::State::End) {
        return file.ReadFailure(reader, LineReader::kNoLimit);
    }
    return std::nullopt;
}

} // namespace drenvik::cli
