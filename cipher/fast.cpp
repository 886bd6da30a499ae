// EncryptText and DecryptText for long texts. They give exactly what EncryptTextStepwise and
// DecryptTextStepwise give (the tests and the fuzzer hold them to it), but
//   - combine a whole vector of positions at once, with no table: a letter of either case is
//     worth (byte & ~0x20) - 64, and the sums and differences are compares and subtractions on
//     every lane;
//   - take out spaces and empty positions with vector compress, and write the groups of five
//     with one byte shuffle per 16 bytes of output;
//   - never build the prepared or padded copies;
//   - work a chunk at a time through buffers that stay in the L1 cache, and append each chunk to
//     a string reserved once: a string sized up front is zero-filled first, one more pass over
//     memory for a long text.
//
// The vector passes are written once with Highway's headers and compiled for each instruction set
// it knows on x86-64 (SSSE3 to AVX-512), and once more as its portable fallback for a processor
// with none of them; elsewhere only for what the compiler targets anyway. The first call picks
// the best one this processor has by asking the processor itself: Highway's own choice lives in
// its shared library, whose set-up when loaded would add milliseconds to every start of either
// program. So the file is read by the compiler once per instruction set: what lies between
// HWY_BEFORE_NAMESPACE and HWY_AFTER_NAMESPACE is compiled each time, what lies under HWY_ONCE
// only once.
#include "drenvik/cipher.h"
#include "drenvik/internal/fast_path.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Nothing here may call into Highway's shared library (the core does not link it). F16C, which
// only its half-float conversions use, is left out of the AVX2 pass, so that every feature a pass
// is compiled for is one __builtin_cpu_supports knows by name in both compilers.
#define HWY_DISABLE_F16C
#if !defined(__x86_64__) && !defined(__i386__)
#define HWY_COMPILE_ONLY_STATIC // no choice to make at run time
#endif
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "fast.cpp"
#include <hwy/foreach_target.h> // must come before highway.h
#include <hwy/highway.h>

#ifndef DRENVIK_FAST_SHARED
#define DRENVIK_FAST_SHARED

namespace drenvik {
namespace {

constexpr std::size_t kBlock = 5;
constexpr std::size_t kChunk = 4000; // positions; a multiple of five
static_assert(kChunk % kBlock == 0);

// What a vector pass may write past the end of its output: a vector, at the widest any target
// has.
constexpr std::size_t kVectorRoom = 256;

// Eight groups, each a space and five letters, from forty letters: output byte o is a space when
// o % 6 == 0 and otherwise letter o - o / 6 - 1. Each 16 bytes of output take their letters from
// a span of 16 letters, so each is one byte shuffle of the letters loaded at `from`, with
// `spaces` ORed in where the shuffle gives 0 (an index with the top bit set).
constexpr std::size_t kGroupedLetters = 8 * kBlock;     // 40
constexpr std::size_t kGroupedBytes = 8 * (kBlock + 1); // 48
constexpr std::size_t kPieces = kGroupedBytes / 16;

struct GroupShuffle {
    std::array<std::size_t, kPieces> from;
    std::array<std::array<std::uint8_t, 16>, kPieces> index;
    std::array<std::array<std::uint8_t, 16>, kPieces> spaces;
};

constexpr std::size_t GroupedLetter(std::size_t o) {
    return o - o / (kBlock + 1) - 1;
}

constexpr GroupShuffle kGroupShuffle = [] {
    GroupShuffle shuffle{};
    for (std::size_t piece = 0; piece < kPieces; ++piece) {
        const std::size_t first = piece * 16;
        shuffle.from[piece] = GroupedLetter(first % (kBlock + 1) == 0 ? first + 1 : first);
        for (std::size_t i = 0; i < 16; ++i) {
            const std::size_t o = first + i;
            const bool space = o % (kBlock + 1) == 0;
            shuffle.index[piece][i] =
                space ? 0x80 : static_cast<std::uint8_t>(GroupedLetter(o) - shuffle.from[piece]);
            shuffle.spaces[piece][i] = space ? ' ' : 0;
        }
    }
    return shuffle;
}();

// For each set of lanes among eight, given as the bits of a byte, the indices of those lanes in
// order: a byte shuffle by them moves the lanes kept together. Highway has this too, but builds
// its table anew on the stack at every call.
constexpr std::array<std::array<std::uint8_t, 8>, 256> kKeepEight = [] {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (std::size_t bits = 0; bits < table.size(); ++bits) {
        std::size_t kept = 0;
        for (std::uint8_t lane = 0; lane < 8; ++lane) {
            if ((bits >> lane & 1) != 0) {
                table[bits][kept++] = lane;
            }
        }
    }
    return table;
}();

// One instruction set's vector passes.
struct FastPath {
    std::int64_t target; // Highway's bit for it
    std::string_view name;
    std::size_t (*encryptPositions)(const char* text, const char* key, std::size_t count,
                                    char* out);
    std::size_t (*decryptPositions)(const char* text, const char* key, std::size_t count,
                                    char* out);
    std::size_t (*copyWithoutSpaces)(const char* in, std::size_t size, char* out);
    std::size_t (*groupInFortys)(const char* letters, std::size_t count, char* out);
};

constexpr std::string_view TargetName(std::int64_t target) {
    switch (target) {
    case HWY_AVX3:
        return "AVX3";
    case HWY_AVX2:
        return "AVX2";
    case HWY_SSE4:
        return "SSE4";
    case HWY_SSSE3:
        return "SSSE3";
    case HWY_EMU128:
        return "EMU128";
    case HWY_SCALAR:
        return "SCALAR";
    default:
        return "BASELINE"; // the only one built off x86
    }
}

} // namespace
} // namespace drenvik

