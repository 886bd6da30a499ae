// A dialog laid out from drenvik::window's forms: the forms give pixels at 96 dots per inch, the
// templates' dialog units could only come near them, so each control is placed in pixels scaled
// to the window's DPI, again whenever the window moves to a monitor of another DPI.
#pragma once

#include "controls.h"

#include <drenvik/window.h>
#include <span>
#include <vector>
#include <windows.h>

namespace drenvik::win32 {

// The window's DPI, or the system's where Windows cannot tell it per window.
UINT DpiOf(HWND window);

class FormLayout {
public:
    FormLayout(const window::Form& form, std::span<const ControlId> ids, BYTE charset)
        : form_(form), ids_(ids), charset_(charset) {}
    ~FormLayout();
    FormLayout(const FormLayout&) = delete;
    FormLayout& operator=(const FormLayout&) = delete;

    // Caption, texts, enabled and read-only states, then the places and fonts at the window's
    // DPI. Texts the form leaves empty keep the template's.
    void Setup(HWND dialog);
    // Places, sizes and fonts at that DPI, the client area included.
    void Scale(HWND dialog, UINT dpi);

private:
    HFONT MakeFont(const window::Font& font, UINT dpi) const;

    const window::Form& form_;
    std::span<const ControlId> ids_;
    BYTE charset_;
    std::vector<HFONT> fonts_;
};

// Centres the window's frame on the work area of that monitor: the desktop less the task bar.
void CentreOnWorkArea(HWND window, HMONITOR monitor);

} // namespace drenvik::win32
