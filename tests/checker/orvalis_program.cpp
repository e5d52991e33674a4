/*
 * Starts the ORVALIS program as a child process for the tests and hands back its exit status and
 * its standard output and error. ProgramPath finds the program, and RunOrvalis and
 * RunOrvalisMeasured each build a command line from it. Both pass that command to the shared
 * RunCommand, which runs it through testutil::RunChild in the given folder, with any further
 * environment entries and an optional bound on address space. RunOrvalisMeasured puts the
 * peak_memory program in front and reads back the peak that program writes into a temporary file.
 */
#include "orvalis_program.h"

#include <cstdlib>
#include <filesystem>

#include "support/child_process.h"
#include "support/test_files.h"

namespace orvalis_test {

std::string ProgramPath() {
    const char* bin = std::getenv("LODRIN_TEST_BIN");
    // An empty LODRIN_TEST_BIN counts as unset, as a null one does.
    if (bin && *bin) return std::string(bin) + "/ORVALIS";
    // On Linux /proc/self/exe names the running test program, so ORVALIS is looked for in that
    // program's folder.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ORVALIS").string();
}

namespace {

// Runs the command (its program first) in the folder. Further environment
// entries (a display among them) take the place of the test run's own choice
// of Qt platform.
RunResult RunCommand(const std::string& folder, const std::vector<std::string>& command,
                    const std::vector<std::string>& extraEnv, std::size_t addressSpace) {
    // The child's output files go into a folder that lives only for this call; only the strings
    // returned in ChildExit are kept.
    testutil::TempFolder outputs;
    testutil::Child k;
    k.argv = command;
    k.outputDir = outputs.path();
    k.workDir = folder;
    k.env = extraEnv;
    if (!extraEnv.empty()) k.unset.push_back("QT_QPA_PLATFORM");
    // A bound of 0 is passed on as 0, the "no bound" of the header.
    k.addressSpaceLimit = static_cast<rlim_t>(addressSpace);
    const testutil::ChildExit ended = testutil::RunChild(k);
    // maxRssKiB keeps its -1 here; only RunOrvalisMeasured fills it in.
    RunResult e;
    e.status = ended.status;
    e.out = ended.out;
    e.err = ended.err;
    return e;
}

}  // namespace

// Decided at compile time: __SANITIZE_ADDRESS__ is checked first, then __has_feature, and a
// compiler offering neither counts as building without the sanitizer.
bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

RunResult RunOrvalis(const std::string& folder, const std::vector<std::string>& args,
                const std::vector<std::string>& extraEnv, std::size_t addressSpace) {
    // The program path must come first, because RunCommand takes the command with its program
    // first.
    std::vector<std::string> command = {ProgramPath()};
    command.insert(command.end(), args.begin(), args.end());
    return RunCommand(folder, command, extraEnv, addressSpace);
}

RunResult RunOrvalisMeasured(const std::string& folder, const std::vector<std::string>& args) {
    testutil::TempFolder measureDir;
    const std::string peakFile = measureDir / "peak";
    const std::string program = ProgramPath();
    // Command order: peak_memory beside ORVALIS, the file it writes the peak to, then ORVALIS and
    // its arguments.
    std::vector<std::string> command = {
        (std::filesystem::path(program).parent_path() / "peak_memory").string(), peakFile, program};
    command.insert(command.end(), args.begin(), args.end());
    RunResult e = RunCommand(folder, command, {}, 0);
    const std::string value = testutil::ReadBytes(peakFile);
    // A missing or empty peak file leaves maxRssKiB at -1; std::stol throws on text that does not
    // begin with a number.
    if (!value.empty()) e.maxRssKiB = std::stol(value);
    return e;
}

}  // namespace orvalis_test
