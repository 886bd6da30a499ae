#include "main.h"

#include "aboutf.h"
#include "controls.h"
#include "loop.h"
#include "text.h"

namespace drenvik::win32 {

namespace {

// The icon of the resources the build links in; Windows' own where there is none.
HICON LoadFormIcon(int size) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (HANDLE icon = LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size,
                                 LR_DEFAULTCOLOR | LR_SHARED);
        icon != nullptr) {
        return static_cast<HICON>(icon);
    }
    return LoadIconW(nullptr, IDI_APPLICATION);
}

} // namespace

TForm1::TForm1(HINSTANCE instance) {
    CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_FORM1), nullptr, DialogProc,
                       reinterpret_cast<LPARAM>(this));
}

TForm1::~TForm1() {
    if (handle != nullptr) {
        DestroyWindow(handle);
    }
}

void TForm1::Show(int showCommand) {
    if (!shown) {
        shown = true;
        CentreOnWorkArea(handle, MonitorFromWindow(handle, MONITOR_DEFAULTTOPRIMARY));
    }
    ShowWindow(handle, showCommand);
}

INT_PTR CALLBACK TForm1::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<TForm1*>(lParam)->OnInitDialog(dialog);
        // The dialog manager puts the focus in the first field.
        return TRUE;
    }
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return form != nullptr ? form->OnMessage(message, wParam, lParam) : FALSE;
}

void TForm1::OnInitDialog(HWND dialog) {
    handle = dialog;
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
    layout.Setup(dialog);
    QuietStrayMnemonics(dialog);
    for (HWND field : {Edit1, Edit2}) {
        MakeSingleLine(field, fieldCopy);
    }
    SendMessageW(dialog, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(LoadFormIcon(GetSystemMetrics(SM_CXICON))));
    SendMessageW(dialog, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(LoadFormIcon(GetSystemMetrics(SM_CXSMICON))));
}

INT_PTR TForm1::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        // The close box, the system menu and Alt+F4; left to the dialog manager, they would
        // become the cancel button the window does not have.
        PostQuitMessage(0);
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

void TForm1::OnCommand(int id, int code) {
    // IDOK and IDCANCEL, which the dialog manager sends for Enter and Escape, do nothing: the
    // window has no default and no cancel button.
    switch (id) {
    case IDC_FORM1_BUTTON1:
        if (code == BN_CLICKED) {
            Button1Click();
        }
        break;
    case IDC_FORM1_BUTTON2:
        if (code == BN_CLICKED) {
            Button2Click();
        }
        break;
    case IDC_FORM1_BUTTON5:
        if (code == BN_CLICKED) {
            Button5Click();
        }
        break;
    case IDC_FORM1_BUTTON4:
        if (code == BN_CLICKED) {
            Button4Click();
        }
        break;
    case IDC_FORM1_EDIT1:
    case IDC_FORM1_EDIT2:
        if (code == EN_CHANGE) {
            DropLineBreaks(GetDlgItem(handle, id));
        }
        break;
    default:
        break;
    }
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
    if (!result) {
        return;
    }
    SetWindowTextW(Edit3, Wide(*result).c_str());
    // The first groups are the ones copied first onto paper.
    SendMessageW(Edit3, EM_SETSEL, 0, 0);
    SendMessageW(Edit3, EM_SCROLLCARET, 0, 0);
}

void TForm1::Button5Click() {
    for (HWND field : {Edit1, Edit2, Edit3}) {
        SetWindowTextW(field, L"");
        SendMessageW(field, EM_EMPTYUNDOBUFFER, 0, 0);
    }
    // A copied Result is left: it is what the user is about to paste elsewhere.
    if (fieldCopy.StillHeld() && OpenClipboard(handle) != FALSE) {
        EmptyClipboard();
        CloseClipboard();
    }
    fieldCopy.Forget();
}

void TForm1::Button4Click() {
    if (Form2 != nullptr) {
        Form2->ShowModal();
    }
}

} // namespace drenvik::win32
