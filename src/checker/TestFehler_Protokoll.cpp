// The XML error file: header, sorted findings with their texts, written in one
// piece.
//
// Every entry needs the record of its line (for its position number and the
// field of its column) and the kind and text of its number. Both are looked up
// through indexes made once per file (line -> first record, number -> row of
// the error-text table), which give what a search from the start would give.
#include "checker/TestFehler_Protokoll.h"

#include <unordered_map>
#include <vector>

#include "checker/Laufzustand.h"
#include "checker/SIA451Felder.h"
#include "checker/Zusatzfunktionen.h"
#include "checker/mpXML.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/progenv.h"
#include "platform/vbnum.h"

namespace orvalis {
namespace {

std::u16string U(const std::string& utf8) { return plat::Utf8ToUtf16(utf8); }
std::u16string Dezimal(int64_t n) { return plat::Cp1252ToUtf16(std::to_string(n)); }

// Up to len units of s from position start (from 1); empty beyond the end.
std::u16string Mid(const std::u16string& s, size_t start, size_t len) {
    if (start < 1 || start > s.size()) return {};
    return s.substr(start - 1, len);
}

// The record index of each file line: the first index of Zeilennummern that
// holds the line. Only indexes that Zeilen, Zeilennummern and Zeilenanzahl all
// have are looked at: before the technical test has sorted the records there
// are no line numbers, and no line has a record.
class Zeilenindex {
public:
    explicit Zeilenindex(const Laufzustand& lauf) : zeilen_(lauf.Zeilen) {
        int64_t n = std::min<int64_t>(lauf.Zeilenanzahl, static_cast<int64_t>(lauf.Zeilennummern.size()));
        n = std::min<int64_t>(n, static_cast<int64_t>(lauf.Zeilen.size()));
        if (n < 0) n = 0;
        erste_.reserve(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i)
            erste_.emplace(lauf.Zeilennummern[static_cast<size_t>(i)], static_cast<int32_t>(i));
    }
    // The record of the line, or nullptr.
    const std::u16string* Record(int32_t zeile) const {
        auto it = erste_.find(zeile);
        return it == erste_.end() ? nullptr : &zeilen_[static_cast<size_t>(it->second)];
    }

private:
    const std::vector<std::u16string>& zeilen_;
    std::unordered_map<int32_t, int32_t> erste_;
};

// Kind, field and text of a number in the run's language, looked up once.
struct Fehlerzeile {
    std::u16string art, feld, text;
};
class Fehlerindex {
public:
    Fehlerindex(FehlerERL& tabelle, int32_t sprache) : tabelle_(tabelle), sprache_(sprache) {}
    const Fehlerzeile& Zeile(int32_t nummer) {
        auto it = zeilen_.find(nummer);
        if (it != zeilen_.end()) return it->second;
        Fehlerzeile z;
        z.art = U(tabelle_.FehlerArt(nummer));
        z.feld = U(tabelle_.FehlerFeld(nummer));
        z.text = U(tabelle_.FehlerText(nummer, sprache_));
        return zeilen_.emplace(nummer, std::move(z)).first->second;
    }

private:
    FehlerERL& tabelle_;
    int32_t sprache_;
    std::unordered_map<int32_t, Fehlerzeile> zeilen_;
};

// 1000000000 + chapter x 1000000 + position, each step in 32-bit arithmetic
// as the checker computed it; false on overflow.
bool Positionswert(int64_t kapitel, int64_t position, int64_t& wert) {
    const int64_t a = kapitel * 1000000;
    if (a < INT32_MIN || a > INT32_MAX) return false;
    const int64_t b = 1000000000 + a;
    if (b < INT32_MIN || b > INT32_MAX) return false;
    const int64_t c = b + position;
    if (c < INT32_MIN || c > INT32_MAX) return false;
    wert = c;
    return true;
}

std::u16string PositionAusZiffern(const std::u16string& ziffern) {
    // The digits without their first character, in groups of three.
    const std::u16string d = ziffern.size() > 1 ? ziffern.substr(1) : std::u16string();
    return Mid(d, 1, 3) + u"." + Mid(d, 4, 3) + u"." + Mid(d, 7, 3);
}

std::u16string PositionsnummerMit(const Zeilenindex& index, int32_t zeile, int32_t kapitel, int32_t position) {
    try {
        int64_t wert = 0;
        if (zeile == -1) {
            if (kapitel == 0) return {};
            if (!Positionswert(kapitel, position, wert)) return {};
            return PositionAusZiffern(Dezimal(wert));
        }
        const std::u16string* rec = index.Record(zeile);
        if (!rec || rec->empty() || (*rec)[0] != u'G') return {};
        bool ok = true;
        const double k = ZahlAusSpalten(*rec, 2, 3, ok);
        if (!ok) return {};
        const double p = ZahlAusSpalten(*rec, 8, 6, ok);
        if (!ok) return {};
        const int32_t gerundet = plat::CLng(1000000000.0 + k * 1000000.0 + p);
        return PositionAusZiffern(Dezimal(gerundet));
    } catch (...) {
        return {};
    }
}

std::u16string FeldbezeichnungMit(const Zeilenindex& index, const Recordlayout& layout, int32_t zeile,
                                  int32_t spalte) {
    const std::u16string* rec = index.Record(zeile);
    if (!rec) return {};
    const Felddefinition* f = layout.FeldAnSpalte(Recordschluessel(*rec), spalte);
    return f ? f->Feld : Dezimal(spalte);
}

// The sort key of an entry: its line (none after every line), its position
// value (none after every position), its number. Compared as numbers, which is
// the order the checker's fixed-width text keys gave for every file of fewer
// than 100000 lines, and the right order beyond.
struct Fehlerschluessel {
    int64_t zeile = 0;
    int64_t position = 0;
    int64_t nummer = 0;
    bool operator<(const Fehlerschluessel& o) const {
        if (zeile != o.zeile) return zeile < o.zeile;
        if (position != o.position) return position < o.position;
        return nummer < o.nummer;
    }
};

constexpr int64_t kOhneZeile = INT64_MAX;
constexpr int64_t kOhnePosition = 999999999;

void SortiereMit(std::vector<FehlerEintrag>& liste, const Zeilenindex& index) {
    std::vector<Fehlerschluessel> schluessel;
    schluessel.reserve(liste.size());
    for (const FehlerEintrag& e : liste) {
        Fehlerschluessel s;
        s.zeile = e.Zeile < 0 ? kOhneZeile : e.Zeile;
        s.position = PositionsnummerMit(index, e.Zeile, e.Kapitel, e.Position).empty()
                         ? kOhnePosition
                         : static_cast<int64_t>(e.Kapitel) * 1000000 + e.Position;
        s.nummer = e.Nummer;
        schluessel.push_back(s);
    }
    SortArrays(schluessel, liste);
}

std::u16string Zweistellig(int32_t n) {
    std::u16string s = Dezimal(n);
    return s.size() < 2 ? std::u16string(2 - s.size(), u'0') + s : s;
}

}  // namespace

std::u16string XmlElement(const std::u16string& name, const std::u16string& wert) {
    const std::u16string inhalt = wert.empty() ? u"?" : mpXML::ConvertStringToXMLString(wert);
    return u"<" + name + u">" + inhalt + u"</" + name + u">";
}

std::u16string XmlElementMitAttribut(const std::u16string& name, const std::u16string& inhalt,
                                     const std::u16string& attributname,
                                     const std::u16string& attributwert) {
    const std::u16string text = inhalt.empty() ? u"?" : mpXML::ConvertStringToXMLString(inhalt);
    return u"<" + name + u" " + attributname + u"=\"" + mpXML::ConvertStringToXMLString(attributwert) +
           u"\">" + text + u"</" + name + u">";
}

std::u16string Positionsnummer(const Laufzustand& lauf, int32_t zeile, int32_t kapitel, int32_t position) {
    return PositionsnummerMit(Zeilenindex(lauf), zeile, kapitel, position);
}

std::u16string Feldbezeichnung(Laufzustand& lauf, int32_t zeile, int32_t spalte) {
    return FeldbezeichnungMit(Zeilenindex(lauf), Layout(lauf), zeile, spalte);
}

void SortiereFehler(Laufzustand& lauf) { SortiereMit(lauf.Fehlereintraege, Zeilenindex(lauf)); }

std::u16string BaueFehlerprotokoll(Laufzustand& lauf) {
    Fehlerindex texte(lauf.Fehlertabelle, lauf.Sprache);
    std::vector<FehlerEintrag>& eintraege = lauf.Fehlereintraege;
    int64_t fehler = 0, warnungen = 0;
    for (const FehlerEintrag& e : eintraege) {
        if (texte.Zeile(e.Nummer).art == u"B")
            ++warnungen;
        else
            ++fehler;
    }

    // Date and time from one reading of the clock, so that they belong together
    // even when the run ends at midnight.
    const plat::LocalTime jetzt = plat::CurrentClock().Now();
    const std::u16string datum = Dezimal(jetzt.year) + u"-" + Zweistellig(jetzt.month) + u"-" + Zweistellig(jetzt.day);
    const std::u16string zeit = Zweistellig(jetzt.hour) + u":" + Zweistellig(jetzt.minute);

    std::u16string doc;
    doc += u"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>";
    doc += u"<SIA451>";
    doc += u"<Test>";
    doc += XmlElementMitAttribut(u"Project", lauf.Projektname, u"ID", lauf.ProjektID);
    doc += XmlElementMitAttribut(u"Document", lauf.Dokumentname, u"ID", lauf.DokumentID);
    doc += XmlElement(u"Date", datum);
    doc += XmlElement(u"Time", zeit);
    doc += XmlElement(u"Errors", Dezimal(fehler));
    doc += XmlElement(u"Warnings", Dezimal(warnungen));
    doc += XmlElementMitAttribut(u"Software", lauf.Softwarename, u"Manufacturer", lauf.Softwarehersteller);
    doc += XmlElementMitAttribut(u"Fileformat", u"01s", u"Version", u"451-92." + Zweistellig(lauf.Formatversion));
    doc += XmlElementMitAttribut(u"Testprogram", u"ORVALIS", u"Version", U(lauf.Programmversion));
    doc += u"</Test>";

    if (!eintraege.empty()) {
        const Zeilenindex index(lauf);
        const Recordlayout& layout = Layout(lauf);
        SortiereMit(eintraege, index);
        const mpXML xml;
        doc += u"<Errors>";
        for (const FehlerEintrag& e : eintraege) {
            const Fehlerzeile& z = texte.Zeile(e.Nummer);
            std::u16string element = xml.createElement(u"Error");
            if (e.Zeile >= 0) xml.setAttribute(u"L", Dezimal(static_cast<int64_t>(e.Zeile) + 1), element);
            const std::u16string posnr = PositionsnummerMit(index, e.Zeile, e.Kapitel, e.Position);
            if (!posnr.empty() && e.Nummer != 3001 && e.Nummer != 3002 && e.Nummer != 3003)
                xml.setAttribute(u"I", posnr, element);
            xml.setAttribute(u"N", Dezimal(e.Nummer), element);
            xml.setAttribute(u"E", z.art, element);
            std::u16string feld;
            if (e.Spalte == 0)
                feld = z.feld;
            else if (e.Spalte > 0)
                feld = e.Zeile < 0 ? Dezimal(e.Spalte) : FeldbezeichnungMit(index, layout, e.Zeile, e.Spalte);
            if (!feld.empty()) xml.setAttribute(u"F", feld, element);
            xml.setAttribute(u"T", z.text, element);
            doc += element;
        }
        doc += u"</Errors>";
    }
    doc += u"</SIA451>";
    return doc;
}

void SpeichereFehlerdatei(const std::u16string& text, const std::string& pfad) {
    try {
        plat::Files().WriteAtomic(pfad, plat::Utf16ToCp1252(text));
    } catch (...) {
        // Nothing is reported: the run ends without an error file.
    }
}

void SchreibeFehlerprotokoll(Laufzustand& lauf) {
    SpeichereFehlerdatei(BaueFehlerprotokoll(lauf), lauf.Fehlerdateipfad);
}

}  // namespace orvalis
