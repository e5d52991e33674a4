// The chapter installation with CopyKatFromCab.cpp, its one file out of the
// archive: every chapter of the year out of the delivery's archive into the
// year directory, the extra files of kind "L", the error file of the chapters
// that failed, the early stops of the preparation and a cancel during the
// chapter loop. The picture archives are left out here.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "copy_test_env.h"
#include "platform/db/dao.h"
#include "platform/form.h"
#include "support/dbfixture.h"
#include "support/refusing_files.h"
#include "support/watched_files.h"

namespace {

using installer_test::CopyTest;
using lodrinfix::ChapterRow;
using db::Variant;
namespace fs = std::filesystem;

class Kapitelkopie : public CopyTest {
protected:
    Kapitelkopie() : d_(2012) { d_.Pictures(0, 0); }
    delivery::Builder d_;
};

TEST_F(Kapitelkopie, InstallsEveryChapterWithItsExtraFilesAndListsTheMissingOne) {
    d_.Chapter("N", 241, 2011).Languages({1, 2, 3});
    d_.Chapter("L", 102, 2011).Languages({1, 2}).Extras('D', {"plan.pdf", "liesmich.txt"}).Extras('F', {"plan.pdf"});
    d_.Chapter("N", 500, 2011).NotInCab();
    Inst().WithCatalogueDelivery(d_);
    EXPECT_EQ(Run(), lodrin4::kEndeGelaufen);

    EXPECT_EQ(CatalogueListing(), (std::vector<std::string>{"ka_12", "ka_12/L102",
                                                   "ka_12/L102/D", "ka_12/L102/D/liesmich.txt",
                                                   "ka_12/L102/D/plan.pdf", "ka_12/L102/F", "ka_12/L102/F/plan.pdf",
                                                   "ka_12/L1021112.ka1", "ka_12/N2411112.ka1", "ka_12/Vizer12.mdb",
                                                   "ka_12/zovo_12.mdb"}));
    EXPECT_EQ(testutil::ReadBytes(Inst().CataloguePath("ka_12/L102/F/plan.pdf")), "Zusatzdatei plan.pdf\r\n");
    EXPECT_EQ(ErrorFileLines(), (std::vector<std::string>{"14.03.2012 09:05:07", Zusatz(6173),
                                                        ErrorLine("N", 500, "Kapitel N500 1", "N5001112.ka1")}));
    // The closing message, then the error file opened on the desktop.
    EXPECT_EQ(Prompts(), (std::vector<std::string>{Zusatz(3782)}));
    EXPECT_EQ(opened_, (std::vector<std::string>{Inst().MasterPath() + "\\Benutzerdaten\\LodrinErr.txt"}));
    // Installed files are not read-only, even when the archive marked them so.
    struct stat st {};
    ASSERT_EQ(::stat(Inst().CataloguePath("ka_12/N2411112.ka1").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR);
    EXPECT_TRUE(env_.Errors().empty()) << env_.Errors()[0];
    EXPECT_EQ(Inst().Rows(Inst().MasterPath("Kapliste.mdb"), "SELECT fldReorg FROM tblReorg").size(), 1u);
}

// Before the lists are renewed, the run begins unpacking an archive that
// holds the chapters in reverse, as far as the delivered list lets it guess:
// a guess that shows nowhere. Between the installer's start and the renewal
// the trace holds Main's own steps alone (the lock file's folder, the old
// temporary files of the year folder), and every chapter comes out whole.
TEST_F(Kapitelkopie, TheGuessBeforeTheRenewalLeavesNoTrace) {
    d_.ManyChapters(30).ReversedInCab();
    Inst().WithCatalogueDelivery(d_);
    EXPECT_EQ(Run(), lodrin4::kEndeGelaufen);
    const std::vector<std::string> zeilen = env_.Rec().Lines();
    auto von = std::find(zeilen.begin(), zeilen.end(), "POP 2 CLodrin : Sub Class_Initialize");
    auto bis = std::find(zeilen.begin(), zeilen.end(), "PUSH 2 CLodrin : Sub KvKapLstErneuern");
    ASSERT_LT(von, bis);
    EXPECT_EQ(std::vector<std::string>(von + 1, bis), (std::vector<std::string>{
                                                          "PUSH 2 CKorIni : Property (Get) gStammDir",
                                                          "POP 2 CKorIni : Property (Get) gStammDir",
                                                          "PUSH 2 CKorIni : Property (Get) gStammDir",
                                                          "POP 2 CKorIni : Property (Get) gStammDir",
                                                          "PUSH 2 CKorIni : Property (Get) gVeravuvDir",
                                                          "POP 2 CKorIni : Property (Get) gVeravuvDir",
                                                          "PUSH 2 CKorConst : Property (Get) KAT_JAHR_DIR",
                                                          "POP 2 CKorConst : Property (Get) KAT_JAHR_DIR",
                                                      }));
    EXPECT_EQ(testutil::Listing(Inst().CataloguePath("ka_12")).size(), 32u);
    EXPECT_FALSE(fs::exists(Inst().ErrorFile()));
    EXPECT_TRUE(env_.Errors().empty());
}

TEST_F(Kapitelkopie, AYearDirectoryOfAnotherSpellingIsTheOneUsed) {
    d_.YearDirName("KA_12");
    d_.Chapter("L", 7, 2012).Languages({3}).Extras('I', {"a.txt"});
    Inst().WithCatalogueDelivery(d_);
    fs::create_directories(Inst().CataloguePath("KA_12/l7"));
    Run();
    EXPECT_EQ(CatalogueListing(), (std::vector<std::string>{"KA_12", "KA_12/L71212.ka1", "KA_12/Vizer12.mdb", "KA_12/l7",
                                                   "KA_12/l7/I", "KA_12/l7/I/a.txt", "KA_12/zovo_12.mdb"}));
}

TEST_F(Kapitelkopie, TheErrorFileLineOfEachKindOfFailedChapter) {
    d_.Chapter("N", 1, 2011).NotInCab();                                  // German title
    d_.Chapter("n", 2, 2011).NotInCab().Title(1, "klein");                // kind text of the others
    d_.Chapter("L", 3, 2010).NotInCab().Languages({2}).Title(2, "trois"); // French title of its own
    d_.Chapter("L", 4, 2011).NotInCab().Languages({1}).Title(1, "vier");  // German in place of French
    d_.Chapter("O'k", 5, 2011).NotInCab().Languages({3});                 // an apostrophe, Italian only
    d_.Chapter("N", 7, 2011).NotInCab().Title(1, "sieben");               // French row, its title Null
    d_.Chapter("N", 9, 2011);                                             // installed
    Inst().WithCatalogueDelivery(d_, {ChapterRow("N", 6, 1, 2011, 2012, Variant(db::kNull)),   // a title that is Null
                             ChapterRow("N", 7, 2, 2011, 2012, Variant(db::kNull))});
    Run(2012, 2);
    auto zeilen = ErrorFileLines();
    ASSERT_EQ(zeilen.size(), 9u);
    EXPECT_EQ(zeilen[1], Zusatz(6173));
    std::vector<std::string> kapitel(zeilen.begin() + 2, zeilen.end());
    std::sort(kapitel.begin(), kapitel.end());
    std::vector<std::string> erwartet{
        ErrorLine("N", 1, "Kapitel N1 1", "N11112.ka1"), ErrorLine("n", 2, "klein", "n21112.ka1"),
        ErrorLine("L", 3, "trois", "L31012.ka1"),        ErrorLine("L", 4, "vier", "L41112.ka1"),
        ErrorLine("O'k", 5, "", "O'k51112.ka1"),         ErrorLine("N", 6, "", "N61112.ka1"),
        ErrorLine("N", 7, "", "N71112.ka1"),   // a Null title is an empty title, not the German one
    };
    std::sort(erwartet.begin(), erwartet.end());
    EXPECT_EQ(kapitel, erwartet);
    EXPECT_TRUE(env_.Errors().empty());
    EXPECT_TRUE(fs::exists(Inst().CataloguePath("ka_12/N91112.ka1")));
}

TEST_F(Kapitelkopie, TheErrorFileIsWrittenOnlyByARunWithFailures) {
    d_.Chapter("N", 1, 2011);
    Inst().WithCatalogueDelivery(d_);
    // No "Benutzerdaten" yet; an error file of an earlier run lies elsewhere first.
    Run();
    EXPECT_FALSE(fs::exists(Inst().MasterPath("Benutzerdaten")));
    EXPECT_TRUE(opened_.empty());
    // An earlier run's file stays untouched by a run without failures.
    testutil::WriteBytes(Inst().ErrorFile(), "alt\r\n");
    Run();
    EXPECT_EQ(testutil::ReadBytes(Inst().ErrorFile()), "alt\r\n");
    EXPECT_TRUE(opened_.empty());
    // The first failure of a run empties it.
    fs::remove(Inst().DeliveryPath("Kap_dfi/Katalog.cab"));
    delivery::Builder leer(2012);
    leer.Pictures(0, 0).Chapter("N", 77, 2011);
    leer.Write(Inst().DeliveryPath(), Inst().CataloguePath());   // an archive without chapter 1
    Run();
    EXPECT_EQ(ErrorFileLines(), (std::vector<std::string>{"14.03.2012 09:05:07", Zusatz(6173),
                                                        ErrorLine("N", 1, "Kapitel N1 1", "N11112.ka1")}));
}

// Someone who may write in "Benutzerdaten" renames a link over the error file
// once the run has created it: the later lines still go to the file the run
// created (here moved aside first), never to what the link points at. And a
// title's line breaks and other control characters start no line of their
// own: they are written as blanks.
TEST_F(Kapitelkopie, EveryLineGoesToTheErrorFileTheRunCreatedAsOneLine) {
    d_.Chapter("N", 1, 2011).NotInCab();
    d_.Chapter("N", 2, 2011).NotInCab().Title(1, "zwei\r\n- N 9 eingeschmuggelt\tmit\u0085und\x7f" "ende\n");
    d_.Chapter("N", 3, 2011).NotInCab();
    Inst().WithCatalogueDelivery(d_);
    Write();
    const std::string draussen = Inst().Root() + "/draussen.txt", beiseite = Inst().Root() + "/beiseite.txt";
    testutil::WriteBytes(draussen, "fremd\n");
    bool getauscht = false;
    Ui().onDoEvents = [&](int) {
        if (getauscht || !fs::exists(Inst().ErrorFile())) return;
        fs::rename(Inst().ErrorFile(), beiseite);
        fs::create_symlink(draussen, Inst().ErrorFile());
        getauscht = true;
    };
    Run();
    Ui().onDoEvents = nullptr;
    ASSERT_TRUE(getauscht);
    EXPECT_EQ(testutil::ReadBytes(draussen), "fremd\n");
    EXPECT_TRUE(fs::is_symlink(Inst().ErrorFile()));
    std::vector<std::string> zeilen;
    const std::string text = testutil::ReadBytes(beiseite);
    for (size_t a = 0; a < text.size();) {
        const size_t e = text.find("\r\n", a);
        ASSERT_NE(e, std::string::npos) << text;
        zeilen.push_back(text.substr(a, e - a));
        a = e + 2;
    }
    ASSERT_EQ(zeilen.size(), 5u) << text;
    std::vector<std::string> kapitel(zeilen.begin() + 2, zeilen.end());
    std::sort(kapitel.begin(), kapitel.end());
    EXPECT_EQ(kapitel, (std::vector<std::string>{
                           ErrorLine("N", 1, "Kapitel N1 1", "N11112.ka1"),
                           ErrorLine("N", 2, "zwei  - N 9 eingeschmuggelt mit und ende ", "N21112.ka1"),
                           ErrorLine("N", 3, "Kapitel N3 1", "N31112.ka1"),
                       }));
    EXPECT_TRUE(env_.Errors().empty());
}

TEST_F(Kapitelkopie, AMissingUserDataFolderIsMadeAtTheFirstFailure) {
    d_.Chapter("N", 1, 2011).NotInCab();
    d_.Chapter("N", 2, 2011).NotInCab();
    Inst().WithCatalogueDelivery(d_);
    Run();
    EXPECT_EQ(ErrorFileLines().size(), 4u);
    EXPECT_TRUE(env_.Errors().empty());
    EXPECT_EQ(opened_.size(), 1u);
}

TEST_F(Kapitelkopie, ChapterValuesThatWouldLeaveTheCatalogueAreRefused) {
    d_.Chapter("N", 1, 2011);
    // An archive that holds what the hostile rows would ask for.
    d_.Member("../x11112.ka1", "boese").Member("..\\y11112.ka1", "boese").Member("a/b11112.ka1", "boese");
    const Variant null(db::kNull);
    Inst().WithCatalogueDelivery(d_, {
                                ChapterRow("../x", 1, 1, 2011, 2012, "hinauf"),
                                ChapterRow("..\\y", 1, 1, 2011, 2012, "hinauf"),
                                ChapterRow("a/b", 1, 1, 2011, 2012, "Ordner"),
                                ChapterRow("c:", 1, 1, 2011, 2012, "Laufwerk"),
                                ChapterRow("", 1, 1, 2011, 2012, "leer"),
                                ChapterRow(null, 1, 1, 2011, 2012, "ohne Art"),
                                ChapterRow("N", null, 1, 2011, 2012, "ohne Nummer"),
                                ChapterRow("N", 8, 1, null, 2012, "ohne Ausgabe"),
                            });
    Run();
    EXPECT_EQ(CatalogueListing(), (std::vector<std::string>{"ka_12", "ka_12/N11112.ka1", "ka_12/Vizer12.mdb",
                                                   "ka_12/zovo_12.mdb"}));
    EXPECT_FALSE(fs::exists(Inst().Root() + "/x11112.ka1"));
    EXPECT_FALSE(fs::exists(Inst().Root() + "/katalog/x11112.ka1"));
    auto zeilen = ErrorFileLines();
    ASSERT_EQ(zeilen.size(), 10u);
    std::vector<std::string> kapitel(zeilen.begin() + 2, zeilen.end());
    std::sort(kapitel.begin(), kapitel.end());
    std::vector<std::string> erwartet{
        ErrorLine("../x", 1, "hinauf", "../x11112.ka1"), ErrorLine("..\\y", 1, "hinauf", "../y11112.ka1"),
        ErrorLine("a/b", 1, "Ordner", "a/b11112.ka1"),   ErrorLine("c:", 1, "Laufwerk", "c:11112.ka1"),
        ErrorLine("", 1, "leer", "11112.ka1"),           ErrorLine("", 1, "ohne Art", "11112.ka1"),
        ErrorLine("N", 0, "ohne Nummer", "N1112.ka1"),   ErrorLine("N", 8, "ohne Ausgabe", "N812.ka1"),
    };
    // A Null chapter number joins as the empty text.
    for (auto& z : erwartet)
        if (z.find("ohne Nummer") != std::string::npos) z.replace(z.find(" 0 "), 3, "  ");
    std::sort(erwartet.begin(), erwartet.end());
    EXPECT_EQ(kapitel, erwartet);
    EXPECT_TRUE(env_.Errors().empty()) << env_.Errors()[0];
}

TEST_F(Kapitelkopie, ListedExtraFileNamesWithABackslashAreLeftOut) {
    d_.Chapter("L", 5, 2011).Languages({1}).Extras('D', {"gut.txt", "..\\boese.txt"});
    Inst().WithCatalogueDelivery(d_);
    Run();
    EXPECT_EQ(testutil::Listing(Inst().CataloguePath("ka_12/L5/D")), (std::vector<std::string>{"gut.txt"}));
    EXPECT_FALSE(fs::exists(Inst().CataloguePath("ka_12/boese.txt")));
    EXPECT_FALSE(fs::exists(Inst().CataloguePath("ka_12/L5/boese.txt")));
}

TEST_F(Kapitelkopie, AnInfoRowOfAnotherLanguageKeepsTheLetterBefore) {
    d_.Chapter("L", 1, 2011).Languages({4}).Extras('D', {"nie.txt"});       // no letter yet: nothing
    d_.Chapter("L", 2, 2011).Languages({2, 9}).Extras('F', {"f.txt"});
    d_.Chapter("l", 3, 2011).Languages({1}).Extras('D', {"klein.txt"});    // "l" gets the step too
    d_.Chapter("L", 6, 2011).Languages({1});                                 // no folder: nothing made
    Inst().WithCatalogueDelivery(d_);
    Run();
    EXPECT_FALSE(fs::exists(Inst().CataloguePath("ka_12/L1")));
    EXPECT_EQ(testutil::Listing(Inst().CataloguePath("ka_12/L2"), true), (std::vector<std::string>{"F", "F/f.txt"}));
    EXPECT_TRUE(fs::exists(Inst().CataloguePath("ka_12/l3/D/klein.txt")));
    EXPECT_FALSE(fs::exists(Inst().CataloguePath("ka_12/L6")));
}

// The chapters of an archive in reverse come out while the run waits for
// the first of them; what the run reads of each chapter meanwhile is what
// it reads at the chapter's turn in the list's order: the extra files by
// each Info row's language, and the error of an Info without one, raised
// where that language is asked for.
class KapitelkopieReihenfolge : public Kapitelkopie, public ::testing::WithParamInterface<bool> {};

TEST_P(KapitelkopieReihenfolge, EachChaptersExtraFilesFollowItsInfo) {
    d_.ChapterBytes(40000);
    d_.Chapter("L", 1, 2011).Languages({2, 1}).Extras('F', {"f.txt"}).Extras('D', {"d.txt"});
    d_.ManyChapters(20);
    d_.Chapter("L", 3, 2011).Languages({3}).Extras('I', {"i.txt"});
    d_.Chapter("N", 904, 2011).Languages({9});
    if (GetParam()) d_.ReversedInCab();
    Inst().WithCatalogueDelivery(d_);
    EXPECT_EQ(Run(), lodrin4::kEndeGelaufen);
    EXPECT_EQ(testutil::Listing(Inst().CataloguePath("ka_12/L1"), true),
              (std::vector<std::string>{"D", "D/d.txt", "F", "F/f.txt"}));
    EXPECT_EQ(testutil::Listing(Inst().CataloguePath("ka_12/L3"), true), (std::vector<std::string>{"I", "I/i.txt"}));
    EXPECT_EQ(testutil::Listing(Inst().CataloguePath("ka_12")).size(), 27u);   // 23 chapters, 2 folders, 2 year databases
    EXPECT_FALSE(fs::exists(Inst().ErrorFile()));
    EXPECT_TRUE(env_.Errors().empty()) << env_.Errors()[0];
}

// A chapter "L" whose Info has no language: the copy ends at its first row.
TEST_P(KapitelkopieReihenfolge, AnInfoWithoutALanguageEndsTheCopyAtItsFirstRow) {
    d_.ChapterBytes(40000);
    d_.ManyChapters(20);
    d_.Chapter("L", 5, 2011).NotInCab();
    dbfix::DbBuilder b;
    b.Table("Info").Col("Art", "TEXT(10)").Row({"L"});
    const std::string pfad = Inst().MasterPath("L51112.ka1");
    fs::create_directories(Inst().MasterPath());
    b.Write(pfad);
    d_.Member("L51112.ka1", testutil::ReadBytes(pfad));
    fs::remove(pfad);
    if (GetParam()) d_.ReversedInCab();
    Inst().WithCatalogueDelivery(d_);
    Run();
    EXPECT_EQ(env_.Errors(), std::vector<std::string>{"ERROR 3265 CLodrin : Sub KapKopieren : Line 310"});
}

INSTANTIATE_TEST_SUITE_P(ImArchiv, KapitelkopieReihenfolge, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Umgekehrt" : "InListenfolge"; });

// ------------------------------------------------------------ early stops

TEST_F(Kapitelkopie, EachStopOfThePreparationWithItsBoxAndPointer) {
    d_.Chapter("N", 1, 2011);
    Inst().WithCatalogueDelivery(d_);
    Write();
    const std::string kopie = Inst().DeliveryPath("KapliV1.mdb");
    fs::copy_file(kopie, Inst().Root() + "/KapliV1.mdb");

    // The delivered chapter list missing, the suite's present: nothing happens.
    fs::remove(kopie);
    EXPECT_EQ(Run(), lodrin4::kEndeVorzeitig);
    EXPECT_EQ(Prompts(), (std::vector<std::string>{Inst().DeliveryPath() + "/KapliV1.mdb " + Zusatz(73)}));
    EXPECT_EQ(Ui().boxes[0].style, plat::vbCritical);
    EXPECT_EQ(Ui().pointerChanges, (std::vector<int>{11, 0, 0}));
    EXPECT_EQ(CatalogueListing(), (std::vector<std::string>{"ka_12"}));
    fs::copy_file(Inst().Root() + "/KapliV1.mdb", kopie);

    // The chapter list held by another.
    {
        db::Database halter =
            db::Engine().OpenDatabase(Inst().MasterPath("kapliz.mdb"), true, false, ";pwd=" + Inst().PasswordText());
        // The renewal met the held list first, a traced error: that status wins.
        EXPECT_EQ(Run(), lodrin4::kEndeLaufzeitfehler);
    }
    ASSERT_FALSE(Prompts().empty());
    EXPECT_EQ(Prompts().back(), Zusatz(2851));
    EXPECT_EQ(Ui().boxes.back().style, plat::vbInformation);
    EXPECT_EQ(CatalogueListing(), (std::vector<std::string>{"ka_12"}));
    // Held by a shared user: the renewal writes to it, the copy stops.
    {
        db::Database halter =
            db::Engine().OpenDatabase(Inst().MasterPath("kapliz.mdb"), false, true, ";pwd=" + Inst().PasswordText());
        EXPECT_EQ(Run(), lodrin4::kEndeVorzeitig);
    }
    EXPECT_EQ(Prompts(), (std::vector<std::string>{Zusatz(2851)}));
    EXPECT_EQ(CatalogueListing(), (std::vector<std::string>{"ka_12"}));

    // No archive: the hourglass stays until Main resets it.
    fs::remove(Inst().DeliveryPath("Kap_dfi/Katalog.cab"));
    EXPECT_EQ(Run(), lodrin4::kEndeVorzeitig);
    EXPECT_EQ(Prompts(), (std::vector<std::string>{Inst().DeliveryPath() + "/Kap_dfi/*.cab " + Zusatz(73)}));
    EXPECT_EQ(Ui().pointerChanges, (std::vector<int>{11, 0}));
    EXPECT_EQ(CatalogueListing(), (std::vector<std::string>{"ka_12"}));
}

TEST_F(Kapitelkopie, TheSuitesChapterListIsMadeFromTheDeliveredOneWhenMissing) {
    d_.Chapter("N", 1, 2011);
    Inst().WithCatalogueDelivery(d_).MasterChapters(std::nullopt);
    Run();
    // The renewal could not open the list; the copy made it and installed from it.
    EXPECT_TRUE(fs::exists(Inst().MasterPath("KapLiz.mdb")));
    EXPECT_TRUE(fs::exists(Inst().CataloguePath("ka_12/N11112.ka1")));
}

TEST_F(Kapitelkopie, TheScratchFolderIsPrivateOrTheRunStops) {
    d_.Chapter("N", 1, 2011);
    Inst().WithCatalogueDelivery(d_);
    Write();
    // A file of the archive's name there, read-only: deleted before the chapters.
    fs::create_directories(Inst().ScratchPath());
    fs::permissions(Inst().ScratchPath(), fs::perms::owner_all);
    testutil::WriteBytes(Inst().ScratchPath("Katalog.cab"), "alt");
    ::chmod(Inst().ScratchPath("Katalog.cab").c_str(), 0400);
    EXPECT_EQ(Run(), lodrin4::kEndeGelaufen);
    EXPECT_FALSE(fs::exists(Inst().ScratchPath("Katalog.cab")));
    EXPECT_TRUE(fs::exists(Inst().CataloguePath("ka_12/N11112.ka1")));

    // Made anew, for its owner only.
    fs::remove_all(Inst().ScratchPath());
    fs::remove(Inst().CataloguePath("ka_12/N11112.ka1"));
    Run();
    struct stat st {};
    ASSERT_EQ(::stat(Inst().ScratchPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::exists(Inst().CataloguePath("ka_12/N11112.ka1")));

    // A folder others may enter, or a link, is not taken.
    const std::string stopp = "WindowsDirectory " + Zusatz(345);
    ::chmod(Inst().ScratchPath().c_str(), 0755);
    fs::remove(Inst().CataloguePath("ka_12/N11112.ka1"));
    EXPECT_EQ(Run(), lodrin4::kEndeVorzeitig);
    EXPECT_EQ(Prompts(), (std::vector<std::string>{stopp}));
    EXPECT_EQ(Ui().pointerChanges, (std::vector<int>{11, 0, 0}));
    EXPECT_FALSE(fs::exists(Inst().CataloguePath("ka_12/N11112.ka1")));
    fs::remove_all(Inst().ScratchPath());
    fs::create_directories(Inst().Root() + "/anderswo");
    fs::create_directory_symlink(Inst().Root() + "/anderswo", Inst().ScratchPath());
    EXPECT_EQ(Run(), lodrin4::kEndeVorzeitig);
    EXPECT_EQ(Prompts(), (std::vector<std::string>{stopp}));
}

// ------------------------------------------------------------ links planted in the catalogue

// A file layer that, where the run first opens the file of a name below the
// year folder, or first sets its bits, has a link to another
// file put in its place first: what one who may write in the catalogue
// folder could do in the moment between the file's extraction and that look.
class VerweisUntergeschoben : public plat::FileSystem {
public:
    VerweisUntergeschoben(std::string name, std::string ziel, bool beimOeffnen)
        : name_(std::move(name)), ziel_(std::move(ziel)), beimOeffnen_(beimOeffnen) {}
    std::unique_ptr<plat::HeldFile> OpenHeld(std::string_view p, plat::Link link) const override {
        if (beimOeffnen_) Unterschieben(p);
        return FileSystem::OpenHeld(p, link);
    }
    void SetReadOnly(std::string_view p, bool readOnly) const override {
        if (!beimOeffnen_) Unterschieben(p);
        FileSystem::SetReadOnly(p, readOnly);
    }
    bool Untergeschoben() const { return getan_; }

private:
    void Unterschieben(std::string_view p) const {
        if (getan_ || p.size() < name_.size() || p.substr(p.size() - name_.size()) != name_) return;
        getan_ = true;
        const std::string nativ = Resolve(p);
        fs::rename(nativ, nativ + ".beiseite");
        fs::create_symlink(ziel_, nativ);
    }
    std::string name_, ziel_;
    bool beimOeffnen_;
    mutable bool getan_ = false;
};

// A chapter file that is a link by the time the run opens it to read its
// "Info", or a chapter or a year database that is one by the time the run
// sets its bits, is not installed: the chapter's line in the error file names
// where the link stands, a year database gets its box; nothing of what the
// link points at is read or changed, and the run goes on.
TEST_F(Kapitelkopie, AFileOfTheCatalogueThatBecameALinkIsNotInstalled) {
    d_.Chapter("N", 241, 2011);
    d_.Chapter("N", 242, 2011);
    Inst().WithCatalogueDelivery(d_);
    Write();
    // Another's database, without the chapter's table "Info", read-only.
    const std::string fremd = Inst().Root() + "/fremd.mdb";
    dbfix::DbBuilder b;
    b.Table("Geheim").Col("Wert", "TEXT(20)").Row({"nicht fuer alle"});
    b.Write(fremd);
    ::chmod(fremd.c_str(), 0444);
    const std::string vorher = testutil::ReadBytes(fremd);
    const struct {
        const char* name;
        bool beimOeffnen;
        int ende;
        std::vector<std::string> boxen;
        std::string zeile;   // the chapter's in the error file, naming this path
    } faelle[] = {
        {"N2411112.ka1", true, lodrin4::kEndeGelaufen, {Zusatz(3782)}, Inst().CataloguePath("ka_12/N2411112.ka1")},
        {"N2411112.ka1", false, lodrin4::kEndeGelaufen, {Zusatz(3782)}, Inst().DeliveryPath("Kap_dfi/N2411112.ka1")},
        {"zovo_12.mdb", false, lodrin4::kEndeVorzeitig,
         {Inst().DeliveryPath() + "/Kap_dfi/zovo_12.mdb" + Zusatz(362), Zusatz(3782)}, ""},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::string(f.name) + (f.beimOeffnen ? " opened" : " its bits set"));
        fs::remove_all(Inst().CataloguePath("ka_12"));
        fs::remove_all(Inst().MasterPath("Benutzerdaten"));
        VerweisUntergeschoben dateien(f.name, fremd, f.beimOeffnen);
        {
            testutil::ScopedFileLayer schicht(dateien);
            EXPECT_EQ(Run(), f.ende);
        }
        ASSERT_TRUE(dateien.Untergeschoben());
        EXPECT_TRUE(env_.Errors().empty()) << env_.Errors()[0];
        EXPECT_EQ(Prompts(), f.boxen);
        EXPECT_TRUE(fs::is_symlink(Inst().CataloguePath(std::string("ka_12/") + f.name)));
        EXPECT_EQ(testutil::ReadBytes(fremd), vorher);
        struct stat st {};
        ASSERT_EQ(::stat(fremd.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        EXPECT_TRUE(fs::is_regular_file(Inst().CataloguePath("ka_12/N2421112.ka1")));
        EXPECT_TRUE(fs::is_regular_file(Inst().CataloguePath("ka_12/Vizer12.mdb")));
        if (!f.zeile.empty()) {
            EXPECT_EQ(ErrorFileLines(), (std::vector<std::string>{"14.03.2012 09:05:07", Zusatz(6173),
                                                                  "- " + Zusatz(842) + " 241 Kapitel N241 1 V'2012 (" +
                                                                      f.zeile + ")"}));
        } else {
            EXPECT_FALSE(fs::exists(Inst().ErrorFile()));
        }
    }
}

// ------------------------------------------------------------ a full disk

// A scratch folder that fills up while the chapters passed over are kept
// there, or where no file can be made, fails no chapter: the rest is kept
// elsewhere and the run ends as if the folder had room.
TEST_F(Kapitelkopie, AFullScratchFolderFailsNoChapter) {
    for (int k = 1; k <= 30; ++k) d_.Chapter("N", k, 2011);
    d_.ReversedInCab();
    Inst().WithCatalogueDelivery(d_);
    for (const int64_t room : {int64_t(20000), testutil::RefusingFiles::kCannotMake}) {
        SCOPED_TRACE(room);
        testutil::RefusingFiles files;
        files.UnnamedIn(Inst().ScratchPath(), room);
        testutil::ScopedFileLayer layer(files);
        fs::remove_all(Inst().CataloguePath("ka_12"));
        fs::create_directories(Inst().CataloguePath("ka_12"));
        EXPECT_EQ(Run(), lodrin4::kEndeGelaufen);
        EXPECT_EQ(testutil::Listing(Inst().CataloguePath("ka_12")).size(), 32u);   // 30 chapters, 2 year databases
        EXPECT_FALSE(fs::exists(Inst().ErrorFile()));
        EXPECT_TRUE(opened_.empty());
        EXPECT_TRUE(env_.Errors().empty()) << env_.Errors()[0];
    }
}

// A chapter whose file the catalogue's disk cannot take (full, or a read-only
// file in its place) is this machine's fault, not the delivery's: a run-time
// error of CopyKatFromCab with its number, the chapter listed as not
// installed, and the chapters after it installed.
TEST_F(Kapitelkopie, AChapterTheDiskCannotTakeIsARunTimeErrorWithItsReason) {
    for (int k = 1; k <= 3; ++k) d_.Chapter("N", k, 2011);
    Inst().WithCatalogueDelivery(d_);
    const std::string chapter2 = Inst().CataloguePath("ka_12/N21112.ka1");
    const struct {
        const char* what;
        int number;
        bool readOnlyFile;
    } cases[] = {
        {"the disk is full", 61, false},
        {"a read-only file in its place", 70, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Inst().CataloguePath("ka_12"));
        fs::create_directories(Inst().CataloguePath("ka_12"));
        testutil::RefusingFiles files;
        if (c.readOnlyFile) {
            testutil::WriteBytes(chapter2, "alt");
            ::chmod(chapter2.c_str(), 0444);
        } else {
            files.WritesTo("N21112.ka1", 0);
        }
        testutil::ScopedFileLayer layer(files);
        EXPECT_EQ(Run(), lodrin4::kEndeLaufzeitfehler);
        EXPECT_EQ(env_.Errors(), std::vector<std::string>{"ERROR " + std::to_string(c.number) +
                                                          " CLodrin : Function CopyKatFromCab : Line 30"});
        EXPECT_EQ(ErrorFileLines(), (std::vector<std::string>{"14.03.2012 09:05:07", Zusatz(6173),
                                                            ErrorLine("N", 2, "Kapitel N2 1", "N21112.ka1")}));
        EXPECT_TRUE(fs::exists(Inst().CataloguePath("ka_12/N11112.ka1")));
        if (c.readOnlyFile) {
            EXPECT_EQ(testutil::ReadBytes(chapter2), "alt");
        } else {
            EXPECT_FALSE(fs::exists(chapter2));
        }
        EXPECT_TRUE(fs::exists(Inst().CataloguePath("ka_12/N31112.ka1")));
        EXPECT_TRUE(ClosingBox());
    }
}

// ------------------------------------------------------------ cancel

TEST_F(Kapitelkopie, EscAnsweredYesEndsTheLoopAtTheNextChapter) {
    d_.Chapter("N", 1, 2011).NotInCab();
    d_.Chapter("N", 2, 2011);
    d_.Chapter("N", 3, 2011);
    Inst().WithCatalogueDelivery(d_);
    // Esc once the failed chapter is written, answered Yes.
    Ui().onDoEvents = [&](int) {
        auto* f = plat::Form::ActiveForm();
        if (f && Ui().boxes.empty() && fs::exists(Inst().ErrorFile())) f->PressKey(27);
    };
    Ui().answers = {plat::vbYes};
    EXPECT_EQ(Run(), lodrin4::kEndeAbgebrochen);
    Ui().onDoEvents = nullptr;
    ASSERT_FALSE(Prompts().empty());
    EXPECT_EQ(Prompts()[0], Zusatz(3314) + "\r\n\r\n" + Zusatz(2408));
    EXPECT_EQ(Prompts().size(), 1u);   // no closing message
    EXPECT_EQ(ErrorFileLines().size(), 3u);
    EXPECT_EQ(opened_.size(), 1u);
    EXPECT_FALSE(fs::exists(Inst().CataloguePath("ka_12/zovo_12.mdb")));
    EXPECT_LE(testutil::Listing(Inst().CataloguePath("ka_12")).size(), 1u);
    EXPECT_EQ(plat::Form::ActiveForm(), nullptr);   // the info window is closed
}

}  // namespace
