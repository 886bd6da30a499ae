// Start-up protection that the window program and drenvik-cli share. The keystream is a secret
// that lives in the process's memory while it runs; this keeps it out of core files and out of
// reach of the user's other processes.
#pragma once

namespace drenvik {

// On Linux, makes the process non-dumpable, which also bars ptrace and /proc/PID/mem to other
// processes of the same user, and sets its core-file limit to zero, soft and hard. On Windows,
// shows no error box and leaves crashes to no error report or dump, loads DLLs from the system
// folder only, and gives the process an access list that lets the user's other processes wait
// for it, ask its name and end it, but not read or write its memory, attach a debugger or change
// the list. Elsewhere it does nothing and returns true. Returns false when the system refused a
// step.
bool ProtectProcessMemory();

// What each main calls first. It protects in every build type except Debug, where a developer
// wants to attach a debugger and read a core file.
void ProtectProcessAtStartup();

} // namespace drenvik
