// The field readers of the content test, its lists and their lookups.
#include "checker/TestInhalt.h"

#include <unordered_map>

#include "checker/SIA451Felder.h"
#include "checker/TestDaten.h"
#include "checker/TestFehler.h"
#include "checker/TestFunktionen.h"
#include "checker/Zusatzfunktionen.h"

namespace orvalis {

bool OGLDeklariert = false;
std::vector<OGLEintrag> OGLListe;
bool KAGDeklariert = false;
std::vector<KAGEintrag> KAGListe;
bool EKGDeklariert = false;
std::vector<EKGEintrag> EKGListe;
bool EinrichtungstypenDeklariert = false;
std::vector<EinrichtungstypEintrag> Einrichtungstypliste;
bool VariantenDeklariert = false;
std::vector<VariantengruppeEintrag> Variantengruppenliste;
std::vector<KostenkontoEintrag> Kostenkontenliste;
std::vector<KapitelEintrag> Kapitelliste;
int32_t Dateisprache = 0;
std::u16string Einheitenliste;

namespace {

// ---- Helpers of the readers ------------------------------------------------------

bool IstLeer(const std::u16string& s) {
    for (char16_t c : s)
        if (c != u' ') return false;
    return true;
}

std::u16string RTrim(std::u16string s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == u' ') --n;
    s.resize(n);
    return s;
}

std::u16string Feld(int32_t start, int32_t laenge) {
    if (start < 1 || laenge < 0) return {};
    return FeldInhalt(AktuellerRecord, start, laenge);
}

void MeldeLeer(int32_t anforderung, int32_t start) {
    if (anforderung == Pflicht)
        MeldeFehlerSpalte(3002, start);
    else if (anforderung == Erwartet)
        MeldeFehlerSpalte(3003, start);
}

// The field filled up with blanks to its length, as the reader of a number
// sees a record that ends inside the field.
std::u16string Aufgefuellt(std::u16string s, int32_t laenge) {
    if (laenge > 0 && s.size() < static_cast<size_t>(laenge)) s.append(static_cast<size_t>(laenge) - s.size(), u' ');
    return s;
}

bool NurZiffern(const std::u16string& s) {
    for (char16_t c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// The digits as a number; the fields read this way are short (at most 13
// digits), so the value is exact.
int64_t Ziffernwert(const std::u16string& s) {
    int64_t n = 0;
    for (char16_t c : s) {
        if (n > (INT64_MAX - 9) / 10) break;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// Days since 1 January 1970 of a date of the proleptic Gregorian calendar.
int64_t TageAusDatum(int64_t j, int64_t m, int64_t t) {
    j -= m <= 2;
    const int64_t era = (j >= 0 ? j : j - 399) / 400;
    const int64_t yoe = j - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + t - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Datum DatumAusTagen(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t t = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    Datum d;
    d.Jahr = static_cast<int32_t>(yoe + era * 400 + (m <= 2));
    d.Monat = static_cast<int32_t>(m);
    d.Tag = static_cast<int32_t>(t);
    return d;
}

// ---- Indexes of exact codes ------------------------------------------------------

// The first index of each code of a list that is only ever appended to. The
// index follows the list: entries added since the last lookup are taken in
// then, and a list that got shorter is indexed anew.
class Codeindex {
public:
    template <class T>
    int32_t Finde(const std::vector<T>& liste, const std::u16string& code) {
        if (liste.size() < gezaehlt_) {
            erste_.clear();
            gezaehlt_ = 0;
        }
        for (; gezaehlt_ < liste.size(); ++gezaehlt_)
            erste_.emplace(liste[gezaehlt_].Code, static_cast<int32_t>(gezaehlt_));
        auto it = erste_.find(code);
        if (it == erste_.end()) return -1;
        return it->second;
    }
    void Leeren() {
        erste_.clear();
        gezaehlt_ = 0;
    }

private:
    std::unordered_map<std::u16string, int32_t> erste_;
    size_t gezaehlt_ = 0;
};

Codeindex gOGLIndex, gKAGIndex, gEKGIndex, gEinrichtungIndex, gGruppenIndex;

struct Nummernindex {
    std::unordered_map<int32_t, int32_t> erste;
    size_t gezaehlt = 0;
};
// Chapters by number, and the positions of each chapter (by chapter index).
Nummernindex gKapitelindex;
std::vector<Nummernindex> gPositionsindex;

// The first entry whose code equals code exactly, or -1.
template <class T>
int32_t FindeCode(Codeindex& index, const std::vector<T>& liste, const std::u16string& code) {
    const int32_t k = index.Finde(liste, code);
    if (k < 0 || liste[static_cast<size_t>(k)].Code == code) return k;
    // An entry changed after it was indexed: search the list itself.
    index.Leeren();
    for (size_t i = 0; i < liste.size(); ++i)
        if (liste[i].Code == code) return static_cast<int32_t>(i);
    return -1;
}

// The lookup of a declared structure: "*" matches everything, a code that
// ends its compared part with "*" matches by its beginning, any other code
// exactly.
template <class T>
bool CodeDefiniert(Codeindex* index, const std::vector<T>& liste, const std::u16string& code) {
    const size_t stern = code.find(u'*');
    if (stern == 0) return true;
    if (stern != std::u16string::npos) {
        for (const T& e : liste)
            if (e.Code.size() >= stern && e.Code.compare(0, stern, code, 0, stern) == 0) return true;
        return false;
    }
    if (index) return FindeCode(*index, liste, code) >= 0;
    for (const T& e : liste)
        if (e.Code == code) return true;
    return false;
}

}  // namespace

// ---- Dates --------------------------------------------------------------------------

Datum DatumAus(int32_t jahr, int32_t monat, int32_t tag) {
    // Months beyond the year move into the next years (and back), then the days
    // count on from the first of that month.
    int64_t m0 = static_cast<int64_t>(monat) - 1;
    int64_t j = jahr + (m0 >= 0 ? m0 / 12 : -((-m0 + 11) / 12));
    m0 -= (j - jahr) * 12;
    return DatumAusTagen(TageAusDatum(j, m0 + 1, 1) + (static_cast<int64_t>(tag) - 1));
}

// ---- Field readers ---------------------------------------------------------------------

bool FeldLeer(int32_t start, int32_t laenge) { return IstLeer(Feld(start, laenge)); }

std::u16string TextFeld(int32_t start, int32_t laenge, int32_t anforderung) {
    std::u16string wert = RTrim(Feld(start, laenge));
    if (wert.empty()) MeldeLeer(anforderung, start);
    return wert;
}

std::u16string CodeFeld(int32_t start, int32_t laenge, int32_t codeart, int32_t anforderung) {
    std::u16string code = RTrim(Feld(start, laenge));
    if (code.empty()) {
        MeldeLeer(anforderung, start);
        return code;
    }
    const size_t stern = code.find(u'*');
    if (codeart == MitJoker) {
        // A "*" only as the last character.
        if (stern != std::u16string::npos && stern + 1 < code.size()) MeldeFehlerSpalte(3001, start);
    } else if (stern != std::u16string::npos) {
        MeldeFehlerSpalte(3001, start);
    }
    if (code[0] == u' ') MeldeFehlerSpalte(3001, start);
    return code;
}

int32_t ZahlFeld(int32_t start, int32_t laenge, int32_t anforderung) {
    std::u16string feld = Feld(start, laenge);
    if (IstLeer(feld)) {
        MeldeLeer(anforderung, start);
        return 0;
    }
    feld = Aufgefuellt(std::move(feld), laenge);
    if (!NurZiffern(feld)) {
        MeldeFehlerSpalte(3001, start);
        return 0;
    }
    const int64_t n = Ziffernwert(feld);
    return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

double BetragFeld(int32_t start, int32_t laenge, int32_t dezimalen) {
    std::u16string feld = Feld(start, laenge);
    if (IstLeer(feld)) return 0;
    feld = Aufgefuellt(std::move(feld), laenge);
    if (!NurZiffern(feld)) {
        MeldeFehlerSpalte(3001, start);
        return 0;
    }
    double wert = static_cast<double>(Ziffernwert(feld));
    for (int32_t k = 0; k < dezimalen; ++k) wert /= 10;
    return wert;
}

Datum DatumFeld(int32_t start, int32_t laenge, int32_t anforderung) {
    std::u16string feld = Feld(start, laenge);
    if (IstLeer(feld)) {
        MeldeLeer(anforderung, start);
        return Datum{};
    }
    feld = Aufgefuellt(std::move(feld), laenge);
    if (!NurZiffern(feld)) {
        MeldeFehlerSpalte(3001, start);
        return Datum{};
    }
    feld = Aufgefuellt(std::move(feld), 6);
    auto zwei = [&feld](size_t ab) {
        const char16_t a = feld[ab], b = feld[ab + 1];
        const bool ok = a >= u'0' && a <= u'9' && b >= u'0' && b <= u'9';
        return ok ? (a - u'0') * 10 + (b - u'0') : 0;
    };
    const int32_t tag = zwei(0), monat = zwei(2), jahr = zwei(4);
    return DatumAus(jahr >= 89 ? 1900 + jahr : 2000 + jahr, monat, tag);
}

// ---- Lookups in the chapter list --------------------------------------------------------

namespace {

// The first index of each number in a list that is only ever appended to (an
// entry's number is set before it is added). Entries added since the last
// lookup are taken in then; a list that got shorter is indexed anew.
template <class T>
int32_t FindeNummer(Nummernindex& index, const std::vector<T>& liste, int32_t nummer) {
    if (liste.size() < index.gezaehlt) index = Nummernindex{};
    for (; index.gezaehlt < liste.size(); ++index.gezaehlt)
        index.erste.emplace(liste[index.gezaehlt].Nummer, static_cast<int32_t>(index.gezaehlt));
    auto it = index.erste.find(nummer);
    if (it == index.erste.end()) return -1;
    if (liste[static_cast<size_t>(it->second)].Nummer == nummer) return it->second;
    // An entry changed after it was indexed: search the list itself.
    index = Nummernindex{};
    for (size_t i = 0; i < liste.size(); ++i)
        if (liste[i].Nummer == nummer) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

int32_t SucheKapitel(int32_t kapitel) { return FindeNummer(gKapitelindex, Kapitelliste, kapitel); }

int32_t SuchePosition(int32_t kapitelIndex, int32_t position) {
    if (kapitelIndex < 0 || static_cast<size_t>(kapitelIndex) >= Kapitelliste.size()) return -1;
    if (gPositionsindex.size() < Kapitelliste.size()) gPositionsindex.resize(Kapitelliste.size());
    return FindeNummer(gPositionsindex[static_cast<size_t>(kapitelIndex)],
                       Kapitelliste[static_cast<size_t>(kapitelIndex)].Positionen, position);
}

int32_t SucheVariable(int32_t kapitelIndex, int32_t positionIndex, int32_t variable) {
    const std::vector<VariableEintrag>& liste = Kapitelliste.at(static_cast<size_t>(kapitelIndex))
                                                    .Positionen.at(static_cast<size_t>(positionIndex))
                                                    .Variablen;
    for (size_t i = 0; i < liste.size(); ++i)
        if (liste[i].Nummer == variable) return static_cast<int32_t>(i);
    return -1;
}

int32_t SucheVariablenzeile(int32_t kapitelIndex, int32_t positionIndex, int32_t variableIndex, int32_t zeile) {
    const std::vector<int32_t>& liste = Kapitelliste.at(static_cast<size_t>(kapitelIndex))
                                            .Positionen.at(static_cast<size_t>(positionIndex))
                                            .Variablen.at(static_cast<size_t>(variableIndex))
                                            .Zeilennummern;
    for (size_t i = 0; i < liste.size(); ++i)
        if (liste[i] == zeile) return static_cast<int32_t>(i);
    return -1;
}

// ---- Lookups of declared structures ---------------------------------------------------------

bool OGLDefiniert(const std::u16string& code) {
    return OGLDeklariert && CodeDefiniert(&gOGLIndex, OGLListe, code);
}

bool PSLDefiniert(const std::u16string& oglCode, const std::u16string& pslCode) {
    if (!OGLDeklariert) return false;
    const int32_t k = FindeCode(gOGLIndex, OGLListe, oglCode);
    if (k < 0) return false;
    return CodeDefiniert<PSLEintrag>(nullptr, OGLListe[static_cast<size_t>(k)].Positionsstandorte, pslCode);
}

bool KAGDefiniert(const std::u16string& code) {
    return KAGDeklariert && CodeDefiniert(&gKAGIndex, KAGListe, code);
}

bool EKGDefiniert(const std::u16string& code) {
    return EKGDeklariert && CodeDefiniert(&gEKGIndex, EKGListe, code);
}

bool EinrichtungstypDefiniert(const std::u16string& code) {
    return EinrichtungstypenDeklariert && CodeDefiniert(&gEinrichtungIndex, Einrichtungstypliste, code);
}

bool VariantengruppeDefiniert(const std::u16string& code) {
    return VariantenDeklariert && CodeDefiniert(&gGruppenIndex, Variantengruppenliste, code);
}

bool VarianteDefiniert(const std::u16string& gruppe, const std::u16string& variante) {
    if (!VariantenDeklariert) return false;
    const int32_t k = FindeCode(gGruppenIndex, Variantengruppenliste, gruppe);
    if (k < 0) return false;
    return CodeDefiniert<VarianteEintrag>(nullptr, Variantengruppenliste[static_cast<size_t>(k)].Varianten,
                                          variante);
}

// Used by the B tests: the first group with the code, or -1.
int32_t SucheVariantengruppe(const std::u16string& code) {
    return FindeCode(gGruppenIndex, Variantengruppenliste, code);
}
int32_t SucheOGL(const std::u16string& code) { return FindeCode(gOGLIndex, OGLListe, code); }
bool KAGVorhanden(const std::u16string& code) { return FindeCode(gKAGIndex, KAGListe, code) >= 0; }
bool EKGVorhanden(const std::u16string& code) { return FindeCode(gEKGIndex, EKGListe, code) >= 0; }

// ---- Further lookups ------------------------------------------------------------------------

bool KapitelangabeGueltig(const std::u16string& text) {
    const size_t stern = text.find(u'*');
    if (stern == 0) return true;
    for (const KapitelEintrag& k : Kapitelliste) {
        const std::string z = std::to_string(k.Nummer);
        const std::u16string nummer(z.begin(), z.end());
        if (stern == std::u16string::npos) {
            if (nummer == text) return true;
        } else if (nummer.size() >= stern && nummer.compare(0, stern, text, 0, stern) == 0) {
            return true;
        }
    }
    return false;
}

bool TeilmengeInKostenkonto(const std::u16string& ogl, const std::u16string& psl, const std::u16string& kag,
                            const std::u16string& ekg, const std::u16string& variantengruppe,
                            const std::u16string& variante) {
    const std::u16string oglPsl = PadRight(ogl, 6) + PadRight(psl, 6);
    const std::u16string kag5 = PadRight(kag, 5);
    const std::u16string ekg6 = PadRight(ekg, 6);
    const std::u16string gruppeVariante = PadRight(variantengruppe, 3) + PadRight(variante, 3);
    for (const KostenkontoEintrag& k : Kostenkontenliste) {
        if (JokerGleich(oglPsl, PadRight(k.OGL, 6) + PadRight(k.PSL, 6)) &&
            JokerGleich(kag5, PadRight(k.KAG, 5)) && JokerGleich(ekg6, PadRight(k.EKG, 6)) &&
            JokerGleich(gruppeVariante, PadRight(k.Variantengruppe, 3) + PadRight(k.Variante, 3)))
            return true;
    }
    return false;
}

// ---- Start value ------------------------------------------------------------------------------

void LoescheInhaltsdaten() {
    OGLDeklariert = false;
    OGLListe.clear();
    KAGDeklariert = false;
    KAGListe.clear();
    EKGDeklariert = false;
    EKGListe.clear();
    EinrichtungstypenDeklariert = false;
    Einrichtungstypliste.clear();
    VariantenDeklariert = false;
    Variantengruppenliste.clear();
    Kostenkontenliste.clear();
    Kapitelliste.clear();
    Dateisprache = 0;
    Einheitenliste.clear();
    gOGLIndex.Leeren();
    gKAGIndex.Leeren();
    gEKGIndex.Leeren();
    gEinrichtungIndex.Leeren();
    gGruppenIndex.Leeren();
    gKapitelindex = Nummernindex{};
    gPositionsindex.clear();
}

}  // namespace orvalis
