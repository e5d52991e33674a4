// What the tests of the technical test share: a finding as they compare it,
// the smallest sample file, and a fixture that runs the technical test on
// bytes, or the record checks on single records, under a fixed clock.
#pragma once
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "checker/basis/OS_API.h"
#include "checker/technisch/TestTechnisch.h"
#include "checker/technisch/TestTechnisch_Record.h"
#include "checker/orvalis_test.h"
#include "platform/unicode.h"
#include "support/fixed_clock.h"

namespace techtest {

using namespace orvalis;

struct Befund {
    int32_t nummer, zeile, spalte;
    bool operator==(const Befund& o) const { return nummer == o.nummer && zeile == o.zeile && spalte == o.spalte; }
};
inline std::ostream& operator<<(std::ostream& os, const Befund& b) {
    return os << "{" << b.nummer << ", line " << b.zeile << ", col " << b.spalte << "}";
}

inline std::vector<std::string> Minimal(long long anzahl = 2) { return sia451::SampleRecords(anzahl); }

class TechTest : public orvalis_test::Lauf {
protected:
    void SetUp() override {
        Lauf::SetUp();
        uhr.now = {2026, 12, 14, 10, 30, 0};
        plat::SetClock(&uhr);
    }
    std::vector<Befund> Befunde() const {
        std::vector<Befund> v;
        for (const FehlerEintrag& e : lauf.Fehlereintraege) v.push_back({e.Nummer, e.Zeile, e.Spalte});
        return v;
    }
    // A fresh run on the bytes: run state and error list from their start.
    bool Teste(const std::string& bytes) {
        lauf.Zuruecksetzen();
        const std::string pfad = tmp / "datei.01s";
        orvalis_test::WriteBytes(pfad, bytes);
        lauf.Austauschdateipfad = pfad;
        return TechnischerTest(lauf);
    }
    bool Teste(const std::vector<std::string>& records, const char* ende = "\r\n") {
        return Teste(sia451::JoinRecords(records, ende));
    }
    // Checks one record by itself, as the technical test does.
    std::vector<Befund> PruefeEinzeln(const std::string& bytes, bool utf8 = false, int32_t fv = 11) {
        lauf.Zuruecksetzen();
        lauf.Formatversion = fv;
        lauf.Utf8Datei = utf8;
        pruefung = std::make_unique<Recordpruefung>(lauf);
        lauf.AktuellerRecord = utf8 ? plat::Utf8ToUtf16(bytes) : ZeileAusBytes(bytes);
        lauf.AktuelleZeile = 7;
        pruefung->PruefeRecord();
        return Befunde();
    }
    // Checks records where they stand in a list of the file's bytes, as the
    // technical test does, each on the line of its index after the first line.
    std::vector<Befund> PruefeInDerListe(const std::vector<std::string>& records, int32_t fv = 11, int32_t erste = 0) {
        lauf.Zuruecksetzen();
        lauf.Formatversion = fv;
        std::string bytes;
        std::vector<std::pair<size_t, size_t>> lage;
        for (const std::string& r : records) {
            lage.emplace_back(bytes.size(), r.size());
            bytes += r + "\r\n";
        }
        Recordliste liste;
        liste.NimmBytes(bytes, lage.size());
        for (const auto& l : lage) liste.NimmByterecord(l.first, l.second);
        pruefung = std::make_unique<Recordpruefung>(lauf);
        for (size_t k = 0; k < liste.size(); ++k) {
            lauf.AktuelleZeile = erste + static_cast<int32_t>(k);
            pruefung->PruefeRecord(liste.Sicht(k));
        }
        return Befunde();
    }
    testutil::FixedClock uhr;
    std::unique_ptr<Recordpruefung> pruefung;  // that of the last PruefeEinzeln
};

}  // namespace techtest
