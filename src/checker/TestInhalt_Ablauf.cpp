// The driver of the content test, and the test of the header and end records.

#include "checker/DialogDeFrIt.h"
#include "checker/Inhaltstest.h"
#include "checker/Main_Start.h"
#include "checker/SIA451Felder.h"
#include "checker/TestDaten.h"
#include "checker/TestFehler.h"
#include "checker/TestInhalt.h"

namespace orvalis {
namespace {

char16_t Spalte(const std::u16string& record, size_t spalte) {
    return record.size() >= spalte ? record[spalte - 1] : u'\0';
}

bool EinerVon(const std::u16string& wert, const char16_t* buchstaben) {
    if (wert.size() != 1) return false;
    for (const char16_t* p = buchstaben; *p; ++p)
        if (*p == wert[0]) return true;
    return false;
}

// One upper-case letter A to Z and seven digits.
bool IstMusterDokumentID(const std::u16string& id) {
    if (id.size() != 8 || id[0] < u'A' || id[0] > u'Z') return false;
    for (size_t k = 1; k < 8; ++k)
        if (id[k] < u'0' || id[k] > u'9') return false;
    return true;
}

// The first and last index of the records of one letter (-1 when there is
// none); the records are sorted, so the ones between have that letter too.
struct Bereich {
    int32_t erster = -1;
    int32_t letzter = -1;
    bool Leer() const { return erster < 0; }
};

class Durchlauf {
public:
    // Makes record i the one under test and moves the progress bar.
    void Waehle(int32_t i) {
        AktuellerRecord = Zeilen[static_cast<size_t>(i)];
        AktuelleZeile = Zeilennummern[static_cast<size_t>(i)];
        ++fortschritt_;
        ZeigeFortschritt(fortschritt_);
    }

private:
    int32_t fortschritt_ = 0;
};

void TesteBRecord(char16_t art) {
    switch (art) {
        case u'0': TesteGliederungen(); break;
        case u'1': TesteKAG(); break;
        case u'2': TesteOGL(); break;
        case u'3': TesteEKG(); break;
        case u'4': TesteEinrichtungstypen(); break;
        case u'5': TesteVariantengruppen(); break;
        case u'6': TesteVarianten(); break;
        case u'9': if (Formatversion == 0) TesteKostenkonten(); break;
        default: break;  // the technical test reports undefined record types
    }
}

}  // namespace

bool TesteInhalt() {
    // The lists start empty; the content test runs once per run.
    LoescheInhaltsdaten();
    LoescheKonditionsdaten();

    const int32_t n = Zeilenanzahl;
    if (n < 1 || Zeilen.size() < static_cast<size_t>(n) || Zeilennummern.size() < static_cast<size_t>(n))
        return true;

    TesteKopfUndSchluss(Zeilen[0], Zeilen[static_cast<size_t>(n) - 1]);

    ZeigeProjekt(Projektname + u"   [" + ProjektID + u"]");
    ZeigeDokument(Dokumentname + u"   [" + DokumentID + u"]");
    ZeigeFortschrittText(Uebersetze("Testet Dokument"), n - 2);

    switch (Dateisprache) {
        case 1: Einheitenliste = u" St Pr m m2 m3 kg t h d Wo Mt l hl S Kb Kr Ro % %o kJ pl gl LE "; break;
        case 2: Einheitenliste = u" p pa m m2 m3 kg t h d se ms l hl sa su br ro % %o kJ f gl up "; break;
        case 3: Einheitenliste = u" pz pa m m2 m3 kg t h d st ms l hl sa se ca ro % %o kJ ac gl up "; break;
        default: Einheitenliste.clear(); break;
    }

    Bereich b, c, g;
    for (int32_t i = 1; i <= n - 2; ++i) {
        Bereich* bereich = nullptr;
        switch (Spalte(Zeilen[static_cast<size_t>(i)], 1)) {
            case u'B': bereich = &b; break;
            case u'C': bereich = &c; break;
            case u'G': bereich = &g; break;
            default: break;
        }
        if (!bereich) continue;
        if (bereich->erster < 0) bereich->erster = i;
        bereich->letzter = i;
    }

    // A letter without records is passed over: its range would otherwise start
    // at the header record.
    Durchlauf lauf;
    if (!b.Leer()) {
        // With format version 0 the B9 records (blank structure number) sort
        // before the B0 to B6 records that declare what they refer to, so they
        // are tested after all other B records.
        const bool kostenkontenZuletzt = Formatversion == 0;
        for (int32_t i = b.erster; i <= b.letzter; ++i) {
            const char16_t art = Spalte(Zeilen[static_cast<size_t>(i)], 42);
            if (kostenkontenZuletzt && art == u'9') continue;
            lauf.Waehle(i);
            TesteBRecord(art);
        }
        if (kostenkontenZuletzt) {
            for (int32_t i = b.erster; i <= b.letzter; ++i) {
                if (Spalte(Zeilen[static_cast<size_t>(i)], 42) != u'9') continue;
                lauf.Waehle(i);
                TesteKostenkonten();
            }
        }
    }

    PruefePrimaervarianten();

    if (!g.Leer()) {
        for (int32_t i = g.erster; i <= g.letzter; ++i) {
            lauf.Waehle(i);
            switch (Spalte(Zeilen[static_cast<size_t>(i)], 42)) {
                case u'1': TesteKapitel(); break;
                case u'2': TestePosition(); break;
                case u'3': TesteVariablenzeile(); break;
                case u'4': TesteGliederungszuordnung(); break;
                case u'5': TestePositionsdaten(); break;
                case u'6': {
                    // More than one partial quantity: a neighbour, whatever its
                    // letter, is also of subtype 6.
                    const bool davor = i > 0 && Spalte(Zeilen[static_cast<size_t>(i) - 1], 42) == u'6';
                    const bool danach = i + 1 < n && Spalte(Zeilen[static_cast<size_t>(i) + 1], 42) == u'6';
                    TesteTeilmenge(davor || danach);
                    break;
                }
                default: break;
            }
        }
    }

    TestePositionsbaum();

    if (!c.Leer()) {
        for (int32_t i = c.erster; i <= c.letzter; ++i) {
            lauf.Waehle(i);
            switch (Spalte(Zeilen[static_cast<size_t>(i)], 42)) {
                case u'0': TesteKonditionenTotal(); break;
                case u'1': TesteKondition(); break;
                case u'5': TesteKonditionszuordnung(); break;
                default: break;
            }
        }
    }
    return true;
}

void TesteKopfUndSchluss(const std::u16string& erster, const std::u16string& letzter) {
    // Header record: every field is read, in this order, before any check.
    AktuellerRecord = erster;
    AktuelleZeile = 0;
    const std::u16string projektId = CodeFeld(82, 11, OhneJoker, Pflicht);    // A:21-22
    const std::u16string projektname = TextFeld(93, 30, Erwartet);           // A:23
    CodeFeld(18, 12, OhneJoker, Optional);                                   // A:6-7
    const std::u16string dokumentId = CodeFeld(123, 15, OhneJoker, Pflicht);  // A:24a-d
    const std::u16string dokumentname = TextFeld(138, 30, Erwartet);         // A:24e
    const std::u16string dokumentcode = TextFeld(44, 1, Erwartet);           // A:13
    const int32_t sprache = ZahlFeld(42, 1, Pflicht);                        // A:11
    DatumFeld(2, 6, Pflicht);                                                // A:2
    const std::u16string status = TextFeld(45, 1, Pflicht);                  // A:14
    ZahlFeld(75, 7, Optional);                                               // A:20
    const std::u16string bezug = TextFeld(43, 1, Optional);                  // A:12
    ZahlFeld(59, 4, Optional);                                               // A:16-18
    const std::u16string hersteller = TextFeld(168, 20, Pflicht);            // A:24f
    TextFeld(188, 20, Pflicht);                                              // A:24g
    const std::u16string softwarename = TextFeld(208, 30, Pflicht);          // A:24h

    if (!EinerVon(dokumentcode, u"ABCDEFGHKL")) MeldeFehler(3101);
    if (!EinerVon(status, u"ABCD")) MeldeFehler(3102);
    if (!bezug.empty() && !EinerVon(bezug, u"AB")) MeldeFehler(3103);
    if (dokumentcode == u"A") {
        // A model bill of quantities has a document id such as "K1234567" and a
        // short project id.
        if (!IstMusterDokumentID(dokumentId)) MeldeFehler(3111);
        if (projektId.empty() || projektId.size() > 5) MeldeFehler(3112);
    }

    // End record.
    AktuellerRecord = letzter;
    AktuelleZeile = Zeilenanzahl - 1;
    const std::u16string zProjektId = CodeFeld(82, 11, OhneJoker, Optional);  // Z:21-22
    const std::u16string zProjektname = TextFeld(93, 30, Optional);          // Z:23
    DatumFeld(8, 6, Optional);                                               // Z:3
    DatumFeld(2, 6, Pflicht);                                                // Z:2
    ZahlFeld(75, 7, Optional);                                               // Z:20
    TextFeld(138, 30, Erwartet);                                             // Z:24e
    TextFeld(168, 20, Erwartet);                                             // Z:24f

    if (projektId != zProjektId) MeldeFehler(3104);
    if (projektname != zProjektname) MeldeFehler(3105);

    // The header values, now right-trimmed, replace those the reader kept.
    ProjektID = projektId;
    Projektname = projektname;
    DokumentID = dokumentId;
    Dokumentname = dokumentname;
    Softwarehersteller = hersteller;
    Softwarename = softwarename;
    Dateisprache = sprache;
}

}  // namespace orvalis
