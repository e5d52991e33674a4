/*
 * The lists keep sets beside them, filled only through these methods, so lookups need not walk the
 * tree.
 */
#include "checker/Inhaltslisten.h"

namespace orvalis {

void Kapitelverzeichnis::TeilmengeHinzufuegen(int32_t kapitelIndex, int32_t positionIndex,
                                              TeilmengeEintrag teilmenge) {
    // at throws for an index out of range, and a negative one becomes huge, so nothing is
    // recorded.
    PositionEintrag& position = at(static_cast<size_t>(kapitelIndex)).Positionen.at(static_cast<size_t>(positionIndex));
    // An empty run number is never recorded, so it is never reported present.
    if (!teilmenge.Laufnummer.empty()) laufnummern_.insert(teilmenge.Laufnummer);
    position.Teilmengen.push_back(std::move(teilmenge));
}

bool Kapitelverzeichnis::LaufnummerVorhanden(const std::u16string& laufnummer) const {
    return laufnummern_.count(laufnummer) > 0;
}

void Konditionsverzeichnis::push_back(KonditionEintrag kondition) {
    stufen_.insert(kondition.Stufe);
    Liste::push_back(std::move(kondition));
}

}  // namespace orvalis
