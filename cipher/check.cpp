#include "drenvik/check.h"

#include "drenvik/cipher.h"
#include "drenvik/quoted.h"
#include "drenvik/utf8.h"

#include <algorithm>

namespace drenvik {
namespace {

constexpr std::size_t kBatch = std::size_t{64} << 10;

// Gathers whole lines and hands them on a batch at a time; false once `report` refused one.
class Batches {
public:
    explicit Batches(const std::function<bool(std::string_view)>& report) : report_(report) {}

    bool Add(std::string_view line) {
        lines_.append(line).append(1, '\n');
        return lines_.size() < kBatch || Flush();
    }
    bool Flush() {
        const bool written = lines_.empty() || report_(lines_);
        lines_.clear();
        return written;
    }

private:
    const std::function<bool(std::string_view)>& report_;
    std::string lines_;
};

bool LetterByLetter(const Worksheet& sheet, std::string_view wrote, Batches& out) {
    const bool encrypts = sheet.Encrypts();
    std::size_t letters = 0;
    for (std::size_t k = 0; k < sheet.Size(); ++k) {
        const WorkPosition p = sheet.At(k);
        if (!p.result) {
            continue;
        }
        if (letters < wrote.size() && wrote[letters] != *p.result) {
            if (!out.Add("  " + LetterPlace(encrypts, letters) + ": you wrote " +
                         std::string(1, wrote[letters]) + ", it is " + std::string(1, *p.result) +
                         ": " + WrittenSum(encrypts, p))) {
                return false;
            }
        }
        ++letters;
    }
    if (wrote.size() != letters) {
        return out.Add("  you wrote " + Counted(wrote.size(), "letter", "letters") + ", it has " +
                       std::to_string(letters));
    }
    return true;
}

} // namespace

HandCheck CheckHand(const Worksheet& sheet, std::string_view hand) {
    HandCheck found{PrepareHand(TextFromUtf8(hand)), std::nullopt};
    found.slips = FindSlips(sheet, found.hand.letters);
    return found;
}

std::optional<bool> ReportCheck(const Worksheet& sheet, std::optional<std::string_view> hand,
                                std::string_view head,
                                const std::function<bool(std::string_view)>& report) {
    if (!hand) {
        return report(std::string(head) + "nothing to check against\n") ? std::optional(false)
                                                                        : std::nullopt;
    }
    const HandCheck found = CheckHand(sheet, *hand);
    const std::string& wrote = found.hand.letters;

    Batches out(report);
    const bool agrees = found.slips && found.slips->empty();
    std::string count = "agrees";
    if (!agrees) {
        const std::size_t slips =
            found.slips ? found.slips->size() : CountLetterByLetter(sheet.Letters(), wrote);
        count = Counted(slips, "slip", "slips");
    }
    bool written = out.Add(std::string(head) + count);
    // Said once for the line, as the slips count letters only.
    if (written && !found.hand.nonLetters.empty()) {
        const Strangers strangers = FindStrangers(*hand);
        written =
            out.Add("  you wrote " + NamedStrangers(strangers) +
                    (strangers.count == 1 ? ", which is no letter" : ", which are no letters"));
    }
    if (written && found.slips) {
        for (const Slip& slip : *found.slips) {
            if (!out.Add("  " + DescribeSlip(sheet, slip))) {
                return std::nullopt;
            }
        }
    } else if (written) {
        written = out.Add("  too many slips to explain one by one, so letter by letter:") &&
                  LetterByLetter(sheet, wrote, out);
    }
    if (!written || !out.Flush()) {
        return std::nullopt;
    }
    return agrees;
}

CheckReport ReportCheck(const Worksheet& sheet, std::optional<std::string_view> hand,
                        std::string_view head) {
    CheckReport check{false, {}};
    check.agrees = *ReportCheck(sheet, hand, head, [&check](std::string_view part) {
        check.text += part;
        return true;
    });
    return check;
}

std::string OnlyInHandFile(std::size_t first, std::size_t count) {
    const std::string lines =
        count == 1 ? "line " + std::to_string(first)
                   : "lines " + std::to_string(first) + " to " + std::to_string(first + count - 1);
    return lines + ": only in the hand file\n";
}

HandRow LineUpHand(const Worksheet& sheet, const HandCheck& check) {
    const std::string right = sheet.Letters();
    const std::string_view hand = check.hand.letters;
    HandRow row{std::vector<std::string>(right.size(), "-"),
                std::vector<bool>(right.size(), false),
                {},
                {}};
    std::size_t i = 0;
    std::size_t j = 0;
    const auto take = [&](std::size_t until, bool slipped) {
        for (; i < until; ++i, ++j) {
            row.written[i] = std::string(1, hand[j]);
            row.slipped[i] = slipped;
        }
    };
    const auto extra = [&](char letter) {
        ++j;
        if (i == 0) {
            row.beforeFirst += letter;
            return;
        }
        if (row.extra.empty() || row.extra.back().first != i - 1) {
            row.extra.emplace_back(i - 1, "");
        }
        row.extra.back().second += letter;
    };
    if (!check.slips) {
        // Compared letter by letter: what is left over is too many, or left out.
        const std::size_t both = std::min(right.size(), hand.size());
        for (std::size_t k = 0; k < both; ++k) {
            row.written[k] = std::string(1, hand[k]);
            row.slipped[k] = hand[k] != right[k];
        }
        i = j = both;
        while (j < hand.size()) {
            extra(hand[j]);
        }
        for (std::size_t k = both; k < right.size(); ++k) {
            row.slipped[k] = true;
        }
        return row;
    }
    for (const Slip& slip : *check.slips) {
        take(slip.first, false);
        switch (slip.kind) {
        case SlipKind::Extra:
            extra(slip.wrote);
            break;
        case SlipKind::LeftOut:
        case SlipKind::PaddingLeftOut:
            for (; i <= slip.last; ++i) {
                row.slipped[i] = true;
            }
            break;
        case SlipKind::Wrong:
        case SlipKind::Swapped:
        case SlipKind::KeyOutOfStep:
        case SlipKind::WrongDirection:
            take(slip.last + 1, true);
            break;
        }
    }
    take(right.size(), false);
    return row;
}

} // namespace drenvik
