// The About window, a dialog from forms.rc laid out from drenvik::window's AboutForm(). Created
// once, hidden, and shown modally over the main window as often as About is pressed.
#pragma once

#include "dialog.h"

#include <drenvik/window.h>
#include <windows.h>

namespace drenvik::win32 {

class TForm2 final : public FormDialog {
public:
    // Hidden, owned by the main window, so it stays above it and off the task bar.
    TForm2(HINSTANCE instance, HWND owner);
    ~TForm2() = default;
    TForm2(const TForm2&) = delete;
    TForm2& operator=(const TForm2&) = delete;

    // Centred on the work area, with the owner taking no input, until the window is closed.
    void ShowModal();

    // NOLINTBEGIN(misc-non-private-member-variables-in-classes): the form's controls, public as
    // a Designer form's are, for the handlers and the tests to reach by name
    HWND Label1 = nullptr;
    HWND Label2 = nullptr;
    HWND Label3 = nullptr;
    HWND Label4 = nullptr;
    HWND Label5 = nullptr;
    HWND Label6 = nullptr;
    HWND Label7 = nullptr;
    HWND Button1 = nullptr;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

    void Button1Click();

private:
    void OnInitDialog() override;
    void OnCommand(int id, int code) override;
    void OnClose() override;
    // Ends the modal showing: the owner takes input again before the window hides, so that
    // Windows hands the activation back to it rather than to another program.
    void Close();
};

} // namespace drenvik::win32
