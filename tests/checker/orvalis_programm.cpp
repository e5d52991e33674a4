/*
 * Runs the ORVALIS program as a child process for the tests and returns its exit status and its
 * standard output and error. Programm finds the program, and Starte and StarteGemessen build a
 * command line from it. Both hand that command to Ausfuehren, which runs it through
 * testutil::RunChild in the given folder, with optional extra environment entries and an
 * address-space bound. StarteGemessen puts peak_memory in front of the program and reads the peak
 * that peak_memory writes into a temporary file.
 */
#include "orvalis_programm.h"

#include <cstdlib>
#include <filesystem>

#include "support/child_process.h"
#include "support/test_files.h"

namespace orvalis_test {

std::string Programm() {
    const char* bin = std::getenv("LODRIN_TEST_BIN");
    // An empty LODRIN_TEST_BIN is treated like an unset one.
    if (bin && *bin) return std::string(bin) + "/ORVALIS";
    // /proc/self/exe is the running test program on Linux; ORVALIS is expected in the same folder.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ORVALIS").string();
}

namespace {

// Runs the command (its program first) in the folder. Further environment
// entries (a display among them) take the place of the test run's own choice
// of Qt platform.
Ergebnis Ausfuehren(const std::string& ordner, const std::vector<std::string>& befehl,
                    const std::vector<std::string>& zusatz, std::size_t adressraum) {
    // This folder takes the child's output files only for the duration of the call; the result
    // keeps only the strings read back.
    testutil::TempFolder ausgaben;
    testutil::Child k;
    k.argv = befehl;
    k.outputDir = ausgaben.path();
    k.workDir = ordner;
    k.env = zusatz;
    if (!zusatz.empty()) k.unset.push_back("QT_QPA_PLATFORM");
    // 0 is passed on unchanged, meaning no bound, as the header states.
    k.addressSpaceLimit = static_cast<rlim_t>(adressraum);
    const testutil::ChildExit ende = testutil::RunChild(k);
    // maxRssKiB keeps its -1 here; StarteGemessen alone sets it.
    Ergebnis e;
    e.status = ende.status;
    e.aus = ende.out;
    e.fehler = ende.err;
    return e;
}

}  // namespace

// Settled at compile time: __SANITIZE_ADDRESS__ first, then __has_feature; without either the
// build counts as unsanitized.
bool MitAdressSanitizer() {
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

Ergebnis Starte(const std::string& ordner, const std::vector<std::string>& argumente,
                const std::vector<std::string>& zusatz, std::size_t adressraum) {
    std::vector<std::string> befehl = {Programm()};
    befehl.insert(befehl.end(), argumente.begin(), argumente.end());
    return Ausfuehren(ordner, befehl, zusatz, adressraum);
}

Ergebnis StarteGemessen(const std::string& ordner, const std::vector<std::string>& argumente) {
    testutil::TempFolder messung;
    const std::string spitze = messung / "spitze";
    const std::string programm = Programm();
    // peak_memory is taken from ORVALIS's folder and gets the peak file, then the program and its
    // arguments.
    std::vector<std::string> befehl = {
        (std::filesystem::path(programm).parent_path() / "peak_memory").string(), spitze, programm};
    befehl.insert(befehl.end(), argumente.begin(), argumente.end());
    // No extra environment and no bound, so only the memory of a plain run is measured.
    Ergebnis e = Ausfuehren(ordner, befehl, {}, 0);
    const std::string wert = testutil::ReadBytes(spitze);
    // With no value written, maxRssKiB stays -1; std::stol throws on text that does not begin with
    // a number.
    if (!wert.empty()) e.maxRssKiB = std::stol(wert);
    return e;
}

}  // namespace orvalis_test
