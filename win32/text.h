// The toolkit-free rules speak char16_t, Windows speaks wchar_t; both are UTF-16 here.
#pragma once

#include <string>
#include <string_view>
#include <windows.h>

namespace drenvik::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline std::u16string U16(std::wstring_view text) {
    return {text.begin(), text.end()};
}

inline std::wstring Wide(std::u16string_view text) {
    return {text.begin(), text.end()};
}

// A form's texts are ASCII.
inline std::wstring Wide(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

inline std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

} // namespace drenvik::win32
