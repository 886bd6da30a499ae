/*
 * Converts UTF-16 that may hold unpaired surrogates to bytes and back. The bytes are UTF-8, except
 * that a lone surrogate gets a three-byte form of its own, so it survives the round trip. Reading
 * back, that form is looked for first and the rest goes to the UTF-8 decoder; what neither can
 * read becomes U+FFFD.
 */
#include "drenvik/wtf8.h"

#include "drenvik/utf8.h"

#include <cstdint>

namespace drenvik {
namespace {

constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kFirstLowSurrogate = 0xDC00;
constexpr char32_t kPastSurrogates = 0xE000;
constexpr char32_t kFirstAstral = 0x10000;
constexpr char16_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t cp) {
    const auto byte = [&out](std::uint32_t value) { out += static_cast<char>(value); };
    if (cp < 0x80) {
        byte(cp);
    } else if (cp < 0x800) {
        byte(0xC0U | (cp >> 6U));
        byte(0x80U | (cp & 0x3FU));
    } else if (cp < kFirstAstral) {
        // A lone surrogate is not refused but takes this branch: 0xD800 gives ED A0 80.
        byte(0xE0U | (cp >> 12U));
        byte(0x80U | ((cp >> 6U) & 0x3FU));
        byte(0x80U | (cp & 0x3FU));
    } else {
        byte(0xF0U | (cp >> 18U));
        byte(0x80U | ((cp >> 12U) & 0x3FU));
        byte(0x80U | ((cp >> 6U) & 0x3FU));
        byte(0x80U | (cp & 0x3FU));
    }
}

// A surrogate's form at the start of the bytes (ED A0..BF 80..BF): how many of its bytes are
// there, none when the bytes start otherwise, and the surrogate when all three are.
struct Surrogate {
    std::size_t size = 0;
    char16_t unit = 0;
};
Surrogate EncodedSurrogate(std::string_view bytes) {
    const auto at = [bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() < 2 || at(0) != 0xED || at(1) < 0xA0 || at(1) > 0xBF) {
        return {};
    }
    if (bytes.size() < 3 || at(2) < 0x80 || at(2) > 0xBF) {
        // Cut short, the two bytes together become one replacement character; a wrong third byte
        // is left to be read as a start of its own.
        return {2};
    }
    // The second byte's low six bits are 0x20 to 0x3F here, so the result stays within D800 to
    // DFFF: ED B0 80 gives 0xD000 | 0xC00 | 0 = 0xDC00.
    return {3, static_cast<char16_t>(0xD000U | ((at(1) & 0x3FU) << 6U) | (at(2) & 0x3FU))};
}

} // namespace

std::string Wtf8FromUtf16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        const bool pair = cp >= kFirstSurrogate && cp < kFirstLowSurrogate &&
                          i + 1 < utf16.size() && utf16[i + 1] >= kFirstLowSurrogate &&
                          utf16[i + 1] < kPastSurrogates;
        if (pair) {
            // The ++i consumes the low half, so the loop does not encode it again: D83D DE00 gives
            // 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = kFirstAstral + ((cp - kFirstSurrogate) << 10U) + (utf16[++i] - kFirstLowSurrogate);
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::u16string Utf16FromWtf8(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        if (const Surrogate surrogate = EncodedSurrogate(bytes); surrogate.size > 0) {
            out += surrogate.size == 3 ? surrogate.unit : kReplacement;
            bytes.remove_prefix(surrogate.size);
            continue;
        }
        const Utf8Character ch = FirstCharacter(bytes);
        bytes.remove_prefix(ch.size);
        if (!ch.codePoint) {
            out += kReplacement;
        } else if (*ch.codePoint < kFirstAstral) {
            out += static_cast<char16_t>(*ch.codePoint);
        } else {
            const char32_t above = *ch.codePoint - kFirstAstral;
            out += static_cast<char16_t>(kFirstSurrogate + (above >> 10U));
            out += static_cast<char16_t>(kFirstLowSurrogate + (above & 0x3FFU));
        }
    }
    return out;
}

} // namespace drenvik
