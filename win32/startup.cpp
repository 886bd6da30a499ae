#include "startup.h"

#include "aboutf.h"
#include "loop.h"
#include "main.h"

#include <commctrl.h>

namespace drenvik::win32 {

namespace {

// The manifest asks for this already; a build without it would otherwise be drawn blurred,
// scaled as a bitmap, on every monitor above 96 DPI. Windows before 10 have no such call.
void AwareOfEachMonitorsDpi() {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const FARPROC found =
        user32 != nullptr ? GetProcAddress(user32, "SetProcessDpiAwarenessContext") : nullptr;
    if (found != nullptr) {
        reinterpret_cast<decltype(SetProcessDpiAwarenessContext)*>(
            reinterpret_cast<void (*)()>(found))(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    }
}

} // namespace

int RunApplication(HINSTANCE instance, int showCommand) {
    AwareOfEachMonitorsDpi();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    // The task bar shows the main window's caption, "Drenvik", as the program's title.
    TForm1 Form1(instance);
    TForm2 Form2(instance, Form1.Handle());
    if (Form1.Handle() == nullptr || Form2.Handle() == nullptr) {
        return 1;
    }
    Form1.SetAboutWindow(Form2);

    Form1.Show(showCommand);
    return RunMessageLoop();
}

} // namespace drenvik::win32
