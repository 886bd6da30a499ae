// What went wrong in a result worked by hand, as a teacher would put it: the fewest slips that
// turn the right result into the one written, a run of slips with one cause told as one, and a
// hint where a single wrong letter has exactly one likely cause. Data first, then the sentences
// the companion's check prints for it.
#pragma once

#include "drenvik/worksheet.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drenvik {

// A hand result as the check reads it: PrepareText's letters, and where in the text the
// characters stood that are no letters even then, so that the caller can name them.
struct HandLetters {
    std::string letters;
    std::vector<std::size_t> nonLetters;

    friend bool operator==(const HandLetters&, const HandLetters&) = default;
};
HandLetters PrepareHand(std::string_view handText);

enum class SlipKind {
    Wrong,          // a wrong letter in the right place
    LeftOut,        // a right letter with nothing written for it
    Extra,          // a letter written that the result does not have
    Swapped,        // two neighbours written the other way round
    KeyOutOfStep,   // a run worked with the key letter one or two positions away
    WrongDirection, // a run worked by adding the key in a decryption, or subtracting it
    PaddingLeftOut, // the result's padding letters, all of them, left out at the end
};

// The one cause that fits a single wrong letter, when there is exactly one.
enum class Hint {
    OneTooMany,     // the value written is one more
    OneTooFew,      // one less
    NextKey,        // the key letter of the next position
    PreviousKey,    // of the previous position
    WrongDirection, // added instead of subtracted, or the reverse
    Padding,        // the message letter there is the padding X
};

// Letters of the right result are counted from 0 in the order the result row reads; positions
// are the worksheet's. Both are given so that neither the caller nor the formatter maps them.
struct Slip {
    SlipKind kind;
    std::size_t first;        // the right letter it is about; Extra: the one it was written before,
                              // or the result's length when after the last
    std::size_t last;         // the last right letter it covers (Swapped: first + 1)
    std::size_t hand;         // the first hand letter it is about (LeftOut: the one after)
    std::size_t position;     // the worksheet position of first, or the sheet's size
    std::size_t lastPosition; // of last
    char wrote = 0;           // Wrong and Extra: the letter written
    int step = 0;             // KeyOutOfStep: 1 or 2 positions later, -1 or -2 earlier
    std::optional<Hint> hint{}; // Wrong only

    friend bool operator==(const Slip&, const Slip&) = default;
};

// Lines up to this many slips are explained however short; longer ones up to a tenth of their
// letters.
inline constexpr std::size_t kFewSlips = 8;

// The most slips that are still worth explaining one by one for a result of this many letters.
constexpr std::size_t SlipLimit(std::size_t letters) {
    return letters / 10 > kFewSlips ? letters / 10 : kFewSlips;
}

// The hand letters lined up with the sheet's result in the fewest slips: each wrong, left-out,
// extra letter and swapped pair one slip, each run of three or more slips with one cause one
// slip, and where two alignments are as short, the one with more wrong letters and fewer left out
// or extra. In order of the right letters; empty when the two agree. None when more slips than
// SlipLimit would be needed: then a letter-by-letter comparison says more than this would.
// Linear in the line for a few slips.
std::optional<std::vector<Slip>> FindSlips(const Worksheet& sheet, std::string_view hand);

// The slips a letter-by-letter comparison counts, as the check did before it lined letters up:
// each place where the two differ, and each letter one has past the other's end.
std::size_t CountLetterByLetter(std::string_view right, std::string_view hand);

// The hand letters as the slips say they were written, worked out from the sheet's result and the
// slips alone.
std::string ApplySlips(const Worksheet& sheet, const std::vector<Slip>& slips);

// Where a right letter stands as the result is printed: "group 2, letter 3" for a ciphertext in
// groups of five, "letter 8" for a plaintext.
std::string LetterPlace(bool grouped, std::size_t letter);

// The sum of one position as written on paper, its letter at the end: "T (20) + V (22) = 42 - 26 =
// 16 = P". The position must have a result.
std::string WrittenSum(bool encrypts, const WorkPosition& p);

// One slip as the check says it, without indent or line end: "group 2, letter 2: you left out F:
// T (20) + L (12) = 32 - 26 = 6 = F".
std::string DescribeSlip(const Worksheet& sheet, const Slip& slip);

} // namespace drenvik
