// The slips' entry points and the result row they read: the hand prepared, the alignment asked,
// the slips applied back. The alignment, the runs, the hints and the wording have units of their
// own.
#include "drenvik/slips.h"

#include "drenvik/utf8.h"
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
    : text_(sheet.Text()), key_(sheet.Key()), encrypts_(sheet.Encrypts()),
      keyPaddingFrom_(sheet.KeyPaddingFrom()) {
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

// The right letters before a position are the positions before it less the skipped ones.
std::size_t Result::FirstLetterFrom(std::size_t position) const {
    std::size_t low = 0;
    std::size_t high = letters_.size();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (Position(mid) < position) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

namespace {

// What students put between groups: it takes no place, as a space takes none.
bool IsSeparator(std::string_view character, std::optional<char32_t> cp) {
    if (character.size() == 1) {
        return std::string_view("\t-.,/|_").find(character[0]) != std::string_view::npos;
    }
    return cp && (*cp == 0xA0 || (*cp >= 0x2000 && *cp <= 0x200A) || *cp == 0x202F ||
                  *cp == 0x205F || *cp == 0x3000);
}

} // namespace
} // namespace slips

HandLetters PrepareHand(std::string_view handUtf8) {
    HandLetters hand;
    hand.letters.reserve(handUtf8.size());
    // One character at a time only from the first that is not ASCII on.
    while (!handUtf8.empty()) {
        const Utf8Character ch = FirstCharacter(handUtf8);
        const std::string_view character = handUtf8.substr(0, ch.size);
        handUtf8.remove_prefix(ch.size);
        if (character == " ") {
            continue;
        }
        if (slips::IsSeparator(character, ch.codePoint)) {
            hand.separators += character;
            continue;
        }
        const char text = ch.codePoint && *ch.codePoint < 0x80 ? character[0] : kForeignCharacter;
        const char upper = text >= 'a' && text <= 'z' ? static_cast<char>(text - 'a' + 'A') : text;
        if (slips::Value(upper) == 0) {
            hand.nonLetters.push_back({hand.letters.size(), std::string(character)});
        }
        hand.letters += upper;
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
        case SlipKind::PaddingLeftOut:
        case SlipKind::KeyNotPadded:
            i = slip.last + 1;
            break;
        case SlipKind::Extra:
        case SlipKind::Number:
            wrote += slip.letters;
            i += slip.kind == SlipKind::Number ? 1 : 0;
            break;
        case SlipKind::Swapped:
            wrote += right[i + 1];
            wrote += right[i];
            i += 2;
            break;
        case SlipKind::KeyOutOfStep:
        case SlipKind::WrongDirection:
        case SlipKind::OneOff:
        case SlipKind::KeyPaddedWithX:
            slips::AppendRun(result, slip, wrote);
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
