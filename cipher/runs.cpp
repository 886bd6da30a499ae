// Runs of slips with one cause: the key letter taken from a position away, or combined the other
// way. Each run found is one slip, however long.
#include "slips_internal.h"

namespace drenvik::slips {

const std::array<Cause, 5> kRunCauses{{{SlipKind::KeyOutOfStep, 1},
                                       {SlipKind::KeyOutOfStep, -1},
                                       {SlipKind::KeyOutOfStep, 2},
                                       {SlipKind::KeyOutOfStep, -2},
                                       {SlipKind::WrongDirection, 0}}};

Extent Extend(const Result& result, std::string_view hand, std::size_t i, std::size_t j,
              std::size_t k, Cause cause) {
    const std::string& right = result.Letters();
    Extent extent;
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
