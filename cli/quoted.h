#pragma once

#include <string>
#include <string_view>

namespace drenvik::cli {

// A file name, argument or character as messages show it: in single quotes, on one line, safe to
// print on a terminal. Control characters, the line and paragraph separators, the characters
// that reorder text or show nothing, and bytes that are not UTF-8 are written as escapes (\n,
// \x1B, \u202E), and so are "\" and "'" themselves, so that every name reads back one way only.
std::string Quoted(std::string_view text);

} // namespace drenvik::cli
