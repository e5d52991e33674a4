// The real program Lodrin4 (Programmstart.cpp under a thin main), started as
// a user starts it, without a display: boxes go to standard error. The program
// file is copied into the fixture, so that its deployment settings and trace
// settings lie beside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include "platform/files.h"
#include "support/cabfixture.h"
#include "support/jet_fixtures.h"
#include "support/child_process.h"
#include "support/lodrin4_program.h"
#include "support/lodrin_installation.h"
#include "support/test_files.h"
#include "support/waiting_child.h"

namespace fs = std::filesystem;

namespace {

std::string Gebaut() { return testutil::BuiltLodrin4(); }

using Lauf = testutil::ChildExit;

// Runs a program with an argument vector, no display and no input; the
// outputs go to files of `ausgaben`, which is also its working folder unless
// another is given. dateigroesse: a limit on the size of the files it writes
// (as ulimit -f sets one; 0: none); offeneDateien: a limit on the files it
// holds open at one time (as ulimit -n sets one; 0: none).
Lauf Starte(const std::vector<std::string>& argv, const std::string& ausgaben, const std::string& arbeitsordner = "",
            rlim_t dateigroesse = 0, rlim_t offeneDateien = 0) {
    testutil::Child k;
    k.argv = argv;
    k.outputDir = ausgaben;
    k.workDir = arbeitsordner;
    k.fileSizeLimit = dateigroesse;
    k.openFilesLimit = offeneDateien;
    return testutil::RunChild(k);
}

// Names of the file layer's temporary files.
bool Temporaer(const std::string& name) { return plat::IsTempFileName(name); }

std::vector<std::string> Temporaere(const std::string& ordner) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(ordner))
        if (Temporaer(e.path().filename().string())) out.push_back(fs::relative(e.path(), ordner).string());
    return out;
}

// The sqlite3 shell's answer to a query on a database file.
std::string Sqlite(const std::string& datenbank, const std::string& sql, const std::string& ausgaben) {
    Lauf l = Starte({"/usr/bin/sqlite3", "-readonly", datenbank, sql}, ausgaben);
    EXPECT_EQ(l.status, 0) << l.err;
    return l.out;
}

class Programm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(Gebaut())) << "build the Lodrin4 target first: " << Gebaut();
        fs::create_directories(Bin());
        fs::create_directories(Ausgaben());
        fs::copy_file(Gebaut(), Bin() + "/Lodrin4");
        fs::permissions(Bin() + "/Lodrin4", fs::perms::owner_all);
    }
    std::string Bin() { return inst_.Root() + "/bin"; }
    std::string Ausgaben() { return inst_.Root() + "/ausgaben"; }
    void Schreiben() {
        inst_.Write();
        inst_.WriteDeployment(Bin());
    }
    Lauf Lodrin4(const std::vector<std::string>& argumente, const std::string& arbeitsordner = "",
                 rlim_t dateigroesse = 0, rlim_t offeneDateien = 0) {
        std::vector<std::string> argv{Bin() + "/Lodrin4"};
        argv.insert(argv.end(), argumente.begin(), argumente.end());
        return Starte(argv, Ausgaben(), arbeitsordner, dateigroesse, offeneDateien);
    }
    // Every member of the delivered archive installed as delivered, and nothing else in the year folder.
    void WieGeliefert(size_t mitglieder) {
        const std::string delivered = inst_.Root() + "/geliefert";
        fs::create_directories(delivered);
        ASSERT_EQ(Starte({"/usr/bin/gcab", "-x", "-C", delivered, inst_.Delivered().cabPaths.at(0)}, Ausgaben()).status,
                  0);
        const auto members = testutil::Listing(delivered);
        EXPECT_EQ(members.size(), mitglieder);
        EXPECT_EQ(testutil::Listing(inst_.CataloguePath("ka_12")), members);
        for (const std::string& m : members)
            EXPECT_TRUE(testutil::ReadBytes(inst_.CataloguePath("ka_12/" + m)) ==
                        testutil::ReadBytes(delivered + "/" + m))
                << m;
    }
    // The delivery installed under those limits (0: none): every member as
    // delivered, no chapter listed, status 0, no temporary file left.
    void InstalliertUnterGrenzen(delivery::Builder& d, size_t mitglieder, rlim_t dateigroesse, rlim_t offeneDateien) {
        inst_.WithCatalogueDelivery(d).Reorg({false});
        Schreiben();
        const Lauf l = Lodrin4({inst_.CommandLine(2012, 1)}, "", dateigroesse, offeneDateien);
        EXPECT_EQ(l.signal, 0);
        EXPECT_EQ(l.status, 0) << l.err;
        EXPECT_FALSE(fs::exists(inst_.ErrorFile()));
        WieGeliefert(mitglieder);
        EXPECT_EQ(Temporaere(inst_.Root()), std::vector<std::string>{});
    }
    std::string Sql(const std::string& datenbank, const std::string& sql) { return Sqlite(datenbank, sql, Ausgaben()); }
    lodrinfix::Installation inst_;
};

