// How messages and reports show what they name: file names, characters and counts, the same in
// every face.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace drenvik {

// A file name, argument or character as messages show it: in single quotes, on one line, safe to
// print on a terminal. Control characters, the line and paragraph separators, the characters
// that reorder text or show nothing, and bytes that are not UTF-8 are written as escapes (\n,
// \x1B, \u202E), and so are "\" and "'" themselves, so that every name reads back one way only.
std::string Quoted(std::string_view text);

// A character as worksheets and checks show it: itself when printable ASCII, else "?".
char Shown(char ch);
// The first character of some UTF-8 as a worksheet cell shows it: itself when it takes one column
// of a terminal and shows something ("é", "ß"), else "?" (a wide or invisible one, a control, or
// bytes that are no UTF-8).
std::string ShownInCell(std::string_view character);

// "1 slip", "3 letters are": the count with the word that agrees with it.
std::string Counted(std::size_t count, std::string_view one, std::string_view many);

// The distinct characters of some UTF-8 that are neither letters nor spaces, the first few of
// them quoted, and how many there are; NamedStrangers lists them: "'\t', '.' and 2 more".
inline constexpr std::size_t kStrangersNamed = 5;
struct Strangers {
    std::vector<std::string> shown;
    std::size_t count = 0;
};
Strangers FindStrangers(std::string_view bytes);
std::string NamedStrangers(const Strangers& strangers);

// The same gathered from some UTF-8 that goes by in pieces of whole characters, as a long line
// is read.
class StrangerTally {
public:
    void Add(std::string_view bytes);
    [[nodiscard]] const Strangers& Found() const { return found_; }

private:
    std::unordered_set<std::string> seen_;
    Strangers found_;
};

} // namespace drenvik
