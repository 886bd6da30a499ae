#include "drenvik/worksheet.h"

#include "drenvik/cipher.h"
#include "quoted.h"
#include "reports.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>

namespace drenvik::cli {
namespace {

constexpr std::size_t kLabelWidth = 8; // "message" and one space
constexpr std::size_t kColumn = 3;     // room for a value up to 26 and a space before it
constexpr std::size_t kGroupGap = 2;

// Letter rows, each followed by a row of values: text, keystream, result.
enum class Row { Text, Key, Result };

std::string Cell(std::string_view content) {
    return std::string(kColumn - content.size(), ' ').append(content);
}

std::string Cell(std::optional<int> value) {
    return value ? Cell(std::to_string(*value)) : Cell(std::string_view());
}

// One part of a block: the positions first..first+count-1, each row under its label.
std::string Part(const Worksheet& sheet, Direction direction, std::size_t first,
                 std::size_t count) {
    const std::array<std::string_view, 3> labels{
        direction == Direction::Encrypt ? "message" : "cipher", "key", "result"};
    std::string part;
    for (const Row row : {Row::Text, Row::Key, Row::Result}) {
        std::string letters(labels.at(static_cast<std::size_t>(row)));
        letters.resize(kLabelWidth, ' ');
        std::string values(kLabelWidth, ' ');
        for (std::size_t k = first; k < first + count; ++k) {
            if (k > first && (k - first) % kGroupSize == 0) {
                letters.append(kGroupGap, ' ');
                values.append(kGroupGap, ' ');
            }
            const WorkPosition p = sheet.At(k);
            switch (row) {
            case Row::Text:
                letters += Cell(std::string(1, Shown(p.text)));
                values += Cell(p.textValue);
                break;
            case Row::Key:
                letters += Cell(p.key ? std::string(1, Shown(*p.key)) : std::string());
                values += Cell(p.keyValue);
                break;
            case Row::Result:
                letters += Cell(std::string(1, p.result.value_or('-')));
                values += Cell(p.resultValue);
                break;
            }
        }
        for (std::string* line : {&letters, &values}) {
            line->erase(line->find_last_not_of(' ') + 1);
            part.append(*line).append(1, '\n');
        }
    }
    return part;
}

} // namespace

bool FormatWorksheet(Direction direction, const Line& line, std::string_view keyText,
                     std::size_t width, const std::function<bool(std::string_view)>& part) {
    const Worksheet sheet = direction == Direction::Encrypt
                                ? Worksheet::Encrypt(line.Text(), keyText)
                                : Worksheet::Decrypt(line.Text(), keyText);

    // Each group after the first takes its gap too; one group goes on a part however narrow.
    constexpr std::size_t kGroupWidth = kGroupSize * kColumn + kGroupGap;
    const std::size_t room = width + kGroupGap > kLabelWidth ? width + kGroupGap - kLabelWidth : 0;
    const std::size_t groups = std::max<std::size_t>(1, room / kGroupWidth);
    const std::size_t perPart = groups * kGroupSize;

    std::size_t first = 0;
    do {
        const std::size_t count = std::min(perPart, sheet.Size() - first);
        if (!part(Part(sheet, direction, first, count))) {
            return false;
        }
        first += count;
    } while (first < sheet.Size());
    return true;
}

std::string FormatWorksheet(Direction direction, const Line& line, std::string_view keyText,
                            std::size_t width) {
    std::string block;
    FormatWorksheet(direction, line, keyText, width, [&block](std::string_view part) {
        block += part;
        return true;
    });
    return block;
}

} // namespace drenvik::cli