TEST_F(Programm, EachRefusedStartShowsItsBoxAndExitsWithOne) {
    Schreiben();
    const std::string p = inst_.ProgPath(), i = inst_.DeliveryPath();
    struct Case {
        std::vector<std::string> argumente;
        std::string box;
    } cases[] = {
        {{}, "Veravuv Instalation kann nur mit den Parametern Programmverzeichnis, Installationsverzeichnis und "
             "Versionsjahr"},
        {{p + ";" + i + ";zwölf;1"}, "Versionsjahr ist falsch"},
        {{p + ";" + i + ";2012;deutsch"}, "Sprache ist falsch"},
        {{i + ";" + i + ";2012;1"}, i + "/korvo.ini nicht gefunden!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        const Lauf l = Lodrin4(c.argumente);
        EXPECT_EQ(l.status, 1);
        EXPECT_EQ(l.err, "[Lodrin4] " + c.box + "\n  [OK]\n  -> OK\n");
        EXPECT_EQ(l.out, "");
    }
    EXPECT_EQ(Sql(inst_.MasterPath("Kapliste.mdb"), "SELECT count(*) FROM tblReorg"), "0\n");
}

TEST_F(Programm, ArgumentsAreJoinedWithBlanks) {
    // A program directory with a blank, given as two arguments.
    const Lauf l = Lodrin4({inst_.Root() + "/mein", "prog;x;2012;1"});
    EXPECT_EQ(l.status, 1);
    EXPECT_NE(l.err.find(inst_.Root() + "/mein prog/korvo.ini nicht gefunden!"), std::string::npos) << l.err;
}

TEST_F(Programm, AGoodRunMergesTheListsAndSetsTheReorganisationFlag) {
    inst_.MasterList({{"N", 241, 1, 2011, 2012, "Alt"}, {"N", 300, 1, 2011, 2012, "Bleibt"}})
        .MasterChapters({{"N", 241, 1, 2011, 2012, "Alt"}})
        .Reorg({false, false})
        .DeliveredList({{"N", 241, 1, 2011, 2012, "Neu"}, {"L'x", 5, 2, 2012, 2012, "Dazu"}})
        .DeliveredChapters({{"N", 241, 1, 2012, 2012, "Neu"}, {"L'x", 5, 2, 2012, 2012, "Dazu"}});
    Schreiben();
    const Lauf l = Lodrin4({inst_.CommandLine(2012, 1)});
    // The delivery holds no archive: the copy stops at once with its message,
    // which the exit status tells; the lists are renewed and the flag set all the same.
    EXPECT_EQ(l.status, 4) << l.err;
    EXPECT_EQ(l.err, "[KORVO] " + inst_.DeliveryPath() + "/Kap_dfi/*.cab wurde nicht gefunden.\n  [OK]\n  -> OK\n");
    EXPECT_EQ(Sql(inst_.MasterPath("Kapliste.mdb"), "SELECT fldReorg FROM tblReorg ORDER BY rowid"), "-1\n0\n");
    EXPECT_EQ(Sql(inst_.MasterPath("KvKaplst.mdb"),
                  "SELECT Art, VKapitel, VSprache, Ausgabejahr, KapText FROM tblKapliste ORDER BY VKapitel"),
              "L'x|5|2|2012|Dazu\nN|241|1|2011|Neu\nN|300|1|2011|Bleibt\n");
    EXPECT_EQ(Sql(inst_.MasterPath("kapliz.mdb"), "SELECT Art, VKapitel, Ausgabejahr, KapText FROM tblGesamtKapLst "
                                             "ORDER BY VKapitel"),
              "L'x|5|2012|Dazu\nN|241|2012|Neu\n");
    EXPECT_FALSE(fs::exists(inst_.MasterPath("KvLodrin.mdb")));
}

TEST_F(Programm, AFailedStepExitsWithTwoAndTheReportGoesToStandardError) {
    inst_.MasterChapters(std::nullopt).Reorg({false});
    Schreiben();
    const Lauf l = Lodrin4({inst_.CommandLine(2012, 1)});
    EXPECT_EQ(l.status, 2);
    EXPECT_NE(l.err.find("Sub KvKapLstErneuern"), std::string::npos) << l.err;
    EXPECT_NE(l.err.find("3024"), std::string::npos) << l.err;
    // The later steps ran all the same.
    EXPECT_EQ(Sql(inst_.MasterPath("Kapliste.mdb"), "SELECT fldReorg FROM tblReorg"), "-1\n");
}

// What is missing decides the exit status as the README's table says: a
// missing installation folder or delivered catalogue list is met first by the
// renewal, a traced run-time error (2), and the copy goes on after it; the
// delivered chapter list alone missing is the copy's early stop (4).
TEST_F(Programm, AMissingDeliveryOrListEndsWithItsDocumentedStatus) {
    delivery::Builder d(2012);
    d.Pictures(0, 0).Chapter("N", 241, 2011);
    inst_.WithCatalogueDelivery(d).Reorg({false});
    Schreiben();
    const std::string geliefert = inst_.DeliveryPath("KvKaplst.mdb"), kapliV1 = inst_.DeliveryPath("KapliV1.mdb");
    const std::string stamm = inst_.MasterPath("KvKaplst.mdb");
    const std::string beiseite = inst_.Root() + "/beiseite";
    fs::create_directories(beiseite);
    const std::string gemeldet = "Procedure      Sub KvKapLstErneuern";
    const std::string kapliV1Fehlt = "[KORVO] " + kapliV1 + " wurde nicht gefunden.";
    const std::string installiert = "[KORVO] Die Kataloge wurden installiert.";
    const struct {
        const char* was;
        std::string zeile;
        std::vector<std::string> weg;
        int status;
        std::vector<std::string> gezeigt, nicht;
    } faelle[] = {
        {"a mistyped installation folder", inst_.ProgPath() + ";" + inst_.DeliveryPath() + "x;2012;1", {}, 2,
         {gemeldet, "Error No.      53", "[KORVO] " + inst_.DeliveryPath() + "x/KapliV1.mdb wurde nicht gefunden."},
         {installiert}},
        {"the delivered lists", inst_.CommandLine(2012, 1), {geliefert, kapliV1}, 2, {gemeldet, kapliV1Fehlt},
         {installiert}},
        {"the delivered catalogue list", inst_.CommandLine(2012, 1), {geliefert}, 2, {gemeldet, installiert}, {}},
        {"the suite's catalogue list", inst_.CommandLine(2012, 1), {stamm}, 2,
         {gemeldet, "Error No.      3024", installiert}, {}},
        {"the delivered chapter list", inst_.CommandLine(2012, 1), {kapliV1}, 4, {kapliV1Fehlt}, {gemeldet}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        for (const auto& w : f.weg) fs::rename(w, beiseite + "/" + fs::path(w).filename().string());
        const Lauf l = Lodrin4({f.zeile});
        for (const auto& w : f.weg) fs::rename(beiseite + "/" + fs::path(w).filename().string(), w);
        EXPECT_EQ(l.status, f.status) << l.err;
        for (const auto& t : f.gezeigt) EXPECT_NE(l.err.find(t), std::string::npos) << t << "\n" << l.err;
        for (const auto& t : f.nicht) EXPECT_EQ(l.err.find(t), std::string::npos) << t << "\n" << l.err;
        // The flag is set whatever went before.
        EXPECT_EQ(Sql(inst_.MasterPath("Kapliste.mdb"), "SELECT fldReorg FROM tblReorg"), "-1\n");
    }
}

// Without its deployment settings beside the program file, or with a file
// that others may read, the run says so in one line, and the refusals of the
// suite's databases that follow (3029) are no longer unexplained.
TEST_F(Programm, MissingOrOpenDeploymentSettingsAreNamedInOneLine) {
    inst_.DeliveredList({{"N", 241, 1, 2011, 2012, "Neu"}}).Reorg({false});
    inst_.Write();
    const std::string datei = Bin() + "/lodrin4.deploy";
    // A copy in the suite's program folder is not read.
    inst_.WriteDeployment(inst_.ProgPath());
    Lauf l = Lodrin4({inst_.CommandLine(2012, 1)});
    EXPECT_EQ(l.status, 2) << l.err;
    // Nor in the configuration folder of the tree the program lies in.
    const std::string fehlt = datei + ": not found, nor ";
    const size_t zeile = l.err.find(fehlt);
    ASSERT_NE(zeile, std::string::npos) << l.err;
    const std::string ende = "/lodrin4.deploy: no workgroup password and no scratch folder (make it from "
                             "lodrin4.deploy.example)";
    const std::string ganz = l.err.substr(zeile, l.err.find('\n', zeile) - zeile);
    EXPECT_EQ(ganz.substr(ganz.size() - std::min(ganz.size(), ende.size())), ende) << l.err;
    EXPECT_EQ(l.err.find(fehlt, zeile + 1), std::string::npos) << l.err;   // once
    EXPECT_NE(l.err.find("3029"), std::string::npos) << l.err;

    inst_.WriteDeployment(Bin());
    ASSERT_EQ(::chmod(datei.c_str(), 0644), 0);
    l = Lodrin4({inst_.CommandLine(2012, 1)});
    EXPECT_EQ(l.status, 2) << l.err;
    const std::string offen = datei + ": ignored, others than its owner may read it (make it mode 0600)\n";
    ASSERT_NE(l.err.find(offen), std::string::npos) << l.err;
    EXPECT_EQ(l.err.find(offen, l.err.find(offen) + 1), std::string::npos) << l.err;

    ASSERT_EQ(::chmod(datei.c_str(), 0600), 0);
    l = Lodrin4({inst_.CommandLine(2012, 1)});
    EXPECT_EQ(l.err.find("lodrin4.deploy"), std::string::npos) << l.err;
    EXPECT_EQ(Sql(inst_.MasterPath("KvKaplst.mdb"), "SELECT KapText FROM tblKapliste"), "Neu\n");
}

// A file left as the template comes (no password) and a scratch folder that
// cannot be used are each named in one line, with the setting and the file,
// rather than only through the refusals (3029) and the box that follow.
TEST_F(Programm, AnEmptyPasswordAndAnUnusableScratchFolderAreNamedInOneLine) {
    delivery::Builder d(2012);
    d.Chapter("N", 241, 2011).Languages({1});
    inst_.WithCatalogueDelivery(d).Reorg({false});
    inst_.Write();
    const std::string datei = Bin() + "/lodrin4.deploy";
    const char* quelle = std::getenv("LODRIN_SOURCE_DIR");
    ASSERT_TRUE(quelle && *quelle);
    fs::copy_file(std::string(quelle) + "/apps/Lodrin4/lodrin4.deploy.example", datei);
    ASSERT_EQ(::chmod(datei.c_str(), 0600), 0);
    Lauf l = Lodrin4({inst_.CommandLine(2012, 1)});
    EXPECT_EQ(l.status, 2) << l.err;
    const std::string leer = datei + ": WorkgroupPassword is empty: every database of the suite is refused (3029)\n";
    ASSERT_NE(l.err.find(leer), std::string::npos) << l.err;
    EXPECT_EQ(l.err.find(leer, l.err.find(leer) + 1), std::string::npos) << l.err;   // once
    EXPECT_NE(l.err.find("3029"), std::string::npos) << l.err;

    // The password given; the scratch folder open to others.
    inst_.WriteDeployment(Bin());
    fs::create_directories(inst_.ScratchPath());
    ASSERT_EQ(::chmod(inst_.ScratchPath().c_str(), 0755), 0);
    l = Lodrin4({inst_.CommandLine(2012, 1)});
    EXPECT_EQ(l.status, 4) << l.err;
    const std::string offen = datei + ": ScratchFolder " + inst_.ScratchPath() +
                              " names a folder that others may enter (make it mode 0700): no scratch folder\n";
    const size_t zeile = l.err.find(offen);
    ASSERT_NE(zeile, std::string::npos) << l.err;
    EXPECT_EQ(l.err.find(offen, zeile + 1), std::string::npos) << l.err;   // once
    EXPECT_NE(l.err.find("WindowsDirectory konnte nicht bestimmt werden.", zeile), std::string::npos) << l.err;
    EXPECT_EQ(l.err.find("WorkgroupPassword"), std::string::npos) << l.err;
}

TEST_F(Programm, ThePasswordIsInNoOutputOfARun) {
    inst_.Password("Qz7#w").MasterChapters(std::nullopt).DeliveredList({{"N", 1, 1, 2011, 2012, "neu"}});
    Schreiben();
    // Every trace output switched on: the capture file, the report file, the circular log.
    testutil::WriteBytes(Bin() + "/FSCLIENT.INI",
                         "[Log File]\r\nCircularLog=1\r\n[log file]\r\nWrite To Disk=1\r\nCapture To Disk=1\r\n");
    std::vector<Lauf> laeufe;
    laeufe.push_back(Lodrin4({inst_.CommandLine(2012, 1)}));   // a failed step: a report
    fs::copy_file(inst_.MasterPath("KvKaplst.mdb"), inst_.MasterPath("kapliz.mdb"));
    laeufe.push_back(Lodrin4({inst_.CommandLine(2012, 1)}));   // a chapter list without its table
    laeufe.push_back(Lodrin4({inst_.CommandLine(70000, 1)}));  // a run-time error of Main
    laeufe.push_back(Lodrin4({inst_.ProgPath() + ";x;y;z"}));
    EXPECT_EQ(laeufe[0].status, 2);
    const std::string pw = inst_.PasswordText();
    for (const auto& l : laeufe) {
        EXPECT_EQ(l.out.find(pw), std::string::npos);
        EXPECT_EQ(l.err.find(pw), std::string::npos);
    }
    size_t dateien = 0;
    for (const auto& e : fs::recursive_directory_iterator(inst_.Root())) {
        if (!e.is_regular_file() || e.path().filename() == "lodrin4.deploy") continue;
        ++dateien;
        EXPECT_EQ(testutil::ReadBytes(e.path()).find(pw), std::string::npos) << e.path();
    }
    EXPECT_TRUE(fs::exists(Bin() + "/error.log"));
    EXPECT_GT(dateien, 10u);
}

}  // namespace

// ------------------------------------------------------------ the catalogue delivery

namespace {

// Every file below a folder (relative paths, sorted).
std::vector<std::string> Dateien(const std::string& ordner) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(ordner))
        if (!e.is_directory()) out.push_back(fs::relative(e.path(), ordner).string());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> Bilder(const std::string& vor, const std::string& name) {
    std::vector<std::string> out;
    char b[64];
    for (int i = 1; i <= 12; ++i) {
        std::snprintf(b, sizeof b, "%s%s%03d.jpg", vor.c_str(), name.c_str(), i);
        out.push_back(b);
    }
    return out;
}

TEST_F(Programm, AFullDeliveryIsInstalledAndTheFailedChapterListed) {
    delivery::Builder d(2012);
    d.Chapter("N", 241, 2011).Languages({1, 2, 3});
    d.Chapter("L", 102, 2011).Languages({1, 2}).Extras('D', {"plan.pdf", "liesmich.txt"}).Extras('F', {"plan.pdf"});
    d.Chapter("N", 500, 2011).NotInCab();
    inst_.WithCatalogueDelivery(d).Reorg({false});
    Schreiben();
    const Lauf l = Lodrin4({inst_.CommandLine(2012, 1)});
    EXPECT_EQ(l.status, 0) << l.err;

    std::vector<std::string> baum{"ka_12/L102/D/liesmich.txt", "ka_12/L102/D/plan.pdf", "ka_12/L102/F/plan.pdf",
                                  "ka_12/L1021112.ka1",        "ka_12/N2411112.ka1",    "ka_12/Vizer12.mdb",
                                  "ka_12/ZOVOBld/ZOVOBld.zip", "ka_12/ZOVOBld/Industr/ZOVOBldIndustr.zip",
                                  "ka_12/zovo_12.mdb"};
    for (const auto& b : Bilder("ka_12/ZOVOBld/", "Bild")) baum.push_back(b);
    for (const auto& b : Bilder("ka_12/ZOVOBld/Industr/", "Industr")) baum.push_back(b);
    std::sort(baum.begin(), baum.end());
    EXPECT_EQ(Dateien(inst_.CataloguePath()), baum);
    EXPECT_EQ(testutil::Listing(inst_.CataloguePath()), (std::vector<std::string>{"ka_12"}));

    const std::string fehler = testutil::ReadBytes(inst_.ErrorFile());
    const size_t kopf = fehler.find("\r\n");
    ASSERT_NE(kopf, std::string::npos);
    EXPECT_EQ(fehler.substr(kopf + 2), "Folgende Kapitel konnten nicht installiert werden:\r\n"
                                       "- Normpositionen-Kapitel 500 Kapitel N500 1 V'2012 (" +
                                           inst_.DeliveryPath() + "/Kap_dfi/N5001112.ka1)\r\n");
    // The closing message goes to standard error, the error file to the
    // desktop's opener, which without a display prints its path.
    EXPECT_NE(l.err.find("[KORVO] Die Kataloge wurden installiert.\n  [OK]\n  -> OK\n"), std::string::npos)
        << l.err;
    EXPECT_EQ(l.out, inst_.ErrorFile() + "\n");
    EXPECT_EQ(Sql(inst_.MasterPath("Kapliste.mdb"), "SELECT fldReorg FROM tblReorg"), "-1\n");
}

TEST_F(Programm, AJetChapterOfTheDeliveryIsConvertedOnceAndOpenedAgain) {
    // A chapter file from Windows (a Jet file) in the archive. No Jet file can
    // be written here, and none of the ones at hand has the chapter's table
    // "Info": the run converts the chapter, opens it again, and then stops at
    // the missing table as with any chapter without it.
    const std::optional<delivery::Builder> d = testutil::JetChapterDelivery();
    ASSERT_TRUE(d);
    inst_.WithCatalogueDelivery(*d).Reorg({false});
    Schreiben();
    const Lauf l = Lodrin4({inst_.CommandLine(2012, 1)});
    EXPECT_EQ(l.status, 2) << l.err;

    // On the console the warning goes to standard error and is taken, once.
    const std::string kapitel = inst_.CataloguePath("ka_12/N2411112.ka1");
    const std::string warnung =
        "[KORVO] " + kapitel + "\n" + lodrinfix::KorvoDbTexts().at(3629) + "\n  [OK]\n  -> OK\n";
    const size_t erste = l.err.find(warnung);
    EXPECT_NE(erste, std::string::npos) << l.err;
    EXPECT_EQ(l.err.find(warnung, erste + 1), std::string::npos) << l.err;
    EXPECT_EQ(l.err.find(lodrinfix::KorvoDbTexts().at(3631)), std::string::npos) << l.err;
    // The installed chapter is our engine's file, with the password. The Jet
    // original the conversion kept beside it was only a copy of the delivered
    // file: it is gone, so that a delivery installed again leaves no more.
    EXPECT_EQ(testutil::ReadBytes(kapitel).substr(0, 16), std::string("SQLite format 3\0", 16));
    EXPECT_EQ(Sql(kapitel, "SELECT count(*) FROM DateTest"), "6\n");
    EXPECT_EQ(testutil::Listing(inst_.CataloguePath("ka_12")), (std::vector<std::string>{"N2411112.ka1"}));
    // The reopened chapter is read: its missing table "Info" is what stops the run.
    EXPECT_NE(l.err.find("3078"), std::string::npos) << l.err;
    EXPECT_NE(l.err.find("Sub KapKopieren"), std::string::npos) << l.err;
    EXPECT_EQ(l.err.find("Datenbankwandeln"), std::string::npos) << l.err;

    // Installed again: converted again, and still nothing beside it.
    const Lauf zweiter = Lodrin4({inst_.CommandLine(2012, 1)});
    EXPECT_EQ(zweiter.status, 2) << zweiter.err;
    EXPECT_NE(zweiter.err.find(warnung), std::string::npos) << zweiter.err;
    EXPECT_EQ(testutil::Listing(inst_.CataloguePath("ka_12")), (std::vector<std::string>{"N2411112.ka1"}));
}

// A chapter whose file sends libmdb into an endless loop (eating memory and
// writing warnings without end): the run ends by itself, under a bound on its
// memory, with the chapters before it installed, the failed conversion shown
// as such (the warning, the error report, the box of text 3631) and the exit
// status of a run-time error; the catalogue folder holds no temporary file.
TEST_F(Programm, AJetChapterThatSendsLibmdbIntoALoopEndsTheRunByItself) {
    const std::string ganz = testutil::ReadBytes(jetfix::Path("ASampleDatabase.accdb"));
    ASSERT_GT(ganz.size(), 107u * 4096);
    delivery::Builder d(2012);
    d.Pictures(0, 0).Chapter("N", 241, 2011);
    d.Chapter("N", 242, 2011).NotInCab();
    d.Member("N2421112.ka1", ganz.substr(0, 107 * 4096));
    inst_.WithCatalogueDelivery(d).Reorg({false});
    Schreiben();
    testutil::Child k;
    k.argv = {Bin() + "/Lodrin4", inst_.CommandLine(2012, 1)};
    k.outputDir = Ausgaben();
#if !defined(__SANITIZE_ADDRESS__)
    k.addressSpaceLimit = rlim_t(1) << 30;   // (a sanitizer build needs its address space for its shadow)
#endif
    const Lauf l = testutil::RunChild(k);
    EXPECT_EQ(l.signal, 0);
    EXPECT_EQ(l.status, 2) << l.err;
    const std::string kapitel = inst_.CataloguePath("ka_12/N2421112.ka1");
    EXPECT_NE(l.err.find("[KORVO] " + kapitel + "\n" + lodrinfix::KorvoDbTexts().at(3629)), std::string::npos)
        << l.err;
    EXPECT_NE(l.err.find("Function Datenbankwandeln"), std::string::npos) << l.err;
    EXPECT_NE(l.err.find("3343"), std::string::npos) << l.err;
    EXPECT_NE(l.err.find(lodrinfix::KorvoDbTexts().at(3631)), std::string::npos) << l.err;
    // libmdb's warnings do not reach the terminal.
    EXPECT_EQ(l.err.find("mdb_col_to_string"), std::string::npos) << l.err.substr(0, 2000);
    EXPECT_LT(l.err.size(), 64u * 1024);
    // The chapter before it is installed; the failed one stays as delivered, nothing beside it.
    EXPECT_EQ(testutil::ReadBytes(inst_.CataloguePath("ka_12/N2411112.ka1")).substr(0, 16),
              std::string("SQLite format 3\0", 16));
    EXPECT_EQ(testutil::ReadBytes(kapitel), ganz.substr(0, 107 * 4096));
    for (const std::string& name : testutil::Listing(inst_.CataloguePath("ka_12")))
        EXPECT_TRUE(name == "N2411112.ka1" || name == "N2421112.ka1" || name == "Vizer12.mdb" || name == "zovo_12.mdb")
            << name;
    // The reorganisation flag is set all the same.
    EXPECT_EQ(Sql(inst_.MasterPath("Kapliste.mdb"), "SELECT fldReorg FROM tblReorg"), "-1\n");
}

TEST_F(Programm, EachStopOfTheCopyShowsItsBox) {
    delivery::Builder d(2012);
    d.Pictures(0, 0).Chapter("N", 1, 2011);
    inst_.WithCatalogueDelivery(d).Reorg({false});
    Schreiben();
    const std::string kapliV1 = inst_.DeliveryPath("KapliV1.mdb");
    fs::rename(kapliV1, inst_.Root() + "/KapliV1.mdb");
    // Each stop ends the program with 4; the steps around the copy still run.
    Lauf l = Lodrin4({inst_.CommandLine(2012, 1)});
    EXPECT_EQ(l.status, 4);
    EXPECT_EQ(l.err, "[KORVO] " + kapliV1 + " wurde nicht gefunden.\n  [OK]\n  -> OK\n");
    fs::rename(inst_.Root() + "/KapliV1.mdb", kapliV1);

    {
        // The chapter list held by this process while the program runs.
        db::Database halter =
            db::Engine().OpenDatabase(inst_.MasterPath("kapliz.mdb"), true, false, ";pwd=" + inst_.PasswordText());
        l = Lodrin4({inst_.CommandLine(2012, 1)});
    }
    // The renewal before the copy met the held list first: a traced run-time
    // error, which the exit status puts before the copy's stop.
    EXPECT_EQ(l.status, 2);
    EXPECT_NE(l.err.find("[KORVO] Die Kapitelliste wird gerade benutzt.\n  [OK]\n  -> OK\n"), std::string::npos)
        << l.err;

    fs::remove(inst_.DeliveryPath("Kap_dfi/Katalog.cab"));
    l = Lodrin4({inst_.CommandLine(2012, 1)});
    EXPECT_EQ(l.status, 4);
    EXPECT_EQ(l.err, "[KORVO] " + inst_.DeliveryPath() + "/Kap_dfi/*.cab wurde nicht gefunden.\n  [OK]\n  -> OK\n");
    EXPECT_EQ(testutil::Listing(inst_.CataloguePath("ka_12")), std::vector<std::string>{});
    EXPECT_EQ(Sql(inst_.MasterPath("Kapliste.mdb"), "SELECT fldReorg FROM tblReorg"), "-1\n");
}

TEST_F(Programm, AYearWithoutChaptersInstallsTheTwoDatabases) {
    delivery::Builder d(2012);
    d.Pictures(0, 0);
    inst_.WithCatalogueDelivery(d);
    Schreiben();
    const Lauf l = Lodrin4({inst_.CommandLine(2012, 1)});
    EXPECT_EQ(l.status, 0);
    EXPECT_EQ(Dateien(inst_.CataloguePath()), (std::vector<std::string>{"ka_12/Vizer12.mdb", "ka_12/zovo_12.mdb"}));
    EXPECT_FALSE(fs::exists(inst_.ErrorFile()));
    EXPECT_EQ(l.out, "");
}

TEST_F(Programm, AHostileDeliveryWritesNothingOutsideTheInstallation) {
    delivery::Builder d(2012);
    d.Chapter("L", 5, 2011).Languages({1}).Extras('D', {"gut.txt", "..\\..\\..\\boese.txt"});
    d.Member("../x11112.ka1", "boese").Member("..\\..\\y.mdb", "boese");
    d.PictureEntry("../../../boese.jpg");
    inst_.WithCatalogueDelivery(d, {lodrinfix::ChapterRow("../x", 1, 1, 2011, 2012, "hinauf"),
                           lodrinfix::ChapterRow("..\\..", 1, 1, 2011, 2012, "hinauf")});
    Schreiben();
    const std::vector<std::string> vorher = Dateien(inst_.Root());
    const Lauf l = Lodrin4({inst_.CommandLine(2012, 1)});
    EXPECT_EQ(l.status, 0) << l.err;
    for (const auto& n : Dateien(inst_.Root())) {
        if (std::find(vorher.begin(), vorher.end(), n) != vorher.end()) continue;
        const bool drin = n.rfind("katalog/ka_12/", 0) == 0 || n.rfind("stamm/", 0) == 0 ||
                          n.rfind("ausgaben/", 0) == 0;
        EXPECT_TRUE(drin) << n;
        EXPECT_EQ(n.find("boese"), std::string::npos) << n;
        EXPECT_EQ(n.find("x1111"), std::string::npos) << n;
    }
    EXPECT_TRUE(fs::exists(inst_.CataloguePath("ka_12/L5/D/gut.txt")));
    EXPECT_EQ(testutil::Listing(inst_.CataloguePath("ka_12/L5/D")), (std::vector<std::string>{"gut.txt"}));
    EXPECT_EQ(testutil::ReadBytes(inst_.ErrorFile()).find("boese"), std::string::npos);
    EXPECT_NE(testutil::ReadBytes(inst_.ErrorFile()).find("Kap_dfi/../x11112.ka1)"), std::string::npos);
}

// Under a limit on the size of the files it writes (ulimit -f), a write past
// it fails as on a full disk: the program is not killed, it ends with its
// documented status (the renewal's copy fails first: a traced run-time error)
// and leaves no temporary file.
TEST_F(Programm, AFileSizeLimitFailsLikeAFullDisk) {
    delivery::Builder d(2012);
    d.Chapter("N", 241, 2011).Languages({1, 2});
    inst_.WithCatalogueDelivery(d).Reorg({false});
    Schreiben();
    const Lauf l = Lodrin4({inst_.CommandLine(2012, 1)}, "", 1024);
    EXPECT_EQ(l.signal, 0);
    EXPECT_EQ(l.status, 2) << l.err;
    EXPECT_NE(l.err.find("61"), std::string::npos) << l.err;   // disk full
    EXPECT_EQ(Temporaere(inst_.Root()), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(inst_.CataloguePath("ka_12/N2411112.ka1")));
}

// The chapters passed over in an archive that holds them in reverse are kept
// in files of their own in the year folder, but here the process may hold
// too few files open for them (256), so they go to a file without a name in
// the scratch folder; and that one cannot grow past 1 MB (a limit on the
// size of the files the program writes, which that file reaches long before
// any other), as on a scratch folder that fills up. The run installs every
// chapter all the same, each as delivered, lists none, and ends with status 0.
TEST_F(Programm, AScratchFolderThatFillsUpFailsNoChapter) {
    delivery::Builder d(2012);
    d.ManyChapters(100).ReversedInCab().Pictures(0, 0);
    InstalliertUnterGrenzen(d, 102, 1024 * 1024, 256);
}

// An archive in reverse keeps more chapters at one time than the process may
// hold files open (here 300): the chapters kept in files of their own stay
// within what leaves the run room for its own files, the rest go to the
// scratch folder, and no chapter fails.
TEST_F(Programm, ChaptersKeptInFilesOfTheirOwnLeaveTheRunRoomToOpenFiles) {
    delivery::Builder d(2012);
    d.ManyChapters(100).ReversedInCab().Pictures(0, 0);
    InstalliertUnterGrenzen(d, 102, 1024 * 1024, 256);
}

// What runs killed while they wrote left behind goes at the start of the next
// run, in the folders it writes to. The temporary file of a run going on
// beside it stays (its writer holds it locked, whatever process id it has or
// namespace it runs in), and so does a user's file that merely looks like a
// temporary one.
TEST_F(Programm, LeftoversOfKilledRunsGoAtTheStart) {
    delivery::Builder d(2012);
    d.Chapter("N", 241, 2011);
    inst_.WithCatalogueDelivery(d).Reorg({false});
    Schreiben();
    const std::vector<std::string> alt{inst_.MasterPath(".~lodrin4~00000000000000a0"),
                                       inst_.MasterPath("Benutzerdaten/.~lodrin4~00000000000000a1"),
                                       inst_.CataloguePath("ka_12/.~lodrin4~00000000000000a2"),
                                       inst_.CataloguePath("ka_12/ZOVOBld/Industr/.~lodrin4~00000000000000a3")};
    // A run in another PID namespace writes a chapter; its process id means
    // nothing here (none of this system has it).
    const std::string neben = inst_.CataloguePath("ka_12/.~lodrin4~00000000000000b0");
    const std::vector<std::string> benutzer{inst_.MasterPath(".notizen.tmp4000000-1"),
                                            inst_.CataloguePath("ka_12/.N3111112.ka1.tmp4000000-2")};
    for (const auto& p : alt) testutil::WriteBytes(p, std::string(5000, 'x'));
    for (const auto& p : benutzer) testutil::WriteBytes(p, "des Benutzers");
    testutil::WriteBytes(neben, "halb");
    // Held locked by another process, as its writer holds it.
    testutil::WaitingChild anderer([&] { return testutil::HoldLocked(neben); });
    ASSERT_GT(anderer.Pid(), 0);
    const Lauf l = Lodrin4({inst_.CommandLine(2012, 1)});
    EXPECT_EQ(l.status, 0) << l.err;
    for (const auto& p : alt) EXPECT_FALSE(fs::exists(p)) << p;
    EXPECT_EQ(testutil::ReadBytes(neben), "halb");
    for (const auto& p : benutzer) EXPECT_EQ(testutil::ReadBytes(p), "des Benutzers") << p;
    EXPECT_TRUE(fs::exists(inst_.CataloguePath("ka_12/N2411112.ka1")));
}

}  // namespace

