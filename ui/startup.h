#pragma once

namespace drenvik {

// The program from start to end, given main's arguments: the application is built from the
// program's name alone, so every other argument, the toolkit's own included, is ignored. Creates
// Form1 then Form2, shows Form1 centred and runs the event loop until Form1 is closed; returns
// the loop's exit code.
int RunApplication(int argc, char** argv);

} // namespace drenvik
