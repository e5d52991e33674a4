// Benchmark of the catalogue installation: generates deliveries of 50, 200 and
// 800 chapters and times, as whole processes run in pairs one right after the
// other, taking every chapter (and the year databases) out of the archive
// through ExtractFileFromCab against the yardstick `gcab -x` unpacking the same
// archive. The figure to read is the median of the pairs' ratios, which holds
// when the machine's speed drifts between pairs.
//
//   lodrin_bench [--repeat PAIRS] [--chapter-bytes BYTES] [--folder DIR]
//
// The chapters are asked for in the list's order, once with the archive in the
// same order and once with it reversed; "each call opens" (50 chapters only: it
// grows with the square of the chapters) asks for them without keeping the
// archive open between chapters, as one call per chapter would. "Lodrin4 run"
// is the whole program on a KORVO installation with that delivery (lists
// renewed, every chapter and both year databases installed, the reorganisation
// flag set), without a display; its year directory is emptied before each run.
//
// Then eight cases of their own (each also on its own with --renewal,
// --hostile-cab, --reversed, --missing-chapters, --folders,
// --without-scratch, --whole-runs or --spill): the list renewal of
// 10,000 to 80,000 rows, each run paired with one of 1,000 rows, and what each
// doubling of the rows costs; a hostile cabinet (253 chapters asked for in the
// reverse of the archive's order, seven members of 100 MB nobody asks for)
// against the same cabinet without them, with the most memory each run held;
// 800 chapters of 120 KB from an archive in reverse order against the same
// archive in order (ratio), with the most memory each run held; runs whose
// 2,500 to 20,000 chapters are all missing from the archive, each doubling of
// them as a ratio; archives of four MS-ZIP folders among which the chapter
// list moves (in turn, in blocks, at random) against the same chapters in one
// folder; 800 chapters from an archive in reverse order with the scratch
// folder on a full tmpfs (root only) against the scratch folder on the disk,
// with each doubling of the chapters; whole runs on deliveries grown from
// the samples (MeasureWholeRuns), their chapters compressible or random
// ballast, their cabinet in the list's order, reversed or spread at random
// over four folders (MeasureWholeRunLayouts), against gcab -x of the same
// cabinet and against the run of half the chapters; and what the run keeps of
// the members it passes over, with a full scratch folder and a catalogue disk
// that holds the catalogue and little more (MeasureSpill).
//
// The timed children run this program again:
//
//   lodrin_bench --extract FOLDER CABNAME TARGET LISTFILE [--without-cache]
//   lodrin_bench --silent PROGRAM ARGUMENT...
//   lodrin_bench --renew-alone ROOT     (the renewal alone on the installation at ROOT)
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
//   lodrin_bench --unpack ARCHIVE TARGET      (the timed child)
//   lodrin_bench --zip-only [--repeat PAIRS]           (the picture archives alone)
//   lodrin_bench --cabinet-only [--repeat PAIRS]       (the rows against gcab -x alone)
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
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/mount.h>

#include "bench_support.h"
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
using Clock = std::chrono::steady_clock;

int Extract(const std::vector<std::string>& a) {
    if (a.size() < 5) return 2;
    const bool withoutCache = a.size() > 5 && a[5] == "--without-cache";
    std::ifstream listFile(a[4]);
    std::vector<std::string> names;
    for (std::string name; std::getline(listFile, name);)
        if (!name.empty()) names.push_back(name);
    // As the installation uses it: told every name to come, and keeping what
    // is passed over beside the list (the run's scratch folder).
    lodrin4::CabCache cabs;
    cabs.WillAskFor(names);
    cabs.KeepOnDiskIn(fs::path(a[4]).parent_path().string());
    int status = 0;
    for (const std::string& name : names) {
        if (lodrin4::ExtractFileFromCab(a[2], "@" + name, a[3] + "/" + name, 1, a[1] + "/",
                                          withoutCache ? nullptr : &cabs) == 0) {
            std::fprintf(stderr, "not extracted: %s\n", name.c_str());
            status = 1;
        }
    }
    return status;
}

// Unpacks a picture archive into its folder through the zip wrapper; the
// wrapper's answer (False for refused entries) is no failure of the child.
int Unpack(const std::vector<std::string>& a) {
    if (a.size() < 3) return 2;
    lodrin4::CKorZip zip;
    zip.ZielPfad(a[2]);
    zip.ZipDateiName(a[1]);
    zip.DateiNamenAuswahl("*");
    zip.ZIPDateiEntpacken();
    return 0;
}

int Silent(const std::vector<std::string>& a) {
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull < 0) return 126;
    ::dup2(devNull, 1);
    ::dup2(devNull, 2);
    std::vector<std::string> args(a.begin() + 1, a.end());
    std::vector<char*> argv;
    for (auto& x : args) argv.push_back(x.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    return 127;
}

// One delivery to time on.
struct Case {
    int chapters;
    bool reversed;  // the archive holds the chapters in the reverse of the list's order
    std::string folder, cabFolder, cabName, cabPath, listFile;
    std::vector<std::string> names;  // in the order asked for
    double megabytes = 0;
    // The installation that the whole program runs on, with its copy of the program.
    std::shared_ptr<lodrinfix::Installation> installation;
    std::string program;
};

// A KORVO installation with the same delivery for the whole program, in a
// temporary folder or the one given.
void Install(Case& f, const delivery::Builder& d, const std::string& lodrin4, const std::string& root = "") {
    f.installation = root.empty() ? std::make_shared<lodrinfix::Installation>()
                                    : std::make_shared<lodrinfix::Installation>(root);
    lodrinfix::Installation& inst = *f.installation;
    inst.WithCatalogueDelivery(d).Reorg({false});
    inst.Write();
    const std::string bin = inst.Root() + "/bin";
    fs::create_directories(bin);
    f.program = bin + "/Lodrin4";
    fs::copy_file(lodrin4, f.program);
    fs::permissions(f.program, fs::perms::owner_all);
    inst.WriteDeployment(bin);
}

Case MakeCase(const std::string& base, int chapters, bool reversed, size_t chapterBytes, const std::string& lodrin4) {
    Case f{chapters, reversed, base + "/" + std::to_string(chapters) + (reversed ? "r" : "a"), {}, {}, {}, {}, {}, 0, {}, {}};
    fs::create_directories(f.folder + "/inst");
    fs::create_directories(f.folder + "/cat");
    delivery::Builder d(2012);
    d.ManyChapters(chapters).ChapterBytes(chapterBytes).Pictures(0, 0);
    if (reversed) d.ReversedInCab();
    const delivery::Written w = d.Write(f.folder + "/inst", f.folder + "/cat");
    f.cabFolder = w.languageFolder;
    f.cabName = w.cabName;
    f.cabPath = w.cabPaths.at(0);
    f.megabytes = static_cast<double>(fs::file_size(f.cabPath)) / (1024.0 * 1024.0);
    for (const auto& c : d.Chapters()) f.names.push_back(c.FileName(2012));
    f.names.push_back("zovo_" + d.YearDigits() + ".mdb");
    f.names.push_back("Vizer" + d.YearDigits() + ".mdb");
    f.listFile = f.folder + "/list.txt";
    std::ofstream l(f.listFile);
    for (const auto& n : f.names) l << n << "\n";
    if (!reversed) Install(f, d, lodrin4);
    return f;
}

// A command timed as a whole process; it writes into the (empty) target folder,
// its own (folder) or the one it is given.
struct Candidate {
    std::string name;
    std::function<std::vector<std::string>(const Case&, const std::string& target)> command;
    std::function<std::string(const Case&)> folder;
};

// Wall time of one run; cpu gets its CPU time, which a busy machine disturbs
// less than the wall time.
double TimedRunAsItStands(const std::vector<std::string>& argv, int& rc, double& cpu) {
    const double cpu0 = bench::ChildCpuMs();
    const auto t0 = Clock::now();
    rc = plat::StartProcess(argv, true);
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    cpu = bench::ChildCpuMs() - cpu0;
    return wall;
}

// The same into an emptied target folder.
double TimedRun(const std::vector<std::string>& argv, const std::string& target, int& rc, double& cpu) {
    std::error_code ec;
    fs::remove_all(target, ec);
    fs::create_directories(target);
    return TimedRunAsItStands(argv, rc, cpu);
}

// A whole Lodrin4 run on the case's installation, timed as TimedRun times it
// (its year directory emptied first).
double WholeRun(const std::string& self, const Case& f, int& rc, double& cpu) {
    return TimedRun({self, "--silent", f.program, f.installation->CommandLine(2012, 1)},
                    f.installation->CataloguePath("ka_12"), rc, cpu);
}

bool SameContent(const std::string& a, const std::string& b, const std::vector<std::string>& names) {
    for (const auto& n : names) {
        std::ifstream fa(a + "/" + n, std::ios::binary), fb(b + "/" + n, std::ios::binary);
        std::string sa((std::istreambuf_iterator<char>(fa)), {}), sb((std::istreambuf_iterator<char>(fb)), {});
        if (!fa || !fb || sa != sb) return false;
    }
    return true;
}

int Usage() {
    std::cerr << "usage: lodrin_bench [--repeat PAIRS] [--chapter-bytes BYTES] [--folder DIR] "
                 "[--zip-only|--cabinet-only]\n"
                 "       lodrin_bench --renewal|--hostile-cab|--reversed|--missing-chapters|--folders|--without-scratch|\n"
                 "                    --whole-runs|--spill [--repeat PAIRS] [--folder DIR]\n"
                 "       lodrin_bench --extract FOLDER CABNAME TARGET LISTFILE [--without-cache]\n"
                 "       lodrin_bench --unpack ARCHIVE TARGET\n";
    return 2;
}

// One picture archive to time on.
struct PictureArchive {
    std::string name, path;
    size_t entries;
};

