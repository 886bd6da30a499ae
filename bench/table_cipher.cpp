// EncryptText and DecryptText as the core had them before their SIMD passes, kept unchanged as the
// benchmark's "table loop" reference: each position looked up in one 64 KB table of (text byte,
// keystream byte) pairs. The benchmark holds the core to at least this speed.
#include "table_cipher.h"

#include "drenvik/cipher.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace drenvik::bench {

namespace {

constexpr std::size_t kBlock = kGroupSize;
constexpr std::size_t kChunk = 4000; // positions; a multiple of five

constexpr char LowerCase(char capital) {
    return static_cast<char>(capital + 0x20);
}

constexpr std::size_t PairIndex(char text, char key) {
    return static_cast<std::size_t>(static_cast<std::uint8_t>(text)) << 8 |
           static_cast<std::uint8_t>(key);
}

// Output letter for every (text byte, keystream byte) pair, 0 where either is no letter. Case
// folding is built in, so only the spaces have to go before the lookup. Only the 52 x 52 letter
// pairs are filled in: a loop over all 65536 pairs exceeds clang's constexpr step limit.
using PairTable = std::array<char, std::size_t{256} * 256>;

template <typename Combine>
constexpr PairTable MakePairTable(Combine combine) {
    PairTable table{};
    for (const AlphabetEntry& t : Alphabet) {
        for (const AlphabetEntry& k : Alphabet) {
            const char letter = *ValueLetter(combine(t.value, k.value));
            for (const char text : {t.letter, LowerCase(t.letter)}) {
                for (const char key : {k.letter, LowerCase(k.letter)}) {
                    table[PairIndex(text, key)] = letter;
                }
            }
        }
    }
    return table;
}

constexpr auto kEncryptTable = MakePairTable(CombineEncrypt);
constexpr auto kDecryptTable = MakePairTable(CombineDecrypt);

char Pair(const PairTable& table, char text, char key) {
    return table[PairIndex(text, key)];
}

// Spaces take no position. Most keystreams have none, so the common case copies nothing.
std::string_view WithoutSpaces(std::string_view text, std::string& storage) {
    if (text.find(' ') == std::string_view::npos) {
        return text;
    }
    storage.resize(text.size());
    char* out = storage.data();
    for (const char ch : text) {
        *out = ch;
        out += ch != ' '; // written every time, kept unless a space: no branch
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
};

// Positions that can yield a letter; nothing past the padded keystream ever does.
std::size_t Count(const Positions& p) {
    return std::min(p.paddedText, p.paddedKey);
}
// Below this both characters are text[k] and key[k]; from here on padding can take part.
std::size_t Direct(const Positions& p) {
    return std::min({p.text.size(), p.key.size(), Count(p)});
}
char TextAt(const Positions& p, std::size_t k) {
    return k < p.text.size() ? p.text[k] : 'X';
}
char KeyAt(const Positions& p, std::size_t k) {
    return k < p.key.size() ? p.key[k] : p.key[k - p.key.size()];
}

Positions Prepare(std::string_view text, std::string_view key, bool padText,
                  std::string& textStorage, std::string& keyStorage) {
    Positions p{WithoutSpaces(text, textStorage), WithoutSpaces(key, keyStorage), 0, 0};
    p.paddedText = padText ? PaddedMessageLength(p.text.size()) : p.text.size();
    p.paddedKey = PaddedKeystreamLength(p.key.size());
    return p;
}

// Writes letters in groups of five, one space between groups.
class GroupWriter {
public:
    // Room for the letters of up to kChunk positions and the spaces before their groups.
    static constexpr std::size_t kRoom = kChunk + kChunk / kBlock;

    // Goes on writing at `out`, the group it was in still open.
    void WriteTo(char* out) { out_ = out; }

    // One letter; nothing for 0.
    void Put(char letter) {
        if (letter == 0) {
            return;
        }
        if (open_ == kBlock) {
            *out_++ = ' ';
            open_ = 0;
        }
        *out_++ = letter;
        ++open_;
    }

    // Five letters at once. Into a group that holds j letters (1 to 5) the first 5 - j complete
    // it, a space follows, and the other j open the next group, which holds j again: six bytes
    // whatever j is, each letter stored straight to its place without a branch.
    void PutFive(const char (&letters)[kBlock]) {
        if (open_ == 0) { // the very first group
            std::memcpy(out_, letters, kBlock);
            out_ += kBlock;
            open_ = kBlock;
            return;
        }
        const std::size_t seam = kBlock - open_;
        for (std::size_t i = 0; i < kBlock; ++i) {
            out_[i + (i >= seam ? 1 : 0)] = letters[i];
        }
        out_[seam] = ' ';
        out_ += kBlock + 1;
    }

    char* End() const { return out_; }

private:
    char* out_ = nullptr;
    std::size_t open_ = 0; // letters in the last group written; 0 only before the first
};

} // namespace

std::string TableEncryptText(std::string_view messageText, std::string_view keyText) {
    std::string textStorage;
    std::string keyStorage;
    const Positions p = Prepare(messageText, keyText, true, textStorage, keyStorage);
    const std::size_t count = Count(p);
    const std::size_t direct = Direct(p);
    const char* text = p.text.data();
    const char* key = p.key.data();

    std::string out;
    out.reserve(count + count / kBlock);
    GroupWriter writer;
    for (std::size_t k = 0; k < count;) {
        char buffer[GroupWriter::kRoom];
        writer.WriteTo(buffer);
        const std::size_t end = std::min(k + kChunk, count);
        for (; k + kBlock <= std::min(end, direct); k += kBlock) {
            const char letters[kBlock] = {Pair(kEncryptTable, text[k], key[k]),
                                          Pair(kEncryptTable, text[k + 1], key[k + 1]),
                                          Pair(kEncryptTable, text[k + 2], key[k + 2]),
                                          Pair(kEncryptTable, text[k + 3], key[k + 3]),
                                          Pair(kEncryptTable, text[k + 4], key[k + 4])};
            // every letter has bit 0x40, so the AND is 0 exactly when one is missing
            if ((letters[0] & letters[1] & letters[2] & letters[3] & letters[4]) != 0) {
                writer.PutFive(letters);
            } else {
                for (const char letter : letters) {
                    writer.Put(letter);
                }
            }
        }
        for (; k < end; ++k) {
            writer.Put(Pair(kEncryptTable, TextAt(p, k), KeyAt(p, k)));
        }
        out.append(buffer, writer.End());
    }
    return out;
}

std::string TableDecryptText(std::string_view cipherText, std::string_view keyText) {
    std::string textStorage;
    std::string keyStorage;
    const Positions p = Prepare(cipherText, keyText, false, textStorage, keyStorage);
    const std::size_t count = Count(p);
    const std::size_t direct = Direct(p);
    const char* text = p.text.data();
    const char* key = p.key.data();

    std::string out;
    out.reserve(count);
    for (std::size_t k = 0; k < count;) {
        char buffer[kChunk];
        char* last = buffer;
        const std::size_t end = std::min(k + kChunk, count);
        for (; k < std::min(end, direct); ++k) {
            *last = Pair(kDecryptTable, text[k], key[k]);
            last += *last != 0; // written every time, kept only when a letter: no branch
        }
        for (; k < end; ++k) {
            *last = Pair(kDecryptTable, TextAt(p, k), KeyAt(p, k));
            last += *last != 0;
        }
        out.append(buffer, last);
    }
    return out;
}

} // namespace drenvik::bench
