/*
 * Prepares a text and its key as two rows, then works out single positions on demand. Encrypt and
 * Decrypt build the rows, At derives one sum from them, and Letters gathers the results by calling
 * At for each position.
 */
#include "drenvik/worksheet.h"

#include "drenvik/cipher.h"

#include <utility>

namespace drenvik {

// The same steps, in the same order, as EncryptTextStepwise and DecryptTextStepwise.
Worksheet Worksheet::Encrypt(std::string_view messageText, std::string_view keyText) {
    std::string key = PrepareText(keyText);
    std::string msg = PrepareText(messageText);
    // Both lengths must be read before the padding below, which would hide where the student's own
    // characters end.
    const std::size_t unpadded = msg.size();
    const std::size_t keyLength = key.size();
    msg = PadMessage(msg);
    key = PadKeystream(key);
    return {std::move(msg), std::move(key), true, unpadded, keyLength};
}

Worksheet Worksheet::Decrypt(std::string_view cipherText, std::string_view keyText) {
    std::string key = PrepareText(keyText);
    std::string ct = PrepareText(cipherText);
    const std::size_t keyLength = key.size();
    key = PadKeystream(key);
    // Read before the move in the return, which may leave ct empty. Ciphertext is not padded here,
    // so this is its full length.
    const std::size_t size = ct.size();
    return {std::move(ct), std::move(key), false, size, keyLength};
}

WorkPosition Worksheet::At(std::size_t k) const {
    WorkPosition p{text_[k],     std::nullopt, LetterValue(text_[k]),
                   std::nullopt, std::nullopt, std::nullopt};
    // A keystream shorter than the text leaves the later positions without key or result.
    if (k < key_.size()) {
        p.key = key_[k];
        p.keyValue = LetterValue(key_[k]);
    }
    // Decrypting B (2) with D (4) gives -2, which wraps to 24, X.
    if (p.textValue && p.keyValue) {
        p.resultValue = encrypts_ ? CombineEncrypt(*p.textValue, *p.keyValue)
                                  : CombineDecrypt(*p.textValue, *p.keyValue);
        p.result = ValueLetter(*p.resultValue);
    }
    return p;
}

std::string Worksheet::Letters() const {
    std::string letters;
    for (std::size_t k = 0; k < Size(); ++k) {
        // Positions without a result are skipped, so an index into letters can be smaller than its
        // position.
        if (const std::optional<char> letter = At(k).result) {
            letters += *letter;
        }
    }
    return letters;
}

} // namespace drenvik