// ------------------------------------------------------------ deliveries as users bring them

namespace {

// What a run left below a folder: each entry's relative path (folders with a
// "/" at the end) with a file's bytes.
std::map<std::string, std::string> Baum(const std::string& ordner) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(ordner)) {
        const std::string rel = fs::relative(e.path(), ordner).string();
        out[e.is_directory() ? rel + "/" : rel] = e.is_directory() ? "" : testutil::ReadBytes(e.path());
    }
    return out;
}

// The entries in which two trees differ (missing on one side, or other bytes).
std::vector<std::string> Unterschiede(const std::map<std::string, std::string>& a,
                                      const std::map<std::string, std::string>& b) {
    std::vector<std::string> out;
    for (const auto& [name, inhalt] : a) {
        auto it = b.find(name);
        if (it == b.end() || it->second != inhalt) out.push_back(name);
    }
    for (const auto& [name, inhalt] : b)
        if (!a.count(name)) out.push_back(name);
    return out;
}

// The files below a folder whose owner may not write them.
std::vector<std::string> OhneSchreibrecht(const std::string& ordner) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(ordner)) {
        struct stat st {};
        if (::lstat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
            out.push_back(fs::relative(e.path(), ordner).string());
    }
    return out;
}

// A delivery as it comes on a disc: copied into a folder, then nothing in it
// writable by anyone (chmod -R a-w).
std::string Schreibgeschuetzt(const std::string& lieferung, const std::string& ziel) {
    fs::copy(lieferung, ziel, fs::copy_options::recursive);
    const fs::perms schreiben = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    for (const auto& e : fs::recursive_directory_iterator(ziel))
        fs::permissions(e.path(), schreiben, fs::perm_options::remove);
    fs::permissions(ziel, schreiben, fs::perm_options::remove);
    return ziel;
}

