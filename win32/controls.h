// The ids of the two dialogs and their controls, for the resource script, the windows and the
// tests that find the controls in the running program. The names are the forms' own.
#pragma once

#define IDD_FORM1 100
#define IDD_FORM2 200

// Form1. None of them is IDOK or IDCANCEL: the window has neither a default nor a cancel button.
#define IDC_FORM1_EDIT1 101
#define IDC_FORM1_EDIT2 102
#define IDC_FORM1_EDIT3 103
#define IDC_FORM1_BUTTON1 111
#define IDC_FORM1_BUTTON2 112
#define IDC_FORM1_BUTTON3 113
#define IDC_FORM1_BUTTON4 114
#define IDC_FORM1_BUTTON5 115
#define IDC_FORM1_LABEL1 121
#define IDC_FORM1_LABEL2 122
#define IDC_FORM1_LABEL3 123

// Form2.
#define IDC_FORM2_LABEL1 201
#define IDC_FORM2_LABEL2 202
#define IDC_FORM2_LABEL3 203
#define IDC_FORM2_LABEL4 204
#define IDC_FORM2_LABEL5 205
#define IDC_FORM2_LABEL6 206
#define IDC_FORM2_LABEL7 207
#define IDC_FORM2_BUTTON1 211

#ifndef RC_INVOKED

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace drenvik::win32 {

struct ControlId {
    std::string_view name;
    int id;
};

inline constexpr std::array<ControlId, 11> kForm1Ids{{
    {"Edit1", IDC_FORM1_EDIT1},
    {"Edit2", IDC_FORM1_EDIT2},
    {"Edit3", IDC_FORM1_EDIT3},
    {"Button1", IDC_FORM1_BUTTON1},
    {"Button2", IDC_FORM1_BUTTON2},
    {"Button3", IDC_FORM1_BUTTON3},
    {"Button4", IDC_FORM1_BUTTON4},
    {"Button5", IDC_FORM1_BUTTON5},
    {"Label1", IDC_FORM1_LABEL1},
    {"Label2", IDC_FORM1_LABEL2},
    {"Label3", IDC_FORM1_LABEL3},
}};

inline constexpr std::array<ControlId, 8> kForm2Ids{{
    {"Label1", IDC_FORM2_LABEL1},
    {"Label2", IDC_FORM2_LABEL2},
    {"Label3", IDC_FORM2_LABEL3},
    {"Label4", IDC_FORM2_LABEL4},
    {"Label5", IDC_FORM2_LABEL5},
    {"Label6", IDC_FORM2_LABEL6},
    {"Label7", IDC_FORM2_LABEL7},
    {"Button1", IDC_FORM2_BUTTON1},
}};

// The id of the control of that name, or 0.
constexpr int IdOf(std::span<const ControlId> ids, std::string_view name) {
    const auto found =
        std::find_if(ids.begin(), ids.end(), [name](const ControlId& c) { return c.name == name; });
    return found == ids.end() ? 0 : found->id;
}

} // namespace drenvik::win32

#endif
