// Benchmark of the catalogue installation: generates deliveries of 50, 200 and
// 800 chapters and times, as whole processes run in pairs one right after the
// other, taking every chapter (and the year databases) out of the archive
// through ExtractFileFromCab against the yardstick `gcab -x` unpacking the same
// archive. The figure to read is the median of the pairs' ratios, which holds
// when the machine's speed drifts between pairs.
//
//   lodrin_bench [--paare N] [--kapitelgroesse BYTES] [--ordner DIR]
//
// The chapters are asked for in the list's order, once with the archive in the
// same order and once with it reversed; "each call opens" (50 chapters only: it
// grows with the square of the chapters) asks for them without keeping the
// archive open between chapters, as one call per chapter would. "Lodrin4 run"
// is the whole program on a KORVO installation with that delivery (lists
// renewed, every chapter and both year databases installed, the reorganisation
// flag set), without a display; its year directory is emptied before each run.
//
// Then four cases of their own (each also on its own with --erneuerung,
// --feindliches-cab, --umgekehrt or --fehlende-kapitel): the list renewal of
// 10,000 to 80,000 rows, each run paired with one of 1,000 rows, and what each
// doubling of the rows costs; a hostile cabinet (253 chapters asked for in the
// reverse of the archive's order, seven members of 100 MB nobody asks for)
// against the same cabinet without them, with the most memory each run held;
// 800 chapters of 120 KB from an archive in reverse order against the same
// archive in order (ratio), with the most memory each run held; and runs whose
// 2,500 to 20,000 chapters are all missing from the archive, each doubling of
// them as a ratio.
//
// The timed children run this program again:
//
//   lodrin_bench --extrahieren FOLDER CABNAME TARGET LISTFILE [--ohne-cache]
//   lodrin_bench --still PROGRAM ARGUMENT...
//   lodrin_bench --erneuern-allein ROOT     (the renewal alone on the installation at ROOT)
//
// The first extracts every name of LISTFILE (one a line) from the archive into
// TARGET; exit status 1 when one fails. The second runs PROGRAM with its output
// thrown away (the console's progress lines).
//
// Then the picture archives: a zip of 20,000 pictures, one of five pictures
// each 1,000 folders deep (more than the zip component goes into: each is
// refused) and one of 200 pictures at the depth it still unpacks (64 folders),
// each unpacked by the zip wrapper CKorZip, as the picture step of Lodrin4
// does it, against `unzip -o -qq` of the same file, timed in pairs as above:
//
//   lodrin_bench --entpacken ARCHIVE TARGET      (the timed child)
//   lodrin_bench --nur-zip [--paare N]           (the picture archives alone)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>

#include "bench_hilfen.h"
#include "support/delivery.h"
#include "support/lodrin_installation.h"
#include "support/zip_builder.h"
#include "installer/ExtractFileFromCab.h"
#include "lodrin4/CKorZip.h"
#include "installer/Lodrin.h"
#include "lodrin4/CLodrin.h"
#include "platform/progenv.h"
#include "platform/settings.h"
#include "suite/CDialog.h"
#include "suite/CKorIni.h"
#include "support/cabfixture.h"