delivery::Builder Lieferung() {
    delivery::Builder d(2012);
    d.Chapter("N", 241, 2011).Languages({1, 2});
    d.Chapter("L", 102, 2011).Languages({1, 2}).Extras('D', {"plan.pdf", "liesmich.txt"}).Extras('F', {"plan.pdf"});
    return d;
}

// A delivery on read-only media installs twice in a row, and gives what a
// writable one gives. The tests run as root, whom the kernel lets write
// anything: the copies are checked for their owner's write bit, which the
// programs themselves honour.
TEST_F(Programm, AReadOnlyDeliveryInstallsTwiceAndGivesWhatAWritableOneGives) {
    inst_.WithCatalogueDelivery(Lieferung()).Reorg({false});
    Schreiben();
    const std::string disc = Schreibgeschuetzt(inst_.DeliveryPath(), inst_.Root() + "/disc");
    ASSERT_FALSE(OhneSchreibrecht(disc).empty());
    const std::string zeile = inst_.ProgPath() + ";" + disc + ";2012;1";
    for (int lauf = 1; lauf <= 2; ++lauf) {
        SCOPED_TRACE(lauf);
        const Lauf l = Lodrin4({zeile});
        EXPECT_EQ(l.status, 0) << l.err;
        EXPECT_NE(l.err.find("[KORVO] Die Kataloge wurden installiert."), std::string::npos) << l.err;
        EXPECT_EQ(OhneSchreibrecht(inst_.CataloguePath()), std::vector<std::string>{});
        EXPECT_EQ(OhneSchreibrecht(inst_.MasterPath()), std::vector<std::string>{});
    }
    EXPECT_EQ(Sql(inst_.MasterPath("Kapliste.mdb"), "SELECT fldReorg FROM tblReorg"), "-1\n");

    // The same delivery, writable, into an installation of its own.
    lodrinfix::Installation schreibbar;
    schreibbar.WithCatalogueDelivery(Lieferung()).Reorg({false});
    schreibbar.Write();
    fs::create_directories(schreibbar.Root() + "/bin");
    fs::copy_file(Gebaut(), schreibbar.Root() + "/bin/Lodrin4");
    schreibbar.WriteDeployment(schreibbar.Root() + "/bin");
    const Lauf l = Starte({schreibbar.Root() + "/bin/Lodrin4", schreibbar.CommandLine(2012, 1)}, Ausgaben());
    EXPECT_EQ(l.status, 0) << l.err;
    // The picture archives lay in the year folder before the runs, each made
    // with the time of its making: what the runs installed is compared.
    auto baum = Baum(inst_.CataloguePath()), vergleich = Baum(schreibbar.CataloguePath());
    for (auto* b : {&baum, &vergleich}) {
        b->erase("ka_12/ZOVOBld/ZOVOBld.zip");
        b->erase("ka_12/ZOVOBld/Industr/ZOVOBldIndustr.zip");
    }
    EXPECT_EQ(Unterschiede(baum, vergleich), std::vector<std::string>{});
    EXPECT_GT(baum.size(), 30u);
}

