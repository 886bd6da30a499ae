// Drives the built drenvik.exe from outside, as another program on the same desktop would: it
// starts the program, finds its two windows and their controls by the ids the dialogs give
// them, and checks them against drenvik::window's forms. Texts are set with WM_SETTEXT, buttons
// pressed with BM_CLICK, keys posted to the controls so that they pass through the program's
// own message loop. Real key presses are the end-to-end test's (e2e_test.sh).
//   drenvik_win32_driver_test <path to drenvik.exe>
#include "controls.h"
#include "rows.h"

#include <chrono>
#include <cstdio>
#include <drenvik/window.h>
#include <functional>
#include <gtest/gtest.h>
#include <oleacc.h>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

namespace drenvik::win32 {
namespace {

using namespace std::chrono_literals;

// Set by wmain before the tests run, because ProgramEnvironment::SetUp builds the command line
// from it.
std::wstring programPath;

// Polls for up to ten seconds; a program under Wine on a busy machine can take a while.
bool WaitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The condition is asked before the deadline is looked at, so it is tried at least once and
    // once more after the last sleep. The deadline limits the polling only: a condition that
    // blocks in SendMessageW is not cut short.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::wstring Wide(std::string_view ascii) {
    // Widens char by char, which is right for ASCII only; a UTF-8 sequence would come out as
    // several wrong characters.
    return {ascii.begin(), ascii.end()};
}

std::wstring ClassOf(HWND window) {
    // Zeroed, so a window that has gone by now gives an empty name, which matches none of the
    // classes looked for.
    wchar_t name[64]{};
    GetClassNameW(window, name, 64);
    return name;
}

// WM_GETTEXT, which reaches into the other process, unlike GetWindowText for its controls.
std::wstring TextOf(HWND window) {
    // The length leaves out the terminating null but WM_GETTEXT wants room for it, and its return
    // value leaves it out again. For "ABCDE" that is 5, a buffer of 6, and a resize back to 5.
    const auto length = static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(length + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

void SetText(HWND window, const std::wstring& text) {
    // The system carries the text of WM_SETTEXT over to the other process, so a pointer from this
    // one will do. The call returns once the control has handled it, so the text can be read back
    // at once.
    SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

LONG_PTR StyleOf(HWND window) {
    return GetWindowLongPtrW(window, GWL_STYLE);
}

RECT ClientRectIn(HWND control, HWND dialog) {
    RECT rect{};
    GetWindowRect(control, &rect);
    // A RECT is laid out as two POINTs, hence the count of 2: both corners go from screen
    // coordinates to the client area of the dialog, which is what the form's positions refer to.
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::optional<std::wstring> Clipboard() {
    // Only one window can have the clipboard open at a time, so a failure may just mean that the
    // program or a clipboard manager is busy with it. No value comes back both when it cannot be
    // opened and when it holds no text.
    if (!WaitFor([] { return OpenClipboard(nullptr) != FALSE; })) {
        return std::nullopt;
    }
    std::optional<std::wstring> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
        // Copied while the memory is locked and the clipboard still open. The handle belongs to
        // the clipboard, so it is unlocked here but not freed.
        text.emplace(static_cast<const wchar_t*>(GlobalLock(data)));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

void SetClipboard(const std::wstring& text) {
    // A failed ASSERT leaves just this function, not the test that called it; the same goes for
    // the other helpers that use one.
    ASSERT_TRUE(WaitFor([] { return OpenClipboard(nullptr) != FALSE; }));
    EmptyClipboard();
    // Clipboard memory has to be movable, and CF_UNICODETEXT has to end in a null, hence the one
    // character more. Once SetClipboardData has taken the handle the system owns it, so there is
    // no GlobalFree.
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto* chars = static_cast<wchar_t*>(GlobalLock(data));
    std::copy(text.c_str(), text.c_str() + text.size() + 1, chars);
    GlobalUnlock(data);
    SetClipboardData(CF_UNICODETEXT, data);
    CloseClipboard();
}

// The running program, started once for all tests and closed by its close box at the end.
struct Program {
    // Zeroed, so that TearDown can tell from a null hProcess that the program was not started.
    PROCESS_INFORMATION process{};
    HWND form1 = nullptr;
    HWND form2 = nullptr;
    UINT dpi = USER_DEFAULT_SCREEN_DPI;

    HWND Main(std::string_view name) const { return GetDlgItem(form1, IdOf(kForm1Ids, name)); }
    HWND About(std::string_view name) const { return GetDlgItem(form2, IdOf(kForm2Ids, name)); }
    // MulDiv rounds to the nearest pixel: at 144 DPI 84 becomes 126, and at 120 DPI 75 becomes
    // 93.75 and so 94.
    int Px(int pixels) const { return MulDiv(pixels, static_cast<int>(dpi), 96); }

    // Every message posted before this has been handled once it returns: a posted message that
    // changes what can be read back, queued behind them, has taken effect.
    void Settle() const {
        // Rises with each call, so a limit left over from an earlier call cannot be taken for this
        // one's.
        static WPARAM mark = 1000;
        HWND result = Main("Edit3");
        ++mark;
        PostMessageW(result, EM_SETLIMITTEXT, mark, 0);
        // Sent messages overtake posted ones, so an answer to SendMessageW alone would prove
        // nothing about the queue. The limit equals the mark only after the posted EM_SETLIMITTEXT
        // had its turn, and with it what was posted before.
        EXPECT_TRUE(WaitFor([&] {
            return static_cast<WPARAM>(SendMessageW(result, EM_GETLIMITTEXT, 0, 0)) == mark;
        }));
        // Zero puts the limit back to the largest the control allows. Left at the mark, it would
        // fail the limit check in ExpectControls.
        SendMessageW(result, EM_SETLIMITTEXT, 0, 0);
    }

    // Keys as the message loop gets them from the keyboard, posted to the control they are
    // typed in.
    void PostKey(HWND control, UINT key) const {
        // The low word is the repeat count, the scan code starts at bit 16. For Enter, scan code
        // 0x1C, down is 0x001C0001 and up is 0xC01C0001, with bits 30 and 31 set.
        const ULONG_PTR down = 1 | static_cast<ULONG_PTR>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC))
                                       << 16;
        // Released, and down before.
        const ULONG_PTR up = down | 0xC0000000u;
        PostMessageW(control, WM_KEYDOWN, key, static_cast<LPARAM>(down));
        PostMessageW(control, WM_KEYUP, key, static_cast<LPARAM>(up));
    }
    void PostAlt(HWND control, wchar_t letter) const {
        // Bit 29 says that Alt is held. The dialog manager looks for mnemonics when it sees
        // WM_SYSCHAR, so the character is enough without the key messages around it.
        PostMessageW(control, WM_SYSCHAR, letter, 1 | (1 << 29));
    }

    void Focus(HWND control) const {
        // SetFocus works only on windows of the calling thread, so the dialog is asked to move the
        // focus itself. TRUE says that wParam is the control's handle and not a direction.
        SendMessageW(GetAncestor(control, GA_ROOT), WM_NEXTDLGCTL,
                     reinterpret_cast<WPARAM>(control), TRUE);
    }

    bool AboutShown() const { return IsWindowVisible(form2) != FALSE; }
    void OpenAbout() const {
        // Posted: the click runs the modal loop, and returns only when About closes.
        PostMessageW(Main("Button4"), BM_CLICK, 0, 0);
        ASSERT_TRUE(WaitFor([this] { return AboutShown(); })) << "About did not open";
    }
    void CloseAbout() const {
        PostMessageW(About("Button1"), BM_CLICK, 0, 0);
        ASSERT_TRUE(WaitFor([this] { return !AboutShown(); })) << "OK did not close About";
    }

    void ClearFields() const {
        // Done with WM_SETTEXT rather than Button5, so that preparing a test does not rest on the
        // button that other tests check.
        for (const char* name : {"Edit1", "Edit2", "Edit3"}) {
            SetText(Main(name), L"");
        }
    }
};

// Points into ProgramEnvironment while the program runs and is null before and after. Being
// global, it can be read from lambdas that capture nothing.
Program* program = nullptr;

struct WindowSearch {
    DWORD processId;
    std::vector<HWND> found;
};

// Called by EnumWindows once for each top-level window, with the address of the WindowSearch in
// data.
BOOL CALLBACK CollectWindow(HWND window, LPARAM data) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): Windows hands the pointer back as an integer
    auto& search = *reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search.processId) {
        search.found.push_back(window);
    }
    // FALSE would end the enumeration at this window.
    return TRUE;
}

std::vector<HWND> TopLevelWindowsOf(DWORD processId) {
    WindowSearch search{processId, {}};
    // EnumWindows returns only after the last callback, so the address of a local is good for the
    // whole search. It lists hidden windows too, which is how About is found before it has been
    // opened.
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindDialog(DWORD processId, std::wstring_view caption, bool visible) {
    for (HWND window : TopLevelWindowsOf(processId)) {
        // #32770 is the class Windows gives its dialog boxes. The visibility has to match as well
        // as the caption, so the same search can find a shown window or insist on a hidden one.
        if (ClassOf(window) == L"#32770" && (IsWindowVisible(window) != FALSE) == visible) {
            wchar_t text[64]{};
            // For a top-level window of another process this reads the caption the system keeps
            // and sends no message, so a program that is still starting cannot block the search.
            GetWindowTextW(window, text, 64);
            if (caption == text) {
                return window;
            }
        }
    }
    return nullptr;
}

// Starts the program before the first test and ends it after the last. The tests therefore share
// one process, and whatever one of them leaves behind, such as the clipboard or the focus, is
// there for the next.
class ProgramEnvironment : public testing::Environment {
public:
    void SetUp() override {
        // Quoted, since the path may hold spaces and the program's name is taken from the command
        // line. CreateProcessW may write into that buffer, so it has to be a string of its own and
        // not a constant.
        std::wstring commandLine = L"\"" + programPath + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &running.process))
            << "cannot start " << std::string(programPath.begin(), programPath.end());
        const DWORD id = running.process.dwProcessId;
        // The lambda stores the handle and returns it, and a null handle counts as false, so
        // polling goes on until the main window is visible.
        ASSERT_TRUE(WaitFor([&] { return (running.form1 = FindDialog(id, L"Drenvik", true)); }))
            << "no Drenvik window appeared";
        // Looked for once, without waiting: About has to exist, still hidden, by the time the main
        // window shows. If it does not, form2 stays null and Window::SetUp reports it.
        running.form2 = FindDialog(id, L"About...", false);
        // Zero means failure; the default of 96 then stays.
        if (const UINT dpi = GetDpiForWindow(running.form1); dpi != 0) {
            running.dpi = dpi;
        }
        std::printf("drenvik.exe runs at %u DPI\n", running.dpi);
        program = &running;
    }

