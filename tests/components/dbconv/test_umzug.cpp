// The program Kv4_1dbc, which moves a suite's folders from Windows: the
// databases of a folder (by their extension, case ignored; subfolders only
// when asked) converted in place, a workgroup file replaced, files of ours and
// others left alone, one line a file, a summary and the exit status; and the
// real program, with the deployment settings beside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "components/dbconv/Umzug.h"
#include "platform/db/dao.h"
#include "platform/db/fileformat.h"
#include "support/dbfixture.h"
#include "support/error_of.h"
#include "support/jet_fixtures.h"
#include "support/child_process.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

const std::string kPasswort = "Kv4pw";

db::FileFormat FormatVon(const std::string& pfad) {
    return db::FormatOfHeader(testutil::ReadBytes(pfad).substr(0, db::kFormatHeaderBytes));
}

struct Ausgabe {
    int status;
    std::string aus, fehler;
};

// What the program says of itself (the program's own is made from the README).
const dbconv::Gebrauch kGebrauch{"usage: Kv4_1dbc [-r|--recursive] FILE_OR_FOLDER...\n\nHilfe\n",
                                 "usage: Kv4_1dbc [-r|--recursive] FILE_OR_FOLDER...\n", "Kv4_1dbc 4.0.0\n"};

Ausgabe Lauf(const std::vector<std::string>& argumente, const std::string& passwort = kPasswort,
             int* gefragt = nullptr) {
    std::ostringstream aus, fehler;
    Ausgabe a;
    a.status = dbconv::Kv4_1dbc(
        argumente,
        [&] {
            if (gefragt) ++*gefragt;
            return passwort;
        },
        aus, fehler, kGebrauch);
    a.aus = aus.str();
    a.fehler = fehler.str();
    return a;
}

class Programm : public ::testing::Test {
protected:
    void SetUp() override {
        db::Engine().Reset();
        // A suite's folders from Windows: lists, a chapter, the workgroup file,
        // a database of ours, a file that only bears the name, and others.
        ASSERT_FALSE(jetfix::CopyInto("nwind.mdb", dir_.path(), "KvKaplst.MDB").empty());
        fs::create_directories(dir_ / "katalog/ka_12");
        ASSERT_FALSE(jetfix::CopyInto("DateTestDatabase.mdb", dir_.path() + "/katalog/ka_12", "N2411112.KA1").empty());
        ASSERT_FALSE(jetfix::CopyInto("ASampleDatabase.accdb", dir_.path() + "/katalog", "Liste.accdb").empty());
        ASSERT_FALSE(jetfix::CopyInto("DateTestDatabase.mdb", dir_.path(), "korvo.mdw").empty());
        dbfix::DbBuilder b;
        b.Table("t").Col("a", "LONG");
        b.Write(dir_ / "kapliz.mdb");
        testutil::WriteBytes(dir_ / "kaputt.mdb", "not a database");
        testutil::WriteBytes(dir_ / "liesmich.txt", "Standard Jet DB");
        ASSERT_FALSE(jetfix::CopyInto("DateTestDatabase.mdb", dir_.path(), ".versteckt.mdb").empty());
    }
    void TearDown() override { db::Engine().Reset(); }
    std::string P(const std::string& rel) { return dir_ / rel; }
    testutil::TempFolder dir_;
};