// The chapter list that a run copies from a read-only delivery (the suite has
// none yet) is the suite's own: the next run renews it.
TEST_F(Programm, AChapterListCopiedFromAReadOnlyDeliveryIsRenewedByTheNextRun) {
    inst_.WithCatalogueDelivery(Lieferung()).MasterChapters(std::nullopt).Reorg({false});
    Schreiben();
    const std::string disc = Schreibgeschuetzt(inst_.DeliveryPath(), inst_.Root() + "/disc");
    const std::string zeile = inst_.ProgPath() + ";" + disc + ";2012;1";
    // The first run meets no chapter list to renew (a traced error); the copy
    // then makes it from the delivered one.
    Lauf l = Lodrin4({zeile});
    EXPECT_EQ(l.status, 2) << l.err;
    ASSERT_TRUE(fs::exists(inst_.MasterPath("KapLiz.mdb")));
    EXPECT_EQ(OhneSchreibrecht(inst_.MasterPath()), std::vector<std::string>{});
    l = Lodrin4({zeile});
    EXPECT_EQ(l.status, 0) << l.err;
    EXPECT_EQ(Sql(inst_.MasterPath("KapLiz.mdb"), "SELECT count(*) FROM tblGesamtKapLst"), "4\n");
}

// A folder written "." or "..", or ending in them, is found as a folder.
TEST_F(Programm, TheProgramFolderGivenAsTheCurrentOne) {
    inst_.WithCatalogueDelivery(Lieferung()).Reorg({false});
    Schreiben();
    const Lauf l = Lodrin4({".;" + inst_.DeliveryPath() + ";2012;1"}, inst_.ProgPath());
    EXPECT_EQ(l.status, 0) << l.err;
    EXPECT_EQ(l.err.find("nicht gefunden"), std::string::npos) << l.err;
    EXPECT_TRUE(fs::exists(inst_.CataloguePath("ka_12/N2411112.ka1")));
    // Spelled through its own ".." and ".".
    const std::string ueber = inst_.ProgPath() + "/../prog/.";
    EXPECT_EQ(Lodrin4({ueber + ";" + inst_.DeliveryPath() + ";2012;1"}).status, 0);
}

