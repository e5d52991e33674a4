// ORVALIS: checks one SIA 451 exchange file and writes its findings as one XML
// error file. Everything is in the checker; this only names the module its
// windows are in (opened only when a window is to be shown with a display
// present, so a silent run maps no Qt library) and hands over the arguments.
#include "checker/Main_Start.h"
#include "platform/window_module.h"

int main(int argc, char** argv) {
    plat::SetWindowModule("ORVALIS-qt.so");
    return orvalis::Start(argc, argv);
}