TEST_F(Programm, AFolderIsConvertedFileByFile) {
    const Ausgabe a = Lauf({dir_.path()});
    EXPECT_EQ(a.status, 1);   // kaputt.mdb failed, which standard error says
    EXPECT_EQ(a.fehler, "failed: " + P("kaputt.mdb") + ": not a Jet or ACE database\n");
    EXPECT_EQ(a.aus, "already ours: " + P("kapliz.mdb") + "\n"
                     "workgroup replaced: " + P("korvo.mdw") +
                     " (user Korvo; Jet accounts not carried over; original kept as " + P("korvo.mdw.jet") + ")\n"
                     "converted: " + P("KvKaplst.MDB") + " (Jet 3; original kept as " + P("KvKaplst.MDB.jet") + ")\n"
                     "1 converted, 1 workgroup file replaced, 1 already ours, 1 failed\n");
    EXPECT_EQ(FormatVon(P("KvKaplst.MDB")), db::FileFormat::Engine);
    EXPECT_EQ(FormatVon(P("KvKaplst.MDB.jet")), db::FileFormat::Jet3);
    // Not asked to: the subfolders, the hidden file and the text file stay as they were.
    EXPECT_EQ(FormatVon(P("katalog/ka_12/N2411112.KA1")), db::FileFormat::Jet4);
    EXPECT_EQ(FormatVon(P(".versteckt.mdb")), db::FileFormat::Jet4);
    EXPECT_EQ(testutil::ReadBytes(P("liesmich.txt")), "Standard Jet DB");
    // The converted list opens with the password, through the new workgroup file.
    db::Engine().SetSystemDB(P("korvo.mdw"));
    db::Engine().SetDefaultUser("Korvo");
    db::Engine().SetDefaultPassword(kPasswort);
    db::Database d = db::Engine().OpenDatabase(P("KvKaplst.MDB"), false, true, ";pwd=" + kPasswort);
    EXPECT_EQ(d.OpenRecordset("SELECT COUNT(*) AS n FROM [Order Details]", db::dbOpenSnapshot).Fields("n").Value(),
              db::Variant(int32_t(2155)));
}

TEST_F(Programm, SubfoldersWhenAskedAndASecondRunFindsOnlyOurs) {
    fs::remove(P("kaputt.mdb"));
    Ausgabe a = Lauf({"-r", dir_.path()});
    EXPECT_EQ(a.status, 0) << a.aus;
    EXPECT_NE(a.aus.find("converted: " + P("katalog/Liste.accdb") + " (ACE; original kept as " +
                         P("katalog/Liste.accdb.jet") + ")\n"),
              std::string::npos)
        << a.aus;
    EXPECT_NE(a.aus.find("converted: " + P("katalog/ka_12/N2411112.KA1") + " (Jet 4;"), std::string::npos) << a.aus;
    EXPECT_NE(a.aus.find("\n3 converted, 1 workgroup file replaced, 1 already ours, 0 failed\n"), std::string::npos)
        << a.aus;
    // Run again: everything is ours, the kept originals (".jet") are not looked at.
    a = Lauf({"--recursive", dir_.path()});
    EXPECT_EQ(a.status, 0);
    EXPECT_NE(a.aus.find("\n0 converted, 0 workgroup files replaced, 5 already ours, 0 failed\n"), std::string::npos)
        << a.aus;
    EXPECT_EQ(a.aus.find("converted:"), std::string::npos);
}

