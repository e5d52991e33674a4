// Running out of memory ends the run wherever it happens: the checker lets
// it pass to the start of the program (which says so on standard error and
// exits 2, leaving no output file) rather than taking it for a chapter that
// is missing or a list that is empty. Here the reading of a catalogue chapter
// runs out of memory, through the file layer; the program's own end is tested
// with a bound on its address space (test_e2e, test_vzk_e2e).
#include <new>

#include "checker/start/Main_Start.h"
#include "checker/orvalis_test.h"
#include "support/vzk_samples.h"
#include "support/watched_files.h"

using namespace orvalis;
using namespace orvalis_test;

namespace {

struct Katalogform {
    const char* name;
    bool sammeldatei;
};

class OhneSpeicher : public Lauf, public ::testing::WithParamInterface<Katalogform> {
protected:
    void SetUp() override {
        Lauf::SetUp();
        ausgabe = tmp / "ausgabe";
        fs::create_directories(ausgabe);
        const vzk::Sample b = vzk::MatchingSample();
        WriteBytes(tmp / "lv.01s", b.file.Text());
        if (GetParam().sammeldatei) {
            katalog = tmp / "katalog.dat";
            WriteBytes(katalog, vzk::Container(b.catalogue));
        } else {
            katalog = tmp / "kat";
            fs::create_directories(katalog);
            vzk::WriteFolder(katalog, b.catalogue);
        }
    }
    // Runs the start procedure with the file value; the reading of chapter
    // 242 (or of the container) runs out of memory.
    void StarteOhneSpeicher(const std::string& datei) {
        testutil::WatchedFiles dateien(GetParam().sammeldatei ? "katalog.dat" : "N121242.nvk");
        dateien.counters().outOfMemory = true;
        testutil::ScopedFileLayer eingesetzt(dateien);
        lauf.Befehlszeile = "file=" + datei + " dialog=de- errorfile=" + ausgabe + "/aus.xml catalog=" + katalog;
        EXPECT_THROW(Main(lauf), std::bad_alloc);
        EXPECT_GE(dateien.counters().opened, 1);
    }
    std::string ausgabe, katalog;
};

TEST_P(OhneSpeicher, BeimLadenEinesKapitelsKeineFehlerdatei) {
    StarteOhneSpeicher(tmp / "lv.01s");
    EXPECT_EQ(Namen(ausgabe), std::vector<std::string>());  // no error file, no temporary one
}

TEST_P(OhneSpeicher, BeimListenDerKapitelKeineListe) {
    StarteOhneSpeicher("*1");
    EXPECT_EQ(Namen(ausgabe), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Katalog, OhneSpeicher,
                         ::testing::Values(Katalogform{"Ordner", false}, Katalogform{"Sammeldatei", true}),
                         [](const ::testing::TestParamInfo<Katalogform>& info) { return info.param.name; });

}  // namespace
