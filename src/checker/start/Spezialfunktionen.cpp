/*
 * Builds the two reference lists of the special mode as single XML texts, each opened by the
 * iso-8859-1 declaration, and writes them through SpeichereFehlerdatei, as the error file is
 * written. Spezialfunktion picks the list by its code. It clears the run's output fields first,
 * then sets them from the writer's result, which Main reads for the exit status. The chapter list
 * is parsed from the tab-separated lines that ListeVeravuvKapitel returns. The error list goes
 * through the error-text table number by number.
 */
#include "checker/start/Spezialfunktionen.h"

#include <vector>

#include "checker/basis/mpXML.h"
#include "checker/lauf/TestDaten.h"
#include "checker/protokoll/TestFehler_Protokoll.h"
#include "checker/veravuv/VZKKapitelliste.h"
#include "platform/unicode.h"

namespace orvalis {
namespace {

constexpr const char16_t* kDeklaration = u"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>";

// Splits at every separator and keeps empty parts: a text without a separator gives itself, the
// empty text gives one empty part, and "a\t\tb" gives "a", "" and "b".
std::vector<std::u16string> Trenne(const std::u16string& text, char16_t trenner) {
    std::vector<std::u16string> teile;
    size_t von = 0;
    for (;;) {
        const size_t bis = text.find(trenner, von);
        teile.push_back(text.substr(von, bis == std::u16string::npos ? std::u16string::npos : bis - von));
        if (bis == std::u16string::npos) return teile;
        von = bis + 1;
    }
}

std::u16string U(const std::string& utf8) { return plat::Utf8ToUtf16(utf8); }

}  // namespace

std::u16string WorksectionListe(const Laufzustand& lauf, int32_t sprache) {
    const mpXML xml;
    std::u16string text = kDeklaration;
    text += u"<ORVALIS><Worksections>";
    const std::u16string liste = ListeVeravuvKapitel(lauf, sprache);
    // Without this check an empty list would still give one line, because Trenne returns one empty
    // part, and so one Worksection with empty attributes.
    if (!liste.empty()) {
        for (const std::u16string& zeile : Trenne(liste, u'\n')) {
            std::vector<std::u16string> felder = Trenne(zeile, u'\t');
            felder.resize(5);  // N, V, A, T, Z: missing fields empty, further ones dropped
            std::u16string element = xml.createElement(u"Worksection");
            xml.setAttribute(u"N", felder[0], element);
            xml.setAttribute(u"V", felder[1], element);
            xml.setAttribute(u"A", felder[2], element);
            xml.setAttribute(u"T", felder[3], element);
            if (!felder[4].empty()) xml.setAttribute(u"Z", felder[4], element);
            text += element;
        }
    }
    text += u"</Worksections></ORVALIS>";
    return text;
}

std::u16string Fehlerliste(FehlerERL& tabelle, int32_t sprache) {
    const mpXML xml;
    std::u16string text = kDeklaration;
    text += u"<ORVALIS><Errorlist>";
    // Numbers the table lacks are skipped, so the elements come in ascending order of number, with
    // gaps.
    for (int32_t nummer = 1000; nummer <= 9999; ++nummer) {
        if (!tabelle.FehlerExistiert(nummer)) continue;
        std::u16string element = xml.createElement(u"Error");
        xml.setAttribute(u"N", U(std::to_string(nummer)), element);
        xml.setAttribute(u"W", U(tabelle.FehlerArt(nummer)), element);
        xml.setAttribute(u"F", U(tabelle.FehlerFeld(nummer)), element);
        xml.setAttribute(u"T", U(tabelle.FehlerText(nummer, sprache)), element);
        text += element;
    }
    text += u"</Errorlist></ORVALIS>";
    return text;
}

int32_t SpeichereListe(const std::u16string& text, const std::string& fehlerdateipfad) {
    return SpeichereFehlerdatei(text, fehlerdateipfad);
}

void Spezialfunktion(Laufzustand& lauf, const std::string& code, int32_t sprache, const std::string& fehlerdateipfad,
                     const std::string&) {
    // The reset comes first, so that an unknown code leaves the run neither published nor failed,
    // and Main then returns ExitNichtGeschrieben without a line on standard error.
    lauf.AusgabeGeschrieben = false;
    lauf.Schreibfehler = 0;
    if (code == "1")
        lauf.Schreibfehler = SpeichereListe(WorksectionListe(lauf, sprache), fehlerdateipfad);
    else if (code == "9")
        lauf.Schreibfehler = SpeichereListe(Fehlerliste(lauf.Fehlertabelle, sprache), fehlerdateipfad);
    else
        return;  // no list of that code: nothing is written
    lauf.AusgabeGeschrieben = lauf.Schreibfehler == 0;
}

}  // namespace orvalis