TEST_F(Programm, FilesNamedAreTakenWhateverTheirNameAndTheStatusTellsFailures) {
    fs::copy_file(P("katalog/ka_12/N2411112.KA1"), P("daten.bin"));
    Ausgabe a = Lauf({P("daten.bin")});
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.aus, "converted: " + P("daten.bin") + " (Jet 4; original kept as " + P("daten.bin.jet") +
                         ")\n1 converted, 0 workgroup files replaced, 0 already ours, 0 failed\n");
    a = Lauf({P("fehlt.mdb"), P("kapliz.mdb")});
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(a.fehler, "failed: " + P("fehlt.mdb") + ": not found\n");
    EXPECT_EQ(a.aus, "already ours: " + P("kapliz.mdb") +
                         "\n0 converted, 0 workgroup files replaced, 1 already ours, 1 failed\n");
    // Without the deployment's password the workgroup file is not replaced.
    a = Lauf({P("korvo.mdw")}, "");
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(a.fehler, "failed: " + P("korvo.mdw") + ": the deployment settings give no workgroup password\n");
    EXPECT_EQ(a.aus, "0 converted, 0 workgroup files replaced, 0 already ours, 1 failed\n");
    EXPECT_EQ(FormatVon(P("korvo.mdw")), db::FileFormat::Jet4);
    // A wrong command line: the usage (after a line naming an unknown option),
    // and 1; asked for, the usage alone, and 0. Neither asks for the password,
    // which reads the deployment settings.
    // On a wrong command line the usage lines alone, the whole help text and
    // the version when asked for.
    const struct {
        std::vector<std::string> argumente;
        int status;
        std::string fehler;  // on standard error
        std::string aus;     // on standard output
    } faelle[] = {
        {{}, 1, kGebrauch.verwendung, ""},
        {{"-r"}, 1, kGebrauch.verwendung, ""},
        {{"-x", dir_.path()}, 1, "Kv4_1dbc: unknown option -x\n" + kGebrauch.verwendung, ""},
        {{dir_.path(), "--rekursiv"}, 1, "Kv4_1dbc: unknown option --rekursiv\n" + kGebrauch.verwendung, ""},
        {{"--help"}, 0, "", kGebrauch.hilfe},
        {{"-h", dir_.path()}, 0, "", kGebrauch.hilfe},
        {{"--version"}, 0, "", kGebrauch.version},
        {{"--", "--version"}, 1, "failed: --version: not found\n", "0 converted, 0 workgroup files replaced, 0 already ours, 1 failed\n"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.argumente.empty() ? std::string("(none)") : f.argumente.back());
        int gefragt = 0;
        a = Lauf(f.argumente, kPasswort, &gefragt);
        EXPECT_EQ(a.status, f.status);
        EXPECT_EQ(a.aus, f.aus);
        EXPECT_EQ(a.fehler, f.fehler);
        // Only a run that converts asks for the password.
        EXPECT_EQ(gefragt, f.argumente.size() == 2 && f.argumente[0] == "--" ? 1 : 0);
    }
}

// The real program's usage says nothing of deployment settings it did not
// need: build/bin holds none.
TEST_F(Programm, TheProgramsUsageReadsNoDeploymentSettings) {
    const char* bin = std::getenv("LODRIN_TEST_BIN");
    ASSERT_TRUE(bin);
    testutil::TempFolder prog;
    fs::copy_file(std::string(bin) + "/Kv4_1dbc", prog / "Kv4_1dbc");
    testutil::Child k;
    k.outputDir = prog.path();
    for (const char* option : {"--help", "-x"}) {
        SCOPED_TRACE(option);
        k.argv = {prog / "Kv4_1dbc", option};
        const testutil::ChildExit e = testutil::RunChild(k);
        EXPECT_EQ(e.status, std::string(option) == "--help" ? 0 : 1);
        EXPECT_EQ(e.err.find("lodrin4.deploy"), std::string::npos) << e.err;
        EXPECT_NE((e.out + e.err).find("usage: Kv4_1dbc"), std::string::npos);
    }
}