TEST_F(Programm, AMasterDataFolderGivenAsTheCurrentOneGetsTheReorganisationFlag) {
    inst_.WithCatalogueDelivery(Lieferung()).Reorg({false}).Setting("StammPfad", ".");
    Schreiben();
    const Lauf l = Lodrin4({inst_.CommandLine(2012, 1)}, inst_.MasterPath());
    EXPECT_EQ(l.status, 0) << l.err;
    EXPECT_EQ(Sql(inst_.MasterPath("Kapliste.mdb"), "SELECT fldReorg FROM tblReorg"), "-1\n");
}

// An Info row of a fourth language leaves the letter empty: the extra files
// that lie in the chapter's folder itself go to the chapter's own folder, at
// every run.
TEST_F(Programm, ExtraFilesWithoutALanguageLetterGoToTheChaptersOwnFolder) {
    delivery::Builder d(2012);
    d.Pictures(0, 0).Chapter("L", 102, 2011).Languages({4});
    inst_.WithCatalogueDelivery(d).Reorg({false});
    Schreiben();
    testutil::WriteBytes(inst_.DeliveryPath("Kap_dfi/L102/liesmich.txt"), "ohne Sprache");
    for (int lauf = 1; lauf <= 2; ++lauf) {
        SCOPED_TRACE(lauf);
        const Lauf l = Lodrin4({inst_.CommandLine(2012, 1)});
        EXPECT_EQ(l.status, 0) << l.err;
        EXPECT_EQ(testutil::ReadBytes(inst_.CataloguePath("ka_12/L102/liesmich.txt")), "ohne Sprache");
        EXPECT_TRUE(fs::exists(inst_.CataloguePath("ka_12/Vizer12.mdb")));
    }
}