#endif

HWY_BEFORE_NAMESPACE();
namespace drenvik {
namespace {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<std::uint8_t>; // as many bytes as this instruction set takes at once
using V = hn::Vec<D>;
static_assert(HWY_MAX_BYTES <= kVectorRoom);

const std::uint8_t* AsBytes(const char* p) {
    return reinterpret_cast<const std::uint8_t*>(p);
}
std::uint8_t* AsBytes(char* p) {
    return reinterpret_cast<std::uint8_t*>(p);
}

// Every letter, either case, lands on its value 1..26 (the case bit cleared, then - 64); every
// other byte lands outside 1..26.
V Values(D d, V bytes) {
    return hn::Sub(hn::And(bytes, hn::Set(d, 0xDF)), hn::Set(d, 64));
}

hn::Mask<D> AreLetterValues(D d, V values) {
    return hn::Lt(hn::Sub(values, hn::Set(d, 1)), hn::Set(d, 26));
}

// CombineEncrypt and CombineDecrypt on each lane, giving the letter, or 0 where the text or the
// keystream byte is no letter.
struct EncryptLanes {
    V operator()(D d, V text, V key) const {
        const V a = Values(d, text);
        const V b = Values(d, key);
        const V sum = hn::Add(a, b);
        const V c = hn::IfThenElse(hn::Gt(sum, hn::Set(d, 26)), hn::Sub(sum, hn::Set(d, 26)), sum);
        return hn::IfThenElseZero(hn::And(AreLetterValues(d, a), AreLetterValues(d, b)),
                                  hn::Add(c, hn::Set(d, 64)));
    }
};

struct DecryptLanes {
    V operator()(D d, V text, V key) const {
        const V a = Values(d, text);
        const V b = Values(d, key);
        const V lifted = hn::IfThenElse(hn::Gt(a, b), a, hn::Add(a, hn::Set(d, 26)));
        return hn::IfThenElseZero(hn::And(AreLetterValues(d, a), AreLetterValues(d, b)),
                                  hn::Add(hn::Sub(lifted, b), hn::Set(d, 64)));
    }
};

// Stores the lanes of `v` where `keep` holds at `out`, in order, and returns how many. Writes up
// to a whole vector.
std::size_t KeepLanes(D d, V v, hn::Mask<D> keep, std::uint8_t* out) {
#if HWY_TARGET == HWY_SCALAR
    return hn::CompressStore(v, keep, d, out);
#else
    HWY_ALIGN std::uint8_t lanes[hn::MaxLanes(d)];
    hn::Store(v, d, lanes);
    std::uint8_t bits[hn::MaxLanes(d) / 8];
    hn::StoreMaskBits(d, keep, bits);
    const hn::Full64<std::uint8_t> eight;
    std::uint8_t* end = out;
    for (std::size_t i = 0; i < hn::Lanes(d); i += 8) {
        const std::uint8_t some = bits[i / 8];
        const auto moved = hn::TableLookupBytes(hn::LoadU(eight, lanes + i),
                                                hn::LoadU(eight, kKeepEight[some].data()));
        hn::StoreU(moved, eight, end);
        end += hwy::PopCount(some);
    }
    return static_cast<std::size_t>(end - out);
#endif
}

hn::Mask<D> AreLetters(D d, V letters) {
    return hn::TestBit(letters, hn::Set(d, 0x40)); // every letter has it, 0 has not
}

// The letters that `count` positions yield from the text and keystream bytes at the same offsets,
// written to `out` (room for count + kVectorRoom); returns how many. Every lane is kept at first,
// and only if one came out empty are the letters then moved together.
template <class Combine>
std::size_t CombineLanes(const char* text, const char* key, std::size_t count, char* out) {
    const D d;
    const std::size_t lanes = hn::Lanes(d);
    std::uint8_t* letters = AsBytes(out);
    V common = hn::Set(d, 0xFF); // the bits every lane has
    std::size_t j = 0;
    for (; j + lanes <= count; j += lanes) {
        const V v = Combine()(d, hn::LoadU(d, AsBytes(text) + j), hn::LoadU(d, AsBytes(key) + j));
        hn::StoreU(v, d, letters + j);
        common = hn::And(common, v);
    }
    bool allLetters = hn::AllTrue(d, AreLetters(d, common));
    if (j < count) { // the last few, from copies filled up with zeros, which yield nothing
        std::uint8_t restText[kVectorRoom] = {};
        std::uint8_t restKey[kVectorRoom] = {};
        std::copy_n(AsBytes(text) + j, count - j, restText);
        std::copy_n(AsBytes(key) + j, count - j, restKey);
        const V v = Combine()(d, hn::LoadU(d, restText), hn::LoadU(d, restKey));
        hn::StoreU(v, d, letters + j);
        allLetters = allLetters && hn::CountTrue(d, AreLetters(d, v)) == count - j;
    }
    if (allLetters) {
        return count;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; i += lanes) {
        const V v = hn::LoadU(d, letters + i);
        kept += KeepLanes(d, v, AreLetters(d, v), letters + kept); // never past i + lanes
    }
    return kept;
}

std::size_t EncryptPositions(const char* text, const char* key, std::size_t count, char* out) {
    return CombineLanes<EncryptLanes>(text, key, count, out);
}

std::size_t DecryptPositions(const char* text, const char* key, std::size_t count, char* out) {
    return CombineLanes<DecryptLanes>(text, key, count, out);
}

// Copies the bytes of `in` that are no space to `out` (room for `size`); returns how many.
std::size_t CopyWithoutSpaces(const char* in, std::size_t size, char* out) {
    const D d;
    const std::size_t lanes = hn::Lanes(d);
    std::size_t kept = 0;
    std::size_t i = 0;
    for (; i + lanes <= size; i += lanes) {
        const V v = hn::LoadU(d, AsBytes(in) + i);
        kept += KeepLanes(d, v, hn::Ne(v, hn::Set(d, ' ')), AsBytes(out) + kept);
    }
    for (; i < size; ++i) {
        out[kept] = in[i];
        kept += in[i] != ' '; // written every time, kept unless a space: no branch
    }
    return kept;
}

// Writes the letters in groups of five, each after a space, forty letters at a time as long as
// 48 of them are left (the shuffles read a little ahead); returns how many letters it wrote.
std::size_t GroupInFortys(const char* letters, std::size_t count, char* out) {
#if HWY_TARGET == HWY_SCALAR // one lane at a time: the writer's own loop is as good
    (void)letters;
    (void)count;
    (void)out;
    return 0;
#else
    const hn::Full128<std::uint8_t> d;
    std::array<hn::Vec<decltype(d)>, kPieces> index;
    std::array<hn::Vec<decltype(d)>, kPieces> spaces;
    for (std::size_t piece = 0; piece < kPieces; ++piece) {
        index[piece] = hn::LoadU(d, kGroupShuffle.index[piece].data());
        spaces[piece] = hn::LoadU(d, kGroupShuffle.spaces[piece].data());
    }
    std::size_t i = 0;
    for (; i + kGroupedBytes <= count; i += kGroupedLetters) {
        for (std::size_t piece = 0; piece < kPieces; ++piece) {
            const auto from = hn::LoadU(d, AsBytes(letters) + i + kGroupShuffle.from[piece]);
            hn::StoreU(hn::Or(hn::TableLookupBytesOr0(from, index[piece]), spaces[piece]), d,
                       AsBytes(out) + piece * 16);
        }
        out += kGroupedBytes;
    }
    return i;
#endif
}

constexpr FastPath kFastPath{HWY_TARGET,        TargetName(HWY_TARGET), &EncryptPositions,
                             &DecryptPositions, &CopyWithoutSpaces,     &GroupInFortys};

} // namespace HWY_NAMESPACE
} // namespace
} // namespace drenvik
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace drenvik {
namespace {

// Every instruction set compiled, the best first; the last one every processor has.
constexpr const FastPath* kCompiled[] = {
#if defined(HWY_COMPILE_ONLY_STATIC)
    &HWY_STATIC_DISPATCH(kFastPath),
#else
#if HWY_TARGETS & HWY_AVX3
    &N_AVX3::kFastPath,
#endif
#if HWY_TARGETS & HWY_AVX2
    &N_AVX2::kFastPath,
#endif
#if HWY_TARGETS & HWY_SSE4
    &N_SSE4::kFastPath,
#endif
#if HWY_TARGETS & HWY_SSSE3
    &N_SSSE3::kFastPath,
#endif
#if HWY_TARGETS & HWY_EMU128
    &N_EMU128::kFastPath,
#endif
#if HWY_TARGETS & HWY_SCALAR
    &N_SCALAR::kFastPath,
#endif
#endif
};
#if !defined(HWY_COMPILE_ONLY_STATIC)
static_assert((HWY_TARGETS &
               ~(HWY_AVX3 | HWY_AVX2 | HWY_SSE4 | HWY_SSSE3 | HWY_EMU128 | HWY_SCALAR)) == 0,
              "Highway compiles an instruction set that kCompiled does not list");
#endif

// Whether this processor, and the system for the wider registers, can run what the pass for
// `target` was compiled with (each Highway target's list of features, F16C left out above).
// __builtin_cpu_supports answers no to AVX and AVX-512 unless the system saves their registers.
bool Present(std::int64_t target) {
#if HWY_ARCH_X86
    __builtin_cpu_init(); // in case the first call comes from a static initialiser
    const bool ssse3 = __builtin_cpu_supports("ssse3") != 0;
    const bool sse4 = ssse3 && __builtin_cpu_supports("sse4.1") &&
                      __builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("pclmul") &&
                      __builtin_cpu_supports("aes");
    const bool avx2 = sse4 && __builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2") &&
                      __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
                      __builtin_cpu_supports("fma");
    const bool avx3 = avx2 && __builtin_cpu_supports("avx512f") &&
                      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
                      __builtin_cpu_supports("avx512bw");
    switch (target) {
    case HWY_AVX3:
        return avx3;
    case HWY_AVX2:
        return avx2;
    case HWY_SSE4:
        return sse4;
    case HWY_SSSE3:
        return ssse3;
    default:
        return true;
    }
#else
    (void)target;
    return true;
#endif
}

// Set only by the tests and the fuzzer.
std::atomic<const FastPath*> forced{nullptr};

const FastPath& Fast() {
    if (const FastPath* f = forced.load(std::memory_order_relaxed)) {
        return *f;
    }
    static const FastPath* const best =
        *std::find_if(std::begin(kCompiled), std::end(kCompiled),
                      [](const FastPath* f) { return Present(f->target); });
    return *best;
}

std::size_t ShortOfBlock(std::size_t length) {
    return (kBlock - length % kBlock) % kBlock;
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
        // Each byte gives at most one, so taking as many bytes as are still missing never takes
        // too many.
        std::size_t taken = 0;
        while (taken < advance && !rest_.empty()) {
            const std::size_t bytes = std::min(advance - taken, rest_.size());
            taken += Fast().copyWithoutSpaces(rest_.data(), bytes, room + taken);
            rest_.remove_prefix(bytes);
        }
        for (std::string_view ahead = rest_; taken < size && !ahead.empty();) {
            const std::size_t bytes = std::min(size - taken, ahead.size());
            taken += Fast().copyWithoutSpaces(ahead.data(), bytes, room + taken);
            ahead.remove_prefix(bytes);
        }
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
    // Positions that can yield a letter, at most kChunk; nothing past the padded keystream does.
    std::size_t count;

    // Below this both characters are text[j] and key[j]; from here on, at most kBlock - 1
    // positions of padding.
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

// Room for the letters of one chunk, and for what the vector passes write beyond them.
constexpr std::size_t kLetterRoom = kChunk + kVectorRoom;

// The letters that a chunk's positions yield, written to `out`; returns how many. The padding
// positions are gathered and go through the same lanes. `combine` is EncryptPositions or
// DecryptPositions.
template <class Combine>
std::size_t CombineChunk(const Chunk& c, Combine combine, char* out) {
    std::size_t kept = combine(c.text.data(), c.key.data(), c.Direct(), out);
    std::array<char, kBlock - 1> text{};
    std::array<char, kBlock - 1> key{};
    const std::size_t padding = c.count - c.Direct();
    for (std::size_t i = 0; i < padding; ++i) {
        text[i] = c.TextAt(c.Direct() + i);
        key[i] = c.KeyAt(c.Direct() + i);
    }
    kept += combine(text.data(), key.data(), padding, out + kept);
    return kept;
}

// Writes letters in groups of five, one space between groups.
class GroupWriter {
public:
    // Room for the groups of one chunk's letters.
    static constexpr std::size_t kRoom = kChunk + kChunk / kBlock;

    // Writes `letters` at `out`, going on in the group left open by the last call; returns the end.
    char* Write(std::string_view letters, char* out) {
        std::size_t i = 0;
        for (; i < letters.size() && open_ != kBlock; ++i) {
            out = Put(letters[i], out);
        }
        const std::size_t grouped =
            Fast().groupInFortys(letters.data() + i, letters.size() - i, out);
        out += grouped / kBlock * (kBlock + 1);
        for (i += grouped; i < letters.size(); ++i) {
            out = Put(letters[i], out);
        }
        return out;
    }

private:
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

namespace internal {

std::vector<std::string_view> FastPathTargets() {
    std::vector<std::string_view> names;
    for (const FastPath* f : kCompiled) {
        if (Present(f->target)) {
            names.push_back(f->name);
        }
    }
    return names;
}

bool ForceFastPathTarget(std::string_view name) {
    const auto* found =
        std::find_if(std::begin(kCompiled), std::end(kCompiled),
                     [name](const FastPath* f) { return f->name == name && Present(f->target); });
    if (found == std::end(kCompiled)) {
        return false;
    }
    forced.store(*found, std::memory_order_relaxed);
    return true;
}

void ResetFastPathTarget() {
    forced.store(nullptr, std::memory_order_relaxed);
}

} // namespace internal

std::string EncryptText(std::string_view messageText, std::string_view keyText) {
    const std::size_t most = MostPositions(messageText, keyText);
    std::string out;
    out.reserve(most + most / kBlock);
    ChunkReader chunks(messageText, keyText, true);
    GroupWriter writer;
    const auto combine = Fast().encryptPositions;
    while (!chunks.Done()) {
        char letters[kLetterRoom];
        const std::size_t count = CombineChunk(chunks.Next(), combine, letters);
        char groups[GroupWriter::kRoom];
        const char* end = writer.Write({letters, count}, groups);
        out.append(groups, static_cast<std::size_t>(end - groups));
    }
    return out;
}

std::string DecryptText(std::string_view cipherText, std::string_view keyText) {
    std::string out;
    out.reserve(MostPositions(cipherText, keyText));
    ChunkReader chunks(cipherText, keyText, false);
    const auto combine = Fast().decryptPositions;
    while (!chunks.Done()) {
        char letters[kLetterRoom];
        out.append(letters, CombineChunk(chunks.Next(), combine, letters));
    }
    return out;
}

} // namespace drenvik

#endif
