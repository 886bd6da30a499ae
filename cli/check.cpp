#include "drenvik/cipher.h"
#include "drenvik/slips.h"
#include "drenvik/worksheet.h"
#include "quoted.h"
#include "reports.h"

#include <algorithm>
#include <functional>
#include <string>

namespace drenvik::cli {
namespace {

constexpr std::size_t kBatch = std::size_t{64} << 10;

// Where the letter stands in the result as printed: groups of five, or one run of letters.
std::string Where(Direction direction, std::size_t index) {
    return LetterPlace(direction == Direction::Encrypt, index);
}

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

bool LetterByLetter(Direction direction, const Worksheet& sheet, std::string_view wrote,
                    Batches& out) {
    const bool encrypts = direction == Direction::Encrypt;
    std::size_t letters = 0;
    for (std::size_t k = 0; k < sheet.Size(); ++k) {
        const WorkPosition p = sheet.At(k);
        if (!p.result) {
            continue;
        }
        if (letters < wrote.size() && wrote[letters] != *p.result) {
            if (!out.Add("  " + Where(direction, letters) + ": you wrote " +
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

Worksheet SheetFor(Direction direction, const Line& line, std::string_view keyText) {
    return direction == Direction::Encrypt ? Worksheet::Encrypt(line.Text(), keyText)
                                           : Worksheet::Decrypt(line.Text(), keyText);
}

HandSlips FindHandSlips(const Worksheet& sheet, std::string_view handBytes) {
    HandSlips found{PrepareHand(TextFromUtf8(handBytes)), std::nullopt};
    found.slips = FindSlips(sheet, found.hand.letters);
    return found;
}

std::optional<bool> CheckLine(Direction direction, std::size_t number, const Line& line,
                              std::string_view keyText, std::optional<std::string_view> hand,
                              const std::function<bool(std::string_view)>& report) {
    const std::string head = "line " + std::to_string(number) + ": ";
    if (!hand) {
        return report(head + "nothing to check against\n") ? std::optional(false) : std::nullopt;
    }
    const Worksheet sheet = SheetFor(direction, line, keyText);
    const HandSlips found = FindHandSlips(sheet, *hand);
    const std::string& wrote = found.hand.letters;

    Batches out(report);
    const bool agrees = found.slips && found.slips->empty();
    std::string count = "agrees";
    if (!agrees) {
        const std::size_t slips =
            found.slips ? found.slips->size() : CountLetterByLetter(sheet.Letters(), wrote);
        count = Counted(slips, "slip", "slips");
    }
    bool written = out.Add(head + count);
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
                  LetterByLetter(direction, sheet, wrote, out);
    }
    if (!written || !out.Flush()) {
        return std::nullopt;
    }
    return agrees;
}

LineCheck CheckLine(Direction direction, std::size_t number, const Line& line,
                    std::string_view keyText, std::optional<std::string_view> hand) {
    LineCheck check{false, {}};
    check.agrees =
        *CheckLine(direction, number, line, keyText, hand, [&check](std::string_view part) {
            check.report += part;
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

} // namespace drenvik::cli
