#include "drenvik/cipher.h"
#include "drenvik/worksheet.h"
#include "quoted.h"
#include "reports.h"

#include <functional>
#include <string>

namespace drenvik::cli {
namespace {

// Where the letter stands in the result as printed: groups of five, or one run of letters.
std::string Where(Direction direction, std::size_t index) {
    if (direction == Direction::Encrypt) {
        return "group " + std::to_string(index / kGroupSize + 1) + ", letter " +
               std::to_string(index % kGroupSize + 1);
    }
    return "letter " + std::to_string(index + 1);
}

std::string Term(char letter, int value) {
    return std::string(1, letter) + " (" + std::to_string(value) + ")";
}

// The sum as written on paper. The step that brings it back into 1..26 is read off the core's
// own result, not worked out again here.
std::string Sum(Direction direction, const WorkPosition& p) {
    const int a = *p.textValue;
    const int b = *p.keyValue;
    const int c = *p.resultValue;
    std::string sum = Term(p.text, a);
    if (direction == Direction::Encrypt) {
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
    return sum + " = " + std::string(1, *p.result);
}

} // namespace

std::optional<bool> CheckLine(Direction direction, std::size_t number, const Line& line,
                              std::string_view keyText, std::optional<std::string_view> hand,
                              const std::function<bool(std::string_view)>& report) {
    const std::string head = "line " + std::to_string(number) + ": ";
    if (!hand) {
        return report(head + "nothing to check against\n") ? std::optional(false) : std::nullopt;
    }
    const Worksheet sheet = direction == Direction::Encrypt
                                ? Worksheet::Encrypt(line.Text(), keyText)
                                : Worksheet::Decrypt(line.Text(), keyText);
    const std::string wrote = PrepareText(TextFromUtf8(*hand));

    // The count comes first, so the positions are gone through twice: once to count the slips,
    // once to describe them a batch at a time.
    std::size_t slips = 0;
    std::size_t letters = 0;
    for (std::size_t k = 0; k < sheet.Size(); ++k) {
        if (const std::optional<char> result = sheet.At(k).result) {
            if (letters < wrote.size() && wrote[letters] != *result) {
                ++slips;
            }
            ++letters;
        }
    }
    // Each letter left out or added is a slip too.
    slips += wrote.size() > letters ? wrote.size() - letters : letters - wrote.size();
    if (slips == 0) {
        return report(head + "agrees\n") ? std::optional(true) : std::nullopt;
    }

    constexpr std::size_t kBatch = std::size_t{64} << 10;
    std::string details = head + Counted(slips, "slip", "slips") + "\n";
    letters = 0;
    for (std::size_t k = 0; k < sheet.Size(); ++k) {
        const WorkPosition p = sheet.At(k);
        if (!p.result) {
            continue;
        }
        if (letters < wrote.size() && wrote[letters] != *p.result) {
            details += "  " + Where(direction, letters) + ": you wrote " +
                       std::string(1, Shown(wrote[letters])) + ", it is " +
                       std::string(1, *p.result) + ": " + Sum(direction, p) + "\n";
            if (details.size() >= kBatch) {
                if (!report(details)) {
                    return std::nullopt;
                }
                details.clear();
            }
        }
        ++letters;
    }
    if (wrote.size() != letters) {
        details += "  you wrote " + Counted(wrote.size(), "letter", "letters") + ", it has " +
                   std::to_string(letters) + "\n";
    }
    if (!details.empty() && !report(details)) {
        return std::nullopt;
    }
    return false;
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
