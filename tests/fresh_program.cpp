// Runs one program of the package under a storm of keys in a process of its own and prints
// its summary: what the program does when nothing ran before it.
#include <cstdio>
#include <cstdlib>

#include "tests/support/fresh_state.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fresh_program <program> <seed>\n");
        return 2;
    }
    std::puts(testkit::programRunSummary(argv[1], std::atoi(argv[2])).c_str());
    return 0;
}
