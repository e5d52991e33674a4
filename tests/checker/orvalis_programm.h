// The real ORVALIS program, started as a user starts it: in a folder, with
// arguments, without a display and without input.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace orvalis_test {

// The program: beside the test program, where the build puts both, or in the
// folder LODRIN_TEST_BIN names.
std::string Programm();

struct Ergebnis {
    int status = -1;           // exit status; -1 when the program did not end normally
    std::string aus, fehler;   // standard output and standard error
    long maxRssKiB = -1;       // the most memory the program held at once (StarteGemessen)
};

// Runs the program in the folder with the arguments. zusatz: further
// environment entries (such as a display that is not there). adressraum: a
// bound on the program's address space in bytes (0: none), to make it run out
// of memory.
Ergebnis Starte(const std::string& ordner, const std::vector<std::string>& argumente,
                const std::vector<std::string>& zusatz = {}, std::size_t adressraum = 0);

// The same, and the most memory the program held (through the program
// peak_memory beside it).
Ergebnis StarteGemessen(const std::string& ordner, const std::vector<std::string>& argumente);

// Whether this build runs under the address sanitizer, which reserves far more
// address space than a bound on it (Starte's adressraum) would allow.
bool MitAdressSanitizer();

}  // namespace orvalis_test
