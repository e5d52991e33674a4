// The run state of the checker (the module TestDaten): one object through
// which all stages of a run meet. The stages pass nothing to each other as
// arguments; each reads and writes the values here, under the names the
// checker has always given them.
// A program run makes one (Start); a test makes its own and looks into it.
//
// Paths and the command-line values are UTF-8 texts. Records, and the texts
// taken out of them, are UTF-16 (std::u16string) so that columns count as the
// checker counts them: one unit per byte for a file in the DOS code page, one
// UTF-16 unit per character for a UTF-8 file.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "checker/fenster/DialogDeFrIt.h"
#include "checker/fenster/Fenster.h"
#include "checker/lauf/FehlerERL.h"
#include "checker/lauf/Inhaltslisten.h"
#include "checker/lauf/Recordliste.h"
#include "checker/lauf/SIA451Felder.h"
#include "checker/lauf/TestFehler.h"

namespace orvalis {

struct Laufzustand {
    Laufzustand() = default;
    Laufzustand(const Laufzustand&) = delete;
    Laufzustand& operator=(const Laufzustand&) = delete;

    // Everything back to its start value, as at program start: empty texts and
    // lists, 0, false, no window, the real windows (tests between cases).
    void Zuruecksetzen();

    // ---- The command line -------------------------------------------------------
    std::string Befehlszeile;         // the text after the program name
    // Values of the four parameters ("file", "dialog", "errorfile", "catalog").
    std::string Austauschdateipfad;   // the exchange file; in special mode "*" and the list code
    std::string Dialogparameter;
    std::string Fehlerdateipfad;      // the XML error file or the reference list
    std::string Veravuvpfad;          // folder of catalogue chapter files, or one container file
    int32_t Sprache = 0;              // 1 German, 2 French, 3 Italian; 0 until "dialog" is understood
    int32_t Veravuvmodus = 0;         // 0 not set, 1 "catalog" names a folder, 2 a file
    bool Spezialmodus = false;        // the "file" value begins with "*"
    bool OhneDialog = false;          // silent run: no window, no message boxes

    std::string Programmversion;      // written into the error file: "3.5"
    // This run published its output file (error file or reference list).
    bool AusgabeGeschrieben = false;
    // The error number of the failure that kept the output file from being
    // written (61 for a full disk or the file-size limit); 0 when there was none.
    int32_t Schreibfehler = 0;
    // The user confirmed that the test shall stop. Once true it stays true, and
    // the run ends at the next point where it is read.
    bool Abbruch = false;

    // ---- The exchange file --------------------------------------------------------
    // The records and the 0-based file line of each (the line numbers exist
    // once the technical test has sorted the records).
    Recordliste Zeilen;
    Zeilennummernliste Zeilennummern;
    int32_t Zeilenanzahl = 0;
    int32_t Formatversion = 0;        // 0, or 11 to 99
    bool Utf8Datei = false;           // the first line began with the UTF-8 byte-order mark
    // Header values, taken from the first record (right-trimmed by the content test).
    std::u16string ProjektID;
    std::u16string Projektname;
    std::u16string DokumentID;
    std::u16string Dokumentname;
    std::u16string Softwarehersteller;
    std::u16string Softwarename;

    // ---- What a test is looking at; copied into every error it records ------------
    std::u16string AktuellerRecord;
    int32_t AktuelleZeile = 0;        // -1 for a finding that belongs to no line
    int32_t AktuellesKapitel = 0;     // 0 for none
    int32_t AktuellePosition = 0;     // 0 for none

    // ---- The error list: in the order reported (the error file sorts it) --------------
    // In blocks: a list of millions of findings grows without moving them.
    std::deque<FehlerEintrag> Fehlereintraege;
    int32_t Fehleranzahl() const { return static_cast<int32_t>(Fehlereintraege.size()); }

    // ---- What the content test collects (Inhaltslisten.h) ----------------------------
    bool OGLDeklariert = false;
    Codeliste<OGLEintrag> OGLListe;
    bool KAGDeklariert = false;
    Codeliste<KAGEintrag> KAGListe;
    bool EKGDeklariert = false;
    Codeliste<EKGEintrag> EKGListe;
    bool EinrichtungstypenDeklariert = false;
    Codeliste<EinrichtungstypEintrag> Einrichtungstypliste;
    bool VariantenDeklariert = false;
    Codeliste<VariantengruppeEintrag> Variantengruppenliste;
    Kostenkontoverzeichnis Kostenkontenliste;
    Kapitelverzeichnis Kapitelliste;
    // The language of the exchange file itself (A record column 42): picks the
    // unit list and the catalogue chapters. Not the language of the error texts
    // (Sprache) nor that of the windows (Dialog).
    int32_t Dateisprache = 0;
    // The permitted quantity units of Dateisprache, each with one blank before
    // and after it; empty until the content test chose it.
    std::u16string Einheitenliste;
    bool KonditionenTotalVorhanden = false;  // a C0 record has been tested
    Konditionsverzeichnis Konditionsliste;

    // ---- The tables of the run, built on first use -------------------------------------
    std::optional<Recordlayout> Feldtabelle;  // with the Formatversion of its first use (Layout)
    FehlerERL Fehlertabelle;

    // ---- The windows ------------------------------------------------------------------
    DialogDeFrIt Dialog;              // the language and texts of the windows
    std::unique_ptr<Fortschrittsanzeige> Fortschrittsfenster;  // none in a silent run
    int32_t Fortschrittsmaximum = 0;  // the bar's maximum, held between calls
    // The windows the run makes; empty: the registered Qt windows with a
    // display, the console ones without (tests give scripted ones).
    Fensterfabriken Fenster;

private:
    Laufzustand& operator=(Laufzustand&&) = default;
};

}  // namespace orvalis
