// What every fuzz harness of this folder has: the entry libFuzzer calls with
// one input, the seed inputs its fixture builders make, and a private
// temporary folder, the only place a harness may write to.
//
// A harness is two files: fuzz_<name>.cpp defines LLVMFuzzerTestOneInput and
// seeds_<name>.cpp defines fuzz::Seeds(). The build picks up every such pair
// (see CMakeLists.txt beside this file); scripts/fuzz runs them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

struct Seed {
    std::string name;    // a file name for the corpus
    std::string bytes;
};

// The harness's seed inputs, made by the project's fixture builders.
std::vector<Seed> Seeds();

// A folder of this process under the system's temporary folder, made on first
// use and removed, with what is in it, when the process ends.
const std::string& PrivateFolder();

// Writes bytes to a file of the private folder and answers its path.
std::string WritePrivateFile(const std::string& name, const uint8_t* data, size_t size);

}  // namespace fuzz
