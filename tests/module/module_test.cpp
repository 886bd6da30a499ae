// The page's module through its C interface, as the page's script calls it: texts written into the
// room it gives, answers read from what it gives out.
#include <drenvik/web.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

void Put(DrenvikField field, std::u16string_view text) {
    char16_t* room = drenvik_field(field, static_cast<uint32_t>(text.size()));
    ASSERT_NE(room, nullptr);
    std::copy(text.begin(), text.end(), room);
}

std::u16string Out() {
    return {drenvik_out(), drenvik_out_units()};
}

// The module's JSON is ASCII, everything else escaped.
std::string Ascii(std::u16string_view text) {
    std::string ascii;
    for (const char16_t ch : text) {
        EXPECT_LT(ch, 0x80) << "not escaped";
        ascii += static_cast<char>(ch);
    }
    return ascii;
}

class ModuleTest : public testing::Test {
protected:
    void SetUp() override { drenvik_clear(); }
    void TearDown() override { drenvik_clear(); }

    static std::optional<std::u16string> Run(int32_t operation, std::u16string_view message,
                                             std::u16string_view key) {
        Put(DRENVIK_MESSAGE, message);
        Put(DRENVIK_KEY, key);
        if (drenvik_run(operation) == 0) {
            return std::nullopt;
        }
        return Out();
    }
};

struct RunCase {
    const char* name;
    int32_t operation;
    std::u16string message;
    std::u16string key;
    std::optional<std::u16string> result;
};

class RunTest : public ModuleTest, public testing::WithParamInterface<RunCase> {};

