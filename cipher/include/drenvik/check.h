// The check of one line against the result worked by hand for it, as every face reports it: the
// report's words, and where each hand character stands under the worksheet. A face adds only its
// own framing (which line it is, where the words go).
#pragma once

#include "drenvik/slips.h"
#include "drenvik/worksheet.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace drenvik {

// A hand result lined up with a sheet, once for the report and for the "you wrote" row alike.
// `hand` is UTF-8, as typed or read from a file (a face that holds UTF-16 converts it first);
// case and spaces do not matter. slips is none when there are too many to explain one by one and
// the letters are compared one by one instead.
struct HandCheck {
    HandLetters hand;
    std::optional<std::vector<Slip>> slips;
};
HandCheck CheckHand(const Worksheet& sheet, std::string_view hand);

// The report on one line, in whole lines that end in "\n", each at most `width` columns where
// a sum or a quoted character does not take more by itself. The first line is `head` (the face's
// name for the line, "line 3: ") and then "agrees", the count of slips ("2 slips"), the count
// of letters that differ where there are too many to explain one by one, or "nothing written";
// the lines after it are indented by two spaces, four where a slip's words go on. Without a hand
// result (none), the one line says there is nothing to check against. Handed to `report` a batch of
// lines at a time, so that a long line's report is never held whole: whether the line agrees, or
// none as soon as `report` returns false.
inline constexpr std::size_t kReportWidth = 80;
std::optional<bool> ReportCheck(const Worksheet& sheet, std::optional<std::string_view> hand,
                                std::string_view head,
                                const std::function<bool(std::string_view)>& report,
                                std::size_t width = kReportWidth);

struct CheckReport {
    bool agrees;
    std::string text;
};
// The same, held whole.
CheckReport ReportCheck(const Worksheet& sheet, std::optional<std::string_view> hand,
                        std::string_view head, std::size_t width = kReportWidth);

// The report's line for `count` lines of the hand result from line `first` on that have no line
// to check against: "lines 4 to 6: only in the hand file\n".
std::string OnlyInHandFile(std::size_t first, std::size_t count);

// The report's line for a hand line that is the right result of another input line (a line left
// out or written twice in the hand file), said instead of comparing it with its own: "line 3:
// your line 3 is the result of line 2\n".
std::string ResultOfAnother(std::string_view head, std::size_t handLine, std::size_t inputLine);

// What the hand wrote as the worksheet's "you wrote" row lays it out: for each right letter, in
// the order of the result row, the cell under it ("-" for one left out) and whether it is part of
// a slip (a "^" under it); and the characters written too many, each shown straight after the
// cell of the right letter before it (or, before the first, in the room before its cell) with a
// "+" under each column. Cells are as ShownInCell shows them, one column each, but for a number
// written for a letter ("36"), which stands right-aligned in its cell as the values do.
struct HandRow {
    std::vector<std::string> written;
    std::vector<bool> slipped;
    std::string beforeFirst;
    std::vector<std::pair<std::size_t, std::string>> extra; // by right letter, in order
};
HandRow LineUpHand(const Worksheet& sheet, const HandCheck& check);

} // namespace drenvik
