// The main window, a dialog from forms.rc laid out from drenvik::window's MainForm(). Its
// handlers hand the fields' text to the shared rules and show what comes back.
#pragma once

#include "fields.h"
#include "layout.h"

#include <drenvik/window.h>
#include <windows.h>

namespace drenvik::win32 {

class TForm2;

class TForm1 {
public:
    // Created hidden; Show() shows it.
    explicit TForm1(HINSTANCE instance);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    HWND Handle() const { return handle; }
    // The About window shown by Button4; created after this one and owned by the caller.
    void SetAboutWindow(TForm2& form) { Form2 = &form; }
    // Centred on the work area the first time it is shown.
    void Show(int showCommand);

    HWND Edit1 = nullptr;
    HWND Edit2 = nullptr;
    HWND Edit3 = nullptr;
    HWND Button1 = nullptr;
    HWND Button2 = nullptr;
    HWND Button3 = nullptr;
    HWND Button4 = nullptr;
    HWND Button5 = nullptr;
    HWND Label1 = nullptr;
    HWND Label2 = nullptr;
    HWND Label3 = nullptr;

    void Button1Click();
    void Button2Click();
    void Button5Click();
    void Button4Click();

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog(HWND dialog);
    void OnCommand(int id, int code);
    // Encrypt and Decrypt alike: nothing unless Message and Key both hold text.
    void ShowResult(window::Operation operation);

    HWND handle = nullptr;
    FormLayout layout{window::MainForm(), kForm1Ids, ANSI_CHARSET};
    FieldCopy fieldCopy;
    TForm2* Form2 = nullptr;
    bool shown = false;
};

} // namespace drenvik::win32