// A picture of a few kilobytes, each different.
std::string Picture(int i) {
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

std::vector<PictureArchive> PictureArchives(const std::string& folder) {
    std::vector<PictureArchive> out;
    {
        ziptest::ZipBuilder z;
        for (int i = 1; i <= 20000; ++i) {
            char n[32];
            std::snprintf(n, sizeof n, "Bild%05d.jpg", i);
            z.File(n, Picture(i));
        }
        out.push_back({"20,000 pictures", folder + "/many.zip", 20000});
        z.Write(out.back().path);
    }
    auto deep = [&](const std::string& name, int depth, int pictures) {
        ziptest::ZipBuilder z;
        for (int i = 1; i <= pictures; ++i) {
            std::string n = "t" + std::to_string(i);
            for (int k = 1; k < depth; ++k) n += "/a";
            z.File(n + "/bild.jpg", Picture(i));
        }
        out.push_back({name, folder + "/deep" + std::to_string(depth) + ".zip", static_cast<size_t>(pictures)});
        z.Write(out.back().path);
    };
    deep("5 x 1,000 folders deep", 1000, 5);
    deep("200 x 64 folders deep", 64, 200);
    return out;
}

// The picture archives, each against unzip; 1 when a run failed.
int PictureArchiveRows(const std::string& folder, const std::string& self, int pairs) {
    std::printf("\npicture archives; %d pairs after one warm-up pair, each pair CKorZip then unzip -o -qq;\n"
                "times are medians of wall time in milliseconds; a ratio is the median of the pairs' ratios\n\n",
                pairs);
    std::printf("%-24s %10s %10s %8s %15s %9s\n", "archive", "CKorZip ms", "unzip ms", "ratio", "min-max",
                "cpu ratio");
    int failed = 0;
    for (const PictureArchive& b : PictureArchives(folder)) {
        const std::string targetA = folder + "/target-a", targetB = folder + "/target-b";
        bench::PairSeries series;
        for (int p = 0; p <= pairs; ++p) {
            int rcA = 0, rcB = 0;
            double ca = 0, cb = 0;
            const double ta = TimedRun({self, "--unpack", b.path, targetA}, targetA, rcA, ca);
            const double tb = TimedRun({"unzip", "-o", "-qq", b.path, "-d", targetB}, targetB, rcB, cb);
            if (rcA != 0 || rcB != 0) {
                std::fprintf(stderr, "%s: failed (status %d, unzip %d)\n", b.name.c_str(), rcA, rcB);
                failed = 1;
                break;
            }
            if (p == 0) continue;   // warm-up
            series.Add(ta, tb, ca, cb);
        }
        if (series.Empty()) continue;
        std::printf("%-24s %10.1f %10.1f %8.2f %15s %9.2f\n", b.name.c_str(), bench::Median(series.timeA),
                    bench::Median(series.timeB), bench::Median(series.ratio), series.Span().c_str(),
                    bench::Median(series.cpuRatio));
        std::fflush(stdout);
    }
    std::error_code ec;
    fs::remove_all(folder + "/target-a", ec);
    fs::remove_all(folder + "/target-b", ec);
    return failed;
}

// ---------------------------------------------------------------- list renewal

// The renewal alone (KvKapLstErneuern) on the installation at `root`, as
// Main sets it up: exit status 0 when it ran through (its working copy is
// gone), 1 otherwise.
int RenewAlone(const std::string& root) {
    const std::string prog = root + "/prog";
    plat::SetDeploymentFolder(root + "/bin");
    lodrin4::SetzeProgrammVerzeichnis(prog);
    lodrin4::SetzeInstallationsVerzeichnis(root + "/inst");
    lodrin4::gDialog().DiaGrndDbName(prog + "/ko_grund.mdb");
    lodrin4::gDialog().DiaZusDbName(prog + "/ko_korvo.mdb");
    lodrin4::gDialog().gDSprache(1);
    lodrin4::gKorIni().KoGlbProgrammVerzeichnis(prog);
    lodrin4::iniKorvoDbEngine(prog + "/korvo.mdw");
    std::make_shared<lodrin4::CLodrin>()->KvKapLstErneuern();
    return fs::exists(root + "/stamm/KvLodrin.mdb") ? 1 : 0;
}

// Lists of n rows in both passes: targets of n rows, a delivery of n rows of
// which half match target rows (in other case) and half are new.
std::shared_ptr<lodrinfix::Installation> RenewalLists(const std::string& root, int n) {
    fs::create_directories(root);
    auto inst = std::make_shared<lodrinfix::Installation>(root);
    std::vector<lodrinfix::ChapterRow> target, delivered;
    for (int i = 0; i < n; ++i) {
        target.push_back({"N", int32_t(i), int16_t(1 + i % 3), int16_t(2011), int16_t(2012), "alt"});
        const bool matches = i % 2 == 0;
        delivered.push_back({matches ? "n" : "N", int32_t(matches ? i : n + i), int16_t(1 + i % 3), int16_t(2011),
                             int16_t(2012), "neu"});
    }
    inst->MasterList(target).MasterChapters(target).DeliveredList(delivered).DeliveredChapters(delivered).Reorg({false});
    inst->Write();
    fs::create_directories(root + "/bin");
    inst->WriteDeployment(root + "/bin");
    for (const char* listFile : {"KvKaplst.mdb", "kapliz.mdb"})
        fs::copy_file(inst->MasterPath(listFile), root + "/" + listFile + ".before");
    return inst;
}

// One timed renewal in a child process, on the lists as they were written:
// its wall time; cpu gets its CPU time (user and system).
double RenewalRun(const std::string& self, const std::string& root, int& rc, double& cpu) {
    for (const char* listFile : {"KvKaplst.mdb", "kapliz.mdb"}) {
        const std::string target = root + "/stamm/" + listFile;
        fs::remove(target);
        fs::copy_file(root + "/" + listFile + ".before", target);
    }
    const double cpu0 = bench::ChildCpuMs();
    const auto t0 = Clock::now();
    rc = plat::StartProcess({self, "--silent", self, "--renew-alone", root}, true);
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    cpu = bench::ChildCpuMs() - cpu0;
    return wall;
}

// The renewal of 10,000 to 80,000 rows. Each size is timed in pairs: with a
// renewal of 1,000 rows (the ratio to it), and with one of half its rows (the
// cost of that doubling, read directly from the pair rather than from two
// ratios, so that the small run's noise does not enter it twice). Medians of
// the pairs' ratios, by wall time and by CPU time, which a busy machine
// disturbs less. A renewal that reads the target once doubles its cost (2.0);
// one that looks each row up in an unindexed table quadruples it.
int MeasureRenewal(const std::string& self, const std::string& folder, int pairs) {
    const int small = 1000;
    const std::vector<int> sizes{5000, 10000, 20000, 40000, 80000};
    std::printf("\nlist renewal: targets of n rows, deliveries of n rows (half matching, half new), both lists;\n"
                "%d pairs after one warm-up pair each: n against %d rows, and n against n/2 rows (the doubling);\n"
                "medians of the pairs' ratios, wall time and CPU time (user and system)\n\n",
                pairs, small);
    std::printf("%8s %11s %12s %15s %11s %15s %12s %12s\n", "rows", "renewal ms", "ratio 1000", "min-max",
                "doubling", "min-max", "cpu 1000", "cpu doubling");
    std::map<int, std::shared_ptr<lodrinfix::Installation>> lists;
    auto root = [&](int n) { return folder + "/renewal-" + std::to_string(n); };
    lists[small] = RenewalLists(root(small), small);
    int failed = 0;
    for (size_t g = 0; g < sizes.size(); ++g) {
        const int n = sizes[g];
        lists[n] = RenewalLists(root(n), n);
        if (g == 0) continue;   // only the half of the next size
        std::vector<double> times, toSmall, doubling, cpuSmall, cpuDoubling;
        for (int p = 0; p <= pairs && !failed; ++p) {
            int rc[3] = {0, 0, 0};
            double cpu[3] = {0, 0, 0};
            const double a = RenewalRun(self, root(n), rc[0], cpu[0]);
            const double b = RenewalRun(self, root(small), rc[1], cpu[1]);
            const double h = RenewalRun(self, root(n / 2), rc[2], cpu[2]);
            if (rc[0] != 0 || rc[1] != 0 || rc[2] != 0) {
                std::fprintf(stderr, "renewal of %d rows: a run failed (%d, %d, %d)\n", n, rc[0], rc[1], rc[2]);
                failed = 1;
            }
            if (p == 0) continue;
            times.push_back(a);
            toSmall.push_back(a / b);
            doubling.push_back(a / h);
            cpuSmall.push_back(cpu[1] > 0 ? cpu[0] / cpu[1] : 0);
            cpuDoubling.push_back(cpu[2] > 0 ? cpu[0] / cpu[2] : 0);
        }
        if (times.empty()) continue;
        std::printf("%8d %11.1f %12.2f %15s %11.2f %15s %12.2f %12.2f\n", n, bench::Median(times),
                    bench::Median(toSmall), bench::Span(toSmall).c_str(), bench::Median(doubling),
                    bench::Span(doubling).c_str(), bench::Median(cpuSmall), bench::Median(cpuDoubling));
        std::fflush(stdout);
        std::error_code ec;
        fs::remove_all(root(n / 2), ec);
        lists.erase(n / 2);
    }
    return failed;
}

// ---------------------------------------------------------------- hostile cabinet

// The most memory a whole Lodrin4 run held (KiB), through peak_memory.
long PeakMemory(const std::string& peakMemory, const std::string& self, const Case& f, const std::string& folder) {
    const std::string file = folder + "/peak.txt";
    std::error_code ec;
    fs::remove_all(f.installation->CataloguePath("ka_12"), ec);
    fs::create_directories(f.installation->CataloguePath("ka_12"));
    if (plat::StartProcess({peakMemory, file, self, "--silent", f.program, f.installation->CommandLine(2012, 1)},
                           true) != 0)
        return -1;
    std::ifstream in(file);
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
int MeasureHostileCab(const std::string& self, const std::string& folder, int pairs) {
    const std::string lodrin4 = (fs::path(self).parent_path() / "Lodrin4").string();
    const std::string peakMemory = (fs::path(self).parent_path() / "peak_memory").string();
    const int chapters = 253;
    const int junkMembers = 7;
    const uint64_t junkBytes = uint64_t(100) << 20;
    delivery::Builder d(2012);
    d.ManyChapters(chapters).Pictures(0, 0).ReversedInCab();
    Case plain{}, hostile{};
    for (Case* f : {&plain, &hostile}) {
        f->folder = folder + (f == &plain ? "/cab-plain" : "/cab-hostile");
        fs::create_directories(f->folder);
        Install(*f, d, lodrin4, f->folder);
        f->cabFolder = f->installation->Delivered().languageFolder;
        f->cabName = f->installation->Delivered().cabName;
        f->cabPath = f->installation->Delivered().cabPaths.at(0);
    }
    // The hostile archive: the same members with the junk between them (sparse
    // files of zeros, so that making it costs no disk).
    const std::string contents = folder + "/cab-contents";
    fs::create_directories(contents);
    if (plat::StartProcess({"gcab", "-x", "-C", contents, plain.cabPath}, true) != 0) {
        std::fprintf(stderr, "gcab -x failed\n");
        return 1;
    }
    std::vector<std::string> names;
    const auto& members = plain.installation->Delivered().members;
    for (size_t i = 0; i < members.size(); ++i) {
        names.push_back(members[i]);
        if ((i + 1) % 36 == 0 && static_cast<int>(names.size()) - static_cast<int>(i) - 1 < junkMembers) {
            const std::string junk = "Junk" + std::to_string(names.size()) + ".bin";
            std::ofstream(contents + "/" + junk).close();
            fs::resize_file(contents + "/" + junk, junkBytes);
            names.push_back(junk);
        }
    }
    fs::remove(hostile.cabPath);
    cabfix::Gcab(hostile.cabPath, contents, names);
    fs::remove_all(contents);
    const double mb = static_cast<double>(fs::file_size(hostile.cabPath)) / (1024.0 * 1024.0);
    const int junkCount = static_cast<int>(names.size() - members.size());

    // What the cache held at most, told the run's requests (the list's order).
    lodrin4::CabCache cabs;
    std::vector<std::string> asked;
    for (const auto& c : d.Chapters()) asked.push_back(c.FileName(2012));
    asked.push_back("zovo_" + d.YearDigits() + ".mdb");
    asked.push_back("Vizer" + d.YearDigits() + ".mdb");
    cabs.WillAskFor(asked);
    const std::string probeFolder = folder + "/cab-probe";
    fs::create_directories(probeFolder);
    for (const auto& n : asked)
        lodrin4::ExtractFileFromCab(hostile.cabName, "@" + n, probeFolder + "/" + n, 1, hostile.cabFolder + "/", &cabs);
    fs::remove_all(probeFolder);

    std::printf("\nhostile cabinet: %d chapters asked for in the reverse of the archive's order; the hostile\n"
                "archive (%.1f MB) also holds %d members of %llu MB nobody asks for; whole Lodrin4 runs,\n"
                "%d pairs after one warm-up pair\n\n",
                chapters, mb, junkCount, static_cast<unsigned long long>(junkBytes >> 20), pairs);
    std::vector<double> timesHostile, timesPlain, ratio;
    for (int p = 0; p <= pairs; ++p) {
        int rcF = 0, rcS = 0;
        double cpu = 0;
        const std::vector<std::string> commandHostile{self, "--silent", hostile.program,
                                               hostile.installation->CommandLine(2012, 1)};
        const std::vector<std::string> commandPlain{self, "--silent", plain.program,
                                               plain.installation->CommandLine(2012, 1)};
        const double f = TimedRun(commandHostile, hostile.installation->CataloguePath("ka_12"), rcF, cpu);
        const double s = TimedRun(commandPlain, plain.installation->CataloguePath("ka_12"), rcS, cpu);
        if (rcF != 0 || rcS != 0) {
            std::fprintf(stderr, "hostile cabinet: a run failed (status %d, plain %d)\n", rcF, rcS);
            return 1;
        }
        if (p == 0) continue;
        timesHostile.push_back(f);
        timesPlain.push_back(s);
        ratio.push_back(f / s);
    }
    const long kibHostile = PeakMemory(peakMemory, self, hostile, folder), kibPlain = PeakMemory(peakMemory, self, plain, folder);
    std::printf("%-28s %12.1f ms\n", "plain archive, run", bench::Median(timesPlain));
    std::printf("%-28s %12.1f ms\n", "hostile archive, run", bench::Median(timesHostile));
    std::printf("%-28s %12.2f      (%s)\n", "ratio hostile / plain", bench::Median(ratio),
                bench::Span(ratio).c_str());
    std::printf("%-28s %12.1f MB\n", "cache held at most", static_cast<double>(cabs.GetStats().heldPeak) / 1e6);
    std::printf("%-28s %12.1f MB\n", "peak memory, plain run", kibPlain / 1024.0);
    std::printf("%-28s %12.1f MB\n", "peak memory, hostile run", kibHostile / 1024.0);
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
int MeasureReversed(const std::string& self, const std::string& folder, int pairs) {
    const std::string lodrin4 = (fs::path(self).parent_path() / "Lodrin4").string();
    const std::string peakMemory = (fs::path(self).parent_path() / "peak_memory").string();
    const int chapters = 800;
    const size_t chapterBytes = 120000;
    Case inOrder{}, reversed{};
    for (Case* f : {&inOrder, &reversed}) {
        delivery::Builder d(2012);
        d.ManyChapters(chapters).ChapterBytes(chapterBytes).Pictures(0, 0);
        if (f == &reversed) d.ReversedInCab();
        f->chapters = chapters;
        f->reversed = f == &reversed;
        f->folder = folder + (f == &reversed ? "/reversed" : "/in-order");
        fs::create_directories(f->folder);
        Install(*f, d, lodrin4, f->folder);
        f->cabFolder = f->installation->Delivered().languageFolder;
        f->cabName = f->installation->Delivered().cabName;
        f->cabPath = f->installation->Delivered().cabPaths.at(0);
        f->megabytes = static_cast<double>(fs::file_size(f->cabPath)) / (1024.0 * 1024.0);
        for (const auto& c : d.Chapters()) f->names.push_back(c.FileName(2012));
        f->names.push_back("zovo_" + d.YearDigits() + ".mdb");
        f->names.push_back("Vizer" + d.YearDigits() + ".mdb");
        f->listFile = f->folder + "/list.txt";
        std::ofstream l(f->listFile);
        for (const auto& n : f->names) l << n << "\n";
    }
    std::printf("\ncabinet in reverse order: %d chapters of about %zu bytes (archive %.1f MB), asked for in the\n"
                "list's order from an archive in that order and from one in reverse; %d pairs after one warm-up\n"
                "pair, each pair the reversed archive then the one in order; medians of wall time (ms) and of\n"
                "the pairs' ratios\n\n",
                chapters, chapterBytes, reversed.megabytes, pairs);
    std::printf("%-20s %12s %12s %8s %15s %9s\n", "candidate", "reversed ms", "in order ms", "ratio", "min-max",
                "cpu ratio");
    int failed = 0;
    struct RunKind {
        const char* name;
        std::function<std::vector<std::string>(const Case&, const std::string&)> command;
        bool wholeRun;
    };
    const RunKind runKinds[] = {
        {"ExtractFileFromCab",
         [&](const Case& f, const std::string& target) {
             return std::vector<std::string>{self, "--extract", f.cabFolder, f.cabName, target, f.listFile};
         },
         false},
        {"Lodrin4 run",
         [&](const Case& f, const std::string&) {
             return std::vector<std::string>{self, "--silent", f.program, f.installation->CommandLine(2012, 1)};
         },
         true},
    };
    for (const RunKind& k : runKinds) {
        bench::PairSeries series;
        for (int p = 0; p <= pairs && !failed; ++p) {
            int rcA = 0, rcB = 0;
            double ca = 0, cb = 0;
            const std::string targetA = k.wholeRun ? reversed.installation->CataloguePath("ka_12") : reversed.folder + "/target";
            const std::string targetB = k.wholeRun ? inOrder.installation->CataloguePath("ka_12") : inOrder.folder + "/target";
            const double ta = TimedRun(k.command(reversed, targetA), targetA, rcA, ca);
            const double tb = TimedRun(k.command(inOrder, targetB), targetB, rcB, cb);
            if (rcA != 0 || rcB != 0 || (p == 0 && !SameContent(targetA, targetB, reversed.names))) {
                std::fprintf(stderr, "reverse order, %s: failed (status %d, in order %d) or different output\n",
                             k.name, rcA, rcB);
                failed = 1;
            }
            if (p == 0) continue;
            series.Add(ta, tb, ca, cb);
        }
        if (series.Empty()) continue;
        std::printf("%-20s %12.1f %12.1f %8.2f %15s %9.2f\n", k.name, bench::Median(series.timeA),
                    bench::Median(series.timeB), bench::Median(series.ratio), series.Span().c_str(),
                    bench::Median(series.cpuRatio));
        std::fflush(stdout);
    }
    if (!failed) {
        const long kibReversed = PeakMemory(peakMemory, self, reversed, folder), kibInOrder = PeakMemory(peakMemory, self, inOrder, folder);
        std::printf("%-20s %12.1f %12.1f MB (peak memory of a whole run)\n", "Lodrin4 run", kibReversed / 1024.0,
                    kibInOrder / 1024.0);
    }
    std::fflush(stdout);
    return failed;
}

// ---------------------------------------------------------------- chapters missing from the cabinet

// Deliveries that list n chapters none of which the archive holds (each is a
// line of the error file, with its title looked up in the chapter list), for
// n of 2,500 to 20,000: whole Lodrin4 runs of n chapters paired with runs of
// n/2, the ratio of each pair the cost of that doubling (2.0 when it grows in
// proportion; the goal is within 2.2).
int MeasureMissingChapters(const std::string& self, const std::string& folder, int pairs) {
    const std::string lodrin4 = (fs::path(self).parent_path() / "Lodrin4").string();
    const std::vector<int> sizes{2500, 5000, 10000, 20000};
    std::map<int, Case> cases;
    for (int n : sizes) {
        delivery::Builder d(2012);
        d.Pictures(0, 0);
        for (int i = 1; i <= n; ++i) d.Chapter("N", i, 2011).NotInCab();
        Case& f = cases[n];
        f.chapters = n;
        f.folder = folder + "/missing-" + std::to_string(n);
        fs::create_directories(f.folder);
        Install(f, d, lodrin4, f.folder);
    }
    std::printf("\nchapters missing from the cabinet: whole Lodrin4 runs on deliveries listing n chapters that\n"
                "the archive lacks (each a line of the error file); %d pairs after one warm-up pair, n against\n"
                "n/2; medians of wall time (ms) and of the pairs' ratios (the doubling)\n\n",
                pairs);
    std::printf("%8s %11s %11s %10s %15s %9s\n", "missing", "run ms", "n/2 ms", "doubling", "min-max", "cpu ratio");
    int failed = 0;
    for (size_t g = 1; g < sizes.size() && !failed; ++g) {
        Case& large = cases[sizes[g]];
        Case& half = cases[sizes[g - 1]];
        bench::PairSeries series;
        for (int p = 0; p <= pairs && !failed; ++p) {
            int rcA = 0, rcB = 0;
            double ca = 0, cb = 0;
            const double ta = TimedRun({self, "--silent", large.program, large.installation->CommandLine(2012, 1)},
                                   large.installation->CataloguePath("ka_12"), rcA, ca);
            const double tb = TimedRun({self, "--silent", half.program, half.installation->CommandLine(2012, 1)},
                                   half.installation->CataloguePath("ka_12"), rcB, cb);
            std::error_code ec;
            const auto length = fs::file_size(large.installation->ErrorFile(), ec);
            const bool listed = p > 0 || (!ec && length > 50u * static_cast<unsigned>(large.chapters));
            if (rcA != 0 || rcB != 0 || !listed) {
                std::fprintf(stderr, "%d missing chapters: a run failed (status %d, half %d) or listed too little\n",
                             large.chapters, rcA, rcB);
                failed = 1;
            }
            if (p == 0) continue;
            series.Add(ta, tb, ca, cb);
        }
        if (series.Empty()) continue;
        std::printf("%8d %11.1f %11.1f %10.2f %15s %9.2f\n", large.chapters, bench::Median(series.timeA),
                    bench::Median(series.timeB), bench::Median(series.ratio), series.Span().c_str(),
                    bench::Median(series.cpuRatio));
        std::fflush(stdout);
    }
    return failed;
}

// ---------------------------------------------------------------- whole runs

// A delivery as make-samples makes it (N241 in three languages, N311, L102
// with extra files, N500 listed but missing from the cabinet), grown to n
// chapters with chapters of kind "N", every third in three languages; no
// picture archives (the year folder is emptied before each run).
delivery::Builder GrownDelivery(int n, size_t chapterBytes) {
    delivery::Builder d(2012);
    d.ChapterBytes(chapterBytes).Pictures(0, 0);
    d.Chapter("N", 241, 2011).Languages({1, 2, 3});
    d.Chapter("N", 311, 2011);
    d.Chapter("L", 102, 2011).Languages({1, 2}).Extras('D', {"plan.pdf", "liesmich.txt"}).Extras('F', {"plan.pdf"});
    d.Chapter("N", 500, 2011).NotInCab();
    for (int i = 5; i <= n; ++i) {
        if (i % 3 == 0)
            d.Chapter("N", 1000 + i, 2011).Languages({1, 2, 3});
        else
            d.Chapter("N", 1000 + i, 2011);
    }
    return d;
}

// The year folder as a run leaves it, checked after the run: every chapter of
// the cabinet byte-equal to what gcab -x unpacked, the extra files, the error
// file naming the missing chapter alone, the reorganisation flag set.
bool RunLeftWhatItShould(const Case& f, const std::string& gcabTarget) {
    const std::string year = f.installation->CataloguePath("ka_12");
    if (!SameContent(year, gcabTarget, f.names)) return false;
    if (!fs::is_regular_file(year + "/L102/D/liesmich.txt") || !fs::is_regular_file(year + "/L102/F/plan.pdf"))
        return false;
    std::ifstream e(f.installation->ErrorFile(), std::ios::binary);
    const std::string errors((std::istreambuf_iterator<char>(e)), {});
    size_t lines = 0;
    for (char c : errors) lines += c == '\n';
    if (lines != 3 || errors.find("/Kap_dfi/N5001112.ka1)") == std::string::npos) return false;
    try {
        const auto flag = f.installation->Rows(f.installation->MasterPath("Kapliste.mdb"), "SELECT fldReorg FROM tblReorg");
        return !flag.empty() && flag.front().at("fldReorg").AsInteger() == -1;
    } catch (...) {
        return false;
    }
}

// Makes `others` files that are no part of the delivery in the folder.
void OtherFiles(const std::string& folder, int others) {
    for (int i = 0; i < others; ++i) {
        char n[32];
        std::snprintf(n, sizeof n, "/A%05d0911.ka1", i);
        std::ofstream(folder + n) << "ein Kapitel eines anderen Jahres\n";
    }
}

// The year folder before a run: empty, or holding only the other files.
void ResetYearFolder(const Case& f, bool withOthers, int others) {
    const std::string year = f.installation->CataloguePath("ka_12");
    std::error_code ec;
    if (!withOthers) {
        fs::remove_all(year, ec);
        fs::create_directories(year);
        return;
    }
    for (const auto& n : f.names) fs::remove(year + "/" + n, ec);
    fs::remove_all(year + "/L102", ec);
    if (!fs::exists(year + "/A000000911.ka1")) OtherFiles(year, others);
}

// One whole Lodrin4 run on the case's installation, its year folder as it stands.
double RunAsItStands(const std::string& self, const Case& f, int& rc, double& cpu) {
    return TimedRunAsItStands({self, "--silent", f.program, f.installation->CommandLine(2012, 1)}, rc, cpu);
}

int MeasureWholeRunLayouts(const std::string& self, const std::string& folder, int pairs);

// One pair of timed runs: the run and its yardstick (p is the pair's number,
// 0 the warm-up), their wall and processor times; whether both did their job.
using TimedPair = std::function<bool(int p, double& ta, double& tb, double& ca, double& cb)>;

// One warm-up pair and `pairs` pairs while none failed (`failed` is set at
// the first that did).
bench::PairSeries Paired(int pairs, int& failed, const TimedPair& pair) {
    bench::PairSeries s;
    for (int p = 0; p <= pairs && !failed; ++p) {
        double ta = 0, tb = 0, ca = 0, cb = 0;
        if (!pair(p, ta, tb, ca, cb)) failed = 1;
        if (p > 0) s.Add(ta, tb, ca, cb);
    }
    return s;
}

// Whole Lodrin4 runs on deliveries grown from the samples to 100, 200, 400
// and 800 chapters of about 110 KB: each against gcab -x of its cabinet into
// an empty folder (the ratio; goal 1.5 at 800 chapters), and the run of 200
// chapters into a year folder that already holds 20,000 other files against
// the same run into an empty one (goal 1.1). Then the most memory a run of
// 800 chapters held against one of a single chapter (the base): the
// difference stays within the cabinet cache's budget, 64 MB. Medians of the
// pairs, with their spread; the load average of the machine with them. Last,
// the runs on chapters that do not compress and on cabinets of other layouts
// (MeasureWholeRunLayouts), with each doubling of the chapters.
int MeasureWholeRuns(const std::string& self, const std::string& folder, int pairs) {
    const size_t chapterBytes = 100000;
    const int others = 20000;
    std::map<int, Case> cases;
    for (int n : {1, 100, 200, 400, 800}) {
        const delivery::Builder d = GrownDelivery(n, chapterBytes);
        Case& f = cases[n];
        f.chapters = n;
        f.folder = folder + "/grown-" + std::to_string(n);
        fs::create_directories(f.folder);
        Install(f, d, (fs::path(self).parent_path() / "Lodrin4").string(), f.folder);
        f.cabPath = f.installation->Delivered().cabPaths.at(0);
        f.megabytes = static_cast<double>(fs::file_size(f.cabPath)) / (1024.0 * 1024.0);
        for (const auto& c : d.Chapters())
            if (c.inCab) f.names.push_back(c.FileName(2012));
        f.names.push_back("zovo_" + d.YearDigits() + ".mdb");
        f.names.push_back("Vizer" + d.YearDigits() + ".mdb");
    }
    double load[3] = {0, 0, 0};
    ::getloadavg(load, 3);
    std::printf("\nwhole runs: deliveries as make-samples makes them, grown to n chapters of about %zu bytes\n"
                "(one missing from the cabinet, one with extra files); %d pairs after one warm-up pair;\n"
                "medians of wall time (ms) and of the pairs' ratios; load average at the start %.1f %.1f %.1f\n\n",
                chapterBytes, pairs, load[0], load[1], load[2]);
    std::printf("%-34s %8s %10s %10s %8s %15s %9s\n", "row", "chapters", "run ms", "other ms", "ratio", "min-max",
                "cpu ratio");
    int failed = 0;
    const std::string gcabTarget = folder + "/gcab-target";
    auto row = [&](const std::string& name, int chapters, const bench::PairSeries& s) {
        if (s.Empty()) return;
        std::printf("%-34s %8d %10.1f %10.1f %8.2f %15s %9.2f\n", name.c_str(), chapters, bench::Median(s.timeA),
                    bench::Median(s.timeB), bench::Median(s.ratio), s.Span().c_str(), bench::Median(s.cpuRatio));
        std::fflush(stdout);
    };
    auto paired = [&](const TimedPair& pair) { return Paired(pairs, failed, pair); };
    // Against gcab -x.
    for (int n : {100, 200, 400, 800}) {
        const Case& f = cases[n];
        row("run / gcab -x", n, paired([&](int p, double& ta, double& tb, double& ca, double& cb) {
                int rcA = 0, rcB = 0;
                ResetYearFolder(f, false, others);
                ta = RunAsItStands(self, f, rcA, ca);
                tb = TimedRun({"gcab", "-x", "-C", gcabTarget, f.cabPath}, gcabTarget, rcB, cb);
                if (rcA == 0 && rcB == 0 && (p > 0 || RunLeftWhatItShould(f, gcabTarget))) return true;
                std::fprintf(stderr, "whole run of %d chapters: failed (status %d, gcab %d) or left something else\n",
                             n, rcA, rcB);
                return false;
            }));
    }
    // A year folder that holds 20,000 other files.
    {
        const Case& f = cases[200];
        row("20,000 other files / none", 200, paired([&](int p, double& ta, double& tb, double& ca, double& cb) {
                int rcA = 0, rcB = 0;
                ResetYearFolder(f, true, others);
                ta = RunAsItStands(self, f, rcA, ca);
                if (p == 0 && !RunLeftWhatItShould(f, gcabTarget)) rcA = -1;
                ResetYearFolder(f, false, others);
                tb = RunAsItStands(self, f, rcB, cb);
                if (rcA == 0 && rcB == 0) return true;
                std::fprintf(stderr, "run into a full year folder: failed (status %d, empty %d)\n", rcA, rcB);
                return false;
            }));
    }
    if (!failed) {
        const std::string peakMemory = (fs::path(self).parent_path() / "peak_memory").string();
        const long kibBase = PeakMemory(peakMemory, self, cases[1], folder);
        const long kibLarge = PeakMemory(peakMemory, self, cases[800], folder);
        std::printf("%-34s %8d %10.1f MB; base (1 chapter) %.1f MB: %.1f MB above it (budget 64 MB)\n",
                    "peak memory of a run", 800, kibLarge / 1024.0, kibBase / 1024.0, (kibLarge - kibBase) / 1024.0);
    }
    std::error_code ec;
    fs::remove_all(gcabTarget, ec);
    std::fflush(stdout);
    return failed || MeasureWholeRunLayouts(self, folder, pairs);
}

// ---------------------------------------------------------------- cabinets of several folders

// How the chapters of a delivery lie in the folders of its archive (the year
// databases close the last folder): chapter c of n in folder folderOf(c, n),
// each folder's chapters in the list's order or scrambled.
struct Layout {
    const char* name;
    int folders;
    int (*folderOf)(int chapter, int chapters);
    bool scrambled;
    bool reversed = false;   // each folder's chapters in the reverse of the list's order
};

unsigned Scramble(int c) { return static_cast<unsigned>(c) * 2654435761u >> 5; }

const Layout kOneFolder{"one folder", 1, [](int, int) { return 0; }, false};
const Layout kLayouts[] = {
    {"in turn", 4, [](int c, int) { return c % 4; }, false},
    {"blocks", 4, [](int c, int n) { return 3 - c * 4 / n; }, false},   // the folders in reverse
    {"random", 4, [](int c, int) { return static_cast<int>(Scramble(c) >> 3) % 4; }, true},
};

// An archive written again in the layout, MS-ZIP, from the members extracted
// into `contents`: `out`. names: the members, the first `chapters` of them
// the chapters in the list's order, the rest closing the last folder.
void Repack(const std::vector<std::string>& names, int chapters, const std::string& contents, const Layout& l,
            const std::string& out, cabfix::Checksums sums = cabfix::Checksums::None) {
    std::vector<std::vector<int>> in(static_cast<size_t>(l.folders));
    for (int c = 0; c < chapters; ++c) in[static_cast<size_t>(l.folderOf(c, chapters))].push_back(c);
    std::vector<std::vector<cabfix::Member>> folders(in.size());
    auto member = [&](size_t k) {
        std::ifstream file(contents + "/" + names[k], std::ios::binary);
        return cabfix::Member{names[k], std::string(std::istreambuf_iterator<char>(file), {})};
    };
    for (size_t g = 0; g < in.size(); ++g) {
        if (l.scrambled) std::sort(in[g].begin(), in[g].end(), [](int a, int b) { return Scramble(a) < Scramble(b); });
        if (l.reversed) std::reverse(in[g].begin(), in[g].end());
        for (int c : in[g]) folders[g].push_back(member(static_cast<size_t>(c)));
    }
    for (size_t k = static_cast<size_t>(chapters); k < names.size(); ++k) folders.back().push_back(member(k));
    cabfix::WriteFolders(out, folders, cabfix::Packing::MsZip, sums);
}

// A delivery of n chapters of 100 KB in an installation of its own, with its
// archive written again in each layout (kept beside the delivery, moved into
// the language folder for a run), and its members extracted for comparing.
struct FolderCase {
    Case c;
    std::string contents;
    std::map<std::string, std::string> archives;   // layout name -> archive
};

FolderCase MakeFolderCase(const std::string& folder, int chapters, const std::vector<const Layout*>& layouts,
                          const std::string& lodrin4) {
    FolderCase fc;
    Case& f = fc.c;
    delivery::Builder d(2012);
    d.ManyChapters(chapters).ChapterBytes(100000).Pictures(0, 0);
    f.chapters = chapters;
    f.folder = folder + "/folders-" + std::to_string(chapters);
    fs::create_directories(f.folder + "/archives");
    Install(f, d, lodrin4, f.folder);
    f.cabPath = f.installation->Delivered().cabPaths.at(0);
    for (const auto& c : d.Chapters()) f.names.push_back(c.FileName(2012));
    f.names.push_back("zovo_" + d.YearDigits() + ".mdb");
    f.names.push_back("Vizer" + d.YearDigits() + ".mdb");
    fc.contents = f.folder + "/contents";
    fs::create_directories(fc.contents);
    if (plat::StartProcess({"gcab", "-x", "-C", fc.contents, f.cabPath}, true) != 0)
        throw std::runtime_error("gcab -x failed");
    for (const Layout* l : layouts) {
        const std::string out = f.folder + "/archives/" + l->name + ".cab";
        Repack(f.names, f.chapters, fc.contents, *l, out);
        fc.archives[l->name] = out;
    }
    fs::remove(f.cabPath);
    return fc;
}

// A whole Lodrin4 run on the case with the archive of a layout; on `check`,
// whether every chapter and year database came out as delivered, no error
// file was written, and the reorganisation flag is set.
double FolderRun(const std::string& self, const FolderCase& fc, const std::string& layout, bool check, bool& ok,
                 double& cpu) {
    const Case& f = fc.c;
    const std::string archive = fc.archives.at(layout);
    fs::rename(archive, f.cabPath);
    int rc = 0;
    const std::string target = f.installation->CataloguePath("ka_12");
    const double t = WholeRun(self, f, rc, cpu);
    fs::rename(f.cabPath, archive);
    ok = rc == 0;
    if (ok && check) {
        const auto flag = f.installation->Rows(f.installation->MasterPath("Kapliste.mdb"), "SELECT fldReorg FROM tblReorg");
        ok = SameContent(target, fc.contents, f.names) && !fs::exists(f.installation->ErrorFile()) && flag.size() == 1 &&
             flag[0].at("fldReorg").AsLong() == -1;
    }
    return t;
}

// The folders an in-process extraction of every member (in the list's order)
// began, and how many of them again, with the cache as the installation uses it.
std::pair<int64_t, int64_t> FoldersBegun(const FolderCase& fc, const std::string& layout, const std::string& folder) {
    const Case& f = fc.c;
    const std::string cabFolder = f.folder + "/archives";
    const std::string probe = folder + "/probe";
    fs::create_directories(probe);
    lodrin4::CabCache cabs;
    cabs.WillAskFor(f.names);
    cabs.KeepOnDiskIn(probe);
    for (const auto& n : f.names)
        lodrin4::ExtractFileFromCab(layout + ".cab", "@" + n, probe + "/" + n, 1, cabFolder + "/", &cabs);
    fs::remove_all(probe);
    return {cabs.GetStats().folderStarts, cabs.GetStats().restarts};
}

// Deliveries of 200, 400 and 800 chapters of 100 KB whose archive holds four
// MS-ZIP folders, the chapter list moving between them in turn (and, for 800
// chapters, in blocks, the folders in reverse, and at random): whole Lodrin4
// runs, each paired with the run on the same chapters in one folder (the same
// writer). The goal: within 1.3 times, in any layout, and memory within the
// cache's budget plus the base.
int MeasureFolders(const std::string& self, const std::string& folder, int pairs) {
    const std::string lodrin4 = (fs::path(self).parent_path() / "Lodrin4").string();
    const std::string peakMemory = (fs::path(self).parent_path() / "peak_memory").string();
    std::printf("\ncabinet of four MS-ZIP folders: chapters of 100 KB asked for in the list's order, the archive\n"
                "holding them in turn, in blocks (the folders in reverse) or at random among its folders, against\n"
                "the same chapters in one folder; whole Lodrin4 runs, %d pairs after one warm-up pair; medians of\n"
                "wall time (ms) and of the pairs' ratios; folders begun (again) by the extraction alone\n\n",
                pairs);
    std::printf("%8s %-10s %11s %13s %8s %15s %9s %12s\n", "chapters", "layout", "run ms", "one folder ms", "ratio",
                "min-max", "cpu ratio", "begun/again");
    int failed = 0;
    for (const int chapters : {200, 400, 800}) {
        std::vector<const Layout*> layouts{&kOneFolder, &kLayouts[0]};
        if (chapters == 800) layouts = {&kOneFolder, &kLayouts[0], &kLayouts[1], &kLayouts[2]};
        const FolderCase fc = MakeFolderCase(folder, chapters, layouts, lodrin4);
        for (size_t k = 1; k < layouts.size() && !failed; ++k) {
            const std::string name = layouts[k]->name;
            bench::PairSeries series;
            for (int p = 0; p <= pairs && !failed; ++p) {
                bool okA = false, okB = false;
                double ca = 0, cb = 0;
                const double ta = FolderRun(self, fc, name, p == 0, okA, ca);
                const double tb = FolderRun(self, fc, kOneFolder.name, p == 0, okB, cb);
                if (!okA || !okB) {
                    std::fprintf(stderr, "%d chapters, %s: a run failed or its catalogue differs (%d, one folder %d)\n",
                                 chapters, name.c_str(), okA, okB);
                    failed = 1;
                }
                if (p > 0) series.Add(ta, tb, ca, cb);
            }
            if (series.Empty()) continue;
            const auto begun = FoldersBegun(fc, name, folder);
            std::printf("%8d %-10s %11.1f %13.1f %8.2f %15s %9.2f %7lld/%lld\n", chapters, name.c_str(),
                        bench::Median(series.timeA), bench::Median(series.timeB), bench::Median(series.ratio),
                        series.Span().c_str(), bench::Median(series.cpuRatio), static_cast<long long>(begun.first),
                        static_cast<long long>(begun.second));
            std::fflush(stdout);
        }
        if (chapters == 800 && !failed) {
            long kib[2] = {-1, -1};
            for (int k = 0; k < 2; ++k) {
                const std::string& archive = fc.archives.at(layouts[k]->name);
                fs::rename(archive, fc.c.cabPath);
                kib[k] = PeakMemory(peakMemory, self, fc.c, folder);
                fs::rename(fc.c.cabPath, archive);
            }
            std::printf("%8d %-10s %11.1f %13.1f MB (peak memory of a whole run; the cache's budget %zu MB)\n",
                        chapters, kLayouts[0].name, kib[1] / 1024.0, kib[0] / 1024.0,
                        lodrin4::CabCache::kDefaultSpillBudget >> 20);
        }
        std::error_code ec;
        fs::remove_all(fc.c.folder, ec);
    }
    return failed;
}

// ---------------------------------------------------------------- whole runs: contents and layouts

// The deliveries of the whole runs (GrownDelivery) with chapters of
// catalogue text, which compress, or of random ballast, which does not; their
// cabinet in the list's order (as gcab made it), in reverse (one MS-ZIP
// folder) and spread at random over four MS-ZIP folders.
struct Content {
    const char* name;
    bool ballast;
};
const Content kContents[] = {{"compressible", false}, {"incompressible", true}};
const Layout kListOrder{"list order", 1, [](int, int) { return 0; }, false};
const Layout kReversedOrder{"reversed", 1, [](int, int) { return 0; }, false, true};
const Layout kFourRandom{"4 folders, random", 4, [](int c, int) { return static_cast<int>(Scramble(c) >> 3) % 4; },
                         true};
const Layout* const kWholeRunLayouts[] = {&kListOrder, &kReversedOrder, &kFourRandom};

// A grown delivery in an installation of its own, its archive in each layout
// kept beside it (moved into the language folder for a run).
struct LayoutCase {
    Case c;
    std::map<std::string, std::string> archives;   // layout name -> archive
};

LayoutCase MakeLayoutCase(const std::string& folder, int n, const Content& content, const std::string& lodrin4) {
    LayoutCase lc;
    Case& f = lc.c;
    delivery::Builder d = GrownDelivery(n, 100000);
    if (content.ballast) d.RandomBallast();
    f.chapters = n;
    f.folder = folder + "/" + content.name + "-" + std::to_string(n);
    fs::create_directories(f.folder + "/archives");
    Install(f, d, lodrin4, f.folder);
    f.cabPath = f.installation->Delivered().cabPaths.at(0);
    for (const auto& c : d.Chapters())
        if (c.inCab) f.names.push_back(c.FileName(2012));
    const int inCab = static_cast<int>(f.names.size());
    f.names.push_back("zovo_" + d.YearDigits() + ".mdb");
    f.names.push_back("Vizer" + d.YearDigits() + ".mdb");
    const std::string contents = f.folder + "/contents";
    fs::create_directories(contents);
    if (plat::StartProcess({"gcab", "-x", "-C", contents, f.cabPath}, true) != 0)
        throw std::runtime_error("gcab -x failed");
    for (const Layout* l : kWholeRunLayouts) {
        const std::string out = f.folder + "/archives/" + l->name + ".cab";
        if (l == &kListOrder)
            fs::copy_file(f.cabPath, out);
        else
            Repack(f.names, inCab, contents, *l, out, cabfix::Checksums::Written);   // gcab -x unpacks it too
        lc.archives[l->name] = out;
    }
    fs::remove_all(contents);
    fs::remove(f.cabPath);
    f.megabytes = static_cast<double>(fs::file_size(lc.archives.at(kListOrder.name))) / (1024.0 * 1024.0);
    return lc;
}

// A whole Lodrin4 run on the case with the archive of the layout, into an
// empty year folder.
double LayoutRun(const std::string& self, const LayoutCase& lc, const std::string& layout, int& rc, double& cpu) {
    const Case& f = lc.c;
    const std::string& archive = lc.archives.at(layout);
    fs::rename(archive, f.cabPath);
    ResetYearFolder(f, false, 0);
    const double t = RunAsItStands(self, f, rc, cpu);
    fs::rename(f.cabPath, archive);
    return t;
}

// Whole Lodrin4 runs on deliveries of 100 to 800 chapters of 100 KB, their
// chapters compressible or not, their cabinet in each layout: the run of 800
// chapters against gcab -x of the same cabinet (goal 1.5 wall, 2 processor
// time), and each run against the run of half the chapters in the same
// layout (the doubling; goal 2.1). Medians of the pairs, with their spread.
int MeasureWholeRunLayouts(const std::string& self, const std::string& folder, int pairs) {
    const std::string lodrin4 = (fs::path(self).parent_path() / "Lodrin4").string();
    const std::string gcabTarget = folder + "/gcab-target";
    double load[3] = {0, 0, 0};
    ::getloadavg(load, 3);
    std::printf("\nwhole runs by content and layout: the deliveries above with chapters of catalogue text\n"
                "(compressible) or of random ballast (incompressible), the cabinet in the list's order, in reverse,\n"
                "or spread at random over four folders; %d pairs after one warm-up pair; medians of wall time\n"
                "(ms) and of the pairs' ratios (wall and processor time); load average at the start %.1f %.1f %.1f\n\n",
                pairs, load[0], load[1], load[2]);
    std::printf("%-15s %-18s %-22s %8s %10s %10s %8s %15s %9s\n", "content", "layout", "against", "chapters",
                "run ms", "other ms", "ratio", "min-max", "cpu ratio");
    int failed = 0;
    for (const Content& content : kContents) {
        std::map<int, LayoutCase> cases;
        for (int n : {100, 200, 400, 800}) cases.emplace(n, MakeLayoutCase(folder, n, content, lodrin4));
        for (const Layout* l : kWholeRunLayouts) {
            auto row = [&](const char* against, int n, const bench::PairSeries& s) {
                if (s.Empty()) return;
                std::printf("%-15s %-18s %-22s %8d %10.1f %10.1f %8.2f %15s %9.2f\n", content.name, l->name, against, n,
                            bench::Median(s.timeA), bench::Median(s.timeB), bench::Median(s.ratio), s.Span().c_str(),
                            bench::Median(s.cpuRatio));
                std::fflush(stdout);
            };
            auto paired = [&](const TimedPair& pair) { return Paired(pairs, failed, pair); };
            const LayoutCase& whole = cases.at(800);
            row("gcab -x", 800, paired([&](int p, double& ta, double& tb, double& ca, double& cb) {
                    int rcA = 0, rcB = 0;
                    ta = LayoutRun(self, whole, l->name, rcA, ca);
                    tb = TimedRun({"gcab", "-x", "-C", gcabTarget, whole.archives.at(l->name)}, gcabTarget, rcB, cb);
                    if (rcA == 0 && rcB == 0 && (p > 0 || RunLeftWhatItShould(whole.c, gcabTarget))) return true;
                    std::fprintf(stderr, "%s, %s: the run failed (status %d, gcab %d) or left something else\n",
                                 content.name, l->name, rcA, rcB);
                    return false;
                }));
            for (int n : {200, 400, 800}) {
                const LayoutCase& large = cases.at(n);
                const LayoutCase& half = cases.at(n / 2);
                row("run of half the chapters", n, paired([&](int, double& ta, double& tb, double& ca, double& cb) {
                        int rcA = 0, rcB = 0;
                        ta = LayoutRun(self, large, l->name, rcA, ca);
                        tb = LayoutRun(self, half, l->name, rcB, cb);
                        return rcA == 0 && rcB == 0;
                    }));
            }
        }
        std::error_code ec;
        for (auto& [n, lc] : cases) fs::remove_all(lc.c.folder, ec);
        if (failed) break;
    }
    std::error_code ec;
    fs::remove_all(gcabTarget, ec);
    return failed;
}

// ---------------------------------------------------------------- no usable scratch folder

// Deliveries of 200, 400 and 800 chapters of 120 KB in an archive holding
// them in reverse, with the scratch folder on a tmpfs of 1 MB, which fills
// long before the chapters passed over are kept: whole Lodrin4 runs of 800
// chapters against the same run with the scratch folder on the disk, and each
// doubling of the chapters. The goal: linear (each doubling near 2, the run
// near the one with a scratch folder). Mounting the tmpfs needs root; without
// it the rows are left out.
int MeasureWithoutScratch(const std::string& self, const std::string& folder, int pairs) {
    const std::string lodrin4 = (fs::path(self).parent_path() / "Lodrin4").string();
    std::printf("\nno usable scratch folder: chapters of 120 KB from an archive in reverse order, the scratch\n"
                "folder on a tmpfs of 1 MB; whole Lodrin4 runs, %d pairs after one warm-up pair; medians of wall\n"
                "time (ms) and of the pairs' ratios\n\n",
                pairs);
    std::map<std::string, Case> cases;
    std::vector<std::string> mounted;
    auto make = [&](int chapters, bool tmpfs) {
        Case& f = cases[std::to_string(chapters) + (tmpfs ? "t" : "d")];
        delivery::Builder d(2012);
        d.ManyChapters(chapters).ChapterBytes(120000).Pictures(0, 0).ReversedInCab();
        f.chapters = chapters;
        f.folder = folder + "/scratch-" + std::to_string(chapters) + (tmpfs ? "-tmpfs" : "-disk");
        fs::create_directories(f.folder);
        Install(f, d, lodrin4, f.folder);
        for (const auto& c : d.Chapters()) f.names.push_back(c.FileName(2012));
        f.names.push_back("zovo_" + d.YearDigits() + ".mdb");
        f.names.push_back("Vizer" + d.YearDigits() + ".mdb");
        if (!tmpfs) return true;
        const std::string scratch = f.installation->ScratchPath();
        fs::create_directories(scratch);
        if (::mount("tmpfs", scratch.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0700") != 0) return false;
        mounted.push_back(scratch);
        return true;
    };
    int failed = 0;
    if (!make(800, true)) {
        std::printf("(left out: mounting a tmpfs needs root)\n");
        return 0;
    }
    make(800, false);
    make(400, true);
    make(200, true);
    std::printf("%-34s %11s %11s %8s %15s %9s\n", "runs", "run ms", "against ms", "ratio", "min-max", "cpu ratio");
    const std::pair<const char*, std::pair<std::string, std::string>> rows[] = {
        {"800, tmpfs full / scratch on disk", {"800t", "800d"}},
        {"400 / 200, tmpfs full", {"400t", "200t"}},
        {"800 / 400, tmpfs full", {"800t", "400t"}},
    };
    for (const auto& [what, runs] : rows) {
        Case& a = cases.at(runs.first);
        Case& b = cases.at(runs.second);
        bench::PairSeries series;
        for (int p = 0; p <= pairs && !failed; ++p) {
            int rcA = 0, rcB = 0;
            double ca = 0, cb = 0;
            const double ta = WholeRun(self, a, rcA, ca);
            const double tb = WholeRun(self, b, rcB, cb);
            const bool listed = fs::exists(a.installation->ErrorFile()) || fs::exists(b.installation->ErrorFile());
            const bool same = a.chapters != b.chapters ||
                              SameContent(a.installation->CataloguePath("ka_12"), b.installation->CataloguePath("ka_12"),
                                          a.names);
            const size_t installed = static_cast<size_t>(std::distance(
                fs::directory_iterator(a.installation->CataloguePath("ka_12")), fs::directory_iterator()));
            if (rcA != 0 || rcB != 0 || listed || !same || installed != a.names.size()) {
                std::fprintf(stderr, "%s: a run failed (status %d, %d), listed a chapter, or installed %zu files%s\n",
                             what, rcA, rcB, installed, same ? "" : " that differ");
                failed = 1;
            }
            if (p > 0) series.Add(ta, tb, ca, cb);
        }
        if (series.Empty()) continue;
        std::printf("%-34s %11.1f %11.1f %8.2f %15s %9.2f\n", what, bench::Median(series.timeA),
                    bench::Median(series.timeB), bench::Median(series.ratio), series.Span().c_str(),
                    bench::Median(series.cpuRatio));
        std::fflush(stdout);
    }
    for (const std::string& m : mounted) ::umount2(m.c_str(), MNT_DETACH);
    return failed;
}

// ---------------------------------------------------------------- the spill

// How the members of a spill case lie in its archive (MS-ZIP, our writer): the
// year databases first in the first folder, as deliveries made on Windows
// hold them; then the chapters in the list's order, in reverse, or at random
// over four folders (each folder's chapters scrambled).
enum class SpillLayout { ListOrder, Reversed, Random };
const char* Name(SpillLayout l) {
    return l == SpillLayout::ListOrder ? "list order" : l == SpillLayout::Reversed ? "reversed" : "random, 4 folders";
}

void WriteSpillCabinet(const std::string& contents, const std::vector<std::string>& chapters,
                       const std::vector<std::string>& years, SpillLayout l, const std::string& out) {
    auto member = [&](const std::string& name) {
        std::ifstream file(contents + "/" + name, std::ios::binary);
        return cabfix::Member{name, std::string(std::istreambuf_iterator<char>(file), {})};
    };
    const int n = static_cast<int>(chapters.size());
    std::vector<std::vector<int>> in(l == SpillLayout::Random ? 4 : 1);
    for (int c = 0; c < n; ++c) {
        const int k = l == SpillLayout::Reversed ? n - 1 - c : c;
        in[l == SpillLayout::Random ? (Scramble(k) >> 3) % 4 : 0].push_back(k);
    }
    if (l == SpillLayout::Random)
        for (auto& g : in) std::sort(g.begin(), g.end(), [](int a, int b) { return Scramble(a) < Scramble(b); });
    std::vector<std::vector<cabfix::Member>> folders(in.size());
    for (const std::string& y : years) folders[0].push_back(member(y));
    for (size_t g = 0; g < in.size(); ++g)
        for (int c : in[g]) folders[g].push_back(member(chapters[static_cast<size_t>(c)]));
    cabfix::WriteFolders(out, folders);
}

// A delivery of n chapters in an installation of its own, its members
// extracted for comparing and for writing its archive in each layout.
struct SpillCase {
    Case c;
    std::string contents;
    std::vector<std::string> chapters, years;
    int64_t unpacked = 0;   // the bytes of every member
};

SpillCase MakeSpillCase(const std::string& folder, int chapters, size_t chapterBytes, const std::string& lodrin4) {
    SpillCase sc;
    Case& f = sc.c;
    delivery::Builder d(2012);
    d.ManyChapters(chapters).ChapterBytes(chapterBytes).YearDatabasesFirstInCab().Pictures(0, 0);
    f.chapters = chapters;
    f.folder = folder + "/spill-" + std::to_string(chapters);
    fs::create_directories(f.folder);
    Install(f, d, lodrin4, f.folder);
    f.cabFolder = f.installation->Delivered().languageFolder;
    f.cabPath = f.installation->Delivered().cabPaths.at(0);
    f.cabName = fs::path(f.cabPath).filename().string();
    for (const auto& c : d.Chapters()) sc.chapters.push_back(c.FileName(2012));
    sc.years = {"zovo_" + d.YearDigits() + ".mdb", "Vizer" + d.YearDigits() + ".mdb"};
    f.names = sc.chapters;
    f.names.insert(f.names.end(), sc.years.begin(), sc.years.end());
    sc.contents = f.folder + "/contents";
    fs::create_directories(sc.contents);
    if (plat::StartProcess({"gcab", "-x", "-C", sc.contents, f.cabPath}, true) != 0)
        throw std::runtime_error("gcab -x failed");
    for (const std::string& n : f.names) sc.unpacked += static_cast<int64_t>(fs::file_size(sc.contents + "/" + n));
    return sc;
}

// The bytes the files below a folder take on their disk.
int64_t TakenBelow(const std::string& folder) {
    int64_t bytes = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        struct stat st {};
        if (::lstat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) bytes += static_cast<int64_t>(st.st_blocks) * 512;
    }
    return bytes;
}

// Fills the folder's disk to the last byte.
void Fill(const std::string& folder) {
    const int fd = ::open((folder + "/fill").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string block(65536, 'x');
    for (size_t n = block.size(); n > 0;) {
        if (::write(fd, block.data(), n) < 0) n /= 2;   // the last pages, as far as they go
    }
    ::close(fd);
}

// The spill's peak of an extraction of every member as the installation asks
// for them (the chapters in the list's order, then the year databases; every
// name announced, the scratch folder on the disk): the most bytes kept at one
// time, and the bytes written to the disk.
std::pair<int64_t, int64_t> SpillOf(const SpillCase& sc, const std::string& cabFolder, const std::string& cabName,
                                    const std::string& folder) {
    const std::string target = folder + "/spill-target", scratch = folder + "/spill-scratch";
    fs::remove_all(target);
    fs::create_directories(target);
    fs::create_directories(scratch);
    lodrin4::CabCache cabs;
    cabs.WillAskFor(sc.c.names);
    cabs.KeepOnDiskIn(scratch);
    for (const std::string& n : sc.c.names)
        if (lodrin4::ExtractFileFromCab(cabName, "@" + n, target + "/" + n, 1, cabFolder + "/", &cabs) == 0)
            throw std::runtime_error("not extracted: " + n);
    const lodrin4::CabCache::Stats& st = cabs.GetStats();
    fs::remove_all(target);
    return {st.spillPeak, st.diskBytes};
}

// What the run keeps of the members it passes over (the spill), and gives
// back as they are delivered:
// - whole Lodrin4 runs of 100 chapters of 120 KB with the scratch folder on a
//   tmpfs of 1 MB filled to its last byte and the catalogue folder on a tmpfs
//   of the installed catalogue's size plus 10%, in the list's order (the year
//   databases at the archive's start, asked for last), in reverse and at
//   random over four folders: the chapters installed (goal: 100 of 100), the
//   run's status and its wall time, medians of the runs (root only: it mounts
//   the tmpfs; without root these rows are left out);
// - the spill's peak of 800 chapters of 100 KB, in the same layouts, taken out
//   as the installation takes them: the most bytes kept at one time against
//   the archive's unpacked size (goal in the list's order: under 5%), and
//   the bytes written to the disk.
int MeasureSpill(const std::string& self, const std::string& folder, int pairs) {
    const std::string lodrin4 = (fs::path(self).parent_path() / "Lodrin4").string();
    const SpillLayout layouts[] = {SpillLayout::ListOrder, SpillLayout::Reversed, SpillLayout::Random};
    int failed = 0;
    std::printf("\nthe spill: 100 chapters of 120 KB, the year databases at the archive's start; the scratch folder\n"
                "on a full tmpfs of 1 MB, the catalogue on a tmpfs of the installed catalogue plus 10%%; whole\n"
                "Lodrin4 runs, %d each; medians\n\n",
                pairs);
    {
        SpillCase sc = MakeSpillCase(folder, 100, 120000, lodrin4);
        Case& f = sc.c;
        lodrinfix::Installation& inst = *f.installation;
        const std::string catalogue = inst.CataloguePath(), scratch = inst.ScratchPath();
        // The installed catalogue, from a run with room enough.
        int rc = 0;
        double cpu = 0;
        WholeRun(self, f, rc, cpu);
        const int64_t installed = TakenBelow(catalogue);
        fs::create_directories(scratch);
        const std::string size = "size=" + std::to_string((installed + installed / 10 + 4095) / 4096 * 4096);
        if (rc != 0 || ::mount("tmpfs", scratch.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0700") != 0) {
            std::printf("(left out: %s)\n", rc != 0 ? "the run with room enough failed" : "mounting a tmpfs needs root");
            failed = rc != 0;
        } else {
            Fill(scratch);
            std::printf("%-20s %10s %9s %8s %10s\n", "archive", "installed", "status", "run ms", "catalogue");
            for (SpillLayout l : layouts) {
                WriteSpillCabinet(sc.contents, sc.chapters, sc.years, l, f.cabPath);
                if (::mount("tmpfs", catalogue.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) != 0) {
                    std::fprintf(stderr, "cannot mount the catalogue's tmpfs\n");
                    failed = 1;
                    break;
                }
                std::vector<double> times, counts, statuses;
                for (int p = 0; p < pairs; ++p) {
                    fs::remove(inst.ErrorFile());
                    const double t = WholeRun(self, f, rc, cpu);
                    int good = 0;
                    for (const std::string& n : sc.chapters)
                        good += SameContent(inst.CataloguePath("ka_12"), sc.contents, {n});
                    times.push_back(t);
                    counts.push_back(good);
                    statuses.push_back(rc);
                    if (good != 100 || rc != 0) failed = 1;
                }
                ::umount2(catalogue.c_str(), MNT_DETACH);
                std::printf("%-20s %6.0f/100 %9.0f %8.1f %7.1f MB\n", Name(l), bench::Median(counts),
                            bench::Median(statuses), bench::Median(times), static_cast<double>(installed) * 1.1 / 1e6);
                std::fflush(stdout);
            }
            ::umount2(scratch.c_str(), MNT_DETACH);
        }
        WriteSpillCabinet(sc.contents, sc.chapters, sc.years, SpillLayout::ListOrder, f.cabPath);
    }

    std::printf("\nthe spill's peak: 800 chapters of 100 KB taken out as the installation takes them (the year\n"
                "databases asked for last), %d times each; medians of the most bytes kept at one time, on the\n"
                "disk and in memory, against the archive's unpacked size, and of the bytes written to the disk\n\n",
                pairs);
    SpillCase sc = MakeSpillCase(folder, 800, 100000, lodrin4);
    const std::string archives = sc.c.folder + "/archives";
    fs::create_directories(archives);
    std::printf("%-20s %12s %10s %8s %14s\n", "archive", "unpacked MB", "peak MB", "peak %", "written MB");
    for (SpillLayout l : layouts) {
        WriteSpillCabinet(sc.contents, sc.chapters, sc.years, l, archives + "/Kap.cab");
        std::vector<double> peaks, written;
        for (int p = 0; p < pairs; ++p) {
            const auto [peak, disk] = SpillOf(sc, archives, "Kap.cab", folder);
            peaks.push_back(static_cast<double>(peak));
            written.push_back(static_cast<double>(disk));
        }
        const double peak = bench::Median(peaks), unpacked = static_cast<double>(sc.unpacked);
        if (l == SpillLayout::ListOrder && peak >= 0.05 * unpacked) failed = 1;
        std::printf("%-20s %12.1f %10.2f %7.2f%% %14.2f\n", Name(l), unpacked / 1e6, peak / 1e6, 100.0 * peak / unpacked,
                    bench::Median(written) / 1e6);
        std::fflush(stdout);
    }
    return failed;
}

// One of the cases above on its own:
// lodrin_bench --renewal|--hostile-cab|--reversed|--missing-chapters|--folders|--without-scratch|--whole-runs|
//              --spill [--repeat PAIRS] [--folder DIR]
int OneCase(const std::vector<std::string>& a) {
    int pairs = 3;
    std::string folder;
    for (size_t i = 1; i < a.size(); ++i) {
        if (a[i] == "--repeat" && i + 1 < a.size())
            pairs = std::max(1, std::atoi(a[++i].c_str()));
        else if (a[i] == "--folder" && i + 1 < a.size())
            folder = a[++i];
        else
            return Usage();
    }
    const bench::WorkFolder workFolder(folder, "lodrin-bench");
    if (workFolder.Path().empty()) return 1;
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    if (a[0] == "--renewal") return MeasureRenewal(self, workFolder.Path(), pairs);
    if (a[0] == "--reversed") return MeasureReversed(self, workFolder.Path(), pairs);
    if (a[0] == "--missing-chapters") return MeasureMissingChapters(self, workFolder.Path(), pairs);
    if (a[0] == "--whole-runs") return MeasureWholeRuns(self, workFolder.Path(), pairs);
    if (a[0] == "--folders") return MeasureFolders(self, workFolder.Path(), pairs);
    if (a[0] == "--without-scratch") return MeasureWithoutScratch(self, workFolder.Path(), pairs);
    if (a[0] == "--spill") return MeasureSpill(self, workFolder.Path(), pairs);
    return MeasureHostileCab(self, workFolder.Path(), pairs);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    if (!a.empty() && a[0] == "--extract") return a.size() >= 5 ? Extract(a) : Usage();
    if (!a.empty() && a[0] == "--silent") return a.size() >= 2 ? Silent(a) : Usage();
    if (!a.empty() && a[0] == "--unpack") return a.size() == 3 ? Unpack(a) : Usage();
    if (!a.empty() && a[0] == "--renew-alone") return a.size() == 2 ? RenewAlone(a[1]) : Usage();
    if (!a.empty() && (a[0] == "--renewal" || a[0] == "--hostile-cab" || a[0] == "--reversed" ||
                       a[0] == "--missing-chapters" || a[0] == "--folders" || a[0] == "--without-scratch" ||
                       a[0] == "--whole-runs" || a[0] == "--spill"))
        return OneCase(a);

    int pairs = 5;
    size_t chapterBytes = 100000;
    std::string folder;
    bool zipOnly = false, cabinetOnly = false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == "--zip-only")
            zipOnly = true;
        else if (a[i] == "--cabinet-only")
            cabinetOnly = true;
        else if (a[i] == "--repeat" && i + 1 < a.size())
            pairs = std::max(1, std::atoi(a[++i].c_str()));
        else if (a[i] == "--chapter-bytes" && i + 1 < a.size())
            chapterBytes = static_cast<size_t>(std::max(0LL, std::atoll(a[++i].c_str())));
        else if (a[i] == "--folder" && i + 1 < a.size())
            folder = a[++i];
        else
            return Usage();
    }
    const bench::WorkFolder workFolder(folder, "lodrin-bench");
    folder = workFolder.Path();
    if (folder.empty()) {
        std::cerr << "cannot make a temporary folder\n";
        return 1;
    }
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string lodrin4 = (fs::path(self).parent_path() / "Lodrin4").string();
    if (!fs::exists(lodrin4)) {
        std::cerr << "build the Lodrin4 target first: " << lodrin4 << "\n";
        return 1;
    }
    // The program's boxes and progress go to the console, never to a display.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    if (zipOnly) return PictureArchiveRows(folder, self, pairs);

    const Candidate gcab{"gcab -x", [](const Case& f, const std::string& target) {
                             return std::vector<std::string>{"gcab", "-x", "-C", target, f.cabPath};
                         },
                         {}};
    const Candidate withCache{"ExtractFileFromCab", [&](const Case& f, const std::string& target) {
                                 return std::vector<std::string>{self, "--extract", f.cabFolder, f.cabName, target,
                                                                 f.listFile};
                             },
                             {}};
    const Candidate withoutCache{"each call opens", [&](const Case& f, const std::string& target) {
                                  return std::vector<std::string>{self,  "--extract", f.cabFolder, f.cabName,
                                                                  target,    f.listFile,         "--without-cache"};
                              },
                              {}};
    const Candidate wholeRun{"Lodrin4 run",
                         [](const Case& f, const std::string&) {
                             return std::vector<std::string>{"--silent", f.program,
                                                             f.installation->CommandLine(2012, 1)};
                         },
                         [](const Case& f) { return f.installation->CataloguePath("ka_12"); }};
    struct Line {
        int chapters;
        bool reversed;
        const Candidate* candidate;
    };
    const std::vector<Line> lines{
        {50, false, &withCache},  {50, true, &withCache},   {50, false, &withoutCache}, {50, false, &wholeRun},
        {200, false, &withCache}, {200, true, &withCache}, {200, false, &wholeRun},     {800, false, &withCache},
        {800, true, &withCache},  {800, false, &wholeRun},
    };

    std::printf("chapters of about %zu bytes; %d pairs after one warm-up pair, each pair the candidate then gcab -x;\n"
                "times are medians of wall time in milliseconds; a ratio is the median of the pairs' ratios\n"
                "(wall time, with its min-max, and CPU time of user and system)\n\n",
                chapterBytes, pairs);
    std::printf("%8s %7s %-9s %-20s %10s %10s %8s %15s %8s\n", "chapters", "MB", "archive", "candidate", "cand. ms",
                "gcab ms", "ratio", "min-max", "cpu ratio");
    int failed = 0;
    std::vector<Case> cases;
    for (const Line& z : lines) {
        auto it = std::find_if(cases.begin(), cases.end(),
                               [&](const Case& f) { return f.chapters == z.chapters && f.reversed == z.reversed; });
        if (it == cases.end()) {
            cases.push_back(MakeCase(folder, z.chapters, z.reversed, chapterBytes, lodrin4));
            it = cases.end() - 1;
        }
        const Case& f = *it;
        const std::string targetA = z.candidate->folder ? z.candidate->folder(f) : f.folder + "/target-a";
        const std::string targetB = f.folder + "/target-b";
        bench::PairSeries series;
        for (int p = 0; p <= pairs; ++p) {
            int rcA = 0, rcB = 0;
            double ca = 0, cb = 0;
            std::vector<std::string> command = z.candidate->command(f, targetA);
            if (command.front() == "--silent") command.insert(command.begin(), self);
            const double ta = TimedRun(command, targetA, rcA, ca);
            const double tb = TimedRun(gcab.command(f, targetB), targetB, rcB, cb);
            if (rcA != 0 || rcB != 0 || (p == 0 && !SameContent(targetA, targetB, f.names))) {
                std::fprintf(stderr, "%d chapters, %s: failed (status %d, gcab %d) or different output\n", f.chapters,
                             z.candidate->name.c_str(), rcA, rcB);
                failed = 1;
                break;
            }
            if (p == 0) continue;  // warm-up
            series.Add(ta, tb, ca, cb);
        }
        if (series.Empty()) continue;
        std::printf("%8d %7.1f %-9s %-20s %10.1f %10.1f %8.2f %15s %8.2f\n", f.chapters, f.megabytes,
                    f.reversed ? "reversed" : "in order", z.candidate->name.c_str(), bench::Median(series.timeA),
                    bench::Median(series.timeB), bench::Median(series.ratio), series.Span().c_str(),
                    bench::Median(series.cpuRatio));
        std::fflush(stdout);
    }
    if (cabinetOnly) return failed;
    failed |= PictureArchiveRows(folder, self, pairs);
    failed |= MeasureRenewal(self, folder, pairs);
    failed |= MeasureHostileCab(self, folder, pairs);
    failed |= MeasureReversed(self, folder, pairs);
    failed |= MeasureMissingChapters(self, folder, pairs);
    failed |= MeasureWholeRuns(self, folder, pairs);
    failed |= MeasureFolders(self, folder, pairs);
    failed |= MeasureWithoutScratch(self, folder, pairs);
    failed |= MeasureSpill(self, folder, pairs);
    return failed;
}
