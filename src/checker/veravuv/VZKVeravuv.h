// The catalogue chapter of the comparison: loaded by number, year and
// language from the catalogue location of the run (Veravuvpfad, Veravuvmodus),
// with the list of its end nodes, and the questions the comparison asks of it.
//
// The answers about a position's flags and variables refer to the selection
// the searches made, kept in three cursors (-1: nothing selected). The
// cursors keep their values across loads; a cursor that no longer points into
// the tree selects nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "checker/veravuv/VZKKapitel.h"

namespace orvalis {

struct Laufzustand;
class Sammeldateiverzeichnis;

class Veravuvkatalog {
public:
    Veravuvkatalog();
    ~Veravuvkatalog();
    Veravuvkatalog(Veravuvkatalog&&) noexcept;
    Veravuvkatalog& operator=(Veravuvkatalog&&) noexcept;

    // ---- Loading --------------------------------------------------------------------
    // Loads the chapter into the tree and builds the end-node list
    // (LadeVeravuvKapitel): true when it was found, expanded, parsed and its
    // root's N, V and S equal chapter, year and language. Moves the progress
    // bar through the steps 1 to 4. A chapter that is not loaded leaves the
    // end-node list as it was.
    bool LadeVeravuvKapitel(Laufzustand& lauf, int32_t kapitel, int32_t jahr, int32_t sprache);

    // The chapters a run will load, as container keys (Sammeldateischluessel),
    // known before the first load: in container mode the first load of one of
    // them walks the container once for all of them, and the later ones read
    // their entry from that walk, rather than each walking the container from
    // its start. Loads of other chapters, and of every chapter in folder mode,
    // read as without it. Vormerken({}) forgets the walk and closes the
    // container.
    void Vormerken(std::vector<std::string> schluessel);

    // The chapter's end nodes, the positions without a following descendant, in
    // tree order (BildeEndknotenliste): an entry that is a title of the next
    // position is replaced by it. Needing more than main positions x 729 + 1
    // entries empties the list; the chapter stays loaded.
    void BildeEndknotenliste();

    // ---- Selections -------------------------------------------------------------------
    // Each answers whether it selected something; a selection clears the
    // cursors below it.
    bool SucheVeravuvHauptposition(int32_t nummer);
    bool SucheVeravuvUnterposition(int32_t nummer);
    bool SucheVeravuvVariable(int32_t nummer);
    bool VeravuvVariableVorhanden(int32_t nummer) { return SucheVeravuvVariable(nummer); }

    // ---- Questions about a position number ------------------------------------------------
    // Whether the six-digit position exists, listed or inside a range whose
    // head exists; leaves the cursors on its main position and on the
    // sub-position that describes it (the head, when found in a range).
    bool SucheVeravuvPosition(int32_t position, bool& gefundenImBereich);
    bool SucheVeravuvPosition(int32_t position) {
        bool imBereich = false;
        return SucheVeravuvPosition(position, imBereich);
    }
    // The range of the selected sub-position: start = W / 1000, end = W mod
    // 1000; false (both 0) without range or selection.
    bool LeseBereich(int32_t& ende, int32_t& start) const;
    // Whether no end node lies above the position within the numbers it covers
    // as a title; a position that is not a title is always an end node.
    bool IstEndknoten(int32_t position) const;
    // Whether the position's branch (the numbers that share its first two
    // digits, its first digit when the second is 9) holds no end node whose
    // last digit is other than 0.
    bool IstReinerTextAst(int32_t position) const;

    // ---- Properties of the selection: false, 0 or empty without one ----------------------
    bool OhneFestenText() const;
    bool SuchtitelVeraenderbar() const;
    int16_t VeravuvEinfuegepunkt() const;
    std::u16string VeravuvAlternativgruppe() const;
    bool VeravuvKapitelTitel(std::u16string& T, std::u16string& Z) const;

    // ---- The chapter last loaded ----------------------------------------------------------
    VeravuvKopf Veravuvkopf;
    std::vector<VeravuvHauptposition> VeravuvKapitelbaum;
    std::vector<int32_t> Endknotenliste;
    int32_t GewaehlteHauptposition = -1;
    int32_t GewaehlteUnterposition = -1;
    int32_t GewaehlteVariable = -1;

private:
    // The compressed chapter from the catalogue location, by the run's mode.
    std::string LeseKapitelrohtext(const Laufzustand& lauf, int32_t kapitel, int32_t jahr, int32_t sprache);
    // The chapter read and expanded (LeseKapiteltext); empty when it is
    // missing or cannot be expanded. The text stays in the ANSI code page, one
    // byte a character: the parse reads it as it is.
    std::string LeseKapiteltext(const Laufzustand& lauf, int32_t kapitel, int32_t jahr, int32_t sprache);

    // The keys of Vormerken, and the walk made for them (none until the first
    // load of one, and when the container could not be opened).
    std::vector<std::string> vorgemerkt_;
    bool verzeichnisVersucht_ = false;
    std::string verzeichnisVeravuvpfad_;
    std::unique_ptr<Sammeldateiverzeichnis> verzeichnis_;

    const VeravuvHauptposition* Hauptposition() const;
    const VeravuvUnterposition* Unterposition() const;
    const VeravuvVariable* Variable() const;
    // Index of the first entry of the end-node list greater than the
    // position, walking the list in its order; -1 when none is.
    int64_t ErsterGroesserer(int64_t position) const;
};

// Moves the progress bar to the value of a loading step: 0 -> 0, 1 -> 45,
// 2 -> 165, 3 -> 185, 4 -> 200, 6 -> 0; other steps do nothing.
void ZeigeVeravuvschritt(Laufzustand& lauf, int32_t schritt);

}  // namespace orvalis
