// The worksheet's records position by position; that its result row is the real result on many
// inputs is in the property test.
#include "drenvik/worksheet.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace drenvik {

void PrintTo(const WorkPosition& p, std::ostream* os) {
    const auto show = [os](const auto& value) {
        if (value) {
            *os << testing::PrintToString(*value);
        } else {
            *os << "none";
        }
    };
    *os << "{" << testing::PrintToString(p.text) << ", ";
    show(p.key);
    *os << ", ";
    show(p.textValue);
    *os << ", ";
    show(p.keyValue);
    *os << ", ";
    show(p.resultValue);
    *os << ", ";
    show(p.result);
    *os << "}";
}

namespace {

constexpr std::nullopt_t none = std::nullopt;

std::vector<WorkPosition> All(const Worksheet& sheet) {
    std::vector<WorkPosition> positions;
    for (std::size_t k = 0; k < sheet.Size(); ++k) {
        positions.push_back(sheet.At(k));
    }
    return positions;
}

TEST(Worksheet, EncryptPadsBothAndWorksEachPosition) {
    // N+S wraps past 26; the comma gives nothing but takes its keystream letter; the message
    // pads with X and the keystream with its own first letters, the digit among them.
    const std::vector<WorkPosition> expected{
        {'N', 'S', 14, 19, 7, 'G'},      {',', 'B', none, 2, none, none},
        {'A', '1', 1, none, none, none}, {'X', 'S', 24, 19, 17, 'Q'},
        {'X', 'B', 24, 2, 26, 'Z'},
    };
    EXPECT_EQ(All(Worksheet::Encrypt("n, a", "sb1")), expected);
}

TEST(Worksheet, DecryptPadsOnlyTheKeystreamAndStopsWhereItEnds) {
    // R-X borrows 26, equal letters give Z; a one-letter keystream pads to two positions only.
    const std::vector<WorkPosition> expected{
        {'R', 'X', 18, 24, 20, 'T'},
        {'X', 'X', 24, 24, 26, 'Z'},
        {'C', none, 3, none, none, none},
    };
    EXPECT_EQ(All(Worksheet::Decrypt("r x c", "x")), expected);
}

TEST(Worksheet, EmptyTextHasNoPositions) {
    EXPECT_EQ(Worksheet::Encrypt("  ", "ABCDE").Size(), 0u);
    EXPECT_EQ(Worksheet::Decrypt("", "ABCDE").Letters(), "");
}

} // namespace
} // namespace drenvik
