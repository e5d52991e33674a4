// Builder additions for the G and C records: small makers of chapters,
// positions, variable lines, position data, partial quantities and
// conditions, and the chapters and conditions of the realistic exchange file.
#pragma once
#include <cstdint>
#include <string>

#include "support/sia451_builder.h"

namespace sia451 {

// The body with its check digit appended (weights 3 and 1 from the right, as
// in GS1 numbers): "000001" gives "0000017".
std::string MitPruefziffer(const std::string& rumpf);

// G1: chapter, two-digit year, title.
Record& Kapitel(Austauschdatei& d, int32_t kapitel, int32_t jahr, const std::string& titel);
// G2: chapter, position, title.
Record& Position(Austauschdatei& d, int32_t kapitel, int32_t position, const std::string& titel);
// G3: one line of a variable; the insertion column (0 none) and the
// alternative code (blank none) go in only when given.
Record& Variablenzeile(Austauschdatei& d, int32_t kapitel, int32_t position, int32_t variable, int32_t zeile,
                       const std::string& text, int32_t einfuegespalte = 0, const std::string& alternative = "");
// G5: quantity unit, price sign (blank none) and price in hundredths (< 0: none).
Record& Positionsdaten(Austauschdatei& d, int32_t kapitel, int32_t position, const std::string& einheit,
                       const std::string& preiszeichen = "", int64_t preis = -1);
// G6 with the quantity kind; codes, quantity and the rest are set on the
// answered record by field.
Record& Teilmenge(Austauschdatei& d, int32_t kapitel, int32_t position, const std::string& art);
// G4 on a title position; codes set on the answered record by field.
Record& Gliederungszuordnung(Austauschdatei& d, int32_t kapitel, int32_t position, int32_t reihenfolge);

// The chapters, positions (with variables, structure assignments, position
// data and partial quantities) and conditions of a realistic bill of
// quantities, added to a file made by RealistischeDatei, whose structures and
// cost accounts they use. Gives no content finding.
void ErgaenzeKapitelUndKonditionen(Austauschdatei& d);
// RealistischeDatei with the chapters and conditions above.
Austauschdatei RealistischeGesamtdatei(int32_t formatversion = 0);

}  // namespace sia451
