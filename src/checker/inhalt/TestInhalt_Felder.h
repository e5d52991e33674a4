// The field readers of the content test: each cuts one field out of
// AktuellerRecord by start column and length, tests its form, reports a
// field-type or missing-entry error at the field's start column, and returns
// the value as text, whole number, amount or date. Unlike the lenient number
// reading of the technical test (ZahlAusSpalten), they are strict. The caller
// sets AktuellerRecord and AktuelleZeile before it calls a reader.
#pragma once
#include <cstdint>
#include <string>

namespace orvalis {

struct Laufzustand;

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
bool FeldLeer(const Laufzustand& lauf, int32_t start, int32_t laenge);
// The field right-trimmed; 3002 / 3003 by the requirement when it is blank.
std::u16string TextFeld(Laufzustand& lauf, int32_t start, int32_t laenge, int32_t anforderung);
// As TextFeld; a code that is not blank is also tested for "*" and a leading
// blank (3001) and returned as read in every case.
std::u16string CodeFeld(Laufzustand& lauf, int32_t start, int32_t laenge, int32_t codeart, int32_t anforderung);
// A whole number that fills its field with digits ('0000123'); 0 when the
// field is blank (3002 / 3003) or holds anything but digits (3001).
int32_t ZahlFeld(Laufzustand& lauf, int32_t start, int32_t laenge, int32_t anforderung);
// An amount of digits with implied decimals ('0001250', 2 decimals: 12.5);
// 0 when blank (nothing reported) or bad (3001).
double BetragFeld(Laufzustand& lauf, int32_t start, int32_t laenge, int32_t dezimalen);
// A date DDMMYY, YY 89 to 99 in the 1900s, else in the 2000s; the zero date
// when blank (3002 / 3003) or not all digits (3001).
Datum DatumFeld(Laufzustand& lauf, int32_t start, int32_t laenge, int32_t anforderung);

}  // namespace orvalis