namespace {

namespace fs = std::filesystem;
using Uhr = std::chrono::steady_clock;

int Extrahieren(const std::vector<std::string>& a) {
    if (a.size() < 5) return 2;
    const bool ohneCache = a.size() > 5 && a[5] == "--ohne-cache";
    std::ifstream liste(a[4]);
    std::vector<std::string> namen;
    for (std::string name; std::getline(liste, name);)
        if (!name.empty()) namen.push_back(name);
    // As the installation uses it: told every name to come, and keeping what
    // is passed over beside the list (the run's scratch folder).
    installer::CabCache cabs;
    cabs.WillAskFor(namen);
    cabs.KeepOnDiskIn(fs::path(a[4]).parent_path().string());
    int status = 0;
    for (const std::string& name : namen) {
        if (installer::ExtractFileFromCab(a[2], "@" + name, a[3] + "/" + name, 1, a[1] + "/",
                                          ohneCache ? nullptr : &cabs) == 0) {
            std::fprintf(stderr, "not extracted: %s\n", name.c_str());
            status = 1;
        }
    }
    return status;
}

// Unpacks a picture archive into its folder through the zip wrapper; the
// wrapper's answer (False for refused entries) is no failure of the child.
int Entpacken(const std::vector<std::string>& a) {
    if (a.size() < 3) return 2;
    lodrin4::CKorZip zip;
    zip.ZielPfad(a[2]);
    zip.ZipDateiName(a[1]);
    zip.DateiNamenAuswahl("*");
    zip.ZIPDateiEntpacken();
    return 0;
}

int Still(const std::vector<std::string>& a) {
    const int leer = ::open("/dev/null", O_WRONLY);
    if (leer < 0) return 126;
    ::dup2(leer, 1);
    ::dup2(leer, 2);
    std::vector<std::string> argumente(a.begin() + 1, a.end());
    std::vector<char*> argv;
    for (auto& x : argumente) argv.push_back(x.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    return 127;
}

// One delivery to time on.
struct Fall {
    int kapitel;
    bool umgekehrt;  // the archive holds the chapters in the reverse of the list's order
    std::string ordner, cabFolder, cabName, cabPath, liste;
    std::vector<std::string> namen;  // in the order asked for
    double megabytes = 0;
    // The installation that the whole program runs on, with its copy of the program.
    std::shared_ptr<lodrinfix::Installation> installation;
    std::string programm;
};

// A KORVO installation with the same delivery for the whole program, in a
// temporary folder or the one given.
void Installiere(Fall& f, const delivery::Builder& d, const std::string& lodrin4, const std::string& wurzel = "") {
    f.installation = wurzel.empty() ? std::make_shared<lodrinfix::Installation>()
                                    : std::make_shared<lodrinfix::Installation>(wurzel);
    lodrinfix::Installation& inst = *f.installation;
    inst.WithCatalogueDelivery(d).Reorg({false});
    inst.Write();
    const std::string bin = inst.Root() + "/bin";
    fs::create_directories(bin);
    f.programm = bin + "/Lodrin4";
    fs::copy_file(lodrin4, f.programm);
    fs::permissions(f.programm, fs::perms::owner_all);
    inst.WriteDeployment(bin);
}

Fall Erzeuge(const std::string& basis, int kapitel, bool umgekehrt, size_t groesse, const std::string& lodrin4) {
    Fall f{kapitel, umgekehrt, basis + "/" + std::to_string(kapitel) + (umgekehrt ? "r" : "a"), {}, {}, {}, {}, {}, 0, {}, {}};
    fs::create_directories(f.ordner + "/inst");
    fs::create_directories(f.ordner + "/cat");
    delivery::Builder d(2012);
    d.ManyChapters(kapitel).ChapterBytes(groesse).Pictures(0, 0);
    if (umgekehrt) d.ReversedInCab();
    const delivery::Written w = d.Write(f.ordner + "/inst", f.ordner + "/cat");
    f.cabFolder = w.languageFolder;
    f.cabName = w.cabName;
    f.cabPath = w.cabPaths.at(0);
    f.megabytes = static_cast<double>(fs::file_size(f.cabPath)) / (1024.0 * 1024.0);
    for (const auto& c : d.Chapters()) f.namen.push_back(c.FileName(2012));
    f.namen.push_back("zovo_" + d.YearDigits() + ".mdb");
    f.namen.push_back("Vizer" + d.YearDigits() + ".mdb");
    f.liste = f.ordner + "/liste.txt";
    std::ofstream l(f.liste);
    for (const auto& n : f.namen) l << n << "\n";
    if (!umgekehrt) Installiere(f, d, lodrin4);
    return f;
}

// A command timed as a whole process; it writes into the (empty) target folder,
// its own (ordner) or the one it is given.
struct Candidate {
    std::string name;
    std::function<std::vector<std::string>(const Fall&, const std::string& ziel)> befehl;
    std::function<std::string(const Fall&)> ordner;
};

// Wall time of one run into an emptied target folder; cpu gets its CPU time,
// which a busy machine disturbs less than the wall time.
double Lauf(const std::vector<std::string>& argv, const std::string& ziel, int& rc, double& cpu) {
    std::error_code ec;
    fs::remove_all(ziel, ec);
    fs::create_directories(ziel);
    const double cpu0 = bench::KindCpu();
    const auto t0 = Uhr::now();
    rc = plat::StartProcess(argv, true);
    const double wand = std::chrono::duration<double, std::milli>(Uhr::now() - t0).count();
    cpu = bench::KindCpu() - cpu0;
    return wand;
}

bool GleicherInhalt(const std::string& a, const std::string& b, const std::vector<std::string>& namen) {
    for (const auto& n : namen) {
        std::ifstream fa(a + "/" + n, std::ios::binary), fb(b + "/" + n, std::ios::binary);
        std::string sa((std::istreambuf_iterator<char>(fa)), {}), sb((std::istreambuf_iterator<char>(fb)), {});
        if (!fa || !fb || sa != sb) return false;
    }
    return true;
}

int Benutzung() {
    std::cerr << "usage: lodrin_bench [--paare N] [--kapitelgroesse BYTES] [--ordner DIR] [--nur-zip]\n"
                 "       lodrin_bench --erneuerung|--feindliches-cab|--umgekehrt|--fehlende-kapitel [--paare N] "
                 "[--ordner DIR]\n"
                 "       lodrin_bench --extrahieren FOLDER CABNAME TARGET LISTFILE [--ohne-cache]\n"
                 "       lodrin_bench --entpacken ARCHIVE TARGET\n";
    return 2;
}

// One picture archive to time on.
struct Bildarchiv {
    std::string name, pfad;
    size_t eintraege;
};

// A picture of a few kilobytes, each different.
std::string Bild(int i) {
    std::string b = "\xFF\xD8\xFF\xE0";
    uint32_t x = 2463534242u ^ static_cast<uint32_t>(i);
    for (int k = 0; k < 1500; ++k) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b += static_cast<char>('A' + x % 16);
    }
    return b + "\xFF\xD9";
}

std::vector<Bildarchiv> Bildarchive(const std::string& ordner) {
    std::vector<Bildarchiv> out;
    {
        ziptest::ZipBuilder z;
        for (int i = 1; i <= 20000; ++i) {
            char n[32];
            std::snprintf(n, sizeof n, "Bild%05d.jpg", i);
            z.File(n, Bild(i));
        }
        out.push_back({"20,000 pictures", ordner + "/viele.zip", 20000});
        z.Write(out.back().pfad);
    }
    auto tief = [&](const std::string& name, int tiefe, int bilder) {
        ziptest::ZipBuilder z;
        for (int i = 1; i <= bilder; ++i) {
            std::string n = "t" + std::to_string(i);
            for (int k = 1; k < tiefe; ++k) n += "/a";
            z.File(n + "/bild.jpg", Bild(i));
        }
        out.push_back({name, ordner + "/tief" + std::to_string(tiefe) + ".zip", static_cast<size_t>(bilder)});
        z.Write(out.back().pfad);
    };
    tief("5 x 1,000 folders deep", 1000, 5);
    tief("200 x 64 folders deep", 64, 200);
    return out;
}

// The picture archives, each against unzip; 1 when a run failed.
int Bildarchivzeilen(const std::string& ordner, const std::string& selbst, int paare) {
    std::printf("\npicture archives; %d pairs after one warm-up pair, each pair CKorZip then unzip -o -qq;\n"
                "times are medians of wall time in milliseconds; a ratio is the median of the pairs' ratios\n\n",
                paare);
    std::printf("%-24s %10s %10s %8s %15s %9s\n", "archive", "CKorZip ms", "unzip ms", "ratio", "min-max",
                "cpu ratio");
    int fehler = 0;
    for (const Bildarchiv& b : Bildarchive(ordner)) {
        const std::string zielA = ordner + "/ziel-a", zielB = ordner + "/ziel-b";
        bench::Paarreihe reihe;
        for (int p = 0; p <= paare; ++p) {
            int rcA = 0, rcB = 0;
            double ca = 0, cb = 0;
            const double ta = Lauf({selbst, "--entpacken", b.pfad, zielA}, zielA, rcA, ca);
            const double tb = Lauf({"unzip", "-o", "-qq", b.pfad, "-d", zielB}, zielB, rcB, cb);
            if (rcA != 0 || rcB != 0) {
                std::fprintf(stderr, "%s: failed (status %d, unzip %d)\n", b.name.c_str(), rcA, rcB);
                fehler = 1;
                break;
            }
            if (p == 0) continue;   // warm-up
            reihe.Paar(ta, tb, ca, cb);
        }
        if (reihe.Leer()) continue;
        std::printf("%-24s %10.1f %10.1f %8.2f %15s %9.2f\n", b.name.c_str(), bench::Median(reihe.zeitA),
                    bench::Median(reihe.zeitB), bench::Median(reihe.verhaeltnis), reihe.Spanne().c_str(),
                    bench::Median(reihe.cpuVerhaeltnis));
        std::fflush(stdout);
    }
    std::error_code ec;
    fs::remove_all(ordner + "/ziel-a", ec);
    fs::remove_all(ordner + "/ziel-b", ec);
    return fehler;
}

// ---------------------------------------------------------------- list renewal

// The renewal alone (KvKapLstErneuern) on the installation at `wurzel`, as
// Main sets it up: exit status 0 when it ran through (its working copy is
// gone), 1 otherwise.
int ErneuernAllein(const std::string& wurzel) {
    const std::string prog = wurzel + "/prog";
    plat::SetDeploymentFolder(wurzel + "/bin");
    lodrin::SetzeProgrammVerzeichnis(prog);
    lodrin::SetzeInstallationsVerzeichnis(wurzel + "/inst");
    lodrin4::gDialog().DiaGrndDbName(prog + "/ko_grund.mdb");
    lodrin4::gDialog().DiaZusDbName(prog + "/ko_korvo.mdb");
    lodrin4::gDialog().gDSprache(1);
    lodrin4::gKorIni().KoGlbProgrammVerzeichnis(prog);
    lodrin::iniKorvoDbEngine(prog + "/korvo.mdw");
    std::make_shared<lodrin4::CLodrin>()->KvKapLstErneuern();
    return fs::exists(wurzel + "/stamm/KvLodrin.mdb") ? 1 : 0;
}

// Lists of n rows in both passes: targets of n rows, a delivery of n rows of
// which half match target rows (in other case) and half are new.
std::shared_ptr<lodrinfix::Installation> Listen(const std::string& wurzel, int n) {
    fs::create_directories(wurzel);
    auto inst = std::make_shared<lodrinfix::Installation>(wurzel);
    std::vector<lodrinfix::ChapterRow> ziel, lieferung;
    for (int i = 0; i < n; ++i) {
        ziel.push_back({"N", int32_t(i), int16_t(1 + i % 3), int16_t(2011), int16_t(2012), "alt"});
        const bool passt = i % 2 == 0;
        lieferung.push_back({passt ? "n" : "N", int32_t(passt ? i : n + i), int16_t(1 + i % 3), int16_t(2011),
                             int16_t(2012), "neu"});
    }
    inst->MasterList(ziel).MasterChapters(ziel).DeliveredList(lieferung).DeliveredChapters(lieferung).Reorg({false});
    inst->Write();
    fs::create_directories(wurzel + "/bin");
    inst->WriteDeployment(wurzel + "/bin");
    for (const char* liste : {"KvKaplst.mdb", "kapliz.mdb"})
        fs::copy_file(inst->MasterPath(liste), wurzel + "/" + liste + ".vorher");
    return inst;
}

// One timed renewal in a child process, on the lists as they were written:
// its wall time; cpu gets its CPU time (user and system).
double ErneuerungLauf(const std::string& selbst, const std::string& wurzel, int& rc, double& cpu) {
    for (const char* liste : {"KvKaplst.mdb", "kapliz.mdb"}) {
        const std::string ziel = wurzel + "/stamm/" + liste;
        fs::remove(ziel);
        fs::copy_file(wurzel + "/" + liste + ".vorher", ziel);
    }
    const double cpu0 = bench::KindCpu();
    const auto t0 = Uhr::now();
    rc = plat::StartProcess({selbst, "--still", selbst, "--erneuern-allein", wurzel}, true);
    const double wand = std::chrono::duration<double, std::milli>(Uhr::now() - t0).count();
    cpu = bench::KindCpu() - cpu0;
    return wand;
}

// The renewal of 10,000 to 80,000 rows. Each size is timed in pairs: with a
// renewal of 1,000 rows (the ratio to it), and with one of half its rows (the
// cost of that doubling, read directly from the pair rather than from two
// ratios, so that the small run's noise does not enter it twice). Medians of
// the pairs' ratios, by wall time and by CPU time, which a busy machine
// disturbs less. A renewal that reads the target once doubles its cost (2.0);
// one that looks each row up in an unindexed table quadruples it.
int ErneuerungMessen(const std::string& selbst, const std::string& ordner, int paare) {
    const int klein = 1000;
    const std::vector<int> groessen{5000, 10000, 20000, 40000, 80000};
    std::printf("\nlist renewal: targets of n rows, deliveries of n rows (half matching, half new), both lists;\n"
                "%d pairs after one warm-up pair each: n against %d rows, and n against n/2 rows (the doubling);\n"
                "medians of the pairs' ratios, wall time and CPU time (user and system)\n\n",
                paare, klein);
    std::printf("%8s %11s %12s %15s %11s %15s %12s %12s\n", "rows", "renewal ms", "ratio 1000", "min-max",
                "doubling", "min-max", "cpu 1000", "cpu doubling");
    std::map<int, std::shared_ptr<lodrinfix::Installation>> listen;
    auto wurzel = [&](int n) { return ordner + "/erneuerung-" + std::to_string(n); };
    listen[klein] = Listen(wurzel(klein), klein);
    int fehler = 0;
    for (size_t g = 0; g < groessen.size(); ++g) {
        const int n = groessen[g];
        listen[n] = Listen(wurzel(n), n);
        if (g == 0) continue;   // only the half of the next size
        std::vector<double> zeit, zuKlein, verdopplung, cpuKlein, cpuVerdopplung;
        for (int p = 0; p <= paare && !fehler; ++p) {
            int rc[3] = {0, 0, 0};
            double cpu[3] = {0, 0, 0};
            const double a = ErneuerungLauf(selbst, wurzel(n), rc[0], cpu[0]);
            const double b = ErneuerungLauf(selbst, wurzel(klein), rc[1], cpu[1]);
            const double h = ErneuerungLauf(selbst, wurzel(n / 2), rc[2], cpu[2]);
            if (rc[0] != 0 || rc[1] != 0 || rc[2] != 0) {
                std::fprintf(stderr, "renewal of %d rows: a run failed (%d, %d, %d)\n", n, rc[0], rc[1], rc[2]);
                fehler = 1;
            }
            if (p == 0) continue;
            zeit.push_back(a);
            zuKlein.push_back(a / b);
            verdopplung.push_back(a / h);
            cpuKlein.push_back(cpu[1] > 0 ? cpu[0] / cpu[1] : 0);
            cpuVerdopplung.push_back(cpu[2] > 0 ? cpu[0] / cpu[2] : 0);
        }
        if (zeit.empty()) continue;
        std::printf("%8d %11.1f %12.2f %15s %11.2f %15s %12.2f %12.2f\n", n, bench::Median(zeit),
                    bench::Median(zuKlein), bench::Spanne(zuKlein).c_str(), bench::Median(verdopplung),
                    bench::Spanne(verdopplung).c_str(), bench::Median(cpuKlein), bench::Median(cpuVerdopplung));
        std::fflush(stdout);
        std::error_code ec;
        fs::remove_all(wurzel(n / 2), ec);
        listen.erase(n / 2);
    }
    return fehler;
}

// ---------------------------------------------------------------- hostile cabinet

// The most memory a whole Lodrin4 run held (KiB), through peak_memory.
long Spitze(const std::string& spitze, const std::string& selbst, const Fall& f, const std::string& ordner) {
    const std::string datei = ordner + "/spitze.txt";
    std::error_code ec;
    fs::remove_all(f.installation->CataloguePath("ka_12"), ec);
    fs::create_directories(f.installation->CataloguePath("ka_12"));
    if (plat::StartProcess({spitze, datei, selbst, "--still", f.programm, f.installation->CommandLine(2012, 1)},
                           true) != 0)
        return -1;
    std::ifstream in(datei);
    long kib = -1;
    in >> kib;
    return kib;
}

// A delivery of 253 chapters, the archive holding them in the reverse of the
// list's order; the hostile one also holds seven members of 100 MB nobody
// asks for, spread among the chapters in the archive's one folder. Whole
// Lodrin4 runs on each, in pairs: the hostile run against the plain one (the
// ratio, median of the pairs), the most memory each held, and what the
// archive's cache held at most.
int FeindlichesCabMessen(const std::string& selbst, const std::string& ordner, int paare) {
    const std::string lodrin4 = (fs::path(selbst).parent_path() / "Lodrin4").string();
    const std::string spitze = (fs::path(selbst).parent_path() / "peak_memory").string();
    const int kapitel = 253;
    const int muell = 7;
    const uint64_t muellGroesse = uint64_t(100) << 20;
    delivery::Builder d(2012);
    d.ManyChapters(kapitel).Pictures(0, 0).ReversedInCab();
    Fall schlicht{}, feindlich{};
    for (Fall* f : {&schlicht, &feindlich}) {
        f->ordner = ordner + (f == &schlicht ? "/cab-schlicht" : "/cab-feindlich");
        fs::create_directories(f->ordner);
        Installiere(*f, d, lodrin4, f->ordner);
        f->cabFolder = f->installation->Delivered().languageFolder;
        f->cabName = f->installation->Delivered().cabName;
        f->cabPath = f->installation->Delivered().cabPaths.at(0);
    }
    // The hostile archive: the same members with the junk between them (sparse
    // files of zeros, so that making it costs no disk).
    const std::string inhalt = ordner + "/cab-inhalt";
    fs::create_directories(inhalt);
    if (plat::StartProcess({"gcab", "-x", "-C", inhalt, schlicht.cabPath}, true) != 0) {
        std::fprintf(stderr, "gcab -x failed\n");
        return 1;
    }
    std::vector<std::string> namen;
    const auto& glieder = schlicht.installation->Delivered().members;
    for (size_t i = 0; i < glieder.size(); ++i) {
        namen.push_back(glieder[i]);
        if ((i + 1) % 36 == 0 && static_cast<int>(namen.size()) - static_cast<int>(i) - 1 < muell) {
            const std::string junk = "Muell" + std::to_string(namen.size()) + ".bin";
            std::ofstream(inhalt + "/" + junk).close();
            fs::resize_file(inhalt + "/" + junk, muellGroesse);
            namen.push_back(junk);
        }
    }
    fs::remove(feindlich.cabPath);
    cabfix::Gcab(feindlich.cabPath, inhalt, namen);
    fs::remove_all(inhalt);
    const double mb = static_cast<double>(fs::file_size(feindlich.cabPath)) / (1024.0 * 1024.0);
    const int junkCount = static_cast<int>(namen.size() - glieder.size());

    // What the cache held at most, told the run's requests (the list's order).
    installer::CabCache cabs;
    std::vector<std::string> gefragt;
    for (const auto& c : d.Chapters()) gefragt.push_back(c.FileName(2012));
    gefragt.push_back("zovo_" + d.YearDigits() + ".mdb");
    gefragt.push_back("Vizer" + d.YearDigits() + ".mdb");
    cabs.WillAskFor(gefragt);
    const std::string probe = ordner + "/cab-probe";
    fs::create_directories(probe);
    for (const auto& n : gefragt)
        installer::ExtractFileFromCab(feindlich.cabName, "@" + n, probe + "/" + n, 1, feindlich.cabFolder + "/", &cabs);
    fs::remove_all(probe);

    std::printf("\nhostile cabinet: %d chapters asked for in the reverse of the archive's order; the hostile\n"
                "archive (%.1f MB) also holds %d members of %llu MB nobody asks for; whole Lodrin4 runs,\n"
                "%d pairs after one warm-up pair\n\n",
                kapitel, mb, junkCount, static_cast<unsigned long long>(muellGroesse >> 20), paare);
    std::vector<double> zeitF, zeitS, verhaeltnis;
    for (int p = 0; p <= paare; ++p) {
        int rcF = 0, rcS = 0;
        double cpu = 0;
        const std::vector<std::string> befehlF{selbst, "--still", feindlich.programm,
                                               feindlich.installation->CommandLine(2012, 1)};
        const std::vector<std::string> befehlS{selbst, "--still", schlicht.programm,
                                               schlicht.installation->CommandLine(2012, 1)};
        const double f = Lauf(befehlF, feindlich.installation->CataloguePath("ka_12"), rcF, cpu);
        const double s = Lauf(befehlS, schlicht.installation->CataloguePath("ka_12"), rcS, cpu);
        if (rcF != 0 || rcS != 0) {
            std::fprintf(stderr, "hostile cabinet: a run failed (status %d, plain %d)\n", rcF, rcS);
            return 1;
        }
        if (p == 0) continue;
        zeitF.push_back(f);
        zeitS.push_back(s);
        verhaeltnis.push_back(f / s);
    }
    const long kibF = Spitze(spitze, selbst, feindlich, ordner), kibS = Spitze(spitze, selbst, schlicht, ordner);
    std::printf("%-28s %12.1f ms\n", "plain archive, run", bench::Median(zeitS));
    std::printf("%-28s %12.1f ms\n", "hostile archive, run", bench::Median(zeitF));
    std::printf("%-28s %12.2f      (%s)\n", "ratio hostile / plain", bench::Median(verhaeltnis),
                bench::Spanne(verhaeltnis).c_str());
    std::printf("%-28s %12.1f MB\n", "cache held at most", static_cast<double>(cabs.GetStats().heldPeak) / 1e6);
    std::printf("%-28s %12.1f MB\n", "peak memory, plain run", kibS / 1024.0);
    std::printf("%-28s %12.1f MB\n", "peak memory, hostile run", kibF / 1024.0);
    std::printf("%-28s %12lld\n", "folder unpacked again", static_cast<long long>(cabs.GetStats().restarts));
    std::fflush(stdout);
    return 0;
}

// ---------------------------------------------------------------- a cabinet in reverse order

// 800 chapters of 120 KB (about 94 MB unpacked, more than the cache's 64 MB
// memory budget) in an archive that holds them in the list's order and in one
// that holds them in reverse: each run asked for them in the list's order. The
// reversed archive against the one in order, in pairs: taken out through
// ExtractFileFromCab as the installation uses it (every name announced, what
// is passed over kept on the disk), and whole Lodrin4 runs; the most memory
// each whole run held. The goal: the reversed archive within 1.5
// times the one in order, memory bounded by the cache's budget.
int UmgekehrtMessen(const std::string& selbst, const std::string& ordner, int paare) {
    const std::string lodrin4 = (fs::path(selbst).parent_path() / "Lodrin4").string();
    const std::string spitze = (fs::path(selbst).parent_path() / "peak_memory").string();
    const int kapitel = 800;
    const size_t groesse = 120000;
    Fall geordnet{}, umgekehrt{};
    for (Fall* f : {&geordnet, &umgekehrt}) {
        delivery::Builder d(2012);
        d.ManyChapters(kapitel).ChapterBytes(groesse).Pictures(0, 0);
        if (f == &umgekehrt) d.ReversedInCab();
        f->kapitel = kapitel;
        f->umgekehrt = f == &umgekehrt;
        f->ordner = ordner + (f == &umgekehrt ? "/umgekehrt" : "/geordnet");
        fs::create_directories(f->ordner);
        Installiere(*f, d, lodrin4, f->ordner);
        f->cabFolder = f->installation->Delivered().languageFolder;
        f->cabName = f->installation->Delivered().cabName;
        f->cabPath = f->installation->Delivered().cabPaths.at(0);
        f->megabytes = static_cast<double>(fs::file_size(f->cabPath)) / (1024.0 * 1024.0);
        for (const auto& c : d.Chapters()) f->namen.push_back(c.FileName(2012));
        f->namen.push_back("zovo_" + d.YearDigits() + ".mdb");
        f->namen.push_back("Vizer" + d.YearDigits() + ".mdb");
        f->liste = f->ordner + "/liste.txt";
        std::ofstream l(f->liste);
        for (const auto& n : f->namen) l << n << "\n";
    }
    std::printf("\ncabinet in reverse order: %d chapters of about %zu bytes (archive %.1f MB), asked for in the\n"
                "list's order from an archive in that order and from one in reverse; %d pairs after one warm-up\n"
                "pair, each pair the reversed archive then the one in order; medians of wall time (ms) and of\n"
                "the pairs' ratios\n\n",
                kapitel, groesse, umgekehrt.megabytes, paare);
    std::printf("%-20s %12s %12s %8s %15s %9s\n", "candidate", "reversed ms", "in order ms", "ratio", "min-max",
                "cpu ratio");
    int fehler = 0;
    struct Kandidat {
        const char* name;
        std::function<std::vector<std::string>(const Fall&, const std::string&)> befehl;
        bool ganz;
    };
    const Kandidat kandidaten[] = {
        {"ExtractFileFromCab",
         [&](const Fall& f, const std::string& ziel) {
             return std::vector<std::string>{selbst, "--extrahieren", f.cabFolder, f.cabName, ziel, f.liste};
         },
         false},
        {"Lodrin4 run",
         [&](const Fall& f, const std::string&) {
             return std::vector<std::string>{selbst, "--still", f.programm, f.installation->CommandLine(2012, 1)};
         },
         true},
    };
    for (const Kandidat& k : kandidaten) {
        bench::Paarreihe reihe;
        for (int p = 0; p <= paare && !fehler; ++p) {
            int rcA = 0, rcB = 0;
            double ca = 0, cb = 0;
            const std::string zielA = k.ganz ? umgekehrt.installation->CataloguePath("ka_12") : umgekehrt.ordner + "/ziel";
            const std::string zielB = k.ganz ? geordnet.installation->CataloguePath("ka_12") : geordnet.ordner + "/ziel";
            const double ta = Lauf(k.befehl(umgekehrt, zielA), zielA, rcA, ca);
            const double tb = Lauf(k.befehl(geordnet, zielB), zielB, rcB, cb);
            if (rcA != 0 || rcB != 0 || (p == 0 && !GleicherInhalt(zielA, zielB, umgekehrt.namen))) {
                std::fprintf(stderr, "reverse order, %s: failed (status %d, in order %d) or different output\n",
                             k.name, rcA, rcB);
                fehler = 1;
            }
            if (p == 0) continue;
            reihe.Paar(ta, tb, ca, cb);
        }
        if (reihe.Leer()) continue;
        std::printf("%-20s %12.1f %12.1f %8.2f %15s %9.2f\n", k.name, bench::Median(reihe.zeitA),
                    bench::Median(reihe.zeitB), bench::Median(reihe.verhaeltnis), reihe.Spanne().c_str(),
                    bench::Median(reihe.cpuVerhaeltnis));
        std::fflush(stdout);
    }
    if (!fehler) {
        const long kibU = Spitze(spitze, selbst, umgekehrt, ordner), kibG = Spitze(spitze, selbst, geordnet, ordner);
        std::printf("%-20s %12.1f %12.1f MB (peak memory of a whole run)\n", "Lodrin4 run", kibU / 1024.0,
                    kibG / 1024.0);
    }
    std::fflush(stdout);
    return fehler;
}

// ---------------------------------------------------------------- chapters missing from the cabinet

// Deliveries that list n chapters none of which the archive holds (each is a
// line of the error file, with its title looked up in the chapter list), for
// n of 2,500 to 20,000: whole Lodrin4 runs of n chapters paired with runs of
// n/2, the ratio of each pair the cost of that doubling (2.0 when it grows in
// proportion; the goal is within 2.2).
int FehlendeKapitelMessen(const std::string& selbst, const std::string& ordner, int paare) {
    const std::string lodrin4 = (fs::path(selbst).parent_path() / "Lodrin4").string();
    const std::vector<int> groessen{2500, 5000, 10000, 20000};
    std::map<int, Fall> faelle;
    for (int n : groessen) {
        delivery::Builder d(2012);
        d.Pictures(0, 0);
        for (int i = 1; i <= n; ++i) d.Chapter("N", i, 2011).NotInCab();
        Fall& f = faelle[n];
        f.kapitel = n;
        f.ordner = ordner + "/fehlend-" + std::to_string(n);
        fs::create_directories(f.ordner);
        Installiere(f, d, lodrin4, f.ordner);
    }
    std::printf("\nchapters missing from the cabinet: whole Lodrin4 runs on deliveries listing n chapters that\n"
                "the archive lacks (each a line of the error file); %d pairs after one warm-up pair, n against\n"
                "n/2; medians of wall time (ms) and of the pairs' ratios (the doubling)\n\n",
                paare);
    std::printf("%8s %11s %11s %10s %15s %9s\n", "missing", "run ms", "n/2 ms", "doubling", "min-max", "cpu ratio");
    int fehler = 0;
    for (size_t g = 1; g < groessen.size() && !fehler; ++g) {
        Fall& gross = faelle[groessen[g]];
        Fall& halb = faelle[groessen[g - 1]];
        bench::Paarreihe reihe;
        for (int p = 0; p <= paare && !fehler; ++p) {
            int rcA = 0, rcB = 0;
            double ca = 0, cb = 0;
            const double ta = Lauf({selbst, "--still", gross.programm, gross.installation->CommandLine(2012, 1)},
                                   gross.installation->CataloguePath("ka_12"), rcA, ca);
            const double tb = Lauf({selbst, "--still", halb.programm, halb.installation->CommandLine(2012, 1)},
                                   halb.installation->CataloguePath("ka_12"), rcB, cb);
            std::error_code ec;
            const auto laenge = fs::file_size(gross.installation->ErrorFile(), ec);
            const bool gelistet = p > 0 || (!ec && laenge > 50u * static_cast<unsigned>(gross.kapitel));
            if (rcA != 0 || rcB != 0 || !gelistet) {
                std::fprintf(stderr, "%d missing chapters: a run failed (status %d, half %d) or listed too little\n",
                             gross.kapitel, rcA, rcB);
                fehler = 1;
            }
            if (p == 0) continue;
            reihe.Paar(ta, tb, ca, cb);
        }
        if (reihe.Leer()) continue;
        std::printf("%8d %11.1f %11.1f %10.2f %15s %9.2f\n", gross.kapitel, bench::Median(reihe.zeitA),
                    bench::Median(reihe.zeitB), bench::Median(reihe.verhaeltnis), reihe.Spanne().c_str(),
                    bench::Median(reihe.cpuVerhaeltnis));
        std::fflush(stdout);
    }
    return fehler;
}

// One of the cases above on its own:
// lodrin_bench --erneuerung|--feindliches-cab|--umgekehrt|--fehlende-kapitel [--paare N] [--ordner DIR]
int EinFall(const std::vector<std::string>& a) {
    int paare = 3;
    std::string ordner;
    for (size_t i = 1; i < a.size(); ++i) {
        if (a[i] == "--paare" && i + 1 < a.size())
            paare = std::max(1, std::atoi(a[++i].c_str()));
        else if (a[i] == "--ordner" && i + 1 < a.size())
            ordner = a[++i];
        else
            return Benutzung();
    }
    const bench::Arbeitsordner arbeitsordner(ordner, "lodrin-bench");
    if (arbeitsordner.Pfad().empty()) return 1;
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    const std::string selbst = fs::read_symlink("/proc/self/exe").string();
    if (a[0] == "--erneuerung") return ErneuerungMessen(selbst, arbeitsordner.Pfad(), paare);
    if (a[0] == "--umgekehrt") return UmgekehrtMessen(selbst, arbeitsordner.Pfad(), paare);
    if (a[0] == "--fehlende-kapitel") return FehlendeKapitelMessen(selbst, arbeitsordner.Pfad(), paare);
    return FeindlichesCabMessen(selbst, arbeitsordner.Pfad(), paare);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    if (!a.empty() && a[0] == "--extrahieren") return a.size() >= 5 ? Extrahieren(a) : Benutzung();
    if (!a.empty() && a[0] == "--still") return a.size() >= 2 ? Still(a) : Benutzung();
    if (!a.empty() && a[0] == "--entpacken") return a.size() == 3 ? Entpacken(a) : Benutzung();
    if (!a.empty() && a[0] == "--erneuern-allein") return a.size() == 2 ? ErneuernAllein(a[1]) : Benutzung();
    if (!a.empty() && (a[0] == "--erneuerung" || a[0] == "--feindliches-cab" || a[0] == "--umgekehrt" ||
                       a[0] == "--fehlende-kapitel"))
        return EinFall(a);

    int paare = 5;
    size_t groesse = 100000;
    std::string ordner;
    bool nurZip = false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == "--nur-zip")
            nurZip = true;
        else if (a[i] == "--paare" && i + 1 < a.size())
            paare = std::max(1, std::atoi(a[++i].c_str()));
        else if (a[i] == "--kapitelgroesse" && i + 1 < a.size())
            groesse = static_cast<size_t>(std::max(0LL, std::atoll(a[++i].c_str())));
        else if (a[i] == "--ordner" && i + 1 < a.size())
            ordner = a[++i];
        else
            return Benutzung();
    }
    const bench::Arbeitsordner arbeitsordner(ordner, "lodrin-bench");
    ordner = arbeitsordner.Pfad();
    if (ordner.empty()) {
        std::cerr << "cannot make a temporary folder\n";
        return 1;
    }
    const std::string selbst = fs::read_symlink("/proc/self/exe").string();
    const std::string lodrin4 = (fs::path(selbst).parent_path() / "Lodrin4").string();
    if (!fs::exists(lodrin4)) {
        std::cerr << "build the Lodrin4 target first: " << lodrin4 << "\n";
        return 1;
    }
    // The program's boxes and progress go to the console, never to a display.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    if (nurZip) return Bildarchivzeilen(ordner, selbst, paare);

    const Candidate gcab{"gcab -x", [](const Fall& f, const std::string& ziel) {
                             return std::vector<std::string>{"gcab", "-x", "-C", ziel, f.cabPath};
                         },
                         {}};
    const Candidate mitCache{"ExtractFileFromCab", [&](const Fall& f, const std::string& ziel) {
                                 return std::vector<std::string>{selbst, "--extrahieren", f.cabFolder, f.cabName, ziel,
                                                                 f.liste};
                             },
                             {}};
    const Candidate ohneCache{"each call opens", [&](const Fall& f, const std::string& ziel) {
                                  return std::vector<std::string>{selbst,  "--extrahieren", f.cabFolder, f.cabName,
                                                                  ziel,    f.liste,         "--ohne-cache"};
                              },
                              {}};
    const Candidate ganz{"Lodrin4 run",
                         [](const Fall& f, const std::string&) {
                             return std::vector<std::string>{"--still", f.programm,
                                                             f.installation->CommandLine(2012, 1)};
                         },
                         [](const Fall& f) { return f.installation->CataloguePath("ka_12"); }};
    struct Zeile {
        int kapitel;
        bool umgekehrt;
        const Candidate* kandidat;
    };
    const std::vector<Zeile> zeilen{
        {50, false, &mitCache},  {50, true, &mitCache},   {50, false, &ohneCache}, {50, false, &ganz},
        {200, false, &mitCache}, {200, true, &mitCache}, {200, false, &ganz},     {800, false, &mitCache},
        {800, true, &mitCache},  {800, false, &ganz},
    };

    std::printf("chapters of about %zu bytes; %d pairs after one warm-up pair, each pair the candidate then gcab -x;\n"
                "times are medians of wall time in milliseconds; a ratio is the median of the pairs' ratios\n"
                "(wall time, with its min-max, and CPU time of user and system)\n\n",
                groesse, paare);
    std::printf("%8s %7s %-9s %-20s %10s %10s %8s %15s %8s\n", "chapters", "MB", "archive", "candidate", "cand. ms",
                "gcab ms", "ratio", "min-max", "cpu ratio");
    int fehler = 0;
    std::vector<Fall> faelle;
    for (const Zeile& z : zeilen) {
        auto it = std::find_if(faelle.begin(), faelle.end(),
                               [&](const Fall& f) { return f.kapitel == z.kapitel && f.umgekehrt == z.umgekehrt; });
        if (it == faelle.end()) {
            faelle.push_back(Erzeuge(ordner, z.kapitel, z.umgekehrt, groesse, lodrin4));
            it = faelle.end() - 1;
        }
        const Fall& f = *it;
        const std::string zielA = z.kandidat->ordner ? z.kandidat->ordner(f) : f.ordner + "/ziel-a";
        const std::string zielB = f.ordner + "/ziel-b";
        bench::Paarreihe reihe;
        for (int p = 0; p <= paare; ++p) {
            int rcA = 0, rcB = 0;
            double ca = 0, cb = 0;
            std::vector<std::string> befehl = z.kandidat->befehl(f, zielA);
            if (befehl.front() == "--still") befehl.insert(befehl.begin(), selbst);
            const double ta = Lauf(befehl, zielA, rcA, ca);
            const double tb = Lauf(gcab.befehl(f, zielB), zielB, rcB, cb);
            if (rcA != 0 || rcB != 0 || (p == 0 && !GleicherInhalt(zielA, zielB, f.namen))) {
                std::fprintf(stderr, "%d chapters, %s: failed (status %d, gcab %d) or different output\n", f.kapitel,
                             z.kandidat->name.c_str(), rcA, rcB);
                fehler = 1;
                break;
            }
            if (p == 0) continue;  // warm-up
            reihe.Paar(ta, tb, ca, cb);
        }
        if (reihe.Leer()) continue;
        std::printf("%8d %7.1f %-9s %-20s %10.1f %10.1f %8.2f %15s %8.2f\n", f.kapitel, f.megabytes,
                    f.umgekehrt ? "reversed" : "in order", z.kandidat->name.c_str(), bench::Median(reihe.zeitA),
                    bench::Median(reihe.zeitB), bench::Median(reihe.verhaeltnis), reihe.Spanne().c_str(),
                    bench::Median(reihe.cpuVerhaeltnis));
        std::fflush(stdout);
    }
    fehler |= Bildarchivzeilen(ordner, selbst, paare);
    fehler |= ErneuerungMessen(selbst, ordner, paare);
    fehler |= FeindlichesCabMessen(selbst, ordner, paare);
    fehler |= UmgekehrtMessen(selbst, ordner, paare);
    fehler |= FehlendeKapitelMessen(selbst, ordner, paare);
    return fehler;
}
