// What a run writes about a line besides its result: the worksheet of --show-work, the report of
// --check, and the warnings about what the cipher drops without a word.
#pragma once

#include "arguments.h"
#include "drenvik/check.h"
#include "drenvik/quoted.h"
#include "drenvik/slips.h"
#include "drenvik/worksheet.h"
#include "text.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drenvik::cli {

// A key text here is the key's own Text or the part of its keystream that reaches the line
// (KeystreamReaching): both give the same sums.

// The sums of one line as worked on paper: rows of message (or cipher), key and result letters,
// each with a row of values under it, wrapped at groups of five to fit in `width` columns (one
// group a part at least). Every line of it ends in "\n", and none is empty: a value row without
// values has a "." in each cell. With a hand result, two more rows: "you wrote", each letter
// under the one it stands for, "-" for one left out and letters too many after the cell they
// follow, and under it a "^" at each slip and a "+" under each letter too many. The key's
// characters are shown from keyBytes, the key as read, when given.
std::string FormatWorksheet(Direction direction, const Line& line, std::string_view keyText,
                            std::size_t width, std::optional<std::string_view> hand = std::nullopt,
                            std::string_view keyBytes = {});
// The same, handed to `part` one wrapped part at a time, so that a long line's sums are never
// held whole; stops early when `part` returns false, and returns false then.
bool FormatWorksheet(Direction direction, const Line& line, std::string_view keyText,
                     std::size_t width, const std::function<bool(std::string_view)>& part,
                     std::optional<std::string_view> hand = std::nullopt,
                     std::string_view keyBytes = {});

// The line's worksheet, from its Text and the key text.
Worksheet SheetFor(Direction direction, const Line& line, std::string_view keyText);

struct LineCheck {
    bool agrees;
    std::string report; // whole lines, each ending in "\n"
};

// Input line `number` checked against the result worked by hand for it (none when the hand file
// has no such line), after the same preparation as the line: the fewest slips that explain it.
LineCheck CheckLine(Direction direction, std::size_t number, const Line& line,
                    std::string_view keyText, std::optional<std::string_view> hand,
                    std::size_t width = kReportWidth);
// The same, handed to `report` a batch of whole lines at a time, so that the slips of a long line
// are never held whole: whether the line agrees, or none when `report` returned false. The
// words are the core's (ReportCheck); only the line's number is the companion's.
std::optional<bool> CheckLine(Direction direction, std::size_t number, const Line& line,
                              std::string_view keyText, std::optional<std::string_view> hand,
                              const std::function<bool(std::string_view)>& report,
                              std::size_t width = kReportWidth);

// The hand lines checked one after another: a hand line that is not its own line's result but the
// line before's, or whose line before was this line's result (a line doubled in the hand file, or
// left out of it), is said to be out of step instead of compared letter by letter. Otherwise as
// CheckLine.
class HandLines {
public:
    std::optional<bool> Check(Direction direction, std::size_t number, const Line& line,
                              std::string_view keyText, std::optional<std::string_view> hand,
                              const std::function<bool(std::string_view)>& report,
                              std::size_t width = kReportWidth);

private:
    std::string previousRight_;
    std::string previousHand_;
    bool previousAgreed_ = true;
};

// What the key means for every line: the positions of the padded keystream, whether any of them
// is a letter, and the warning about the key, without "drenvik-cli: warning: ", if one is due.
// counts are those of the key's Text; moreLines tells whether the key file held more than its
// first line.
struct KeyCheck {
    std::size_t keystreamPositions = 0;
    bool hasLetters = false;
    std::optional<std::string> warning;
};
KeyCheck CheckKey(const TextCounts& counts, bool moreLines);

// What the warning about a line is made of, gathered as the line goes by, whole or in pieces:
// its counts, its characters that are neither letters nor spaces (distinct, the first few by
// name), and its letters at positions the keystream does not reach.
class LineTally {
public:
    explicit LineTally(std::size_t keystreamPositions) : keystreamPositions_(keystreamPositions) {}

    // Whole characters of the line, in order: their bytes and their Text.
    void Add(std::string_view bytes, std::string_view text);

    [[nodiscard]] const TextCounts& Counts() const { return counts_; }
    [[nodiscard]] std::size_t KeystreamPositions() const { return keystreamPositions_; }
    [[nodiscard]] const Strangers& StrangersSeen() const { return strangers_.Found(); }
    [[nodiscard]] std::size_t LettersPastKeystream() const { return lettersPast_; }

private:
    std::size_t keystreamPositions_;
    TextCounts counts_;
    StrangerTally strangers_;
    std::size_t lettersPast_ = 0;
};

// The warning about one input line, without "drenvik-cli: warning: ", or none: the characters that
// are not letters and so give nothing, and the letters past the end of the keystream.
std::optional<std::string> LineWarning(Direction direction, std::size_t lineNumber,
                                       const Line& line, std::size_t keystreamPositions);
std::optional<std::string> LineWarning(Direction direction, std::size_t lineNumber,
                                       const LineTally& tally);

} // namespace drenvik::cli
