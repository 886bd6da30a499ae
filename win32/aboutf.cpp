#include "aboutf.h"

#include "controls.h"
#include "loop.h"

namespace drenvik::win32 {

TForm2::TForm2(HINSTANCE instance, HWND owner) {
    CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_FORM2), owner, DialogProc,
                       reinterpret_cast<LPARAM>(this));
}

TForm2::~TForm2() {
    if (handle != nullptr) {
        DestroyWindow(handle);
    }
}

INT_PTR CALLBACK TForm2::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<TForm2*>(lParam)->OnInitDialog(dialog);
        return TRUE;
    }
    auto* form = reinterpret_cast<TForm2*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return form != nullptr ? form->OnMessage(message, wParam, lParam) : FALSE;
}

void TForm2::OnInitDialog(HWND dialog) {
    handle = dialog;
    Label1 = GetDlgItem(dialog, IDC_FORM2_LABEL1);
    Label2 = GetDlgItem(dialog, IDC_FORM2_LABEL2);
    Label3 = GetDlgItem(dialog, IDC_FORM2_LABEL3);
    Label4 = GetDlgItem(dialog, IDC_FORM2_LABEL4);
    Label5 = GetDlgItem(dialog, IDC_FORM2_LABEL5);
    Label6 = GetDlgItem(dialog, IDC_FORM2_LABEL6);
    Label7 = GetDlgItem(dialog, IDC_FORM2_LABEL7);
    Button1 = GetDlgItem(dialog, IDC_FORM2_BUTTON1);
    layout.Setup(dialog);
    QuietStrayMnemonics(dialog);
}

INT_PTR TForm2::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        // Escape arrives as IDCANCEL and does nothing: OK is no cancel button.
        if (LOWORD(wParam) == IDC_FORM2_BUTTON1 && HIWORD(wParam) == BN_CLICKED) {
            Button1Click();
        }
        return TRUE;
    case WM_CLOSE:
        Close();
        return TRUE;
    case WM_DPICHANGED: {
        layout.Scale(handle, HIWORD(wParam));
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(handle, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void TForm2::ShowModal() {
    HWND owner = GetWindow(handle, GW_OWNER);
    // The main window's work area, so the window opens in the same place every time.
    CentreOnWorkArea(handle, MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY));
    EnableWindow(owner, FALSE);
    ShowWindow(handle, SW_SHOW);
    SendMessageW(handle, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Button1), TRUE);
    RunMessageLoop(handle);
}

void TForm2::Button1Click() {
    Close();
}

void TForm2::Close() {
    if (IsWindowVisible(handle) == FALSE) {
        return;
    }
    EnableWindow(GetWindow(handle, GW_OWNER), TRUE);
    ShowWindow(handle, SW_HIDE);
}

} // namespace drenvik::win32
