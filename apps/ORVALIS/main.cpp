// ORVALIS: checks one SIA 451 exchange file and writes its findings as one XML
// error file. Everything is in the checker; this only hands over the arguments.
#include "checker/Main_Start.h"

int main(int argc, char** argv) { return orvalis::Start(argc, argv); }
