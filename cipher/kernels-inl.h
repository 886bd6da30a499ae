// The vector kernels, written once with Highway's operations and compiled once per instruction
// set: targets.cpp includes this file again for each (hence the toggled guard below, Highway's
// own idiom), and each inclusion lands in that set's namespace.
//
// Each step of the named functions, and the kernel that does it here:
//   PrepareText, capitals:      Offsets (the case bit cleared)
//   PrepareText, spaces out:    CopyWithoutSpaces, for a window of text that has any
//   PadMessage, PadKeystream:   no kernel; fast.cpp gathers the few padding positions
//   LetterValue of both texts:  Offsets, the value less one (0..25, or no letter)
//   CombineEncrypt/Decrypt:     EncryptLanes/DecryptLanes, an addition or subtraction and a
//                               minimum per lane
//   ValueLetter:                + 'A' in the same lanes; LettersOrZero gives 0 for a position
//                               that yields nothing
//   dropping empty positions:   CombineLanes, through KeepLanes (a compress)
//   GroupInFives:               GroupInFivesBulk, one byte shuffle per 16 bytes of output (and on
//                               wider vectors one shuffle of 4-byte lanes per vector), for runs of
//                               eight whole groups; fast.cpp writes the groups at the ends
#ifndef DRENVIK_KERNEL_TABLES
#define DRENVIK_KERNEL_TABLES

#include "kernels.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace drenvik::fast {

struct GroupShuffle {
    std::array<std::size_t, kPieces> from;
    std::array<std::array<std::uint8_t, 16>, kPieces> index;
    std::array<std::array<std::uint8_t, 16>, kPieces> spaces;
};

constexpr std::size_t GroupedLetter(std::size_t o) {
    return o - o / (kBlock + 1) - 1;
}

