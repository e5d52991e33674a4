// What the content test collects from the records: the structures the B
// records declare, the cost accounts, the chapters with their positions,
// variables, structure assignments and partial quantities, and the conditions.
// The catalogue comparison reads the chapters afterwards.
//
// Codes are kept right-trimmed as the field readers return them. Every list
// keeps the order in which its entries were added (the sorted order of the
// records); indexes count from 0. Entries are only ever added.
#pragma once
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "checker/basis/IndizierteListe.h"
#include "checker/basis/Kurztext.h"
#include "checker/lauf/Codeliste.h"

namespace orvalis {

// Lists found by an entry's number or its sequence (by its code: Codeliste).
template <class T>
using Nummernliste = IndizierteListe<T, int32_t, &T::Nummer>;
template <class T>
using Reihenfolgeliste = IndizierteListe<T, int32_t, &T::Reihenfolge>;

// ---- Declared structures (B records) ------------------------------------------

struct PSLEintrag {            // position location of an object structure code
    std::u16string Code;       // up to 6 characters
    int32_t Reihenfolge = 0;   // sequence, 0 none
};
struct OGLEintrag {            // object structure code
    std::u16string Code;       // up to 6 characters
    int32_t Reihenfolge = 0;
    Codeliste<PSLEintrag> Positionsstandorte;
};
struct KAGEintrag {            // cost type
    std::u16string Code;       // up to 5 characters
};
struct EKGEintrag {            // element
    std::u16string Code;       // up to 6 characters
};
struct EinrichtungstypEintrag {
    std::u16string Code;       // up to 6 characters
    int32_t Reihenfolge = 0;
};
struct VarianteEintrag {
    std::u16string Code;       // up to 3 characters
    int32_t Reihenfolge = 0;
};
struct VariantengruppeEintrag {
    std::u16string Code;             // up to 3 characters
    std::u16string Primaervariante;  // up to 3 characters
    int32_t Reihenfolge = 0;
    Codeliste<VarianteEintrag> Varianten;
};

// The structure codes a record refers to, right-trimmed as read, each possibly
// ending in "*"; empty: not given.
struct Strukturcodes {
    std::u16string OGL;              // object structure code
    std::u16string PSL;              // position location code
    std::u16string KAG;              // cost type code
    std::u16string EKG;              // element code
    std::u16string Variantengruppe;
    std::u16string Variante;
    std::u16string Einrichtungstyp = {};  // installation type code
};

// One per B9 record (format version 0): its six codes (a cost account names
// no installation type).
using KostenkontoEintrag = Strukturcodes;

// The cost accounts in the order of their records, with a table by which a
// partial quantity finds whether some account covers its codes.
class Kostenkontoverzeichnis {
public:
    void push_back(KostenkontoEintrag konto);
    size_t size() const { return konten_.size(); }
    bool empty() const { return konten_.empty(); }
    const KostenkontoEintrag& operator[](size_t i) const { return konten_[i]; }
    std::vector<KostenkontoEintrag>::const_iterator begin() const { return konten_.begin(); }
    std::vector<KostenkontoEintrag>::const_iterator end() const { return konten_.end(); }

    // Whether some account covers the codes: the four joker comparisons of
    // the codes filled up with blanks (object structure and position location
    // 6 + 6, cost type 5, element 6, variant group and variant 3 + 3), the
    // account's side the pattern. The same answer as comparing with every
    // account in turn.
    bool Deckt(const std::u16string& ogl, const std::u16string& psl, const std::u16string& kag,
               const std::u16string& ekg, const std::u16string& variantengruppe,
               const std::u16string& variante) const;

private:
    // What an account compares of each of the four pieces: -1 all of it (no
    // "*"), else the number of characters before its "*".
    struct Form {
        int32_t laenge[4];
        bool operator==(const Form& o) const {
            return std::equal(std::begin(laenge), std::end(laenge), std::begin(o.laenge));
        }
    };
    struct Gruppe {
        Form form;
        std::unordered_set<std::u16string> schluessel;  // the compared characters of the four pieces
    };
    static void Stuecke(const std::u16string& ogl, const std::u16string& psl, const std::u16string& kag,
                        const std::u16string& ekg, const std::u16string& gruppe, const std::u16string& variante,
                        std::u16string (&stuecke)[4]);
    // The key of the pieces by a form; false when a piece is shorter than the form compares.
    static bool Schluessel(const std::u16string (&stuecke)[4], const Form& form, std::u16string& schluessel);

    std::vector<KostenkontoEintrag> konten_;
    std::vector<Gruppe> gruppen_;  // one per form that an account has
};

// ---- Chapters (G records) ---------------------------------------------------------

struct VariableEintrag {
    int32_t Nummer = 0;                      // G3 columns 14-15; 0 is the position text
    std::vector<std::u16string> Textzeilen;  // G3 columns 93-122, right-trimmed
    std::vector<int32_t> Zeilennummern;      // G3 columns 16-17, same order
    int32_t Einfuegespalte = 0;              // of the most recently added line, 0 none
    int32_t Einfuegezeile = 0;               // line number of the most recently added line
    std::u16string Alternativcode;           // of the most recently added line, empty none
};
struct GliederungszuordnungEintrag {
    int32_t Reihenfolge = 0;                 // sequence of the G4 record, 0 none
};
struct TeilmengeEintrag {
    std::u16string Laufnummer;               // G6 columns 75-81, right-trimmed
    int32_t Bemerkungsposition = 0;          // G6 columns 123-128, 0 none
    int32_t Reihenfolge = 0;                 // G6 columns 136-137, 0 none
};
// What the G4, G5 and G6 records of a position add to it. Most positions of a
// file have none of these records: the entry makes room for them only with the
// first, so that the entry a file holds for every position stays small.
struct Positionszusatz {
    Reihenfolgeliste<GliederungszuordnungEintrag> Gliederungszuordnungen;
    std::u16string Mengeneinheit;            // of the last accepted G5, right-trimmed
    // Partial quantities are added through Kapitelverzeichnis::TeilmengeHinzufuegen,
    // which also notes their running numbers.
    Reihenfolgeliste<TeilmengeEintrag> Teilmengen;
};
// The small fields first: a file holds one of these for every position (72
// bytes). The title leads, so that the address it may hold stands aligned
// (Kurztext.h); the number and the two flags share the eight bytes after it.
struct PositionEintrag {
    Kurztext<30> Titel;                      // G2 columns 93-122, right-trimmed
    int32_t Nummer = 0;                      // six digits
    bool HatPositionsdaten = false;          // a G5 record was accepted
    bool PreisVorzeichen = false;            // the last accepted G5 carried a price sign
    std::vector<VariableEintrag> Variablen;

