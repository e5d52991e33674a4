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
//   vzk_bench [--orvalis PATH] [--folder DIR] [--repeat RUNS]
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

#include "bench_support.h"
#include "platform/progenv.h"
#include "support/sia451_realistic.h"
#include "support/vzk_samples.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool WriteTextFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    return static_cast<bool>(f);
}

// The file DIR/lv.01s, the chapter files in DIR/katalog and the container DIR/katalog.dat.
bool WriteSample(const std::string& folder, const vzk::Sample& b) {
    return vzk::Write(b, folder + "/lv.01s", folder + "/katalog", folder + "/katalog.dat");
}

// No 9 among the last two digits: main positions whose positions are no
// reserve positions.
bool NoReserve(int32_t n) { return n / 10 % 10 != 9 && n % 10 != 9; }

// Chapters of main positions, each with a title (sub-position 100) and
// service positions 101 to 108 with a variable for the contractor's value,
// and the catalogue that agrees with them.
vzk::Sample LargeSample(int32_t chapterCount, int32_t mainPositions) {
    vzk::Sample b{sia451::RealisticFile(11), {}};
    const vzk::Variable text{0, "", 1}, value{1, "", 1};
    int32_t chapter = 210;
    for (int32_t c = 0; c < chapterCount; ++c) {
        do ++chapter;
        while (chapter % 10 == 0 || !NoReserve(chapter) || chapter / 100 == 9);
        sia451::Kapitel(b.file, chapter, 12, "Kapitel " + std::to_string(chapter)).Field("G1:24e", "Ausgabe 2012");
        vzk::Kapitel k;
        k.number = chapter;
        k.T = "Kapitel " + std::to_string(chapter);
        k.Z = "Ausgabe 2012";
        int32_t mainPos = 110;
        for (int32_t h = 0; h < mainPositions; ++h) {
            do ++mainPos;
            while (!NoReserve(mainPos));
            vzk::Hauptposition hp{mainPos, 0, {{100, 0, 0, 0, {text}}}};
            const int32_t titlePos = mainPos * 1000 + 100;
            sia451::Position(b.file, chapter, titlePos, "Titel");
            sia451::Variablenzeile(b.file, chapter, titlePos, 0, 1, "Arbeiten");
            for (int32_t u = 101; u <= 108; ++u) {
                const int32_t p = mainPos * 1000 + u;
                sia451::Position(b.file, chapter, p, "Leistung");
                sia451::Variablenzeile(b.file, chapter, p, 0, 1, "Leistung nach Beschrieb");
                sia451::Variablenzeile(b.file, chapter, p, 1, 1, "Menge:", 10);
                sia451::Positionsdaten(b.file, chapter, p, "m2");
                hp.U.push_back({u, 0, 0, 0, {text, value}});
            }
            k.H.push_back(hp);
        }
        b.catalogue.push_back(k);
    }
    return b;
}

// A file of chapters without positions, and the catalogue that agrees with
// it: chapters of three digits none of which is 9, none ending in 0.
vzk::Sample ManyChapters(int32_t count) {
    vzk::Sample b{sia451::RealisticFile(11), {}};
    for (int32_t chapter = 101; chapter < 900 && static_cast<int32_t>(b.catalogue.size()) < count; ++chapter) {
        if (chapter % 10 == 0 || !NoReserve(chapter)) continue;
        sia451::Kapitel(b.file, chapter, 12, "Kapitel " + std::to_string(chapter)).Field("G1:24e", "Ausgabe 2012");
        vzk::Kapitel k;
        k.number = chapter;
        k.T = "Kapitel " + std::to_string(chapter);
        k.Z = "Ausgabe 2012";
        b.catalogue.push_back(k);
    }
    return b;
}

// At least `size` bytes of small entries that no run of the benchmark asks
// for: one chapter with a title, its key changed from entry to entry (years
// 1900 to 1999, the three languages, every chapter).
std::string SmallEntries(int64_t size) {
    vzk::Kapitel k;
    k.number = 100;
    k.T = "Kapitel";
    const std::string entry = vzk::Compress(k);
    std::string all;
    all.reserve(static_cast<size_t>(size) + entry.size());
    for (int64_t n = 0; static_cast<int64_t>(all.size()) < size; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "%04d%d%03d", static_cast<int>(1900 + n / 3000 % 100),
                      static_cast<int>(1 + n / 1000 % 3), static_cast<int>(n % 1000));
        all += entry;
        all.replace(all.size() - entry.size() + 4, 8, key);
    }
    return all;
}

struct Measurement {
    double ms = 0;    // best wall time
    long kib = -1;    // the most memory the program held, -1 unknown
    int status = 0;
};