    void TearDown() override {
        program = nullptr;
        // There is no process to wait for and there are no handles to close.
        if (running.process.hProcess == nullptr) {
            return;
        }
        if (running.form1 != nullptr) {
            // The close box, as the window manager sends it.
            PostMessageW(running.form1, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        // The end of the process is itself a check: closing the main window has to end the message
        // loop.
        const bool ended = WaitForSingleObject(running.process.hProcess, 10000) == WAIT_OBJECT_0;
        EXPECT_TRUE(ended) << "the program did not end when its window was closed";
        DWORD status = 0;
        if (!ended) {
            // Otherwise the program would stay on the desktop after the run.
            TerminateProcess(running.process.hProcess, 1);
        } else {
            // Read only after the process has ended; before that Windows reports STILL_ACTIVE,
            // 259, instead of an exit code.
            GetExitCodeProcess(running.process.hProcess, &status);
            EXPECT_EQ(status, 0u);
        }
        // CreateProcessW hands over both a thread and a process handle, and the caller has to
        // close the two of them.
        CloseHandle(running.process.hThread);
        CloseHandle(running.process.hProcess);
    }

private:
    Program running;
};

// Gives each test empty fields and insists that About is hidden. A test that opens About has to
// close it again, or the set-up of the next one fails.
class Window : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(program, nullptr);
        ASSERT_NE(program->form1, nullptr);
        ASSERT_NE(program->form2, nullptr) << "no hidden About window at start-up";
        ASSERT_FALSE(program->AboutShown());
        program->ClearFields();
    }
    const Program& p() const { return *program; }
};

