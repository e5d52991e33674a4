// The content test of the exchange file's records: the strict field readers,
// the lists that the record tests build (declared structures, cost accounts,
// chapters with their positions) and the lookups that search them.
//
// The readers cut one field out of AktuellerRecord. Unlike the lenient number
// reading of the technical test (ZahlAusSpalten), they test the field's form
// and report 3001 to 3003 at the field's start column. The caller sets
// AktuellerRecord and AktuelleZeile before it calls a reader.
//
// Every text comparison is exact and case-sensitive; codes are kept
// right-trimmed as the readers return them. Lists keep the order in which
// their entries were added (the sorted order of the records); indexes count
// from 0. The content test runs once per run and the lists are only added to,
// so that the catalogue comparison finds them as the test left them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvalis {

// ---- Field readers -----------------------------------------------------------

// What a blank field means to a reader.
enum Anforderung : int32_t {
    Optional = 0,   // nothing is reported
    Pflicht = 1,    // 3002
    Erwartet = 2,   // 3003 (reported, but never recorded)
};

// Code kinds of CodeFeld.
enum Codeart : int32_t {
    OhneJoker = 1,  // no "*" at all
    MitJoker = 2,   // a "*" only as the last character
};

// A calendar date; the zero date is 30 December 1899, the date a blank or bad
// date field gives.
struct Datum {
    int32_t Jahr = 1899;
    int32_t Monat = 12;
    int32_t Tag = 30;
    bool operator==(const Datum& o) const {
        return Jahr == o.Jahr && Monat == o.Monat && Tag == o.Tag;
    }
    bool operator!=(const Datum& o) const { return !(*this == o); }
};
// The date with day, month and year, where a day or month past the end of its
// month or year carries over into the next ones (day 0 is the last day of the
// month before, month 13 January of the next year).
Datum DatumAus(int32_t jahr, int32_t monat, int32_t tag);

// The field: up to laenge characters of AktuellerRecord from column start.
// True when it is empty or holds only blanks.
bool FeldLeer(int32_t start, int32_t laenge);
// The field right-trimmed; 3002 / 3003 by the requirement when it is blank.
std::u16string TextFeld(int32_t start, int32_t laenge, int32_t anforderung);
// As TextFeld; a code that is not blank is also tested for "*" and a leading
// blank (3001) and returned as read in every case.
std::u16string CodeFeld(int32_t start, int32_t laenge, int32_t codeart, int32_t anforderung);
// A whole number that fills its field with digits ('0000123'); 0 when the
// field is blank (3002 / 3003) or holds anything but digits (3001).
int32_t ZahlFeld(int32_t start, int32_t laenge, int32_t anforderung);
// An amount of digits with implied decimals ('0001250', 2 decimals: 12.5);
// 0 when blank (nothing reported) or bad (3001).
double BetragFeld(int32_t start, int32_t laenge, int32_t dezimalen);
// A date DDMMYY, YY 89 to 99 in the 1900s, else in the 2000s; the zero date
// when blank (3002 / 3003) or not all digits (3001).
Datum DatumFeld(int32_t start, int32_t laenge, int32_t anforderung);

// ---- Declared structures (B records) -----------------------------------------

struct PSLEintrag {            // position location of an object structure code
    std::u16string Code;       // up to 6 characters
    int32_t Reihenfolge = 0;   // sequence, 0 none
};
struct OGLEintrag {            // object structure code
    std::u16string Code;       // up to 6 characters
    int32_t Reihenfolge = 0;
    std::vector<PSLEintrag> Positionsstandorte;
};
struct KAGEintrag {            // cost type
    std::u16string Code;       // up to 5 characters
};
struct EKGEintrag {            // element
    std::u16string Code;       // up to 6 characters
};
struct EinrichtungstypEintrag {
    std::u16string Code;       // up to 6 characters
    int32_t Reihenfolge = 0;
};
struct VarianteEintrag {
    std::u16string Code;       // up to 3 characters
    int32_t Reihenfolge = 0;
};
struct VariantengruppeEintrag {
    std::u16string Code;           // up to 3 characters
    std::u16string Primaervariante;  // up to 3 characters
    int32_t Reihenfolge = 0;
    std::vector<VarianteEintrag> Varianten;
};

extern bool OGLDeklariert;
extern std::vector<OGLEintrag> OGLListe;
extern bool KAGDeklariert;
extern std::vector<KAGEintrag> KAGListe;
extern bool EKGDeklariert;
extern std::vector<EKGEintrag> EKGListe;
extern bool EinrichtungstypenDeklariert;
extern std::vector<EinrichtungstypEintrag> Einrichtungstypliste;
extern bool VariantenDeklariert;
extern std::vector<VariantengruppeEintrag> Variantengruppenliste;

// One per B9 record (format version 0): the six codes as read, right-trimmed,
// each possibly empty or ending in "*".
struct KostenkontoEintrag {
    std::u16string OGL;          // object structure code
    std::u16string PSL;          // position location code
    std::u16string KAG;          // cost type code
    std::u16string EKG;          // element code
    std::u16string Variantengruppe;
    std::u16string Variante;
};
extern std::vector<KostenkontoEintrag> Kostenkontenliste;

// ---- Chapter list (G records) ---------------------------------------------------

