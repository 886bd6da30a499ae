/*
 * Ties a dialog's window to its form object. Create passes the object's address through to
 * WM_INITDIALOG, where DialogProc stores it in the dialog's DWLP_USER slot; later messages read it
 * back and go to OnMessage, which calls the form's handlers. Destroy clears the slot first, and
 * from then on messages get the default handling.
 */
#include "dialog.h"

#include "loop.h"

#include <utility>

namespace drenvik::win32 {

void FormDialog::Destroy() {
    if (handle_ != nullptr) {
        // What the destruction sends finds no form: the form may be half gone.
        SetWindowLongPtrW(handle_, DWLP_USER, 0);
        // The handle is cleared as it is handed over, so the destructor's call after an early
        // Destroy finds nothing to do.
        DestroyWindow(std::exchange(handle_, nullptr));
    }
}

void FormDialog::Create(HINSTANCE instance, int templateId, HWND owner) {
    CreateDialogParamW(instance, MAKEINTRESOURCEW(templateId), owner, DialogProc,
                       reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK FormDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        auto* form = reinterpret_cast<FormDialog*>(lParam);
        // Set before the steps below, since Create has not returned yet and OnInitDialog already
        // asks for Handle().
        form->handle_ = dialog;
        form->layout_.Setup(dialog);
        QuietStrayMnemonics(dialog);
        form->OnInitDialog();
        // The dialog manager puts the focus in the first control that takes it.
        return TRUE;
    }
    auto* form = reinterpret_cast<FormDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return form != nullptr ? form->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR FormDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        OnClose();
        return TRUE;
    case WM_DPICHANGED: {
        layout_.Scale(handle_, HIWORD(wParam));
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(handle_, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace drenvik::win32
