#include "quoted.h"

#include <array>
#include <cstdint>
#include <utf8.h>

namespace drenvik::cli {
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
    const auto* it = text.begin();
    while (it != text.end()) {
        const auto* const invalid = utf8::find_invalid(it, text.end());
        while (it != invalid) {
            if (static_cast<unsigned char>(*it) < 0x80) {
                AppendAscii(out, *it++);
                continue;
            }
            const auto* const start = it;
            const auto cp = static_cast<char32_t>(utf8::unchecked::next(it));
            if (NeedsEscape(cp)) {
                out += "\\u";
                AppendHex(out, static_cast<std::uint32_t>(cp), 4);
            } else {
                out.append(start, it);
            }
        }
        if (it != text.end()) {
            out += "\\x";
            AppendHex(out, static_cast<unsigned char>(*it++), 2);
        }
    }
    out += '\'';
    return out;
}

} // namespace drenvik::cli
