#include "drenvik/cli.h"
#include "drenvik/hardening.h"

int main(int argc, char** argv) {
    // Before anything can hold the keystream.
    drenvik::ProtectProcessAtStartup();
    return drenvik::cli::Main(argc, argv);
}
