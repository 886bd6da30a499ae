/*
 * Checks the window's text handling and form tables as plain functions and data, without opening a
 * window. Three table-driven suites each feed one row at a time to WithoutLineBreaks,
 * TextFromField or ButtonResult and compare the whole answer with the row's expectation. Two plain
 * tests then walk the form descriptions for tab order, bounds and lookup by name. The rows share
 * no mutable state, so they can run in any order.
 */
#include "rows.h"

#include <algorithm>
#include <drenvik/cipher.h>
#include <drenvik/window.h>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace drenvik::window {
namespace {

struct BreakCase {
    const char* name;
    std::u16string text;
    // Counted in UTF-16 units as a gap between them, so it may equal the text's length.
    std::size_t cursor;
    // Empty when the text holds no break, which tells "nothing to mend" apart from a mended text.
    std::optional<Mended> expected;
};

class WithoutLineBreaksTest : public testing::TestWithParam<BreakCase> {};

TEST_P(WithoutLineBreaksTest, DropsEveryMandatoryBreakAndKeepsTheCursorOnItsCharacter) {
    EXPECT_EQ(WithoutLineBreaks(GetParam().text, GetParam().cursor), GetParam().expected);
}

// The cursor moves back by one for each break dropped before it. In CrLfBeforeCursor it stands at
// 5, before the d; CR and LF both go, and 5 - 2 = 3 is still before the d. Breaks after the cursor
// leave it alone, as in CursorBeforeAll.
INSTANTIATE_TEST_SUITE_P(
    Table, WithoutLineBreaksTest,
    testing::Values(BreakCase{"None", u"ab c", 2, std::nullopt},
                    BreakCase{"TabAndNoBreakSpaceStay", u"a\tb\u00A0c", 1, std::nullopt},
                    BreakCase{"CrLfBeforeCursor", u"ab\r\ncd", 5, Mended{u"abcd", 3}},
                    BreakCase{"CursorAfterAll", u"\va\fb\u0085", 5, Mended{u"ab", 2}},
                    BreakCase{"CursorBeforeAll", u"a\u2028b\u2029", 0, Mended{u"ab", 0}},
                    BreakCase{"CursorBetweenTwo", u"\n\n", 1, Mended{u"", 0}}),
    tests::RowName);

struct TextCase {
    const char* name;
    std::u16string field;
    std::string text;
};

class TextFromFieldTest : public testing::TestWithParam<TextCase> {};

TEST_P(TextFromFieldTest, OnePositionPerCodePoint) {
    EXPECT_EQ(TextFromField(GetParam().field), GetParam().text);
}

// One foreign character as a string, so that rows can join it with literals by +.
const std::string F(1, drenvik::kForeignCharacter);

INSTANTIATE_TEST_SUITE_P(
    Table, TextFromFieldTest,
    testing::Values(TextCase{"AsciiAsIs", u"ab, C\t1", "ab, C\t1"},
                    TextCase{"AccentedLetter", u"caf\u00E9", "caf" + F},
                    TextCase{"SurrogatePair", u"a\U0001F600b", "a" + F + "b"},
                    TextCase{"LoneHighSurrogate",
                             u"a\xD83D"
                             u"b",
                             "a" + F + "b"},
                    TextCase{"LoneLowSurrogate",
                             u"a\xDE00"
                             u"b",
                             "a" + F + "b"},
                    TextCase{"LowThenHighIsTwo", u"\xDE00\xD83D", F + F},
                    TextCase{"HighAtEnd", u"ab\xD83D", "ab" + F},
                    // The edges of the planes and surrogate ranges.
                    TextCase{"FirstAndLastOutsideTheBasicPlane", u"\U00010000\U0010FFFF", F + F},
                    TextCase{"LoneSurrogatesAtTheRangesEdges",
                             u"\xD800"
                             u"a\xDBFF"
                             u"b\xDC00"
                             u"c\xDFFF",
                             F + "a" + F + "b" + F + "c" + F},
                    TextCase{"HighBeforeTheNextHigh", u"\xD800\xDBFF", F + F},
                    TextCase{"LowAtTheEdgeBeforeALow", u"\xDC00\xDFFF", F + F},
                    TextCase{"HighBeforeThePastTheLows", u"\xDBFF\xE000", F + F},
                    TextCase{"LowAfterTheBeforeTheHighs", u"\xD7FF\xDC00", F + F},
                    // None is a position, as no field holds one.
                    TextCase{"EachLineBreakDropped", u"\na\vb\fc\rd\u0085e\u2028f\u2029", "abcdef"},
                    TextCase{"NeighboursOfTheBreaksKept", u"\t\u000E\u0084\u0086\u2027\u202A",
                             "\t\x0e" + F + F + F + F}),
    tests::RowName);

struct ButtonCase {
    const char* name;
    Operation operation;
    std::u16string message;
    std::u16string key;
    // No value means there is nothing to show; an empty string is a real result, as for a message
    // of spaces only.
    std::optional<std::u16string> result;
};

class ButtonResultTest : public testing::TestWithParam<ButtonCase> {};

TEST_P(ButtonResultTest, ShowsTheCoreResultOrNothing) {
    EXPECT_EQ(ButtonResult(GetParam().operation, GetParam().message, GetParam().key),
              GetParam().result);
}

// Letters add up with A as 1, less 26 when past Z: T (20) and W (23) give 43 - 26 = 17, Q.
// Encrypting fills the message with X to a multiple of five. In OutsideTheBasicPlane two X follow
// the T and meet R and T, giving P and R, while the emoji's own position yields no letter, so four
// come out.
INSTANTIATE_TEST_SUITE_P(
    Table, ButtonResultTest,
    testing::Values(
        ButtonCase{"EmptyMessage", Operation::Encrypt, u"", u"KEY", std::nullopt},
        ButtonCase{"EmptyKey", Operation::Decrypt, u"abc", u"", std::nullopt},
        ButtonCase{"SpacesOnlyMessageCountsAsFilled", Operation::Encrypt, u"   ", u"KEYAB", u""},
        ButtonCase{"Encrypt", Operation::Encrypt, u"attack at dawn", u"QWERTYUIOPASDFG",
                   u"RQYSW JVCSQ XGBDE"},
        ButtonCase{"Decrypt", Operation::Decrypt, u"RQYSW JVCSQ XGBDE", u"QWERTYUIOPASDFG",
                   u"ATTACKATDAWNXXX"},
        // The emoji is one position: it takes the key's W, so the T after it pairs with E.
        ButtonCase{"OutsideTheBasicPlane", Operation::Encrypt, u"a\U0001F600t", u"QWERT", u"RYPR"},
        ButtonCase{"LineBreaksGiveNothingAndTakeNoKeyLetter", Operation::Encrypt,
                   u"attack\v at\u2028dawn", u"QWERT YUIOP\vASDFG\u0085", u"RQYSW JVCSQ XGBDE"}),
    tests::RowName);

TEST(FormsTest, TabOrderRunsThroughEveryFocusableControlOnce) {
    for (const Form* form : {&MainForm(), &AboutForm()}) {
        std::set<int> tabs;
        for (const Control& control : form->controls) {
            EXPECT_EQ(control.tab.has_value(), control.kind != Kind::Label) << control.name;
            if (control.tab) {
                // The insertion fails on a number already taken, so two controls sharing a tab
                // position are reported by name.
                EXPECT_TRUE(tabs.insert(*control.tab).second) << control.name;
            }
            EXPECT_LE(control.left + control.width, form->clientWidth) << control.name;
            EXPECT_LE(control.top + control.height, form->clientHeight) << control.name;
        }
        EXPECT_EQ(tabs.size(), form->name == "Form1" ? 8U : 1U);
        // With the numbers distinct, a highest one of size - 1 rules out a gap in a sequence
        // counted from 0.
        EXPECT_EQ(*tabs.rbegin(), static_cast<int>(tabs.size()) - 1);
    }
}

TEST(FormsTest, FindsControlsByName) {
    // Asserted, not expected, because the next line dereferences the result.
    ASSERT_NE(FindControl(MainForm(), "Button3"), nullptr);
    EXPECT_FALSE(FindControl(MainForm(), "Button3")->enabled);
    EXPECT_TRUE(FindControl(MainForm(), "Edit3")->readOnly);
    EXPECT_EQ(FindControl(AboutForm(), "Label1")->text, "Drenvik 1.0");
    EXPECT_EQ(FindControl(AboutForm(), "Edit1"), nullptr);
}

} // namespace
} // namespace drenvik::window
