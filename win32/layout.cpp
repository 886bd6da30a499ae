#include "layout.h"

#include "text.h"

#include <algorithm>

namespace drenvik::win32 {

namespace {

// Functions of later Windows versions than the oldest this runs on, looked up when first used.
template <class Function>
Function* FromUser32(const char* name) {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const FARPROC found = user32 != nullptr ? GetProcAddress(user32, name) : nullptr;
    // Through the one function type that converts to any other without a warning.
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(found));
}

int Scaled(int pixels, UINT dpi) {
    return MulDiv(pixels, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
}

bool IsOneLineLabel(HWND item) {
    return (GetWindowLongPtrW(item, GWL_STYLE) & SS_TYPEMASK) == SS_LEFTNOWORDWRAP;
}

int TextWidth(HWND item, HFONT font) {
    const std::wstring text = WindowText(item);
    HDC dc = GetDC(item);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(item, dc);
    return size.cx;
}

// Without them, a missing face falls back to a sans one whatever it was.
BYTE PitchAndFamily(window::Family family) {
    switch (family) {
    case window::Family::Serif:
        return VARIABLE_PITCH | FF_ROMAN;
    case window::Family::Monospace:
        return FIXED_PITCH | FF_MODERN;
    case window::Family::Any:
        break;
    }
    return DEFAULT_PITCH | FF_DONTCARE;
}

} // namespace

UINT DpiOf(HWND window) {
    static auto* const forWindow = FromUser32<decltype(GetDpiForWindow)>("GetDpiForWindow");
    if (forWindow != nullptr) {
        if (const UINT dpi = forWindow(window); dpi != 0) {
            return dpi;
        }
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

FormLayout::~FormLayout() {
    for (HFONT font : fonts_) {
        DeleteObject(font);
    }
}

void FormLayout::Setup(HWND dialog) {
    // Every place and font is set here, at every DPI, so the dialog manager must not scale them
    // again when the window changes monitors.
    static auto* const dialogBehaviour =
        FromUser32<decltype(SetDialogDpiChangeBehavior)>("SetDialogDpiChangeBehavior");
    static auto* const controlBehaviour = FromUser32<decltype(SetDialogControlDpiChangeBehavior)>(
        "SetDialogControlDpiChangeBehavior");
    if (dialogBehaviour != nullptr) {
        dialogBehaviour(dialog, DDC_DISABLE_ALL, DDC_DISABLE_ALL);
    }
    SetWindowTextW(dialog, Wide(form_.caption).c_str());
    for (const window::Control& control : form_.controls) {
        HWND item = GetDlgItem(dialog, IdOf(ids_, control.name));
        if (item == nullptr) {
            continue;
        }
        if (controlBehaviour != nullptr) {
            constexpr auto kOwnLayout = static_cast<DIALOG_CONTROL_DPI_CHANGE_BEHAVIORS>(
                DCDC_DISABLE_FONT_UPDATE | DCDC_DISABLE_RELAYOUT);
            controlBehaviour(item, kOwnLayout, kOwnLayout);
        }
        if (!control.text.empty()) {
            SetWindowTextW(item, Wide(control.text).c_str());
        }
        EnableWindow(item, control.enabled ? TRUE : FALSE);
        if (control.kind == window::Kind::Edit) {
            SendMessageW(item, EM_SETREADONLY, control.readOnly ? TRUE : FALSE, 0);
            // No limit of the field's own; Windows' default would stop typing at 30000.
            SendMessageW(item, EM_SETLIMITTEXT, 0, 0);
        }
    }
    Scale(dialog, DpiOf(dialog));
}

HFONT FormLayout::MakeFont(const window::Font& font, UINT dpi) const {
    // Negative: the character height, as the forms give it, not the cell height.
    return CreateFontW(-MulDiv(font.points, static_cast<int>(dpi), 72), 0, 0, 0,
                       font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, charset_,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       PitchAndFamily(font.family), Wide(font.face).c_str());
}

void FormLayout::Scale(HWND dialog, UINT dpi) {
    std::vector<HFONT> fonts{MakeFont(form_.font, dpi)};
    for (const window::Control& control : form_.controls) {
        HWND item = GetDlgItem(dialog, IdOf(ids_, control.name));
        if (item == nullptr) {
            continue;
        }
        HFONT font = fonts.front();
        if (control.font) {
            font = fonts.emplace_back(MakeFont(*control.font, dpi));
        }
        SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        int width = Scaled(control.width, dpi);
        // A one-line label's width follows its text, in case a stand-in face is a little wider
        // than the named one and would cut the last letter.
        if (control.kind == window::Kind::Label && IsOneLineLabel(item)) {
            width = std::max(width, TextWidth(item, font));
        }
        SetWindowPos(item, nullptr, Scaled(control.left, dpi), Scaled(control.top, dpi), width,
                     Scaled(control.height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
    }

    static auto* const adjustForDpi =
        FromUser32<decltype(AdjustWindowRectExForDpi)>("AdjustWindowRectExForDpi");
    RECT frame{0, 0, Scaled(form_.clientWidth, dpi), Scaled(form_.clientHeight, dpi)};
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    if (adjustForDpi != nullptr) {
        adjustForDpi(&frame, style, FALSE, exStyle, dpi);
    } else {
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    }
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    for (HFONT font : fonts_) {
        DeleteObject(font);
    }
    fonts_ = std::move(fonts);
    InvalidateRect(dialog, nullptr, TRUE);
}

void CentreOnWorkArea(HWND window, HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info) == FALSE) {
        return;
    }
    RECT frame{};
    GetWindowRect(window, &frame);
    const RECT& work = info.rcWork;
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(window, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace drenvik::win32