// Runs ORVALIS on the file against the catalogue; through peak_memory
// (beside this program, from the tests) when it is there, which tells the
// memory the program held.
Measurement RunOrvalis(const std::string& orvalis, const std::string& folder, const std::string& file,
             const std::string& catalogue, int repeat) {
    const std::string peakMemory = fs::read_symlink("/proc/self/exe").parent_path() / "peak_memory";
    const bool measureMemory = fs::exists(peakMemory);
    const std::string errorFile = folder + "/errors.xml", value = folder + "/peak";
    Measurement m;
    m.ms = 1e300;
    for (int w = 0; w < repeat; ++w) {
        std::error_code ec;
        fs::remove(errorFile, ec);
        std::vector<std::string> command = {orvalis, "file=" + file, "dialog=de-", "errorfile=" + errorFile,
                                           "catalog=" + catalogue};
        if (measureMemory) command.insert(command.begin(), {peakMemory, value});
        const auto t0 = Clock::now();
        m.status = plat::StartProcess(command, true);
        m.ms = std::min(m.ms, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (measureMemory) {
            std::ifstream f(value);
            long kib = -1;
            if (f >> kib) m.kib = std::max(m.kib, kib);
        }
    }
    return m;
}

std::string Factor(double now, double before) {
    char b[32];
    std::snprintf(b, sizeof b, before > 0 ? "%.2f" : "-", now / before);
    return b;
}

void PrintRow(const char* name, const Measurement& m, double yardstick) {
    char kib[32] = "-";
    if (m.kib >= 0) std::snprintf(kib, sizeof kib, "%.1f", m.kib / 1024.0);
    std::printf("%-34s %10.1f %8s %10s %7d\n", name, m.ms, Factor(m.ms, yardstick).c_str(), kib, m.status);
}

int Usage() {
    std::cerr << "usage: vzk_bench [--orvalis PATH] [--folder DIR] [--repeat RUNS]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    bench::OrvalisBenchStart start;
    if (const int rc = start.Begin(a, "vzk-bench", Usage)) return rc;
    const std::string orvalis = start.orvalis, folder = start.folder;
    const int repeat = start.repeat;

    std::printf("ORVALIS: %s\nbest of %d runs each; x: against the yardstick above it\n\n", orvalis.c_str(),
                repeat);
    std::printf("%-34s %10s %8s %10s %7s\n", "run", "ms", "x", "peak MB", "status");

    // The comparison of a large file.
    const std::string large = folder + "/large";
    if (!WriteSample(large, LargeSample(30, 100))) return 1;
    fs::create_directories(large + "/empty");
    const Measurement empty = RunOrvalis(orvalis, folder, large + "/lv.01s", large + "/empty", repeat);
    PrintRow("30 chapters, empty catalogue", empty, 0);
    PrintRow("  against their chapter files", RunOrvalis(orvalis, folder, large + "/lv.01s", large + "/katalog", repeat),
             empty.ms);
    PrintRow("  against their container",
             RunOrvalis(orvalis, folder, large + "/lv.01s", large + "/katalog.dat", repeat), empty.ms);

    // Many chapters against a large container of small entries: the
    // container is walked once for the run, not once for each chapter.
    const std::string many = folder + "/many";
    {
        const vzk::Sample b = ManyChapters(504);
        if (!WriteSample(many, b)) return 1;
        WriteTextFile(many + "/large.dat", SmallEntries(int64_t(16) << 20) + vzk::Container(b.catalogue));
    }
    fs::create_directories(many + "/empty");
    std::printf("\n");
    const Measurement none = RunOrvalis(orvalis, folder, many + "/lv.01s", many + "/empty", repeat);
    PrintRow("504 chapters, empty catalogue", none, 0);
    PrintRow("  against their container", RunOrvalis(orvalis, folder, many + "/lv.01s", many + "/katalog.dat", repeat),
             none.ms);
    PrintRow("  behind 16 MB of small entries",
             RunOrvalis(orvalis, folder, many + "/lv.01s", many + "/large.dat", repeat), none.ms);

    // Hostile chapters in place of chapter 242 of the sample.
    const std::string small = folder + "/small";
    const vzk::Sample b = vzk::MatchingSample();
    if (!WriteSample(small, b)) return 1;
    std::printf("\n");
    const Measurement good = RunOrvalis(orvalis, folder, small + "/lv.01s", small + "/katalog", repeat);
    PrintRow("sample, good chapters", good, 0);
    const std::string chapter = small + "/katalog/N121242.nvk";
    vzk::WriteSparseFile(chapter, vzk::Compress(b.catalogue[1]), int64_t(300) << 20);
    PrintRow("  a 300 MB sparse chapter file", RunOrvalis(orvalis, folder, small + "/lv.01s", small + "/katalog", repeat),
             good.ms);
    WriteTextFile(chapter, vzk::ExpansionBomb(242, 2012, 1));
    PrintRow("  an expansion bomb", RunOrvalis(orvalis, folder, small + "/lv.01s", small + "/katalog", repeat), good.ms);
    WriteTextFile(chapter, vzk::Nested(242, 2012, 1, 100000));
    PrintRow("  100,000 nested elements", RunOrvalis(orvalis, folder, small + "/lv.01s", small + "/katalog", repeat),
             good.ms);
    WriteTextFile(chapter, vzk::TreeBomb(242, 2012, 1, 4000, 4000));
    PrintRow("  a tree bomb, 16 million elements",
             RunOrvalis(orvalis, folder, small + "/lv.01s", small + "/katalog", repeat), good.ms);
    return 0;
}
