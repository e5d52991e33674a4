// ORVALIS: checks one SIA 451 exchange file and writes its findings as one XML
// error file. Everything is in the checker; this only names the module its
// windows are in (opened only when a window is to be shown with a display
// present, so a silent run maps no Qt library) and hands over the arguments.
#include <csignal>

#include "checker/start/Main_Start.h"
#include "platform/window_module.h"

int main(int argc, char** argv) {
    // A write past the file-size limit (ulimit -f) fails like one on a full
    // disk, reported as such, rather than killing the program mid-write.
    std::signal(SIGXFSZ, SIG_IGN);
    plat::SetWindowModule("ORVALIS-qt.so");
    return orvalis::Start(argc, argv);
}
