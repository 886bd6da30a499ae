// The hint for a single wrong letter: given only where exactly one cause fits, so that it is
// never a guess between two.
#include "slips_internal.h"

#include <utility>

namespace drenvik::slips {
namespace {

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// The letter a digit is taken for at a glance.
char LooksLike(char digit) {
    constexpr std::string_view kDigits = "012568";
    constexpr std::string_view kLetters = "OIZSGB";
    const std::size_t at = kDigits.find(digit);
    return at == std::string_view::npos ? '\0' : kLetters[at];
}

// The hint for a character that is no letter, written where a letter goes.
std::optional<Hint> NonLetterHint(char right, char wrote) {
    const std::array<std::pair<Hint, bool>, 3> fits{{
        {Hint::ZeroForZ, right == 'Z' && (wrote == '@' || wrote == '0')},
        {Hint::Value, IsDigit(wrote) && wrote - '0' == Value(right)},
        {Hint::LooksLike, IsDigit(wrote) && LooksLike(wrote) == right},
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

} // namespace

std::optional<Hint> HintFor(const Worksheet& sheet, const Result& result, std::size_t position,
                            char right, char wrote) {
    constexpr Cause kNextKey{SlipKind::KeyOutOfStep, 1};
    constexpr Cause kPreviousKey{SlipKind::KeyOutOfStep, -1};
    constexpr Cause kOtherWay{SlipKind::WrongDirection, 0};
    const int r = Value(right);
    const int w = Value(wrote);
    if (w == 0) {
        return NonLetterHint(right, wrote);
    }
    const std::array<std::pair<Hint, bool>, 5> fits{{
        {Hint::OneTooMany, w == r % 26 + 1},
        {Hint::OneTooFew, w % 26 + 1 == r},
        {Hint::NextKey, result.Predicted(position, kNextKey) == wrote},
        {Hint::PreviousKey, result.Predicted(position, kPreviousKey) == wrote},
        {Hint::WrongDirection, result.Predicted(position, kOtherWay) == wrote},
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
    // The padding X is a cause only where nothing else explains the letter.
    if (!hint && sheet.Encrypts() && position >= sheet.PaddingFrom()) {
        hint = Hint::Padding;
    }
    return hint;
}

std::optional<int> NumberFor(char right, std::string_view digits) {
    if (digits.size() < 2 || !IsDigit(digits[0]) || !IsDigit(digits[1]) || digits[0] == '0') {
        return std::nullopt;
    }
    const int number = (digits[0] - '0') * 10 + (digits[1] - '0');
    const int value = Value(right);
    if (number == value || number == value + 26) {
        return number;
    }
    return std::nullopt;
}

} // namespace drenvik::slips
