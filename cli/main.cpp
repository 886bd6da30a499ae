#include "drenvik/cli.h"

int main(int argc, char** argv) {
    return drenvik::cli::Main(argc, argv);
}
