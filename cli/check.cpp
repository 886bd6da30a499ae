/*
 * Checks results worked by hand against the right ones, a line at a time. A worksheet is built for
 * each input line and compared with the hand line under a "line N: " heading. The stateful check
 * also remembers the line before, so that a hand file that has slipped by one line is named as
 * such and not as a heap of wrong letters; it needs the lines in order.
 */
#include "drenvik/check.h"

#include "reports.h"

#include <string>
#include <utility>

namespace drenvik::cli {

Worksheet SheetFor(Direction direction, const Line& line, std::string_view keyText) {
    return direction == Direction::Encrypt ? Worksheet::Encrypt(line.Text(), keyText)
                                           : Worksheet::Decrypt(line.Text(), keyText);
}

std::optional<bool> CheckLine(Direction direction, std::size_t number, const Line& line,
                              std::string_view keyText, std::optional<std::string_view> hand,
                              const std::function<bool(std::string_view)>& report,
                              std::size_t width) {
    return ReportCheck(SheetFor(direction, line, keyText), hand,
                       "line " + std::to_string(number) + ": ", report, width);
}

LineCheck CheckLine(Direction direction, std::size_t number, const Line& line,
                    std::string_view keyText, std::optional<std::string_view> hand,
                    std::size_t width) {
    CheckReport check = ReportCheck(SheetFor(direction, line, keyText), hand,
                                    "line " + std::to_string(number) + ": ", width);
    return {check.agrees, std::move(check.text)};
}

std::optional<bool> HandLines::Check(Direction direction, std::size_t number, const Line& line,
                                     std::string_view keyText, std::optional<std::string_view> hand,
                                     const std::function<bool(std::string_view)>& report,
                                     std::size_t width) {
    // An empty return means the report could not be delivered, which is kept apart from false, a
    // line that does not agree.
    const Worksheet sheet = SheetFor(direction, line, keyText);
    const std::string head = "line " + std::to_string(number) + ": ";
    std::string right = sheet.Letters();
    std::string wrote = hand ? PrepareHand(*hand).letters : std::string();
    std::optional<std::string> outOfStep;
    if (number > 1 && (!hand || wrote != right)) {
        if (hand && !wrote.empty() && wrote == previousRight_) {
            outOfStep = ResultOfAnother(head, number, number - 1);
        } else if (!previousAgreed_ && !previousHand_.empty() && previousHand_ == right) {
            outOfStep = ResultOfAnother(head, number - 1, number);
        }
    }
    const std::optional<bool> agrees = !outOfStep ? ReportCheck(sheet, hand, head, report, width)
                                       : report(*outOfStep) ? std::optional(false)
                                                            : std::nullopt;
    // Stored only after the report, since both comparisons above need the values of the line
    // before.
    previousRight_ = std::move(right);
    previousHand_ = std::move(wrote);
    previousAgreed_ = agrees.value_or(false);
    return agrees;
}

} // namespace drenvik::cli
