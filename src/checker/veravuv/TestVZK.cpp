/*
 * Runs the stage that compares the file's chapters with the catalogue: the free functions build a
 * Vergleich, which walks the run's chapter list, loads each non-reserve chapter and descends into
 * its positions and variables, reporting each finding by number through MeldeFehler. Before the
 * walk the keys of every non-reserve chapter are handed to the catalogue with Vormerken, and an
 * empty list is handed over again when the stage leaves, by return or by exception. The findings
 * 6901 and 6902 are only gathered as flags during the walk and reported once at its end.
 */
#include "checker/veravuv/TestVZK.h"

#include "checker/basis/TestFunktionen.h"
#include "checker/lauf/Fortschritt.h"
#include "checker/lauf/TestDaten.h"
#include "checker/veravuv/VZKKapiteldatei.h"
#include "checker/veravuv/VZKVeravuv.h"

namespace orvalis {
namespace {

// The progress value a loaded chapter has reached (VeravuvschrittBasis).
constexpr int32_t kVeravuvschrittBasis = 200;

// An empty line counts as blank too, and only the blank character counts, not tabs.
bool IstLeer(const std::u16string& zeile) { return zeile.find_first_not_of(u' ') == std::u16string::npos; }

// One run of the stage: the run, the catalogue and the two flags whose
// numbers are handed over at the end.
class Vergleich {
public:
    Vergleich(Laufzustand& lauf, Veravuvkatalog& katalog) : lauf_(lauf), katalog_(katalog) {}

    void TesteVeravuv() {
        // Reset at each call, so flags from an earlier run on the same object are not reported
        // again.
        flag6901_ = flag6902_ = false;
        lauf_.AktuelleZeile = -1;
        // The chapters to load are known now: a container is walked once for
        // all of them, and closed when the stage ends, however it ends.
        std::vector<std::string> schluessel;
        for (const KapitelEintrag& kapitel : lauf_.Kapitelliste)
            if (!IstReserveKapitel(kapitel.Nummer))
                schluessel.push_back(Sammeldateischluessel(kapitel.Nummer, kapitel.Jahr, lauf_.Dateisprache));
        // Its destructor ends the reservation on every way out, an early return on Abbruch or an
        // exception included; it is built before Vormerken so that it covers the whole walk.
        struct Vormerkung {
            Veravuvkatalog& katalog;
            ~Vormerkung() { katalog.Vormerken({}); }
        } vormerkung{katalog_};
        katalog_.Vormerken(std::move(schluessel));
        for (const KapitelEintrag& kapitel : lauf_.Kapitelliste) {
            // Reset per chapter, so a 6101 for an unloadable chapter does not carry the last
            // position of the chapter before.
            lauf_.AktuellePosition = 0;
            lauf_.AktuellesKapitel = kapitel.Nummer;
            if (!IstReserveKapitel(kapitel.Nummer)) {
                // For 12 positions the value passed is 212, the value ZeigeVeravuvposition reaches
                // at the last index 11.
                ZeigeFortschrittText(lauf_,
                                     lauf_.Dialog.Uebersetze("Testet VZK-Kapitel") + ": " +
                                         std::to_string(kapitel.Nummer),
                                     kVeravuvschrittBasis + static_cast<int32_t>(kapitel.Positionen.size()));
                ZeigeVeravuvschritt(lauf_, 0);
                if (katalog_.LadeVeravuvKapitel(lauf_, kapitel.Nummer, kapitel.Jahr, lauf_.Dateisprache))
                    TesteVeravuvKapitel(kapitel);
                else
                    MeldeFehler(lauf_, 6101);
            }
            // Read after every chapter, reserve ones too; a cancel skips 6901, 6902 and step 6.
            if (lauf_.Abbruch) return;
        }
        lauf_.AktuellesKapitel = 0;
        lauf_.AktuellePosition = 0;
        if (flag6901_) MeldeFehler(lauf_, 6901);
        if (flag6902_) MeldeFehler(lauf_, 6902);
        ZeigeVeravuvschritt(lauf_, 6);
    }

private:
    void TesteVeravuvKapitel(const KapitelEintrag& kapitel) {
        std::u16string T, Z;
        katalog_.VeravuvKapitelTitel(T, Z);
        // A mismatch of either title line gives one 6102, and the positions are still compared.
        if (Z != kapitel.Titel2 || T != kapitel.Titel) MeldeFehler(lauf_, 6102);
        for (size_t j = 0; j < kapitel.Positionen.size(); ++j) {
            const PositionEintrag& position = kapitel.Positionen[j];
            lauf_.AktuellePosition = position.Nummer;
            // Set by SucheVeravuvPosition; it stays false for reserve positions and for positions
            // not found.
            bool imBereich = false;
            if (IstReservePosition(position.Nummer))
                TesteReserveposition(kapitel, position.Nummer);
            else if (katalog_.SucheVeravuvPosition(position.Nummer, imBereich))
                TesteVeravuvPosition(position, imBereich);
            else
                MeldeFehler(lauf_, 6201);
            // Advanced for every position, reserve and unfound ones included.
            ZeigeVeravuvposition(static_cast<int32_t>(j));
        }
    }

