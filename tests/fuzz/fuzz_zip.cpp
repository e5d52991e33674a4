// Fuzzes the zip component on libzip: the bytes as an archive, unpacked into
// a destination folder that already holds a file and a link to a folder
// beside it, then listed. Every input must end without a crash, in bounded
// time and memory, and the unpacking must keep its promises: nothing is
// written outside the destination or through a link, no link is made, no
// temporary file is left, an existing file is kept unless overwriting is on,
// every reported file is there, a link stands until overwriting replaces
// it (never what it leads to) by an entry of its name, and a stop request
// ends the run.
#include <zip.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "components/ZipComponent.h"
#include "platform/files.h"
#include "platform/rterror.h"

namespace {

namespace fs = std::filesystem;

// An archive that declares more than this, or more entries, is not unpacked:
// a larger one adds nothing for the fuzzer and slows every run.
constexpr zip_uint64_t kGrenze = zip_uint64_t(1) << 20;
constexpr zip_int64_t kEintraege = 2000;

[[noreturn]] void Fehler(const char* was) {
    std::fprintf(stderr, "fuzz_zip: %s\n", was);
    std::abort();
}

bool Klein(const std::string& pfad) {
    int err = 0;
    zip_t* za = zip_open(pfad.c_str(), ZIP_RDONLY, &err);
    if (!za) return true;   // the component refuses it before writing anything
    bool klein = true;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    zip_uint64_t summe = 0;
    if (n > kEintraege) klein = false;
    for (zip_int64_t i = 0; klein && i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
        if (!(st.valid & ZIP_STAT_SIZE)) continue;
        summe += st.size;
        if (st.size > kGrenze || summe > kGrenze) klein = false;
    }
    zip_discard(za);
    return klein;
}

std::string Lies(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Records a run's reports and asks to stop at the chosen FileStatus.
struct Hoerer : components::ZipComponentEvents {
    void ProcessStarted() override {
        if (berichte != 0) Fehler("ProcessStarted after another report");
        ++berichte;
    }
    void Error(int32_t, const std::string&) override {
        if (berichte++ == 0) Fehler("Error before ProcessStarted");
    }
    void FileInfo(const std::string&, const std::string&, int32_t, int32_t, int32_t, int32_t, double,
                  bool) override {
        if (berichte++ == 0) Fehler("FileInfo before ProcessStarted");
        ++infos;
    }
    void FileStatus(const std::string& sFileName, int32_t, int32_t, double, double, bool, bool& pAbort) override {
        if (berichte++ == 0) Fehler("FileStatus before ProcessStarted");
        if (gestoppt) Fehler("FileStatus after a stop request");
        dateien.push_back(sFileName);
        if (static_cast<int>(dateien.size()) == stoppBei) {
            pAbort = true;
            gestoppt = true;
        }
    }
    // Whether a file of this name (relative to the destination) was reported
    // as written; its folders are matched regardless of case, as the
    // component writes them.
    bool Berichtet(const std::string& name) const {
        const std::u32string gefaltet = plat::FoldCase(name);
        return std::any_of(dateien.begin(), dateien.end(),
                           [&](const std::string& d) { return plat::FoldCase(d) == gefaltet; });
    }
    int berichte = 0;
    int infos = 0;
    int stoppBei = 0;   // 0: never
    bool gestoppt = false;
    std::vector<std::string> dateien;
};

// The destination as the run finds it: an older file, and a link to a folder
// beside the destination, which must stay empty.
void Vorbereiten(const fs::path& ziel, const fs::path& aussen) {
    std::error_code ec;
    fs::remove_all(ziel, ec);
    fs::remove_all(aussen, ec);
    fs::create_directory(ziel);
    fs::create_directory(aussen);
    std::ofstream(ziel / "alt.txt") << "alt";
    fs::create_directory_symlink(aussen, ziel / "verweis");
}

void Pruefen(const fs::path& ziel, const fs::path& aussen, bool ueberschreiben, const Hoerer& h) {
    if (!fs::is_empty(aussen)) Fehler("written through a link");
    // Nothing beside the archive, the destination and the folder of the link.
    for (const auto& e : fs::directory_iterator(fuzz::PrivateFolder())) {
        const std::string name = e.path().filename().string();
        if (name != "archiv.zip" && name != "ziel" && name != "aussen") Fehler("written outside the destination");
    }
    for (auto it = fs::recursive_directory_iterator(ziel); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        if (it->is_symlink()) {
            if (p != ziel / "verweis") Fehler("a link was made");
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() && !it->is_directory()) Fehler("neither file nor folder");
        // An entry of the archive may itself bear a name of that form: a folder,
        // or a file the component reported (its folders matched regardless of
        // case, as it writes them), is no leftover.
        if (!it->is_regular_file() || !plat::IsTempFileName(p.filename().string())) continue;
        if (!h.Berichtet(fs::relative(p, ziel).string())) Fehler("a temporary file was left");
    }
    // With overwriting on, an entry of the link's name replaces the link itself
    // (never what it leads to); otherwise the link stays.
    if (!(ueberschreiben && h.Berichtet("verweis")) && !fs::is_symlink(ziel / "verweis"))
        Fehler("the link was replaced");
    if (!ueberschreiben && Lies(ziel / "alt.txt") != "alt") Fehler("an existing file was overwritten");
    // Looked up as the component writes: a name that differs from an existing
    // one in case only is that file.
    for (const std::string& name : h.dateien) {
        std::optional<plat::FileStatus> st;
        try {
            st = plat::Files().Status(ziel.string() + "/" + name, false);
        } catch (const plat::RtError&) {
        }
        if (!st || st->kind != plat::FileStatus::Kind::Regular) Fehler("a reported file is missing");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string archiv = fuzz::WritePrivateFile("archiv.zip", data, size);
    if (!Klein(archiv)) return 0;
    const fs::path ziel = fs::path(fuzz::PrivateFolder()) / "ziel";
    const fs::path aussen = fs::path(fuzz::PrivateFolder()) / "aussen";
    Vorbereiten(ziel, aussen);

    // How the run goes is taken from the input's length, so the same archive
    // is tried in every way as the fuzzer grows and shrinks it.
    const bool ueberschreiben = size % 2 == 1;
    Hoerer h;
    h.stoppBei = static_cast<int>(size / 2 % 4);
    std::unique_ptr<components::ZipComponent> zip = components::CreateLibzipComponent();
    zip->Connect(&h);
    zip->SetZipFileName(archiv);
    zip->SetFileMask(size % 3 == 0 ? "*.txt|?" : "*");
    zip->SetDestinationFolder(ziel.string() + "\\");
    zip->SetOverwrite(ueberschreiben);
    const int32_t geschrieben = zip->Extract();
    if (geschrieben != static_cast<int32_t>(h.dateien.size())) Fehler("files written and reported differ");
    Pruefen(ziel, aussen, ueberschreiben, h);

    // The list run reports every entry.
    Hoerer liste;
    zip->Connect(&liste);
    const int32_t gelistet = zip->List();
    if (gelistet != liste.infos) Fehler("entries listed and reported differ");
    zip->Connect(nullptr);
    return 0;
}
