// An exchange file built from records: a header and an end record that give
// no finding, the records between them put in the order of the technical
// test's sort key, and the end record's record count filled in. So a fixture
// passes the technical test and hits only the finding it aims at. Small makers
// add the records of chapters, positions, variable lines, position data,
// partial quantities and structure assignments.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/sia451_record.h"

namespace sia451 {

class Austauschdatei {
public:
    // A header and end record that give no finding, for the format version
    // (0, or 11 to 99) and the file language (1, 2, 3).
    explicit Austauschdatei(int32_t formatversion = 11, int32_t sprache = 1);

    Record kopf;     // the A record
    Record schluss;  // the Z record; its record count is filled in by Text()
    std::vector<Record> records;

    // Adds a record and answers it, for setting its fields.
    Record& Neu(char buchstabe, char subtyp);
    Record& Neu(const Record& record);

    // Sort the records between A and Z by the technical test's key (true by
    // default); false keeps the order in which they were added.
    bool sortieren = true;
    // Fill in the record count of the end record (true by default).
    bool anzahlEintragen = true;

    int32_t Formatversion() const { return formatversion_; }

    // The records in the order they will be written: A, the others, Z.
    std::vector<std::string> Zeilen() const;
    // The whole file, each record ended by the line end.
    std::string Text(const std::string& zeilenende = "\r\n") const;
    // The 0-based line of the first written record that the predicate picks
    // (after sorting), or -1.
    template <class P>
    int32_t ZeileVon(P passt) const {
        const std::vector<std::string> z = Zeilen();
        for (size_t i = 0; i < z.size(); ++i)
            if (passt(z[i])) return static_cast<int32_t>(i);
        return -1;
    }

private:
    int32_t formatversion_;
};

// The 0-based line of the first record of the letter and subtype that holds
// the text at the column (from 1), or -1.
int32_t Zeile(const Austauschdatei& d, char buchstabe, char subtyp, int32_t spalte, const std::string& text);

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

}  // namespace sia451
