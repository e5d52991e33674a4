// Fuzzes the reading of catalogue chapters: the bytes as a compressed chapter
// through the expansion, the parse into the chapter tree, the end-node list and
// the position queries; as a chapter file and as a container through the
// loading of both catalogue modes (a container chapter by itself, and through
// the one walk a comparison makes for all its chapters); and as the first
// characters the chapter list reads. Every input must end without a crash, in bounded time and memory.
#include <sys/stat.h>

#include <string>

#include "checker/lauf/TestDaten.h"
#include "checker/veravuv/VZKEntpackung.h"
#include "checker/veravuv/VZKKapiteldatei.h"
#include "checker/veravuv/VZKKapitelliste.h"
#include "checker/veravuv/VZKVeravuv.h"
#include "harness.h"

namespace {

// An input that expands to more than this is only expanded as far as finding
// that out: a larger text adds nothing for the fuzzer and slows every run.
// (The bound of the program itself, 64 MiB, is tested by the tests.)
constexpr int64_t kGrenze = int64_t(1) << 20;

// Whether the input, read as one chapter, expands to no more than kGrenze.
bool Klein(const std::string& roh) {
    size_t pos = orvalis::kKapitelkopfLaenge;
    orvalis::Phrasen phrasen;
    if (roh.size() < pos || !orvalis::LesePhrasen(roh, pos, phrasen)) return true;  // it fails before that
    return orvalis::ErweiterteLaenge(std::string_view(roh).substr(pos), phrasen) <= kGrenze;
}

const std::string& KatalogOrdner() {
    static const std::string ordner = [] {
        const std::string o = fuzz::PrivateFolder() + "/kat";
        ::mkdir(o.c_str(), 0700);
        return o;
    }();
    return ordner;
}

// The questions of the comparison on every position the tree holds (the
// first few hundred), and on numbers around them.
void Frage(orvalis::Veravuvkatalog& kat) {
    int n = 0;
    for (const orvalis::VeravuvHauptposition& h : kat.VeravuvKapitelbaum) {
        for (const orvalis::VeravuvUnterposition& u : h.Unterpositionen) {
            if (++n > 300) return;
            const int32_t position = h.N * 1000 + u.N;
            for (int32_t p : {position, position + 1, position - position % 1000}) {
                bool imBereich = false;
                if (kat.SucheVeravuvPosition(p, imBereich)) {
                    kat.OhneFestenText();
                    kat.SuchtitelVeraenderbar();
                    for (const orvalis::VeravuvVariable& v : u.Variablen) {
                        kat.VeravuvVariableVorhanden(v.N);
                        kat.VeravuvEinfuegepunkt();
                        kat.VeravuvAlternativgruppe();
                    }
                }
                kat.IstEndknoten(p);
                kat.IstReinerTextAst(p);
            }
        }
    }
}

// Chapter, year and language as the header of the bytes names them.
void Schluessel(const std::string& roh, int32_t& kapitel, int32_t& jahr, int32_t& sprache) {
    int64_t k = 241, j = 2012, s = 1;
    if (roh.size() >= 12) {
        orvalis::LeseKopfzahl(std::string_view(roh).substr(4, 4), j);
        orvalis::LeseKopfzahl(std::string_view(roh).substr(8, 1), s);
        orvalis::LeseKopfzahl(std::string_view(roh).substr(9, 3), k);
    }
    kapitel = static_cast<int32_t>(k);
    jahr = static_cast<int32_t>(j);
    sprache = static_cast<int32_t>(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string roh(reinterpret_cast<const char*>(data), size);

    const std::string xml = orvalis::EntpackeKapitel(roh, kGrenze);
    orvalis::Veravuvkatalog kat;
    if (!xml.empty()) {
        orvalis::LeseKapitelXml(xml, kat.Veravuvkopf, kat.VeravuvKapitelbaum);
        kat.BildeEndknotenliste();
        Frage(kat);
    }

    std::u16string zeilen;
    orvalis::KapitelKopfZurListe(zeilen, 241, 2012, roh.substr(0, 1000));

    if (!Klein(roh)) return 0;
    int32_t kapitel = 0, jahr = 0, sprache = 0;
    Schluessel(roh, kapitel, jahr, sprache);
    orvalis::Laufzustand lauf;
    // A chapter file of the catalogue folder.
    lauf.Veravuvmodus = 1;
    lauf.Veravuvpfad = KatalogOrdner();
    fuzz::WritePrivateFile("kat/N121241.nvk", data, size);
    if (kat.LadeVeravuvKapitel(lauf, 241, 2012, 1)) Frage(kat);
    orvalis::ListeVeravuvKapitel(lauf, 1);
    // A container.
    lauf.Veravuvmodus = 2;
    lauf.Veravuvpfad = fuzz::WritePrivateFile("katalog.dat", data, size);
    if (kat.LadeVeravuvKapitel(lauf, kapitel, jahr, sprache)) Frage(kat);
    // The same through the walk a comparison makes once for all its chapters.
    kat.Vormerken({orvalis::Sammeldateischluessel(kapitel, jahr, sprache), "20121241"});
    if (kat.LadeVeravuvKapitel(lauf, kapitel, jahr, sprache)) Frage(kat);
    kat.LadeVeravuvKapitel(lauf, 241, 2012, 1);
    kat.Vormerken({});
    orvalis::ListeVeravuvKapitel(lauf, sprache);
    return 0;
}
