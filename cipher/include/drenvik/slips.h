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

// A hand result as the check reads it, from its UTF-8: one byte in `letters` for each character
// that takes a place, upper-cased (a character that is no letter stands where it was written, as
// its Text byte, and is a slip there), and the characters that only separate groups (tabs, "-",
// ".", ",", "/", "|", "_", the spaces other than " "), which take none.
struct HandCharacter {
    std::size_t at;    // its place in letters
    std::string bytes; // as written
    friend bool operator==(const HandCharacter&, const HandCharacter&) = default;
};
struct HandLetters {
    std::string letters;
    std::vector<HandCharacter> nonLetters; // by place
    std::string separators;                // their bytes, in order

    friend bool operator==(const HandLetters&, const HandLetters&) = default;
};
HandLetters PrepareHand(std::string_view handUtf8);

enum class SlipKind {
    Wrong,          // a wrong letter in the right place, or a character that is no letter
    Number,         // a letter's value, or its sum before 26 is taken off, written as a number
    LeftOut,        // right letters with nothing written for them, first to last
    Extra,          // letters written that the result does not have, all in one place
    Swapped,        // two neighbours written the other way round
    KeyOutOfStep,   // a run worked with the key letter `step` positions away
    WrongDirection, // a run worked by adding the key in a decryption, or subtracting it
    OneOff,         // a run of letters each one too many (step 1) or one too few (step -1)
    PaddingLeftOut, // the result's padding letters, all of them, left out at the end
    KeyNotPadded,   // the letters whose key letter is the keystream's own padding, left out
    KeyPaddedWithX, // those letters worked with the keystream padded with X
};

// The one cause that fits a single wrong letter, when there is exactly one.
enum class Hint {
    OneTooMany,     // the value written is one more
    OneTooFew,      // one less
    NextKey,        // the key letter of the next position
    PreviousKey,    // of the previous position
    WrongDirection, // added instead of subtracted, or the reverse
    Padding,        // the message letter there is the padding X, and nothing else fits
    ZeroForZ,       // "@" or "0" for Z: 0 written for 26
    Value,          // a letter's value written as a number
    ValueOver26,    // its sum before 26 is taken off
    LooksLike,      // a digit that looks like the letter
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
    char wrote = 0;           // Wrong: the letter written
    int step = 0;             // KeyOutOfStep: positions later (more than 0) or earlier; OneOff: 1
                              // or -1; Number: the number
    std::optional<Hint> hint{}; // Wrong and Number only
    std::string letters{};      // Extra: the letters written too many

    friend bool operator==(const Slip&, const Slip&) = default;
};

// How far out of step a key is looked for, each way: the check is given this much keystream past
// the line's own positions, so that a run out of step goes on to the line's end.
inline constexpr std::size_t kStepReach = 30;

// Lines up to this many slips are explained however short; longer ones up to a tenth of their
// letters.
inline constexpr std::size_t kFewSlips = 8;

// The most slips that are still worth explaining one by one for a result of this many letters.
constexpr std::size_t SlipLimit(std::size_t letters) {
    return letters / 10 > kFewSlips ? letters / 10 : kFewSlips;
}

// The longest run of letters left out or too many in one place that costs the search one slip.
inline constexpr std::size_t kRunReach = 32;

// The hand letters lined up with the sheet's result in the fewest slips: each wrong letter,
// swapped pair and number one slip; letters left out or too many in one place one slip where
// letters that agree stand on both sides and there are at most kRunReach of them (a longer run
// costs a slip for each letter past it, and is told as one), letters written twice one, a line
// stopped short or run on past its end one; each run of three or more slips with one cause one
// slip (four when the key is more than two places out of step). Where two alignments are as
// short, the one with more wrong letters and fewer runs left out or too many. In order of the
// right letters; empty when the two agree. None when more slips than SlipLimit would be needed:
// then a letter-by-letter comparison says more than this would. Linear in the line for a few
// slips.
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
// T (20) + L (12) = 32 - 26 = 6 = F". The hand, when given, names its characters that are no
// letters as they were written.
std::string DescribeSlip(const Worksheet& sheet, const Slip& slip, const HandLetters& hand = {});
// The same in the pieces a report may wrap between (never inside a sum), each with the space
// before it left out.
std::vector<std::string> DescribeSlipParts(const Worksheet& sheet, const Slip& slip,
                                           const HandLetters& hand = {});

} // namespace drenvik
