// ORVALIS: checks one SIA 451 exchange file and writes its findings as one XML
// error file. Everything is in the checker; this only makes its Qt windows
// available (creating none) and hands over the arguments.
#include "checker/Main_Start.h"
#include "checker/qt/QtFenster.h"

int main(int argc, char** argv) {
    orvalis::RegistriereQtFenster();
    return orvalis::Start(argc, argv);
}
