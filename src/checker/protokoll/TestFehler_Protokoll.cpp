// The XML error file: header, sorted findings with their texts, written as it
// is built.
//
// Every entry needs the record of its line (for its position number and the
// field of its column) and the kind and text of its number. The record of a
// line is found through an index made once per file (line -> first record),
// the texts of a number are looked up and escaped once per number; the entries
// stay five numbers each until their element is written. The document goes
// through one reserved buffer into a file under a temporary name, published
// at the end only where no file stands yet.
#include "checker/protokoll/TestFehler_Protokoll.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <vector>

#include "checker/basis/Rangquicksort.h"
#include "checker/basis/Zusatzfunktionen.h"
#include "checker/basis/mpXML.h"
#include "checker/lauf/SIA451Felder.h"
#include "checker/lauf/TestDaten.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/progenv.h"
#include "platform/rterror.h"
#include "platform/unicode.h"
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

// The record of each file line: the record at the first index of
// Zeilennummern that holds the line. Only indexes that Zeilen, Zeilennummern
// and Zeilenanzahl all have are looked at: before the technical test has
// sorted the records there are no line numbers, and no line has a record. A
// file in order (the checker keeps its records in file order) needs no table
// at all. The record last asked for is kept: the entries come line by line.
class Zeilenindex {
public:
    explicit Zeilenindex(const Laufzustand& lauf) : zeilen_(lauf.Zeilen) {
        int64_t n = std::min<int64_t>(lauf.Zeilenanzahl, static_cast<int64_t>(lauf.Zeilennummern.size()));
        n = std::min<int64_t>(n, static_cast<int64_t>(lauf.Zeilen.size()));
        n_ = n < 0 ? 0 : n;
        for (int64_t i = 0; i < n_; ++i) {
            if (lauf.Zeilennummern[static_cast<size_t>(i)] != i) {
                identisch_ = false;
                break;
            }
        }
        if (identisch_) return;
        erste_.reserve(static_cast<size_t>(n_));
        for (int64_t i = 0; i < n_; ++i)
            erste_.emplace(lauf.Zeilennummern[static_cast<size_t>(i)], static_cast<int32_t>(i));
    }
    // The record of the line, or nullptr; valid until the next call.
    const std::u16string* Record(int32_t zeile) const {
        int64_t index = -1;
        if (identisch_) {
            if (zeile >= 0 && zeile < n_) index = zeile;
        } else {
            auto it = erste_.find(zeile);
            if (it != erste_.end()) index = it->second;
        }
        if (index < 0) return nullptr;
        if (index != gehalten_) {
            zeilen_.Kopiere(static_cast<size_t>(index), record_);
            gehalten_ = index;
        }
        return &record_;
    }

private:
    const Recordliste& zeilen_;
    int64_t n_ = 0;
    bool identisch_ = true;
    std::unordered_map<int32_t, int32_t> erste_;
    mutable int64_t gehalten_ = -1;
    mutable std::u16string record_;
};

