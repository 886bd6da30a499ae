// The check's report and "you wrote" row as the core gives them to every face: its words under the
// face's own name for the line, in batches of whole lines, and where each hand character stands.
// The companion's own tests hold the same words through its files and streams.
#include "drenvik/check.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace drenvik {
namespace {

constexpr std::string_view kDawn = "attack at dawn"; // RQYSW JVCSQ XGBDE
constexpr std::string_view kKey = "QWERTYUIOPASDFG";

TEST(ReportCheck, PutsTheFacesHeadBeforeTheCoresWords) {
    const Worksheet sheet = Worksheet::Encrypt(kDawn, kKey);
    const CheckReport agrees = ReportCheck(sheet, "rqysw-jvcsq-xgbde", "Your result: ");
    EXPECT_TRUE(agrees.agrees);
    EXPECT_EQ(agrees.text, "Your result: agrees\n  you wrote '-', which is no letter\n");
    // UTF-8 as the page converts it from its field: a character outside ASCII is named as typed.
    const CheckReport slip = ReportCheck(sheet,
                                         "RQYSW JVCSQ XGB\xc3\xa9"
                                         "E",
                                         "");
    EXPECT_FALSE(slip.agrees);
    EXPECT_EQ(slip.text, "1 slip\n"
                         "  group 3, letter 4: you wrote '\xc3\xa9', which is no letter, it is D:\n"
                         "    X (24) + F (6) = 30 - 26 = 4 = D\n");
    EXPECT_EQ(ReportCheck(sheet, std::nullopt, "line 2: ").text,
              "line 2: nothing to check against: there is no hand line for it\n");
}

TEST(ReportCheck, HandsOnWholeLinesAndStopsWhenRefused) {
    const Worksheet sheet = Worksheet::Encrypt(std::string(3000, 'a'), std::string(3000, 'a'));
    const std::string hand(3000, 'D'); // B each, and no cause for D
    std::vector<std::string> batches;
    const std::optional<bool> agrees = ReportCheck(sheet, hand, "", [&](std::string_view batch) {
        batches.emplace_back(batch);
        return true;
    });
    ASSERT_EQ(agrees, false);
    ASSERT_GT(batches.size(), 1u);
    for (const std::string& batch : batches) {
        EXPECT_EQ(batch.back(), '\n');
    }
    int calls = 0;
    EXPECT_EQ(ReportCheck(sheet, hand, "",
                          [&](std::string_view) {
                              ++calls;
                              return false;
                          }),
              std::nullopt);
    EXPECT_EQ(calls, 1);
}

// Cells for the right letters in order, "-" where one was left out; what was written too many
// after the letter it follows, or before the first.
TEST(LineUpHand, PlacesEachHandCharacter) {
    const Worksheet sheet = Worksheet::Encrypt(kDawn, kKey);
    const HandRow row = LineUpHand(sheet, CheckHand(sheet, "q RQYSW 36VCS\xc3\xa9Q XGDE"));
    const std::vector<std::string> written{"R", "Q", "Y", "S", "W", "36", "V", "C",
                                           "S", "Q", "X", "G", "-", "D",  "E"};
    EXPECT_EQ(row.beforeFirst, "Q");
    EXPECT_EQ(row.written, written);
    EXPECT_EQ(row.extra, (std::vector<std::pair<std::size_t, std::string>>{{8, "\xc3\xa9"}}));
    std::vector<bool> slipped(15, false);
    slipped[5] = slipped[12] = true;
    EXPECT_EQ(row.slipped, slipped);
}

// Compared letter by letter with as many letters as the result: nothing written too many.
TEST(LineUpHand, TooFarToExplainAsLongAsTheResult) {
    const Worksheet sheet = Worksheet::Encrypt(kDawn, kKey);
    const HandRow row = LineUpHand(sheet, CheckHand(sheet, "ABCDE FGHIJ KLMNO"));
    EXPECT_TRUE(row.extra.empty());
    EXPECT_TRUE(row.beforeFirst.empty());
    EXPECT_EQ(row.written.front(), "A");
}

TEST(ReportCheck, NamesLinesOutOfStep) {
    EXPECT_EQ(OnlyInHandFile(4, 3), "lines 4 to 6: only in the hand file\n");
    EXPECT_EQ(ResultOfAnother("line 3: ", 3, 2), "line 3: your line 3 is the result of line 2\n");
}

} // namespace
} // namespace drenvik
