/*
 * Brings up one dialog again and again: the constructor creates it, ShowModal disables the owner
 * and runs a nested message loop, and the button or the close box leads to Close, which hides the
 * window. Hiding is what ends the loop, so ShowModal returns with the dialog still there for the
 * next showing.
 */
#include "aboutf.h"

#include "controls.h"
#include "loop.h"

#include <array>

namespace drenvik::win32 {

TForm2::TForm2(HINSTANCE instance, HWND owner)
    : FormDialog(window::AboutForm(), kForm2Ids, DEFAULT_CHARSET) {
    Create(instance, IDD_FORM2, owner);
}

void TForm2::OnInitDialog() {
    HWND dialog = Handle();
    Label1 = GetDlgItem(dialog, IDC_FORM2_LABEL1);
    Label2 = GetDlgItem(dialog, IDC_FORM2_LABEL2);
    Label3 = GetDlgItem(dialog, IDC_FORM2_LABEL3);
    Label4 = GetDlgItem(dialog, IDC_FORM2_LABEL4);
    Label5 = GetDlgItem(dialog, IDC_FORM2_LABEL5);
    Label6 = GetDlgItem(dialog, IDC_FORM2_LABEL6);
    Label7 = GetDlgItem(dialog, IDC_FORM2_LABEL7);
    Button1 = GetDlgItem(dialog, IDC_FORM2_BUTTON1);
}

void TForm2::OnCommand(int id, int code) {
    // Escape arrives as IDCANCEL and does nothing: OK is no cancel button.
    static constexpr std::array<ButtonClick<TForm2>, 1> kClicks{{
        {IDC_FORM2_BUTTON1, &TForm2::Button1Click},
    }};
    DispatchClick(*this, kClicks, id, code);
}

void TForm2::OnClose() {
    Close();
}

void TForm2::ShowModal() {
    HWND owner = GetWindow(Handle(), GW_OWNER);
    // The main window's work area, so the window opens in the same place every time.
    CentreOnWorkArea(Handle(), MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY));
    EnableWindow(owner, FALSE);
    ShowWindow(Handle(), SW_SHOW);
    // TRUE makes the WPARAM a control handle; the focus starts on the button at each showing,
    // wherever it was left.
    SendMessageW(Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Button1), TRUE);
    RunMessageLoop(Handle());
}

void TForm2::Button1Click() {
    Close();
}

void TForm2::Close() {
    // A second close of a window already hidden stops here and leaves the owner's state alone.
    if (IsWindowVisible(Handle()) == FALSE) {
        return;
    }
    EnableWindow(GetWindow(Handle(), GW_OWNER), TRUE);
    ShowWindow(Handle(), SW_HIDE);
}

} // namespace drenvik::win32
