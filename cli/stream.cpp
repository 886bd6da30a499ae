#include "stream.h"

#include "lines.h"

#include <span>

namespace drenvik::cli {

LineStream::LineStream(Direction direction, std::string_view keystream,
                       std::size_t keystreamPositions, bool counted)
    : direction_(direction), keystream_(keystream), keystreamPositions_(keystreamPositions),
      counted_(counted), tally_(keystreamPositions) {}

std::string_view LineStream::Next(std::string_view piece, bool last) {
    if (starting_) {
        tally_ = LineTally(keystreamPositions_);
        at_ = {};
        starting_ = false;
    }
    const Utf8Pieces::Decoded decoded = decoder_.Next(piece, last);
    if (counted_) {
        const std::size_t joined = decoded.joined.empty() ? 0 : 1;
        tally_.Add(decoded.joined, decoded.text.substr(0, joined));
        tally_.Add(decoded.bytes, decoded.text.substr(joined));
    }
    const bool encrypt = direction_ == Direction::Encrypt;
    const std::size_t padding = kGroupSize - 1;
    const std::size_t room =
        encrypt ? EncryptedPieceRoom(decoded.text.size()) + EncryptedPieceRoom(padding)
                : DecryptedPieceRoom(decoded.text.size());
    if (room > room_) {
        out_ = std::make_unique_for_overwrite<char[]>(room);
        room_ = room;
    }
    const std::span<char> out(out_.get(), room_);
    const auto written = encrypt ? EncryptPiece(decoded.text, keystream_, at_, out)
                                 : DecryptPiece(decoded.text, keystream_, at_, out);
    std::size_t size = written->size;
    at_ = written->next;
    if (last) {
        if (encrypt) {
            size += EncryptPiece(MessagePadding(at_.keystream), keystream_, at_, out.subspan(size))
                        ->size;
        }
        starting_ = true;
    }
    return {out_.get(), size};
}

std::optional<Failure> StreamLines(const NamedInput& file, LineStream& stream, LineWriter& out,
                                   std::size_t pieceSize, const StreamedLineActions& actions) {
    LineReader reader(file.Fd(), LineReader::kNoLimit);
    bool lineBegun = false;
    while (true) {
        // Reading may wait for more input: what is done goes out first.
        if (!out.InLine() && !reader.HasLineBuffered() && !out.Flush()) {
            return WriteFailure(out.Error());
        }
        const std::optional<LineReader::Piece> piece = reader.NextPiece(pieceSize);
        if (!piece) {
            break;
        }
        if (piece->last && !lineBegun) {
            if (auto failure = actions.whole(piece->bytes, reader.LineNumber())) {
                return failure;
            }
            continue;
        }
        lineBegun = !piece->last;
        const std::string_view result = stream.Next(piece->bytes, piece->last);
        if (!piece->last) {
            if (!out.PutPart(result)) {
                return WriteFailure(out.Error());
            }
            continue;
        }
        const bool streamed = out.InLine();
        if (!streamed) {
            if (auto failure = actions.warn(stream.Tally(), reader.LineNumber())) {
                return failure;
            }
        }
        if (!out.Put(result)) {
            return WriteFailure(out.Error());
        }
        if (streamed) {
            if (auto failure = actions.warn(stream.Tally(), reader.LineNumber())) {
                return failure;
            }
        }
    }
    if (reader.Status() != LineReader::State::End) {
        return file.ReadFailure(reader, LineReader::kNoLimit);
    }
    return std::nullopt;
}

} // namespace drenvik::cli
