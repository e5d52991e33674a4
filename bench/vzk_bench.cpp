// Benchmark of the catalogue comparison: a run of the ORVALIS program on a
// generated exchange file against its generated catalogue (a folder of
// chapter files and a container), measured against the same run with an empty
// catalogue folder, where no chapter is found; a file of 504 chapters against
// a 16 MB container of small entries, its own chapters behind them, measured
// the same way; and runs with a hostile chapter (a 300 MB sparse file, an
// expansion bomb, 100,000 nested elements, a tree bomb of 16 million
// elements) measured against the run with the good chapter, with the most
// memory each held.
//
//   vzk_bench [--orvalis PATH] [--ordner DIR] [--wiederholungen N]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench_hilfen.h"
#include "platform/progenv.h"
#include "support/sia451_realistic.h"
#include "support/vzk_samples.h"

namespace {

namespace fs = std::filesystem;
using Uhr = std::chrono::steady_clock;

bool SchreibeDatei(const std::string& pfad, const std::string& inhalt) {
    std::ofstream f(pfad, std::ios::binary | std::ios::trunc);
    f << inhalt;
    return static_cast<bool>(f);
}

// The file DIR/lv.01s, the chapter files in DIR/katalog and the container DIR/katalog.dat.
bool SchreibeBeispiel(const std::string& ordner, const vzk::Sample& b) {
    return vzk::Write(b, ordner + "/lv.01s", ordner + "/katalog", ordner + "/katalog.dat");
}

// No 9 among the last two digits: main positions whose positions are no
// reserve positions.
bool OhneReserve(int32_t n) { return n / 10 % 10 != 9 && n % 10 != 9; }

// Chapters of main positions, each with a title (sub-position 100) and
// service positions 101 to 108 with a variable for the contractor's value,
// and the catalogue that agrees with them.
vzk::Sample GrossesBeispiel(int32_t kapitelzahl, int32_t hauptpositionen) {
    vzk::Sample b{sia451::RealisticFile(11), {}};
    const vzk::Variable text{0, "", 1}, wert{1, "", 1};
    int32_t kapitel = 210;
    for (int32_t c = 0; c < kapitelzahl; ++c) {
        do ++kapitel;
        while (kapitel % 10 == 0 || !OhneReserve(kapitel) || kapitel / 100 == 9);
        sia451::Kapitel(b.file, kapitel, 12, "Kapitel " + std::to_string(kapitel)).Field("G1:24e", "Ausgabe 2012");
        vzk::Kapitel k;
        k.number = kapitel;
        k.T = "Kapitel " + std::to_string(kapitel);
        k.Z = "Ausgabe 2012";
        int32_t haupt = 110;
        for (int32_t h = 0; h < hauptpositionen; ++h) {
            do ++haupt;
            while (!OhneReserve(haupt));
            vzk::Hauptposition hp{haupt, 0, {{100, 0, 0, 0, {text}}}};
            const int32_t titel = haupt * 1000 + 100;
            sia451::Position(b.file, kapitel, titel, "Titel");
            sia451::Variablenzeile(b.file, kapitel, titel, 0, 1, "Arbeiten");
            for (int32_t u = 101; u <= 108; ++u) {
                const int32_t p = haupt * 1000 + u;
                sia451::Position(b.file, kapitel, p, "Leistung");
                sia451::Variablenzeile(b.file, kapitel, p, 0, 1, "Leistung nach Beschrieb");
                sia451::Variablenzeile(b.file, kapitel, p, 1, 1, "Menge:", 10);
                sia451::Positionsdaten(b.file, kapitel, p, "m2");
                hp.U.push_back({u, 0, 0, 0, {text, wert}});
            }
            k.H.push_back(hp);
        }
        b.catalogue.push_back(k);
    }
    return b;
}

// A file of chapters without positions, and the catalogue that agrees with
// it: chapters of three digits none of which is 9, none ending in 0.
vzk::Sample VieleKapitel(int32_t anzahl) {
    vzk::Sample b{sia451::RealisticFile(11), {}};
    for (int32_t kapitel = 101; kapitel < 900 && static_cast<int32_t>(b.catalogue.size()) < anzahl; ++kapitel) {
        if (kapitel % 10 == 0 || !OhneReserve(kapitel)) continue;
        sia451::Kapitel(b.file, kapitel, 12, "Kapitel " + std::to_string(kapitel)).Field("G1:24e", "Ausgabe 2012");
        vzk::Kapitel k;
        k.number = kapitel;
        k.T = "Kapitel " + std::to_string(kapitel);
        k.Z = "Ausgabe 2012";
        b.catalogue.push_back(k);
    }
    return b;
}

// At least `groesse` bytes of small entries that no run of the benchmark asks
// for: one chapter with a title, its key changed from entry to entry (years
// 1900 to 1999, the three languages, every chapter).
std::string KleineEintraege(int64_t groesse) {
    vzk::Kapitel k;
    k.number = 100;
    k.T = "Kapitel";
    const std::string eintrag = vzk::Compress(k);
    std::string alle;
    alle.reserve(static_cast<size_t>(groesse) + eintrag.size());
    for (int64_t n = 0; static_cast<int64_t>(alle.size()) < groesse; ++n) {
        char schluessel[16];
        std::snprintf(schluessel, sizeof schluessel, "%04d%d%03d", static_cast<int>(1900 + n / 3000 % 100),
                      static_cast<int>(1 + n / 1000 % 3), static_cast<int>(n % 1000));
        alle += eintrag;
        alle.replace(alle.size() - eintrag.size() + 4, 8, schluessel);
    }
    return alle;
}

struct Messung {
    double ms = 0;    // best wall time
    long kib = -1;    // the most memory the program held, -1 unknown
    int status = 0;
};

// Runs ORVALIS on the file against the catalogue; through peak_memory
// (beside this program, from the tests) when it is there, which tells the
// memory the program held.
Messung Lauf(const std::string& orvalis, const std::string& ordner, const std::string& datei,
             const std::string& katalog, int wiederholungen) {
    const std::string spitze = fs::read_symlink("/proc/self/exe").parent_path() / "peak_memory";
    const bool messen = fs::exists(spitze);
    const std::string fehler = ordner + "/fehler.xml", wert = ordner + "/spitze";
    Messung m;
    m.ms = 1e300;
    for (int w = 0; w < wiederholungen; ++w) {
        std::error_code ec;
        fs::remove(fehler, ec);
        std::vector<std::string> befehl = {orvalis, "file=" + datei, "dialog=de-", "errorfile=" + fehler,
                                           "catalog=" + katalog};
        if (messen) befehl.insert(befehl.begin(), {spitze, wert});
        const auto t0 = Uhr::now();
        m.status = plat::StartProcess(befehl, true);
        m.ms = std::min(m.ms, std::chrono::duration<double, std::milli>(Uhr::now() - t0).count());
        if (messen) {
            std::ifstream f(wert);
            long kib = -1;
            if (f >> kib) m.kib = std::max(m.kib, kib);
        }
    }
    return m;
}

std::string Faktor(double jetzt, double davor) {
    char b[32];
    std::snprintf(b, sizeof b, davor > 0 ? "%.2f" : "-", jetzt / davor);
    return b;
}

void Zeile(const char* name, const Messung& m, double massstab) {
    char kib[32] = "-";
    if (m.kib >= 0) std::snprintf(kib, sizeof kib, "%.1f", m.kib / 1024.0);
    std::printf("%-34s %10.1f %8s %10s %7d\n", name, m.ms, Faktor(m.ms, massstab).c_str(), kib, m.status);
}

int Benutzung() {
    std::cerr << "usage: vzk_bench [--orvalis PATH] [--ordner DIR] [--wiederholungen N]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    bench::Orvalisbench start;
    if (const int rc = start.Beginne(a, "vzk-bench", Benutzung)) return rc;
    const std::string orvalis = start.orvalis, ordner = start.ordner;
    const int wiederholungen = start.wiederholungen;

    std::printf("ORVALIS: %s\nbest of %d runs each; x: against the yardstick above it\n\n", orvalis.c_str(),
                wiederholungen);
    std::printf("%-34s %10s %8s %10s %7s\n", "run", "ms", "x", "peak MB", "status");

    // The comparison of a large file.
    const std::string gross = ordner + "/gross";
    if (!SchreibeBeispiel(gross, GrossesBeispiel(30, 100))) return 1;
    fs::create_directories(gross + "/leer");
    const Messung leer = Lauf(orvalis, ordner, gross + "/lv.01s", gross + "/leer", wiederholungen);
    Zeile("30 chapters, empty catalogue", leer, 0);
    Zeile("  against their chapter files", Lauf(orvalis, ordner, gross + "/lv.01s", gross + "/katalog", wiederholungen),
          leer.ms);
    Zeile("  against their container",
          Lauf(orvalis, ordner, gross + "/lv.01s", gross + "/katalog.dat", wiederholungen), leer.ms);

    // Many chapters against a large container of small entries: the
    // container is walked once for the run, not once for each chapter.
    const std::string viele = ordner + "/viele";
    {
        const vzk::Sample b = VieleKapitel(504);
        if (!SchreibeBeispiel(viele, b)) return 1;
        SchreibeDatei(viele + "/gross.dat", KleineEintraege(int64_t(16) << 20) + vzk::Container(b.catalogue));
    }
    fs::create_directories(viele + "/leer");
    std::printf("\n");
    const Messung ohne = Lauf(orvalis, ordner, viele + "/lv.01s", viele + "/leer", wiederholungen);
    Zeile("504 chapters, empty catalogue", ohne, 0);
    Zeile("  against their container", Lauf(orvalis, ordner, viele + "/lv.01s", viele + "/katalog.dat", wiederholungen),
          ohne.ms);
    Zeile("  behind 16 MB of small entries",
          Lauf(orvalis, ordner, viele + "/lv.01s", viele + "/gross.dat", wiederholungen), ohne.ms);

    // Hostile chapters in place of chapter 242 of the sample.
    const std::string klein = ordner + "/klein";
    const vzk::Sample b = vzk::MatchingSample();
    if (!SchreibeBeispiel(klein, b)) return 1;
    std::printf("\n");
    const Messung gut = Lauf(orvalis, ordner, klein + "/lv.01s", klein + "/katalog", wiederholungen);
    Zeile("sample, good chapters", gut, 0);
    const std::string kapitel = klein + "/katalog/N121242.nvk";
    vzk::WriteSparseFile(kapitel, vzk::Compress(b.catalogue[1]), int64_t(300) << 20);
    Zeile("  a 300 MB sparse chapter file", Lauf(orvalis, ordner, klein + "/lv.01s", klein + "/katalog", wiederholungen),
          gut.ms);
    SchreibeDatei(kapitel, vzk::ExpansionBomb(242, 2012, 1));
    Zeile("  an expansion bomb", Lauf(orvalis, ordner, klein + "/lv.01s", klein + "/katalog", wiederholungen), gut.ms);
    SchreibeDatei(kapitel, vzk::Nested(242, 2012, 1, 100000));
    Zeile("  100,000 nested elements", Lauf(orvalis, ordner, klein + "/lv.01s", klein + "/katalog", wiederholungen),
          gut.ms);
    SchreibeDatei(kapitel, vzk::TreeBomb(242, 2012, 1, 4000, 4000));
    Zeile("  a tree bomb, 16 million elements",
          Lauf(orvalis, ordner, klein + "/lv.01s", klein + "/katalog", wiederholungen), gut.ms);
    return 0;
}