// --- Frames and layout ---

TEST_F(Window, StartsWithTheMainWindowShownAndAboutHiddenOwnedByIt) {
    EXPECT_EQ(GetWindow(p().form2, GW_OWNER), p().form1);
    EXPECT_EQ(GetWindow(p().form1, GW_OWNER), nullptr) << "the main window is owned";
    // At least two and not exactly two, as the system can add top-level windows of its own to a
    // process, for example for input methods.
    EXPECT_EQ(TopLevelWindowsOf(p().process.dwProcessId).size() >= 2, true);
}

// Bits in neither mask are not looked at, so a row names just the styles that make its kind of
// frame.
struct FrameCase {
    const char* name;
    LONG_PTR present;
    LONG_PTR absent;
    bool modalFrame;
};

void ExpectFrame(HWND dialog, const window::Form& form, const FrameCase& frame, UINT dpi) {
    const LONG_PTR style = StyleOf(dialog);
    // Compared with the whole mask and not with zero: WS_CAPTION alone is two bits, WS_BORDER and
    // WS_DLGFRAME, and one of them would not make a caption.
    EXPECT_EQ(style & frame.present, frame.present) << std::hex << style;
    EXPECT_EQ(style & frame.absent, 0) << std::hex << style;
    EXPECT_EQ((GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME) != 0,
              frame.modalFrame);
    RECT client{};
    GetClientRect(dialog, &client);
    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    EXPECT_EQ(client.right, MulDiv(form.clientWidth, static_cast<int>(dpi), 96));
    EXPECT_EQ(client.bottom, MulDiv(form.clientHeight, static_cast<int>(dpi), 96));
    EXPECT_EQ(Wide(form.caption), [&] {
        wchar_t text[64]{};
        GetWindowTextW(dialog, text, 64);
        return std::wstring(text);
    }());

    // Centred on the work area, to the pixel (sizes may be odd, hence the doubled coordinates).
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT outer{};
    GetWindowRect(dialog, &outer);
    // Comparing sums avoids halving. A window 201 wide in a work area from 0 to 400 can stand at
    // 99 or 100: the sums 399 and 401 are each one off 400, and both pass.
    EXPECT_LE(std::abs(outer.left + outer.right - work.left - work.right), 1)
        << outer.left << "," << outer.right << " in " << work.left << "," << work.right;
    EXPECT_LE(std::abs(outer.top + outer.bottom - work.top - work.bottom), 1)
        << outer.top << "," << outer.bottom << " in " << work.top << "," << work.bottom;
}

TEST_F(Window, MainFrameIsFixedWithMinimiseAndCloseOnly) {
    ExpectFrame(
        p().form1, window::MainForm(),
        {"Main", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, WS_MAXIMIZEBOX | WS_THICKFRAME, false},
        p().dpi);
}

TEST_F(Window, AboutFrameIsADialogFrameWithCloseOnly) {
    p().OpenAbout();
    ExpectFrame(
        p().form2, window::AboutForm(),
        {"About", WS_CAPTION | WS_SYSMENU, WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME, true},
        p().dpi);
    p().CloseAbout();
}

// Label leaves the switch for the return at the end, so every path returns a class. With no
// default, compilers can warn when a new Kind is not handled.
std::wstring_view ClassFor(window::Kind kind) {
    switch (kind) {
    case window::Kind::Edit:
        return L"Edit";
    case window::Kind::Button:
        return L"Button";
    case window::Kind::Label:
        break;
    }
    return L"Static";
}

