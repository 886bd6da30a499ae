/*
 * Keeps line breaks out of edit controls and remembers which clipboard change came from them.
 * SingleLineProc, hooked in front of each control, drops typed breaks, mends text that is set or
 * pasted, and turns the clipboard keys into messages it handles itself. Around a copy or cut it
 * hands the earlier clipboard sequence number to a FieldCopy, whose StillHeld later compares the
 * noted one with the current. DropLineBreaks works from outside, on text already in the control.
 */
#include "fields.h"

#include "text.h"

#include <commctrl.h>
#include <drenvik/window.h>
#include <string>

namespace drenvik::win32 {

namespace {

constexpr UINT_PTR kSingleLine = 1;

std::optional<std::wstring> Mended(const wchar_t* text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    const auto mended = window::WithoutLineBreaks(U16(text), 0);
    return mended ? std::optional(Wide(mended->text)) : std::nullopt;
}

std::optional<std::wstring> ClipboardText(HWND owner) {
    if (IsClipboardFormatAvailable(CF_UNICODETEXT) == FALSE || OpenClipboard(owner) == FALSE) {
        return std::nullopt;
    }
    std::optional<std::wstring> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data)); chars != nullptr) {
            // The length is bounded by the block's size, as the text may lack its terminator: a
            // block of 10 bytes yields 5 characters at most.
            text.emplace(chars, wcsnlen(chars, GlobalSize(data) / sizeof(wchar_t)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

bool Held(int key) {
    return (GetKeyState(key) & 0x8000) != 0;
}

// The message for Shift+Insert, Ctrl+Insert or Shift+Delete, or 0.
UINT ClipboardKey(UINT key) {
    const bool shift = Held(VK_SHIFT);
    const bool control = Held(VK_CONTROL);
    // Equal states mean neither key or both, and neither case is one of the three shortcuts.
    if (Held(VK_MENU) || shift == control) {
        return 0;
    }
    if (key == VK_INSERT) {
        return shift ? WM_PASTE : WM_COPY;
    }
    return key == VK_DELETE && shift ? WM_CUT : 0;
}

LRESULT CALLBACK SingleLineProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                DWORD_PTR data) {
    switch (message) {
    case WM_CHAR:
    case WM_IME_CHAR:
        // The cast keeps 16 bits: without the range check 0x1000A would pass for 0x000A, a line
        // feed.
        if (wParam <= 0xFFFF && window::IsLineBreak(static_cast<char16_t>(wParam))) {
            return 0;
        }
        break;
    case WM_SETTEXT:
    case EM_REPLACESEL:
        if (const auto mended = Mended(reinterpret_cast<const wchar_t*>(lParam))) {
            return DefSubclassProc(edit, message, wParam,
                                   reinterpret_cast<LPARAM>(mended->c_str()));
        }
        break;
    case WM_PASTE:
        // A single-line field would keep only the first line; the rule is to keep all of the
        // text without its breaks.
        if ((GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY) == 0) {
            if (const auto text = ClipboardText(edit)) {
                if (const auto mended = Mended(text->c_str())) {
                    // Comes back through this procedure as EM_REPLACESEL, now without breaks; TRUE
                    // lets the paste be undone.
                    SendMessageW(edit, EM_REPLACESEL, TRUE,
                                 reinterpret_cast<LPARAM>(mended->c_str()));
                    return 0;
                }
            }
        }
        break;
    case WM_KEYDOWN:
        // The control handles these keys itself, past the messages below: Shift+Insert would
        // keep the first line only, and its copies and cuts would go unnoted.
        if (const UINT command = ClipboardKey(static_cast<UINT>(wParam)); command != 0) {
            SendMessageW(edit, command, 0, 0);
            return 0;
        }
        break;
    case WM_COPY:
    case WM_CUT: {
        // Read before the control acts, so that Note can tell a copy that changed nothing, as with
        // an empty selection.
        const DWORD before = GetClipboardSequenceNumber();
        const LRESULT result = DefSubclassProc(edit, message, wParam, lParam);
        reinterpret_cast<FieldCopy*>(data)->Note(before);
        return result;
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(edit, SingleLineProc, id);
        break;
    default:
        break;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

} // namespace

void FieldCopy::Note(DWORD sequenceBefore) {
    // An unchanged number leaves an earlier note in place.
    if (const DWORD now = GetClipboardSequenceNumber(); now != sequenceBefore) {
        sequence_ = now;
    }
}

bool FieldCopy::StillHeld() const {
    return sequence_ && *sequence_ == GetClipboardSequenceNumber();
}

void MakeSingleLine(HWND edit, FieldCopy& copy) {
    SetWindowSubclass(edit, SingleLineProc, kSingleLine, reinterpret_cast<DWORD_PTR>(&copy));
}

void DropLineBreaks(HWND edit) {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // The selection's end stands for the caret. The helper gives its place in the shortened text,
    // and it is set again below because setting the text resets the selection.
    const auto mended = window::WithoutLineBreaks(U16(WindowText(edit)), end);
    if (!mended) {
        return;
    }
    SetWindowTextW(edit, Wide(mended->text).c_str());
    const auto caret = static_cast<WPARAM>(mended->cursor);
    SendMessageW(edit, EM_SETSEL, caret, static_cast<LPARAM>(caret));
}

} // namespace drenvik::win32
