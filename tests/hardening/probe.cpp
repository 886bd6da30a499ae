// Found only by a program that still looks for DLLs in its own folder.
extern "C" __declspec(dllexport) int DrenvikHardeningProbe() {
    return 1;
}
