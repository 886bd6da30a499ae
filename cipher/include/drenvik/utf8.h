// From UTF-8 bytes to the cipher's Text, as a window decodes what is typed into it: one position
// for each character and for each ill-formed subpart.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace drenvik {

// One character at the start of some UTF-8 bytes: its code point and its size in bytes, or, for
// bytes that are no UTF-8, none and the size of the maximal ill-formed subpart there (as Unicode
// recommends, and as Qt's and Python's decoders count: "\xED\xA0\x80" is three, "\xE2\x82" one).
struct Utf8Character {
    std::optional<char32_t> codePoint;
    std::size_t size;
};
// bytes must not be empty.
Utf8Character FirstCharacter(std::string_view bytes);

// True when every byte is below 0x80: such a line is its own Text.
bool IsAscii(std::string_view bytes);

// One Text byte per character, each ill-formed subpart one position, as a window would show it.
std::string TextFromUtf8(std::string_view bytes);

// A line's bytes decoded piece by piece as TextFromUtf8 decodes them whole: a character cut by
// the end of a piece waits for the next, so every position, ill-formed subparts included, is the
// one the whole line gives.
class Utf8Pieces {
public:
    struct Decoded {
        std::string_view joined; // the bytes of the character cut short before, now whole
        std::string_view bytes;  // the piece's own whole characters after it
        std::string_view text;   // the Text of both, one byte for `joined` if there is one
    };
    // Valid until the next call. `last` ends the line, and with it a character still cut short.
    Decoded Next(std::string_view piece, bool last);

private:
    std::string carry_; // at most three bytes, a character's start
    std::string joined_;
    std::string text_;
};

} // namespace drenvik
