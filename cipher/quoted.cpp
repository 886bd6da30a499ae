#include "drenvik/quoted.h"

#include "drenvik/cipher.h"
#include "drenvik/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <utility>

namespace drenvik {
namespace {

void AppendHex(std::string& out, std::uint32_t value, int digits) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out += kDigits[(value >> static_cast<unsigned>(shift)) & 0xFU];
    }
}

void AppendAscii(std::string& out, char ch) {
    constexpr std::array<std::pair<char, std::string_view>, 9> kNamed{{{'\a', "\\a"},
                                                                       {'\b', "\\b"},
                                                                       {'\t', "\\t"},
                                                                       {'\n', "\\n"},
                                                                       {'\v', "\\v"},
                                                                       {'\f', "\\f"},
                                                                       {'\r', "\\r"},
                                                                       {'\\', "\\\\"},
                                                                       {'\'', "\\'"}}};
    for (const auto& [named, escape] : kNamed) {
        if (ch == named) {
            out += escape;
            return;
        }
    }
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7F) {
        out += "\\x";
        AppendHex(out, byte, 2);
    } else {
        out += ch;
    }
}

// C1 controls, the characters a terminal or editor may take as a line end or use to show text
// in another order than it is stored, and the invisible ones, byte order mark included, and the
// spaces other than " ", which look like one and are not.
bool NeedsEscape(char32_t cp) {
    return (cp >= 0x80 && cp <= 0xA0) || cp == 0xAD || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202F) ||
           (cp >= 0x205F && cp <= 0x2069) || cp == 0x3000 || cp == 0xFEFF;
}

// Scripts and signs whose characters take one column of a terminal and show something: Latin,
// Greek and Cyrillic without their combining marks, punctuation, currency, arrows, mathematical
// signs and box drawing. Anything else may take two columns, or none, or join its neighbour.
bool OneColumn(char32_t cp) {
    constexpr std::pair<char32_t, char32_t> kRanges[] = {
        {0xA1, 0xAC},     {0xAE, 0x2FF},    {0x370, 0x377},   {0x37A, 0x37F},   {0x384, 0x38A},
        {0x38C, 0x38C},   {0x38E, 0x3A1},   {0x3A3, 0x482},   {0x48A, 0x52F},   {0x1E00, 0x1FFE},
        {0x2010, 0x2027}, {0x2030, 0x205E}, {0x2070, 0x209C}, {0x20A0, 0x20C0}, {0x2100, 0x218B},
        {0x2190, 0x22FF}, {0x2500, 0x25FC}};
    return std::any_of(std::begin(kRanges), std::end(kRanges),
                       [cp](const auto& range) { return cp >= range.first && cp <= range.second; });
}

} // namespace

std::string Quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    while (!text.empty()) {
        const Utf8Character ch = FirstCharacter(text);
        const std::string_view bytes = text.substr(0, ch.size);
        text.remove_prefix(ch.size);
        if (!ch.codePoint) {
            for (const char byte : bytes) {
                out += "\\x";
                AppendHex(out, static_cast<unsigned char>(byte), 2);
            }
        } else if (*ch.codePoint < 0x80) {
            AppendAscii(out, bytes[0]);
        } else if (NeedsEscape(*ch.codePoint)) {
            out += "\\u";
            AppendHex(out, static_cast<std::uint32_t>(*ch.codePoint), 4);
        } else {
            out += bytes;
        }
    }
    out += '\'';
    return out;
}

char Shown(char ch) {
    return ch >= '!' && ch <= '~' ? ch : '?';
}

std::string ShownInCell(std::string_view character) {
    const Utf8Character ch = FirstCharacter(character);
    if (ch.codePoint && *ch.codePoint < 0x80) {
        return std::string(1, Shown(character[0]));
    }
    if (ch.codePoint && !NeedsEscape(*ch.codePoint) && OneColumn(*ch.codePoint)) {
        return std::string(character.substr(0, ch.size));
    }
    return "?";
}

std::string Counted(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Walked as TextFromUtf8 walks it, so that each stranger named is one position of the Text; a line
// break is none, and so is named nowhere.
void StrangerTally::Add(std::string_view bytes) {
    while (!bytes.empty()) {
        const Utf8Character ch = FirstCharacter(bytes);
        const std::string_view character = bytes.substr(0, ch.size);
        bytes.remove_prefix(ch.size);
        const bool stranger =
            !IsLineBreak(ch) && (!ch.codePoint || *ch.codePoint >= 0x80 ||
                                 (!IsLetter(character[0]) && character[0] != ' '));
        if (stranger && seen_.emplace(character).second) {
            ++found_.count;
            if (found_.shown.size() < kStrangersNamed) {
                found_.shown.push_back(Quoted(character));
            }
        }
    }
}

Strangers FindStrangers(std::string_view bytes) {
    StrangerTally tally;
    tally.Add(bytes);
    return tally.Found();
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

} // namespace drenvik
