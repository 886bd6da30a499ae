// The working behind EncryptText and DecryptText, position by position, for showing the sums as
// they are written on paper and for finding the slip in a result worked by hand.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace drenvik {

// One position of the prepared, padded message (or prepared ciphertext).
struct WorkPosition {
    char text;                      // the message or ciphertext character
    std::optional<char> key;        // the keystream character; none past the padded keystream
    std::optional<int> textValue;   // none for a non-letter
    std::optional<int> keyValue;    // none for a non-letter or a missing keystream character
    std::optional<int> resultValue; // there exactly when both values are
    std::optional<char> result;

    friend bool operator==(const WorkPosition&, const WorkPosition&) = default;
};

// The prepared, padded texts of one EncryptText or DecryptText call, with each position worked
// out when asked for: a long line costs two copies of itself, not a record per character.
class Worksheet {
public:
    static Worksheet Encrypt(std::string_view messageText, std::string_view keyText);
    static Worksheet Decrypt(std::string_view cipherText, std::string_view keyText);

    [[nodiscard]] std::size_t Size() const { return text_.size(); }
    [[nodiscard]] WorkPosition At(std::size_t k) const;
    // The result row read in order: DecryptText's result, or EncryptText's without the spaces.
    [[nodiscard]] std::string Letters() const;

    [[nodiscard]] bool Encrypts() const { return encrypts_; }
    // The first position of the "X" padding, or Size() when there is none (always in decryption).
    [[nodiscard]] std::size_t PaddingFrom() const { return paddingFrom_; }
    // The first keystream position that is the keystream's own padding, or Key().size().
    [[nodiscard]] std::size_t KeyPaddingFrom() const { return keyPaddingFrom_; }
    // The prepared, padded texts themselves, for passes that would be slow through At().
    [[nodiscard]] std::string_view Text() const { return text_; }
    [[nodiscard]] std::string_view Key() const { return key_; }

private:
    Worksheet(std::string text, std::string key, bool encrypts, std::size_t paddingFrom,
              std::size_t keyPaddingFrom)
        : text_(std::move(text)), key_(std::move(key)), encrypts_(encrypts),
          paddingFrom_(paddingFrom), keyPaddingFrom_(keyPaddingFrom) {}

    std::string text_;
    std::string key_;
    bool encrypts_;
    std::size_t paddingFrom_;
    std::size_t keyPaddingFrom_;
};

} // namespace drenvik