void ExpectControls(HWND dialog, const window::Form& form, std::span<const ControlId> ids,
                    const Program& p) {
    // The form is the source of what is expected: each of its controls is looked up by id in the
    // running dialog and compared, with positions and sizes scaled to the window's DPI.
    for (const window::Control& control : form.controls) {
        SCOPED_TRACE(std::string(form.name) + "." + std::string(control.name));
        HWND item = GetDlgItem(dialog, IdOf(ids, control.name));
        ASSERT_NE(item, nullptr);
        // Window class names do not depend on case, so the spelling the system reports may differ
        // from the one in ClassFor.
        EXPECT_EQ(_wcsicmp(ClassOf(item).c_str(), std::wstring(ClassFor(control.kind)).c_str()), 0)
            << "class " << std::string(ClassOf(item).begin(), ClassOf(item).end());
        const RECT rect = ClientRectIn(item, dialog);
        EXPECT_EQ(rect.left, p.Px(control.left));
        EXPECT_EQ(rect.top, p.Px(control.top));
        EXPECT_EQ(rect.bottom - rect.top, p.Px(control.height));
        // A one-line label may widen to its text in a stand-in face; nothing else does.
        const bool oneLineLabel = control.kind == window::Kind::Label &&
                                  (StyleOf(item) & SS_TYPEMASK) == SS_LEFTNOWORDWRAP;
        if (oneLineLabel) {
            EXPECT_GE(rect.right - rect.left, p.Px(control.width));
        } else {
            EXPECT_EQ(rect.right - rect.left, p.Px(control.width));
        }
        // An empty text in the form leaves nothing to compare;
        // AboutControlsStandWhereTheFormPutsThem checks Label7's text by itself.
        if (!control.text.empty()) {
            EXPECT_EQ(TextOf(item), Wide(control.text));
        }
        EXPECT_EQ(IsWindowEnabled(item) != FALSE, control.enabled);
        EXPECT_EQ((StyleOf(item) & WS_TABSTOP) != 0, control.tab.has_value());
        // The low style bits mean something else in each class: the bit of ES_READONLY is
        // BS_BOTTOM on a button.
        if (control.kind == window::Kind::Edit) {
            EXPECT_EQ((StyleOf(item) & ES_READONLY) != 0, control.readOnly);
            // No length limit of their own: Windows would stop typing at 30000 characters.
            EXPECT_GE(static_cast<DWORD>(SendMessageW(item, EM_GETLIMITTEXT, 0, 0)), 0x7FFFFFFEu);
        }
    }
}

TEST_F(Window, MainControlsStandWhereTheFormPutsThem) {
    ExpectControls(p().form1, window::MainForm(), kForm1Ids, p());
}

TEST_F(Window, AboutControlsStandWhereTheFormPutsThem) {
    ExpectControls(p().form2, window::AboutForm(), kForm2Ids, p());
    EXPECT_EQ(TextOf(p().About("Label7")), L"Built with Win32");
    // Only at 96 DPI is a form pixel a screen pixel, so only then can 84 be compared unscaled.
    if (p().dpi == USER_DEFAULT_SCREEN_DPI) {
        // The line naming the toolkit fits the form's 84 pixels without widening.
        const RECT rect = ClientRectIn(p().About("Label7"), p().form2);
        EXPECT_EQ(rect.right - rect.left, 84);
    }
}

// Screen readers name a field by the label just before it in the child order.
TEST_F(Window, EachLabelStandsJustBeforeItsField) {
    for (const auto& [label, field] : {std::pair{"Label1", "Edit1"}, std::pair{"Label2", "Edit2"},
                                       std::pair{"Label3", "Edit3"}}) {
        // For child windows GW_HWNDPREV gives the sibling just before this one in the child order.
        EXPECT_EQ(GetWindow(p().Main(field), GW_HWNDPREV), p().Main(label)) << field;
    }
}

std::vector<HWND> TabCycle(HWND dialog, HWND first) {
    std::vector<HWND> cycle{first};
    // The dialog manager wraps round after the last control, so coming back to first ends the
    // walk.
    for (HWND next = GetNextDlgTabItem(dialog, first, FALSE); next != nullptr && next != first;
         next = GetNextDlgTabItem(dialog, next, FALSE)) {
        cycle.push_back(next);
        // A walk that does not return to first, for instance because first is no tab stop, would
        // go on for good. The cap ends it with a list too long to match.
        if (cycle.size() > 20) {
            break;
        }
    }
    return cycle;
}

// The controls that take the focus, in the form's tab order.
std::vector<HWND> FormTabOrder(HWND dialog, const window::Form& form,
                               std::span<const ControlId> ids) {
    std::vector<const window::Control*> tabbed;
    for (const window::Control& control : form.controls) {
        // Keeping only controls with a tab position is also what lets the sort below read that
        // optional without a check.
        if (control.tab && control.enabled) {
            tabbed.push_back(&control);
        }
    }
    // The form lists its controls in child order, which need not be the tab order.
    std::sort(tabbed.begin(), tabbed.end(),
              [](const auto* a, const auto* b) { return *a->tab < *b->tab; });
    std::vector<HWND> order;
    order.reserve(tabbed.size());
    for (const window::Control* control : tabbed) {
        order.push_back(GetDlgItem(dialog, IdOf(ids, control->name)));
    }
    return order;
}

