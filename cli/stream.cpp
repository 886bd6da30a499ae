#include "stream.h"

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

} // namespace drenvik::cli
