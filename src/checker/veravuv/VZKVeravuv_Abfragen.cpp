// The questions the comparison asks of the loaded catalogue chapter.
//
// The end-node list is ascending only when the catalogue lists its positions
// in ascending order, so "the first entry greater than" a number is found by
// walking the list in its order, never by a binary search.
#include "checker/veravuv/VZKVeravuv.h"

#include <algorithm>

namespace orvalis {
namespace {

// A cursor of -1, or one past the end after a smaller chapter was loaded, fails here, so the
// accessors return null and never index out of range.
bool Gueltig(int32_t index, size_t groesse) { return index >= 0 && static_cast<size_t>(index) < groesse; }

}  // namespace

const VeravuvHauptposition* Veravuvkatalog::Hauptposition() const {
    if (!Gueltig(GewaehlteHauptposition, VeravuvKapitelbaum.size())) return nullptr;
    return &VeravuvKapitelbaum[static_cast<size_t>(GewaehlteHauptposition)];
}

const VeravuvUnterposition* Veravuvkatalog::Unterposition() const {
    const VeravuvHauptposition* h = Hauptposition();
    // A sub-position counts only while its main cursor is also valid.
    if (!h || !Gueltig(GewaehlteUnterposition, h->Unterpositionen.size())) return nullptr;
    return &h->Unterpositionen[static_cast<size_t>(GewaehlteUnterposition)];
}

const VeravuvVariable* Veravuvkatalog::Variable() const {
    const VeravuvUnterposition* u = Unterposition();
    if (!u || !Gueltig(GewaehlteVariable, u->Variablen.size())) return nullptr;
    return &u->Variablen[static_cast<size_t>(GewaehlteVariable)];
}

bool Veravuvkatalog::SucheVeravuvHauptposition(int32_t nummer) {
    // All three cursors are cleared first, so a failed search leaves nothing selected. With
    // duplicate numbers, the first one in tree order wins.
    GewaehlteHauptposition = GewaehlteUnterposition = GewaehlteVariable = -1;
    for (size_t i = 0; i < VeravuvKapitelbaum.size(); ++i) {
        if (VeravuvKapitelbaum[i].N == nummer) {
            GewaehlteHauptposition = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

bool Veravuvkatalog::SucheVeravuvUnterposition(int32_t nummer) {
    // The main cursor stays as it is. Only the cursors below it are cleared.
    GewaehlteUnterposition = GewaehlteVariable = -1;
    const VeravuvHauptposition* h = Hauptposition();
    if (!h) return false;
    // The binary search relies on Aufsteigend meaning the sub-positions are sorted by N.
    // lower_bound lands on the first of several equal numbers, which is the same entry the linear
    // search finds.
    if (h->Aufsteigend) {
        const auto it = std::lower_bound(h->Unterpositionen.begin(), h->Unterpositionen.end(), nummer,
                                         [](const VeravuvUnterposition& u, int32_t n) { return u.N < n; });
        if (it == h->Unterpositionen.end() || it->N != nummer) return false;
        GewaehlteUnterposition = static_cast<int32_t>(it - h->Unterpositionen.begin());
        return true;
    }
    for (size_t i = 0; i < h->Unterpositionen.size(); ++i) {
        if (h->Unterpositionen[i].N == nummer) {
            GewaehlteUnterposition = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

bool Veravuvkatalog::SucheVeravuvVariable(int32_t nummer) {
    GewaehlteVariable = -1;
    const VeravuvUnterposition* u = Unterposition();
    if (!Hauptposition() || !u) return false;
    for (size_t i = 0; i < u->Variablen.size(); ++i) {
        if (u->Variablen[i].N == nummer) {
            GewaehlteVariable = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

// This walks the list in its own order and returns the first index greater than the position,
// which is not always the smallest greater value.
int64_t Veravuvkatalog::ErsterGroesserer(int64_t position) const {
    for (size_t i = 0; i < Endknotenliste.size(); ++i)
        if (Endknotenliste[i] > position) return static_cast<int64_t>(i);
    return -1;
}

bool Veravuvkatalog::SucheVeravuvPosition(int32_t position, bool& gefundenImBereich) {
    gefundenImBereich = false;
    // 123455 splits into main position 123 and sub-position 455. A failed main search clears every
    // cursor.
    if (!SucheVeravuvHauptposition(position / 1000)) return false;
    const int32_t unter = position % 1000;
    if (unter == 0) return true;  // the main position itself

    const VeravuvUnterposition* u = nullptr;
    if (SucheVeravuvUnterposition(unter)) {
        u = Unterposition();
        if (u->W == 0) return true;
    } else {
        // Not listed: the end node before it may carry a range that reaches it.
        if (Endknotenliste.empty()) return false;
        const int64_t groesser = ErsterGroesserer(position);
        // If the very first end node is already greater, no end node lies before the position, so
        // no range can reach it.
        if (groesser == 0) return false;
        // When no end node is greater, the last one is the one before the position.
        const int32_t davor = groesser < 0 ? Endknotenliste.back()
                                           : Endknotenliste[static_cast<size_t>(groesser) - 1];
        // The end node's last three digits are looked up as a sub-position of the main position
        // already selected. Example: the end nodes are 123450 and 123460, and 455 is not listed.
        // Then 450 is taken; if its W is 450459, then 450 < 455 ≤ 459, head 450 is selected, and
        // the position is found in a range.
        if (!SucheVeravuvUnterposition(davor % 1000)) return false;
        u = Unterposition();
        if (u->W == 0) return false;
    }
    const int32_t start = u->W / 1000;
    const int32_t ende = u->W % 1000;
    if (start < unter && unter <= ende && SucheVeravuvUnterposition(start)) {
        gefundenImBereich = true;
        return true;
    }
    return false;
}

bool Veravuvkatalog::LeseBereich(int32_t& ende, int32_t& start) const {
    // Example: W = 450459 gives start 450 and ende 459.
    ende = start = 0;
    const VeravuvUnterposition* u = Unterposition();
    if (!u || u->W == 0) return false;
    start = u->W / 1000;
    ende = u->W % 1000;
    return true;
}

bool Veravuvkatalog::IstEndknoten(int32_t position) const {
    // A non-positive number, or one not ending in 0, is always an end node.
    if (position <= 0 || position % 10 != 0) return true;
    int64_t umfang = 1;
    // Each trailing zero widens the covered span tenfold: 123400 covers 123400 through 123499.
    for (int64_t p = position; p % 10 == 0; p /= 10) umfang *= 10;
    const int64_t letzte = static_cast<int64_t>(position) + umfang - 1;  // the last number it covers
    const int64_t groesser = ErsterGroesserer(position);
    if (groesser < 0) return true;
    // The position is an end node unless the next greater end node falls within its span. For
    // 123400, an entry 123450 makes it false.
    return Endknotenliste[static_cast<size_t>(groesser)] > letzte;
}

bool Veravuvkatalog::IstReinerTextAst(int32_t position) const {
    int64_t schritt = 10000;
    // Normally the branch covers the first two digits: 123456 gives 120000 through 129999. When
    // the second digit is 9, the branch widens to the first digit: 193456 gives 100000 through
    // 199999.
    if ((position / 10000) % 10 == 9) schritt = 100000;
    const int64_t kleinste = (static_cast<int64_t>(position) / schritt) * schritt;
    const int64_t groesste = kleinste + schritt - 1;
    for (int32_t e : Endknotenliste) {
        if (e < kleinste) continue;
        // The first entry above the branch ends the scan, which is why this depends on the list's
        // order.
        if (e > groesste) return true;
        if (e % 10 != 0) return false;
    }
    return true;
}

bool Veravuvkatalog::OhneFestenText() const {
    const VeravuvUnterposition* u = Unterposition();
    return u && u->Y == 1;
}

bool Veravuvkatalog::SuchtitelVeraenderbar() const {
    const VeravuvHauptposition* h = Hauptposition();
    if (!h) return false;
    const VeravuvUnterposition* u = Unterposition();
    // With a sub-position selected its own X decides, otherwise the main position's X.
    return u ? u->X == 1 : h->X == 1;
}

int16_t Veravuvkatalog::VeravuvEinfuegepunkt() const {
    const VeravuvVariable* v = Variable();
    return v ? v->E : 0;
}

std::u16string Veravuvkatalog::VeravuvAlternativgruppe() const {
    const VeravuvVariable* v = Variable();
    return v ? v->A : std::u16string();
}

bool Veravuvkatalog::VeravuvKapitelTitel(std::u16string& T, std::u16string& Z) const {
    T = Veravuvkopf.T;
    Z = Veravuvkopf.Z;
    // This answers true even when no chapter has been loaded; T and Z then hold whatever the
    // header last held.
    return true;
}

}  // namespace orvalis
