// Message and Key: one line each, and what was copied from them known to Clear all.
#pragma once

#include <optional>
#include <windows.h>

namespace drenvik::win32 {

// Whether the clipboard still holds what Message or Key put there. Its sequence number changes
// whenever anyone changes the clipboard, so a later copy from anywhere else is told apart.
class FieldCopy {
public:
    // After a copy or cut: noted only when it did change the clipboard.
    void Note(DWORD sequenceBefore);
    bool StillHeld() const;
    void Forget() { sequence_.reset(); }

private:
    std::optional<DWORD> sequence_;
};

// Line breaks are kept out of the field as they arrive, so that typing and pasting stay one
// undo step; copies and cuts from it are noted in `copy`, which must outlive the field.
void MakeSingleLine(HWND edit, FieldCopy& copy);

// The net under every other way in (an input method, another program's messages): drops the
// line breaks the field holds, keeping the caret after the same characters. Called on EN_CHANGE.
void DropLineBreaks(HWND edit);

} // namespace drenvik::win32