inline constexpr GroupShuffle kGroupShuffle = [] {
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

// The same for vectors of `bytes` > 16: three vectors of groups from 2.5 vectors of letters.
// Each vector of output takes its letters from one vector of them loaded at `from`; its 16-byte
// blocks each need 16 of those bytes, which `dwords` moves into the block (a shuffle of 4-byte
// lanes across blocks), and `index` then places as above.
template <std::size_t bytes>
struct WideGroupShuffle {
    std::array<std::size_t, 3> from;
    std::array<std::array<std::int32_t, bytes / 4>, 3> dwords;
    std::array<std::array<std::uint8_t, bytes>, 3> index;
    std::array<std::array<std::uint8_t, bytes>, 3> spaces;
};

template <std::size_t bytes>
inline constexpr WideGroupShuffle<bytes> kWideGroupShuffle = [] {
    WideGroupShuffle<bytes> shuffle{};
    for (std::size_t vector = 0; vector < 3; ++vector) {
        const std::size_t first = vector * bytes;
        const std::size_t from = GroupedLetter(first % (kBlock + 1) == 0 ? first + 1 : first);
        shuffle.from[vector] = from;
        for (std::size_t block = 0; block < bytes / 16; ++block) {
            const std::size_t o = first + block * 16;
            const std::size_t lowest = GroupedLetter(o % (kBlock + 1) == 0 ? o + 1 : o) - from;
            const std::size_t dword = std::min(lowest / 4, bytes / 4 - 4);
            for (std::size_t i = 0; i < 4; ++i) {
                shuffle.dwords[vector][block * 4 + i] = static_cast<std::int32_t>(dword + i);
            }
            for (std::size_t i = 0; i < 16; ++i) {
                const bool space = (o + i) % (kBlock + 1) == 0;
                const std::size_t at = space ? 0 : GroupedLetter(o + i) - from - dword * 4;
                if (at >= 16) {
                    // A block's letters do not fit in the four lanes moved into it. Not being
                    // constexpr, abort stops the compile here, in a build without exceptions too.
                    std::abort();
                }
                shuffle.index[vector][block * 16 + i] =
                    space ? 0x80 : static_cast<std::uint8_t>(at);
                shuffle.spaces[vector][block * 16 + i] = space ? ' ' : 0;
            }
        }
    }
    return shuffle;
}();

// For each set of lanes among eight, given as the bits of a byte, the indices of those lanes in
// order: a byte shuffle by them moves the lanes kept together. Highway has this too, but builds
// its table anew on the stack at every call.
inline constexpr std::array<std::array<std::uint8_t, 8>, 256> kKeepEight = [] {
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

} // namespace drenvik::fast

#endif

#if defined(DRENVIK_CIPHER_KERNELS_INL_H) == defined(HWY_TARGET_TOGGLE)
#ifdef DRENVIK_CIPHER_KERNELS_INL_H
#undef DRENVIK_CIPHER_KERNELS_INL_H
#else
#define DRENVIK_CIPHER_KERNELS_INL_H
#endif

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace drenvik::fast {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<std::uint8_t>; // as many bytes as this instruction set takes at once
using V = hn::Vec<D>;
static_assert(HWY_MAX_BYTES <= kVectorRoom);

inline const std::uint8_t* AsBytes(const char* p) {
    return reinterpret_cast<const std::uint8_t*>(p);
}
inline std::uint8_t* AsBytes(char* p) {
    return reinterpret_cast<std::uint8_t*>(p);
}

// Every letter, either case, lands on its value less one, 0..25 (the case bit cleared, then
// - 'A'); every other byte lands on 26 or more.
inline V Offsets(D d, V bytes) {
    return hn::Sub(hn::And(bytes, hn::Set(d, 0xDF)), hn::Set(d, 'A'));
}

// CombineEncrypt and CombineDecrypt on each lane of two letters' offsets, giving the letter's:
// values add (or subtract) as their offsets do, plus one (or less one); of that and the same 26
// further on, the smaller is the one in 0..25 (the other is 26 or more, or wrapped past 255).
struct EncryptLanes {
    V operator()(D d, V a, V b) const {
        const V sum = hn::Add(hn::Add(a, b), hn::Set(d, 1));
        return hn::Min(sum, hn::Sub(sum, hn::Set(d, 26)));
    }
};

struct DecryptLanes {
    V operator()(D d, V a, V b) const {
        const V difference = hn::Sub(hn::Sub(a, b), hn::Set(d, 1));
        return hn::Min(difference, hn::Add(difference, hn::Set(d, 26)));
    }
};

// The letter a lane of text and keystream bytes gives, or 0 where either is no letter.
template <class Combine>
V LettersOrZero(D d, V text, V key) {
    const V a = Offsets(d, text);
    const V b = Offsets(d, key);
    return hn::IfThenElseZero(hn::Lt(hn::Max(a, b), hn::Set(d, 26)),
                              hn::Add(Combine()(d, a, b), hn::Set(d, 'A')));
}

// Stores the lanes of `v` where `keep` holds at `out`, in order, and returns how many. Writes up
// to a whole vector.
inline std::size_t KeepLanes(D d, V v, hn::Mask<D> keep, std::uint8_t* out) {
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

inline hn::Mask<D> AreLetters(D d, V letters) {
    return hn::TestBit(letters, hn::Set(d, 0x40)); // every letter has it, 0 has not
}

// Every position is taken for letters at first, its largest offset kept aside, and only if one
// was none are the positions combined again with 0 for those and the letters moved together.
// Nearly every text of letters takes the first loop only, which does the least per lane; a text
// whose first vector already holds a non-letter, as typed text mostly does, skips it.
template <class Combine>
std::size_t CombineLanes(const char* text, const char* key, std::size_t count, char* out) {
    const D d;
    const std::size_t lanes = hn::Lanes(d);
    std::uint8_t* letters = AsBytes(out);
    const std::size_t whole = count / lanes * lanes;
    const auto largest = [&](std::size_t j) {
        return hn::Max(Offsets(d, hn::LoadU(d, AsBytes(text) + j)),
                       Offsets(d, hn::LoadU(d, AsBytes(key) + j)));
    };
    bool allLetters = whole == 0 || hn::AllTrue(d, hn::Lt(largest(0), hn::Set(d, 26)));
    if (allLetters) {
        V most = hn::Zero(d);
        for (std::size_t j = 0; j < whole; j += lanes) {
            const V a = Offsets(d, hn::LoadU(d, AsBytes(text) + j));
            const V b = Offsets(d, hn::LoadU(d, AsBytes(key) + j));
            most = hn::Max(most, hn::Max(a, b));
            hn::StoreU(hn::Add(Combine()(d, a, b), hn::Set(d, 'A')), d, letters + j);
        }
        allLetters = hn::AllTrue(d, hn::Lt(most, hn::Set(d, 26)));
    }
    if (!allLetters) {
        for (std::size_t j = 0; j < whole; j += lanes) {
            hn::StoreU(LettersOrZero<Combine>(d, hn::LoadU(d, AsBytes(text) + j),
                                              hn::LoadU(d, AsBytes(key) + j)),
                       d, letters + j);
        }
    }
    if (whole < count) { // the last few, from copies filled up with zeros, which yield nothing
        std::uint8_t restText[kVectorRoom] = {};
        std::uint8_t restKey[kVectorRoom] = {};
        std::copy_n(AsBytes(text) + whole, count - whole, restText);
        std::copy_n(AsBytes(key) + whole, count - whole, restKey);
        const V v = LettersOrZero<Combine>(d, hn::LoadU(d, restText), hn::LoadU(d, restKey));
        hn::StoreU(v, d, letters + whole);
        allLetters = allLetters && hn::CountTrue(d, AreLetters(d, v)) == count - whole;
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

inline std::size_t EncryptPositions(const char* text, const char* key, std::size_t count,
                                    char* out) {
    return CombineLanes<EncryptLanes>(text, key, count, out);
}

inline std::size_t DecryptPositions(const char* text, const char* key, std::size_t count,
                                    char* out) {
    return CombineLanes<DecryptLanes>(text, key, count, out);
}

inline std::size_t CopyWithoutSpaces(const char* in, std::size_t size, char* out) {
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

inline std::size_t GroupInFivesBulk(const char* letters, std::size_t count, char* out) {
#if HWY_TARGET == HWY_SCALAR // one lane at a time: the writer's own loop is as good
    (void)letters;
    (void)count;
    (void)out;
    return 0;
#else
    std::size_t i = 0;
    constexpr std::size_t kBytes = hn::MaxLanes(D());
    if constexpr (kBytes > 16) { // one shuffle of 4-byte lanes more per vector, 16 bytes fewer
        const D d;
        const hn::Repartition<std::uint32_t, D> d32;
        const auto& table = kWideGroupShuffle<kBytes>;
        std::array<V, 3> index;
        std::array<V, 3> spaces;
        std::array<decltype(hn::SetTableIndices(d32, table.dwords[0].data())), 3> dwords;
        for (std::size_t v = 0; v < 3; ++v) {
            index[v] = hn::LoadU(d, table.index[v].data());
            spaces[v] = hn::LoadU(d, table.spaces[v].data());
            dwords[v] = hn::SetTableIndices(d32, table.dwords[v].data());
        }
        constexpr std::size_t kLetters = kBytes * kBlock / 2;
        for (; i + kWideGroupShuffle<kBytes>.from[2] + kBytes <= count; i += kLetters) {
            for (std::size_t v = 0; v < 3; ++v) {
                const V from = hn::LoadU(d, AsBytes(letters) + i + table.from[v]);
                const V moved =
                    hn::BitCast(d, hn::TableLookupLanes(hn::BitCast(d32, from), dwords[v]));
                hn::StoreU(hn::Or(hn::TableLookupBytesOr0(moved, index[v]), spaces[v]), d,
                           AsBytes(out) + v * kBytes);
            }
            out += 3 * kBytes;
        }
    }
    const hn::Full128<std::uint8_t> d;
    std::array<hn::Vec<decltype(d)>, kPieces> index;
    std::array<hn::Vec<decltype(d)>, kPieces> spaces;
    for (std::size_t piece = 0; piece < kPieces; ++piece) {
        index[piece] = hn::LoadU(d, kGroupShuffle.index[piece].data());
        spaces[piece] = hn::LoadU(d, kGroupShuffle.spaces[piece].data());
    }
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

} // namespace HWY_NAMESPACE
} // namespace drenvik::fast
HWY_AFTER_NAMESPACE();

#endif
