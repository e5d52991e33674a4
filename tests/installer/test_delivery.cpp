// The delivery fixture makes what the chapter installation reads: chapter
// databases in a real archive, found and taken out through ExtractFileFromCab.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <string>
#include <vector>

#include "installer/ExtractFileFromCab.h"
#include "platform/db/dao.h"
#include "platform/progenv.h"
#include "support/cabfixture.h"
#include "support/delivery.h"
#include "support/test_files.h"

namespace {

using lodrin4::CabCache;
using lodrin4::ExtractFileFromCab;
using testutil::Listing;

std::vector<std::string> ZipNames(const std::string& path) {
    std::vector<std::string> names;
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!z) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) names.push_back(zip_get_name(z, i, 0));
    zip_discard(z);
    return names;
}

// Each row of the chapter database's Info table gives one entry, in recordset order, so the result
// can be compared directly with the language list the builder was given. Sprache is read as a long
// and narrowed to int16_t to match that list's element type.
std::vector<int16_t> InfoLanguages(const std::string& chapterFile) {
    std::vector<int16_t> out;
    db::Database d = db::Engine().OpenDatabase(chapterFile, false, true, "");
    db::Recordset rs = d.OpenRecordset("SELECT * FROM Info", db::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) out.push_back(static_cast<int16_t>(rs.Fields("Sprache").Value().AsLong()));
    return out;
}

// Each test gets its own temporary folder holding an installation folder and a catalogue folder.
// SetUp writes an empty .keep into each so that both folders exist before the builder writes into
// them. That is also why every listing of the catalogue folder starts with ".keep".
class Delivery : public ::testing::Test {
protected:
    testutil::TempFolder tmp{"delivery"};
    std::string inst = tmp / "Lieferung";
    std::string cat = tmp / "Veravuv";
    void SetUp() override {
        testutil::WriteBytes(inst + "/.keep", "");
        testutil::WriteBytes(cat + "/.keep", "");
    }
};

TEST_F(Delivery, ACompleteDeliveryFromAShortDescription) {
    delivery::Builder d(2012);
    d.Chapter("N", 241, 2011).Languages({1, 2, 3});
    d.Chapter("L", 102, 2011).Languages({1, 2}).Extras('D', {"plan.pdf", "liesmich.txt"}).Extras('F', {"plan.pdf"});
    d.Chapter("N", 500, 2011).NotInCab();
    const delivery::Written w = d.Write(inst, cat);

    // Members appear in the order the chapters were added, followed by the two databases. N500 is
    // missing because NotInCab keeps it out of the archive.
    EXPECT_EQ(w.members, (std::vector<std::string>{"N2411112.ka1", "L1021112.ka1", "zovo_12.mdb", "Vizer12.mdb"}));
    EXPECT_EQ(Listing(w.languageFolder, true),
              (std::vector<std::string>{"Katalog.cab", "L102", "L102/D", "L102/D/liesmich.txt", "L102/D/plan.pdf",
                                        "L102/F", "L102/F/plan.pdf"}));
    // With no Pictures call on the builder, each picture archive is expected to hold 12 entries.
    EXPECT_EQ(ZipNames(w.yearDir + "/ZOVOBld/ZOVOBld.zip").size(), 12u);
    EXPECT_EQ(ZipNames(w.yearDir + "/ZOVOBld/Industr/ZOVOBldIndustr.zip").size(), 12u);

    // Every chapter of the list, as the installation asks for it.
    CabCache cabs;
    // The folder is passed with backslashes and a trailing one, the form the installation passes
    // it in.
    const std::string folder = inst + "\\" + "Kap_dfi" + "\\";
    for (const auto& c : d.Chapters()) {
        const std::string name = c.FileName(2012);
        const std::string target = w.yearDir + "/" + name;
        // A nonzero result means the member was extracted. A chapter marked NotInCab, N500 here,
        // must give 0.
        EXPECT_EQ(ExtractFileFromCab(w.cabName, "@" + name, target, 1, folder, &cabs) != 0, c.inCab) << name;
        if (c.inCab) {
            EXPECT_EQ(InfoLanguages(target), c.sprachen) << name;
        }
    }
    // The member and target names are spelled in a different case from the written files. The
    // listing below proves both land in the existing ka_12 folder and do not create a new one.
    EXPECT_NE(ExtractFileFromCab(w.cabName, "@ZOVO_12.mdb", cat + "\\KA_12\\zovo_12.mdb", 1, folder, &cabs), 0);
    EXPECT_NE(ExtractFileFromCab(w.cabName, "@vizer12.MDB", cat + "\\Ka_12\\Vizer12.mdb", 1, folder, &cabs), 0);
    EXPECT_EQ(Listing(cat), (std::vector<std::string>{".keep", "ka_12"}));
    EXPECT_EQ(Listing(w.yearDir),
              (std::vector<std::string>{"L1021112.ka1", "N2411112.ka1", "Vizer12.mdb", "ZOVOBld", "zovo_12.mdb"}));
    // All extractions share the cache, so the cabinet is opened only once across the whole loop
    // and these two calls.
    EXPECT_EQ(cabs.GetStats().opens, 1);

    // The chapter list's rows: one per chapter and language.
    const auto rows = d.Rows();
    // Worked count: N241 has 3 languages, L102 has 2, and N500 has one by default, giving 6 rows.
    // The last row is N500, carrying version year 2012 from the builder and issue year 2011 from
    // its chapter.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].kapText, "Kapitel N241 1");
    EXPECT_EQ(rows[5].art, "N");
    EXPECT_EQ(rows[5].kapitel, 500);
    EXPECT_EQ(rows[5].versionsjahr, 2012);
    EXPECT_EQ(rows[5].ausgabejahr, 2011);
}

