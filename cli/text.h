// From the bytes of a line to the cipher's Text: UTF-8 decoding, the counts the warnings need,
// and the two decoded values a run works on, an input line and the key.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace drenvik::cli {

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

// One pass over a Text: its positions (every character but the space), how many of them are no
// letter even in upper case, and whether every byte is ASCII.
struct TextCounts {
    std::size_t positions = 0;
    std::size_t nonLetters = 0;
    bool ascii = true;

    friend bool operator==(const TextCounts&, const TextCounts&) = default;
};
TextCounts CountText(std::string_view text);

// An input line, decoded once for every use of it: the result, the sums, the check and the
// warnings.
struct Line {
    std::string_view bytes; // as read, without its line end
    TextCounts counts;      // of the Text; only ascii when the line was not counted
    std::string decoded;    // the Text, when the bytes are not all ASCII

    // An ASCII line is its own Text and is used where it lies.
    [[nodiscard]] std::string_view Text() const { return counts.ascii ? bytes : decoded; }
};
// Without `counted`, only the one pass that tells ASCII from the rest is made.
Line DecodeLine(std::string_view bytes, bool counted = true);

// The key, decoded once for the whole run.
struct Key {
    std::string text;
    TextCounts counts;
    // Prepared and padded; only made for the modes that work position by position.
    std::string keystream;
    // As read, for worksheets to show characters outside ASCII as typed; kept only then.
    std::string bytes;
};
Key DecodeKey(std::string_view bytes, bool withKeystream);

// As a key text, the part of the keystream that a Text of this length can reach: with it the
// cipher's steps give what the whole key gives, at the cost of the line and not of the key.
std::string_view KeystreamReaching(const Key& key, std::size_t textLength);

} // namespace drenvik::cli