// Kind, field and text of a number in the run's language, looked up once;
// field and text also as they stand escaped in an attribute.
struct Fehlerzeile {
    std::u16string art, feld, text;
    std::u16string artXml, feldXml, textXml;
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
        mpXML::HaengeXMLStringAn(z.art, z.artXml, true);
        mpXML::HaengeXMLStringAn(z.feld, z.feldXml, true);
        mpXML::HaengeXMLStringAn(z.text, z.textXml, true);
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
    } catch (const std::bad_alloc&) {
        throw;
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

// Whether the record of a line gives a position number, worked out once per
// line: the sort asks it of every entry, many entries share a line.
class Positionszeilen {
public:
    explicit Positionszeilen(const Zeilenindex& index) : index_(index) {}
    bool HatPosition(const FehlerEintrag& e) {
        if (e.Zeile < 0) return !PositionsnummerMit(index_, e.Zeile, e.Kapitel, e.Position).empty();
        const size_t z = static_cast<size_t>(e.Zeile);
        if (z >= bekannt_.size()) {
            if (!index_.Record(e.Zeile)) return false;
            bekannt_.resize(z + 1, -1);
        }
        if (bekannt_[z] < 0) bekannt_[z] = PositionsnummerMit(index_, e.Zeile, 0, 0).empty() ? 0 : 1;
        return bekannt_[z] == 1;
    }

private:
    const Zeilenindex& index_;
    std::vector<int8_t> bekannt_;  // per line: -1 not yet known, 0 no, 1 yes
};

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

int Bits(uint64_t x) {
    int b = 0;
    for (; x != 0; x >>= 1) ++b;
    return b;
}

bool Gleich(const FehlerEintrag& a, const FehlerEintrag& b) {
    return a.Nummer == b.Nummer && a.Zeile == b.Zeile && a.Spalte == b.Spalte && a.Kapitel == b.Kapitel &&
           a.Position == b.Position;
}

// How the keys of a list pack into one number each: line, position value and
// number, each less the smallest one, side by side, so that the numbers
// compare as the keys.
struct Packung {
    uint64_t ohneZeile = 0;  // no line: after every line
    int64_t tiefPosition = 0, tiefNummer = 0;
    int bz = 0, bp = 0, bn = 0;
    int Bits() const { return bz + bp + bn; }
    uint64_t Wert(const Fehlerschluessel& s) const {
        const uint64_t z = s.zeile == kOhneZeile ? ohneZeile : static_cast<uint64_t>(s.zeile);
        const uint64_t p = static_cast<uint64_t>(s.position - tiefPosition);
        const uint64_t n = static_cast<uint64_t>(s.nummer - tiefNummer);
        return (bp + bn < 64 ? z << (bp + bn) : 0) | (bn < 64 ? p << bn : 0) | n;
    }
};

template <class Schluessel>
Packung Miss(const std::deque<FehlerEintrag>& liste, Schluessel&& schluessel) {
    const Fehlerschluessel erster = schluessel(liste.front());
    int64_t hoechsteZeile = 0;
    Fehlerschluessel tief = erster, hoch = erster;
    for (const FehlerEintrag& e : liste) {
        const Fehlerschluessel s = schluessel(e);
        if (s.zeile != kOhneZeile) hoechsteZeile = std::max(hoechsteZeile, s.zeile);
        tief.position = std::min(tief.position, s.position);
        hoch.position = std::max(hoch.position, s.position);
        tief.nummer = std::min(tief.nummer, s.nummer);
        hoch.nummer = std::max(hoch.nummer, s.nummer);
    }
    Packung p;
    p.ohneZeile = static_cast<uint64_t>(hoechsteZeile) + 1;
    p.tiefPosition = tief.position;
    p.tiefNummer = tief.nummer;
    p.bz = Bits(p.ohneZeile);
    p.bp = Bits(static_cast<uint64_t>(hoch.position - tief.position));
    p.bn = Bits(static_cast<uint64_t>(hoch.nummer - tief.nummer));
    return p;
}

// The entries in a new order, in place: the entry now at folge[i] goes to i.
template <class T>
void Ordne(std::deque<FehlerEintrag>& liste, std::vector<T>& folge) {
    for (size_t i = 0; i < folge.size(); ++i) {
        if (folge[i] == i) continue;
        const FehlerEintrag erster = liste[i];
        size_t j = i;
        for (;;) {
            const size_t q = static_cast<size_t>(folge[j]);
            folge[j] = static_cast<T>(j);
            if (q == i) {
                liste[j] = erster;
                break;
            }
            liste[j] = liste[q];
            j = q;
        }
    }
}

// The checker's quicksort and the library's sort put the entries in the same
// order of keys; they differ only among entries of equal keys. Where every
// key's entries are all alike no order among them can be seen, and the
// library's order is taken. Otherwise the quicksort's own steps run on the
// ranks of the keys. Beside the entries the sort holds two numbers an entry
// at most, one where the keys are small enough to carry the entry's index.
void SortiereMit(std::deque<FehlerEintrag>& liste, const Zeilenindex& index) {
    const size_t n = liste.size();
    if (n < 2) return;
    Positionszeilen positionen(index);
    auto schluessel = [&](const FehlerEintrag& e) {
        Fehlerschluessel s;
        s.zeile = e.Zeile < 0 ? kOhneZeile : e.Zeile;
        s.position = positionen.HatPosition(e) ? static_cast<int64_t>(e.Kapitel) * 1000000 + e.Position
                                               : kOhnePosition;
        s.nummer = e.Nummer;
        return s;
    };
    auto tausche = [&](size_t i, size_t j) { std::swap(liste[i], liste[j]); };
    const Packung packung = Miss(liste, schluessel);

    const int bi = Bits(n - 1);
    if (packung.Bits() + bi <= 64) {
        // Key and index in one number: sorted as they stand.
        const uint64_t maske = ~uint64_t{0} >> (64 - bi);
        std::vector<uint64_t> a;  // written at once: not zeroed first
        a.reserve(n);
        for (size_t k = 0; k < n; ++k) a.push_back(packung.Wert(schluessel(liste[k])) << bi | k);
        std::sort(a.begin(), a.end());
        bool unterscheidbar = false;
        for (size_t k = 1; k < n && !unterscheidbar; ++k)
            unterscheidbar = (a[k] >> bi) == (a[k - 1] >> bi) && !Gleich(liste[a[k] & maske], liste[a[k - 1] & maske]);
        if (!unterscheidbar) {
            for (uint64_t& x : a) x &= maske;
            Ordne(liste, a);
            return;
        }
        // The ranks, then each at the place of its entry.
        uint64_t r = 0, vorher = a[0] >> bi;
        for (uint64_t& x : a) {
            if ((x >> bi) != vorher) ++r;
            vorher = x >> bi;
            x = r << bi | (x & maske);
        }
        for (size_t i = 0; i < n; ++i)
            while ((a[i] & maske) != i) std::swap(a[i], a[a[i] & maske]);
        for (uint64_t& x : a) x >>= bi;
        RangQuicksort(a, tausche);
        return;
    }

    // The keys apart from the indexes: packed where they fit, else compared
    // as they are.
    std::vector<uint64_t> gepackt;
    if (packung.Bits() <= 64) {
        gepackt.reserve(n);
        for (size_t k = 0; k < n; ++k) gepackt.push_back(packung.Wert(schluessel(liste[k])));
    }
    std::vector<uint32_t> folge;
    folge.reserve(n);
    for (size_t k = 0; k < n; ++k) folge.push_back(static_cast<uint32_t>(k));
    auto gleicherSchluessel = [&](uint32_t a, uint32_t b) {
        return gepackt.empty() ? !(schluessel(liste[a]) < schluessel(liste[b])) : gepackt[a] == gepackt[b];
    };
    if (gepackt.empty())
        std::sort(folge.begin(), folge.end(),
                  [&](uint32_t a, uint32_t b) { return schluessel(liste[a]) < schluessel(liste[b]); });
    else
        std::sort(folge.begin(), folge.end(), [&](uint32_t a, uint32_t b) { return gepackt[a] < gepackt[b]; });
    bool unterscheidbar = false;
    for (size_t k = 1; k < n && !unterscheidbar; ++k)
        unterscheidbar = gleicherSchluessel(folge[k - 1], folge[k]) && !Gleich(liste[folge[k - 1]], liste[folge[k]]);
    if (!unterscheidbar) {
        gepackt = std::vector<uint64_t>();
        Ordne(liste, folge);
        return;
    }
    if (!gepackt.empty()) {
        // The packed keys become their ranks where they stand.
        uint64_t vorher = gepackt[folge[0]], r = 0;
        for (size_t k = 0; k < n; ++k) {
            uint64_t& s = gepackt[folge[k]];
            if (s != vorher) ++r;
            vorher = s;
            s = r;
        }
        folge = std::vector<uint32_t>();
        RangQuicksort(gepackt, tausche);
        return;
    }
    std::vector<int32_t> rang(n);
    int32_t r = 0;
    for (size_t k = 0; k < n; ++k) {
        if (k > 0 && !gleicherSchluessel(folge[k - 1], folge[k])) ++r;
        rang[folge[k]] = r;
    }
    folge = std::vector<uint32_t>();
    RangQuicksort(rang, tausche);
}

std::u16string Zweistellig(int32_t n) {
    std::u16string s = Dezimal(n);
    return s.size() < 2 ? std::u16string(2 - s.size(), u'0') + s : s;
}

// Where the document goes, piece by piece.
class Ausgabe {
public:
    virtual ~Ausgabe() = default;
    virtual void Schreibe(std::u16string_view text) = 0;
};

// Into a text, as it stands.
class Textausgabe : public Ausgabe {
public:
    void Schreibe(std::u16string_view text) override { text_ += text; }
    std::u16string text_;
};

// Into a file, in the ANSI code page, through one reserved buffer.
class Dateiausgabe : public Ausgabe {
public:
    explicit Dateiausgabe(std::unique_ptr<plat::FileWriter> datei) : datei_(std::move(datei)) {
        puffer_.reserve(kPuffer + 4096);
    }
    void Schreibe(std::u16string_view text) override {
        plat::AppendUtf16AsCp1252(puffer_, text);
        if (puffer_.size() >= kPuffer) Leere();
    }
    void Abschliessen() {
        Leere();
        datei_->Commit();
    }

private:
    static constexpr size_t kPuffer = 1 << 16;
    void Leere() {
        datei_->Write(puffer_.data(), puffer_.size());
        puffer_.clear();
    }
    std::unique_ptr<plat::FileWriter> datei_;
    std::string puffer_;
};

// The rest of an element after its name (and attribute): ">", the content
// escaped (an empty one written as "?"), "</name>".
void SchliesseElement(std::u16string_view name, std::u16string_view inhalt, std::u16string& result) {
    result += u'>';
    if (inhalt.empty())
        result += u'?';
    else
        mpXML::HaengeXMLStringAn(inhalt, result);
    result += u"</";
    result += name;
    result += u'>';
}

// An element with content, "<name>content</name>", into result (whose room
// serves every element of the header).
void XmlElement(std::u16string_view name, std::u16string_view wert, std::u16string& result) {
    result.clear();
    result += u'<';
    result += name;
    SchliesseElement(name, wert, result);
}

// An element with one attribute, always present: "<name attr="value">content</name>";
// the value escaped too, an empty one written as an empty pair of quotes.
void XmlElementMitAttribut(std::u16string_view name, std::u16string_view inhalt, std::u16string_view attributname,
                           std::u16string_view attributwert, std::u16string& result) {
    result.clear();
    result += u'<';
    result += name;
    result += u' ';
    result += attributname;
    result += u"=\"";
    mpXML::HaengeXMLStringAn(attributwert, result);
    result += u'"';
    SchliesseElement(name, inhalt, result);
}

// One attribute of an element built by createElement and setAttribute: a
// blank, the name, the value in double quotes, already escaped.
void Attribut(std::u16string& element, const char16_t* name, std::u16string_view wertXml) {
    element += u' ';
    element += name;
    element += u"=\"";
    element += wertXml;
    element += u'"';
}

void SchreibeProtokoll(Laufzustand& lauf, Ausgabe& aus) {
    Fehlerindex texte(lauf.Fehlertabelle, lauf.Sprache);
    std::deque<FehlerEintrag>& eintraege = lauf.Fehlereintraege;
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

    std::u16string puffer;
    puffer.reserve(1024);
    aus.Schreibe(u"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>");
    aus.Schreibe(u"<SIA451>");
    aus.Schreibe(u"<Test>");
    const auto element = [&](std::u16string_view name, std::u16string_view wert) {
        XmlElement(name, wert, puffer);
        aus.Schreibe(puffer);
    };
    const auto elementMitAttribut = [&](std::u16string_view name, std::u16string_view inhalt,
                                        std::u16string_view attributname, std::u16string_view attributwert) {
        XmlElementMitAttribut(name, inhalt, attributname, attributwert, puffer);
        aus.Schreibe(puffer);
    };
    elementMitAttribut(u"Project", lauf.Projektname, u"ID", lauf.ProjektID);
    elementMitAttribut(u"Document", lauf.Dokumentname, u"ID", lauf.DokumentID);
    element(u"Date", datum);
    element(u"Time", zeit);
    element(u"Errors", Dezimal(fehler));
    element(u"Warnings", Dezimal(warnungen));
    elementMitAttribut(u"Software", lauf.Softwarename, u"Manufacturer", lauf.Softwarehersteller);
    elementMitAttribut(u"Fileformat", u"01s", u"Version", u"451-92." + Zweistellig(lauf.Formatversion));
    elementMitAttribut(u"Testprogram", u"ORVALIS", u"Version", U(lauf.Programmversion));
    aus.Schreibe(u"</Test>");

    if (!eintraege.empty()) {
        const Zeilenindex index(lauf);
        const Recordlayout& layout = Layout(lauf);
        SortiereMit(eintraege, index);
        aus.Schreibe(u"<Errors>");
        // The position number of a line, escaped, kept while its entries follow.
        int32_t posZeile = -2;
        int32_t posKapitel = 0, posPosition = 0;
        std::u16string posXml;
        std::u16string wert;
        for (const FehlerEintrag& e : eintraege) {
            const Fehlerzeile& z = texte.Zeile(e.Nummer);
            puffer.assign(u"<Error");
            if (e.Zeile >= 0) Attribut(puffer, u"L", Dezimal(static_cast<int64_t>(e.Zeile) + 1));
            // For a line the record gives the number; only line -1 takes it
            // from the entry.
            if (e.Zeile != posZeile || (e.Zeile == -1 && (e.Kapitel != posKapitel || e.Position != posPosition))) {
                posZeile = e.Zeile;
                posKapitel = e.Kapitel;
                posPosition = e.Position;
                posXml.clear();
                mpXML::HaengeXMLStringAn(PositionsnummerMit(index, e.Zeile, e.Kapitel, e.Position), posXml, true);
            }
            if (!posXml.empty() && e.Nummer != 3001 && e.Nummer != 3002 && e.Nummer != 3003)
                Attribut(puffer, u"I", posXml);
            Attribut(puffer, u"N", Dezimal(e.Nummer));
            Attribut(puffer, u"E", z.artXml);
            if (e.Spalte == 0) {
                if (!z.feld.empty()) Attribut(puffer, u"F", z.feldXml);
            } else if (e.Spalte > 0) {
                const std::u16string feld =
                    e.Zeile < 0 ? Dezimal(e.Spalte) : FeldbezeichnungMit(index, layout, e.Zeile, e.Spalte);
                if (!feld.empty()) {
                    wert.clear();
                    mpXML::HaengeXMLStringAn(feld, wert, true);
                    Attribut(puffer, u"F", wert);
                }
            }
            Attribut(puffer, u"T", z.textXml);
            puffer += u"/>";
            aus.Schreibe(puffer);
        }
        aus.Schreibe(u"</Errors>");
    }
    aus.Schreibe(u"</SIA451>");
}

}  // namespace

