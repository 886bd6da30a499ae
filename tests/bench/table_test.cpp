// The benchmark's table loop stands in for the core and is measured as doing its work, so it must
// give the core's results: held here to the stepwise definition on the texts that take its
// different paths (whole groups of letters, groups with a gap, the padding of text and keystream,
// the chunk seams).
#include "drenvik/cipher.h"
#include "random_letters.h"
#include "rows.h"
#include "table_cipher.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace drenvik {
namespace {

struct TableCase {
    const char* name;
    std::string text;
    std::string key;
};

void PrintTo(const TableCase& row, std::ostream* os) {
    *os << row.name;
}

// Letters with every seventh a space or a non-letter, so that groups of five run both ways.
std::string Typed(std::size_t length, unsigned seed) {
    std::mt19937 rng(seed);
    std::string text = tests::RandomLetters(rng, length, tests::LetterCase::Mixed);
    for (std::size_t i = 3; i < text.size(); i += 7) {
        text[i] = " 1,\x80"[i % 4];
    }
    return text;
}

std::string Letters(std::size_t length, unsigned seed) {
    std::mt19937 rng(seed);
    return tests::RandomLetters(rng, length);
}

class TableCipherTest : public testing::TestWithParam<TableCase> {};

TEST_P(TableCipherTest, GivesTheCoresResults) {
    const TableCase& row = GetParam();
    EXPECT_EQ(bench::TableEncryptText(row.text, row.key), EncryptTextStepwise(row.text, row.key));
    EXPECT_EQ(bench::TableDecryptText(row.text, row.key), DecryptTextStepwise(row.text, row.key));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableCipherTest,
    testing::Values(TableCase{"Empty", "", ""}, TableCase{"EmptyKey", "attack at dawn", ""},
                    TableCase{"WorkedExample", "attack at dawn", "QWERTYUIOPASDFG"},
                    TableCase{"KeyOfOneLetterPadsToTwo", "abcdef", "z"},
                    TableCase{"KeyOfTwoLettersPadsToFour", "abcdef", "yz"},
                    TableCase{"KeyPaddedFromItsStart", "abcdefgh", "qwErty"},
                    TableCase{"SpacesInTextAndKey", "at tack  at da wn", "QWE RTY UIO PAS DFG"},
                    TableCase{"NonLettersTakePositions",
                              "a1b,c\x80"
                              "d~e",
                              "abc1defgh"},
                    TableCase{"ShortKeyDropsTheRest", Letters(40, 1), Letters(12, 2)},
                    TableCase{"WholeGroupsAcrossChunks", Letters(12'345, 3), Letters(12'350, 4)},
                    TableCase{"GapsAcrossChunks", Typed(12'345, 5), Typed(12'400, 6)},
                    TableCase{"KeyEndsInsideAChunk", Typed(9'000, 7), Letters(4'003, 8)}),
    tests::RowName);

} // namespace
} // namespace drenvik