// The real program, copied beside its deployment settings, run without input.
TEST_F(Programm, TheProgramConvertsAFolderWithTheDeploymentsPassword) {
    const char* bin = std::getenv("LODRIN_TEST_BIN");
    ASSERT_TRUE(bin && fs::exists(std::string(bin) + "/Kv4_1dbc")) << "build the Kv4_1dbc target first";
    // The program as deployed: its reader of Jet files beside it.
    testutil::TempFolder prog;
    fs::copy_file(std::string(bin) + "/Kv4_1dbc", prog / "Kv4_1dbc");
    fs::copy_file(std::string(bin) + "/lodrin4-jetreader", prog / "lodrin4-jetreader");
    testutil::WriteBytes(prog / "lodrin4.deploy", "[Deployment]\r\nWorkgroupPassword=" + kPasswort + "\r\n");
    ::chmod((prog / "lodrin4.deploy").c_str(), 0600);
    fs::remove(P("kaputt.mdb"));
    const std::string aus = prog / "aus.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int o = ::open(aus.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::dup2(o, 1);
        ::dup2(o, 2);
        const std::string programm = prog / "Kv4_1dbc";
        ::execl(programm.c_str(), programm.c_str(), "-r", dir_.path().c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = -1;
    ::waitpid(pid, &status, 0);
    const std::string ausgabe = testutil::ReadBytes(aus);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << ausgabe;
    EXPECT_NE(ausgabe.find("\n3 converted, 1 workgroup file replaced, 1 already ours, 0 failed\n"), std::string::npos)
        << ausgabe;
    for (const char* datei : {"KvKaplst.MDB", "katalog/Liste.accdb", "katalog/ka_12/N2411112.KA1"}) {
        SCOPED_TRACE(datei);
        EXPECT_EQ(testutil::ErrorOf([&] { db::Engine().OpenDatabase(P(datei), false, true, ";pwd=falsch"); }), 3031);
        EXPECT_EQ(testutil::ErrorOf([&] { db::Engine().OpenDatabase(P(datei), false, true, ";pwd=" + kPasswort); }), 0);
    }
}

// The real program says what failed on standard error, and what it did on
// standard output; without its reader beside it, each Jet file fails and
// stays as it was.
TEST_F(Programm, TheProgramReportsFailuresOnStandardError) {
    const char* bin = std::getenv("LODRIN_TEST_BIN");
    ASSERT_TRUE(bin);
    testutil::TempFolder prog;
    fs::copy_file(std::string(bin) + "/Kv4_1dbc", prog / "Kv4_1dbc");
    testutil::WriteBytes(prog / "lodrin4.deploy", "[Deployment]\nWorkgroupPassword=" + kPasswort + "\n");
    fs::permissions(prog / "lodrin4.deploy", fs::perms::owner_read | fs::perms::owner_write);
    testutil::Child k;
    k.argv = {prog / "Kv4_1dbc", P("kaputt.mdb"), P("KvKaplst.MDB")};
    k.outputDir = prog.path();
    const std::string jet = testutil::ReadBytes(P("KvKaplst.MDB"));
    testutil::ChildExit e = testutil::RunChild(k);
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.out, "0 converted, 0 workgroup files replaced, 0 already ours, 2 failed\n");
    EXPECT_EQ(e.err.rfind("failed: " + P("kaputt.mdb") + ": not a Jet or ACE database\nfailed: " +
                                 P("KvKaplst.MDB") + ": the reader lodrin4-jetreader is not installed (looked in " +
                                 prog.path() + ", ",
                             0),
              0u)
        << e.err;
    EXPECT_EQ(testutil::ReadBytes(P("KvKaplst.MDB")), jet);

    fs::copy_file(std::string(bin) + "/lodrin4-jetreader", prog / "lodrin4-jetreader");
    e = testutil::RunChild(k);
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.out, "converted: " + P("KvKaplst.MDB") + " (Jet 3; original kept as " + P("KvKaplst.MDB.jet") +
                         ")\n1 converted, 0 workgroup files replaced, 0 already ours, 1 failed\n");
    EXPECT_EQ(e.err, "failed: " + P("kaputt.mdb") + ": not a Jet or ACE database\n");
}