// A year folder present in two spellings: every step of a run goes to the one
// the chapters go to.
TEST_F(Programm, AYearFolderInTwoSpellingsIsOneFolderForTheWholeRun) {
    inst_.WithCatalogueDelivery(Lieferung()).Reorg({false});
    Schreiben();
    fs::create_directories(inst_.CataloguePath("KA_12"));
    const Lauf l = Lodrin4({inst_.CommandLine(2012, 1)});
    EXPECT_EQ(l.status, 0) << l.err;
    EXPECT_EQ(Dateien(inst_.CataloguePath("KA_12")), std::vector<std::string>{});
    const std::vector<std::string> jahr = Dateien(inst_.CataloguePath("ka_12"));
    for (const char* n : {"L1021112.ka1", "N2411112.ka1", "zovo_12.mdb", "Vizer12.mdb", "L102/D/plan.pdf",
                          "L102/F/plan.pdf", "ZOVOBld/Bild001.jpg", "ZOVOBld/Industr/Industr012.jpg"})
        EXPECT_NE(std::find(jahr.begin(), jahr.end(), n), jahr.end()) << n;
}

}  // namespace

// ------------------------------------------------------------ deliveries that carry privileges or links

namespace {

// The files below a folder that carry setuid, setgid or sticky (relative paths).
std::vector<std::string> MitSonderrechten(const std::string& ordner) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(ordner)) {
        struct stat st {};
        if (::lstat(e.path().c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && (st.st_mode & 07000))
            out.push_back(fs::relative(e.path(), ordner).string());
    }
    return out;
}

// The files below a folder whose bytes are these.
std::vector<std::string> MitInhalt(const std::string& ordner, const std::string& inhalt) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(ordner))
        if (e.is_regular_file() && testutil::ReadBytes(e.path()) == inhalt)
            out.push_back(fs::relative(e.path(), ordner).string());
    return out;
}

// Gives a tree to a user (links themselves, not what they point at).
void Uebergeben(const std::string& wurzel, uid_t benutzer, gid_t gruppe) {
    ASSERT_EQ(testutil::GiveTreeTo(wurzel, benutzer, gruppe), std::vector<std::string>{});
}

// A delivery whose chapter L102 carries, among its extra files, a program of
// mode 6755 and a link to a private file outside the delivery, and whose
// French extra files are a link to a folder outside it. Installed by a user
// (the test's, or another that root gives the installation to), the catalogue
// gets the program without setuid and setgid, and nothing from outside: the
// two links are listed as not installed.
class PrivilegienUndVerweise : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fs::exists(Gebaut())) << "build the Lodrin4 target first: " << Gebaut(); }

    // Runs the installation as the user (-1: the test's own); the status is
    // 200 when that user cannot run the program at all.
    testutil::ChildExit Installieren(long benutzer, long gruppe) {
        delivery::Builder d(2012);
        d.Pictures(0, 0).Chapter("L", 102, 2011).Languages({1, 2}).Extras('D', {"plan.pdf"});
        inst_.WithCatalogueDelivery(d).Reorg({false});
        inst_.Write();
        const std::string bin = inst_.Root() + "/bin";
        fs::create_directories(bin);
        fs::create_directories(inst_.Root() + "/ausgaben");
        fs::create_directories(inst_.Root() + "/home");
        fs::copy_file(Gebaut(), bin + "/Lodrin4");
        fs::permissions(bin + "/Lodrin4", fs::perms::owner_all);
        inst_.WriteDeployment(bin);
        testutil::WriteBytes(Draussen("geheim.txt"), kGeheim);
        ::chmod(Draussen("geheim.txt").c_str(), 0600);
        const std::string extras = inst_.DeliveryPath("Kap_dfi/L102");
        fs::create_symlink(Draussen("geheim.txt"), extras + "/D/zlink.txt");
        fs::create_directory_symlink(Draussen(), extras + "/F");
        if (benutzer >= 0) {
            Uebergeben(inst_.Root(), static_cast<uid_t>(benutzer), static_cast<gid_t>(gruppe));
            ::chmod(inst_.Root().c_str(), 0755);
        }
        // Given away first: a change of owner clears these bits.
        testutil::WriteBytes(extras + "/D/werkzeug", kProgramm);
        if (benutzer >= 0) {
            EXPECT_EQ(::chown((extras + "/D/werkzeug").c_str(), benutzer, gruppe), 0);
        }
        EXPECT_EQ(::chmod((extras + "/D/werkzeug").c_str(), 06755), 0);

        testutil::Child k;
        k.argv = {bin + "/Lodrin4", inst_.CommandLine(2012, 1)};
        k.outputDir = inst_.Root() + "/ausgaben";
        k.env = {"HOME=" + inst_.Root() + "/home"};
        k.unset = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"};
        k.user = benutzer;
        k.group = gruppe;
        if (benutzer >= 0) {
            // Can that user run the program of this build at all (its libraries
            // lie in the build folder)? Without arguments it shows its box and ends with 1.
            testutil::Child probe = k;
            probe.argv = {bin + "/Lodrin4"};
            if (testutil::RunChild(probe).status != 1) {
                testutil::ChildExit nicht;
                nicht.status = 200;
                return nicht;
            }
        }
        return testutil::RunChild(k);
    }

    void Pruefen(const testutil::ChildExit& l) {
        EXPECT_EQ(l.status, 0) << l.err;
        const std::string werkzeug = inst_.CataloguePath("ka_12/L102/D/werkzeug");
        ASSERT_TRUE(fs::exists(werkzeug)) << l.err;
        EXPECT_EQ(testutil::ReadBytes(werkzeug), kProgramm);
        struct stat st {};
        ASSERT_EQ(::lstat(werkzeug.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0755u);
        EXPECT_EQ(MitSonderrechten(inst_.CataloguePath()), std::vector<std::string>{});
        EXPECT_EQ(MitInhalt(inst_.CataloguePath(), kGeheim), std::vector<std::string>{});
        EXPECT_EQ(MitInhalt(inst_.MasterPath(), kGeheim), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(inst_.CataloguePath("ka_12/L102/D/zlink.txt")));
        EXPECT_FALSE(fs::exists(inst_.CataloguePath("ka_12/L102/F/geheim.txt")));
        EXPECT_TRUE(fs::exists(inst_.CataloguePath("ka_12/L102/D/plan.pdf")));
        // The two links are listed as not installed, each with its chapter.
        const std::string fehler = testutil::ReadBytes(inst_.ErrorFile());
        for (const char* wo : {"/Kap_dfi/L102/D/zlink.txt)", "/Kap_dfi/L102/F)"})
            EXPECT_NE(fehler.find("- Kapitel 102 Kapitel L102 1 V'2012 (" + inst_.DeliveryPath() + wo),
                      std::string::npos)
                << wo << "\n"
                << fehler;
        // What the links point at is untouched.
        EXPECT_EQ(testutil::ReadBytes(Draussen("geheim.txt")), kGeheim);
    }

    std::string Draussen(const std::string& name = "") const {
        return inst_.Root() + "/draussen" + (name.empty() ? "" : "/" + name);
    }

    const std::string kGeheim = "geheim: nur fuer den Besitzer\n";
    const std::string kProgramm = "#!/bin/sh\necho gesetzt\n";
    lodrinfix::Installation inst_;
};

