#include "text.h"

#include "drenvik/cipher.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

namespace drenvik::cli {
namespace {

// The bytes before the first one outside ASCII.
std::size_t AsciiPrefix(std::string_view bytes) {
    return static_cast<std::size_t>(
        std::find_if(bytes.begin(), bytes.end(),
                     [](char ch) { return (static_cast<unsigned char>(ch) & 0x80U) != 0; }) -
        bytes.begin());
}

// ASCII as the keystream has it: in upper case, without its spaces and line breaks.
void AppendAsKeystream(std::string& out, std::string_view ascii) {
    for (const char ch : ascii) {
        if (ch != ' ' && !IsAsciiLineBreak(static_cast<unsigned char>(ch))) {
            out += UpperCase(ch);
        }
    }
}

// Without branches, counted in bytes a block at a time, so that the compiler vectorises it and a
// long line costs little next to the cipher itself. With `lineBytes`, a line break counts as a
// byte outside ASCII does, as the line's bytes are then not its own Text; a Text holds none.
template <bool lineBytes>
TextCounts Counted(std::string_view text) {
    constexpr std::size_t kCounted = 255; // as many as a byte can count
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t spaces = 0;
    std::size_t letters = 0;
    std::size_t high = 0;
    for (std::size_t i = 0; i < text.size(); i += kCounted) {
        const std::size_t end = std::min(text.size(), i + kCounted);
        std::uint8_t blockSpaces = 0;
        std::uint8_t blockLetters = 0;
        std::uint8_t blockHigh = 0;
        for (std::size_t j = i; j < end; ++j) {
            const unsigned char ch = data[j];
            blockSpaces = static_cast<std::uint8_t>(blockSpaces + (ch == ' ' ? 1 : 0));
            blockLetters =
                static_cast<std::uint8_t>(blockLetters + (IsLetter(static_cast<char>(ch)) ? 1 : 0));
            blockHigh = static_cast<std::uint8_t>(blockHigh + (ch >> 7U) +
                                                  (lineBytes && IsAsciiLineBreak(ch) ? 1 : 0));
        }
        spaces += blockSpaces;
        letters += blockLetters;
        high += blockHigh;
    }
    return {text.size() - spaces, text.size() - spaces - letters, high == 0};
}

} // namespace

TextCounts CountText(std::string_view text) {
    return Counted<false>(text);
}

Line DecodeLine(std::string_view bytes, bool counted) {
    Line line{bytes, counted ? Counted<true>(bytes) : TextCounts{.ascii = IsOwnText(bytes)}, {}};
    if (!line.counts.ascii) {
        line.decoded = TextFromUtf8(bytes);
        line.counts = counted ? CountText(line.decoded) : line.counts;
        line.counts.ascii = false; // its line breaks dropped, an ASCII Text is not the bytes
    }
    return line;
}

Key DecodeKey(std::string_view bytes, bool withKeystream) {
    Key key{TextFromUtf8(bytes), {}, {}, {}};
    key.counts = CountText(key.text);
    if (withKeystream) {
        key.keystream = PadKeystream(PrepareText(key.text));
        if (!key.counts.ascii) {
            const std::size_t first = AsciiPrefix(bytes);
            AppendAsKeystream(key.bytes, bytes.substr(0, first));
            key.bytes += bytes.substr(first);
        }
    }
    return key;
}

void KeyPieces::Reserve(std::size_t bytes) {
    // Only a guess from the file's size: too little is grown, and room refused is no failure.
    expected_ = bytes;
    try {
        key_.keystream.reserve(bytes + kGroupSize - 1);
    } catch (const std::bad_alloc&) {
        return;
    }
}

// PrepareText's result appended in place: the key may be as long as memory allows, so it is
// neither built in a second string nor a character at a time.
void KeyPieces::Add(std::string_view piece, bool last) {
    const std::string_view text = decoder_.Next(piece, last).text;
    anyCharacter_ = anyCharacter_ || !text.empty();
    // The decoder hands an ASCII piece back as it came, so this asks nothing of the bytes; one it
    // changed may still be ASCII, only its line breaks dropped, which DecodeKey keeps no bytes for.
    const bool ascii = text.data() == piece.data() && text.size() == piece.size();
    if (keepBytes_ && !keeping_ && !ascii && !IsAscii(piece)) {
        keeping_ = true;
        try {
            key_.bytes.reserve(std::max(expected_, key_.keystream.size() + piece.size()));
        } catch (const std::bad_alloc&) {
            // Only room asked for ahead; the appends below ask again.
        }
        key_.bytes = key_.keystream;
        const std::size_t first = AsciiPrefix(piece);
        AppendAsKeystream(key_.bytes, piece.substr(0, first));
        piece.remove_prefix(first);
    }
    if (keeping_) {
        key_.bytes += piece;
    }
    const TextCounts counts = CountText(text);
    key_.counts.positions += counts.positions;
    key_.counts.nonLetters += counts.nonLetters;
    key_.counts.ascii = key_.counts.ascii && counts.ascii;
    std::string& keystream = key_.keystream;
    const std::size_t at = keystream.size();
    keystream.resize(at + text.size());
    char* out = keystream.data() + at;
    if (counts.positions == text.size()) {
        std::transform(text.begin(), text.end(), out, UpperCase);
        return;
    }
    std::size_t n = 0;
    for (const char ch : text) {
        out[n] = UpperCase(ch);
        n += ch != ' ' ? 1 : 0;
    }
    keystream.resize(at + n);
}

Key KeyPieces::Take() {
    std::string& keystream = key_.keystream;
    // PadKeystream's copies, without copying the whole keystream for them.
    const std::string copies = keystream.substr(0, KeystreamPadding(keystream.size()));
    keystream += copies;
    if (key_.counts.ascii) {
        std::string().swap(key_.bytes);
    }
    return std::move(key_);
}

// A prefix no longer than the keystream before its padding pads again to the same characters
// at every position it reaches; the short keystreams of one and two characters go whole.
std::string_view KeystreamReaching(const Key& key, std::size_t textLength) {
    const std::size_t reached = PaddedMessageLength(textLength);
    return std::string_view(key.keystream).substr(0, std::min(reached, key.counts.positions));
}

} // namespace drenvik::cli
