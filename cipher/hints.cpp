// The hint for a single wrong letter: given only where exactly one cause fits, so that it is
// never a guess between two.
#include "slips_internal.h"

#include <utility>

namespace drenvik::slips {

std::optional<Hint> HintFor(const Worksheet& sheet, const Result& result, std::size_t position,
                            char right, char wrote) {
    constexpr Cause kNextKey{SlipKind::KeyOutOfStep, 1};
    constexpr Cause kPreviousKey{SlipKind::KeyOutOfStep, -1};
    constexpr Cause kOtherWay{SlipKind::WrongDirection, 0};
    const int r = Value(right);
    const int w = Value(wrote);
    const std::array<std::pair<Hint, bool>, 6> fits{{
        {Hint::OneTooMany, w == r % 26 + 1},
        {Hint::OneTooFew, w % 26 + 1 == r},
        {Hint::NextKey, result.Predicted(position, kNextKey) == wrote},
        {Hint::PreviousKey, result.Predicted(position, kPreviousKey) == wrote},
        {Hint::WrongDirection, result.Predicted(position, kOtherWay) == wrote},
        {Hint::Padding, sheet.Encrypts() && position >= sheet.PaddingFrom()},
    }};
    std::optional<Hint> hint;
    for (const auto& [which, fit] : fits) {
        if (fit) {
            if (hint) {
                return std::nullopt;
            }
            hint = which;
        }
    }
    return hint;
}

} // namespace drenvik::slips
