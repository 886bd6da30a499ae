// What the window drops without a word, put into words for the companion's standard error.
#include "drenvik/cli.h"
#include "quoted.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utf8.h>
#include <vector>

namespace drenvik::cli {
namespace {

constexpr std::size_t kBlock = 5;
constexpr std::size_t kNamesShown = 5;

bool IsLetter(char ch) {
    return static_cast<unsigned char>((static_cast<unsigned char>(ch) | 0x20U) - 'a') < 26;
}

std::string Plural(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        text += text.empty() ? "" : "; ";
        text += part;
    }
    return text;
}

// The distinct characters of the line that are neither letters nor spaces, the first few by name.
struct Strangers {
    std::vector<std::string> shown;
    std::size_t count = 0;
};

Strangers FindStrangers(std::string_view line) {
    Strangers found;
    std::unordered_set<std::uint32_t> seen;
    const auto note = [&](std::uint32_t id, std::string_view bytes) {
        if (seen.insert(id).second) {
            ++found.count;
            if (found.shown.size() < kNamesShown) {
                found.shown.push_back(Quoted(bytes));
            }
        }
    };
    const auto* it = line.begin();
    while (it != line.end()) {
        const auto* const invalid = utf8::find_invalid(it, line.end());
        while (it != invalid) {
            const auto* const start = it;
            const auto cp = utf8::unchecked::next(it);
            if (cp >= 0x80 || (!IsLetter(static_cast<char>(cp)) && cp != ' ')) {
                note(cp, std::string_view(&*start, static_cast<std::size_t>(it - start)));
            }
        }
        if (it != line.end()) {
            // A byte that is no UTF-8 is named as itself, apart from every code point.
            note(0x110000U + static_cast<unsigned char>(*it), std::string_view(&*it, 1));
            ++it;
        }
    }
    return found;
}

std::string GiveNothing(const Strangers& strangers) {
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
    return names + (strangers.count == 1 ? " is not a letter and gives nothing"
                                         : " are not letters and give nothing");
}

// Letters of the padded message at the positions the keystream does not reach.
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
    // The "X" padding
    return left + padded - std::max(positions, std::min(keystream, padded));
}

} // namespace

// Without branches, counted in bytes a block at a time, so that the compiler vectorises it and a
// long line costs little next to the cipher itself.
TextCounts CountText(std::string_view text) {
    constexpr std::size_t kCounted = 255; // as many as a byte can count
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t spaces = 0;
    std::size_t letters = 0;
    std::size_t high = 0;
    for (std::size_t i = 0; i < text.size(); i += kCounted) {
        const std::size_t end = std::min(text.size(), i + kCounted);
        std::uint8_t blockSpaces = 0;
        std::uint8_t blockLetters = 0;
        std::uint8_t blockHigh = 0;
        for (std::size_t j = i; j < end; ++j) {
            const unsigned char ch = data[j];
            blockSpaces = static_cast<std::uint8_t>(blockSpaces + (ch == ' ' ? 1 : 0));
            blockLetters = static_cast<std::uint8_t>(
                blockLetters + (static_cast<unsigned char>((ch | 0x20U) - 'a') < 26 ? 1 : 0));
            blockHigh = static_cast<std::uint8_t>(blockHigh + (ch >> 7U));
        }
        spaces += blockSpaces;
        letters += blockLetters;
        high += blockHigh;
    }
    return {text.size() - spaces, text.size() - spaces - letters, high == 0};
}

KeyCheck CheckKey(const TextCounts& counts, bool moreLines) {
    KeyCheck check{counts.positions +
                       std::min((kBlock - counts.positions % kBlock) % kBlock, counts.positions),
                   counts.nonLetters < counts.positions, std::nullopt};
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
                                       std::string_view line, std::string_view text,
                                       const TextCounts& counts, std::size_t keystreamPositions) {
    const std::size_t padded =
        direction == Direction::Encrypt
            ? counts.positions + (kBlock - counts.positions % kBlock) % kBlock
            : counts.positions;
    std::vector<std::string> parts;
    if (counts.nonLetters > 0) {
        parts.push_back(GiveNothing(FindStrangers(line)));
    }
    if (padded > keystreamPositions) {
        const std::size_t left = LettersLeftOut(text, counts.positions, padded, keystreamPositions);
        if (left > 0) {
            parts.push_back("the keystream covers " + std::to_string(keystreamPositions) + " of " +
                            std::to_string(padded) + " positions, so " +
                            Plural(left, "letter is", "letters are") + " left out");
        }
    }
    if (parts.empty()) {
        return std::nullopt;
    }
    return "line " + std::to_string(lineNumber) + ": " + Joined(parts);
}

} // namespace drenvik::cli
