// A client of liblodrin4, written as another program of the suite would use the
// library: only the public headers, only the shared library, and every value
// read through the automation layer by name.
//
//   lodrin4-example <folder>
//
// Prints a general constant, then points a settings object at <folder> (which
// holds a "korvo.ini") and prints two of the settings it read.
#include <iostream>

#include "lodrin4/automation.h"

int main(int argc, char** argv) {
    namespace automation = lodrin4::automation;
    if (argc != 2) {
        std::cerr << "usage: lodrin4-example <folder with korvo.ini>\n";
        return 2;
    }
    try {
        // A constant of the global class CGlbConst, from its predeclared instance.
        automation::ObjectRef glb = automation::Predeclared("CGlbConst");
        std::cout << "CGlbConst.KORVO_INI_DAT = " << glb->GetProperty("KORVO_INI_DAT").AsString() << "\n";

        // A settings object of its own, created by its ProgID; assigning the
        // program directory reads the folder's korvo.ini.
        automation::ObjectRef ini = automation::CreateObject("Lodrin4.CKorIni");
        ini->PutProperty("KoGlbProgrammVerzeichnis", automation::Variant(argv[1]));
        std::cout << "CKorIni.gStammDir = " << ini->GetProperty("gStammDir").AsString() << "\n";
        std::cout << "CKorIni.gDbDelay = " << ini->GetProperty("gDbDelay").AsLong() << "\n";
    } catch (const lodrin4::RtError& e) {
        std::cerr << "error " << e.number << ": " << e.description << "\n";
        return 1;
    }
    return 0;
}
