#pragma once

#include <string>
#include <string_view>

namespace drenvik::cli {

// A file name or argument as error lines show it.
inline std::string Quoted(std::string_view text) {
    // Appended piece by piece: "'" + std::string trips a false -Wrestrict in GCC 12.
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(1, '\'').append(text).append(1, '\'');
    return quoted;
}

} // namespace drenvik::cli
