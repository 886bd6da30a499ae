// Drenvik enciphers and deciphers short messages with a keystream the user makes by hand.
//
// This header is the core: the whole cipher as pure functions on byte strings. It links nothing
// but the standard library (the vector passes of EncryptText and DecryptText use Highway's headers
// only) and knows nothing of windows, files or encodings. How the rest stands on it is told once,
// in CONTRIBUTING.md.
//
// A Text is a std::string of bytes, one byte per typed character. Only 'A'..'Z' are letters;
// 'a'..'z' become letters through PrepareText, and every other byte is a non-letter that
// still takes up its position (and so consumes one keystream letter). Text from outside
// arrives as Unicode code points and goes through TextFromCodePoints first.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace drenvik {

struct AlphabetEntry {
    char letter;
    int value;
};

// A = 1 ... Z = 26: no letter is worth 0, so sums and differences stay in 1..26.
inline constexpr std::array<AlphabetEntry, 26> Alphabet = [] {
    std::array<AlphabetEntry, 26> table{};
    for (int i = 0; i < 26; ++i) {
        table[static_cast<std::size_t>(i)] = {static_cast<char>('A' + i), i + 1};
    }
    return table;
}();

// The value of a capital letter; none for every other byte, lower case included.
constexpr std::optional<int> LetterValue(char ch) {
    const auto* entry = std::find_if(Alphabet.begin(), Alphabet.end(),
                                     [ch](const AlphabetEntry& e) { return e.letter == ch; });
    return entry == Alphabet.end() ? std::nullopt : std::optional<int>(entry->value);
}

// PrepareText's one change of case: 'a'..'z' to their capitals (ASCII only, no locale), every
// other byte as it is.
constexpr char UpperCase(char ch) {
    return static_cast<char>(ch - (static_cast<unsigned char>(ch - 'a') < 26 ? 0x20 : 0));
}

// Whether a byte of a Text is a letter once prepared, 'A'..'Z' or 'a'..'z': the one letter test
// outside the cipher's own steps. One comparison on the byte with its case bit set, which a loop
// over many bytes vectorises; held to LetterValue(UpperCase(ch)) below, for every byte.
constexpr bool IsLetter(char ch) {
    return static_cast<unsigned char>((static_cast<unsigned char>(ch) | 0x20U) - 'a') < 26;
}
static_assert([] {
    for (int byte = 0; byte < 256; ++byte) {
        const char ch = static_cast<char>(byte);
        if (IsLetter(ch) != LetterValue(UpperCase(ch)).has_value()) {
            return false;
        }
    }
    return true;
}());

// The letter worth v; none outside 1..26.
constexpr std::optional<char> ValueLetter(int v) {
    const auto* entry = std::find_if(Alphabet.begin(), Alphabet.end(),
                                     [v](const AlphabetEntry& e) { return e.value == v; });
    return entry == Alphabet.end() ? std::nullopt : std::optional<char>(entry->letter);
}

// Capitals for 'a'..'z' (ASCII only, no locale), then every ' ' removed. Nothing else changes.
std::string PrepareText(std::string_view text);

// Unicode's mandatory line breaks: LF, VT, FF, CR, NEL, the line and the paragraph separator. A
// field of one line holds none of them, so none is a position of a Text: every face drops them
// from what is typed or read before it becomes a Text, and drops nothing else (PrepareText keeps
// every other non-letter where it stands).
constexpr bool IsLineBreak(char32_t codePoint) {
    return (codePoint >= U'\n' && codePoint <= U'\r') || codePoint == U'\u0085' ||
           codePoint == U'\u2028' || codePoint == U'\u2029';
}

// Appends "X" up to the next multiple of five characters.
std::string PadMessage(std::string_view text);
// Appends the keystream's own first characters up to the next multiple of five. A keystream of
// one or two characters has fewer to copy than that, so it stays short of the multiple.
std::string PadKeystream(std::string_view key);

// One position of each direction, on values 1..26; both return 1..26 (never 0).
constexpr int CombineEncrypt(int a, int b) {
    int c = a + b;
    if (c > 26) {
        c -= 26;
    }
    return c;
}

constexpr int CombineDecrypt(int a, int b) {
    if (a <= b) {
        a += 26;
    }
    return a - b;
}

// The letters in groups of five, separated by single spaces; spaces in the input are skipped.
std::string GroupInFives(std::string_view letters);

