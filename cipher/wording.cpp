// The slips in words a student can act on: where each stands, and the sums that put it right.
#include "drenvik/cipher.h"
#include "drenvik/quoted.h"
#include "drenvik/slips.h"

#include <algorithm>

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
    if (last == first + 1) {
        joint = "and";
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

// How many sums a run left out lists before it only counts the rest.
constexpr std::size_t kSumsListed = 10;

std::string Letter(char ch) {
    return std::string(1, ch);
}

std::string Places(int places, std::string_view one, std::string_view two, std::string_view many) {
    if (places == 1) {
        return std::string(one);
    }
    return places == 2 ? std::string(two) : std::to_string(places) + std::string(many);
}

std::string HintText(const Worksheet& sheet, const Slip& slip) {
    switch (*slip.hint) {
    case Hint::OneTooMany:
        return "one too many";
    case Hint::OneTooFew:
        return "one too few";
    case Hint::NextKey:
        return "with the key letter of the next position, " +
               Letter(*sheet.At(slip.position + 1).key);
    case Hint::PreviousKey:
        return "with the key letter of the previous position, " +
               Letter(*sheet.At(slip.position - 1).key);
    case Hint::WrongDirection:
        return sheet.Encrypts() ? "subtracted instead of added" : "added instead of subtracted";
    case Hint::Padding:
        return "a padding X";
    case Hint::ZeroForZ:
        return "Z is 26, not 0";
    case Hint::Value:
        return "its value, not its letter";
    case Hint::ValueOver26:
        return "take 26 off: " + std::to_string(slip.step) +
               " - 26 = " + std::to_string(slip.step - 26);
    case Hint::LooksLike:
        return "the digit " + Letter(slip.wrote) + " for the letter " +
               Letter(*sheet.At(slip.position).result);
    }
    return {};
}

// A key letter used at a later position than its own is late: step -1 took the previous one. In
// two pieces, the cause and the sums it changed.
std::vector<std::string> StepText(int step) {
    const int places = step < 0 ? -step : step;
    std::string cause =
        "you used the key " + Places(places, "one letter", "two letters", " letters");
    cause += step > 0 ? " early" : " late";
    std::string sums = "(each sum took the key letter ";
    if (step > 0) {
        sums += Places(places, "of the next position)", "two positions on)", " positions on)");
    } else {
        sums +=
            Places(places, "of the previous position)", "two positions back)", " positions back)");
    }
    return {cause, sums};
}

// What the hand wrote at one of its places, as it was written: a letter as it is, anything else
// quoted.
std::string Written(const HandLetters& hand, std::size_t at, char text) {
    const auto found =
        std::lower_bound(hand.nonLetters.begin(), hand.nonLetters.end(), at,
                         [](const HandCharacter& c, std::size_t place) { return c.at < place; });
    if (found != hand.nonLetters.end() && found->at == at) {
        return Quoted(found->bytes);
    }
    return LetterValue(text) ? Letter(text) : Quoted(std::string_view(&text, 1));
}

// The letters written too many, as written: in groups of five when all are letters, each piece
// one that a report may wrap after.
std::vector<std::string> WrittenRun(const HandLetters& hand, const Slip& slip) {
    bool letters = true;
    for (const char ch : slip.letters) {
        letters = letters && LetterValue(ch).has_value();
    }
    std::vector<std::string> pieces;
    for (std::size_t k = 0; k < slip.letters.size(); ++k) {
        if (letters) {
            if (k % kGroupSize == 0) {
                pieces.emplace_back();
            }
            pieces.back() += slip.letters[k];
        } else {
            pieces.push_back(Written(hand, slip.hand + k, slip.letters[k]));
        }
    }
    return pieces;
}

// The right letters first..last (positions) as a slip names them: themselves when few, else how
// many.
std::string LettersOrCount(const Worksheet& sheet, std::size_t first, std::size_t last) {
    std::string letters;
    for (std::size_t k = first; k <= last; ++k) {
        if (const std::optional<char> letter = sheet.At(k).result) {
            letters += *letter;
        }
    }
    return letters.size() <= kSumsListed ? letters : std::to_string(letters.size()) + " letters";
}

// The sums of the right letters first..last (positions first to last) in a list a report may wrap:
// "B = X (24) + D (4) = 28 - 26 = 2," and so on, at most kSumsListed of them.
void AppendSums(const Worksheet& sheet, std::size_t first, std::size_t last,
                std::vector<std::string>& parts) {
    std::size_t listed = 0;
    std::size_t letters = 0;
    for (std::size_t k = first; k <= last; ++k) {
        const WorkPosition p = sheet.At(k);
        if (!p.result) {
            continue;
        }
        ++letters;
        if (listed < kSumsListed) {
            if (listed > 0) {
                parts.back() += ",";
            }
            parts.push_back(Letter(*p.result) + " = " + SumToValue(sheet.Encrypts(), p));
            ++listed;
        }
    }
    if (letters > listed) {
        parts.back() += ",";
        parts.push_back("and " + std::to_string(letters - listed) + " more");
    }
}

// Whether the letter at a position is the result's last: a pass over the sheet's result row would
// cost a long line's length for every slip.
bool LastLetter(const Worksheet& sheet, std::size_t position) {
    for (std::size_t k = position + 1; k < sheet.Size(); ++k) {
        if (sheet.At(k).result) {
            return false;
        }
    }
    return true;
}

// The `count` right letters before a position (or before the end, at the sheet's size).
std::string LettersBefore(const Worksheet& sheet, std::size_t position, std::size_t count) {
    std::string letters;
    for (std::size_t k = position; k > 0 && letters.size() < count; --k) {
        if (const std::optional<char> letter = sheet.At(k - 1).result) {
            letters.insert(letters.begin(), *letter);
        }
    }
    return letters;
}

// "group 3", "groups 3 and 4", "groups 3 to 5": where a slip covers whole groups.
std::string Groups(std::size_t first, std::size_t last) {
    const std::size_t from = first / kGroupSize + 1;
    const std::size_t to = last / kGroupSize + 1;
    if (from == to) {
        return "group " + std::to_string(from);
    }
    return "groups " + std::to_string(from) + (to == from + 1 ? " and " : " to ") +
           std::to_string(to);
}

// The keystream as the student had it before its padding, in pieces: its letters when few enough
// to read, and what pads it.
void AppendKeystream(const Worksheet& sheet, std::vector<std::string>& parts) {
    const std::size_t length = sheet.KeyPaddingFrom();
    parts.push_back("the keystream has " + std::to_string(length) +
                    (length == 1 ? " character," : " characters,"));
    constexpr std::size_t kShown = 30;
    if (length <= kShown) {
        parts.push_back(std::string(sheet.Key().substr(0, length)) + ",");
    }
    const std::string_view padding = sheet.Key().substr(length);
    parts.push_back("and is padded to " + std::to_string(sheet.Key().size()));
    parts.push_back(std::string("with its own first ") +
                    (padding.size() == 1 ? "one, " : "ones, ") + std::string(padding));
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

std::vector<std::string> DescribeSlipParts(const Worksheet& sheet, const Slip& slip,
                                           const HandLetters& hand) {
    const bool grouped = sheet.Encrypts();
    const auto stretch = [&](std::string_view joint) {
        return Stretch(grouped, slip.first, slip.last, joint);
    };
    std::vector<std::string> parts;
    switch (slip.kind) {
    case SlipKind::Wrong:
    case SlipKind::Number: {
        const WorkPosition p = sheet.At(slip.position);
        const bool letter = LetterValue(slip.wrote).has_value();
        const std::string wrote =
            slip.kind == SlipKind::Number ? slip.letters : Written(hand, slip.hand, slip.wrote);
        parts.push_back(LetterPlace(grouped, slip.first) + ": you wrote " + wrote +
                        (letter || slip.kind == SlipKind::Number ? "" : ", which is no letter") +
                        ", it is " + Letter(*p.result) + ":");
        // The hint stays beside the sum it is about.
        parts.push_back(WrittenSum(grouped, p));
        if (slip.hint) {
            parts.back() += " (" + HintText(sheet, slip) + ")";
        }
        break;
    }
    case SlipKind::LeftOut: {
        if (slip.first == slip.last) {
            const WorkPosition p = sheet.At(slip.position);
            parts.push_back(LetterPlace(grouped, slip.first) + ": you left out " +
                            Letter(*p.result) + ":");
            parts.push_back(WrittenSum(grouped, p));
            break;
        }
        const std::string right = LettersOrCount(sheet, slip.position, slip.lastPosition);
        if (LastLetter(sheet, slip.lastPosition)) {
            parts.push_back("from " + LetterPlace(grouped, slip.first) +
                            " on: you stopped short and left out " + right + ":");
        } else if (grouped && slip.first % kGroupSize == 0 && (slip.last + 1) % kGroupSize == 0) {
            parts.push_back(
                Groups(slip.first, slip.last) + ": you left out " +
                (slip.last - slip.first < kGroupSize ? "the whole group, " : "whole groups, ") +
                right + ":");
        } else {
            parts.push_back(stretch("to") + ": you left out " + right + ":");
        }
        AppendSums(sheet, slip.position, slip.lastPosition, parts);
        break;
    }
    case SlipKind::Extra: {
        const std::string where = slip.first == 0 ? "before " + LetterPlace(grouped, 0)
                                                  : "after " + LetterPlace(grouped, slip.first - 1);
        const std::size_t count = slip.letters.size();
        const std::vector<std::string> written = WrittenRun(hand, slip);
        if (count == 1) {
            parts.push_back(where + ": you wrote " + written.front() + " too many");
            break;
        }
        // Written twice: the letters just before, again.
        if (count <= slip.first && LettersBefore(sheet, slip.position, count) == slip.letters) {
            const std::size_t from = slip.first - count;
            const std::string again = grouped && from % kGroupSize == 0 && count % kGroupSize == 0
                                          ? Groups(from, slip.first - 1)
                                          : Stretch(grouped, from, slip.first - 1, "to");
            parts.push_back("after " +
                            (grouped && slip.first % kGroupSize == 0
                                 ? Groups(slip.first - 1, slip.first - 1)
                                 : LetterPlace(grouped, slip.first - 1)) +
                            ": you wrote " + again + " twice,");
            parts.insert(parts.end(), written.begin(), written.end());
            break;
        }
        parts.push_back(where + ": you wrote " + std::to_string(count) + " letters too many,");
        parts.insert(parts.end(), written.begin(), written.end());
        // Past the last letter, where the keystream ended before the line.
        if (slip.position == sheet.Size() && sheet.Key().size() < sheet.Size()) {
            parts.back() += ";";
            parts.push_back("the keystream covers " + std::to_string(sheet.Key().size()) +
                            " of the " + std::to_string(sheet.Size()) +
                            " positions, so the result ends there");
        }
        break;
    }
    case SlipKind::Swapped: {
        const char a = *sheet.At(slip.position).result;
        const char b = *sheet.At(slip.lastPosition).result;
        parts.push_back(stretch("and") + ": you swapped them,");
        parts.push_back("you wrote " + Letter(b) + Letter(a) + ", it is " + Letter(a) + Letter(b));
        break;
    }
    case SlipKind::KeyOutOfStep: {
        const std::vector<std::string> step = StepText(slip.step);
        parts.push_back(stretch("to") + ": " + step[0]);
        parts.push_back(step[1]);
        break;
    }
    case SlipKind::WrongDirection:
        parts.push_back(stretch("to") + (grouped ? ": you subtracted the key letter"
                                                 : ": you added the key letter"));
        parts.emplace_back(grouped ? "instead of adding it" : "instead of subtracting it");
        break;
    case SlipKind::OneOff: {
        // Counting A as 0 takes one off each sum, and off its letter once more in an encryption;
        // in a decryption the two ones cancel and the letter comes out one more.
        const bool countedFromZero = (slip.step < 0) == grouped;
        parts.push_back(stretch("to") + ": every letter is one too " +
                        (slip.step > 0 ? "many" : "few"));
        if (countedFromZero) {
            parts.back() += ",";
            parts.emplace_back("as if you counted A as 0");
        }
        break;
    }
    case SlipKind::PaddingLeftOut:
        parts.push_back(stretch("to") + ": you left out the padding:");
        AppendSums(sheet, slip.position, slip.lastPosition, parts);
        break;
    case SlipKind::KeyNotPadded:
        parts.push_back(stretch("to") + ": you left out " +
                        LettersOrCount(sheet, slip.position, slip.lastPosition) + ",");
        parts.emplace_back("as if you had not padded the keystream:");
        AppendKeystream(sheet, parts);
        parts.back() += ":";
        AppendSums(sheet, slip.position, slip.lastPosition, parts);
        break;
    case SlipKind::KeyPaddedWithX:
        parts.push_back(stretch("to") + ": you padded the keystream with X:");
        AppendKeystream(sheet, parts);
        break;
    }
    return parts;
}

std::string DescribeSlip(const Worksheet& sheet, const Slip& slip, const HandLetters& hand) {
    std::string text;
    for (const std::string& part : DescribeSlipParts(sheet, slip, hand)) {
        if (!text.empty()) {
            text += ' ';
        }
        text += part;
    }
    return text;
}

} // namespace drenvik