TEST_F(Window, TabGoesThroughTheControlsInTheFormsOrder) {
    const auto main = FormTabOrder(p().form1, window::MainForm(), kForm1Ids);
    EXPECT_EQ(TabCycle(p().form1, main.front()), main);
    const auto about = FormTabOrder(p().form2, window::AboutForm(), kForm2Ids);
    // Checked before about.front() is used. From a single tab stop the next one is that control
    // again, so the cycle holds just OK.
    ASSERT_EQ(about.size(), 1u) << "OK is the only control of About to take the focus";
    EXPECT_EQ(TabCycle(p().form2, about.front()), about);
}

// --- Encrypt and Decrypt ---

struct CipherCase {
    // decrypted is what Button2 makes of the same message, not of encrypted, so it is not the
    // message coming back. Only CiphertextBack, which feeds in the result of TwoWords, gets the
    // plain letters.
    const char* name;
    std::wstring message;
    std::wstring key;
    std::wstring encrypted;
    std::wstring decrypted;
};

class Cipher : public Window, public testing::WithParamInterface<CipherCase> {};

TEST_P(Cipher, ButtonsShowTheResultOfTheFieldsTexts) {
    const CipherCase& row = GetParam();
    SetText(p().Main("Edit1"), row.message);
    SetText(p().Main("Edit2"), row.key);
    // BM_CLICK is sent, not posted, so the click has been handled on return and Result can be read
    // without Settle.
    SendMessageW(p().Main("Button1"), BM_CLICK, 0, 0);
    EXPECT_EQ(TextOf(p().Main("Edit3")), row.encrypted);
    SendMessageW(p().Main("Button2"), BM_CLICK, 0, 0);
    EXPECT_EQ(TextOf(p().Main("Edit3")), row.decrypted);
    // The fields keep their texts, for the same key again.
    EXPECT_EQ(TextOf(p().Main("Edit1")), row.message);
    EXPECT_EQ(TextOf(p().Main("Edit2")), row.key);
}

// TwoWords counts A as 1 and Z as 26. Encrypting adds: M 13 and S 19 make 32, less 26 is 6, F.
// Decrypting subtracts: 13 less 19 is -6, plus 26 is 20, T; A less A is 0, shown as Z. Spaces take
// no key letter.
INSTANTIATE_TEST_SUITE_P(
    Table, Cipher,
    testing::Values(CipherCase{"TwoWords", L"meet at noon", L"skyfallwintergreen", L"FPDZB FZLXB",
                               L"TTFNZHBRFZ"},
                    CipherCase{"CiphertextBack", L"FPDZB FZLXB", L"skyfallwintergreen",
                               L"YACFC RLIGP", L"MEETATNOON"},
                    // Each accented letter is one position that takes a key letter and gives none.
                    CipherCase{"Accented", L"Gr\u00FC\u00DFe aus K\u00F6ln", L"zugspitzemorgenrot",
                               L"GMUJO SPAFE CL", L"GWORASFWV"},
                    // A surrogate pair is one position, a lone surrogate too.
                    CipherCase{"OutsideTheBmp", L"a\U0001F600b", L"keyxy", L"LAVW", L"PC"},
                    CipherCase{"LoneSurrogate",
                               L"a\xD800"
                               L"b",
                               L"keyxy", L"LAVW", L"PC"},
                    CipherCase{"SpacesOnlyCountAsFilled", L"   ", L"abc", L"", L""},
                    CipherCase{"ShortKey", L"attack", L"z", L"AT", L"AT"}),
    tests::RowName);

struct EmptyCase {
    const char* name;
    std::wstring message;
    std::wstring key;
};

class EmptyField : public Window, public testing::WithParamInterface<EmptyCase> {};

