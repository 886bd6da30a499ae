// From the bytes of a line to the cipher's Text: the counts the warnings need, and the two decoded
// values a run works on, an input line and the key, decoded by the core's UTF-8 walker.
#pragma once

#include "drenvik/utf8.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace drenvik::cli {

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
    // For worksheets to show characters outside ASCII as typed; kept only then. As read from the
    // first byte outside ASCII on; the ASCII before it as its keystream characters, which take the
    // same positions and are shown from the keystream anyway, so that a long key whose first such
    // character comes late, or never, is not held twice.
    std::string bytes;
};
Key DecodeKey(std::string_view bytes, bool withKeystream);

// The key read a piece at a time into its counts and keystream, as DecodeKey(bytes, true) gives
// them, without ever holding its Text whole: a long key then costs once its size.
class KeyPieces {
public:
    // With keepBytes, the bytes are kept too when the key is not ASCII, as DecodeKey keeps them.
    explicit KeyPieces(bool keepBytes) : keepBytes_(keepBytes) {}
    // Room for a key of about this many bytes, so that a long one is not copied as it grows.
    void Reserve(std::size_t bytes);
    void Add(std::string_view piece, bool last);
    // After the last piece; the key's text stays empty.
    Key Take();

private:
    bool keepBytes_;
    bool keeping_ = false;
    std::size_t expected_ = 0;
    Utf8Pieces decoder_;
    Key key_;
};

// As a key text, the part of the keystream that a Text of this length can reach: with it the
// cipher's steps give what the whole key gives, at the cost of the line and not of the key.
std::string_view KeystreamReaching(const Key& key, std::size_t textLength);

} // namespace drenvik::cli
