// libFuzzer target for the check and the worksheet: a line worked by hand against the check's
// report. The input is the key, one 0xFF byte, the line, and after a second 0xFF the hand line
// (all UTF-8 as the companion reads them); without the second, the hand line is the right result
// with up to a dozen slips planted from the input's first bytes, as a random line rarely comes
// near enough to be explained. The worksheet's result row is held to the result, the slips and
// the report to the properties below. Aborts with a description when something does not hold.
#include "drenvik/check.h"
#include "drenvik/cipher.h"
#include "drenvik/slips.h"
#include "drenvik/worksheet.h"
#include "reports.h"
#include "text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using drenvik::cli::Direction;

void Check(bool holds, const char* what, Direction direction) {
    if (holds) {
        return;
    }
    std::fprintf(stderr, "fuzz_slips: %s (%s)\n", what,
                 direction == Direction::Encrypt ? "encrypt" : "decrypt");
    std::abort();
}

// The right letters with up to a dozen slips, each byte choosing what and where.
std::string Slipped(std::string hand, std::string_view bytes) {
    for (std::size_t i = 0; i < std::min<std::size_t>(bytes.size(), 12) && !hand.empty(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const std::size_t at = (std::size_t{b} * 131U + i * 17U) % hand.size();
        switch (b % 9) {
        case 0:
            hand[at] = static_cast<char>('A' + (hand[at] - 'A' + 1 + b / 5) % 26);
            break;
        case 1:
            hand.erase(at, 1);
            break;
        case 2:
            hand.insert(hand.begin() + static_cast<std::ptrdiff_t>(at),
                        static_cast<char>('A' + b % 26));
            break;
        case 3:
            if (at + 1 < hand.size()) {
                std::swap(hand[at], hand[at + 1]);
            }
            break;
        case 4:
            hand.resize(at);
            break;
        case 5:
            // No letter where a letter goes, or a letter's number.
            hand.replace(at, 1,
                         b % 2 == 0 ? std::string(1, "@[07"[b % 4]) : std::to_string(b % 53));
            break;
        case 6: {
            // The letters before, written twice.
            const std::size_t length = std::min<std::size_t>(at, b % 7);
            hand.insert(at, hand.substr(at - length, length));
            break;
        }
        default:
            // A stretch one off.
            for (std::size_t k = at; k < std::min(hand.size(), at + 2 + b % 6); ++k) {
                hand[k] = static_cast<char>('A' + (hand[k] - 'A' + (b % 2 == 0 ? 1 : 25)) % 26);
            }
            break;
        }
    }
    return hand;
}

// Whatever the slips found, they give the hand letters back, and never more of them than a
// letter-by-letter comparison counts; each has its words.
void CheckSlips(Direction direction, const drenvik::Worksheet& sheet,
                const drenvik::HandCheck& found) {
    if (!found.slips) {
        return;
    }
    const std::string& hand = found.hand.letters;
    Check(drenvik::ApplySlips(sheet, *found.slips) == hand, "slips do not give the hand back",
          direction);
    Check(found.slips->size() <= drenvik::CountLetterByLetter(sheet.Letters(), hand),
          "more slips than letter by letter", direction);
    for (const drenvik::Slip& slip : *found.slips) {
        Check(!drenvik::DescribeSlip(sheet, slip).empty(), "a slip without words", direction);
    }
}

// The report counts what the slips found, or the letters compared one by one when there are too
// many, and is whole lines.
void CheckReport(Direction direction, const drenvik::cli::Line& line, std::string_view keyText,
                 std::string_view handBytes, const drenvik::Worksheet& sheet,
                 const drenvik::HandCheck& found) {
    const drenvik::cli::LineCheck check =
        drenvik::cli::CheckLine(direction, 1, line, keyText, handBytes);
    const bool agrees = found.slips && found.slips->empty();
    Check(check.agrees == agrees, "the report's verdict is not the slips'", direction);
    const std::size_t slips =
        found.slips ? found.slips->size()
                    : drenvik::CountLetterByLetter(sheet.Letters(), found.hand.letters);
    const std::string count = std::to_string(slips);
    std::string head = "line 1: agrees\n";
    if (!agrees && found.hand.letters.empty()) {
        head = "line 1: nothing written";
    } else if (!agrees) {
        head = "line 1: " + count +
               (found.slips ? (slips == 1 ? " slip\n" : " slips\n")
                            : (slips == 1 ? " letter differs\n" : " letters differ\n"));
    }
    Check(check.report.starts_with(head), "the report's count is not the slips'", direction);
    Check(check.report.ends_with('\n') && check.report.find("\n\n") == std::string::npos,
          "the report is not whole lines", direction);
}

// The worksheet with the hand rows comes in parts of whole, non-empty lines.
void CheckWorksheet(Direction direction, const drenvik::cli::Line& line, std::string_view keyText,
                    std::string_view handBytes, std::string_view keyBytes, std::size_t width) {
    const auto wholeLines = [](std::string_view part) {
        return part.ends_with('\n') && !part.starts_with('\n') &&
               part.find("\n\n") == std::string_view::npos;
    };
    bool any = false;
    drenvik::cli::FormatWorksheet(
        direction, line, keyText, width,
        [&](std::string_view part) {
            Check(wholeLines(part), "a part of the worksheet is not whole non-empty lines",
                  direction);
            any = true;
            return true;
        },
        handBytes, keyBytes);
    Check(any, "an empty worksheet", direction);
}

// What a line can hold: the reader ends it at "\n".
std::string_view OneLine(std::string_view bytes) {
    return bytes.substr(0, bytes.find('\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t separator = input.find('\xFF');
    const std::string_view keyBytes = OneLine(input.substr(0, separator));
    std::string_view rest =
        separator == std::string_view::npos ? input : input.substr(separator + 1);
    const std::size_t handStart = rest.find('\xFF');
    std::optional<std::string_view> handLine;
    if (handStart != std::string_view::npos) {
        handLine = OneLine(rest.substr(handStart + 1));
        rest = rest.substr(0, handStart);
    }
    rest = OneLine(rest);

    const drenvik::cli::Key key = drenvik::cli::DecodeKey(keyBytes, true);
    const drenvik::cli::Line line = drenvik::cli::DecodeLine(rest);
    // As the companion gives the check the key past the line, for a key out of step to its end.
    const std::string_view keyText =
        drenvik::cli::KeystreamReaching(key, line.Text().size() + drenvik::kStepReach);
    for (const Direction direction : {Direction::Encrypt, Direction::Decrypt}) {
        const drenvik::Worksheet sheet = drenvik::cli::SheetFor(direction, line, keyText);
        const std::string right = sheet.Letters();
        Check(direction == Direction::Encrypt
                  ? drenvik::GroupInFives(right) == drenvik::EncryptText(line.Text(), keyText)
                  : right == drenvik::DecryptText(line.Text(), keyText),
              "the worksheet's result row is not the result", direction);
        const std::string hand = handLine ? std::string(*handLine) : Slipped(right, input);
        const drenvik::HandCheck found = drenvik::CheckHand(sheet, hand);
        CheckSlips(direction, sheet, found);
        CheckReport(direction, line, keyText, hand, sheet, found);
        CheckWorksheet(direction, line, keyText, hand, key.bytes, 20 + size % 100);
    }
    return 0;
}
