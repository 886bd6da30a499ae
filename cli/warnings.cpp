// What the window drops without a word, put into words for the companion's standard error.
#include "drenvik/cipher.h"
#include "drenvik/quoted.h"
#include "reports.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace drenvik::cli {
namespace {

// The separator is chosen by whether the text is still empty, so it goes between parts and not
// before the first; this relies on the first part not being empty.
std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        text += text.empty() ? "" : "; ";
        text += part;
    }
    return text;
}

} // namespace

// May be called for one piece of a line after another: the counts add up, and positions run on
// from piece to piece, so pieces must come in line order.
void LineTally::Add(std::string_view bytes, std::string_view text) {
    const TextCounts counts = CountText(text);
    // Taken before the sum grows, as it is the zero-based position of this piece's first
    // character.
    const std::size_t before = counts_.positions;
    counts_.positions += counts.positions;
    counts_.nonLetters += counts.nonLetters;
    // As DecodeLine counts a line: one whose line breaks were dropped is not its own Text.
    counts_.ascii = counts_.ascii && counts.ascii && bytes.size() == text.size();
    // The second walk over the text is made only once the line has outrun the keystream. With 5
    // keystream positions and 3 counted before, "AB CD" takes positions 3 to 6, and C and D are
    // the two letters past the end.
    if (counts_.positions > keystreamPositions_) {
        std::size_t position = before;
        for (const char ch : text) {
            if (ch == ' ') {
                continue;
            }
            lettersPast_ += position >= keystreamPositions_ && IsLetter(ch) ? 1U : 0U;
            ++position;
        }
    }
    if (counts.nonLetters > 0) {
        strangers_.Add(bytes);
    }
}

KeyCheck CheckKey(const TextCounts& counts, bool moreLines) {
    KeyCheck check{PaddedKeystreamLength(counts.positions), counts.nonLetters < counts.positions,
                   std::nullopt};
    std::vector<std::string> parts;
    // Also true for an empty key, where both counts are 0, so it gets this warning too.
    if (counts.nonLetters == counts.positions) {
        parts.emplace_back("the key has no letters, so every result is empty");
    } else if (counts.nonLetters > 0) {
        parts.push_back(std::to_string(counts.nonLetters) + " of the key's " +
                        std::to_string(counts.positions) +
                        (counts.nonLetters == 1 ? " positions is not a letter and gives nothing"
                                                : " positions are not letters and give nothing"));
    }
    if (moreLines) {
        parts.emplace_back("only the first line of the key file is used");
    }
    if (!parts.empty()) {
        check.warning = Joined(parts);
    }
    return check;
}

// A line held whole is tallied as a single piece, so both overloads word their warnings alike.
std::optional<std::string> LineWarning(Direction direction, std::size_t lineNumber,
                                       const Line& line, std::size_t keystreamPositions) {
    LineTally tally(keystreamPositions);
    tally.Add(line.bytes, line.Text());
    return LineWarning(direction, lineNumber, tally);
}

std::optional<std::string> LineWarning(Direction direction, std::size_t lineNumber,
                                       const LineTally& tally) {
    const TextCounts& counts = tally.Counts();
    const std::size_t keystream = tally.KeystreamPositions();
    const std::size_t padded =
        direction == Direction::Encrypt ? PaddedMessageLength(counts.positions) : counts.positions;
    std::vector<std::string> parts;
    if (counts.nonLetters > 0) {
        const Strangers& strangers = tally.StrangersSeen();
        parts.push_back(NamedStrangers(strangers) + (strangers.count == 1
                                                         ? " is not a letter and gives nothing"
                                                         : " are not letters and give nothing"));
    }
    // A message of 7 letters padded to 10 against a keystream of 5 leaves out 2 letters of its own
    // and 10 - max(7, 5) = 3 of padding, 5 in all. When decrypting, padded equals the positions,
    // so the padding's share is 0.
    if (padded > keystream) {
        // The line's own letters past the keystream's end, and the "X" padding it does not cover.
        const std::size_t left = tally.LettersPastKeystream() + padded -
                                 std::max(counts.positions, std::min(keystream, padded));
        // Zero when decrypting if what lies past the keystream holds no letters: nothing is lost
        // there, so nothing is said.
        if (left > 0) {
            parts.push_back("the keystream covers " + std::to_string(keystream) + " of " +
                            std::to_string(padded) + " positions, so " +
                            Counted(left, "letter is", "letters are") + " left out");
        }
    }
    if (parts.empty()) {
        return std::nullopt;
    }
    return "line " + std::to_string(lineNumber) + ": " + Joined(parts);
}

} // namespace drenvik::cli
