#include "quoted.h"

#include "text.h"

#include <array>
#include <cstdint>
#include <utility>

namespace drenvik::cli {
namespace {

// Writes exactly `digits` digits, highest first, with leading zeros: 0x1B with 2 digits takes
// shifts 4 and 0 and gives "1B". Higher bits of a value too large for `digits` are dropped.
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
    // The named escapes come first, so a tab gives \t and not \x09, and the printable "\" and "'"
    // do not reach the plain branch below.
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
// in another order than it is stored, and the invisible ones, byte order mark included.
bool NeedsEscape(char32_t cp) {
    return (cp >= 0x80 && cp <= 0x9F) || (cp >= 0x200B && cp <= 0x200F) ||
           (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2069) || cp == 0xFEFF;
}

} // namespace

std::string Quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    while (!text.empty()) {
        const Utf8Character ch = FirstCharacter(text);
        // A view into the caller's buffer, so it still holds after remove_prefix moves `text` on.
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
            // Four digits suffice because NeedsEscape accepts nothing above 0xFEFF; a wider range
            // there would lose its top digits here.
            AppendHex(out, static_cast<std::uint32_t>(*ch.codePoint), 4);
        } else {
            out += bytes;
        }
    }
    out += '\'';
    return out;
}

char Shown(char ch) {
    // A space also becomes "?", as the range starts at "!".
    return ch >= '!' && ch <= '~' ? ch : '?';
}

std::string Counted(std::size_t count, std::string_view one, std::string_view many) {
    // Zero takes the plural: 0 with "line" and "lines" gives "0 lines".
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

} // namespace drenvik::cli
