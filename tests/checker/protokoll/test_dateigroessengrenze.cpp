// ORVALIS under a limit on the size of the files it writes (ulimit -f): the
// error file that does not fit fails as on a full disk. The program is not
// killed; it ends with 2 (the error file could not be written), says so in
// one line on standard error that names the limit, silent run or not, and leaves no file,
// temporary or partial, in the error file's folder.
#include "checker/orvalis_program.h"
#include "checker/orvalis_test.h"
#include "support/child_process.h"

using namespace orvalis_test;

namespace {

testutil::ChildExit UnterGrenze(const std::vector<std::string>& argumente, rlim_t grenze) {
    TempFolder ausgaben;
    testutil::Child k;
    k.argv = {ProgramPath()};
    k.argv.insert(k.argv.end(), argumente.begin(), argumente.end());
    k.outputDir = ausgaben.path();
    k.fileSizeLimit = grenze == RLIM_INFINITY ? 0 : grenze;
    return testutil::RunChild(k);
}

TEST(Dateigroessengrenze, DieFehlerdateiScheitertWieAufVollerPlatte) {
    ASSERT_TRUE(fs::exists(ProgramPath())) << "build the ORVALIS target first: " << ProgramPath();
    TempFolder tmp;
    const std::string datei = tmp / "x.01s", kat = tmp / "kat", aus = tmp / "aus";
    WriteBytes(datei, "A");
    fs::create_directories(kat);
    fs::create_directories(aus);
    const std::vector<std::string> argumente{"file=" + datei, "dialog=de-", "errorfile=" + aus + "/fehler.xml",
                                             "catalog=" + kat};
    // Without the limit the error file of this run is written, and it is larger than the limit below.
    ASSERT_EQ(UnterGrenze(argumente, RLIM_INFINITY).status, 0);
    ASSERT_GT(fs::file_size(aus + "/fehler.xml"), 200u);
    fs::remove(aus + "/fehler.xml");

    const testutil::ChildExit e = UnterGrenze(argumente, 200);
    EXPECT_EQ(e.signal, 0);
    EXPECT_EQ(e.status, 2);
    EXPECT_EQ(e.err, "ORVALIS: cannot write " + aus +
                         "/fehler.xml: Disk full, or past the file-size limit (ulimit -f) of 200 bytes\n");
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(testutil::Listing(aus, true), std::vector<std::string>{});
}

TEST(Dateigroessengrenze, DieReferenzlisteNenntIhrenGrund) {
    ASSERT_TRUE(fs::exists(ProgramPath())) << "build the ORVALIS target first: " << ProgramPath();
    TempFolder tmp;
    const std::string kat = tmp / "kat", aus = tmp / "aus";
    fs::create_directories(kat);
    fs::create_directories(aus);
    // The list of all error numbers, in a run with windows (none without a
    // display) and in a silent one: the line is the same.
    for (const char* dialog : {"dialog=fr", "dialog=it-"}) {
        const testutil::ChildExit e =
            UnterGrenze({"file=*9", dialog, "errorfile=" + aus + "/liste.xml", "catalog=" + kat}, 200);
        EXPECT_EQ(e.signal, 0) << dialog;
        EXPECT_EQ(e.status, 2) << dialog;
        EXPECT_EQ(e.err, "ORVALIS: cannot write " + aus +
                             "/liste.xml: Disk full, or past the file-size limit (ulimit -f) of 200 bytes\n")
            << dialog;
        EXPECT_EQ(testutil::Listing(aus, true), std::vector<std::string>{}) << dialog;
    }
    // A list code that selects no list writes nothing and says nothing, as
    // before.
    const testutil::ChildExit e =
        UnterGrenze({"file=*5", "dialog=de-", "errorfile=" + aus + "/liste.xml", "catalog=" + kat}, 200);
    EXPECT_EQ(e.status, 2);
    EXPECT_EQ(e.err, "");
}

}  // namespace
