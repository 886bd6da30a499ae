#include "startup.h"

int main(int argc, char** argv) {
    return drenvik::RunApplication(argc > 0 ? argv[0] : "drenvik");
}