TEST_P(RunTest, GivesWhatTheButtonShows) {
    EXPECT_EQ(Run(GetParam().operation, GetParam().message, GetParam().key), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunTest,
    testing::Values(
        RunCase{"Encrypt", 0, u"hello world", u"KEYSTREAMLETTERSXY", u"SJKEI OTSYP"},
        RunCase{"Decrypt", 1, u"SJKEI OTSYP", u"KEYSTREAMLETTERSXY", u"HELLOWORLD"},
        // A surrogate pair and a lone surrogate each take one key letter, as in the windows.
        RunCase{"PairIsOnePosition", 0, u"A\U0001F600B", u"ABC", u"BEYZ"},
        RunCase{"LoneSurrogateIsOnePosition", 0,
                u"A\xD83D"
                u"B",
                u"ABC", u"BEYZ"},
        RunCase{"SpacesOnlyCountAsFilled", 0, u"   ", u"K", u""},
        RunCase{"EmptyMessageDoesNothing", 0, u"", u"K", std::nullopt},
        RunCase{"EmptyKeyDoesNothing", 1, u"ABC", u"", std::nullopt}),
    [](const testing::TestParamInfo<RunCase>& row) { return std::string(row.param.name); });

TEST_F(ModuleTest, MendsLineBreaksAndMovesTheCursor) {
    Put(DRENVIK_KEY, u"ab\r\ncd\u2028");
    EXPECT_EQ(drenvik_mend(DRENVIK_KEY, 5), 3);
    EXPECT_EQ(Out(), u"abcd");
    Put(DRENVIK_HAND, u"ab\tc");
    EXPECT_EQ(drenvik_mend(DRENVIK_HAND, 2), -1);
    EXPECT_EQ(drenvik_mend(7, 0), -1);
    EXPECT_EQ(drenvik_field(7, 1), nullptr);
}

TEST_F(ModuleTest, ChecksAgainstTheOperationLastRun) {
    // Before any operation the check works from Encrypt.
    Put(DRENVIK_MESSAGE, u"SJKEI OTSYP");
    Put(DRENVIK_KEY, u"KEYSTREAMLETTERSXY");
    Put(DRENVIK_HAND, u"HELLOWORLD");
    EXPECT_EQ(drenvik_check(), 0);
    ASSERT_TRUE(Run(1, u"SJKEI OTSYP", u"KEYSTREAMLETTERSXY"));
    Put(DRENVIK_HAND, u"hello world");
    EXPECT_EQ(drenvik_check(), 1);
    EXPECT_EQ(Out(), u"Your result: agrees\n");
    // An empty field makes it do nothing, as it does the buttons; Clear all starts from Encrypt.
    Put(DRENVIK_KEY, u"");
    EXPECT_EQ(drenvik_check(), -1);
    drenvik_clear();
    Put(DRENVIK_MESSAGE, u"SJKEI OTSYP");
    Put(DRENVIK_KEY, u"KEYSTREAMLETTERSXY");
    Put(DRENVIK_HAND, u"HELLOWORLD");
    EXPECT_EQ(drenvik_check(), 0);
}

TEST_F(ModuleTest, ReportsInTheCoresWordsWithTheHandsCharactersKept) {
    ASSERT_TRUE(Run(0, u"hello world", u"KEYSTREAMLETTERSXY"));
    // A line longer than a terminal's stays one line: the page wraps it.
    Put(DRENVIK_HAND, u"SJKEI OTSY\u00E9");
    EXPECT_EQ(drenvik_check(), 0);
    EXPECT_EQ(Out(), u"Your result: 1 slip\n"
                     u"  group 2, letter 5: you wrote '\u00E9', which is no letter, it is P: "
                     u"D (4) + L (12) = 16 = P\n");
}

TEST_F(ModuleTest, WorksheetShowsTypedCharactersAndTheHandOnlyWhenChecked) {
    ASSERT_TRUE(Run(0, u"h\u00E9\xD83D", u"ab"));
    Put(DRENVIK_HAND, u"IY");
    ASSERT_EQ(drenvik_worksheet(0), 1);
    const std::string plain = Ascii(Out());
    // The accented letter as typed, the lone surrogate as "?", the padding from position 3.
    EXPECT_NE(plain.find(R"("label":"message","part":"text","cells":["H","\u00e9","?","X","X"])"),
              std::string::npos)
        << plain;
    EXPECT_NE(plain.find(R"("paddingFrom":3)"), std::string::npos);
    EXPECT_NE(plain.find(R"("label":"key","part":"key","cells":["A","B","A","B",""])"),
              std::string::npos);
    EXPECT_EQ(plain.find("you wrote"), std::string::npos);

    ASSERT_EQ(drenvik_worksheet(1), 1);
    const std::string checked = Ascii(Out());
    EXPECT_NE(checked.find(R"("label":"you wrote","part":"hand","cells":["I","","","Y",""])"),
              std::string::npos)
        << checked;
    EXPECT_NE(checked.find(R"("label":"slips","part":"marks","cells":["","","","^",""])"),
              std::string::npos);

    Put(DRENVIK_MESSAGE, u"");
    EXPECT_EQ(drenvik_worksheet(0), 0);
}

// The rows of a worksheet's JSON, without what comes before them.
std::string Rows(const std::string& sheet) {
    return sheet.substr(sheet.find(R"("rows":)"));
}

TEST_F(ModuleTest, WorksheetOfALongTextShowsItsStartAsTheWholeTextsSheetHasIt) {
    // 3001 positions: spaces take none, a pair one; the key's padding and the message's lie far
    // past what the sheet shows.
    std::u16string message = u"\U0001F600";
    for (int i = 0; i < 3000; ++i) {
        message += i % 2 == 0 ? u"a " : u"b";
    }
    for (const int32_t operation : {0, 1}) {
        ASSERT_TRUE(Run(operation, message, u"XYZ" + message.substr(2, 1200)));
        ASSERT_EQ(drenvik_worksheet(0), 1);
        const std::string start = Ascii(Out());
        EXPECT_NE(start.find(R"("shown":500,)"), std::string::npos) << start.substr(0, 200);
        EXPECT_NE(start.find("The worksheet shows the first 500 positions."), std::string::npos);
        // Checked, the sheet is worked whole, to line the hand up with the whole result.
        Put(DRENVIK_HAND, u"");
        ASSERT_EQ(drenvik_worksheet(1), 1);
        const std::string whole = Ascii(Out());
        const std::string rows = Rows(start);
        EXPECT_EQ(Rows(whole).substr(0, rows.find(R"({"label":"result","part":"blank")")),
                  rows.substr(0, rows.find(R"({"label":"result","part":"blank")")));
    }
}

TEST_F(ModuleTest, FormsGiveCaptionsWithTheirMnemonics) {
    drenvik_forms();
    const std::string forms = Ascii(Out());
    for (const char* control :
         {R"({"name":"Button1","kind":"button","text":"Encrypt","mnemonic":0,"tab":2,)"
          R"("enabled":true,"readOnly":false})",
          R"({"name":"Button3","kind":"button","text":"Help","mnemonic":0,"tab":5,)"
          R"("enabled":false,"readOnly":false})",
          R"({"name":"Edit3","kind":"edit","text":"","mnemonic":null,"tab":4,)"
          R"("enabled":true,"readOnly":true})",
          R"({"name":"Label7","kind":"label","text":"Built with WebAssembly",)",
          R"({"name":"Check","kind":"button","text":"Check","mnemonic":4,"tab":9,)"}) {
        EXPECT_NE(forms.find(control), std::string::npos) << control << "\n" << forms;
    }
}

} // namespace
