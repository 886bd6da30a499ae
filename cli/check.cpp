#include "drenvik/check.h"

#include "reports.h"

#include <string>

namespace drenvik::cli {

Worksheet SheetFor(Direction direction, const Line& line, std::string_view keyText) {
    return direction == Direction::Encrypt ? Worksheet::Encrypt(line.Text(), keyText)
                                           : Worksheet::Decrypt(line.Text(), keyText);
}

std::optional<bool> CheckLine(Direction direction, std::size_t number, const Line& line,
                              std::string_view keyText, std::optional<std::string_view> hand,
                              const std::function<bool(std::string_view)>& report) {
    return ReportCheck(SheetFor(direction, line, keyText), hand,
                       "line " + std::to_string(number) + ": ", report);
}

LineCheck CheckLine(Direction direction, std::size_t number, const Line& line,
                    std::string_view keyText, std::optional<std::string_view> hand) {
    CheckReport check = ReportCheck(SheetFor(direction, line, keyText), hand,
                                    "line " + std::to_string(number) + ": ");
    return {check.agrees, std::move(check.text)};
}

} // namespace drenvik::cli