    void TesteVeravuvPosition(const PositionEintrag& position, bool imBereich) {
        if (position.Variablen.empty() && katalog_.OhneFestenText()) MeldeFehler(lauf_, 6202);
        // The test of flag6901_ only saves the catalogue query once the flag is already set.
        if (!position.Titel.empty() && !flag6901_ && !imBereich && !katalog_.SuchtitelVeraenderbar())
            flag6901_ = true;
        // The catalogue's alternative group of each variable so far; empty for
        // one that is not in the catalogue or has no group.
        std::vector<std::u16string> gruppen(position.Variablen.size());
        for (size_t k = 0; k < position.Variablen.size(); ++k) {
            const VariableEintrag& variable = position.Variablen[k];
            if (!katalog_.VeravuvVariableVorhanden(variable.Nummer)) {
                MeldeFehler(lauf_, 6301);
                // Its group stays empty, so a missing variable is never a duplicate of a later
                // one.
                continue;
            }
            TesteVeravuvVariable(variable);
            gruppen[k] = katalog_.VeravuvAlternativgruppe();
            if (gruppen[k].empty()) continue;
            // Each earlier variable of the same group raises one 6305: for the groups a, b, a, a
            // the third variable gives one finding and the fourth gives two.
            for (size_t frueher = 0; frueher < k; ++frueher)
                if (gruppen[frueher] == gruppen[k]) MeldeFehler(lauf_, 6305);
        }
        if (!position.Gliederungszuordnungen().empty() && !katalog_.IstEndknoten(position.Nummer))
            MeldeFehler(lauf_, 6401);
        // 12345 with a unit sets the flag, 12340 with a unit does not.
        if (position.Nummer % 10 != 0 && !position.Mengeneinheit().empty()) flag6902_ = true;
    }

    void TesteVeravuvVariable(const VariableEintrag& variable) {
        const int32_t E = katalog_.VeravuvEinfuegepunkt();
        // Without an insertion point every text line must be blank; only the first non-blank line
        // is reported.
        if (E == 0) {
            for (const std::u16string& zeile : variable.Textzeilen) {
                if (!IstLeer(zeile)) {
                    MeldeFehler(lauf_, 6302);
                    break;
                }
            }
        } else {
            const int32_t h = (E - 1) / 30 + 1;  // the catalogue's insertion line
            const int32_t c = (E - 1) % 30 + 1;  // and column
            // Lines are paired by index with their numbers; the lines beyond the shorter list are
            // not checked.
            for (size_t i = 0; i < variable.Textzeilen.size() && i < variable.Zeilennummern.size(); ++i) {
                const std::u16string& zeile = variable.Textzeilen[i];
                const int32_t g = variable.Zeilennummern[i];
                // Each offending line gives its own 6303, so one variable can report several.
                if (g < h && !IstLeer(zeile)) MeldeFehler(lauf_, 6303);
                // substr stops at the end of the line, so a short line is checked whole.
                if (g == h && c > 1 && !IstLeer(zeile.substr(0, static_cast<size_t>(c - 1))))
                    MeldeFehler(lauf_, 6303);
            }
        }
        if (variable.Einfuegespalte > 0) {
            const int64_t p = static_cast<int64_t>(variable.Einfuegezeile - 1) * 30 + variable.Einfuegespalte;
            if (E == 0 || p < E) MeldeFehler(lauf_, 6304);
        }
        if (!variable.Alternativcode.empty() && katalog_.VeravuvAlternativgruppe().empty())
            MeldeFehler(lauf_, 6306);
    }

    void TesteReserveposition(const KapitelEintrag& kapitel, int32_t nummer) {
        if (nummer % 10 != 0 && katalog_.IstReinerTextAst(nummer)) MeldeFehler(lauf_, 6221);
        // Its parent title: the last three digits set to 0 when they are not
        // all 0, else the last four, else the last five.
        int32_t t = nummer - nummer % 1000;
        // 12345678 gives 12345000, 12345000 gives 12340000, and 12340000 gives 12300000.
        if (nummer % 1000 == 0) t = nummer % 10000 != 0 ? nummer - nummer % 10000 : nummer - nummer % 100000;
        // A parent that the file itself lists needs no check against the catalogue.
        if (kapitel.Positionen.Suche(t) >= 0) return;
        // The catalogue is searched even so, but a parent of 0 (from 5000, say) is never reported.
        if (!katalog_.SucheVeravuvPosition(t) && t != 0) MeldeFehler(lauf_, 6211);
    }

    // The bar at 201 + the index of the position.
    void ZeigeVeravuvposition(int32_t index) { ZeigeFortschritt(lauf_, kVeravuvschrittBasis + 1 + index); }

    // References: a Vergleich must not outlive the run or the catalogue it is given.
    Laufzustand& lauf_;
    Veravuvkatalog& katalog_;
    bool flag6901_ = false;
    bool flag6902_ = false;
};

}  // namespace

// The temporary Vergleich lives only for this call.
void TesteVeravuv(Laufzustand& lauf, Veravuvkatalog& katalog) { Vergleich(lauf, katalog).TesteVeravuv(); }

void TesteVeravuv(Laufzustand& lauf) {
    Veravuvkatalog katalog;
    TesteVeravuv(lauf, katalog);
}

}  // namespace orvalis
