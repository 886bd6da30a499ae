#include "drenvik/worksheet.h"

#include "drenvik/check.h"
#include "drenvik/cipher.h"
#include "drenvik/quoted.h"
#include "reports.h"
#include "text.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace drenvik::cli {
namespace {

constexpr std::size_t kLabelWidth = 8;         // "message" and one space
constexpr std::size_t kCheckedLabelWidth = 10; // "you wrote" and one space
constexpr std::size_t kColumn = 3;             // room for a value up to 26 and a space before it
constexpr std::size_t kGroupGap = 2;

// The characters of some UTF-8 as cells show them, spaces skipped, one per position of its Text;
// a keystream starts over from its first character where its padding begins.
class Characters {
public:
    explicit Characters(std::string_view bytes) : all_(bytes), rest_(bytes) {}

    std::string Next() {
        for (bool wrapped = false;; wrapped = true) {
            while (!rest_.empty() && rest_[0] == ' ') {
                rest_.remove_prefix(1);
            }
            if (!rest_.empty()) {
                break;
            }
            if (wrapped || all_.empty()) {
                return "?";
            }
            rest_ = all_;
        }
        const std::size_t size = FirstCharacter(rest_).size;
        std::string shown = ShownInCell(rest_.substr(0, size));
        rest_.remove_prefix(size);
        return shown;
    }

private:
    std::string_view all_;
    std::string_view rest_;
};

// A row written a piece at a time, each piece at its column or, where the piece before ran past
// it, one space after that. Every character of a piece takes one column.
class Row {
public:
    explicit Row(std::string_view label, std::size_t width) : text_(label) {
        text_.resize(std::max(width, text_.size()), ' ');
        columns_ = text_.size();
    }

    // Returns the column the piece went to.
    std::size_t Put(std::size_t column, std::string_view piece) {
        if (columns_ < column) {
            text_.append(column - columns_, ' ');
            columns_ = column;
        } else if (columns_ > column || text_.back() != ' ') {
            text_ += ' ';
            ++columns_;
        }
        const std::size_t at = columns_;
        text_ += piece;
        columns_ += Columns(piece);
        return at;
    }
    // Straight after what the row holds.
    std::size_t Append(std::string_view piece) {
        const std::size_t at = columns_;
        text_ += piece;
        columns_ += Columns(piece);
        return at;
    }
    // UTF-8 continuation bytes add no column.
    static std::size_t Columns(std::string_view piece) {
        return static_cast<std::size_t>(
            std::count_if(piece.begin(), piece.end(), [](char ch) { return (ch & 0xC0) != 0x80; }));
    }
    // The row as a line, its trailing spaces left out, after what `out` holds.
    void AppendLineTo(std::string& out) const {
        out.append(text_, 0, text_.find_last_not_of(' ') + 1).append(1, '\n');
    }

private:
    std::string text_;
    std::size_t columns_;
};

struct Layout {
    Direction direction;
    std::size_t labelWidth;
};

// The column of the last character of position k's cell, the one a letter or a value's last digit
// stands in.
std::size_t CellEnd(const Layout& layout, std::size_t first, std::size_t k) {
    const std::size_t n = k - first;
    return layout.labelWidth + n * kColumn + (n / kGroupSize) * kGroupGap + kColumn - 1;
}

// A value row: the values right-aligned in their cells, or, where no position has one, a "." in
// each cell, so that no row of a block is empty.
template <typename Value>
void AppendValues(const Layout& layout, std::size_t first, std::size_t count, const Value& value,
                  std::string& out) {
    Row row("", layout.labelWidth);
    bool any = false;
    for (std::size_t k = first; k < first + count; ++k) {
        if (const std::optional<int> v = value(k)) {
            const std::string digits = std::to_string(*v);
            row.Put(CellEnd(layout, first, k) + 1 - digits.size(), digits);
            any = true;
        }
    }
    // Nothing was put, so the row is still as new.
    for (std::size_t k = first; !any && k < std::max(first + count, first + 1); ++k) {
        row.Put(CellEnd(layout, first, k), ".");
    }
    row.AppendLineTo(out);
}

// Where the worksheet is: positions and right letters before the part being written, and the
// characters of the line and key not yet shown.
struct Cursor {
    std::size_t letter = 0;
    Characters text;
    Characters key;
    bool textAscii;
    bool keyAscii;
};

// One part of a block: the positions first..first+count-1, each row under its label.
std::string Part(const Worksheet& sheet, const Layout& layout, std::size_t first, std::size_t count,
                 Cursor& cursor, const HandRow* hand) {
    const bool encrypts = layout.direction == Direction::Encrypt;
    // Rows about as wide as their cells, so that the part is made in one piece of memory.
    const std::size_t rows = hand != nullptr ? 8 : 6;
    std::string part;
    part.reserve(rows * (layout.labelWidth + (count + 1) * kColumn +
                         (count / kGroupSize + 1) * kGroupGap + 1));

    Row text(encrypts ? "message" : "cipher", layout.labelWidth);
    Row key("key", layout.labelWidth);
    Row result("result", layout.labelWidth);
    Row wrote("you wrote", layout.labelWidth);
    Row marks("", layout.labelWidth);
    bool marked = false;
    std::size_t letter = cursor.letter;
    for (std::size_t k = first; k < first + count; ++k) {
        const WorkPosition p = sheet.At(k);
        const std::size_t end = CellEnd(layout, first, k);
        // Padding and ASCII are shown from the Text, case and all; other characters as typed.
        const bool typed = k < sheet.PaddingFrom() && !cursor.textAscii;
        const std::string typedText = typed ? cursor.text.Next() : std::string();
        text.Put(end,
                 p.text == kForeignCharacter && typed ? typedText : std::string(1, Shown(p.text)));
        if (p.key) {
            const std::string typedKey = cursor.keyAscii ? std::string() : cursor.key.Next();
            key.Put(end, *p.key == kForeignCharacter && !cursor.keyAscii
                             ? typedKey
                             : std::string(1, Shown(*p.key)));
        }
        result.Put(end, std::string(1, p.result.value_or('-')));
        if (hand == nullptr) {
            continue;
        }
        if (!p.result) {
            continue;
        }
        // Letters too many go straight after the letter they follow, marked under each.
        const auto putExtra = [&](std::optional<std::size_t> column, const std::string& letters) {
            const std::size_t at = column ? wrote.Put(*column, letters) : wrote.Append(letters);
            marks.Put(at, std::string(Row::Columns(letters), '+'));
            marked = true;
        };
        // Letters before the first stand in the room before its cell.
        if (letter == 0 && !hand->beforeFirst.empty()) {
            const std::size_t size = Row::Columns(hand->beforeFirst);
            putExtra(end > size + 1 ? end - size - 1 : 0, hand->beforeFirst);
        }
        // A number written for a letter stands right-aligned in its cell, as values do.
        const std::string& cell = hand->written[letter];
        const std::size_t at = wrote.Put(end + 1 - std::min(end + 1, Row::Columns(cell)), cell);
        if (hand->slipped[letter]) {
            marks.Put(at, "^");
            marked = true;
        }
        const auto& extra = hand->extra;
        const auto after =
            std::lower_bound(extra.begin(), extra.end(), letter,
                             [](const auto& e, std::size_t l) { return e.first < l; });
        if (after != extra.end() && after->first == letter) {
            putExtra(std::nullopt, after->second);
        }
        ++letter;
    }
    cursor.letter = letter;

    text.AppendLineTo(part);
    AppendValues(
        layout, first, count, [&](std::size_t k) { return sheet.At(k).textValue; }, part);
    key.AppendLineTo(part);
    AppendValues(
        layout, first, count, [&](std::size_t k) { return sheet.At(k).keyValue; }, part);
    result.AppendLineTo(part);
    AppendValues(
        layout, first, count, [&](std::size_t k) { return sheet.At(k).resultValue; }, part);
    if (hand != nullptr) {
        wrote.AppendLineTo(part);
        if (marked) {
            marks.AppendLineTo(part);
        } else {
            AppendValues(
                layout, first, count, [](std::size_t) { return std::optional<int>(); }, part);
        }
    }
    return part;
}

} // namespace

