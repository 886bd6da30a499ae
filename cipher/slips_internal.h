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

// A cause that may explain a run of slips: the key letter taken `step` positions away, or, with
// step 0, the key combined the other way.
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
        const auto from = static_cast<std::ptrdiff_t>(k) + cause.step;
        if (from < 0 || static_cast<std::size_t>(from) >= key_.size()) {
            return std::nullopt;
        }
        const int a = Value(text_[k]);
        const int b = Value(key_[static_cast<std::size_t>(from)]);
        if (b == 0) {
            return std::nullopt;
        }
        const bool add = (cause.kind == SlipKind::WrongDirection) != encrypts_;
        return Combined(add, a, b);
    }

private:
    std::string_view text_;
    std::string_view key_;
    bool encrypts_;
    std::string letters_;
    std::vector<std::size_t> skipped_;
};

// runs.cpp: the causes a run may have, in the order the alignment tries them, and how far a run
// with one of them goes.
extern const std::array<Cause, 5> kRunCauses;
inline constexpr std::size_t kRunSlips = 3;

// How far a run with one cause goes from right letter i and hand letter j, and how many of the
// letters in it are slips.
struct Extent {
    std::size_t length = 0;
    std::size_t slips = 0;
};
// k is the position of right letter i.
Extent Extend(const Result& result, std::string_view hand, std::size_t i, std::size_t j,
              std::size_t k, Cause cause);
// The slip a run found by the alignment is: its cause, and the last letter it gets wrong.
Slip RunSlip(const Result& result, std::string_view hand, std::size_t i, std::size_t j,
             Cause cause);
// The hand letters of a run, as ApplySlips writes them.
void AppendRun(const Result& result, const Slip& slip, std::string& wrote);

// hints.cpp: the one cause that fits a single wrong letter, if exactly one does.
std::optional<Hint> HintFor(const Worksheet& sheet, const Result& result, std::size_t position,
                            char right, char wrote);

// align.cpp: the hand letters lined up with the right ones in the fewest slips, or none when more
// than `limit` would be needed.
std::optional<std::vector<Slip>> Align(const Worksheet& sheet, const Result& result,
                                       std::string_view hand, std::size_t limit);

} // namespace drenvik::slips
