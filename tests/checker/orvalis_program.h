// The real ORVALIS program, started as a user starts it: in a folder, with
// arguments, without a display and without input.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace orvalis_test {

// The program: beside the test program, where the build puts both, or in the
// folder LODRIN_TEST_BIN names.
std::string ProgramPath();

struct RunResult {
    int status = -1;           // exit status; -1 when the program did not end normally
    std::string out, err;      // standard output and standard error
    long maxRssKiB = -1;       // the most memory the program held at once (RunOrvalisMeasured)
};

// Runs the program in the folder with the arguments. extraEnv: further
// environment entries (such as a display that is not there). addressSpace: a
// bound on the program's address space in bytes (0: none), to make it run out
// of memory.
RunResult RunOrvalis(const std::string& folder, const std::vector<std::string>& args,
                const std::vector<std::string>& extraEnv = {}, std::size_t addressSpace = 0);

// The same, and the most memory the program held (through the program
// peak_memory beside it).
RunResult RunOrvalisMeasured(const std::string& folder, const std::vector<std::string>& args);

// Whether this build runs under the address sanitizer, which reserves far more
// address space than a bound on it (RunOrvalis's addressSpace) would allow.
bool UnderAddressSanitizer();

}  // namespace orvalis_test
