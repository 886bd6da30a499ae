/*
 * Checks functions that edit a semicolon-separated list of folders, taken in and handed back as
 * strings. SameFolder compares an entry with a folder, Entries splits a list outside quotes, and
 * Add and Remove return the edited list with a Change that says what happened. Most cases are
 * table rows; an Add row that made a change is fed on to Remove, which has to give back the
 * starting text.
 */
#include <drenvik/userpath.h>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace drenvik::userpath {
namespace {

const std::u16string kDir = u"C:\\Users\\Zo\u00EB\\AppData\\Local\\Programs\\Drenvik";

std::string Name(const char* name) {
    return name;
}

struct SameCase {
    const char* name;
    std::u16string entry;
    bool same;
    // GoogleTest finds this by argument-dependent lookup and prints a row by its name; without it
    // a failing row would be shown as raw bytes.
    friend void PrintTo(const SameCase& row, std::ostream* out) { *out << row.name; }
};

class SameFolderTest : public testing::TestWithParam<SameCase> {};

TEST_P(SameFolderTest, ComparesAsWindowsLooksFoldersUp) {
    EXPECT_EQ(SameFolder(GetParam().entry, kDir), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SameFolderTest,
    testing::Values(
        SameCase{"Itself", kDir, true},
        SameCase{"OtherCase", u"c:\\USERS\\ZO\u00CB\\appdata\\local\\programs\\DRENVIK", true},
        SameCase{"TrailingBackslashes", kDir + u"\\\\", true},
        SameCase{"Quoted", u"\"" + kDir + u"\"", true},
        SameCase{"QuotedWithBackslash", u"\"" + kDir + u"\\\"", true},
        SameCase{"Parent", u"C:\\Users\\Zo\u00EB\\AppData\\Local\\Programs", false},
        SameCase{"LongerName", kDir + u"2", false},
        SameCase{"Unexpanded", u"%LOCALAPPDATA%\\Programs\\Drenvik", false},
        SameCase{"OtherLetter", u"C:\\Users\\Zoe\\AppData\\Local\\Programs\\Drenvik", false},
        SameCase{"Empty", u"", false}),
    [](const auto& row) { return Name(row.param.name); });

TEST(SameFolderTest, UpperCasesTheLettersOfTheCommonScripts) {
    EXPECT_TRUE(SameFolder(u"C:\\\u0161\u0107\u0142\u00FF\u03C3\u0436\u0451",
                           u"C:\\\u0160\u0106\u0141\u0178\u03A3\u0416\u0401"));
    // The two signs are 0x20 apart, 0xF7 and 0xD7, like the letters around them, so an offset
    // applied to the whole range would match them.
    EXPECT_FALSE(SameFolder(u"C:\\\u00F7", u"C:\\\u00D7")); // division and multiplication signs
    EXPECT_FALSE(SameFolder(u"C:\\", u""));
}

struct EditCase {
    const char* name;
    std::u16string before;
    Change change;
    std::u16string after;
    friend void PrintTo(const EditCase& row, std::ostream* out) { *out << row.name; }
};

class AddTest : public testing::TestWithParam<EditCase> {};

TEST_P(AddTest, AddsTheFolderOnceAndRemoveGivesBackThePathWhole) {
    const Edited added = Add(GetParam().before, kDir);
    EXPECT_EQ(added.change, GetParam().change);
    EXPECT_EQ(added.value, GetParam().after);
    // Rows that changed nothing are left out: there the folder stood in the list before Add, so
    // Remove would take out an entry Add did not write.
    if (added.change == Change::Made) {
        const Edited removed = Remove(added.value, kDir);
        EXPECT_EQ(removed.change, Change::Made);
        EXPECT_EQ(removed.value, GetParam().before);
    }
}

const std::u16string kTools = u"C:\\Tools;%USERPROFILE%\\bin";

// A new entry goes before the trailing semicolons and brings one of its own: ";;" becomes ";" +
// kDir + ";;", and taking out the folder with one semicolon leaves ";;" again.
INSTANTIATE_TEST_SUITE_P(
    Table, AddTest,
    testing::Values(
        EditCase{"Empty", u"", Change::Made, kDir},
        EditCase{"Entries", kTools, Change::Made, kTools + u";" + kDir},
        EditCase{"TrailingSeparator", kTools + u";", Change::Made, kTools + u";" + kDir + u";"},
        EditCase{"TrailingSeparators", kTools + u";;", Change::Made, kTools + u";" + kDir + u";;"},
        EditCase{"OnlySeparators", u";;", Change::Made, u";" + kDir + u";;"},
        EditCase{"QuotedSemicolon", u"\"C:\\a;b\"", Change::Made, u"\"C:\\a;b\";" + kDir},
        EditCase{"AlreadyThere", kTools + u";" + kDir, Change::NotNeeded, kTools + u";" + kDir},
        EditCase{"AlreadyThereOtherwiseWritten",
                 u"\"C:\\USERS\\ZO\u00CB\\APPDATA\\LOCAL\\PROGRAMS\\DRENVIK\\\";" + kTools,
                 Change::NotNeeded,
                 u"\"C:\\USERS\\ZO\u00CB\\APPDATA\\LOCAL\\PROGRAMS\\DRENVIK\\\";" + kTools},
        // Inside quotes the semicolon is no separator, so the folder there is no entry of its own.
        EditCase{"InsideAnotherQuotedEntry", u"\"C:\\x;" + kDir + u"\"", Change::Made,
                 u"\"C:\\x;" + kDir + u"\";" + kDir}),
    [](const auto& row) { return Name(row.param.name); });

TEST(AddTest, KeepsToWindowsLimit) {
    // Leaves room for exactly one separator and the folder, so the sum is kMaxLength and still
    // fits; one more letter makes Add hand the text back unchanged.
    const std::u16string fits(kMaxLength - kDir.size() - 1, u'a');
    const Edited longest = Add(fits, kDir);
    EXPECT_EQ(longest.change, Change::Made);
    EXPECT_EQ(longest.value.size(), kMaxLength);

    const std::u16string over = fits + u"a";
    const Edited refused = Add(over, kDir);
    EXPECT_EQ(refused.change, Change::TooLong);
    EXPECT_EQ(refused.value, over);
}

TEST(AddTest, QuotesAFolderWithASemicolon) {
    const Edited added = Add(kTools, u"D:\\a;b\\Drenvik");
    EXPECT_EQ(added.value, kTools + u";\"D:\\a;b\\Drenvik\"");
    EXPECT_TRUE(Contains(added.value, u"D:\\a;b\\Drenvik"));
    EXPECT_FALSE(Contains(added.value, u"b\\Drenvik"));
    EXPECT_EQ(Remove(added.value, u"D:\\a;b\\Drenvik").value, kTools);
}

TEST(EntriesTest, SplitsAtSemicolonsOutsideQuotes) {
    // Five entries: the doubled semicolon and the last one each give an empty entry. An empty text
    // counts as one empty entry, not as none.
    EXPECT_EQ(Entries(u"C:\\a;\"C:\\b;c\";;%X%\\d;"),
              (std::vector<std::u16string_view>{u"C:\\a", u"\"C:\\b;c\"", u"", u"%X%\\d", u""}));
    EXPECT_EQ(Entries(u""), std::vector<std::u16string_view>{u""});
}

class RemoveTest : public testing::TestWithParam<EditCase> {};

TEST_P(RemoveTest, TakesOutTheLastEntryThatIsTheFolderAndNothingElse) {
    const Edited removed = Remove(GetParam().before, kDir);
    EXPECT_EQ(removed.change, GetParam().change);
    EXPECT_EQ(removed.value, GetParam().after);
}

// One separator goes with the entry. In EmptyEntriesStay four semicolons become three, so the
// empty entries on both sides of the folder remain.
INSTANTIATE_TEST_SUITE_P(
    Table, RemoveTest,
    testing::Values(
        EditCase{"Alone", kDir, Change::Made, u""},
        EditCase{"First", kDir + u";" + kTools, Change::Made, kTools},
        EditCase{"Middle", u"C:\\a;" + kDir + u";C:\\b", Change::Made, u"C:\\a;C:\\b"},
        EditCase{"OtherwiseWritten", u"C:\\a;\"" + kDir + u"\\\"", Change::Made, u"C:\\a"},
        EditCase{"TwiceTheLastGoes", kDir + u";C:\\a;" + kDir, Change::Made, kDir + u";C:\\a"},
        EditCase{"EmptyEntriesStay", u"C:\\a;;" + kDir + u";;C:\\b", Change::Made,
                 u"C:\\a;;;C:\\b"},
        EditCase{"NotThere", kTools, Change::NotNeeded, kTools},
        EditCase{"OnlyAParent", u"C:\\Users", Change::NotNeeded, u"C:\\Users"},
        EditCase{"Empty", u"", Change::NotNeeded, u""}),
    [](const auto& row) { return Name(row.param.name); });

} // namespace
} // namespace drenvik::userpath
