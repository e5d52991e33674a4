#include "checker/inhalt/TestInhalt_Felder.h"

#include "checker/lauf/SIA451Felder.h"
#include "checker/lauf/TestDaten.h"
#include "platform/text.h"

namespace orvalis {
namespace {

// Empty or only blanks.
bool IstLeer(std::u16string_view s) { return plat::RTrimView<char16_t>(s).empty(); }

std::u16string Feld(const Laufzustand& lauf, int32_t start, int32_t laenge) {
    if (start < 1 || laenge < 0) return {};
    return FeldInhalt(lauf.AktuellerRecord, start, laenge);
}

// The same field as it stands in the record, for the readers that need no
// copy of it.
std::u16string_view FeldSicht(const Laufzustand& lauf, int32_t start, int32_t laenge) {
    const std::u16string& text = lauf.AktuellerRecord;
    if (start < 1 || laenge <= 0 || static_cast<size_t>(start) > text.size()) return {};
    return std::u16string_view(text).substr(static_cast<size_t>(start) - 1, static_cast<size_t>(laenge));
}

void MeldeLeer(Laufzustand& lauf, int32_t anforderung, int32_t start) {
    if (anforderung == Pflicht)
        MeldeFehlerSpalte(lauf, 3002, start);
    else if (anforderung == Erwartet)
        MeldeFehlerSpalte(lauf, 3003, start);
}

// The field filled up with blanks to its length, as the reader of a number
// sees a record that ends inside the field.
std::u16string Aufgefuellt(std::u16string s, int32_t laenge) {
    if (laenge > 0 && s.size() < static_cast<size_t>(laenge)) s.append(static_cast<size_t>(laenge) - s.size(), u' ');
    return s;
}

bool NurZiffern(std::u16string_view s) {
    for (char16_t c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// The digits as a number; the fields read this way are short (at most 13
// digits), so the value is exact.
int64_t Ziffernwert(std::u16string_view s) {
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

}  // namespace

Datum DatumAus(int32_t jahr, int32_t monat, int32_t tag) {
    // Months beyond the year move into the next years (and back), then the days
    // count on from the first of that month.
    int64_t m0 = static_cast<int64_t>(monat) - 1;
    int64_t j = jahr + (m0 >= 0 ? m0 / 12 : -((-m0 + 11) / 12));
    m0 -= (j - jahr) * 12;
    return DatumAusTagen(TageAusDatum(j, m0 + 1, 1) + (static_cast<int64_t>(tag) - 1));
}

bool FeldLeer(const Laufzustand& lauf, int32_t start, int32_t laenge) { return IstLeer(FeldSicht(lauf, start, laenge)); }

std::u16string TextFeld(Laufzustand& lauf, int32_t start, int32_t laenge, int32_t anforderung) {
    std::u16string wert = plat::RTrim(FeldSicht(lauf, start, laenge));
    if (wert.empty()) MeldeLeer(lauf, anforderung, start);
    return wert;
}

std::u16string CodeFeld(Laufzustand& lauf, int32_t start, int32_t laenge, int32_t codeart, int32_t anforderung) {
    std::u16string code = plat::RTrim(FeldSicht(lauf, start, laenge));
    if (code.empty()) {
        MeldeLeer(lauf, anforderung, start);
        return code;
    }
    const size_t stern = code.find(u'*');
    if (codeart == MitJoker) {
        // A "*" only as the last character.
        if (stern != std::u16string::npos && stern + 1 < code.size()) MeldeFehlerSpalte(lauf, 3001, start);
    } else if (stern != std::u16string::npos) {
        MeldeFehlerSpalte(lauf, 3001, start);
    }
    if (code[0] == u' ') MeldeFehlerSpalte(lauf, 3001, start);
    return code;
}

int32_t ZahlFeld(Laufzustand& lauf, int32_t start, int32_t laenge, int32_t anforderung) {
    const std::u16string_view feld = FeldSicht(lauf, start, laenge);
    if (IstLeer(feld)) {
        MeldeLeer(lauf, anforderung, start);
        return 0;
    }
    // A field that the record ends inside reads as filled up with blanks,
    // which are no digits.
    if (feld.size() < static_cast<size_t>(laenge) || !NurZiffern(feld)) {
        MeldeFehlerSpalte(lauf, 3001, start);
        return 0;
    }
    const int64_t n = Ziffernwert(feld);
    return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

double BetragFeld(Laufzustand& lauf, int32_t start, int32_t laenge, int32_t dezimalen) {
    std::u16string feld = Feld(lauf, start, laenge);
    if (IstLeer(feld)) return 0;
    feld = Aufgefuellt(std::move(feld), laenge);
    if (!NurZiffern(feld)) {
        MeldeFehlerSpalte(lauf, 3001, start);
        return 0;
    }
    double wert = static_cast<double>(Ziffernwert(feld));
    for (int32_t k = 0; k < dezimalen; ++k) wert /= 10;
    return wert;
}

Datum DatumFeld(Laufzustand& lauf, int32_t start, int32_t laenge, int32_t anforderung) {
    std::u16string feld = Feld(lauf, start, laenge);
    if (IstLeer(feld)) {
        MeldeLeer(lauf, anforderung, start);
        return Datum{};
    }
    feld = Aufgefuellt(std::move(feld), laenge);
    if (!NurZiffern(feld)) {
        MeldeFehlerSpalte(lauf, 3001, start);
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

}  // namespace orvalis
