// The user's PATH as the Windows installer changes it: one folder added to the value and taken
// out again, the rest kept character for character. The value is UTF-16, as the registry holds
// it, and is never cut to a length: Windows takes up to kMaxLength characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace drenvik::userpath {

// The longest value an environment variable can have on Windows.
inline constexpr std::size_t kMaxLength = 32767;

// Whether two PATH entries name the same folder as Windows looks them up: letters compared
// without case, surrounding double quotes and trailing backslashes aside.
bool SameFolder(std::u16string_view entry, std::u16string_view folder);

// The entries of path, split at the semicolons outside double quotes, empty ones too.
std::vector<std::u16string_view> Entries(std::u16string_view path);

// Whether an entry of path is folder.
bool Contains(std::u16string_view path, std::u16string_view folder);

enum class Change {
    Made,      // value is the new PATH
    NotNeeded, // folder was already there (Add) or was not (Remove); value is path as it was
    TooLong,   // the new PATH would be longer than kMaxLength; value is path as it was
};

struct Edited {
    Change change;
    std::u16string value;
};

// path with folder as its last entry, before any separators it ends in, so that Remove gives
// back exactly the path it was added to.
Edited Add(std::u16string_view path, std::u16string_view folder);

// path without the last entry that is folder, and the separator before it (after it when it is
// the first entry).
Edited Remove(std::u16string_view path, std::u16string_view folder);

} // namespace drenvik::userpath