bool FormatWorksheet(Direction direction, const Line& line, std::string_view keyText,
                     std::size_t width, const std::function<bool(std::string_view)>& part,
                     std::optional<std::string_view> hand, std::string_view keyBytes) {
    const Worksheet sheet = SheetFor(direction, line, keyText);
    std::optional<HandRow> row;
    if (hand) {
        row = LineUpHand(sheet, CheckHand(sheet, *hand));
    }
    const Layout layout{direction, hand ? kCheckedLabelWidth : kLabelWidth};
    const bool keyAscii = keyBytes.empty() || IsAscii(keyBytes);
    Cursor cursor{0, Characters(line.bytes), Characters(keyBytes), line.counts.ascii, keyAscii};

    // Each group after the first takes its gap too; one group goes on a part however narrow.
    constexpr std::size_t kGroupWidth = kGroupSize * kColumn + kGroupGap;
    const std::size_t label = layout.labelWidth;
    const std::size_t room = width + kGroupGap > label ? width + kGroupGap - label : 0;
    const std::size_t groups = std::max<std::size_t>(1, room / kGroupWidth);
    const std::size_t perPart = groups * kGroupSize;

    std::size_t first = 0;
    do {
        const std::size_t count = std::min(perPart, sheet.Size() - first);
        if (!part(Part(sheet, layout, first, count, cursor, row ? &*row : nullptr))) {
            return false;
        }
        first += count;
    } while (first < sheet.Size());
    return true;
}

std::string FormatWorksheet(Direction direction, const Line& line, std::string_view keyText,
                            std::size_t width, std::optional<std::string_view> hand,
                            std::string_view keyBytes) {
    std::string block;
    FormatWorksheet(
        direction, line, keyText, width,
        [&block](std::string_view part) {
            block += part;
            return true;
        },
        hand, keyBytes);
    return block;
}

} // namespace drenvik::cli
