/*
 * Defines the run-state values declared in TestDaten.h with their start values, and clears every
 * one of them in LoescheTestdaten. A value added to the definitions must also be cleared there;
 * otherwise it carries over from one run or test case into the next.
 */
#include "checker/TestDaten.h"

namespace orvalis {

std::string Austauschdateipfad;
std::string Dialogparameter;
std::string Fehlerdateipfad;
std::string Veravuvpfad;
int32_t Sprache = 0;
int32_t Veravuvmodus = 0;
bool Spezialmodus = false;
bool OhneDialog = false;
std::vector<std::u16string> Zeilen;
std::vector<int32_t> Zeilennummern;
int32_t Zeilenanzahl = 0;
int32_t Formatversion = 0;
std::u16string AktuellerRecord;
int32_t AktuelleZeile = 0;
int32_t AktuellesKapitel = 0;
int32_t AktuellePosition = 0;
std::u16string ProjektID;
std::u16string Projektname;
std::u16string DokumentID;
std::u16string Dokumentname;
std::u16string Softwarehersteller;
std::u16string Softwarename;

void LoescheTestdaten() {
    Austauschdateipfad.clear();
    Dialogparameter.clear();
    Fehlerdateipfad.clear();
    Veravuvpfad.clear();
    Sprache = 0;
    Veravuvmodus = 0;
    Spezialmodus = false;
    OhneDialog = false;
    Zeilen.clear();
    Zeilennummern.clear();
    Zeilenanzahl = 0;
    Formatversion = 0;
    AktuellerRecord.clear();
    AktuelleZeile = 0;
    AktuellesKapitel = 0;
    AktuellePosition = 0;
    ProjektID.clear();
    Projektname.clear();
    DokumentID.clear();
    Dokumentname.clear();
    Softwarehersteller.clear();
    Softwarename.clear();
}

}  // namespace orvalis
