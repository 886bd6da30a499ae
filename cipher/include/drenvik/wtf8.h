// UTF-16 text to bytes and back, for the faces that hold UTF-16 (Windows' file names and console,
// a browser's strings), lone surrogates included, so that every such text comes back unchanged.
#pragma once

#include <string>
#include <string_view>

namespace drenvik {

// UTF-16 as WTF-8: UTF-8, in which a surrogate pair is its character's four bytes and a lone
// surrogate the three bytes it would have if it were a character (ED A0 80 to ED BF BF). Every
// UTF-16 text has one, and Utf16FromWtf8 gives the text back from it.
std::string Wtf8FromUtf16(std::u16string_view utf16);

// Bytes as UTF-16. Accepted, and each given as its code point: the well-formed UTF-8 of U+0000 to
// U+10FFFF in its shortest form (FirstCharacter's), and the three-byte forms of the surrogates,
// each one code unit, so that an encoded high and low surrogate in a row make the pair they stand
// for. Everything else (an overlong form, a value past U+10FFFF, a byte that starts nothing, a
// sequence cut short) is one U+FFFD for each maximal ill-formed subpart, as FirstCharacter counts
// them, the first two bytes of a surrogate's form being one.
std::u16string Utf16FromWtf8(std::string_view bytes);

} // namespace drenvik
