// What the installer runs to add its folder to the user's PATH and the uninstaller to take it out:
//   drenvik-path add FOLDER     0 added, 10 already there, 11 added as a new value
//   drenvik-path remove FOLDER [--drop-empty]
//                               0 taken out, 10 not there; --drop-empty deletes a value left empty
// 1 the registry refused, 2 a wrong command line, 3 the PATH would grow past Windows' limit or is
// no text; with 1 and 3 nothing was changed, and the reason is on standard output.
#include "drenvik/hardening.h"
#include "drenvik/userpath.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>

namespace {

using drenvik::userpath::Change;

constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr int kRefused = 3;
constexpr int kNotNeeded = 10;
constexpr int kCreated = 11;

constexpr const wchar_t* kKey = L"Environment";
constexpr const wchar_t* kName = L"Path";

std::u16string Utf16(std::wstring_view text) {
    return {text.begin(), text.end()};
}

std::wstring Wide(std::u16string_view text) {
    return {text.begin(), text.end()};
}

int Say(int status, const char* text) {
    std::fputs("drenvik-path: ", stdout);
    std::fputs(text, stdout);
    std::fputs("\n", stdout);
    return status;
}

struct Value {
    DWORD type;
    std::u16string text;
};

// The value whole, however long, re-read while it grows under us; none when there is no value.
// Any other failure is reported through error.
std::optional<Value> Read(HKEY key, LSTATUS& error) {
    std::wstring buffer;
    DWORD type = 0;
    DWORD size = 0;
    for (;;) {
        error = RegQueryValueExW(key, kName, nullptr, &type, nullptr, &size);
        if (error != ERROR_SUCCESS) {
            return std::nullopt;
        }
        buffer.assign(size / sizeof(wchar_t) + 1, L'\0');
        DWORD got = size;
        error = RegQueryValueExW(key, kName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                                 &got);
        if (error == ERROR_MORE_DATA) {
            continue;
        }
        if (error != ERROR_SUCCESS) {
            return std::nullopt;
        }
        // The stored value need not end in a null, or may end in more than one.
        buffer.resize(got / sizeof(wchar_t));
        while (!buffer.empty() && buffer.back() == L'\0') {
            buffer.pop_back();
        }
        return Value{type, Utf16(buffer)};
    }
}

bool Write(HKEY key, DWORD type, std::u16string_view text) {
    const std::wstring data = Wide(text);
    const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key, kName, 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                          bytes) == ERROR_SUCCESS;
}

// Open windows, Explorer's among them, read the environment again.
void Broadcast() {
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(kKey),
                        SMTO_ABORTIFHUNG, 5000, nullptr);
}

// Whether an entry such as "%LOCALAPPDATA%\Programs\Drenvik" names folder once Windows has
// expanded it, as it does when it reads the PATH.
bool NamedExpanded(std::u16string_view path, std::u16string_view folder) {
    for (const std::u16string_view entry : drenvik::userpath::Entries(path)) {
        if (entry.find(u'%') == std::u16string_view::npos) {
            continue;
        }
        const std::wstring unexpanded = Wide(entry);
        const DWORD size = ExpandEnvironmentStringsW(unexpanded.c_str(), nullptr, 0);
        std::wstring expanded(size, L'\0');
        if (size != 0 &&
            ExpandEnvironmentStringsW(unexpanded.c_str(), expanded.data(), size) == size) {
            expanded.resize(size - 1);
            if (drenvik::userpath::SameFolder(Utf16(expanded), folder)) {
                return true;
            }
        }
    }
    return false;
}

int Run(bool add, std::u16string_view folder, bool dropEmpty) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return Say(kFailed, "cannot open HKEY_CURRENT_USER\\Environment");
    }
    struct Closer {
        HKEY key;
        ~Closer() { RegCloseKey(key); }
    } closer{key};

    LSTATUS error = ERROR_SUCCESS;
    const std::optional<Value> old = Read(key, error);
    if (!old && error != ERROR_FILE_NOT_FOUND) {
        return Say(kFailed, "cannot read the PATH; it was left as it was");
    }
    if (old && old->type != REG_SZ && old->type != REG_EXPAND_SZ) {
        return Say(kRefused, "the PATH is not text; it was left as it was");
    }
    const std::u16string before = old ? old->text : std::u16string();
    if (add && NamedExpanded(before, folder)) {
        return kNotNeeded;
    }
    const auto edited =
        add ? drenvik::userpath::Add(before, folder) : drenvik::userpath::Remove(before, folder);
    switch (edited.change) {
    case Change::NotNeeded:
        return kNotNeeded;
    case Change::TooLong:
        return Say(kRefused, "the PATH would be longer than the 32767 characters Windows takes; "
                             "it was left as it was");
    case Change::Made:
        break;
    }
    // A new value is expandable, as Windows' own editor makes it; an old one keeps its type.
    const DWORD type = old ? old->type : REG_EXPAND_SZ;
    if (!add && dropEmpty && edited.value.empty()) {
        if (RegDeleteValueW(key, kName) != ERROR_SUCCESS) {
            return Say(kFailed, "cannot change the PATH");
        }
    } else if (!Write(key, type, edited.value)) {
        return Say(kFailed, "cannot change the PATH; it was left as it was");
    }
    Broadcast();
    return add && !old ? kCreated : 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    drenvik::ProtectProcessAtStartup();
    const std::vector<std::wstring_view> args(argv + 1, argv + argc);
    const bool add = args.size() == 2 && args[0] == L"add";
    const bool remove = (args.size() == 2 || (args.size() == 3 && args[2] == L"--drop-empty")) &&
                        args[0] == L"remove";
    if ((!add && !remove) || args[1].empty()) {
        return Say(kUsage, "usage: drenvik-path add FOLDER | remove FOLDER [--drop-empty]");
    }
    return Run(add, Utf16(args[1]), args.size() == 3);
}
