/*
 * Reads two fields, passes their text to window::ButtonResult and puts what comes back in a third.
 * OnInitDialog must come first: it fills the control handles the click handlers use and hooks the
 * two input fields to the shared fieldCopy, which Button5Click later asks whether the clipboard
 * still holds text copied from them. OnCommand sends field changes to DropLineBreaks and button
 * clicks to their handlers. Closing ends the message loop.
 */
#include "main.h"

#include "aboutf.h"
#include "controls.h"
#include "text.h"

#include <array>

namespace drenvik::win32 {

namespace {

// The icon of the resources the build links in; Windows' own where there is none.
HICON LoadFormIcon(int size) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // LR_SHARED leaves the icon to Windows, so nothing here destroys it.
    if (HANDLE icon = LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size,
                                 LR_DEFAULTCOLOR | LR_SHARED);
        icon != nullptr) {
        return static_cast<HICON>(icon);
    }
    return LoadIconW(nullptr, IDI_APPLICATION);
}

} // namespace

TForm1::TForm1(HINSTANCE instance) : FormDialog(window::MainForm(), kForm1Ids, ANSI_CHARSET) {
    Create(instance, IDD_FORM1, nullptr);
}

void TForm1::Show(int showCommand) {
    // Only the first showing centres the window; later ones leave it where the user has moved it.
    if (!shown) {
        shown = true;
        CentreOnWorkArea(Handle(), MonitorFromWindow(Handle(), MONITOR_DEFAULTTOPRIMARY));
    }
    ShowWindow(Handle(), showCommand);
}

void TForm1::OnInitDialog() {
    HWND dialog = Handle();
    Edit1 = GetDlgItem(dialog, IDC_FORM1_EDIT1);
    Edit2 = GetDlgItem(dialog, IDC_FORM1_EDIT2);
    Edit3 = GetDlgItem(dialog, IDC_FORM1_EDIT3);
    Button1 = GetDlgItem(dialog, IDC_FORM1_BUTTON1);
    Button2 = GetDlgItem(dialog, IDC_FORM1_BUTTON2);
    Button3 = GetDlgItem(dialog, IDC_FORM1_BUTTON3);
    Button4 = GetDlgItem(dialog, IDC_FORM1_BUTTON4);
    Button5 = GetDlgItem(dialog, IDC_FORM1_BUTTON5);
    Label1 = GetDlgItem(dialog, IDC_FORM1_LABEL1);
    Label2 = GetDlgItem(dialog, IDC_FORM1_LABEL2);
    Label3 = GetDlgItem(dialog, IDC_FORM1_LABEL3);
    for (HWND field : {Edit1, Edit2}) {
        MakeSingleLine(field, fieldCopy);
    }
    SendMessageW(dialog, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(LoadFormIcon(GetSystemMetrics(SM_CXICON))));
    SendMessageW(dialog, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(LoadFormIcon(GetSystemMetrics(SM_CXSMICON))));
}

void TForm1::OnClose() {
    // The window is left standing; the quit message makes RunMessageLoop return 0.
    PostQuitMessage(0);
}

void TForm1::OnCommand(int id, int code) {
    // IDOK and IDCANCEL, for Enter and Escape, do nothing: the window has no default and no
    // cancel button.
    static constexpr std::array<ButtonClick<TForm1>, 4> kClicks{{
        {IDC_FORM1_BUTTON1, &TForm1::Button1Click},
        {IDC_FORM1_BUTTON2, &TForm1::Button2Click},
        {IDC_FORM1_BUTTON4, &TForm1::Button4Click},
        {IDC_FORM1_BUTTON5, &TForm1::Button5Click},
    }};
    if ((id == IDC_FORM1_EDIT1 || id == IDC_FORM1_EDIT2) && code == EN_CHANGE) {
        // Looked up by id, not through Edit1 or Edit2: FormLayout::Setup runs before OnInitDialog
        // fills those, and a change it causes can already arrive here.
        DropLineBreaks(GetDlgItem(Handle(), id));
        return;
    }
    DispatchClick(*this, kClicks, id, code);
}

void TForm1::Button1Click() {
    ShowResult(window::Operation::Encrypt);
}

void TForm1::Button2Click() {
    ShowResult(window::Operation::Decrypt);
}

void TForm1::ShowResult(window::Operation operation) {
    const auto result =
        window::ButtonResult(operation, U16(WindowText(Edit1)), U16(WindowText(Edit2)));
    // No result leaves the earlier text in Edit3 as it was.
    if (!result) {
        return;
    }
    SetWindowTextW(Edit3, Wide(*result).c_str());
    // The first groups are the ones copied first onto paper.
    SendMessageW(Edit3, EM_SETSEL, 0, 0);
    // Setting the selection does not scroll by itself.
    SendMessageW(Edit3, EM_SCROLLCARET, 0, 0);
}

void TForm1::Button5Click() {
    for (HWND field : {Edit1, Edit2, Edit3}) {
        SetWindowTextW(field, L"");
        // Leaves Undo nothing to bring the cleared text back from.
        SendMessageW(field, EM_EMPTYUNDOBUFFER, 0, 0);
    }
    // A copied Result is left: it is what the user is about to paste elsewhere.
    if (fieldCopy.StillHeld() && OpenClipboard(Handle()) != FALSE) {
        EmptyClipboard();
        CloseClipboard();
    }
    fieldCopy.Forget();
}

void TForm1::Button4Click() {
    // Without a Form2 the button does nothing.
    if (Form2 != nullptr) {
        Form2->ShowModal();
    }
}

} // namespace drenvik::win32
