#include "drenvik/userpath.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace drenvik::userpath {
namespace {

constexpr char16_t kSeparator = u';';
constexpr char16_t kQuote = u'"';

// Windows compares names by upper-casing both, one UTF-16 unit at a time; these are the letters
// a folder in a user's profile is most often written in.
char16_t Upper(char16_t c) {
    const auto shifted = [c](int by) { return static_cast<char16_t>(c - by); };
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
        return shifted(0x20);
    }
    if (c == 0xFF) {
        return 0x178;
    }
    // Latin Extended-A pairs its letters, upper first, except in two runs where lower is first.
    const bool upperEven =
        (c >= 0x100 && c <= 0x137 && c != 0x130 && c != 0x131) || (c >= 0x14A && c <= 0x177);
    const bool upperOdd = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if ((upperEven && c % 2 == 1) || (upperOdd && c % 2 == 0)) {
        return shifted(1);
    }
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) {
        return shifted(0x20);
    }
    if (c == 0x3C2) {
        return 0x3A3;
    }
    if (c >= 0x430 && c <= 0x44F) {
        return shifted(0x20);
    }
    if (c >= 0x450 && c <= 0x45F) {
        return shifted(0x50);
    }
    return c;
}

// The folder an entry names: quotes only group, and "C:\Tools\" is "C:\Tools".
std::u16string Folder(std::u16string_view entry) {
    std::u16string folder;
    for (const char16_t c : entry) {
        if (c != kQuote) {
            folder.push_back(Upper(c));
        }
    }
    while (folder.size() > 1 && (folder.back() == u'\\' || folder.back() == u'/') &&
           folder[folder.size() - 2] != u':') {
        folder.pop_back();
    }
    return folder;
}

// Where each entry of path begins and ends; a semicolon between double quotes is part of one.
template <typename Visit>
void ForEachEntry(std::u16string_view path, Visit visit) {
    bool quoted = false;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == kQuote) {
            quoted = !quoted;
        } else if (path[i] == kSeparator && !quoted) {
            visit(begin, i);
            begin = i + 1;
        }
    }
    visit(begin, path.size());
}

// The last entry of path that is folder, as [begin, end).
std::optional<std::pair<std::size_t, std::size_t>> LastEntry(std::u16string_view path,
                                                             std::u16string_view folder) {
    std::optional<std::pair<std::size_t, std::size_t>> found;
    ForEachEntry(path, [&](std::size_t begin, std::size_t end) {
        if (SameFolder(path.substr(begin, end - begin), folder)) {
            found = std::pair{begin, end};
        }
    });
    return found;
}

} // namespace

bool SameFolder(std::u16string_view entry, std::u16string_view folder) {
    const std::u16string wanted = Folder(folder);
    return !wanted.empty() && Folder(entry) == wanted;
}

std::vector<std::u16string_view> Entries(std::u16string_view path) {
    std::vector<std::u16string_view> entries;
    ForEachEntry(path, [&](std::size_t begin, std::size_t end) {
        entries.push_back(path.substr(begin, end - begin));
    });
    return entries;
}

bool Contains(std::u16string_view path, std::u16string_view folder) {
    return LastEntry(path, folder).has_value();
}

Edited Add(std::u16string_view path, std::u16string_view folder) {
    if (Contains(path, folder)) {
        return {Change::NotNeeded, std::u16string(path)};
    }
    std::u16string entry(folder);
    if (entry.find(kSeparator) != std::u16string::npos) {
        entry = kQuote + entry + kQuote;
    }
    std::u16string value;
    if (path.empty()) {
        value = entry;
    } else {
        const std::size_t kept = path.find_last_not_of(kSeparator) + 1; // 0 when all separators
        value.reserve(path.size() + 1 + entry.size());
        value.append(path.substr(0, kept)).append(1, kSeparator).append(entry);
        value.append(path.substr(kept));
    }
    if (value.size() > kMaxLength) {
        return {Change::TooLong, std::u16string(path)};
    }
    return {Change::Made, std::move(value)};
}

Edited Remove(std::u16string_view path, std::u16string_view folder) {
    const auto found = LastEntry(path, folder);
    if (!found) {
        return {Change::NotNeeded, std::u16string(path)};
    }
    auto [begin, end] = *found;
    if (begin > 0) {
        --begin;
    } else if (end < path.size()) {
        ++end;
    }
    std::u16string value(path.substr(0, begin));
    value.append(path.substr(end));
    return {Change::Made, std::move(value)};
}

} // namespace drenvik::userpath
