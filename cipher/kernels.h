// The vector kernels of the fast path as the streaming in fast.cpp sees them: one table of
// functions, filled once per instruction set by targets.cpp, which also chooses the table this
// processor runs. Private to the core.
#pragma once

#include "drenvik/cipher.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace drenvik::fast {

using drenvik::kGroupSize;

// What a kernel may write past the end of its output: a vector, at the widest any target has.
inline constexpr std::size_t kVectorRoom = 256;

// Eight groups, each a space and five letters, from forty letters: output byte o is a space when
// o % 6 == 0 and otherwise letter o - o / 6 - 1. Each 16 bytes of output take their letters from
// a span of 16 letters, so each is one byte shuffle of the letters loaded at `from`, with
// `spaces` ORed in where the shuffle gives 0 (an index with the top bit set).
inline constexpr std::size_t kGroupedLetters = 8 * kGroupSize;     // 40
inline constexpr std::size_t kGroupedBytes = 8 * (kGroupSize + 1); // 48
inline constexpr std::size_t kPieces = kGroupedBytes / 16;
static_assert(kGroupedBytes % 16 == 0, "the groups are shuffled 16 bytes at a time");

struct Kernels {
    // The letters that `count` positions yield from the text and keystream bytes at the same
    // offsets, at `out` (room for count + kVectorRoom); returns how many.
    std::size_t (*encryptPositions)(const char* text, const char* key, std::size_t count,
                                    char* out);
    std::size_t (*decryptPositions)(const char* text, const char* key, std::size_t count,
                                    char* out);
    // The bytes of `in` that are no space, at `out` (room for `size`); returns how many.
    std::size_t (*copyWithoutSpaces)(const char* in, std::size_t size, char* out);
    // Runs of eight whole groups, each after its space, while 48 letters are left (it reads ahead
    // that far); writes exactly the groups it reports and returns how many letters they hold.
    std::size_t (*groupInFivesBulk)(const char* letters, std::size_t count, char* out);
};

// The kernels of the best instruction set this processor has, or of the one the tests forced.
const Kernels& ChosenKernels();

} // namespace drenvik::fast
