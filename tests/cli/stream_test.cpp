// A line read, decoded and enciphered in pieces against the whole-line functions, for every piece
// size from 1 to 70 and for every place a line can be cut in two.
#include "arguments.h"
#include "drenvik/cipher.h"
#include "drenvik/cli.h"
#include "lines.h"
#include "reports.h"
#include "rows.h"
#include "stream.h"
#include "text.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace drenvik::cli {
namespace {

using namespace std::string_literals;

// Every line in the cases below is shorter than 70 bytes, so the largest steps hand over the whole
// line as a single piece.
constexpr std::size_t kLargestPiece = 70;

// The line in pieces of `step` bytes, the last maybe shorter; an empty line is one empty piece.
std::vector<std::string_view> Pieces(std::string_view line, std::size_t step) {
    // The pieces are views into the caller's bytes, so the line must outlive them. "abcdefg" with
    // a step of 3 gives "abc", "def" and "g".
    std::vector<std::string_view> pieces;
    // The step must be at least 1, since with 0 the position would never advance.
    for (std::size_t at = 0; at < line.size(); at += step) {
        pieces.push_back(line.substr(at, step));
    }
    // Without this piece the loop in Stream would not run for an empty line, and the stream and
    // the decoder would never be told that the line ended.
    if (pieces.empty()) {
        pieces.emplace_back();
    }
    return pieces;
}

// A cut at 0 gives an empty first piece and a cut at the line's size an empty last one. A larger
// cut would make substr throw.
std::vector<std::string_view> CutOnceAt(std::string_view line, std::size_t cut) {
    return {line.substr(0, cut), line.substr(cut)};
}

// The result holds the first line's result, a '|' and the result of "ab". The text and the warning
// are about the first line alone.
struct Streamed {
    std::string result;
    std::string text;
    std::optional<std::string> warning;
};

// Two lines through one stream, the first given as pieces: what the stream carries from one line
// must not reach the next.
Streamed Stream(Direction direction, const Key& key, const std::vector<std::string_view>& pieces) {
    const std::size_t positions = PaddedKeystreamLength(key.counts.positions);
    LineStream stream(direction, key.keystream, positions, true);
    // The decoder gets the same pieces as the stream, so a character put together wrongly shows in
    // the text even where the result would hide it.
    Utf8Pieces decoder;
    Streamed streamed;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Only the final piece carries the flag, and it may be empty. It is what tells both
        // objects that an unfinished sequence will get no more bytes.
        const bool last = i + 1 == pieces.size();
        streamed.result += stream.Next(pieces[i], last);
        streamed.text += decoder.Next(pieces[i], last).text;
    }
    // The tally is read before "ab" goes in, so that it describes the first line only.
    streamed.warning = LineWarning(direction, 1, stream.Tally());
    streamed.result += '|';
    streamed.result += stream.Next("ab", true);
    return streamed;
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. The line and the key are raw bytes and need not be well-formed UTF-8.
struct StreamCase {
    const char* name;
    std::string line;
    std::string key;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StreamCase. Failures then show the row's name instead of a dump of the struct.
void PrintTo(const StreamCase& row, std::ostream* os) {
    *os << row.name;
}

class LineStreamTest : public testing::TestWithParam<std::tuple<StreamCase, Direction>> {
protected:
    [[nodiscard]] const std::string& Line() const { return std::get<0>(GetParam()).line; }
    [[nodiscard]] Direction Way() const { return std::get<1>(GetParam()); }
    // Stream reads the keystream of this key. Whole decodes with false instead and takes only the
    // count of positions from its key.
    [[nodiscard]] Key TheKey() const { return DecodeKey(std::get<0>(GetParam()).key, true); }

