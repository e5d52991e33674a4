// What the checker's tests share: a fixture that starts every case from an
// empty run with a scripted interface, a progress window that records what the
// run does with it, the golden-file comparison, and the whole check of a built
// exchange file in this process with its findings.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "checker/fenster/Fenster.h"
#include "checker/lauf/TestDaten.h"
#include "platform/progenv.h"
#include "platform/ui.h"
#include "support/sia451_realistic.h"
#include "support/sia451_samples.h"
#include "support/test_files.h"
#include "support/scripted_ui.h"
#include "support/fixed_clock.h"

namespace orvalis_test {

namespace fs = std::filesystem;
using testutil::ReadBytes;
using testutil::TempFolder;
using testutil::WriteBytes;

// The quicksort as its steps are written, one call per part: what the sort
// must reproduce, equal keys included.
template <class K, class I>
void SchlichterQuicksort(std::vector<K>& keys, int32_t low, int32_t high, std::vector<I>& items) {
    if (!(low < high)) return;
    const K pivot = keys[static_cast<size_t>((low + high) / 2)];
    int32_t i = low, j = high;
    for (;;) {
        while (keys[static_cast<size_t>(i)] < pivot) ++i;
        while (pivot < keys[static_cast<size_t>(j)]) --j;
        if (i > j) break;
        if (i < j) {
            std::swap(keys[static_cast<size_t>(i)], keys[static_cast<size_t>(j)]);
            std::swap(items[static_cast<size_t>(i)], items[static_cast<size_t>(j)]);
        }
        ++i;
        --j;
        if (i > j) break;
    }
    if (low < j) SchlichterQuicksort(keys, low, j, items);
    if (i < high) SchlichterQuicksort(keys, i, high, items);
}

// The folder of the golden files below tests/golden/checker ("" for that folder itself).
fs::path GoldenOrdner(const std::string& unterordner = "");

// Compares bytes with a golden file; ORVALIS_GOLDEN_SCHREIBEN=1 writes the file
// instead (to be looked through before it is kept).
void VergleicheMitGolden(const fs::path& pfad, const std::string& ist);

// Every case starts from an empty run with a scripted interface; the
// deployment texts are looked for in the case's temporary folder.
class Lauf : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::shared_ptr<testutil::ScriptedUi> ui;
    TempFolder tmp{"orvalis"};
    orvalis::Laufzustand lauf;
};

// A progress window that records what the run does with it.
class SkriptFenster : public orvalis::Fortschrittsanzeige {
public:
    struct Protokoll {
        std::vector<std::string> aufrufe;  // "Laden", "Zeigen", "Schliessen", "Text:<feld>:<text>", "Balken:<w>", "Balken:aus"
        int32_t spurbreite = 1006;
    };
    explicit SkriptFenster(std::shared_ptr<Protokoll> p) : p_(std::move(p)) {}
    void Laden() override { p_->aufrufe.push_back("Laden"); }
    void Zeigen() override { p_->aufrufe.push_back("Zeigen"); }
    void Schliessen() override { p_->aufrufe.push_back("Schliessen"); }
    void SetzeText(orvalis::Anzeigefeld feld, const std::string& text) override;
    int32_t Balkenspurbreite() const override { return p_->spurbreite; }
    void SetzeBalken(bool sichtbar, int32_t breite) override {
        p_->aufrufe.push_back(sichtbar ? "Balken:" + std::to_string(breite) : std::string("Balken:aus"));
    }
    void BalkenNeuZeichnen() override {}

private:
    std::shared_ptr<Protokoll> p_;
};

// One finding of the error list, as the tests compare it.
struct Befund {
    int32_t nummer = 0;
    int32_t zeile = 0;   // 0-based line, -1 none
    int32_t spalte = 0;  // 0 none
    int32_t kapitel = 0;
    int32_t position = 0;
    bool operator==(const Befund& o) const {
        return nummer == o.nummer && zeile == o.zeile && spalte == o.spalte && kapitel == o.kapitel &&
               position == o.position;
    }
};
std::ostream& operator<<(std::ostream& aus, const Befund& b);

// The findings of the error list as they stand.
std::vector<Befund> Befunde(const orvalis::Laufzustand& lauf);
// Only the numbers, in order.
std::vector<int32_t> Nummern(const std::vector<Befund>& befunde);

// The whole check of a file up to the content test, in this process: writes
// the file as pfad, starts a silent run in German with the file (the run state
// back to its start first), runs the technical test and, when it passes, the
// content test. Answers the findings in the order reported and sets
// technischOk when the pointer is given.
std::vector<Befund> Pruefe(orvalis::Laufzustand& lauf, const sia451::ExchangeFile& datei, const std::string& pfad,
                           bool* technischOk = nullptr);

// The record as the checker holds it after the technical test (one character
// per byte; ASCII records read the same in every code page).
std::u16string AlsRecord(const sia451::Record& r);

// The names in a folder, sorted.
std::vector<std::string> Namen(const std::string& ordner);

}  // namespace orvalis_test

// The cases of the content test: a built exchange file through the technical
// and the content test in this process.
namespace content_test {

using orvalis_test::Befund;
using sia451::ExchangeFile;
using sia451::Record;
using sia451::LineOfRecord;

class Inhalt : public orvalis_test::Lauf {
protected:
    // The findings of the whole check of the file; the technical test must pass.
    std::vector<Befund> Pruefe(const ExchangeFile& d);
    std::vector<int32_t> Nummern(const ExchangeFile& d) { return orvalis_test::Nummern(Pruefe(d)); }
    std::vector<Befund> Befunde() const { return orvalis_test::Befunde(lauf); }
    // A finding without column on a line.
    static Befund B(int32_t nummer, int32_t zeile, int32_t spalte = 0) { return Befund{nummer, zeile, spalte, 0, 0}; }
};

// The whole check and the error file of its findings, under a fixed clock,
// compared with the golden files in tests/golden/checker/content.
class Fehlerdatei : public Inhalt {
protected:
    void SetUp() override;
    // The whole check and the error file; its bytes.
    std::string Fehlerdatei_(const ExchangeFile& d);
    void VergleicheGolden(const std::string& name, const ExchangeFile& d);
    testutil::FixedClock uhr;
};

}  // namespace content_test
