// What the window drops without a word, put into words for the companion's standard error.
#include "drenvik/cipher.h"
#include "quoted.h"
#include "reports.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace drenvik::cli {
namespace {

constexpr std::size_t kNamesShown = 5;

bool IsLetter(char ch) {
    return static_cast<unsigned char>((static_cast<unsigned char>(ch) | 0x20U) - 'a') < 26;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        text += text.empty() ? "" : "; ";
        text += part;
    }
    return text;
}

// Letters of the padded message at the positions the keystream does not reach: the line's own
// past its end, and the "X" padding it does not cover.
std::size_t LettersLeftOut(std::string_view text, std::size_t positions, std::size_t padded,
                           std::size_t keystream) {
    std::size_t left = 0;
    std::size_t position = 0;
    for (const char ch : text) {
        if (ch == ' ') {
            continue;
        }
        left += position >= keystream && IsLetter(ch) ? 1U : 0U;
        ++position;
    }
    return left + padded - std::max(positions, std::min(keystream, padded));
}

} // namespace

// Walked as TextFromUtf8 walks it, so that each stranger named is one position of the Text.
Strangers FindStrangers(std::string_view bytes) {
    Strangers found;
    std::unordered_set<std::string_view> seen;
    while (!bytes.empty()) {
        const Utf8Character ch = FirstCharacter(bytes);
        const std::string_view character = bytes.substr(0, ch.size);
        bytes.remove_prefix(ch.size);
        const bool stranger = !ch.codePoint || *ch.codePoint >= 0x80 ||
                              (!IsLetter(character[0]) && character[0] != ' ');
        if (stranger && seen.insert(character).second) {
            ++found.count;
            if (found.shown.size() < kNamesShown) {
                found.shown.push_back(Quoted(character));
            }
        }
    }
    return found;
}

std::string NamedStrangers(const Strangers& strangers) {
    std::string names;
    const std::size_t shown = strangers.shown.size();
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) {
            names += i + 1 == shown && strangers.count == shown ? " and " : ", ";
        }
        names += strangers.shown[i];
    }
    if (strangers.count > shown) {
        names += " and " + std::to_string(strangers.count - shown) + " more";
    }
    return names;
}

KeyCheck CheckKey(const TextCounts& counts, bool moreLines) {
    KeyCheck check{PaddedKeystreamLength(counts.positions), counts.nonLetters < counts.positions,
                   std::nullopt};
    std::vector<std::string> parts;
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

std::optional<std::string> LineWarning(Direction direction, std::size_t lineNumber,
                                       const Line& line, std::size_t keystreamPositions) {
    const TextCounts& counts = line.counts;
    const std::size_t padded =
        direction == Direction::Encrypt ? PaddedMessageLength(counts.positions) : counts.positions;
    std::vector<std::string> parts;
    if (counts.nonLetters > 0) {
        const Strangers strangers = FindStrangers(line.bytes);
        parts.push_back(NamedStrangers(strangers) + (strangers.count == 1
                                                         ? " is not a letter and gives nothing"
                                                         : " are not letters and give nothing"));
    }
    if (padded > keystreamPositions) {
        const std::size_t left =
            LettersLeftOut(line.Text(), counts.positions, padded, keystreamPositions);
        if (left > 0) {
            parts.push_back("the keystream covers " + std::to_string(keystreamPositions) + " of " +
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
