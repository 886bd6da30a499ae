// The event loop, and the nested one that a modal window runs while it shows.
#pragma once

#include <windows.h>

namespace drenvik::win32 {

// Dispatches messages until the program is told to end; returns its exit code. With `modal`,
// returns as soon as that window is hidden, or on the end, which is then passed on to the loop
// outside.
int RunMessageLoop(HWND modal = nullptr);

// An Alt+letter that no control of the dialog answers to goes on, from the focused control, to
// the system menu, which looks for the letter there and beeps when it is not found. Kept quiet
// for every control of `dialog` and the dialog itself; Alt+Space, which opens that menu, and
// Alt alone go on as before.
void QuietStrayMnemonics(HWND dialog);

} // namespace drenvik::win32
