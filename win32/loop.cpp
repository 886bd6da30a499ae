/*
 * Pumps messages for the main window and, nested, for a modal one, offering each message to the
 * dialog it belongs to before the ordinary dispatch. The modal loop checks the window's visibility
 * before each wait, so a handler ends it by hiding the window. The rest subclasses a dialog and
 * its children to swallow menu-key commands that carry a letter.
 */
#include "loop.h"

#include <commctrl.h>
#include <string_view>

namespace drenvik::win32 {

namespace {

bool IsDialog(HWND window) {
    wchar_t name[16]{};
    return window != nullptr && GetClassNameW(window, name, 16) > 0 &&
           std::wstring_view(name) == L"#32770";
}

constexpr UINT_PTR kQuietMnemonics = 2;

LRESULT CALLBACK QuietMnemonicsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR id, DWORD_PTR) {
    // SC_KEYMENU carries the key in lParam, 0 for Alt alone; the low four bits of wParam belong to
    // Windows, so 0xF103 must still match 0xF100.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU && lParam != 0 &&
        lParam != L' ') {
        return 0;
    }
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, QuietMnemonicsProc, id);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

BOOL CALLBACK QuietChild(HWND child, LPARAM) {
    SetWindowSubclass(child, QuietMnemonicsProc, kQuietMnemonics, 0);
    return TRUE;
}

} // namespace

void QuietStrayMnemonics(HWND dialog) {
    SetWindowSubclass(dialog, QuietMnemonicsProc, kQuietMnemonics, 0);
    EnumChildWindows(dialog, QuietChild, 0);
}

int RunMessageLoop(HWND modal) {
    MSG msg{};
    while (modal == nullptr || IsWindowVisible(modal) != FALSE) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) {
            return -1;
        }
        if (got == 0) {
            // GetMessageW has taken the quit message out of the queue; posting it again lets the
            // outer loop end with the same code.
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
