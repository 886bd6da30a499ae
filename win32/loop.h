// The event loop, and the nested one that a modal window runs while it shows.
#pragma once

#include <windows.h>

namespace drenvik::win32 {

// Dispatches messages until the program is told to end; returns its exit code. With `modal`,
// returns as soon as that window is hidden, or on the end, which is then passed on to the loop
// outside.
int RunMessageLoop(HWND modal = nullptr);

} // namespace drenvik::win32
