// An input line through the cipher a piece at a time, as it is read, so that a long line costs a
// piece's memory and not the line's.
#pragma once

#include "arguments.h"
#include "drenvik/cipher.h"
#include "inputs.h"
#include "output.h"
#include "reports.h"
#include "text.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace drenvik::cli {

// The pieces' results run together are what EncryptText (or DecryptText) gives for the whole
// line's Text, and the tally is the whole line's, however the line was cut.
class LineStream {
public:
    // `keystream` is the key's, prepared and padded (Key::keystream); it must outlive this.
    LineStream(Direction direction, std::string_view keystream, std::size_t keystreamPositions,
               bool counted);

    // The result of the next piece of the line's bytes, valid until the next call; with `last`
    // the line ends and the result holds its padding too. The next call starts the next line.
    std::string_view Next(std::string_view piece, bool last);
    // Of the line so far, when counted; whole after its last piece.
    [[nodiscard]] const LineTally& Tally() const { return tally_; }
    // Gives back what the line holds, its tally and its result's room, as when memory has run
    // out; the next call starts the next line.
    void Release();
    // The characters of the line so far whose results Next has given (a character cut by a
    // piece's end waits for the next).
    [[nodiscard]] std::size_t Characters() const { return characters_; }

private:
    Direction direction_;
    std::string_view keystream_;
    std::size_t keystreamPositions_;
    bool counted_;
    bool starting_ = true;
    Utf8Pieces decoder_;
    LineTally tally_;
    StreamPosition at_;
    std::size_t characters_ = 0;
    // Written by the core without being filled first: a long line's pieces come one after the
    // other through the same memory.
    std::unique_ptr<char[]> out_;
    std::size_t room_ = 0;
};

// A line's result, the line whole.
std::string ResultOf(Direction direction, const Key& key, const Line& line);

// What a streamed run works with besides its input: the key (which must outlive the run), and
// with `warned` the warning about each line, handed to `warn` when one is due.
struct StreamedRun {
    Direction direction;
    const Key& key;
    std::size_t keystreamPositions;
    bool warned;
    std::function<std::optional<Failure>(const std::string& warning)> warn;
};

// The plain results of every line of `file`, a line a piece at a time and with no limit. A line
// whole in its first piece, as most are, goes through the whole-line functions, which cost less
// than the carried state of a stream, its warning before its result; a longer one goes out as it
// is made, its warning, known only at its end, after it. Cut short by a stop, by memory running
// out or by a read error, such a line still ends with its "\n", and the failure names it and how
// many of its characters came out; a stop then ends the program as it would have
// (Failure::stop).
std::optional<Failure> StreamLines(const NamedInput& file, LineWriter& out, std::size_t pieceSize,
                                   const StreamedRun& run);

} // namespace drenvik::cli
