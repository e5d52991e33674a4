// ORVALIS: checks one SIA 451 exchange file and writes its findings as one XML
// error file. Everything is in the checker; this only names the module its
// windows are in (opened only when a window is to be shown with a display
// present, so a silent run maps no Qt library) and hands over the arguments.
#include <csignal>
#include <string>

#include "checker/start/Main_Start.h"
#include "help_text.h"  // made from the README by the build
#include "platform/window_module.h"

int main(int argc, char** argv) {
    // "--help" and "--version" alone: neither is a parameter "name=value", so
    // every call of the suite runs as before.
    if (argc == 2 && argv[1]) {
        const std::string frage = argv[1];
        if (frage == "--help") return generated::Answer("ORVALIS", generated::kHelpText);
        if (frage == "--version")
            return generated::Answer("ORVALIS", (std::string("ORVALIS ") + orvalis::kProgrammversion + "\n").c_str());
    }
    // A write past the file-size limit (ulimit -f) fails like one on a full
    // disk, reported as such, rather than killing the program mid-write.
    std::signal(SIGXFSZ, SIG_IGN);
    plat::SetWindowModule("ORVALIS-qt.so");
    return orvalis::Start(argc, argv);
}
