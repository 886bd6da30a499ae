// The slips in words a student can act on: where each stands, and the sums that put it right.
#include "drenvik/cipher.h"
#include "drenvik/slips.h"

namespace drenvik {
namespace {

std::string GroupPart(std::size_t letter) {
    return "group " + std::to_string(letter / kGroupSize + 1);
}

// Two letters in a row, or a stretch: "group 2, letters 3 and 4", "letters 1 to 9", "group 2,
// letter 1 to group 4, letter 5".
std::string Stretch(bool grouped, std::size_t first, std::size_t last, std::string_view joint) {
    if (first == last) {
        return LetterPlace(grouped, first);
    }
    std::string text;
    std::size_t from = first + 1;
    std::size_t to = last + 1;
    if (grouped) {
        if (first / kGroupSize != last / kGroupSize) {
            return LetterPlace(grouped, first)
                .append(" ")
                .append(joint)
                .append(" ")
                .append(LetterPlace(grouped, last));
        }
        text = GroupPart(first).append(", ");
        from = first % kGroupSize + 1;
        to = last % kGroupSize + 1;
    }
    return text.append("letters ")
        .append(std::to_string(from))
        .append(" ")
        .append(joint)
        .append(" ")
        .append(std::to_string(to));
}

std::string Term(char letter, int value) {
    return std::string(1, letter) + " (" + std::to_string(value) + ")";
}

// The sum up to its value, without the letter: "T (20) + V (22) = 42 - 26 = 16". The step back
// into 1..26 is read off the result, not worked out again.
std::string SumToValue(bool encrypts, const WorkPosition& p) {
    const int a = *p.textValue;
    const int b = *p.keyValue;
    const int c = *p.resultValue;
    std::string sum = Term(p.text, a);
    if (encrypts) {
        sum += " + " + Term(*p.key, b) + " = " + std::to_string(a + b);
        if (a + b != c) {
            sum += " - " + std::to_string(a + b - c) + " = " + std::to_string(c);
        }
    } else {
        sum += " - " + Term(*p.key, b);
        if (a - b != c) {
            sum += " + " + std::to_string(c - (a - b));
        }
        sum += " = " + std::to_string(c);
    }
    return sum;
}

std::string HintText(const Worksheet& sheet, const Slip& slip) {
    switch (*slip.hint) {
    case Hint::OneTooMany:
        return "one too many";
    case Hint::OneTooFew:
        return "one too few";
    case Hint::NextKey:
        return "with the key letter of the next position, " +
               std::string(1, *sheet.At(slip.position + 1).key);
    case Hint::PreviousKey:
        return "with the key letter of the previous position, " +
               std::string(1, *sheet.At(slip.position - 1).key);
    case Hint::WrongDirection:
        return sheet.Encrypts() ? "subtracted instead of added" : "added instead of subtracted";
    case Hint::Padding:
        return "a padding X";
    }
    return {};
}

std::string StepText(int step) {
    const int places = step < 0 ? -step : step;
    std::string text = "you used the key ";
    text += places == 1 ? "one letter " : "two letters ";
    text += step > 0 ? "late" : "early";
    text += " (each sum took the key letter ";
    switch (step) {
    case 1:
        return text + "of the next position)";
    case -1:
        return text + "of the previous position)";
    case 2:
        return text + "two positions on)";
    default:
        return text + "two positions back)";
    }
}

} // namespace

std::string LetterPlace(bool grouped, std::size_t letter) {
    if (grouped) {
        return GroupPart(letter) + ", letter " + std::to_string(letter % kGroupSize + 1);
    }
    return "letter " + std::to_string(letter + 1);
}

std::string WrittenSum(bool encrypts, const WorkPosition& p) {
    return SumToValue(encrypts, p) + " = " + std::string(1, *p.result);
}

std::string DescribeSlip(const Worksheet& sheet, const Slip& slip) {
    const bool grouped = sheet.Encrypts();
    const auto letter = [](char ch) { return std::string(1, ch); };
    switch (slip.kind) {
    case SlipKind::Wrong: {
        const WorkPosition p = sheet.At(slip.position);
        std::string text = LetterPlace(grouped, slip.first) + ": you wrote " + letter(slip.wrote) +
                           ", it is " + letter(*p.result) + ": " + WrittenSum(grouped, p);
        if (slip.hint) {
            text += " (" + HintText(sheet, slip) + ")";
        }
        return text;
    }
    case SlipKind::LeftOut: {
        const WorkPosition p = sheet.At(slip.position);
        return LetterPlace(grouped, slip.first) + ": you left out " + letter(*p.result) + ": " +
               WrittenSum(grouped, p);
    }
    case SlipKind::Extra:
        return (slip.first == 0 ? "before " + LetterPlace(grouped, 0)
                                : "after " + LetterPlace(grouped, slip.first - 1)) +
               ": you wrote " + letter(slip.wrote) + " too many";
    case SlipKind::Swapped: {
        const char a = *sheet.At(slip.position).result;
        const char b = *sheet.At(slip.lastPosition).result;
        return Stretch(grouped, slip.first, slip.last, "and") + ": you swapped them, you wrote " +
               letter(b) + letter(a) + ", it is " + letter(a) + letter(b);
    }
    case SlipKind::KeyOutOfStep:
        return Stretch(grouped, slip.first, slip.last, "to") + ": " + StepText(slip.step);
    case SlipKind::WrongDirection:
        return Stretch(grouped, slip.first, slip.last, "to") +
               (grouped ? ": you subtracted the key letter instead of adding it"
                        : ": you added the key letter instead of subtracting it");
    case SlipKind::PaddingLeftOut: {
        std::string text =
            Stretch(grouped, slip.first, slip.last, "to") + ": you left out the padding: ";
        for (std::size_t k = slip.position; k <= slip.lastPosition; ++k) {
            const WorkPosition p = sheet.At(k);
            if (!p.result) {
                continue;
            }
            if (k != slip.position) {
                text += ", ";
            }
            text += letter(*p.result) + " = " + SumToValue(grouped, p);
        }
        return text;
    }
    }
    return {};
}

} // namespace drenvik
