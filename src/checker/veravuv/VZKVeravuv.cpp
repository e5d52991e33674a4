// Loading a catalogue chapter and building its end-node list.
#include "checker/veravuv/VZKVeravuv.h"

#include <algorithm>
#include <new>

#include "checker/lauf/Fortschritt.h"
#include "checker/lauf/TestDaten.h"
#include "checker/veravuv/VZKEntpackung.h"
#include "checker/veravuv/VZKKapiteldatei.h"
#include "platform/files.h"

namespace orvalis {

Veravuvkatalog::Veravuvkatalog() = default;
Veravuvkatalog::~Veravuvkatalog() = default;
Veravuvkatalog::Veravuvkatalog(Veravuvkatalog&&) noexcept = default;
Veravuvkatalog& Veravuvkatalog::operator=(Veravuvkatalog&&) noexcept = default;

void Veravuvkatalog::Vormerken(std::vector<std::string> schluessel) {
    // New keys drop any earlier walk and close its container, so the next load of a marked chapter
    // walks again for the new keys.
    vorgemerkt_ = std::move(schluessel);
    verzeichnisVersucht_ = false;
    verzeichnisVeravuvpfad_.clear();
    verzeichnis_.reset();
}

std::string Veravuvkatalog::LeseKapitelrohtext(const Laufzustand& lauf, int32_t kapitel, int32_t jahr,
                                               int32_t sprache) {
    switch (lauf.Veravuvmodus) {
        case 1: return LeseKapitelDatei(lauf.Veravuvpfad, kapitel, jahr, sprache);
        case 2: break;
        default: return {};
    }
    const std::string schluessel = Sammeldateischluessel(kapitel, jahr, sprache);
    // A chapter that was not marked gets its own walk from the container's start, which leaves the
    // shared walk untouched.
    if (std::find(vorgemerkt_.begin(), vorgemerkt_.end(), schluessel) == vorgemerkt_.end())
        return LeseKapitelAusSammeldatei(lauf.Veravuvpfad, kapitel, jahr, sprache);
    // The walk is made at most once per path. It is marked as tried before it is attempted, so a
    // container that cannot be opened is not retried for each chapter; only a new Veravuvpfad or a
    // call to Vormerken allows a new try.
    if (!verzeichnisVersucht_ || verzeichnisVeravuvpfad_ != lauf.Veravuvpfad) {
        verzeichnisVersucht_ = true;
        verzeichnisVeravuvpfad_ = lauf.Veravuvpfad;
        verzeichnis_.reset();
        try {
            // With no container, verzeichnis_ stays null and every marked chapter reads as empty.
            if (plat::Files().FileExists(lauf.Veravuvpfad))
                verzeichnis_ = std::make_unique<Sammeldateiverzeichnis>(lauf.Veravuvpfad, vorgemerkt_);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (...) {
            // A container that cannot be opened holds no chapter.
        }
    }
    return verzeichnis_ ? verzeichnis_->Kapitelrohtext(schluessel) : std::string();
}

std::string Veravuvkatalog::LeseKapiteltext(const Laufzustand& lauf, int32_t kapitel, int32_t jahr,
                                            int32_t sprache) {
    // The compressed text goes before the parse begins.
    const std::string Kapitelrohtext = LeseKapitelrohtext(lauf, kapitel, jahr, sprache);
    // An empty raw text skips EntpackeKapitel.
    if (Kapitelrohtext.empty()) return {};
    return EntpackeKapitel(Kapitelrohtext);
}

// Step 5 and any unknown step leave the progress bar where it is.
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

// Step 1 is shown only when a text was read. Step 2 is shown on every path. Steps 3 and 4 frame
// the building of the end-node list, which happens only after a good load.
bool Veravuvkatalog::LadeVeravuvKapitel(Laufzustand& lauf, int32_t kapitel, int32_t jahr, int32_t sprache) {
    bool geladen = false;
    try {
        const std::string text = LeseKapiteltext(lauf, kapitel, jahr, sprache);
        if (!text.empty()) {
            ZeigeVeravuvschritt(lauf, 1);
            // Comparing the root's N, V and S rejects a file or entry whose contents belong to
            // another chapter, year or language.
            geladen = LeseKapitelXml(text, Veravuvkopf, VeravuvKapitelbaum) && Veravuvkopf.N == kapitel &&
                      Veravuvkopf.V == jahr && Veravuvkopf.S == sprache;
        }
    } catch (const std::bad_alloc&) {
        throw;  // running out of memory ends the run; it is no missing chapter
    } catch (...) {
        // Any other failure counts as not loaded, so the end-node list from the previous chapter
        // stays.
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

// For 2 main positions the limit is 1459 entries. The check comes before each append, so the list
// never goes past the limit.
void Veravuvkatalog::BildeEndknotenliste() {
    // The room the list may take; it grows as needed up to there rather than
    // being reserved for the worst case.
    const int64_t platz = static_cast<int64_t>(VeravuvKapitelbaum.size()) * 729 + 1;
    std::vector<int32_t> liste;
    try {
        for (const VeravuvHauptposition& h : VeravuvKapitelbaum) {
            for (const VeravuvUnterposition& u : h.Unterpositionen) {
                // The position number: main position 123 with sub-position 450 gives 123450.
                const int64_t d = static_cast<int64_t>(h.N) * 1000 + u.N;
                bool anhaengen = true;
                if (!liste.empty()) {
                    const int64_t f = liste.back();
                    // The loop walks up the powers of ten while g is at most f. Powers at which d
                    // ends in zeros are skipped. At the first power where d has a nonzero
                    // remainder, f must end in zeros there and share d's leading digits for f to
                    // be replaced. Example: f = 123000, d = 123400: at g = 1000, 400 ≠ 0, f % 1000
                    // = 0 and 123 = 123, so f is replaced. For f = 123410 and d = 123420, f % 100
                    // ≠ 0, so d is appended.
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
                    // The building list is dropped and the stored list is emptied; the chapter
                    // tree itself stays loaded.
                    Endknotenliste.clear();
                    return;
                }
                liste.push_back(static_cast<int32_t>(d));
            }
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // Any failure other than running out of memory leaves an empty list.
        Endknotenliste.clear();
        return;
    }
    liste.shrink_to_fit();
    Endknotenliste = std::move(liste);
}

}  // namespace orvalis
