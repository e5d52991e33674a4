#include "support/sia451_record.h"

#include <map>
#include <stdexcept>

#include "checker/SIA451Felder.h"
#include "platform/codepage.h"

namespace sia451 {
namespace {

// The layout table with the rows of every record type (the B9 rows are those
// of format version 0), by field reference.
const std::map<std::string, Spalten>& Tabelle() {
    static const std::map<std::string, Spalten> tabelle = [] {
        std::map<std::string, Spalten> t;
        const orvalis::Recordlayout layout(0);
        for (const orvalis::Felddefinition& f : layout.Felder())
            t[plat::Utf16ToUtf8(f.Feld)] = Spalten{f.Start, f.Laenge};
        return t;
    }();
    return tabelle;
}

}  // namespace

Spalten FeldSpalten(const std::string& feld) {
    auto it = Tabelle().find(feld);
    if (it == Tabelle().end()) throw std::invalid_argument("no such field in the layout: " + feld);
    return it->second;
}

std::string Ziffern(int64_t wert, int32_t breite) {
    std::string s = std::to_string(wert);
    if (s.size() < static_cast<size_t>(breite)) s.insert(0, static_cast<size_t>(breite) - s.size(), '0');
    return s;
}

Record::Record(char buchstabe) { text_.assign(1, buchstabe); }

Record::Record(char buchstabe, char subtyp) : Record(buchstabe) {
    if (buchstabe != 'A' && buchstabe != 'Z') Setze(42, std::string(1, subtyp));
}

Record Record::Roh(std::string text) {
    Record r;
    r.text_ = std::move(text);
    return r;
}

Record& Record::Setze(int32_t spalte, std::string_view wert) {
    if (spalte < 1) throw std::out_of_range("column before 1");
    const size_t ende = static_cast<size_t>(spalte) - 1 + wert.size();
    if (text_.size() < ende) text_.resize(ende, ' ');
    text_.replace(static_cast<size_t>(spalte) - 1, wert.size(), wert);
    return *this;
}

Record& Record::Zahl(int32_t spalte, int32_t breite, int64_t wert) { return Setze(spalte, Ziffern(wert, breite)); }

Record& Record::Bis(int32_t spalte) {
    if (spalte > 0 && text_.size() < static_cast<size_t>(spalte)) text_.resize(static_cast<size_t>(spalte), ' ');
    return *this;
}

Record& Record::KuerzeAuf(int32_t laenge) {
    if (laenge >= 0 && text_.size() > static_cast<size_t>(laenge)) text_.resize(static_cast<size_t>(laenge));
    return *this;
}

Record& Record::Feld(const std::string& feld, std::string_view wert) {
    const Spalten s = FeldSpalten(feld);
    if (wert.size() > static_cast<size_t>(s.laenge))
        throw std::length_error("value too long for " + feld + ": '" + std::string(wert) + "'");
    std::string v(wert);
    v.resize(static_cast<size_t>(s.laenge), ' ');
    return Setze(s.start, v);
}

Record& Record::Zahl(const std::string& feld, int64_t wert) { return Feld(feld, Ziffern(wert, FeldSpalten(feld).laenge)); }

Record& Record::Leeren(const std::string& feld) { return Feld(feld, ""); }

}  // namespace sia451