TEST_F(Delivery, HostileAndDamagedVariants) {
    delivery::Builder d(2005);
    d.Chapter("N", 1, 2004).Extras('D', {"a\\b.txt"});
    d.Member("..\\x.ka1", "up").Member("\xC4nderung.ka1", "latin1").CabSet("Katalog2.cab");
    d.PictureEntry("../x.jpg").YearDirName("KA_05").Pictures(12, 0).ChapterBytes(20000);
    const delivery::Written w = d.Write(inst, cat);
    // CabSet adds a second cabinet, so two cabinet paths are written.
    EXPECT_EQ(w.cabPaths.size(), 2u);
    EXPECT_EQ(w.members.back(), "\xC4nderung.ka1");
    EXPECT_EQ(Listing(w.languageFolder + "/N1/D"), (std::vector<std::string>{"a\\b.txt"}));
    const auto pictures = ZipNames(w.yearDir + "/ZOVOBld/ZOVOBld.zip");
    // The 12 ordinary pictures plus the hostile "../x.jpg" entry, which is kept as written, give
    // 13.
    EXPECT_EQ(pictures.size(), 13u);
    EXPECT_EQ(pictures.back(), "../x.jpg");
    EXPECT_EQ(Listing(cat), (std::vector<std::string>{".keep", "KA_05"}));

    CabCache cabs;
    // The cabinet is asked for in lower case. The last member is asked for with other bytes than
    // it was written with, and each of these lookups must still succeed.
    for (const char* m : {"@N10405.ka1", "@zovo_05.mdb", "@Vizer05.mdb", "@..\\x.ka1", "@\xC3\xA4nderung.ka1"})
        EXPECT_NE(ExtractFileFromCab("katalog.cab", m, cat + "/ka_05/out", 1, w.languageFolder, &cabs), 0) << m;

    delivery::Builder broken(2012);
    broken.Chapter("N", 1, 2011);
    broken.ChapterBytes(200000).DamagedCab().CabName("Kaputt.cab");
    testutil::TempFolder other{"delivery"};
    const delivery::Written b = broken.Write(other.path(), other.path());
    // A damaged cabinet must make extraction return 0 rather than produce a file.
    EXPECT_EQ(ExtractFileFromCab("Kaputt.cab", "@N11112.ka1", other / "out", 1, b.languageFolder), 0);

    delivery::Builder none(2012);
    none.NoCab().Pictures(0, 0);
    testutil::TempFolder third{"delivery"};
    // Without a cabinet, nothing at all is written to the language folder.
    EXPECT_EQ(Listing(none.Write(third.path(), third.path()).languageFolder), std::vector<std::string>{});
}

