// The real program on an exchange file in UTF-8 whose position title holds a
// character the ANSI code page lacks ("Schalung Typ ł"): the checker keeps
// such a title apart from the position entry, and the run ends with 0 and
// nothing on standard error. Built with the address sanitizer, the program
// checks for leaks as it ends, with its run state still held: the title must
// be found there, not reported as leaked.
//
// Such a file is read in 2099 only (before 1 December), so the program runs
// under libfaketime's clock; where the program is built with the address
// sanitizer, its runtime is preloaded first, as it must come first.
#include <fstream>
#include <glob.h>

#include "checker/orvalis_program.h"
#include "checker/orvalis_test.h"
#include "support/child_process.h"

using namespace orvalis_test;

namespace {

// The library of libfaketime (package libfaketime), empty when it is missing.
std::string Faketime() {
    glob_t g{};
    std::string pfad;
    if (::glob("/usr/lib/*/faketime/libfaketime.so.1", 0, nullptr, &g) == 0 && g.gl_pathc > 0) pfad = g.gl_pathv[0];
    ::globfree(&g);
    return pfad;
}

// The address sanitizer's runtime as this test program has it loaded.
std::string AsanLaufzeit() {
    std::ifstream karte("/proc/self/maps");
    std::string zeile;
    while (std::getline(karte, zeile)) {
        const size_t p = zeile.find('/');
        if (p != std::string::npos && zeile.find("/libasan.so", p) != std::string::npos) return zeile.substr(p);
    }
    return {};
}

TEST(Utf8Programm, TitelAusserhalbDerAnsiCodepageOhneLeck) {
    ASSERT_TRUE(fs::exists(ProgramPath())) << "build the ORVALIS target first: " << ProgramPath();
    const std::string faketime = Faketime();
    ASSERT_FALSE(faketime.empty()) << "libfaketime is missing (scripts/setup installs it)";
    std::string vorladen = faketime;
    if (UnderAddressSanitizer()) {
        const std::string asan = AsanLaufzeit();
        ASSERT_FALSE(asan.empty()) << "the address sanitizer's runtime is not loaded";
        vorladen = asan + " " + faketime;
    }

    TempFolder tmp;
    const std::string datei = tmp / "lv.01s", kat = tmp / "kat", aus = tmp / "fehler.xml";
    WriteBytes(datei, sia451::Utf8SampleFile(12, "Schalung Typ \xC5\x82"));  // ł
    fs::create_directories(kat);
    testutil::Child k;
    k.argv = {ProgramPath(), "file=" + datei, "dialog=de-", "errorfile=" + aus, "catalog=" + kat};
    k.outputDir = tmp.path();
    k.env = {"LD_PRELOAD=" + vorladen, "FAKETIME=@2099-06-15 12:00:00", "FAKETIME_DONT_FAKE_MONOTONIC=1"};
    const testutil::ChildExit e = testutil::RunChild(k);

    EXPECT_EQ(e.signal, 0);
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(e.err, "");
    const std::string xml = ReadBytes(aus);
    // The file was read (the run's date is in 2099, so its mark is accepted)
    // and tested through to the catalogue: the ł is a character a field may
    // not hold in UTF-8 either (2031 in the title, line 3), and the empty
    // catalogue has no chapter 101 (6101).
    EXPECT_NE(xml.find("<Date>2099-06-15</Date>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Errors>2</Errors>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Error L=\"3\" I=\"101.000.010\" N=\"2031\" E=\"A\" F=\"G2:23\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Error I=\"101.000.000\" N=\"6101\""), std::string::npos) << xml;
}

}  // namespace