TEST_P(EmptyField, LeavesResultAsItWas) {
    SetText(p().Main("Edit1"), GetParam().message);
    SetText(p().Main("Edit2"), GetParam().key);
    // A text that stands there beforehand tells a result left alone from one that was cleared.
    SetText(p().Main("Edit3"), L"EARLI ER");
    for (const char* button : {"Button1", "Button2"}) {
        SendMessageW(p().Main(button), BM_CLICK, 0, 0);
        EXPECT_EQ(TextOf(p().Main("Edit3")), L"EARLI ER") << button;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EmptyField,
                         testing::Values(EmptyCase{"Key", L"attack", L""},
                                         EmptyCase{"Message", L"", L"key"},
                                         EmptyCase{"Both", L"", L""}),
                         tests::RowName);

TEST_F(Window, LongResultIsShownFromItsFirstGroup) {
    HWND result = p().Main("Edit3");
    // Scrolled to the end of a long text first, as after reading it through.
    SetText(result, std::wstring(300, L'Q'));
    SendMessageW(result, EM_SETSEL, 300, 300);
    SendMessageW(result, EM_SCROLLCARET, 0, 0);
    ASSERT_GT(SendMessageW(result, EM_GETFIRSTVISIBLELINE, 0, 0), 0);

    SetText(p().Main("Edit1"), std::wstring(400, L'a'));
    SetText(p().Main("Edit2"), std::wstring(400, L'a'));
    SendMessageW(p().Main("Button1"), BM_CLICK, 0, 0);
    // A and A make 1 + 1 = 2, B, and the result comes in groups of five letters.
    EXPECT_EQ(TextOf(result).substr(0, 6), L"BBBBB ");
    EXPECT_EQ(SendMessageW(result, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // Both start at 1, so the zeros expected below can only come from the control's answer.
    DWORD start = 1;
    DWORD end = 1;
    SendMessageW(result, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
}

TEST_F(Window, ResultTakesNoTyping) {
    SetText(p().Main("Edit3"), L"ABCDE");
    PostMessageW(p().Main("Edit3"), WM_CHAR, L'x', 1);
    // The key was posted, so without waiting for it the text would be compared before the field
    // had seen it.
    p().Settle();
    EXPECT_EQ(TextOf(p().Main("Edit3")), L"ABCDE");
}

// --- Clear all ---

TEST_F(Window, ClearAllEmptiesTheFieldsWithNothingToUndo) {
    for (const char* name : {"Edit1", "Edit2", "Edit3"}) {
        HWND field = p().Main(name);
        SetText(field, L"some");
        // WM_SETTEXT leaves nothing to undo, so more text is put in at the caret after the 4
        // letters of "some"; TRUE makes that step one that can be undone.
        SendMessageW(field, EM_SETSEL, 4, 4);
        SendMessageW(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L" text"));
        ASSERT_NE(SendMessageW(field, EM_CANUNDO, 0, 0), 0) << name;
    }
    SendMessageW(p().Main("Button5"), BM_CLICK, 0, 0);
    for (const char* name : {"Edit1", "Edit2", "Edit3"}) {
        EXPECT_EQ(TextOf(p().Main(name)), L"") << name;
        EXPECT_EQ(SendMessageW(p().Main(name), EM_CANUNDO, 0, 0), 0) << name;
    }
    // Again with all of them empty.
    SendMessageW(p().Main("Button5"), BM_CLICK, 0, 0);
    for (const char* name : {"Edit1", "Edit2", "Edit3"}) {
        EXPECT_EQ(TextOf(p().Main(name)), L"") << name;
    }
}

struct ClipboardCase {
    const char* name;
    const char* field;
    UINT command; // WM_COPY or WM_CUT
    bool copiedElsewhereAfter;
    bool emptied;
};

class ClearAllClipboard : public Window, public testing::WithParamInterface<ClipboardCase> {};

TEST_P(ClearAllClipboard, TakesBackOnlyWhatMessageOrKeyStillHolds) {
    const ClipboardCase& row = GetParam();
    SetClipboard(L"from before");
    HWND field = p().Main(row.field);
    SetText(field, L"secret");
    SendMessageW(field, EM_SETSEL, 0, -1);
    SendMessageW(field, row.command, 0, 0);
    // The clipboard held another text before, so finding "secret" proves that the copy or cut took
    // place.
    ASSERT_EQ(Clipboard(), L"secret");
    if (row.copiedElsewhereAfter) {
        // The same text on purpose: comparing texts could not tell this copy from the field's own.
        SetClipboard(L"secret");
    }
    SendMessageW(p().Main("Button5"), BM_CLICK, 0, 0);
    if (row.emptied) {
        EXPECT_EQ(Clipboard(), std::nullopt);
    } else {
        EXPECT_EQ(Clipboard(), L"secret");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClearAllClipboard,
    testing::Values(ClipboardCase{"CopiedFromMessage", "Edit1", WM_COPY, false, true},
                    ClipboardCase{"CutFromMessage", "Edit1", WM_CUT, false, true},
                    ClipboardCase{"CopiedFromKey", "Edit2", WM_COPY, false, true},
                    ClipboardCase{"CutFromKey", "Edit2", WM_CUT, false, true},
                    ClipboardCase{"CopiedFromResult", "Edit3", WM_COPY, false, false},
                    // Another program's copy, even of the same text, is not taken back.
                    ClipboardCase{"KeyCopiedThenAnotherProgram", "Edit2", WM_COPY, true, false}),
    tests::RowName);

TEST_F(Window, ClearAllLeavesAnEmptySelectionsCopyAlone) {
    // A copy with nothing selected changes nothing, so what was there before stays.
    SetClipboard(L"from before");
    // SetUp has emptied the field, so there is nothing to select or copy.
    SendMessageW(p().Main("Edit2"), WM_COPY, 0, 0);
    SendMessageW(p().Main("Button5"), BM_CLICK, 0, 0);
    EXPECT_EQ(Clipboard(), L"from before");
}

// --- Line breaks ---

enum class Way { SetText, Paste, ReplaceSelection, Typed };

struct BreakCase {
    const char* name;
    const char* field;
    Way way;
};

class LineBreaks : public Window, public testing::WithParamInterface<BreakCase> {};

// Nine words with eight breaks between them: carriage return, line feed, the two together,
// vertical tab, form feed, next line, line separator and paragraph separator.
const std::wstring kEveryBreak =
    L"one\rtwo\nthree\r\nfour\vfive\fsix\u0085seven\u2028eight\u2029nine";
const std::wstring kNoBreak = L"onetwothreefourfivesixseveneightnine";

TEST_P(LineBreaks, NeverGetIntoMessageOrKey) {
    HWND field = p().Main(GetParam().field);
    // Inserted between the brackets, where the caret stands.
    SetText(field, L"[]");
    SendMessageW(field, EM_SETSEL, 1, 1);
    switch (GetParam().way) {
    case Way::SetText:
        // Replaces the whole text, brackets included, so the result is compared without them, and
        // the undo check at the end does not apply.
        SetText(field, kEveryBreak);
        EXPECT_EQ(TextOf(field), kNoBreak);
        return;
    case Way::Paste:
        SetClipboard(kEveryBreak);
        SendMessageW(field, WM_PASTE, 0, 0);
        break;
    case Way::ReplaceSelection:
        SendMessageW(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(kEveryBreak.c_str()));
        break;
    case Way::Typed:
        for (const wchar_t ch : kEveryBreak) {
            // Each character arrives as a message of its own, so there is no single step for undo
            // to take back and this case returns early too.
            PostMessageW(field, WM_CHAR, ch, 1);
        }
        p().Settle();
        EXPECT_EQ(TextOf(field), L"[" + kNoBreak + L"]");
        return;
    }
    EXPECT_EQ(TextOf(field), L"[" + kNoBreak + L"]");
    // The text went in as one step, which undo takes back whole.
    SendMessageW(field, EM_UNDO, 0, 0);
    EXPECT_EQ(TextOf(field), L"[]");
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineBreaks,
    testing::Values(BreakCase{"MessageSetText", "Edit1", Way::SetText},
                    BreakCase{"MessagePaste", "Edit1", Way::Paste},
                    BreakCase{"MessageReplaceSelection", "Edit1", Way::ReplaceSelection},
                    BreakCase{"MessageTyped", "Edit1", Way::Typed},
                    BreakCase{"KeySetText", "Edit2", Way::SetText},
                    BreakCase{"KeyPaste", "Edit2", Way::Paste},
                    BreakCase{"KeyReplaceSelection", "Edit2", Way::ReplaceSelection},
                    BreakCase{"KeyTyped", "Edit2", Way::Typed}),
    tests::RowName);

// --- Keys ---

TEST_F(Window, EnterAndEscapeDoNothing) {
    // Both fields are filled, so that an Enter which pressed Encrypt or Decrypt would show in
    // Result; with an empty field the buttons leave Result alone and the test would pass
    // regardless.
    SetText(p().Main("Edit1"), L"attack");
    SetText(p().Main("Edit2"), L"key");
    for (const char* name : {"Edit1", "Edit2", "Edit3"}) {
        // The dialog manager asks the focused control, whatever the key was posted to.
        p().Focus(p().Main(name));
        p().PostKey(p().Main(name), VK_RETURN);
        p().PostKey(p().Main(name), VK_ESCAPE);
        // Waits before the focus moves on, so that both keys are handled while this control still
        // has it.
        p().Settle();
    }
    EXPECT_EQ(TextOf(p().Main("Edit3")), L"");
    EXPECT_TRUE(IsWindowVisible(p().form1));
    EXPECT_FALSE(p().AboutShown());
}

struct MnemonicCase {
    const char* name;
    wchar_t letter;
    const char* from;
    std::wstring result; // what Result shows afterwards; it holds "EARLI ER" before
};

class Mnemonic : public Window, public testing::WithParamInterface<MnemonicCase> {};

TEST_P(Mnemonic, PressesItsButtonFromAnyControl) {
    SetText(p().Main("Edit1"), L"meet at noon");
    SetText(p().Main("Edit2"), L"skyfallwintergreen");
    // Neither empty nor a result of these two fields, so Encrypt, Decrypt, Clear and no press at
    // all each leave a different text.
    SetText(p().Main("Edit3"), L"EARLI ER");
    p().PostAlt(p().Main(GetParam().from), GetParam().letter);
    p().Settle();
    EXPECT_EQ(TextOf(p().Main("Edit3")), GetParam().result);
    EXPECT_FALSE(p().AboutShown());
}

INSTANTIATE_TEST_SUITE_P(
    Table, Mnemonic,
    testing::Values(MnemonicCase{"EncryptFromMessage", L'e', "Edit1", L"FPDZB FZLXB"},
                    MnemonicCase{"EncryptFromResult", L'e', "Edit3", L"FPDZB FZLXB"},
                    MnemonicCase{"DecryptFromKey", L'd', "Edit2", L"TTFNZHBRFZ"},
                    MnemonicCase{"DecryptFromAbout", L'd', "Button4", L"TTFNZHBRFZ"},
                    MnemonicCase{"ClearFromEncrypt", L'c', "Button1", L""},
                    MnemonicCase{"HelpDoesNothing", L'h', "Edit1", L"EARLI ER"}),
    tests::RowName);

TEST_F(Window, AltAOpensAbout) {
    p().PostAlt(p().Main("Edit2"), L'a');
    ASSERT_TRUE(WaitFor([] { return program->AboutShown(); }));
    p().CloseAbout();
}

bool SystemMenuShown(DWORD processId) {
    for (HWND window : TopLevelWindowsOf(processId)) {
        // #32768 is the class Windows gives its menus.
        if (ClassOf(window) == L"#32768" && IsWindowVisible(window) != FALSE) {
            return true;
        }
    }
    return false;
}

// The other Alt+letters are kept from the system menu, which would beep at them; that one
// still opens it.
TEST_F(Window, AltSpaceOpensTheSystemMenuFromAField) {
    const DWORD id = p().process.dwProcessId;
    p().PostAlt(p().Main("Edit2"), L' ');
    EXPECT_TRUE(WaitFor([id] { return SystemMenuShown(id); }));
    // Tells the window to leave its menu mode. The menu has to be gone before the next test, as it
    // would take the keys posted there.
    PostMessageW(p().form1, WM_CANCELMODE, 0, 0);
    EXPECT_TRUE(WaitFor([id] { return !SystemMenuShown(id); }));
    p().Settle();
}

// --- About ---

struct CloseCase {
    const char* name;
    std::function<void(const Program&)> close;
};

class AboutCloses : public Window, public testing::WithParamInterface<CloseCase> {};

TEST_P(AboutCloses, AndHandsTheMainWindowBackUntouched) {
    SetText(p().Main("Edit1"), L"meet at noon");
    p().OpenAbout();
    EXPECT_FALSE(IsWindowEnabled(p().form1)) << "the main window takes input while About shows";
    // GetFocus knows only the calling thread's focus, so the program's thread is asked through
    // GetGUIThreadInfo. It is polled because the focus may be set a moment after the window shows.
    EXPECT_TRUE(WaitFor([] {
        GUITHREADINFO focus{};
        focus.cbSize = sizeof focus;
        GetGUIThreadInfo(program->process.dwThreadId, &focus);
        return focus.hwndFocus == program->About("Button1");
    })) << "OK has no focus";

    GetParam().close(p());
    ASSERT_TRUE(WaitFor([] { return !program->AboutShown(); }));
    EXPECT_TRUE(IsWindowEnabled(p().form1));
    EXPECT_EQ(TextOf(p().Main("Edit1")), L"meet at noon");
    // The same handle, hidden again: closing About hides the window and does not destroy it.
    EXPECT_EQ(FindDialog(p().process.dwProcessId, L"About...", false), p().form2)
        << "About was made anew";
}

INSTANTIATE_TEST_SUITE_P(
    Table, AboutCloses,
    testing::Values(
        CloseCase{"Ok", [](const Program& p) { PostMessageW(p.About("Button1"), BM_CLICK, 0, 0); }},
        CloseCase{"AltO", [](const Program& p) { p.PostAlt(p.About("Button1"), L'o'); }},
        CloseCase{"CloseBox", [](const Program& p) { PostMessageW(p.form2, WM_CLOSE, 0, 0); }},
        CloseCase{"SystemMenu",
                  [](const Program& p) { PostMessageW(p.form2, WM_SYSCOMMAND, SC_CLOSE, 0); }}),
    tests::RowName);

TEST_F(Window, AboutStaysOpenOnEscape) {
    p().OpenAbout();
    p().PostKey(p().About("Button1"), VK_ESCAPE);
    // Without this the check would run before Escape was handled and pass whatever the key did.
    p().Settle();
    EXPECT_TRUE(p().AboutShown());
    p().CloseAbout();
}

TEST_F(Window, AboutOpensInTheSamePlaceEveryTime) {
    p().OpenAbout();
    RECT first{};
    GetWindowRect(p().form2, &first);
    // Moved away, it comes back to the middle next time.
    SetWindowPos(p().form2, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    p().CloseAbout();
    // Several rounds, so that a position that shifts a little at each opening would show as well.
    for (int i = 0; i < 3; ++i) {
        p().OpenAbout();
        RECT again{};
        GetWindowRect(p().form2, &again);
        EXPECT_TRUE(EqualRect(&first, &again) != FALSE)
            << again.left << "," << again.top << " not " << first.left << "," << first.top;
        EXPECT_EQ(TextOf(p().About("Label1")), L"Drenvik 1.0");
        p().CloseAbout();
    }
}

// --- Accessible names, as far as Wine's oleacc gives them ---

struct AccessibleCase {
    const char* field;
    std::wstring name;
    bool readOnly;
};

TEST_F(Window, FieldsAreNamedByTheLabelBeforeThem) {
    // SUCCEEDED also accepts S_FALSE, which says COM was already initialised on this thread; that
    // too has to be balanced by CoUninitialize.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    for (const AccessibleCase& row :
         {AccessibleCase{"Edit1", L"Message", false}, AccessibleCase{"Edit2", L"Key", false},
          AccessibleCase{"Edit3", L"Result", true}}) {
        SCOPED_TRACE(row.field);
        IAccessible* accessible = nullptr;
        ASSERT_EQ(AccessibleObjectFromWindow(p().Main(row.field), static_cast<DWORD>(OBJID_CLIENT),
                                             __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&accessible)),
                  S_OK);
        // CHILDID_SELF asks about the field itself and not one of its children.
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR name = nullptr;
        EXPECT_EQ(accessible->get_accName(self, &name), S_OK);
        // The name may come back null, which std::wstring must not be given. The caller owns the
        // BSTR, and SysFreeString accepts null.
        EXPECT_EQ(std::wstring(name != nullptr ? name : L""), row.name);
        SysFreeString(name);
        VARIANT role{};
        EXPECT_EQ(accessible->get_accRole(self, &role), S_OK);
        EXPECT_EQ(role.vt, VT_I4);
        EXPECT_EQ(role.lVal, ROLE_SYSTEM_TEXT);
        VARIANT state{};
        EXPECT_EQ(accessible->get_accState(self, &state), S_OK);
        EXPECT_EQ((state.lVal & STATE_SYSTEM_READONLY) != 0, row.readOnly);
        accessible->Release();
    }
    CoUninitialize();
}

} // namespace
} // namespace drenvik::win32

int wmain(int argc, wchar_t** argv) {
    // Takes GoogleTest's own options out of argv, so the count below sees only what is left: the
    // program's name and the path.
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: drenvik_win32_driver_test <drenvik.exe>\n");
        return 2;
    }
    drenvik::win32::programPath = argv[1];
    // GoogleTest takes ownership of the environment and deletes it, so it has to come from new and
    // is not deleted here.
    testing::AddGlobalTestEnvironment(new drenvik::win32::ProgramEnvironment);
    return RUN_ALL_TESTS();
}