// Chapters of random ballast do not compress, those of catalogue text do;
// both are chapter databases as the installation reads them.
TEST_F(Delivery, RandomBallastMakesChaptersThatDoNotCompress) {
    struct Case {
        bool ballast;
        size_t fewestBytes, mostBytes;   // of the archive of two chapters of 40 KB
    } cases[] = {{false, 0, 30000}, {true, 70000, 120000}};   // ballast: 2 x 20 rows of 1,900 random bytes
    // Each case builds its own delivery in a fresh folder, so the sizes measured are those of that
    // case's archive alone.
    for (const Case& c : cases) {
        delivery::Builder d(2012);
        d.Chapter("N", 1, 2011).Languages({1, 2});
        d.Chapter("N", 2, 2011);
        d.ChapterBytes(40000).Pictures(0, 0);
        if (c.ballast) d.RandomBallast();
        testutil::TempFolder t{"delivery"};
        const delivery::Written w = d.Write(t.path(), t.path());
        const size_t bytes = testutil::ReadBytes(w.cabPaths.at(0)).size();
        EXPECT_GE(bytes, c.fewestBytes) << c.ballast;
        EXPECT_LE(bytes, c.mostBytes) << c.ballast;
        // Even with ballast, the chapter must still be a readable database whose Info rows give
        // the languages 1 and 2.
        ASSERT_NE(ExtractFileFromCab(w.cabName, "@N11112.ka1", t / "N11112.ka1", 1, w.languageFolder), 0);
        EXPECT_EQ(InfoLanguages(t / "N11112.ka1"), (std::vector<int16_t>{1, 2}));
    }
}

// The checksums the cabinet writer can give its data blocks are those of the
// format: gcab, which checks them, unpacks the cabinet, and refuses it once a
// byte of its data is changed.
TEST_F(Delivery, WrittenChecksumsAreTheFormatsOwn) {
    testutil::TempFolder t{"delivery"};
    const std::string a(70001, 'a'), b = "odd length";
    std::string c;
    // A deterministic digit string of varying length per step, used as a third member's contents.
    for (int i = 0; i < 5000; ++i) c += std::to_string(i * 7919 % 10007);
    // Two folders are written: A and C share the first, B sits alone in the second. A is larger
    // than one data block, and B has an odd length.
    cabfix::WriteFolders(t / "k.cab", {{{"A.ka1", a}, {"C.ka1", c}}, {{"B.ka1", b}}}, cabfix::Packing::MsZip,
                         cabfix::Checksums::Written);
    ASSERT_EQ(plat::StartProcess({"gcab", "-x", "-C", t / "out", t / "k.cab"}, true), 0);
    EXPECT_EQ(testutil::ReadBytes(t / "out/A.ka1"), a);
    EXPECT_EQ(testutil::ReadBytes(t / "out/B.ka1"), b);
    EXPECT_EQ(testutil::ReadBytes(t / "out/C.ka1"), c);

    std::string cab = testutil::ReadBytes(t / "k.cab");
    cab[cab.size() - 3] = static_cast<char>(cab[cab.size() - 3] ^ 0x10);   // in the last block's data
    testutil::WriteBytes(t / "k.cab", cab);
    // A nonzero exit status here shows gcab checked the written checksum and rejected the changed
    // block.
    EXPECT_NE(plat::StartProcess({"gcab", "-x", "-C", t / "out2", t / "k.cab"}, true), 0);
}

}  // namespace
