#include "checker/inhalt/TestInhalt_Kopf.h"

#include "checker/basis/TestFunktionen.h"
#include "checker/inhalt/TestInhalt_Felder.h"
#include "checker/lauf/TestDaten.h"

namespace orvalis {
namespace {

// One upper-case letter A to Z and seven digits.
bool IstMusterDokumentID(const std::u16string& id) {
    if (id.size() != 8 || id[0] < u'A' || id[0] > u'Z') return false;
    for (size_t k = 1; k < 8; ++k)
        if (id[k] < u'0' || id[k] > u'9') return false;
    return true;
}

}  // namespace

void TesteKopfUndSchluss(Laufzustand& lauf, const std::u16string& erster, const std::u16string& letzter) {
    // Header record: every field is read, in this order, before any check.
    lauf.AktuellerRecord = erster;
    lauf.AktuelleZeile = 0;
    const std::u16string projektId = CodeFeld(lauf, 82, 11, OhneJoker, Pflicht);    // A:21-22
    const std::u16string projektname = TextFeld(lauf, 93, 30, Erwartet);           // A:23
    CodeFeld(lauf, 18, 12, OhneJoker, Optional);                                   // A:6-7
    const std::u16string dokumentId = CodeFeld(lauf, 123, 15, OhneJoker, Pflicht);  // A:24a-d
    const std::u16string dokumentname = TextFeld(lauf, 138, 30, Erwartet);         // A:24e
    const std::u16string dokumentcode = TextFeld(lauf, 44, 1, Erwartet);           // A:13
    const int32_t sprache = ZahlFeld(lauf, 42, 1, Pflicht);                        // A:11
    DatumFeld(lauf, 2, 6, Pflicht);                                                // A:2
    const std::u16string status = TextFeld(lauf, 45, 1, Pflicht);                  // A:14
    ZahlFeld(lauf, 75, 7, Optional);                                               // A:20
    const std::u16string bezug = TextFeld(lauf, 43, 1, Optional);                  // A:12
    ZahlFeld(lauf, 59, 4, Optional);                                               // A:16-18
    const std::u16string hersteller = TextFeld(lauf, 168, 20, Pflicht);            // A:24f
    TextFeld(lauf, 188, 20, Pflicht);                                              // A:24g
    const std::u16string softwarename = TextFeld(lauf, 208, 30, Pflicht);          // A:24h

    if (!EinerVon(dokumentcode, u"ABCDEFGHKL")) MeldeFehler(lauf, 3101);
    if (!EinerVon(status, u"ABCD")) MeldeFehler(lauf, 3102);
    if (!bezug.empty() && !EinerVon(bezug, u"AB")) MeldeFehler(lauf, 3103);
    if (dokumentcode == u"A") {
        // A model bill of quantities has a document id such as "K1234567" and a
        // short project id.
        if (!IstMusterDokumentID(dokumentId)) MeldeFehler(lauf, 3111);
        if (projektId.empty() || projektId.size() > 5) MeldeFehler(lauf, 3112);
    }

    // End record.
    lauf.AktuellerRecord = letzter;
    lauf.AktuelleZeile = lauf.Zeilenanzahl - 1;
    const std::u16string zProjektId = CodeFeld(lauf, 82, 11, OhneJoker, Optional);  // Z:21-22
    const std::u16string zProjektname = TextFeld(lauf, 93, 30, Optional);          // Z:23
    DatumFeld(lauf, 8, 6, Optional);                                               // Z:3
    DatumFeld(lauf, 2, 6, Pflicht);                                                // Z:2
    ZahlFeld(lauf, 75, 7, Optional);                                               // Z:20
    TextFeld(lauf, 138, 30, Erwartet);                                             // Z:24e
    TextFeld(lauf, 168, 20, Erwartet);                                             // Z:24f

    if (projektId != zProjektId) MeldeFehler(lauf, 3104);
    if (projektname != zProjektname) MeldeFehler(lauf, 3105);

    // The header values, now right-trimmed, replace those the reader kept.
    lauf.ProjektID = projektId;
    lauf.Projektname = projektname;
    lauf.DokumentID = dokumentId;
    lauf.Dokumentname = dokumentname;
    lauf.Softwarehersteller = hersteller;
    lauf.Softwarename = softwarename;
    lauf.Dateisprache = sprache;
}

}  // namespace orvalis
