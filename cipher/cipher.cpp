/*
 * Prepares, pads, combines and groups text one plain step at a time. Both stepwise functions strip
 * spaces and capitalise first, because padding lengths and the pairing of message with keystream
 * count prepared positions. Encryption pads both texts and groups the letters; decryption pads
 * only the keystream and returns its letters ungrouped.
 */
#include "drenvik/cipher.h"

#include <algorithm>
#include <array>

namespace drenvik {

namespace {

// The per-position loop both directions share: a position yields a letter only when both its
// message and its keystream character are letters.
template <typename Combine>
std::string CombineTexts(std::string_view text, std::string_view key, Combine combine) {
    std::string letters;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const std::optional<int> a = LetterValue(text[k]);
        // A missing keystream character counts as a non-letter, so a message longer than its
        // keystream loses its tail.
        const std::optional<int> b = k < key.size() ? LetterValue(key[k]) : std::nullopt;
        if (a && b) {
            // Dereferencing is sound because both combine functions stay within 1..26: Z with C
            // encrypts as 26 + 3 - 26 = 3, giving C.
            letters += *ValueLetter(combine(*a, *b));
        }
    }
    return letters;
}

} // namespace

std::string PrepareText(std::string_view text) {
    std::string prepared;
    prepared.reserve(text.size());
    for (const char ch : text) {
        if (ch != ' ') {
            prepared += UpperCase(ch);
        }
    }
    return prepared;
}

std::string_view MessagePadding(std::size_t length) {
    static constexpr std::array<char, kGroupSize - 1> kPadding = [] {
        std::array<char, kGroupSize - 1> padding{};
        padding.fill(kPaddingLetter);
        return padding;
    }();
    // The view points into static storage, so it outlives the call; length 7 gives three
    // characters.
    return std::string_view(kPadding.data(), ShortOfGroup(length));
}

std::string PadMessage(std::string_view text) {
    std::string padded(text);
    padded += MessagePadding(text.size());
    return padded;
}

std::string PadKeystream(std::string_view key) {
    std::string padded(key);
    // Seven characters gain their first three; two gain only two, ending at four.
    padded += key.substr(0, KeystreamPadding(key.size()));
    return padded;
}

std::string GroupInFives(std::string_view letters) {
    std::string grouped;
    std::size_t counter = 1;
    for (char ch : letters) {
        if (ch == ' ') {
            continue;
        }
        // The space waits for a sixth letter, so a full last group leaves none trailing.
        if (counter == kGroupSize + 1) {
            grouped += ' ';
            counter = 1;
        }
        grouped += ch;
        ++counter;
    }
    return grouped;
}

std::string EncryptTextStepwise(std::string_view messageText, std::string_view keyText) {
    std::string key = PrepareText(keyText);
    std::string msg = PrepareText(messageText);
    msg = PadMessage(msg);
    key = PadKeystream(key);
    return GroupInFives(CombineTexts(msg, key, CombineEncrypt));
}

std::string DecryptTextStepwise(std::string_view cipherText, std::string_view keyText) {
    std::string key = PrepareText(keyText);
    const std::string ct = PrepareText(cipherText);
    key = PadKeystream(key);
    return CombineTexts(ct, key, CombineDecrypt);
}

std::string TextFromCodePoints(std::u32string_view codePoints) {
    std::string text(codePoints.size(), kForeignCharacter);
    std::transform(codePoints.begin(), codePoints.end(), text.begin(), [](char32_t cp) {
        return cp < 0x80 ? static_cast<char>(cp) : kForeignCharacter;
    });
    return text;
}

} // namespace drenvik
