#include "loop.h"

#include <string_view>

namespace drenvik::win32 {

namespace {

bool IsDialog(HWND window) {
    wchar_t name[16]{};
    return window != nullptr && GetClassNameW(window, name, 16) > 0 &&
           std::wstring_view(name) == L"#32770";
}

} // namespace

int RunMessageLoop(HWND modal) {
    MSG msg{};
    while (modal == nullptr || IsWindowVisible(modal) != FALSE) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) {
            return -1;
        }
        if (got == 0) {
            if (modal != nullptr) {
                PostQuitMessage(static_cast<int>(msg.wParam));
            }
            return static_cast<int>(msg.wParam);
        }
        // Keys go to the dialog they are typed in, which turns Tab, mnemonics, Enter and Escape
        // into its own moves.
        HWND root = msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        if (IsDialog(root) && IsDialogMessageW(root, &msg) != FALSE) {
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

} // namespace drenvik::win32
