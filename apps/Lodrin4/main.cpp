// Lodrin4's start procedure comes with the catalogue installation; until then the
// program only says so, and fails, so that nobody takes a run for an installation.
#include <cstdio>

int main() {
    std::fputs("Lodrin4: the catalogue installation is not part of this build yet.\n", stderr);
    return 1;
}
