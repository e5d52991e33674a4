// The database routines: the engine set-up with the workgroup file, DbOeffnen
// with the password and the conversion offer (no converter, and a fake one
// that converts, refuses or leaves the database old), and DbFileUsed against
// a second process that holds the database.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "fake_konverter.h"
#include "installer_test_env.h"
#include "platform/files.h"
#include "platform/rterror.h"
#include "platform/unicode.h"
#include "support/error_of.h"

using automation::Variant;
using installer_test::DefineFake;
using installer_test::FakeKonverter;
using installer_test::InstallerEnv;

namespace {

// Joins the native path and the text of the conversion warning in the expected prompt.
const std::string kCrLf = "\r\n";

// A second process that holds a database open until it is let go.
class Halter {
public:
    // Two pipes link parent and child: the child writes one byte on "bereit", 'r' once its open
    // succeeded or 'f' if it threw, then blocks reading "los" until the parent closes that pipe's
    // write end and the read returns.
    Halter(const std::string& pfad, bool exklusiv, const std::string& passwort) {
        int bereit[2], los[2];
        // If a pipe cannot be made, no child starts, pid_ stays -1 and Haelt() is false, so the
        // test's ASSERT stops it.
        if (::pipe(bereit) != 0 || ::pipe(los) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(bereit[0]);
            ::close(los[1]);
            char c = 'f';
            try {
                // The child opens with the given exclusive flag and the password in the connect
                // string, and keeps the database open while it waits.
                db::Database d = db::Engine().OpenDatabase(pfad, exklusiv, false, ";pwd=" + passwort);
                c = 'r';
                (void)!::write(bereit[1], &c, 1);
                (void)!::read(los[0], &c, 1);   // until the test lets go
            } catch (...) {
                (void)!::write(bereit[1], &c, 1);
            }
            ::_exit(0);
        }
        ::close(bereit[1]);
        ::close(los[0]);
        // The write end of "los" is kept until the destructor; the child holds the database for as
        // long as it stays open.
        los_ = los[1];
        char c = 0;
        // A child that ends without writing makes read return 0, which leaves haelt_ false.
        if (::read(bereit[0], &c, 1) == 1) haelt_ = c == 'r';
        ::close(bereit[0]);
    }
    // Closing "los" first wakes the child so it exits; waiting before that would block forever.
    ~Halter() {
        if (los_ >= 0) ::close(los_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    bool Haelt() const { return haelt_; }

private:
    pid_t pid_ = -1;
    int los_ = -1;
    bool haelt_ = false;
};

// SetUp leaves the engine as Main would set it up, and copies the workgroup password into
// FakeKonverter::Passwort() before any database is made.
class Datenbank : public ::testing::Test {
protected:
    void SetUp() override {
        env_.Write();
        env_.SetUpAsAfterMain();
        FakeKonverter::Passwort() = Inst().PasswordText();
        DefineFake();
        pfad_ = Inst().MasterPath("test.mdb");
    }
    lodrinfix::Installation& Inst() { return env_.Inst(); }
    // Each creation of the component makes a new FakeKonverter of the given kind that records its
    // calls in protokoll_. Registering again replaces the kind, and a later test relies on this.
    void Konverter(FakeKonverter::Art art) {
        automation::RegisterComponent(lodrin4::kKonverterProgId,
                                      [this, art] { return std::make_shared<FakeKonverter>(art, protokoll_); });
    }
    // at() throws for a number missing from the text table, so a wrong number fails the test
    // instead of comparing an empty text.
    std::string Zusatz(int nr) { return lodrinfix::KorvoDbTexts().at(nr); }
    std::string Grund(int nr) { return lodrinfix::GrundDbTexts().at(nr); }
    InstallerEnv env_;
    std::string pfad_;
    FakeKonverter::Protokoll protokoll_;
};

// After Reset, a workgroup file that does not exist leaves the engine with no system database and
// the default user "Admin". Without an argument, korvo.mdw is taken from the program folder,
// joined with a backslash.
TEST_F(Datenbank, EngineSetUpOnlyWithTheWorkgroupFile) {
    EXPECT_EQ(db::Engine().SystemDB(), Inst().ProgPath("korvo.mdw"));
    EXPECT_EQ(db::Engine().DefaultUser(), "Korvo");
    db::Engine().Reset();
    lodrin4::iniKorvoDbEngine(Inst().ProgPath("fehlt.mdw"));
    EXPECT_EQ(db::Engine().SystemDB(), "");
    EXPECT_EQ(db::Engine().DefaultUser(), "Admin");
    // Without an argument: "korvo.mdw" beside the program file.
    std::filesystem::copy_file(Inst().ProgPath("korvo.mdw"), env_.ProgramFolder() + "/korvo.mdw");
    lodrin4::iniKorvoDbEngine();
    EXPECT_EQ(db::Engine().SystemDB(), env_.ProgramFolder() + "\\korvo.mdw");
    EXPECT_TRUE(env_.Errors().empty());
}

// The defaults open shared and writable; the two flags ask for exclusive and read-only.
TEST_F(Datenbank, OpensWithTheWorkgroupPassword) {
    FakeKonverter::MacheDatenbank(pfad_, "4.0");
    db::Database d = lodrin4::DbOeffnen(pfad_);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d.Exclusive());
    EXPECT_FALSE(d.ReadOnly());
    d.Close();
    d = lodrin4::DbOeffnen(pfad_, true, true);
    EXPECT_TRUE(d.Exclusive());
    EXPECT_TRUE(d.ReadOnly());
    d.Close();
    EXPECT_TRUE(env_.Ui().boxes.empty());
}

// These errors reach the caller as run-time errors without a box: 3024 for a missing file, 76 for
// a path whose folder part is empty, and 3031 for a database with another password.
TEST_F(Datenbank, OtherErrorsArePassedOn) {
    EXPECT_EQ(testutil::ErrorOf([&] { lodrin4::DbOeffnen(Inst().MasterPath("fehlt.mdb")); }), 3024);
    EXPECT_EQ(testutil::ErrorOf([&] { lodrin4::DbOeffnen("\\KvLodrin.mdb"); }), 76);
    dbfix::DbBuilder b;
    b.Table("t").Col("a", "LONG");
    b.Password("anders").Write(pfad_);
    EXPECT_EQ(testutil::ErrorOf([&] { lodrin4::DbOeffnen(pfad_); }), 3031);
    EXPECT_TRUE(env_.Ui().boxes.empty());
}

// No converter is registered, so creating it fails with 429. DbOeffnen writes that to the error
// trace, swallows it (ErrorOf sees 0) and returns an empty Database after the warning box and the
// critical failure box.
TEST_F(Datenbank, WithoutTheConverterAnOldDatabaseGivesNoDatabase) {
    FakeKonverter::MacheDatenbank(pfad_, "0.5");
    db::Database d;
    EXPECT_EQ(testutil::ErrorOf([&] { d = lodrin4::DbOeffnen(pfad_); }), 0);
    EXPECT_FALSE(d);
    EXPECT_EQ(env_.Prompts(), (std::vector<std::string>{plat::NativePath(pfad_) + kCrLf + Zusatz(3629), Zusatz(3631)}));
    EXPECT_EQ(env_.Ui().boxes[0].style, plat::vbExclamation);
    EXPECT_EQ(env_.Ui().boxes[1].style, plat::vbCritical);
    EXPECT_EQ(env_.Ui().boxes[1].shownTitle, "KORVO");
    EXPECT_EQ(env_.Errors(), (std::vector<std::string>{"ERROR 429 lodrin : Function DbKonvertieren : Line 20"}));
}

TEST_F(Datenbank, TheConverterGetsTheProgramDirectoryAndThePath) {
    Konverter(FakeKonverter::Art::Wandelt);
    FakeKonverter::MacheDatenbank(pfad_, "0.5");
    db::Database d = lodrin4::DbOeffnen(pfad_);
    ASSERT_TRUE(d);
    EXPECT_EQ(d.Version(), "4.0");
    // The converter is given the program folder, started, and then asked to convert the database
    // path with True, in that order.
    EXPECT_EQ(protokoll_.aufrufe, (std::vector<std::string>{"ProgrammVerzeichnis=" + Inst().ProgPath(), "Starten",
                                                             "Datenbankwandeln " + pfad_ + " True"}));
    EXPECT_EQ(env_.Prompts(), (std::vector<std::string>{plat::NativePath(pfad_) + kCrLf + Zusatz(3629)}));
    EXPECT_TRUE(env_.Errors().empty());
}

// A conversion that keeps the original says where: DbOeffnen hands that on,
// and JetOriginalLoeschen deletes that one file. A conversion that keeps none,
// and an open without conversion, name none.
TEST_F(Datenbank, TheOriginalAConversionKeptIsNamedAndOnlyThatOneGoes) {
    // A user's file already holds the ".jet" name, so the kept original gets ".2.jet"; only that
    // file is removed, and the user's file keeps its content.
    Konverter(FakeKonverter::Art::Behaelt);
    FakeKonverter::MacheDatenbank(pfad_, "0.5");
    testutil::WriteBytes(pfad_ + ".jet", "ein Original des Benutzers");
    std::vector<lodrin4::JetOriginal> originale;
    db::Database d = lodrin4::DbOeffnen(pfad_, false, false, &originale);
    ASSERT_TRUE(d);
    EXPECT_EQ(d.Version(), "4.0");
    ASSERT_EQ(originale.size(), 1u);
    EXPECT_EQ(originale[0].pfad, pfad_ + ".2.jet");
    lodrin4::JetOriginalLoeschen(pfad_, originale[0]);
    EXPECT_FALSE(std::filesystem::exists(pfad_ + ".2.jet"));
    EXPECT_EQ(testutil::ReadBytes(pfad_ + ".jet"), "ein Original des Benutzers");

    d.Close();
    originale.clear();
    // Reopening the converted database makes no offer. A Wandelt conversion of a fresh old
    // database keeps no original, so the list stays empty.
    EXPECT_TRUE(lodrin4::DbOeffnen(pfad_, false, false, &originale));   // ours now: no offer
    Konverter(FakeKonverter::Art::Wandelt);
    std::filesystem::remove(pfad_);
    FakeKonverter::MacheDatenbank(pfad_, "0.5");
    EXPECT_TRUE(lodrin4::DbOeffnen(pfad_, false, false, &originale));
    EXPECT_TRUE(originale.empty());
    EXPECT_TRUE(env_.Errors().empty());
}

// What the conversion component names is deleted only while it is the file
// the conversion kept, and only under a name of the originals' form beside
// the database: a file put in its place, a name of another form, a file in
// another folder all stay.
TEST_F(Datenbank, AnOriginalGoesOnlyWhileItIsTheKeptFileBesideTheDatabase) {
    FakeKonverter::MacheDatenbank(pfad_, "4.0");
    std::filesystem::create_directories(Inst().Root() + "/anderswo");
    struct Fall {
        std::string name;
        bool geht;
    };
    // Accepted are ".jet" or ".<digits>.jet" after the database's own name, in any case. Refused
    // are another suffix, letters instead of digits, another database's name and another folder.
    const std::vector<Fall> faelle{
        {pfad_ + ".jet", true},
        {pfad_ + ".12.JET", true},
        {Inst().MasterPath("TEST.MDB.3.jet"), true},
        {pfad_ + ".bak", false},
        {pfad_ + ".x.jet", false},
        {Inst().MasterPath("anders.mdb.jet"), false},
        {Inst().Root() + "/anderswo/test.mdb.jet", false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        testutil::WriteBytes(f.name, "Original");
        // The status is taken right after writing, so the file is the kept one and only its name
        // decides.
        const std::optional<plat::FileStatus> st = plat::Files().Status(f.name, false);
        ASSERT_TRUE(st);
        lodrin4::JetOriginalLoeschen(pfad_, {f.name, *st});
        EXPECT_EQ(std::filesystem::exists(f.name), !f.geht);
        // Removes the file whether it was deleted or not, so the next case starts without it.
        std::filesystem::remove(f.name);
    }
    // Another file put under the kept name since the conversion stays.
    testutil::WriteBytes(pfad_ + ".jet", "Original");
    const std::optional<plat::FileStatus> behalten = plat::Files().Status(pfad_ + ".jet", false);
    ASSERT_TRUE(behalten);
    testutil::WriteBytes(pfad_ + ".neu", "des Benutzers");
    // The rename puts another file under the same name, so its status no longer matches the
    // recorded one and JetOriginalLoeschen leaves it.
    std::filesystem::rename(pfad_ + ".neu", pfad_ + ".jet");
    lodrin4::JetOriginalLoeschen(pfad_, {pfad_ + ".jet", *behalten});
    EXPECT_EQ(testutil::ReadBytes(pfad_ + ".jet"), "des Benutzers");
    EXPECT_TRUE(env_.Errors().empty());
}

TEST_F(Datenbank, ADatabaseOfAnotherWorkgroupIsConvertedToo) {
    Konverter(FakeKonverter::Art::Wandelt);
    dbfix::MakeWorkgroup(Inst().Root() + "/fremd.mdw", {{"Korvo", "x"}});
    FakeKonverter::MacheDatenbank(pfad_, "4.0", Inst().Root() + "/fremd.mdw");
    EXPECT_TRUE(lodrin4::DbOeffnen(pfad_));
    // Three calls make one full conversion: a version of 4.0 from another workgroup still gets the
    // offer.
    EXPECT_EQ(protokoll_.aufrufe.size(), 3u);
}

TEST_F(Datenbank, ARefusedConversionGivesTheErrorBoxAndNoDatabase) {
    Konverter(FakeKonverter::Art::Weigert);
    FakeKonverter::MacheDatenbank(pfad_, "0.9");
    EXPECT_FALSE(lodrin4::DbOeffnen(pfad_));
    EXPECT_EQ(env_.Prompts(), (std::vector<std::string>{plat::NativePath(pfad_) + kCrLf + Zusatz(3629), Zusatz(3631)}));
    // The refusing converter is still run once in full; then the failure box follows and no
    // database is returned.
    EXPECT_EQ(protokoll_.aufrufe.size(), 3u);
}

TEST_F(Datenbank, AConvertedDatabaseIsReturnedWithoutASecondVersionCheck) {
    // The conversion reports success and leaves the version as it was: the
    // database is returned as the open after the conversion gives it.
    Konverter(FakeKonverter::Art::LaesstAlt);
    FakeKonverter::MacheDatenbank(pfad_, "0.5");
    db::Database d = lodrin4::DbOeffnen(pfad_);
    ASSERT_TRUE(d);
    // The version stays 0.5 and the database is still returned, with only the warning shown.
    EXPECT_EQ(d.Version(), "0.5");
    EXPECT_EQ(protokoll_.aufrufe.size(), 3u);
    EXPECT_EQ(env_.Prompts(), (std::vector<std::string>{plat::NativePath(pfad_) + kCrLf + Zusatz(3629)}));
    EXPECT_TRUE(env_.Errors().empty());
}

TEST_F(Datenbank, AnOpenRefusedAgainAfterEachConversionIsOfferedAtMostThreeTimes) {
    // A database of another workgroup stays refused with 3033 whatever the
    // conversion answers: each refusal brings the offer back, three in all.
    Konverter(FakeKonverter::Art::LaesstAlt);
    dbfix::MakeWorkgroup(Inst().Root() + "/fremd.mdw", {{"Korvo", "x"}});
    FakeKonverter::MacheDatenbank(pfad_, "4.0", Inst().Root() + "/fremd.mdw");
    EXPECT_FALSE(lodrin4::DbOeffnen(pfad_));
    const std::vector<std::string> einmal{"ProgrammVerzeichnis=" + Inst().ProgPath(), "Starten",
                                          "Datenbankwandeln " + pfad_ + " True"};
    std::vector<std::string> dreimal;
    // Three rounds of the same three calls make nine entries; the prompts are three warnings and
    // one failure box.
    for (int i = 0; i < 3; ++i) dreimal.insert(dreimal.end(), einmal.begin(), einmal.end());
    EXPECT_EQ(protokoll_.aufrufe, dreimal);
    const std::string warnung = plat::NativePath(pfad_) + kCrLf + Zusatz(3629);
    EXPECT_EQ(env_.Prompts(), (std::vector<std::string>{warnung, warnung, warnung, Zusatz(3631)}));
    EXPECT_TRUE(env_.Errors().empty());
}

TEST_F(Datenbank, AnOpenThatFailsOtherwiseAfterTheConversionIsPassedOn) {
    // The conversion leaves a file the engine cannot read at all: that error
    // reaches the caller, as the first open's would.
    Konverter(FakeKonverter::Art::LaesstAlt);
    FakeKonverter::MacheDatenbank(pfad_, "0.5");
    protokoll_.aufrufe.clear();
    // The factory damages the file as the converter is made, so the open after the conversion
    // meets an unreadable file. Its 3343 reaches the caller, with no failure box.
    automation::RegisterComponent(lodrin4::kKonverterProgId, [this] {
        auto k = std::make_shared<FakeKonverter>(FakeKonverter::Art::LaesstAlt, protokoll_);
        dbfix::DamageDatabase(pfad_);
        return k;
    });
    EXPECT_EQ(testutil::ErrorOf([&] { lodrin4::DbOeffnen(pfad_); }), 3343);
    EXPECT_EQ(env_.Prompts(), (std::vector<std::string>{plat::NativePath(pfad_) + kCrLf + Zusatz(3629)}));
}

TEST_F(Datenbank, FileUsedOfAFreeDatabaseClosesItAgain) {
    FakeKonverter::MacheDatenbank(pfad_, "4.0");
    // Mode 1 on a free database gives 0; the exclusive open below succeeds, which shows that the
    // probe closed the database.
    EXPECT_EQ(lodrin4::DbFileUsed(pfad_, 1), 0);
    EXPECT_TRUE(env_.Ui().boxes.empty());
    db::Database d = db::Engine().OpenDatabase(pfad_, true, false, ";pwd=" + Inst().PasswordText());
    EXPECT_TRUE(d.Exclusive());
}

TEST_F(Datenbank, FileUsedOfADatabaseThatAnotherProcessHolds) {
    FakeKonverter::MacheDatenbank(pfad_, "4.0");
    const std::string gezeigt = plat::UCase(plat::NativePath(pfad_));
    for (bool exklusiv : {false, true}) {
        SCOPED_TRACE(exklusiv);
        Halter h(pfad_, exklusiv, Inst().PasswordText());
        ASSERT_TRUE(h.Haelt());
        // A shared holder makes the probe fail with 3045, an exclusive one with 3356.
        const int16_t erwartet = exklusiv ? 3356 : 3045;
        env_.Ui().boxes.clear();
        // Mode 0 is silent; mode -1 shows one information box with the upper-cased native path and
        // text 13.
        EXPECT_EQ(lodrin4::DbFileUsed(pfad_, 0), erwartet);
        EXPECT_TRUE(env_.Ui().boxes.empty());
        EXPECT_EQ(lodrin4::DbFileUsed(pfad_, -1), erwartet);
        EXPECT_EQ(env_.Prompts(), (std::vector<std::string>{gezeigt + ": " + kCrLf + Grund(13)}));
        EXPECT_EQ(env_.Ui().boxes[0].style, plat::vbInformation);
        // DbOeffnen passes the same number on.
        EXPECT_EQ(testutil::ErrorOf([&] { lodrin4::DbOeffnen(pfad_, true); }), erwartet);
    }
    // Each Halter is destroyed at the end of its iteration, so after the loop the database is free
    // again.
    EXPECT_EQ(lodrin4::DbFileUsed(pfad_, 0), 0);
}

TEST_F(Datenbank, FileUsedOfAMissingFile) {
    const std::string fehlt = Inst().MasterPath("Fehlt.mdb");
    // Mode 0 returns 3024 silently; mode 1 shows a critical box quoting the upper-cased path
    // between texts 12 and 11.
    EXPECT_EQ(lodrin4::DbFileUsed(fehlt, 0), 3024);
    EXPECT_TRUE(env_.Ui().boxes.empty());
    EXPECT_EQ(lodrin4::DbFileUsed(fehlt, 1), 3024);
    EXPECT_EQ(env_.Prompts(), (std::vector<std::string>{Grund(12) + " '" + plat::UCase(plat::NativePath(fehlt)) +
                                                         "' " + Grund(11)}));
    EXPECT_EQ(env_.Ui().boxes[0].style, plat::vbCritical);
}

TEST_F(Datenbank, FileUsedOfADamagedFileAlwaysShowsTheUnforeseenErrorBox) {
    FakeKonverter::MacheDatenbank(pfad_, "4.0");
    dbfix::DamageDatabase(pfad_);
    // Even mode 0 shows the unforeseen-error box, with the number and the place but no line.
    EXPECT_EQ(lodrin4::DbFileUsed(pfad_, 0), 3343);
    ASSERT_EQ(env_.Ui().boxes.size(), 1u);
    const std::string& text = env_.Ui().boxes[0].prompt;
    EXPECT_NE(text.find("Nummer:  3343"), std::string::npos) << text;
    EXPECT_NE(text.find("Dateiname: frmLodrin  DbFileUsed()"), std::string::npos) << text;
    EXPECT_EQ(text.find("Zeile:"), std::string::npos) << text;
}

TEST_F(Datenbank, FileUsedOfAnOldDatabaseIsZeroAfterTheConversionOffer) {
    FakeKonverter::MacheDatenbank(pfad_, "0.5");
    // The probe still makes the conversion offer; with no converter it ends in the warning and the
    // failure box, and returns 0.
    EXPECT_EQ(lodrin4::DbFileUsed(pfad_, 0), 0);
    EXPECT_EQ(env_.Prompts().size(), 2u);
}

}  // namespace
