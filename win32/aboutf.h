// The About window, a dialog from forms.rc laid out from drenvik::window's AboutForm(). Created
// once, hidden, and shown modally over the main window as often as About is pressed.
#pragma once

#include "layout.h"

#include <drenvik/window.h>
#include <windows.h>

namespace drenvik::win32 {

class TForm2 {
public:
    // Hidden, owned by the main window, so it stays above it and off the task bar.
    TForm2(HINSTANCE instance, HWND owner);
    ~TForm2();
    TForm2(const TForm2&) = delete;
    TForm2& operator=(const TForm2&) = delete;

    HWND Handle() const { return handle; }
    // Centred on the work area, with the owner taking no input, until the window is closed.
    void ShowModal();

    HWND Label1 = nullptr;
    HWND Label2 = nullptr;
    HWND Label3 = nullptr;
    HWND Label4 = nullptr;
    HWND Label5 = nullptr;
    HWND Label6 = nullptr;
    HWND Label7 = nullptr;
    HWND Button1 = nullptr;

    void Button1Click();

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog(HWND dialog);
    // Ends the modal showing: the owner takes input again before the window hides, so that
    // Windows hands the activation back to it rather than to another program.
    void Close();

    HWND handle = nullptr;
    FormLayout layout{window::AboutForm(), kForm2Ids, DEFAULT_CHARSET};
};

} // namespace drenvik::win32
