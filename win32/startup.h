// Start-up: the two windows, the main one first, and the event loop until it closes.
#pragma once

#include <windows.h>

namespace drenvik::win32 {

// Returns the exit code. The command line is not looked at.
int RunApplication(HINSTANCE instance, int showCommand);

} // namespace drenvik::win32
