// The slips' entry points and the result row they read: the hand prepared, the alignment asked,
// the slips applied back. The alignment, the runs, the hints and the wording have units of their
// own.
#include "drenvik/slips.h"

#include "slips_internal.h"

#include <algorithm>

namespace drenvik {
namespace slips {
namespace {

// The result letter of every pair of values, both ways; the sums go through the named steps.
using Sums = std::array<std::array<char, 27>, 27>;
constexpr Sums SumsOf(int (*combine)(int, int)) {
    Sums sums{};
    for (int a = 1; a <= 26; ++a) {
        for (int b = 1; b <= 26; ++b) {
            sums.at(static_cast<std::size_t>(a)).at(static_cast<std::size_t>(b)) =
                *ValueLetter(combine(a, b));
        }
    }
    return sums;
}
constexpr Sums kAdded = SumsOf(CombineEncrypt);
constexpr Sums kSubtracted = SumsOf(CombineDecrypt);

} // namespace

char Combined(bool add, int a, int b) {
    return (add ? kAdded : kSubtracted)[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
}

Result::Result(const Worksheet& sheet)
    : text_(sheet.Text()), key_(sheet.Key()), encrypts_(sheet.Encrypts()) {
    letters_.reserve(text_.size());
    for (std::size_t k = 0; k < text_.size(); ++k) {
        const int a = Value(text_[k]);
        const int b = k < key_.size() ? Value(key_[k]) : 0;
        if (a == 0 || b == 0) {
            skipped_.push_back(k);
        } else {
            letters_ += Combined(encrypts_, a, b);
        }
    }
}

// The skipped positions before letter i's are those whose own index, less the number of skipped
// ones before them, is at most i.
std::size_t Result::Position(std::size_t i) const {
    if (i >= letters_.size()) {
        return text_.size();
    }
    std::size_t low = 0;
    std::size_t high = skipped_.size();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (skipped_[mid] - mid <= i) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return i + low;
}

} // namespace slips

HandLetters PrepareHand(std::string_view handText) {
    HandLetters hand;
    const std::string prepared = PrepareText(handText);
    hand.letters.reserve(prepared.size());
    std::size_t at = 0; // where in handText the prepared character came from
    for (const char ch : prepared) {
        while (handText[at] == ' ') {
            ++at;
        }
        if (slips::Value(ch) != 0) {
            hand.letters += ch;
        } else {
            hand.nonLetters.push_back(at);
        }
        ++at;
    }
    return hand;
}

std::optional<std::vector<Slip>> FindSlips(const Worksheet& sheet, std::string_view hand) {
    const slips::Result result(sheet);
    return slips::Align(sheet, result, hand, SlipLimit(result.Letters().size()));
}

std::string ApplySlips(const Worksheet& sheet, const std::vector<Slip>& slips) {
    const slips::Result result(sheet);
    const std::string& right = result.Letters();
    std::string wrote;
    std::size_t i = 0;
    for (const Slip& slip : slips) {
        wrote.append(right, i, slip.first - i);
        i = slip.first;
        switch (slip.kind) {
        case SlipKind::Wrong:
            wrote += slip.wrote;
            ++i;
            break;
        case SlipKind::LeftOut:
            ++i;
            break;
        case SlipKind::Extra:
            wrote += slip.wrote;
            break;
        case SlipKind::Swapped:
            wrote += right[i + 1];
            wrote += right[i];
            i += 2;
            break;
        case SlipKind::KeyOutOfStep:
        case SlipKind::WrongDirection:
            slips::AppendRun(result, slip, wrote);
            i = slip.last + 1;
            break;
        case SlipKind::PaddingLeftOut:
            i = slip.last + 1;
            break;
        }
    }
    return wrote.append(right, std::min(i, right.size()));
}

std::size_t CountLetterByLetter(std::string_view right, std::string_view hand) {
    std::size_t slips =
        right.size() > hand.size() ? right.size() - hand.size() : hand.size() - right.size();
    for (std::size_t i = 0; i < std::min(right.size(), hand.size()); ++i) {
        if (right[i] != hand[i]) {
            ++slips;
        }
    }
    return slips;
}

} // namespace drenvik
