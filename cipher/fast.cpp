// EncryptText and DecryptText for long texts. They give exactly what EncryptTextStepwise and
// DecryptTextStepwise give (the tests and the fuzzer hold them to it), but
//   - combine 16 positions at once, with no table: a letter of either case is worth
//     (byte & ~0x20) - 64, and the sums and differences are compares and subtractions on whole
//     vectors;
//   - never build the padded copies;
//   - work a chunk at a time through buffers that stay in the L1 cache, first the letters, then
//     for the ciphertext the groups, and append each chunk to a string reserved once: a string
//     sized up front is zero-filled first, one more pass over memory for a long text;
//   - write the groups of five a word at a time.
//
// The vectors are the compiler's generic vector types (GCC and clang alike). At 16 bytes they
// need nothing beyond SSE2, which every x86-64 processor has, so one build runs everywhere; wider
// vectors would not help much, as memory and not the arithmetic sets the pace.
#include "drenvik/cipher.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

namespace drenvik {

namespace {

constexpr std::size_t kBlock = 5;

using Bytes = std::uint8_t __attribute__((vector_size(16)));
constexpr std::size_t kLanes = sizeof(Bytes);

constexpr std::size_t kChunk = 4000; // positions
static_assert(kChunk % kBlock == 0 && kChunk % kLanes == 0);

std::size_t ShortOfBlock(std::size_t length) {
    return (kBlock - length % kBlock) % kBlock;
}

Bytes Load(const char* from) {
    Bytes v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

void Store(char* to, Bytes v) {
    std::memcpy(to, &v, sizeof v);
}

// A comparison of vectors gives 0 or all ones in each lane, typed as signed; the same bits.
template <typename Comparison>
Bytes Where(Comparison lanes) {
    return reinterpret_cast<Bytes>(lanes);
}

// Every letter, either case, lands on its value 1..26 (the case bit cleared, then - 64); every
// other byte lands outside 1..26.
Bytes Values(Bytes bytes) {
    return (bytes & 0xDF) - 64;
}

Bytes AreLetterValues(Bytes values) {
    return Where(values - 1 < 26);
}

// CombineEncrypt and CombineDecrypt on each lane, giving the letter, or 0 where the text or the
// keystream byte is no letter.
Bytes EncryptLanes(Bytes text, Bytes key) {
    const Bytes a = Values(text);
    const Bytes b = Values(key);
    Bytes c = a + b;
    c -= Where(c > 26) & 26;
    return (c + 64) & AreLetterValues(a) & AreLetterValues(b);
}

Bytes DecryptLanes(Bytes text, Bytes key) {
    const Bytes a = Values(text);
    const Bytes b = Values(key);
    Bytes c = a - b;
    c += Where(a <= b) & 26;
    return (c + 64) & AreLetterValues(a) & AreLetterValues(b);
}

// Every letter has bit 0x40 and a position without one is 0, so the lanes are all letters exactly
// when the two halves ANDed together still have that bit in every byte.
bool AllLetters(Bytes letters) {
    std::uint64_t halves[2];
    std::memcpy(halves, &letters, sizeof halves);
    constexpr std::uint64_t kLetterBits = 0x4040404040404040;
    return (halves[0] & halves[1] & kLetterBits) == kLetterBits;
}

// Writes the letters among the lanes to `out`, in order, and returns the end of what it wrote. May
// write up to kLanes bytes beyond that end.
char* KeepLetters(Bytes letters, char* out) {
    if (AllLetters(letters)) {
        Store(out, letters);
        return out + kLanes;
    }
    char lanes[kLanes];
    Store(lanes, letters);
    for (const char letter : lanes) {
        *out = letter;
        out += letter != 0; // written every time, kept only when a letter: no branch
    }
    return out;
}

// The bytes of a text without its spaces, which take no position, a window at a time. Most
// texts, and nearly every keystream, have no spaces; then the window is the text itself, and
// looking for spaces in it brings it into the cache for the work that follows.
class Spaceless {
public:
    explicit Spaceless(std::string_view text) : rest_(text) {}

    // The next `size` bytes that are no space, or all there are if fewer: in place when they hold
    // none, else copied to `room` (room for `size`). The first `advance` of them are used up.
    std::string_view Window(std::size_t size, std::size_t advance, char* room) {
        const std::string_view head = rest_.substr(0, size);
        if (head.find(' ') == std::string_view::npos) {
            rest_.remove_prefix(std::min(advance, head.size()));
            Prefetch(size);
            return head;
        }
        std::size_t taken = 0;
        std::size_t i = 0;
        for (; i < rest_.size() && taken < advance; ++i) {
            room[taken] = rest_[i];
            taken += rest_[i] != ' '; // written every time, kept unless a space: no branch
        }
        const std::size_t used = i;
        for (; i < rest_.size() && taken < size; ++i) {
            room[taken] = rest_[i];
            taken += rest_[i] != ' ';
        }
        rest_.remove_prefix(used);
        Prefetch(size);
        return {room, taken};
    }

private:
    // Asks for the next window while this one is worked on, so that waiting for memory and the
    // work overlap.
    void Prefetch(std::size_t size) const {
        constexpr std::size_t kLine = 64;
        for (std::size_t i = 0; i < std::min(size, rest_.size()); i += kLine) {
            __builtin_prefetch(rest_.data() + i);
        }
    }

    std::string_view rest_;
};

// One chunk of positions of the prepared text and keystream, padding included, seen without
// building the prepared or padded copies.
struct Chunk {
    // From the chunk's first position on: up to kBlock - 1 bytes more than the chunk, so that the
    // chunk in which a text ends sees its whole padding.
    std::string_view text;
    std::string_view key;
    std::string_view keyHead; // the keystream's first bytes, which pad it
    std::size_t count;        // positions that can yield a letter; nothing past the padded
                              // keystream ever does

    // Below this both characters are text[j] and key[j]; from here on padding can take part.
    std::size_t Direct() const { return std::min({text.size(), key.size(), count}); }
    char TextAt(std::size_t j) const { return j < text.size() ? text[j] : 'X'; }
    char KeyAt(std::size_t j) const { return j < key.size() ? key[j] : keyHead[j - key.size()]; }
};

class ChunkReader {
public:
    static constexpr std::size_t kWindow = kChunk + kBlock - 1;

    ChunkReader(std::string_view text, std::string_view key, bool padText)
        : text_(text), key_(key), padText_(padText) {}

    bool Done() const { return done_; }

    // The next chunk, valid until the next call.
    Chunk Next() {
        Chunk c{text_.Window(kWindow, kChunk, textRoom_),
                key_.Window(kWindow, kChunk, keyRoom_),
                {},
                0};
        if (start_ == 0) {
            keyHeadSize_ = std::min(keyHead_.size(), c.key.size());
            std::copy_n(c.key.begin(), keyHeadSize_, keyHead_.begin());
        }
        c.keyHead = {keyHead_.data(), keyHeadSize_};
        // A text ends in this window when it fills less than the window: only then are its
        // length and padding known.
        std::size_t count = std::string_view::npos;
        if (c.text.size() < kWindow) {
            const std::size_t length = start_ + c.text.size();
            count = c.text.size() + (padText_ ? ShortOfBlock(length) : 0);
        }
        if (c.key.size() < kWindow) {
            const std::size_t length = start_ + c.key.size();
            count = std::min(count, c.key.size() + std::min(ShortOfBlock(length), length));
        }
        c.count = std::min(count, kChunk);
        done_ = count <= kChunk;
        start_ += kChunk;
        return c;
    }

private:
    Spaceless text_;
    Spaceless key_;
    bool padText_;
    bool done_ = false;
    std::size_t start_ = 0;
    std::array<char, kBlock - 1> keyHead_{};
    std::size_t keyHeadSize_ = 0;
    char textRoom_[kWindow];
    char keyRoom_[kWindow];
};

// Room for the letters of one chunk, and for what KeepLetters writes beyond them.
constexpr std::size_t kLetterRoom = kChunk + kLanes;

// The letters that a chunk's positions yield, written to `out`; returns their end. The whole
// vectors are combined first, every lane kept, and only if one came out empty are the letters
// then moved together. The last few positions, padding among them, are gathered into one more
// vector filled up with zeros, which yield nothing, so that every position goes through the same
// lanes.
template <Bytes (*Combine)(Bytes, Bytes)>
char* CombineChunk(const Chunk& c, char* out) {
    Bytes common = ~Bytes{}; // the bits that every lane has
    std::size_t j = 0;
    for (; j + kLanes <= c.Direct(); j += kLanes) {
        const Bytes letters = Combine(Load(c.text.data() + j), Load(c.key.data() + j));
        Store(out + j, letters);
        common &= letters;
    }
    char* end = out + j;
    if (!AllLetters(common)) {
        end = out;
        for (std::size_t i = 0; i < j; i += kLanes) {
            end = KeepLetters(Load(out + i), end); // never ahead of what it reads
        }
    }
    for (; j < c.count; j += kLanes) {
        char text[kLanes] = {};
        char key[kLanes] = {};
        for (std::size_t i = 0; i < kLanes && j + i < c.count; ++i) {
            text[i] = c.TextAt(j + i);
            key[i] = c.KeyAt(j + i);
        }
        end = KeepLetters(Combine(Load(text), Load(key)), end);
    }
    return end;
}

// Eight groups, each a space and five letters: output byte o is a space when o % 6 == 0 and
// otherwise letter o - (o / 6 + 1). So each vector of output is a few loads of the letters, each
// shifted by one group more than the last, masked to the bytes that shift fills, and ORed.
constexpr std::size_t kGroupsAtOnce = 8;
constexpr std::size_t kGroupedLetters = kGroupsAtOnce * kBlock;     // 40
constexpr std::size_t kGroupedBytes = kGroupsAtOnce * (kBlock + 1); // 48, three vectors
constexpr std::size_t kMostShift = kGroupsAtOnce;
static_assert(kGroupedBytes == 3 * kLanes);

struct GroupMasks {
    std::array<std::array<char, kGroupedBytes>, kMostShift + 1> byShift; // 0xFF where it fills
    std::array<char, kGroupedBytes> spaces;
};

constexpr GroupMasks kGroupMasks = [] {
    GroupMasks masks{};
    for (std::size_t o = 0; o < kGroupedBytes; ++o) {
        if (o % (kBlock + 1) == 0) {
            masks.spaces[o] = ' ';
        } else {
            masks.byShift[o / (kBlock + 1) + 1][o] = static_cast<char>(0xFF);
        }
    }
    return masks;
}();

// Writes letters in groups of five, one space between groups.
class GroupWriter {
public:
    // Readable bytes Write needs before its letters (their values do not matter).
    static constexpr std::size_t kHeadroom = kLanes;
    // Room for the groups of one chunk's letters, and for what Write stores beyond them.
    static constexpr std::size_t kRoom = kChunk + kChunk / kBlock + 2;

    // Writes `letters` at `out`, going on in the group left open by the last call; returns the end.
    char* Write(std::string_view letters, char* out) {
        std::size_t i = 0;
        for (; i < letters.size() && open_ != kBlock; ++i) {
            out = Put(letters[i], out);
        }
        // Then eight whole groups at a time, reading up to kMostShift bytes more on either side.
        for (; i + kGroupedLetters + kMostShift <= letters.size(); i += kGroupedLetters) {
            Store(out, GroupedVector<0>(letters.data() + i));
            Store(out + kLanes, GroupedVector<kLanes>(letters.data() + i));
            Store(out + 2 * kLanes, GroupedVector<2 * kLanes>(letters.data() + i));
            out += kGroupedBytes;
        }
        // Then whole groups one at a time, each one word of eight bytes, the space shifted in
        // before the letters, whose last two bytes the next group overwrites.
        for (; i + sizeof(std::uint64_t) <= letters.size(); i += kBlock) {
            std::uint64_t word;
            std::memcpy(&word, letters.data() + i, sizeof word);
            if constexpr (std::endian::native == std::endian::little) {
                word = word << 8 | static_cast<std::uint8_t>(' ');
            } else {
                word = word >> 8 | std::uint64_t{static_cast<std::uint8_t>(' ')} << 56;
            }
            std::memcpy(out, &word, sizeof word);
            out += kBlock + 1;
        }
        for (; i < letters.size(); ++i) {
            out = Put(letters[i], out);
        }
        return out;
    }

private:
    // Output bytes o to o + kLanes - 1 of eight groups of `letters`.
    template <std::size_t o>
    static Bytes GroupedVector(const char* letters) {
        constexpr std::size_t kFirstShift = o / (kBlock + 1) + 1;
        constexpr std::size_t kLastShift = (o + kLanes - 1) / (kBlock + 1) + 1;
        Bytes v = Load(kGroupMasks.spaces.data() + o);
        [&]<std::size_t... s>(std::index_sequence<s...>) {
            ((v |= Load(letters + o - (kFirstShift + s)) &
                   Load(kGroupMasks.byShift[kFirstShift + s].data() + o)),
             ...);
        }
        (std::make_index_sequence<kLastShift - kFirstShift + 1>{});
        return v;
    }

    char* Put(char letter, char* out) {
        if (open_ == kBlock) {
            *out++ = ' ';
            open_ = 0;
        }
        *out++ = letter;
        ++open_;
        return out;
    }

    std::size_t open_ = 0; // letters in the last group written; 0 only before the first
};

// Room to reserve for the result: a prepared text is never longer than its text, and its
// padding adds fewer than kBlock positions.
std::size_t MostPositions(std::string_view text, std::string_view key) {
    return std::min(text.size(), key.size()) + kBlock - 1;
}

} // namespace

std::string EncryptText(std::string_view messageText, std::string_view keyText) {
    const std::size_t most = MostPositions(messageText, keyText);
    std::string out;
    out.reserve(most + most / kBlock);
    ChunkReader chunks(messageText, keyText, true);
    GroupWriter writer;
    while (!chunks.Done()) {
        char buffer[GroupWriter::kHeadroom + kLetterRoom];
        std::fill_n(buffer, GroupWriter::kHeadroom, '\0');
        char* letters = buffer + GroupWriter::kHeadroom;
        char* last = CombineChunk<EncryptLanes>(chunks.Next(), letters);
        char groups[GroupWriter::kRoom];
        char* end = writer.Write({letters, static_cast<std::size_t>(last - letters)}, groups);
        out.append(groups, end);
    }
    return out;
}

std::string DecryptText(std::string_view cipherText, std::string_view keyText) {
    std::string out;
    out.reserve(MostPositions(cipherText, keyText));
    ChunkReader chunks(cipherText, keyText, false);
    while (!chunks.Done()) {
        char letters[kLetterRoom];
        char* last = CombineChunk<DecryptLanes>(chunks.Next(), letters);
        out.append(letters, last);
    }
    return out;
}

} // namespace drenvik
