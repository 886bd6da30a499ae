// What both forms' dialogs do alike: made hidden from their template in forms.rc, the form found
// again from the dialog for every message, laid out from the shared form when made and again when
// the window reaches a monitor of another DPI, and destroyed with the form. A form adds its
// controls, what its buttons do and what closing it means.
#pragma once

#include "controls.h"
#include "layout.h"

#include <array>
#include <cstddef>
#include <drenvik/window.h>
#include <span>
#include <windows.h>

namespace drenvik::win32 {

class FormDialog {
public:
    FormDialog(const FormDialog&) = delete;
    FormDialog& operator=(const FormDialog&) = delete;

    HWND Handle() const { return handle_; }

protected:
    FormDialog(const window::Form& form, std::span<const ControlId> ids, BYTE charset)
        : layout_(form, ids, charset) {}
    ~FormDialog() { Destroy(); }

    // Called from the form's own constructor, once its members are made: the dialog's first
    // messages already reach the form's handlers below.
    void Create(HINSTANCE instance, int templateId, HWND owner);
    // Early, from the form's destructor, where what its controls use must outlive them.
    void Destroy();

    // The dialog is made and laid out, its controls there to be found.
    virtual void OnInitDialog() = 0;
    // A button pressed or a field changed; also IDOK and IDCANCEL, which the dialog manager sends
    // for Enter and Escape.
    virtual void OnCommand(int id, int code) = 0;
    // The close box, the system menu and Alt+F4; left to the dialog manager, they would become a
    // cancel button neither form has.
    virtual void OnClose() = 0;

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    HWND handle_ = nullptr;
    FormLayout layout_;
};

// A button of a form and its click handler.
template <class Form>
struct ButtonClick {
    int id;
    void (Form::*handler)();
};

// Calls the handler of button `id` when the command is its click.
template <class Form, std::size_t N>
void DispatchClick(Form& form, const std::array<ButtonClick<Form>, N>& clicks, int id, int code) {
    if (code != BN_CLICKED) {
        return;
    }
    for (const ButtonClick<Form>& click : clicks) {
        if (click.id == id) {
            (form.*click.handler)();
            return;
        }
    }
}

} // namespace drenvik::win32