// Without the workgroup password (the settings cannot be read, or give an
// empty one) a Jet file is refused as a workgroup file is, and stays as it
// was: a database converted without the password would open for anyone and
// for no program of the suite. A file of ours needs no password.
TEST_F(Programm, WithoutTheWorkgroupPasswordNothingIsConverted) {
    const std::string jet = testutil::ReadBytes(P("KvKaplst.MDB"));
    const Ausgabe a = Lauf({P("KvKaplst.MDB"), P("kapliz.mdb")}, "");
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(a.fehler, "failed: " + P("KvKaplst.MDB") + ": the deployment settings give no workgroup password\n");
    EXPECT_EQ(a.aus, "already ours: " + P("kapliz.mdb") +
                         "\n0 converted, 0 workgroup files replaced, 1 already ours, 1 failed\n");
    EXPECT_EQ(testutil::ReadBytes(P("KvKaplst.MDB")), jet);
    EXPECT_FALSE(fs::exists(P("KvKaplst.MDB.jet")));

    // The real program, beside settings whose password is empty.
    const char* bin = std::getenv("LODRIN_TEST_BIN");
    ASSERT_TRUE(bin);
    testutil::TempFolder prog;
    fs::copy_file(std::string(bin) + "/Kv4_1dbc", prog / "Kv4_1dbc");
    fs::copy_file(std::string(bin) + "/lodrin4-jetreader", prog / "lodrin4-jetreader");
    testutil::WriteBytes(prog / "lodrin4.deploy", "[Deployment]\nWorkgroupPassword=\n");
    fs::permissions(prog / "lodrin4.deploy", fs::perms::owner_read | fs::perms::owner_write);
    testutil::Child k;
    k.argv = {prog / "Kv4_1dbc", P("KvKaplst.MDB")};
    k.outputDir = prog.path();
    const testutil::ChildExit e = testutil::RunChild(k);
    EXPECT_EQ(e.status, 1) << e.out << e.err;
    EXPECT_EQ(e.out, "0 converted, 0 workgroup files replaced, 0 already ours, 1 failed\n");
    EXPECT_NE(e.err.find("failed: " + P("KvKaplst.MDB") + ": the deployment settings give no workgroup password\n"),
              std::string::npos)
        << e.err;
    EXPECT_EQ(testutil::ReadBytes(P("KvKaplst.MDB")), jet);
    EXPECT_FALSE(fs::exists(P("KvKaplst.MDB.jet")));
}

#if !defined(__SANITIZE_ADDRESS__)
// (A sanitizer build cannot limit the address space: its shadow takes it.)
// A crafted file whose row is far larger than the file could hold (memo
// columns that all point to one value; here a reader that writes such a
// row): the program refuses the row before it holds it, within a limit on its
// own memory that holding the row and writing it would pass.
TEST_F(Programm, ARowLargerThanItsLimitIsRefusedBeforeTheProgramHoldsIt) {
    const char* bin = std::getenv("LODRIN_TEST_BIN");
    ASSERT_TRUE(bin);
    testutil::TempFolder prog;
    fs::copy_file(std::string(bin) + "/Kv4_1dbc", prog / "Kv4_1dbc");
    fs::copy_file(std::string(bin) + "/fake_jetreader", prog / "lodrin4-jetreader");
    testutil::WriteBytes(prog / "lodrin4.deploy", "[Deployment]\nWorkgroupPassword=" + kPasswort + "\n");
    fs::permissions(prog / "lodrin4.deploy", fs::perms::owner_read | fs::perms::owner_write);
    // A file that begins as a Jet file does; its last line tells the reader what to write.
    const std::string datei = P("gross.mdb");
    const std::string inhalt = testutil::ReadBytes(P("katalog/ka_12/N2411112.KA1")).substr(0, 4096) + "\nbigrow 30 1\n";
    testutil::WriteBytes(datei, inhalt);
    testutil::Child k;
    k.argv = {prog / "Kv4_1dbc", datei};
    k.outputDir = prog.path();
    k.addressSpaceLimit = 96u << 20;
    const testutil::ChildExit e = testutil::RunChild(k);
    EXPECT_EQ(e.status, 1) << e.err;
    const uint64_t grenze = ((64u << 20) + 16 * inhalt.size()) / 4;
    EXPECT_EQ(e.err, "failed: " + datei + ": a row of table 't' is larger than the limit of " + std::to_string(grenze) +
                         " bytes\n");
    EXPECT_EQ(testutil::ReadBytes(datei), inhalt);
    EXPECT_FALSE(fs::exists(datei + ".jet"));
}
#endif

}  // namespace