TEST_F(PrivilegienUndVerweise, InstalledByRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "runs as root (this test runs as an ordinary user: see InstalledByAnOrdinaryUser)";
    Pruefen(Installieren(-1, -1));
}

TEST_F(PrivilegienUndVerweise, InstalledByAnOrdinaryUser) {
    long benutzer = -1, gruppe = -1;
    if (::geteuid() == 0) {
        // Root runs the program as "nobody", who owns the installation.
        const struct passwd* pw = ::getpwnam("nobody");
        if (!pw) GTEST_SKIP() << "no user \"nobody\" to run the program as";
        benutzer = static_cast<long>(pw->pw_uid);
        gruppe = static_cast<long>(pw->pw_gid);
    }
    const testutil::ChildExit l = Installieren(benutzer, gruppe);
    if (l.status == 200)
        GTEST_SKIP() << "\"nobody\" cannot run the build's program (the build folder " << fs::path(Gebaut()).parent_path()
                     << " or its libraries are closed to other users)";
    Pruefen(l);
}

// The renewal makes its working copy writable; where a link stands under the
// working copy's name, the file it points at keeps its bits: the copy puts its
// own file in place of the link.
TEST_F(Programm, TheRenewalChangesNoFileThroughALink) {
    inst_.DeliveredList({{"N", 241, 1, 2011, 2012, "Neu"}}).Reorg({false});
    Schreiben();
    const std::string fremd = inst_.Root() + "/fremd.mdb";
    testutil::WriteBytes(fremd, "nicht anfassen");
    ASSERT_EQ(::chmod(fremd.c_str(), 0444), 0);
    fs::create_symlink(fremd, inst_.MasterPath("KvLodrin.mdb"));
    const Lauf l = Lodrin4({inst_.CommandLine(2012, 1)});
    EXPECT_EQ(l.status, 4) << l.err;   // the delivery holds no archive
    struct stat st {};
    ASSERT_EQ(::stat(fremd.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(testutil::ReadBytes(fremd), "nicht anfassen");
    EXPECT_FALSE(fs::exists(inst_.MasterPath("KvLodrin.mdb")) || fs::is_symlink(inst_.MasterPath("KvLodrin.mdb")));
    EXPECT_EQ(Sql(inst_.MasterPath("KvKaplst.mdb"), "SELECT KapText FROM tblKapliste"), "Neu\n");
}

// A cabinet that is a link to one elsewhere is not read: each chapter is
// listed as not installed, each year database reported.
// A damaged block of the cabinet (7 bytes of a stored block changed, as a bad
// medium changes them; gcab -x refuses the cabinet for its checksum): the
// chapters whose bytes reach that block, or lie after it in the cabinet's
// one folder, are listed in the error file as not installed, and every other
// chapter (and the year databases, which lie at the cabinet's start) is
// installed whole. The run ends as any run with failed chapters does.
TEST_F(Programm, ADamagedBlockOfTheCabinetFailsTheChaptersItReachesAndNoOther) {
    delivery::Builder d(2012);
    d.ManyChapters(40).ChapterBytes(30000).StoredInCab().YearDatabasesFirstInCab().Pictures(0, 0);
    inst_.WithCatalogueDelivery(d).Reorg({false});
    Schreiben();
    const std::string cab = inst_.Delivered().cabPaths.at(0), delivered = inst_.Root() + "/geliefert";
    fs::create_directories(delivered);
    ASSERT_EQ(Starte({"/usr/bin/gcab", "-x", "-C", delivered, cab}, Ausgaben()).status, 0);
    const std::vector<uint64_t> starts = cabfix::BlockStarts(cab).at(0);
    ASSERT_GT(starts.size(), 30u);
    const size_t block = starts.size() / 2;
    cabfix::DamageBlock(cab, 0, block, 7, 5);
    ASSERT_NE(Starte({"/usr/bin/gcab", "-x", "-C", inst_.Root() + "/gcab", cab}, Ausgaben()).status, 0);

    std::vector<std::string> installed, failed;
    uint64_t end = 0;
    for (const std::string& m : inst_.Delivered().members) {
        end += fs::file_size(delivered + "/" + m);
        (end <= starts[block] ? installed : failed).push_back(m);
    }
    ASSERT_GT(failed.size(), 5u);
    const Lauf l = Lodrin4({inst_.CommandLine(2012, 1)});
    EXPECT_EQ(l.status, 0) << l.err;
    std::sort(installed.begin(), installed.end());
    EXPECT_EQ(testutil::Listing(inst_.CataloguePath("ka_12")), installed);
    for (const std::string& m : installed)
        EXPECT_TRUE(testutil::ReadBytes(inst_.CataloguePath("ka_12/" + m)) == testutil::ReadBytes(delivered + "/" + m))
            << m;
    const std::string fehler = testutil::ReadBytes(inst_.ErrorFile());
    for (const std::string& m : failed) EXPECT_NE(fehler.find("/Kap_dfi/" + m + ")\r\n"), std::string::npos) << m;
    EXPECT_EQ(static_cast<size_t>(std::count(fehler.begin(), fehler.end(), '\n')), 2 + failed.size());
    EXPECT_EQ(Sql(inst_.MasterPath("Kapliste.mdb"), "SELECT fldReorg FROM tblReorg"), "-1\n");
}

TEST_F(Programm, ALinkedCabinetIsNotRead) {
    delivery::Builder d(2012);
    d.Pictures(0, 0).Chapter("N", 241, 2011);
    inst_.WithCatalogueDelivery(d).Reorg({false});
    Schreiben();
    const std::string cab = inst_.DeliveryPath("Kap_dfi/Katalog.cab"), anderswo = inst_.Root() + "/Katalog.cab";
    fs::rename(cab, anderswo);
    fs::create_symlink(anderswo, cab);
    const Lauf l = Lodrin4({inst_.CommandLine(2012, 1)});
    EXPECT_EQ(l.status, 4) << l.err;
    EXPECT_EQ(testutil::Listing(inst_.CataloguePath("ka_12")), std::vector<std::string>{});
    EXPECT_NE(testutil::ReadBytes(inst_.ErrorFile()).find("/Kap_dfi/N2411112.ka1)"), std::string::npos);
    EXPECT_NE(l.err.find("zovo_12.mdb"), std::string::npos) << l.err;
    EXPECT_NE(l.err.find("Vizer12.mdb"), std::string::npos) << l.err;
}

}  // namespace