// What the Encrypt and Decrypt buttons show. Positions whose message or keystream character is
// no letter, and positions past the keystream's end, yield nothing. Decryption keeps the "X"
// padding and does not group.
std::string EncryptText(std::string_view messageText, std::string_view keyText);
std::string DecryptText(std::string_view cipherText, std::string_view keyText);

// EncryptText and DecryptText written as the plain sequence of the steps above. They are the
// definition; the two above are tuned for long texts and must give the same result. The tuned
// ones live in cipher/fast.cpp (the streaming), cipher/kernels-inl.h (the vector kernels, with
// each step above mapped to its kernel) and cipher/targets.cpp (the instruction set chosen).
std::string EncryptTextStepwise(std::string_view messageText, std::string_view keyText);
std::string DecryptTextStepwise(std::string_view cipherText, std::string_view keyText);

// The byte that stands for any character outside ASCII: no letter, no space, never changed by
// PrepareText.
inline constexpr char kForeignCharacter = '\x80';

// One byte per code point: ASCII as it is, everything else kForeignCharacter. So a typed "é", an
// emoji or a no-break space is one position that can never become a letter or be removed.
std::string TextFromCodePoints(std::u32string_view codePoints);

// The padding rules, for PadMessage, PadKeystream, the fast paths and the code that must know
// lengths without padding a text: the warnings, the worksheet's groups, the check's "group 3,
// letter 4" and the benchmarks. A change to a padding rule is made here, nowhere else.
inline constexpr std::size_t kGroupSize = 5;
// What PadMessage appends.
inline constexpr char kPaddingLetter = 'X';

// How many characters padding appends to a text of this length to reach a whole group.
constexpr std::size_t ShortOfGroup(std::size_t length) {
    return (kGroupSize - length % kGroupSize) % kGroupSize;
}

// How many of its own first characters PadKeystream appends to a keystream of this length: what
// it is short of a group, or all it has when that is fewer (a keystream of one or two).
constexpr std::size_t KeystreamPadding(std::size_t length) {
    return std::min(ShortOfGroup(length), length);
}

// The length of PadMessage's result for a prepared message of this length.
constexpr std::size_t PaddedMessageLength(std::size_t length) {
    return length + ShortOfGroup(length);
}

// The length of PadKeystream's result for a prepared keystream of this length. A keystream of
// one or two characters has fewer characters to copy than it is short, so it reaches two or
// four, not five.
constexpr std::size_t PaddedKeystreamLength(std::size_t length) {
    return length + KeystreamPadding(length);
}

// A long message in pieces as it arrives, written into the caller's buffer. The caller holds
// the keystream prepared and padded once, carries a StreamPosition from piece to piece, and ends
// an encrypted message with its padding; the pieces' outputs run together are then what
// EncryptText (or DecryptText) gives for the whole text, however it was cut:
//
//   const std::string keystream = PadKeystream(PrepareText(keyText));
//   StreamPosition at;
//   for each piece: at = EncryptPiece(piece, keystream, at, buffer)->next;  (write out ->size)
//   EncryptPiece(MessagePadding(at.keystream), keystream, at, buffer);      (and that too)
//
// A piece is message (or ciphertext) Text as typed, cut anywhere: its spaces take no position.
struct StreamPosition {
    std::size_t keystream = 0; // the prepared characters so far, so where the next meets the key
    std::size_t group = 0;     // letters in the last group written; 0 only before the first
};

struct PieceWritten {
    std::size_t size; // bytes written at the start of the buffer
    StreamPosition next;
};

// The most a piece of `size` bytes writes: a letter per byte, and a space before at most one in
// five of them.
constexpr std::size_t EncryptedPieceRoom(std::size_t size) {
    return size + (size + kGroupSize - 1) / kGroupSize;
}
constexpr std::size_t DecryptedPieceRoom(std::size_t size) {
    return size;
}

// `keystream` is PadKeystream(PrepareText(keyText)). The buffer is written, never filled first;
// none, and nothing written, when it is shorter than the room above. Decryption leaves the group
// position as it was.
std::optional<PieceWritten> EncryptPiece(std::string_view piece, std::string_view keystream,
                                         StreamPosition at, std::span<char> out);
std::optional<PieceWritten> DecryptPiece(std::string_view piece, std::string_view keystream,
                                         StreamPosition at, std::span<char> out);

// The "X" characters PadMessage appends to a prepared message of `length` characters.
std::string_view MessagePadding(std::size_t length);

} // namespace drenvik