struct VariableEintrag {
    int32_t Nummer = 0;                   // G3 columns 14-15; 0 is the position text
    std::vector<std::u16string> Textzeilen;  // G3 columns 93-122, right-trimmed
    std::vector<int32_t> Zeilennummern;   // G3 columns 16-17, same order
    int32_t Einfuegespalte = 0;           // of the most recently added line, 0 none
    int32_t Einfuegezeile = 0;            // line number of the most recently added line
    std::u16string Alternativcode;        // of the most recently added line, empty none
};
struct GliederungszuordnungEintrag {
    int32_t Reihenfolge = 0;              // sequence of the G4 record, 0 none
};
struct TeilmengeEintrag {
    std::u16string Laufnummer;            // G6 columns 75-81, right-trimmed
    int32_t Bemerkungsposition = 0;       // G6 columns 123-128, 0 none
    int32_t Reihenfolge = 0;              // G6 columns 136-137, 0 none
};
struct PositionEintrag {
    int32_t Nummer = 0;                   // six digits
    std::u16string Titel;                 // G2 columns 93-122, right-trimmed
    std::vector<VariableEintrag> Variablen;
    std::vector<GliederungszuordnungEintrag> Gliederungszuordnungen;
    bool HatPositionsdaten = false;       // a G5 record was accepted
    std::u16string Mengeneinheit;         // of the last accepted G5, right-trimmed
    bool PreisVorzeichen = false;         // the last accepted G5 carried a price sign
    std::vector<TeilmengeEintrag> Teilmengen;
};
struct KapitelEintrag {
    int32_t Nummer = 0;                   // three digits
    int32_t Jahr = 0;                     // four digits (89-99: 19xx, 00-88: 20xx)
    std::u16string Titel;                 // G1 columns 93-122, right-trimmed
    std::u16string Titel2;                // G1 columns 138-167, right-trimmed
    std::vector<PositionEintrag> Positionen;
};
extern std::vector<KapitelEintrag> Kapitelliste;

// ---- Values of the header record ---------------------------------------------------

// The language of the exchange file itself (A record column 42): picks the
// unit list and the catalogue chapters. Not the language of the error texts
// (Sprache) nor that of the windows (Dialogsprache).
extern int32_t Dateisprache;
// The permitted quantity units of Dateisprache, each with one blank before and
// after it; empty until the content test chose it.
extern std::u16string Einheitenliste;

// ---- Lookups -------------------------------------------------------------------

// 0-based index of the first entry with that number, or -1. The indexes passed
// in must be ones the lookups returned. The lookups keep an index of the lists:
// give an entry its number or code before adding it, and empty the lists only
// through LoescheInhaltsdaten.
int32_t SucheKapitel(int32_t kapitel);
int32_t SuchePosition(int32_t kapitelIndex, int32_t position);
int32_t SucheVariable(int32_t kapitelIndex, int32_t positionIndex, int32_t variable);
int32_t SucheVariablenzeile(int32_t kapitelIndex, int32_t positionIndex,
                            int32_t variableIndex, int32_t zeile);

// False while the structure is not declared. A code "*" matches everything
// (also an empty list), a code ending in "*" any entry with that beginning.
bool OGLDefiniert(const std::u16string& code);
bool PSLDefiniert(const std::u16string& oglCode, const std::u16string& pslCode);
bool KAGDefiniert(const std::u16string& code);
bool EKGDefiniert(const std::u16string& code);
bool EinrichtungstypDefiniert(const std::u16string& code);
bool VariantengruppeDefiniert(const std::u16string& code);
bool VarianteDefiniert(const std::u16string& gruppe, const std::u16string& variante);

// Exact lookups without joker (the B tests refuse a code twice): the index of
// the first entry with the code, or -1, whatever the declared flag.
int32_t SucheOGL(const std::u16string& code);
int32_t SucheVariantengruppe(const std::u16string& code);
bool KAGVorhanden(const std::u16string& code);
bool EKGVorhanden(const std::u16string& code);

// Whether a chapter reference ('211', '21*', '*') names a chapter of
// Kapitelliste; numbers compare as decimal text without leading zeros.
bool KapitelangabeGueltig(const std::u16string& text);
// Whether some cost account covers the codes of a partial quantity.
bool TeilmengeInKostenkonto(const std::u16string& ogl, const std::u16string& psl,
                            const std::u16string& kag, const std::u16string& ekg,
                            const std::u16string& variantengruppe,
                            const std::u16string& variante);

// ---- The content test --------------------------------------------------------------

// Tests the content of every record; called once after a successful technical
// test. Its result is not used.
bool TesteInhalt();

// The header and end records.
void TesteKopfUndSchluss(const std::u16string& erster, const std::u16string& letzter);
// The B records, each testing AktuellerRecord.
void TesteGliederungen();       // B0
void TesteKAG();                // B1
void TesteOGL();                // B2
void TesteEKG();                // B3
void TesteEinrichtungstypen();  // B4
void TesteVariantengruppen();   // B5
void TesteVarianten();          // B6
void TesteKostenkonten();       // B9, format version 0 only
// After all B records: every variant group names one of its variants as primary.
void PruefePrimaervarianten();

// Everything of this module back to its start value (tests; the content test
// itself starts from it).
void LoescheInhaltsdaten();

}  // namespace orvalis
