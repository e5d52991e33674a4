/*
 * Builds the tab-separated chapter list for one language from either a folder of chapter files or
 * a container. ListeVeravuvKapitel picks the walker by Veravuvmodus. ListeOrdner and
 * ListeSammeldatei take each chapter's number and year from the file name or entry header and hand
 * its first 1000 bytes to KapitelKopfZurListe, which appends one line. A field that is not a
 * number throws out of the walkers, and ListeVeravuvKapitel turns every failure except running out
 * of memory into an empty list, so a partly built list is never returned.
 */
#include "checker/veravuv/VZKKapitelliste.h"

#include <memory>
#include <new>

#include "checker/basis/Zusatzfunktionen.h"
#include "checker/basis/mpXML.h"
#include "checker/lauf/TestDaten.h"
#include "checker/veravuv/VZKEntpackung.h"
#include "checker/veravuv/VZKKapiteldatei.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace orvalis {
namespace {

// How much of each chapter the listing reads.
constexpr size_t kKopfzeichen = 1000;

// Thrown by the walkers to abandon the whole list; only the catch-all in ListeVeravuvKapitel
// catches it.
struct Fehlschlag {};

// Throws rather than returning a default, so one bad name or header field empties the whole list.
int64_t Zahl(std::string_view feld) {
    int64_t wert = 0;
    if (!LeseKopfzahl(feld, wert)) throw Fehlschlag();
    return wert;
}

// Up to n bytes from the start of the file (LeseDateiZeichen).
std::string LeseDateiZeichen(const std::string& pfad, size_t n) {
    std::unique_ptr<plat::FileReader> datei = plat::Files().OpenRead(pfad);
    std::string text(n, '\0');
    // A file shorter than n gives a shorter text: the buffer is cut to the count ReadAt returns,
    // with no trailing zeros.
    text.resize(datei->ReadAt(0, text.data(), n));
    return text;
}

void ListeOrdner(const std::string& veravuvpfad, int32_t sprache, std::u16string& zeilen) {
    // Each "?" stands for one character. For language 1, N122241.nvk matches: the year digits sit
    // at 1-2, the language at 3 and the chapter at 4-6.
    const std::string muster = "N??" + std::to_string(sprache) + "???.nvk";
    for (const std::string& pfad : GetFiles(veravuvpfad, muster)) {
        const std::string name = GetFileName(pfad);
        const int32_t kapitel = static_cast<int32_t>(Zahl(std::string_view(name).substr(4, 3)));
        const int64_t yy = Zahl(std::string_view(name).substr(1, 2));
        // A two-digit year above 88 goes to the 1900s, and any other to the 2000s: "95" gives
        // 1995, "12" gives 2012, and "88" gives 2088.
        const int32_t jahr = static_cast<int32_t>(yy > 88 ? 1900 + yy : 2000 + yy);
        KapitelKopfZurListe(zeilen, kapitel, jahr, LeseDateiZeichen(pfad, kKopfzeichen));
    }
}

void ListeSammeldatei(const std::string& veravuvpfad, int32_t sprache, std::u16string& zeilen) {
    // A missing container gives an empty list, not a failure.
    if (!plat::Files().FileExists(veravuvpfad)) return;
    Sammeldateileser datei(veravuvpfad);
    // The visitor always answers true, so the walk runs to the container's end; ok is false only
    // when a header fails.
    const bool ok = DurchlaufeSammeldatei(datei, [&](const Sammeldateieintrag& e) {
        // The language of every entry is read as a number, that of another
        // language too: one that is none fails the whole list.
        if (Zahl(std::string_view(e.kopf).substr(8, 1)) != sprache) return true;
        // The header fields are counted from 0: the year is at 4-7, the language at 8 and the
        // chapter at 9-11, so key 20121241 fills 4-11.
        const int32_t kapitel = static_cast<int32_t>(Zahl(std::string_view(e.kopf).substr(9, 3)));
        const int32_t jahr = static_cast<int32_t>(Zahl(std::string_view(e.kopf).substr(4, 4)));
        // Reading starts at the entry's first byte, as a chapter file is read from its first byte,
        // so both modes hand KapitelKopfZurListe the same layout.
        KapitelKopfZurListe(zeilen, kapitel, jahr, datei.Lies(e.offset, kKopfzeichen));
        return true;
    });
    if (!ok) throw Fehlschlag();
}

}  // namespace

// Only the root's start tag is expanded: from "<Kapitel" up to and including the ">" of the first
// "><" after it. A closing tag is then added so that the tag parses as one element.
void KapitelKopfZurListe(std::u16string& Kapitelzeilen, int32_t kapitel, int32_t jahr, const std::string& text) {
    if (!Kapitelzeilen.empty()) Kapitelzeilen += u'\n';
    const size_t d = text.find("<Kapitel");
    const size_t e = d == std::string::npos ? std::string::npos : text.find("><", d);
    Phrasen phrasen;
    // The dictionary starts after the chapter header. A text shorter than that falls through to
    // the fallback line.
    size_t pos = kKapitelkopfLaenge;
    // A dictionary that cannot be read leaves the line of the file name.
    if (e != std::string::npos && pos <= text.size() && LesePhrasen(text, pos, phrasen)) {
        std::string tag(kKapitelDeklaration);
        Erweitere(std::string_view(text).substr(d, e - d + 1), phrasen, tag);
        tag += "</Kapitel>";
        mpXML xml;
        // The bytes are in CP-1252 and are converted to UTF-16 before the parse.
        xml.DocumentElement(plat::Cp1252ToUtf16(tag));
        const std::u16string wurzel = xml.DocumentElement();
        Kapitelzeilen += xml.getAttribut(u"N", wurzel) + u"\t" + xml.getAttribut(u"V", wurzel) + u"\t" +
                         xml.getAttribut(u"A", wurzel) + u"\t" + xml.getAttribut(u"T", wurzel) + u"\t" +
                         xml.getAttribut(u"Z", wurzel);
        return;
    }
    // The fallback keeps all five fields, with A, T and Z empty: chapter 241 of 2012 gives
    // "241\t2012\t\t\t".
    Kapitelzeilen += plat::Cp1252ToUtf16(std::to_string(kapitel) + "\t" + std::to_string(jahr) + "\t\t\t");
}

std::u16string ListeVeravuvKapitel(const Laufzustand& lauf, int32_t sprache) {
    std::u16string Kapitelzeilen;
    try {
        if (lauf.Veravuvmodus == 1)
            ListeOrdner(lauf.Veravuvpfad, sprache, Kapitelzeilen);
        else if (lauf.Veravuvmodus == 2)
            ListeSammeldatei(lauf.Veravuvpfad, sprache, Kapitelzeilen);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // A mode other than 1 or 2 also ends with an empty list.
        return {};
    }
    return Kapitelzeilen;
}

}  // namespace orvalis
