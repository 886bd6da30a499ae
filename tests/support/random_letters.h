// Random letters for the tests that try many texts: the same seed gives the same text.
#pragma once

#include <cstddef>
#include <random>
#include <string>

namespace drenvik::tests {

enum class LetterCase { Capitals, Mixed };

// `length` letters A..Z; Mixed makes each one a capital or small letter at random too.
inline std::string RandomLetters(std::mt19937& rng, std::size_t length,
                                 LetterCase letterCase = LetterCase::Capitals) {
    std::uniform_int_distribution<int> letter(0, 25);
    std::bernoulli_distribution small(0.5);
    std::string text(length, 'A');
    for (char& ch : text) {
        const char first = letterCase == LetterCase::Mixed && small(rng) ? 'a' : 'A';
        ch = static_cast<char>(first + letter(rng));
    }
    return text;
}

} // namespace drenvik::tests
