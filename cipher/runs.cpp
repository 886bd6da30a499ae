// Runs of slips with one cause: the key letter taken from positions away, combined the other way,
// every letter one off, or the keystream padded with X. Each run found is one slip, however long.
#include "slips_internal.h"

#include <cstdlib>

namespace drenvik::slips {
namespace {

// The causes other than a key out of step, in the order they are preferred where two runs reach
// as far.
constexpr std::array<Cause, 4> kFixedCauses{{{SlipKind::WrongDirection, 0},
                                             {SlipKind::OneOff, 1},
                                             {SlipKind::OneOff, -1},
                                             {SlipKind::KeyPaddedWithX, 0}}};

} // namespace

std::size_t RunSlips(Cause cause) {
    switch (cause.kind) {
    case SlipKind::KeyOutOfStep:
        return std::abs(cause.step) <= 2 ? 3 : 4;
    case SlipKind::KeyPaddedWithX:
        return 2;
    case SlipKind::WrongDirection:
    case SlipKind::OneOff:
    case SlipKind::Wrong:
    case SlipKind::Number:
    case SlipKind::LeftOut:
    case SlipKind::Extra:
    case SlipKind::Swapped:
    case SlipKind::PaddingLeftOut:
    case SlipKind::KeyNotPadded:
        break;
    }
    return 3;
}

Extent Extend(const Result& result, std::string_view hand, std::size_t i, std::size_t j,
              std::size_t k, Cause cause) {
    const std::string& right = result.Letters();
    Extent extent;
    if (cause.kind == SlipKind::OneOff) {
        // Each letter is its right one moved by one: no sum to work again, as a whole line one off
        // is common.
        const int shift = cause.step > 0 ? 1 : 25;
        while (i + extent.length < right.size() && j + extent.length < hand.size() &&
               hand[j + extent.length] ==
                   static_cast<char>('A' + (right[i + extent.length] - 'A' + shift) % 26)) {
            ++extent.length;
        }
        extent.slips = extent.length;
        return extent;
    }
    while (i + extent.length < right.size() && j + extent.length < hand.size()) {
        const char wrote = hand[j + extent.length];
        if (result.Predicted(k, cause) != wrote) {
            break;
        }
        if (wrote != right[i + extent.length]) {
            ++extent.slips;
        }
        ++extent.length;
        k = result.NextPosition(k);
    }
    return extent;
}

std::optional<Run> LongestRun(const Result& result, std::string_view hand, std::size_t i,
                              std::size_t j, std::size_t k) {
    std::optional<Run> best;
    const auto consider = [&](Cause cause) {
        const Extent run = Extend(result, hand, i, j, k, cause);
        if (run.slips >= RunSlips(cause) && (!best || run.length > best->length)) {
            best = Run{cause, run.length};
        }
    };
    // Only the key letters that give the letter written can start a run out of step, nearest
    // first.
    const int wanted = result.KeyValueFor(k, hand[j]);
    const std::string_view key = result.Key();
    for (int places = 1; wanted != 0 && places <= static_cast<int>(kStepReach); ++places) {
        for (const int step : {places, -places}) {
            const auto from = static_cast<std::ptrdiff_t>(k) + step;
            if (from >= 0 && static_cast<std::size_t>(from) < key.size() &&
                Value(key[static_cast<std::size_t>(from)]) == wanted) {
                consider({SlipKind::KeyOutOfStep, step});
            }
        }
    }
    for (const Cause cause : kFixedCauses) {
        // The keystream's padding with X is a run from where that padding begins.
        if (cause.kind != SlipKind::KeyPaddedWithX ||
            i == result.FirstLetterFrom(result.KeyPaddingFrom())) {
            consider(cause);
        }
    }
    return best;
}

Slip RunSlip(const Result& result, std::string_view hand, std::size_t i, std::size_t j,
             Cause cause) {
    const std::string& right = result.Letters();
    const std::size_t position = result.Position(i);
    const Extent run = Extend(result, hand, i, j, position, cause);
    // The letters at the end of the run that come out right either way are not part of it.
    std::size_t last = i;
    for (std::size_t k = i; k < i + run.length; ++k) {
        if (hand[j + k - i] != right[k]) {
            last = k;
        }
    }
    Slip slip{cause.kind, i, last, j, position, result.Position(last)};
    slip.step = cause.step;
    return slip;
}

void AppendRun(const Result& result, const Slip& slip, std::string& wrote) {
    const Cause cause{slip.kind, slip.step};
    for (std::size_t k = slip.position, i = slip.first; i <= slip.last;
         k = result.NextPosition(k), ++i) {
        wrote += *result.Predicted(k, cause);
    }
}

} // namespace drenvik::slips
