#include "drenvik/hardening.h"

#if defined(__linux__)
#include <sys/prctl.h>
#include <sys/resource.h>
#endif

namespace drenvik {

bool ProtectProcessMemory() {
#if defined(__linux__)
    const rlimit none{0, 0};
    const bool noCore = setrlimit(RLIMIT_CORE, &none) == 0;
    const bool notDumpable = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return noCore && notDumpable;
#else
    return true;
#endif
}

void ProtectProcessAtStartup() {
#if DRENVIK_PROTECT_AT_STARTUP
    // A refusal leaves nothing to fall back on; the program is no less correct without it.
    static_cast<void>(ProtectProcessMemory());
#endif
}

} // namespace drenvik