    // What the whole-line functions give, and the second line "ab" after it.
    [[nodiscard]] Streamed Whole() const {
        const Key key = DecodeKey(std::get<0>(GetParam()).key, false);
        const std::string keyText = TextFromUtf8(std::get<0>(GetParam()).key);
        const auto cipher = [&](std::string_view text) {
            return Way() == Direction::Encrypt ? EncryptText(text, keyText)
                                               : DecryptText(text, keyText);
        };
        // The type needs its cli:: here, because inside the class the plain name finds the member
        // function Line().
        const cli::Line line = DecodeLine(Line());
        // The values follow the member order of Streamed: result, text, warning. The line number 1
        // must match the one in Stream, or equal warnings would compare as different.
        return {cipher(line.Text()) + "|" + cipher("ab"), TextFromUtf8(Line()),
                LineWarning(Way(), 1, line, PaddedKeystreamLength(key.counts.positions))};
    }
};

// These are EXPECTs, so one wrong field does not hide the others, and the message names the
// failing split, as in "pieces of 3".
void ExpectSame(const Streamed& streamed, const Streamed& whole, const char* how,
                std::size_t size) {
    EXPECT_EQ(streamed.result, whole.result) << how << size;
    EXPECT_EQ(streamed.text, whole.text) << how << size;
    EXPECT_EQ(streamed.warning, whole.warning) << how << size;
}

TEST_P(LineStreamTest, GivesTheWholeLineResultForEveryPieceSize) {
    const Streamed whole = Whole();
    const Key key = TheKey();
    for (std::size_t step = 1; step <= kLargestPiece; ++step) {
        ExpectSame(Stream(Way(), key, Pieces(Line(), step)), whole, "pieces of ", step);
    }
}

TEST_P(LineStreamTest, GivesTheWholeLineResultWhereverTheLineIsCut) {
    const Streamed whole = Whole();
    const Key key = TheKey();
    // The bound includes the line's size. For the six bytes of "abc\xF0\x9F\x98", cut 4 parts the
    // lead byte from its continuations, and cut 6 leaves an empty last piece to reveal that the
    // sequence is incomplete.
    for (std::size_t cut = 0; cut <= Line().size(); ++cut) {
        ExpectSame(Stream(Way(), key, CutOnceAt(Line(), cut)), whole, "cut at ", cut);
    }
}

// At 234 characters the key is longer than any line here. Its start mixes both cases, spaces,
// punctuation and a digit.
const std::string kLongKey = "the keystream, Made by Hand 4 us: " + std::string(200, 'q');

// Each of the 14 rows runs in both directions. Some literals are split because a hex escape takes
// in every hex digit after it: "\xA8" followed directly by "da" would be read as one escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineStreamTest,
    testing::Combine(
        testing::Values(
            StreamCase{"Empty", "", kLongKey}, StreamCase{"SpacesOnly", "     ", kLongKey},
            StreamCase{"LettersAcrossGroups", "Attack at dawn, then hold the bridge till noon",
                       kLongKey},
            StreamCase{"EachLengthModFive", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstu", "K"},
            // A break cut by a piece's end takes no position when it is whole again.
            StreamCase{"LineBreaks",
                       "at\vta\fck\r a\xC2\x85t \xE2\x80\xA8"
                       "da\xE2\x80\xA9wn\xC2\x85\xC3\xA9\xE2\x80\xA8,\n",
                       kLongKey},
            StreamCase{"TwoByteCharacters",
                       "caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
                       "e du jour",
                       kLongKey},
            StreamCase{"ThreeAndFourByteCharacters",
                       "a\xE2\x82\xAC"
                       "b\xF0\x9F\x98\x80"
                       "c\xE2\x80\xAF"
                       "d",
                       kLongKey},
            // Each ill-formed subpart is one position however the bytes are cut: a surrogate is
            // three, a truncated sequence before a letter one, a lead with no continuation one.
            StreamCase{"IllFormedSubparts",
                       "x\xED\xA0\x80y\xE2\x82z\xF0\x90\x80w\xC3\x80\x80\xFF\xC0\xAFv"
                       "\xF4\x90\x80\x80u\xE0\x80t",
                       kLongKey},
            StreamCase{"CutSequenceAtLineEnd", "abc\xF0\x9F\x98", kLongKey},
            StreamCase{"LeadAtLineEnd", "abcd\xE2", kLongKey},
            StreamCase{"ManyStrangers", "a1b2c3d4e5f6g7!!h8 \xC3\xA9\xC3\xA9", kLongKey},
            StreamCase{"KeystreamRunsOut", "Attack at dawn, \xC3\xA9 then hold the bridge",
                       "abc1d"},
            StreamCase{"KeyOfOneCharacter", "abcdefg", "z"},
            StreamCase{"KeyOfNonLettersOnly", "abcdefg", "12 34"}),
        testing::Values(Direction::Encrypt, Direction::Decrypt)),
    [](const testing::TestParamInfo<std::tuple<StreamCase, Direction>>& row) {
        // The direction is part of the name, as in "EmptyEncrypt", because each row occurs twice
        // and GoogleTest requires unique names.
        return std::string(std::get<0>(row.param).name) +
               (std::get<1>(row.param) == Direction::Encrypt ? "Encrypt" : "Decrypt");
    });

// unique_ptr does not call its deleter on null, so fclose never gets a null pointer. Closing a
// file from tmpfile also deletes it.
struct FileCloser {
    void operator()(std::FILE* file) const { static_cast<void>(std::fclose(file)); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

FileHandle FileWith(const std::string& bytes) {
    FileHandle file(std::tmpfile());
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file.get()), bytes.size());
    // The readers work on the descriptor, so bytes still in the stdio buffer would be invisible to
    // them.
    EXPECT_EQ(std::fflush(file.get()), 0);
    // Writing leaves the offset at the end, where a reader would find no input.
    EXPECT_EQ(lseek(fileno(file.get()), 0, SEEK_SET), 0);
    return file;
}

// The lines as NextPiece gives them, the pieces of each run together.
std::vector<std::string> LinesInPieces(const std::string& bytes, std::size_t step,
                                       std::size_t maxLine, LineReader::State& state) {
    const FileHandle file = FileWith(bytes);
    LineReader reader(fileno(file.get()), maxLine);
    std::vector<std::string> lines;
    // True while the last piece seen did not end its line, so the next piece is appended instead
    // of starting a new entry.
    bool open = false;
    while (const auto piece = reader.NextPiece(step)) {
        if (!open) {
            lines.emplace_back();
        }
        EXPECT_LE(piece->bytes.size(), step);
        lines.back() += piece->bytes;
        open = !piece->last;
    }
    // Read after the loop, the state tells why the pieces stopped, which the lines alone cannot
    // show.
    state = reader.Status();
    return lines;
}

std::vector<std::string> WholeLines(const std::string& bytes, std::size_t maxLine,
                                    LineReader::State& state) {
    const FileHandle file = FileWith(bytes);
    LineReader reader(fileno(file.get()), maxLine);
    std::vector<std::string> lines;
    while (const auto line = reader.Next()) {
        lines.emplace_back(*line);
    }
    state = reader.Status();
    return lines;
}

struct PiecesCase {
    const char* name;
    std::string bytes;
    std::size_t maxLine;
};

void PrintTo(const PiecesCase& row, std::ostream* os) {
    *os << row.name;
}

class NextPieceTest : public testing::TestWithParam<PiecesCase> {};

// Whole lines are the definition: their line ends, byte order mark and limit, piece by piece.
TEST_P(NextPieceTest, GivesTheLinesNextGives) {
    LineReader::State wholeState{};
    const std::vector<std::string> whole =
        WholeLines(GetParam().bytes, GetParam().maxLine, wholeState);
    // The byte order mark has three bytes, so steps 1 and 2 are shorter than the mark itself.
    for (std::size_t step = 1; step <= 8; ++step) {
        LineReader::State state{};
        std::vector<std::string> lines =
            LinesInPieces(GetParam().bytes, step, GetParam().maxLine, state);
        // Over the limit, Next gives none of the line and NextPiece some of it.
        if (state == LineReader::State::TooLong && lines.size() > whole.size()) {
            // With a limit of 4, "abcd\nabcde\nab\n" may leave a partial second entry here where
            // Next gave only "abcd". The size check keeps a good line when no such part was given.
            lines.pop_back();
        }
        EXPECT_EQ(std::make_pair(lines, state), std::make_pair(whole, wholeState))
            << "pieces of " << step;
    }
}

// As a string of its own it can be joined to "ab" with +, where a single literal would read the a
// and b as more digits of the last escape.
const std::string kMark = "\xEF\xBB\xBF";

INSTANTIATE_TEST_SUITE_P(
    Cases, NextPieceTest,
    testing::Values(PiecesCase{"Empty", "", LineReader::kNoLimit},
                    PiecesCase{"LastLineWithoutNewline", "abcdefghij\nklm", LineReader::kNoLimit},
                    PiecesCase{"CrLfAndCrBeforeEnd", "abc\r\nde\r\r\nf\rg\nhij\r",
                               LineReader::kNoLimit},
                    PiecesCase{"EmptyLines", "\n\r\n\nab\n\n", LineReader::kNoLimit},
                    PiecesCase{"MarkAtStart", kMark + "ab\r\ncd", LineReader::kNoLimit},
                    PiecesCase{"MarkAlone", kMark, LineReader::kNoLimit},
                    PiecesCase{"MarkPrefixAlone", "\xEF\xBB", LineReader::kNoLimit},
                    PiecesCase{"MarkAndCr", kMark + "\r", LineReader::kNoLimit},
                    PiecesCase{"OnlyOneMarkDropped", kMark + kMark + "ab", LineReader::kNoLimit},
                    PiecesCase{"MarkOnSecondLineKept", "a\n" + kMark, LineReader::kNoLimit},
                    PiecesCase{"AtTheLimit", kMark + "abcd\r\nefgh\r\n", 4},
                    PiecesCase{"OverTheLimit", "abcd\nabcde\nab\n", 4},
                    PiecesCase{"OverTheLimitFarBeyondOneRead", std::string(300000, 'a'), 100000}),
    tests::RowName);

class KeyPiecesTest : public testing::TestWithParam<std::string> {};

TEST_P(KeyPiecesTest, GivesTheKeystreamAndCountsOfTheWholeKey) {
    const Key whole = DecodeKey(GetParam(), true);
    for (std::size_t step = 1; step <= 8; ++step) {
        // The flag must match the one given to DecodeKey above, so that both keys are built alike.
        KeyPieces pieces(true);
        const std::vector<std::string_view> cut = Pieces(GetParam(), step);
        for (std::size_t i = 0; i < cut.size(); ++i) {
            pieces.Add(cut[i], i + 1 == cut.size());
        }
        // Take comes after the piece marked last, when a sequence cut off at the key's end has
        // been settled.
        const Key key = pieces.Take();
        EXPECT_EQ(std::make_tuple(key.keystream, key.counts, key.bytes),
                  std::make_tuple(whole.keystream, whole.counts, whole.bytes))
            << "pieces of " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyPiecesTest,
                         testing::Values("a", "ab", "abc d", "Made by hand, 7 times",
                                         "1\xC3\xA9z\xE2\x82 y\xF0\x9F\x98\x80",
                                         "a\vb\xC2\x85 c\xE2\x80\xA8\r",
                                         "a\f\xC3\xA9\xE2\x80\xA9"
                                         "d\v"));

// The whole program with pieces this small: every line cut many times over, and the warning of a
// line in more than one piece after its result, as it is known only at the line's end.
TEST(StreamedRun, CutsLinesAndWarnsAfterALineInPieces) {
    std::string keyName = "drenvik-stream-key-";
    // The random number keeps test runs at the same time from sharing a key file.
    keyName += std::to_string(std::random_device{}());
    const std::filesystem::path keyPath = std::filesystem::temp_directory_path() / keyName;
    // The temporary stream closes at the end of this statement, so the key is on disk before
    // RunRequest opens it. A key letter Z leaves each message letter as it is.
    std::ofstream(keyPath, std::ios::binary) << "ZZZZZ ZZZZZ ZZZZZ ZZZZZ ZZZZZ";
    const FileHandle in = FileWith(kMark + "hello\r\nw\xC3\xA9\n\nabcdefghij,klm\r");
    // Both outputs in one file, as on a terminal, so that their order shows.
    const FileHandle out(std::tmpfile());
    Options options;
    options.keyFile = keyPath.string();
    // "w\xC3\xA9" is exactly 3 bytes and fits one piece, while the 14 bytes of "abcdefghij,klm"
    // need several.
    options.pieceSize = 3;
    const int status =
        RunRequest(options, {fileno(in.get()), fileno(out.get()), fileno(out.get())});
    std::filesystem::remove(keyPath);
    // Seeking to the end gives the size, and seeking back lets fread start from the first byte.
    const auto all = [](std::FILE* file) {
        std::string text(static_cast<std::size_t>(lseek(fileno(file), 0, SEEK_END)), '\0');
        EXPECT_EQ(lseek(fileno(file), 0, SEEK_SET), 0);
        EXPECT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
        return text;
    };
    EXPECT_EQ(status, kExitSuccess);
    EXPECT_EQ(all(out.get()), "HELLO\n"
                              "drenvik-cli: warning: line 2: '\xC3\xA9' is not a letter and gives "
                              "nothing\n"
                              "WXXX\n"
                              "\n"
                              "ABCDE FGHIJ KLMX\n"
                              "drenvik-cli: warning: line 4: ',' is not a letter and gives "
                              "nothing\n");
}

} // namespace
} // namespace drenvik::cli
