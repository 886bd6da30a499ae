#include "startup.h"

#include <drenvik/hardening.h>

int main(int argc, char** argv) {
    // Before the first window: the keystream typed into it must not reach a core file or another
    // process of the user.
    drenvik::ProtectProcessAtStartup();
    return drenvik::RunApplication(argc, argv);
}
