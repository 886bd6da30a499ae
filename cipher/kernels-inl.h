// The vector kernels, written once with Highway's operations and compiled once per instruction
// set: targets.cpp includes this file again for each (hence the toggled guard below, Highway's
// own idiom), and each inclusion lands in that set's namespace.
//
// Each step of the named functions, and the kernel that does it here:
//   PrepareText, capitals:      Values (the case bit cleared) inside EncryptLanes/DecryptLanes
//   PrepareText, spaces out:    CopyWithoutSpaces, for a window of text that has any
//   PadMessage, PadKeystream:   no kernel; fast.cpp gathers the few padding positions
//   LetterValue of both texts:  Values, then AreLetterValues (1..26, or no letter)
//   CombineEncrypt/Decrypt:     EncryptLanes/DecryptLanes, compares and subtractions per lane
//   ValueLetter:                + 64 in the same lanes; 0 marks a position that yields nothing
//   dropping empty positions:   CombineLanes, through KeepLanes (a compress)
//   GroupInFives:               GroupInFivesBulk, one byte shuffle per 16 bytes of output, for
//                               runs of eight whole groups; fast.cpp writes the groups at the ends
#ifndef DRENVIK_KERNEL_TABLES
#define DRENVIK_KERNEL_TABLES

#include "kernels.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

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

// Every letter, either case, lands on its value 1..26 (the case bit cleared, then - 64); every
// other byte lands outside 1..26.
inline V Values(D d, V bytes) {
    return hn::Sub(hn::And(bytes, hn::Set(d, 0xDF)), hn::Set(d, 64));
}

inline hn::Mask<D> AreLetterValues(D d, V values) {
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

// Every lane is kept at first, and only if one came out empty are the letters then moved
// together.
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

} // namespace HWY_NAMESPACE
} // namespace drenvik::fast
HWY_AFTER_NAMESPACE();

#endif
