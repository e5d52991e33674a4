// Lodrin4: installs the catalogues of one version year for KORVO. Everything
// is in the library; this only hands over the command line.
#include <csignal>
#include <string>

#include "help_text.h"  // made from the README by the build
#include "lodrin4/Programmstart.h"

int main(int argc, char** argv) {
    // "--help" and "--version" alone: neither is a command line of the
    // program (four fields separated by ";"), so every call of the suite runs
    // as before.
    if (argc == 2 && argv[1]) {
        const std::string frage = argv[1];
        if (frage == "--help") return generated::Answer("Lodrin4", generated::kHelpText);
        if (frage == "--version") return generated::Answer("Lodrin4", "Lodrin4 " LODRIN_VERSION "\n");
    }
    // A write past the file-size limit (ulimit -f) fails like one on a full
    // disk, reported as such, rather than killing the program mid-write.
    std::signal(SIGXFSZ, SIG_IGN);
    // The arguments joined with single blanks: the text after the program name.
    std::string befehlszeile;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) befehlszeile += ' ';
        befehlszeile += argv[i] ? argv[i] : "";
    }
    return lodrin4::Programmstart(befehlszeile);
}
