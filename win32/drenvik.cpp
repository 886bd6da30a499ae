#include "startup.h"

#include <drenvik/hardening.h>
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    // Before the first window: the keystream typed into it must stay out of reach of other
    // processes and of crash reports.
    drenvik::ProtectProcessAtStartup();
    return drenvik::win32::RunApplication(instance, showCommand);
}
