#include "drenvik/utf8.h"

#include "drenvik/cipher.h"

#include <cstdint>

namespace drenvik {
namespace {

constexpr std::size_t kContinuationLow = 0x80;
constexpr std::size_t kContinuationHigh = 0xBF;

bool InRange(unsigned char byte, unsigned low, unsigned high) {
    return byte >= low && byte <= high;
}

constexpr std::size_t kLongestCharacter = 4;

// Where a character starts that the end of the bytes cuts short, or the size when none does. Only
// a lead byte starts a character, and the continuation bytes after it never reach the next one.
std::size_t CutCharacter(std::string_view bytes) {
    for (std::size_t back = 1; back < kLongestCharacter && back <= bytes.size(); ++back) {
        const std::size_t start = bytes.size() - back;
        const auto byte = static_cast<unsigned char>(bytes[start]);
        if (InRange(byte, kContinuationLow, kContinuationHigh)) {
            continue;
        }
        const Utf8Character ch = FirstCharacter(bytes.substr(start));
        const bool cut = InRange(byte, 0xC2, 0xF4) && !ch.codePoint && ch.size == back;
        return cut ? start : bytes.size();
    }
    return bytes.size();
}

} // namespace

// Table 3-7 of the Unicode Standard: the lead byte fixes the length and the range of the second
// byte; later bytes are continuation bytes. A byte out of range ends the subpart before it.
Utf8Character FirstCharacter(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    unsigned secondLow = kContinuationLow;
    unsigned secondHigh = kContinuationHigh;
    std::uint32_t value = 0;
    if (InRange(lead, 0xC2, 0xDF)) {
        length = 2;
        value = lead & 0x1FU;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        length = 3;
        value = lead & 0x0FU;
        secondLow = lead == 0xE0 ? 0xA0 : secondLow;
        secondHigh = lead == 0xED ? 0x9F : secondHigh;
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4;
        value = lead & 0x07U;
        secondLow = lead == 0xF0 ? 0x90 : secondLow;
        secondHigh = lead == 0xF4 ? 0x8F : secondHigh;
    } else {
        return {std::nullopt, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned low = i == 1 ? secondLow : kContinuationLow;
        const unsigned high = i == 1 ? secondHigh : kContinuationHigh;
        if (i >= bytes.size() || !InRange(static_cast<unsigned char>(bytes[i]), low, high)) {
            return {std::nullopt, i};
        }
        value = (value << 6U) | (static_cast<unsigned char>(bytes[i]) & 0x3FU);
    }
    return {static_cast<char32_t>(value), length};
}

bool IsAscii(std::string_view bytes) {
    // Whole blocks without an early exit inside, so that the compiler can vectorise them.
    constexpr std::size_t kBlock = 64;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    for (; i + kBlock <= bytes.size(); i += kBlock) {
        unsigned char any = 0;
        for (std::size_t j = 0; j < kBlock; ++j) {
            any |= data[i + j];
        }
        if ((any & 0x80U) != 0) {
            return false;
        }
    }
    unsigned char any = 0;
    for (; i < bytes.size(); ++i) {
        any |= data[i];
    }
    return (any & 0x80U) == 0;
}

std::string TextFromUtf8(std::string_view bytes) {
    if (IsAscii(bytes)) {
        return std::string(bytes);
    }
    // Code points go through the core in chunks, so a long line costs a few copies of itself
    // and not four more bytes for each of its characters.
    constexpr std::size_t kChunk = 4096;
    constexpr char32_t kReplacement = 0xFFFD;
    std::string text;
    text.reserve(bytes.size());
    std::u32string chunk;
    chunk.reserve(kChunk);
    while (!bytes.empty()) {
        const Utf8Character ch = FirstCharacter(bytes);
        chunk.push_back(ch.codePoint.value_or(kReplacement));
        bytes.remove_prefix(ch.size);
        if (chunk.size() == kChunk) {
            text += TextFromCodePoints(chunk);
            chunk.clear();
        }
    }
    text += TextFromCodePoints(chunk);
    return text;
}

Utf8Pieces::Decoded Utf8Pieces::Next(std::string_view piece, bool last) {
    joined_.clear();
    text_.clear();
    if (!carry_.empty()) {
        joined_ = carry_;
        joined_.append(piece.substr(0, kLongestCharacter - 1));
        const Utf8Character ch = FirstCharacter(joined_);
        if (!last && CutCharacter(joined_) == 0) {
            carry_ = joined_;
            joined_.clear();
            return {};
        }
        joined_.resize(ch.size);
        piece.remove_prefix(ch.size - carry_.size());
        carry_.clear();
        text_ = TextFromUtf8(joined_);
    }
    const std::size_t whole = last ? piece.size() : CutCharacter(piece);
    carry_.assign(piece.substr(whole));
    const std::string_view bytes = piece.substr(0, whole);
    if (text_.empty() && IsAscii(bytes)) {
        return {{}, bytes, bytes};
    }
    text_ += TextFromUtf8(bytes);
    return {joined_, bytes, text_};
}

} // namespace drenvik
