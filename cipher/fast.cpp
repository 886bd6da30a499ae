// EncryptText and DecryptText for long texts. They give exactly what EncryptTextStepwise and
// DecryptTextStepwise give (the tests and the fuzzer hold them to it), but look up each position
// in one precomputed table, skip the padded copies, and size the output once.
#include "drenvik/cipher.h"

#include <cstdint>
#include <cstring>

namespace drenvik {

namespace {

constexpr std::size_t kBlock = 5;

std::size_t ShortOfBlock(std::size_t length) { return (kBlock - length % kBlock) % kBlock; }

constexpr char UpperCase(char ch) {
    return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 0x20) : ch;
}

// Output letter for every (text byte, keystream byte) pair, 0 where either is no letter. Case
// folding is built in, so only the spaces have to go before the lookup.
template <typename Combine>
constexpr std::array<char, 256 * 256> MakePairTable(Combine combine) {
    std::array<std::optional<int>, 256> values{};
    for (std::size_t ch = 0; ch < 256; ++ch) {
        values[ch] = LetterValue(UpperCase(static_cast<char>(ch)));
    }
    std::array<char, 256 * 256> table{};
    for (std::size_t t = 0; t < 256; ++t) {
        for (std::size_t k = 0; k < 256; ++k) {
            if (values[t] && values[k]) {
                table[t << 8 | k] = *ValueLetter(combine(*values[t], *values[k]));
            }
        }
    }
    return table;
}

constexpr auto kEncryptTable = MakePairTable(CombineEncrypt);
constexpr auto kDecryptTable = MakePairTable(CombineDecrypt);

char Pair(const std::array<char, 256 * 256>& table, char text, char key) {
    return table[static_cast<std::size_t>(static_cast<std::uint8_t>(text)) << 8 |
                 static_cast<std::uint8_t>(key)];
}

// Spaces take no position. Most keystreams have none, so the common case copies nothing.
std::string_view WithoutSpaces(std::string_view text, std::string& storage) {
    if (text.find(' ') == std::string_view::npos) {
        return text;
    }
    storage.resize(text.size());
    char* out = storage.data();
    for (char ch : text) {
        *out = ch;
        out += ch != ' ';
    }
    storage.resize(static_cast<std::size_t>(out - storage.data()));
    return storage;
}

// The prepared text and keystream with their padding, without building the padded copies.
struct Positions {
    std::string_view text;
    std::string_view key;
    std::size_t paddedText;
    std::size_t paddedKey;

    // Positions that can yield a letter; nothing past the padded keystream ever does.
    std::size_t Count() const { return std::min(paddedText, paddedKey); }
    // Below this both characters come straight from the typed texts.
    std::size_t Direct() const { return std::min({text.size(), key.size(), Count()}); }
    char TextAt(std::size_t k) const { return k < text.size() ? text[k] : 'X'; }
    char KeyAt(std::size_t k) const { return k < key.size() ? key[k] : key[k - key.size()]; }
};

Positions Prepare(std::string_view text, std::string_view key, bool padText,
                  std::string& textStorage, std::string& keyStorage) {
    Positions p{WithoutSpaces(text, textStorage), WithoutSpaces(key, keyStorage), 0, 0};
    p.paddedText = p.text.size() + (padText ? ShortOfBlock(p.text.size()) : 0);
    p.paddedKey = p.key.size() + std::min(ShortOfBlock(p.key.size()), p.key.size());
    return p;
}

// Writes letters in groups of five. `inGroup` is 0 only before the first letter.
class GroupWriter {
public:
    explicit GroupWriter(char* out) : out_(out) {}

    void Put(char letter) {
        if (letter == 0) {
            return;
        }
        if (inGroup_ == kBlock) {
            *out_++ = ' ';
            inGroup_ = 0;
        }
        *out_++ = letter;
        ++inGroup_;
    }

    // Five letters that make a whole group, when the previous group is complete; else false.
    bool PutGroup(const char (&letters)[kBlock]) {
        if ((inGroup_ != 0 && inGroup_ != kBlock) ||
            (letters[0] & letters[1] & letters[2] & letters[3] & letters[4]) == 0) {
            return false; // every letter has bit 0x40, so the AND is 0 exactly when one is missing
        }
        if (inGroup_ == kBlock) {
            *out_++ = ' ';
        }
        std::memcpy(out_, letters, kBlock);
        out_ += kBlock;
        inGroup_ = kBlock;
        return true;
    }

    char* End() const { return out_; }

private:
    char* out_;
    std::size_t inGroup_ = 0;
};

} // namespace

std::string EncryptText(std::string_view messageText, std::string_view keyText) {
    std::string textStorage;
    std::string keyStorage;
    const Positions p = Prepare(messageText, keyText, true, textStorage, keyStorage);
    const std::size_t count = p.Count();
    const std::size_t direct = p.Direct();

    std::string out(count + count / kBlock, '\0');
    GroupWriter writer(out.data());
    const char* text = p.text.data();
    const char* key = p.key.data();
    std::size_t k = 0;
    for (; k + kBlock <= direct; k += kBlock) {
        const char letters[kBlock] = {
            Pair(kEncryptTable, text[k], key[k]),         Pair(kEncryptTable, text[k + 1], key[k + 1]),
            Pair(kEncryptTable, text[k + 2], key[k + 2]), Pair(kEncryptTable, text[k + 3], key[k + 3]),
            Pair(kEncryptTable, text[k + 4], key[k + 4])};
        if (!writer.PutGroup(letters)) {
            for (char letter : letters) {
                writer.Put(letter);
            }
        }
    }
    for (; k < count; ++k) {
        writer.Put(Pair(kEncryptTable, p.TextAt(k), p.KeyAt(k)));
    }
    out.resize(static_cast<std::size_t>(writer.End() - out.data()));
    return out;
}

std::string DecryptText(std::string_view cipherText, std::string_view keyText) {
    std::string textStorage;
    std::string keyStorage;
    const Positions p = Prepare(cipherText, keyText, false, textStorage, keyStorage);
    const std::size_t count = p.Count();
    const std::size_t direct = p.Direct();

    std::string out(count, '\0');
    char* end = out.data();
    const char* text = p.text.data();
    const char* key = p.key.data();
    std::size_t k = 0;
    for (; k < direct; ++k) {
        // Written every time, kept only when it is a letter: no branch to mispredict.
        *end = Pair(kDecryptTable, text[k], key[k]);
        end += *end != 0;
    }
    for (; k < count; ++k) {
        *end = Pair(kDecryptTable, p.TextAt(k), p.KeyAt(k));
        end += *end != 0;
    }
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

} // namespace drenvik
