#include "drenvik/cli.h"
#include "drenvik/hardening.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
    // Before anything can hold the keystream.
    drenvik::ProtectProcessAtStartup();
    return drenvik::cli::Main(argc, argv);
}
