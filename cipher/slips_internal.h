// What the slips' units share: letter values by table, the causes a run of slips may have, and
// the sheet's result row as the alignment, the runs and the hints read it.
#pragma once

#include "drenvik/cipher.h"
#include "drenvik/slips.h"
#include "drenvik/worksheet.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drenvik::slips {

inline constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// LetterValue for every byte, 0 for none: the alignment asks for values millions of times.
inline constexpr std::array<std::uint8_t, 256> kValues = [] {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        table[b] = static_cast<std::uint8_t>(LetterValue(static_cast<char>(b)).value_or(0));
    }
    return table;
}();

inline int Value(char ch) {
    return kValues[static_cast<unsigned char>(ch)];
}

// The result letter of two values, added or subtracted, through the named steps.
char Combined(bool add, int a, int b);

// A cause that may explain a run of slips: KeyOutOfStep, WrongDirection, OneOff or
// KeyPaddedWithX, with the slip's step.
struct Cause {
    SlipKind kind;
    int step;
};

// The sheet's result row with what the alignment asks of it: its letters in one string, and the
// worksheet position of each, kept as the few positions that have no result letter.
class Result {
public:
    explicit Result(const Worksheet& sheet);

    [[nodiscard]] const std::string& Letters() const { return letters_; }
    [[nodiscard]] bool Encrypts() const { return encrypts_; }
    [[nodiscard]] std::string_view Key() const { return key_; }
    [[nodiscard]] std::size_t KeyPaddingFrom() const { return keyPaddingFrom_; }
    // The first right letter at or after a position, or the number of letters.
    [[nodiscard]] std::size_t FirstLetterFrom(std::size_t position) const;
    // The value the key letter at position k must have for the text there to give `wrote`.
    [[nodiscard]] int KeyValueFor(std::size_t k, char wrote) const {
        const int a = Value(text_[k]);
        const int w = Value(wrote);
        if (a == 0 || w == 0) {
            return 0;
        }
        return encrypts_                ? (w - a + 26) % 26 == 0 ? 26 : (w - a + 26) % 26
               : (a - w + 26) % 26 == 0 ? 26
                                        : (a - w + 26) % 26;
    }

    // The worksheet position of right letter i, or the sheet's size past the last.
    [[nodiscard]] std::size_t Position(std::size_t i) const;
    // The next position after k that has a result letter.
    [[nodiscard]] std::size_t NextPosition(std::size_t k) const {
        do {
            ++k;
        } while (k < text_.size() &&
                 (Value(text_[k]) == 0 || k >= key_.size() || Value(key_[k]) == 0));
        return k;
    }
    // The letter position k would have if worked with this cause; none where the key has no
    // letter there.
    [[nodiscard]] std::optional<char> Predicted(std::size_t k, Cause cause) const {
        const int a = Value(text_[k]);
        if (cause.kind == SlipKind::KeyPaddedWithX) {
            return k >= keyPaddingFrom_ ? std::optional(Combined(encrypts_, a, kX)) : std::nullopt;
        }
        const int step = cause.kind == SlipKind::KeyOutOfStep ? cause.step : 0;
        const auto from = static_cast<std::ptrdiff_t>(k) + step;
        if (from < 0 || static_cast<std::size_t>(from) >= key_.size()) {
            return std::nullopt;
        }
        const int b = Value(key_[static_cast<std::size_t>(from)]);
        if (b == 0) {
            return std::nullopt;
        }
        if (cause.kind == SlipKind::OneOff) {
            const int c = Value(Combined(encrypts_, a, b));
            return *ValueLetter((c + cause.step + 25) % 26 + 1);
        }
        const bool add = (cause.kind == SlipKind::WrongDirection) != encrypts_;
        return Combined(add, a, b);
    }

private:
    static constexpr int kX = 24;

    std::string_view text_;
    std::string_view key_;
    bool encrypts_;
    std::size_t keyPaddingFrom_;
    std::string letters_;
    std::vector<std::size_t> skipped_;
};

// runs.cpp: the causes a run may have, and how far a run with one of them goes.

// The fewest slips a run with this cause must hold to be told as one: more for a key far out of
// step, where three letters agree with some key letter now and then by chance.
std::size_t RunSlips(Cause cause);

// How far a run with one cause goes from right letter i and hand letter j, and how many of the
// letters in it are slips.
struct Extent {
    std::size_t length = 0;
    std::size_t slips = 0;
};
// k is the position of right letter i.
Extent Extend(const Result& result, std::string_view hand, std::size_t i, std::size_t j,
              std::size_t k, Cause cause);
// The longest run with one cause from right letter i (at position k) and hand letter j that holds
// enough slips, if any: tried with every cause and every step out of the key up to kStepReach.
struct Run {
    Cause cause;
    std::size_t length;
};
std::optional<Run> LongestRun(const Result& result, std::string_view hand, std::size_t i,
                              std::size_t j, std::size_t k);
// The slip a run found by the alignment is: its cause, and the last letter it gets wrong.
Slip RunSlip(const Result& result, std::string_view hand, std::size_t i, std::size_t j,
             Cause cause);
// The hand letters of a run, as ApplySlips writes them.
void AppendRun(const Result& result, const Slip& slip, std::string& wrote);

// hints.cpp: the one cause that fits a single wrong letter, if exactly one does; and the number
// two digits make where they stand for a letter's value, or its sum before 26 is taken off.
std::optional<Hint> HintFor(const Worksheet& sheet, const Result& result, std::size_t position,
                            char right, char wrote);
std::optional<int> NumberFor(char right, std::string_view digits);

// align.cpp: the hand letters lined up with the right ones in the fewest slips, or none when more
// than `limit` would be needed.
std::optional<std::vector<Slip>> Align(const Worksheet& sheet, const Result& result,
                                       std::string_view hand, std::size_t limit);

} // namespace drenvik::slips
