// Fuzzes the CAB extraction of the chapter installation: the bytes as the
// delivery's archive (and, for a cabinet set that names one, as its following
// part), from which a fixed list of members is asked for, through one cache
// for the run in the list's order and again in reverse, and once without a
// cache. Every input must end without a crash or an exception, in bounded time
// and memory, and the extraction must keep its promises: a member reported as
// extracted stands at its destination as a regular file, nothing else is
// written (no file outside the destination folder, no temporary file left),
// and the archive is not changed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "installer/ExtractFileFromCab.h"

namespace {

namespace fs = std::filesystem;

// An archive whose members would unpack to more than this is not tried: a
// larger one adds nothing for the fuzzer and only slows every run.
constexpr uint64_t kGrenze = uint64_t(4) << 20;
constexpr unsigned kDateien = 1000;

[[noreturn]] void Fehler(const std::string& was) {
    std::fprintf(stderr, "fuzz_cab: %s\n", was.c_str());
    std::abort();
}

uint32_t Le(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// What the archive's header and file entries declare stays below the bounds.
// Anything that cannot be read that far is small enough: the extraction
// refuses it before it writes.
bool Klein(const uint8_t* data, size_t size) {
    if (size < 36) return true;
    const uint32_t coffFiles = Le(data + 16, 4);
    const unsigned cFiles = Le(data + 28, 2);
    if (cFiles > kDateien) return false;
    size_t at = coffFiles;
    for (unsigned i = 0; i < cFiles; ++i) {
        if (at + 16 > size) return true;
        const uint64_t ende = uint64_t(Le(data + at, 4)) + Le(data + at + 4, 4);
        if (ende > kGrenze) return false;
        at += 16;
        while (at < size && data[at] != 0) ++at;
        ++at;
    }
    return true;
}

// The members asked for: names of a delivery, one that differs in case only,
// and names that would leave a folder if they were ever taken as paths.
const std::vector<std::string>& Namen() {
    static const std::vector<std::string> n{"N2411112.ka1", "n2411112.KA1", "zovo_12.mdb", "Vizer12.mdb",
                                            "\xC4nderung.ka1", "..\\x.ka1", "../x.ka1", "a"};
    return n;
}

std::string Lies(const std::string& pfad) {
    std::ifstream f(pfad, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Every name below the folder, as relative paths.
std::set<std::string> Inhalt(const std::string& ordner) {
    std::set<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(ordner, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        out.insert(fs::relative(it->path(), ordner).string());
    return out;
}

void Pruefe(const std::string& arbeit, const std::string& ziel, const std::string& archiv,
            const std::string& bytes, const std::set<std::string>& erlaubt) {
    for (const auto& n : Inhalt(arbeit))
        if (!erlaubt.count(n)) Fehler("unexpected name after extraction: " + n);
    if (Lies(archiv) != bytes) Fehler("the archive was changed");
    (void)ziel;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Klein(data, size)) return 0;
    const std::string arbeit = fuzz::PrivateFolder() + "/lauf";
    std::error_code ec;
    fs::remove_all(arbeit, ec);
    const std::string quelle = arbeit + "/Kap_dfi";
    const std::string ziel = arbeit + "/ka_12";
    fs::create_directories(quelle);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The archive, and the same bytes as the following part a cabinet set may name.
    for (const char* name : {"Katalog.cab", "TEIL2.CAB"}) {
        std::ofstream f(quelle + "/" + name, std::ios::binary);
        f << bytes;
    }
    std::set<std::string> erlaubt{"Kap_dfi", "Kap_dfi/Katalog.cab", "Kap_dfi/TEIL2.CAB"};

    auto laufe = [&](const std::vector<std::string>& namen, lodrin4::CabCache* cabs, const std::string& vor) {
        for (size_t i = 0; i < namen.size(); ++i) {
            const std::string datei = vor + std::to_string(i) + ".out";
            const int32_t r =
                lodrin4::ExtractFileFromCab("katalog.CAB", "@" + namen[i], ziel + "/" + datei, 1, quelle + "/", cabs);
            if (r != 0) {
                std::error_code e;
                if (!fs::is_regular_file(ziel + "/" + datei, e)) Fehler("reported extracted but missing: " + namen[i]);
                erlaubt.insert("ka_12");
                erlaubt.insert("ka_12/" + datei);
            }
        }
    };
    {
        lodrin4::CabCache cabs(size_t(1) << 20);
        laufe(Namen(), &cabs, "v");
        std::vector<std::string> rueckwaerts(Namen().rbegin(), Namen().rend());
        laufe(rueckwaerts, &cabs, "r");
    }
    {
        // Told the requests beforehand, the cache keeps only members still to
        // come, in a file without a name in the scratch folder.
        lodrin4::CabCache cabs(size_t(1) << 20);
        const std::vector<std::string> rueckwaerts(Namen().rbegin(), Namen().rend());
        cabs.WillAskFor(rueckwaerts);
        fs::create_directories(arbeit + "/scratch");
        erlaubt.insert("scratch");
        cabs.KeepOnDiskIn(arbeit + "/scratch");
        laufe(rueckwaerts, &cabs, "a");
    }
    {
        // Told the requests in the order they come, the cache unpacks the next
        // one ahead on its own thread, from archives damaged anywhere too.
        lodrin4::CabCache cabs(size_t(1) << 20);
        cabs.WillAskFor(Namen());
        laufe(Namen(), &cabs, "n");
    }
    laufe(Namen(), nullptr, "o");
    // The destination folder is made on the first extraction that finds its member.
    if (fs::exists(ziel)) erlaubt.insert("ka_12");
    Pruefe(arbeit, ziel, quelle + "/Katalog.cab", bytes, erlaubt);
    fs::remove_all(arbeit, ec);
    return 0;
}
