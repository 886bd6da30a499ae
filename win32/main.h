// The main window, a dialog from forms.rc laid out from drenvik::window's MainForm(). Its
// handlers hand the fields' text to the shared rules and show what comes back.
#pragma once

#include "dialog.h"
#include "fields.h"

#include <drenvik/window.h>
#include <windows.h>

namespace drenvik::win32 {

class TForm2;

class TForm1 final : public FormDialog {
public:
    // Created hidden; Show() shows it.
    explicit TForm1(HINSTANCE instance);
    // The fields go first: their copies are noted in fieldCopy.
    ~TForm1() { Destroy(); }
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // The About window shown by Button4; created after this one and owned by the caller.
    void SetAboutWindow(TForm2& form) { Form2 = &form; }
    // Centred on the work area the first time it is shown.
    void Show(int showCommand);

    // NOLINTBEGIN(misc-non-private-member-variables-in-classes): the form's controls, public as
    // a Designer form's are, for the handlers and the tests to reach by name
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
    // NOLINTEND(misc-non-private-member-variables-in-classes)

    void Button1Click();
    void Button2Click();
    void Button5Click();
    void Button4Click();

private:
    void OnInitDialog() override;
    void OnCommand(int id, int code) override;
    void OnClose() override;
    // Encrypt and Decrypt alike: nothing unless Message and Key both hold text.
    void ShowResult(window::Operation operation);

    FieldCopy fieldCopy;
    TForm2* Form2 = nullptr;
    bool shown = false;
};

} // namespace drenvik::win32