    // The lists and the unit of the G4, G5 and G6 records; empty without any.
    const Reihenfolgeliste<GliederungszuordnungEintrag>& Gliederungszuordnungen() const {
        return daten_ ? daten_->Gliederungszuordnungen : Leer().Gliederungszuordnungen;
    }
    const std::u16string& Mengeneinheit() const { return daten_ ? daten_->Mengeneinheit : Leer().Mengeneinheit; }
    const Reihenfolgeliste<TeilmengeEintrag>& Teilmengen() const {
        return daten_ ? daten_->Teilmengen : Leer().Teilmengen;
    }
    bool HatDaten() const { return daten_ != nullptr; }
    // To add to them: made on first use.
    Positionszusatz& Daten() {
        if (!daten_) daten_ = std::make_unique<Positionszusatz>();
        return *daten_;
    }

    PositionEintrag() = default;
    PositionEintrag(const PositionEintrag& o)
        : Titel(o.Titel), Nummer(o.Nummer), HatPositionsdaten(o.HatPositionsdaten),
          PreisVorzeichen(o.PreisVorzeichen), Variablen(o.Variablen),
          daten_(o.daten_ ? std::make_unique<Positionszusatz>(*o.daten_) : nullptr) {}
    PositionEintrag& operator=(const PositionEintrag& o) {
        if (this != &o) *this = PositionEintrag(o);
        return *this;
    }
    PositionEintrag(PositionEintrag&&) noexcept = default;
    PositionEintrag& operator=(PositionEintrag&&) noexcept = default;

private:
    static const Positionszusatz& Leer() {
        static const Positionszusatz leer;
        return leer;
    }
    std::unique_ptr<Positionszusatz> daten_;
};
struct KapitelEintrag {
    int32_t Nummer = 0;                      // three digits
    int32_t Jahr = 0;                        // four digits (89-99: 19xx, 00-88: 20xx)
    std::u16string Titel;                    // G1 columns 93-122, right-trimmed
    std::u16string Titel2;                   // G1 columns 138-167, right-trimmed
    Nummernliste<PositionEintrag> Positionen;
};

// The chapters by number, with the running numbers of all their partial
// quantities.
class Kapitelverzeichnis : private Nummernliste<KapitelEintrag> {
    using Liste = Nummernliste<KapitelEintrag>;

public:
    using Liste::at;
    using Liste::back;
    using Liste::begin;
    using Liste::empty;
    using Liste::end;
    using Liste::operator[];
    using Liste::size;
    using Liste::Suche;

    void push_back(KapitelEintrag kapitel);
    // Whether some chapter's number, as decimal text without leading zeros,
    // is the text, or begins with it.
    bool NummerAlsText(const std::u16string& text) const { return nummern_.count(text) > 0; }
    bool NummerBeginntMit(const std::u16string& anfang) const { return anfaenge_.count(anfang) > 0; }

    // Adds a partial quantity to a position of the list.
    void TeilmengeHinzufuegen(int32_t kapitelIndex, int32_t positionIndex, TeilmengeEintrag teilmenge);
    // Whether a partial quantity of any position of any chapter has the running number.
    bool LaufnummerVorhanden(const std::u16string& laufnummer) const;

private:
    std::unordered_set<std::u16string> laufnummern_;
    std::unordered_set<std::u16string> nummern_, anfaenge_;
};

// ---- Conditions (C records) ---------------------------------------------------------

struct KonditionszuordnungEintrag {
    int32_t Reihenfolge = 0;  // sequence of the C5 record, 0 none
};
struct KonditionEintrag {
    int32_t Kondition = 0;    // condition id
    int32_t Stufe = 0;        // level
    Reihenfolgeliste<KonditionszuordnungEintrag> Zuordnungen;
};

// One entry per C1 record, in the order tested, duplicates included: the
// first condition of an id, and the levels used so far.
class Konditionsverzeichnis : private IndizierteListe<KonditionEintrag, int32_t, &KonditionEintrag::Kondition> {
    using Liste = IndizierteListe<KonditionEintrag, int32_t, &KonditionEintrag::Kondition>;

public:
    using Liste::begin;
    using Liste::empty;
    using Liste::end;
    using Liste::operator[];
    using Liste::size;
    using Liste::Suche;

    void push_back(KonditionEintrag kondition);
    bool StufeVorhanden(int32_t stufe) const { return stufen_.count(stufe) > 0; }

private:
    std::unordered_set<int32_t> stufen_;
};

}  // namespace orvalis