std::u16string Positionsnummer(const Laufzustand& lauf, int32_t zeile, int32_t kapitel, int32_t position) {
    return PositionsnummerMit(Zeilenindex(lauf), zeile, kapitel, position);
}

std::u16string Feldbezeichnung(Laufzustand& lauf, int32_t zeile, int32_t spalte) {
    return FeldbezeichnungMit(Zeilenindex(lauf), Layout(lauf), zeile, spalte);
}

void SortiereFehler(Laufzustand& lauf) { SortiereMit(lauf.Fehlereintraege, Zeilenindex(lauf)); }

std::u16string BaueFehlerprotokoll(Laufzustand& lauf) {
    Textausgabe aus;
    SchreibeProtokoll(lauf, aus);
    return std::move(aus.text_);
}

int32_t SpeichereFehlerdatei(const std::u16string& text, const std::string& fehlerdateipfad) {
    try {
        Dateiausgabe aus(plat::Files().CreateNew(fehlerdateipfad));
        aus.Schreibe(text);
        aus.Abschliessen();
        return 0;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // The run ends without the file; its caller says why.
        return plat::ToRtError(std::current_exception()).number;
    }
}

void SchreibeFehlerprotokoll(Laufzustand& lauf) {
    lauf.AusgabeGeschrieben = false;
    lauf.Schreibfehler = 0;
    try {
        Dateiausgabe aus(plat::Files().CreateNew(lauf.Fehlerdateipfad));
        SchreibeProtokoll(lauf, aus);
        aus.Abschliessen();
        lauf.AusgabeGeschrieben = true;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // The run ends without an error file; Main says why.
        lauf.Schreibfehler = plat::ToRtError(std::current_exception()).number;
    }
}

}  // namespace orvalis
