// Loading a catalogue chapter and building its end-node list.
#include "checker/VZKVeravuv.h"

#include "checker/Fortschritt.h"
#include "checker/Laufzustand.h"
#include "checker/VZKEntpackung.h"
#include "checker/VZKKapiteldatei.h"

namespace orvalis {
namespace {

// The compressed chapter from the catalogue location, by the run's mode.
std::string LeseKapitelrohtext(const Laufzustand& lauf, int32_t kapitel, int32_t jahr, int32_t sprache) {
    switch (lauf.Veravuvmodus) {
        case 1: return LeseKapitelDatei(lauf.Veravuvpfad, kapitel, jahr, sprache);
        case 2: return LeseKapitelAusSammeldatei(lauf.Veravuvpfad, kapitel, jahr, sprache);
        default: return {};
    }
}

// Reads and expands the chapter (LeseKapiteltext); empty when it is missing
// or cannot be expanded. The text stays in the ANSI code page, one byte a
// character: the parse reads it as it is.
std::string LeseKapiteltext(const Laufzustand& lauf, int32_t kapitel, int32_t jahr, int32_t sprache) {
    std::string Kapitelrohtext = LeseKapitelrohtext(lauf, kapitel, jahr, sprache);
    if (Kapitelrohtext.empty()) return {};
    return EntpackeKapitel(Kapitelrohtext);
}

}  // namespace

void ZeigeVeravuvschritt(Laufzustand& lauf, int32_t schritt) {
    switch (schritt) {
        case 0: ZeigeFortschritt(lauf, 0); break;
        case 1: ZeigeFortschritt(lauf, 45); break;
        case 2: ZeigeFortschritt(lauf, 165); break;
        case 3: ZeigeFortschritt(lauf, 185); break;
        case 4: ZeigeFortschritt(lauf, 200); break;
        case 6: ZeigeFortschritt(lauf, 0); break;
        default: break;
    }
}

bool Veravuvkatalog::LadeVeravuvKapitel(Laufzustand& lauf, int32_t kapitel, int32_t jahr, int32_t sprache) {
    bool geladen = false;
    try {
        const std::string text = LeseKapiteltext(lauf, kapitel, jahr, sprache);
        if (!text.empty()) {
            ZeigeVeravuvschritt(lauf, 1);
            geladen = LeseKapitelXml(text, Veravuvkopf, VeravuvKapitelbaum) && Veravuvkopf.N == kapitel &&
                      Veravuvkopf.V == jahr && Veravuvkopf.S == sprache;
        }
    } catch (...) {
        geladen = false;
    }
    ZeigeVeravuvschritt(lauf, 2);
    if (geladen) {
        ZeigeVeravuvschritt(lauf, 3);
        BildeEndknotenliste();
        ZeigeVeravuvschritt(lauf, 4);
    }
    return geladen;
}

void Veravuvkatalog::BildeEndknotenliste() {
    // The room the list may take; it grows as needed up to there rather than
    // being reserved for the worst case.
    const int64_t platz = static_cast<int64_t>(VeravuvKapitelbaum.size()) * 729 + 1;
    std::vector<int32_t> liste;
    try {
        for (const VeravuvHauptposition& h : VeravuvKapitelbaum) {
            for (const VeravuvUnterposition& u : h.Unterpositionen) {
                const int64_t d = static_cast<int64_t>(h.N) * 1000 + u.N;
                bool anhaengen = true;
                if (!liste.empty()) {
                    const int64_t f = liste.back();
                    for (int64_t g = 10; f / g != 0; g *= 10) {
                        if (d % g == 0) continue;
                        if (f % g != 0) break;  // append
                        if (f / g == d / g) {   // f is a title of d
                            liste.back() = static_cast<int32_t>(d);
                            anhaengen = false;
                            break;
                        }
                    }
                }
                if (!anhaengen) continue;
                if (static_cast<int64_t>(liste.size()) + 1 > platz) {
                    Endknotenliste.clear();
                    return;
                }
                liste.push_back(static_cast<int32_t>(d));
            }
        }
    } catch (...) {
        Endknotenliste.clear();
        return;
    }
    liste.shrink_to_fit();
    Endknotenliste = std::move(liste);
}

}  // namespace orvalis
