/*
 * Adds entries to the content lists and keeps, next to each list, the sets used to answer its
 * questions by lookup. Chapters note their numbers and number prefixes as text, and partial
 * quantities note their running numbers. Cost accounts are grouped by where their "*" wildcards
 * fall, so one hash lookup per group replaces a comparison with each account. Conditions note
 * their levels.
 */
#include "checker/lauf/Inhaltslisten.h"

namespace orvalis {

void Kapitelverzeichnis::TeilmengeHinzufuegen(int32_t kapitelIndex, int32_t positionIndex,
                                              TeilmengeEintrag teilmenge) {
    // Both at() calls throw out_of_range for a bad chapter or position index, before anything is
    // noted or added.
    PositionEintrag& position = at(static_cast<size_t>(kapitelIndex)).Positionen.at(static_cast<size_t>(positionIndex));
    // An empty running number is not put in the set.
    if (!teilmenge.Laufnummer.empty()) laufnummern_.insert(teilmenge.Laufnummer);
    // Daten() creates the position's extra block on its first partial quantity.
    position.Daten().Teilmengen.push_back(std::move(teilmenge));
}

bool Kapitelverzeichnis::LaufnummerVorhanden(const std::u16string& laufnummer) const {
    return laufnummern_.count(laufnummer) > 0;
}

void Kapitelverzeichnis::push_back(KapitelEintrag kapitel) {
    // std::to_string yields only ASCII, so copying its chars into a u16string is exact. For
    // example, chapter 123 puts "123" in nummern_, and "1", "12" and "123" in anfaenge_.
    const std::string z = std::to_string(kapitel.Nummer);
    const std::u16string text(z.begin(), z.end());
    nummern_.insert(text);
    for (size_t n = 1; n <= text.size(); ++n) anfaenge_.insert(text.substr(0, n));
    Liste::push_back(std::move(kapitel));
}

void Kostenkontoverzeichnis::Stuecke(const std::u16string& ogl, const std::u16string& psl,
                                     const std::u16string& kag, const std::u16string& ekg,
                                     const std::u16string& gruppe, const std::u16string& variante,
                                     std::u16string (&stuecke)[4]) {
    // A code longer than the width is kept whole, not cut, so the piece then grows past its
    // nominal length.
    auto fuelle = [](std::u16string& ziel, const std::u16string& code, size_t breite) {
        ziel += code;
        if (code.size() < breite) ziel.append(breite - code.size(), u' ');
    };
    for (std::u16string& s : stuecke) s.clear();
    // Example: ogl "AB" and psl "C*" give stuecke[0] = "AB    C*    ", which is 12 characters.
    fuelle(stuecke[0], ogl, 6);
    fuelle(stuecke[0], psl, 6);
    fuelle(stuecke[1], kag, 5);
    fuelle(stuecke[2], ekg, 6);
    fuelle(stuecke[3], gruppe, 3);
    fuelle(stuecke[3], variante, 3);
}

bool Kostenkontoverzeichnis::Schluessel(const std::u16string (&stuecke)[4], const Form& form,
                                        std::u16string& schluessel) {
    schluessel.clear();
    for (int k = 0; k < 4; ++k) {
        const std::u16string& s = stuecke[k];
        // Only the first n characters of a piece enter the key. An account piece "AB    C*    "
        // has its "*" at 7, so a query matches it on "AB    C" and may have anything after that.
        const size_t n = form.laenge[k] < 0 ? s.size() : static_cast<size_t>(form.laenge[k]);
        if (s.size() < n) return false;
        // The length first, so that the pieces cannot run into each other.
        schluessel += static_cast<char16_t>(n);
        schluessel.append(s, 0, n);
    }
    return true;
}

void Kostenkontoverzeichnis::push_back(KostenkontoEintrag konto) {
    std::u16string stuecke[4];
    Stuecke(konto.OGL, konto.PSL, konto.KAG, konto.EKG, konto.Variantengruppe, konto.Variante, stuecke);
    Form form{};
    for (int k = 0; k < 4; ++k) {
        const size_t stern = stuecke[k].find(u'*');
        form.laenge[k] = stern == std::u16string::npos ? -1 : static_cast<int32_t>(stern);
    }
    auto it = std::find_if(gruppen_.begin(), gruppen_.end(), [&](const Gruppe& g) { return g.form == form; });
    // One group per distinct form, so Deckt tries each form once, however many accounts share it.
    if (it == gruppen_.end()) it = gruppen_.insert(gruppen_.end(), Gruppe{form, {}});
    std::u16string schluessel;
    // The result is not checked: each length in an account's own form is either the whole piece or
    // the index of a "*" inside it, so its own pieces are always long enough.
    Schluessel(stuecke, form, schluessel);
    it->schluessel.insert(std::move(schluessel));
    konten_.push_back(std::move(konto));
}

bool Kostenkontoverzeichnis::Deckt(const std::u16string& ogl, const std::u16string& psl, const std::u16string& kag,
                                   const std::u16string& ekg, const std::u16string& variantengruppe,
                                   const std::u16string& variante) const {
    std::u16string stuecke[4];
    Stuecke(ogl, psl, kag, ekg, variantengruppe, variante, stuecke);
    std::u16string schluessel;
    for (const Gruppe& g : gruppen_)
        if (Schluessel(stuecke, g.form, schluessel) && g.schluessel.count(schluessel) > 0) return true;
    return false;
}

void Konditionsverzeichnis::push_back(KonditionEintrag kondition) {
    // Duplicate levels collapse in the set, while every condition entry is still appended to the
    // list.
    stufen_.insert(kondition.Stufe);
    Liste::push_back(std::move(kondition));
}

}  // namespace orvalis
