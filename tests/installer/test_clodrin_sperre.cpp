// One installation at a time per suite: Main takes the lock file of the
// master-data directory before the renewal and holds it to the end of the
// run. While another installation holds it, the run waits with a line in its
// info window, at most the wait time by the program's clock, and then ends as
// a copy whose chapter list is in use, having changed nothing; Esc cancels
// the wait. Here the test itself holds the lock, and its clock runs a second
// each time the window's messages run.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "copy_test_env.h"
#include "installer/CLodrin.h"
#include "installer/sperrdatei.h"
#include "platform/files.h"
#include "platform/form.h"
#include "suite/frmInfo.h"

namespace {

using installer_test::CopyTest;
namespace fs = std::filesystem;

class Installationssperre : public CopyTest {
protected:
    Installationssperre() {
        delivery::Builder d(2012);
        d.Pictures(0, 0).Chapter("N", 241, 2011);
        Inst()
            .WithCatalogueDelivery(d)
            .MasterList({{"N", 241, 1, 2011, 2012, "Alt"}})
            .MasterChapters({{"N", 241, 1, 2011, 2012, "Alt"}})
            .Reorg({false});
        Write();
        Ui().onDoEvents = [this](int) {
            clock_.ticks += 1000;
            if (auto* f = dynamic_cast<lodrin4::frmInfo*>(plat::Form::ActiveForm()))
                if (zeilen_.empty() || zeilen_.back() != f->InfoText()) zeilen_.push_back(f->InfoText());
            if (schritt_) schritt_();
        };
    }
    ~Installationssperre() override { Ui().onDoEvents = nullptr; }

    std::string Sperrdatei() { return Inst().MasterPath(lodrin4::kSperrdatei); }
    // The test holds the lock, as another installation of the suite would.
    void Halten() {
        gehalten_ = plat::Files().OpenLock(Sperrdatei());
        ASSERT_TRUE(gehalten_->TryLock());
    }

    // The run changed nothing of the suite.
    void NichtsGeaendert() {
        EXPECT_EQ(Inst().Rows(Inst().MasterPath("KvKaplst.mdb"), "SELECT KapText FROM tblKapliste").size(), 1u);
        EXPECT_EQ(Inst().Rows(Inst().MasterPath("KvKaplst.mdb"), "SELECT KapText FROM tblKapliste")[0]["KapText"]
                      .AsString(),
                  "Alt");
        EXPECT_EQ(Inst().Rows(Inst().MasterPath("kapliz.mdb"), "SELECT KapText FROM tblGesamtKapLst")[0]["KapText"]
                      .AsString(),
                  "Alt");
        EXPECT_EQ(Inst().Rows(Inst().MasterPath("Kapliste.mdb"), "SELECT fldReorg FROM tblReorg")[0]["fldReorg"]
                      .AsInteger(),
                  0);
        EXPECT_FALSE(fs::exists(Inst().MasterPath("KvLodrin.mdb")));
        EXPECT_EQ(CatalogueListing(), std::vector<std::string>{"ka_12"});
    }
    bool Gewartet() {
        const auto& l = env_.Rec().Lines();
        return std::find(l.begin(), l.end(), "PUSH 2 CLodrin : Sub InstallationAbwarten") != l.end();
    }

    std::unique_ptr<plat::LockFile> gehalten_;
    std::vector<std::string> zeilen_;   // the texts the info window showed, one per change
    std::function<void()> schritt_;     // runs each time the window's messages run
};

TEST_F(Installationssperre, AFreeLockIsTakenWithoutWaitingAndReleasedAtTheEnd) {
    EXPECT_EQ(Run(), lodrin4::kEndeGelaufen);
    EXPECT_FALSE(Gewartet());
    EXPECT_TRUE(fs::exists(Inst().CataloguePath("ka_12/N2411112.ka1")));
    ASSERT_TRUE(fs::is_regular_file(Sperrdatei()));
    // Released when the run ends: another installation gets it at once.
    EXPECT_TRUE(plat::Files().OpenLock(Sperrdatei())->TryLock());
}

TEST_F(Installationssperre, ARunThatCannotGetTheLockInTimeEndsAsAChapterListInUseAndChangesNothing) {
    Halten();
    EXPECT_EQ(Run(), lodrin4::kEndeVorzeitig);
    EXPECT_TRUE(Gewartet());
    // The wait showed its line; then the copy's box for a chapter list in use.
    EXPECT_EQ(zeilen_, (std::vector<std::string>{Zusatz(2851)}));
    ASSERT_EQ(Ui().boxes.size(), 1u);
    EXPECT_EQ(Ui().boxes[0].prompt, Zusatz(2851));
    EXPECT_EQ(Ui().boxes[0].style, plat::vbInformation);
    EXPECT_EQ(Ui().boxes[0].shownTitle, "KORVO");
    EXPECT_EQ(plat::Form::ActiveForm(), nullptr);   // the info window is closed
    EXPECT_EQ(Ui().pointerChanges.back(), plat::vbDefault);
    // About the wait time, by the program's clock.
    EXPECT_GE(clock_.ticks, lodrin4::kSperreWartezeitMs);
    EXPECT_LE(clock_.ticks, lodrin4::kSperreWartezeitMs + 3000);
    EXPECT_TRUE(env_.Errors().empty());
    NichtsGeaendert();
}

TEST_F(Installationssperre, ALockReleasedDuringTheWaitLetsTheRunGoOn) {
    Halten();
    schritt_ = [this] {
        if (clock_.ticks >= 5000) gehalten_.reset();
    };
    EXPECT_EQ(Run(), lodrin4::kEndeGelaufen);
    EXPECT_TRUE(Gewartet());
    EXPECT_EQ(Prompts(), (std::vector<std::string>{Zusatz(3782)}));   // the closing message alone
    EXPECT_LT(clock_.ticks, lodrin4::kSperreWartezeitMs);
    EXPECT_TRUE(fs::exists(Inst().CataloguePath("ka_12/N2411112.ka1")));
    EXPECT_EQ(Inst().Rows(Inst().MasterPath("KvKaplst.mdb"), "SELECT KapText FROM tblKapliste")[0]["KapText"].AsString(),
              "Kapitel N241 1");
    EXPECT_EQ(Inst().Rows(Inst().MasterPath("Kapliste.mdb"), "SELECT fldReorg FROM tblReorg")[0]["fldReorg"].AsInteger(),
              -1);
}

TEST_F(Installationssperre, EscDuringTheWaitAsksAsDuringTheCopy) {
    const std::string frage = Zusatz(3314) + "\r\n\r\n" + Zusatz(2408);
    struct Fall {
        int antwort;
        int ende;
        std::vector<std::string> boxen;
    } faelle[] = {
        {plat::vbYes, lodrin4::kEndeAbgebrochen, {frage}},
        {plat::vbNo, lodrin4::kEndeVorzeitig, {frage, Zusatz(2851)}},   // waits on to the end of the time
    };
    Halten();
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.antwort);
        clock_.ticks = 0;
        bool gedrueckt = false;
        schritt_ = [&] {
            auto* form = plat::Form::ActiveForm();
            if (!gedrueckt && form && clock_.ticks >= 3000) {
                gedrueckt = true;
                form->PressKey(27);
            }
        };
        Ui().answers = {f.antwort};
        EXPECT_EQ(Run(), f.ende);
        EXPECT_EQ(Prompts(), f.boxen);
        EXPECT_EQ(plat::Form::ActiveForm(), nullptr);
        NichtsGeaendert();
    }
}

// The lock file is opened safely: a link under its name is not followed (the
// run ends with a run-time error before it changes anything, whose report
// names the lock file and what stands there); a file that stands there is
// used as it is, never cut by the open: the run that takes the lock writes
// itself into it, in place of what an earlier holder wrote.
TEST_F(Installationssperre, TheLockFileIsNeverALinkAndNeverCut) {
    const std::string draussen = Inst().Root() + "/draussen.txt";
    testutil::WriteBytes(draussen, "fremd");
    ASSERT_EQ(::chmod(draussen.c_str(), 0444), 0);
    fs::create_symlink(draussen, Sperrdatei());
    EXPECT_EQ(Run(), lodrin4::kEndeLaufzeitfehler);
    EXPECT_EQ(env_.Errors(), (std::vector<std::string>{"ERROR 75 lodrin : Sub Main : Line 150"}));
    ASSERT_FALSE(env_.Window().shown.empty());
    EXPECT_EQ(env_.Window().shown.back().text[0], "Path/File access error : lock file " + Sperrdatei() +
                                                      ": a symbolic link stands under its name");
    EXPECT_EQ(testutil::ReadBytes(draussen), "fremd");
    struct stat st {};
    ASSERT_EQ(::stat(draussen.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    NichtsGeaendert();

    fs::remove(Sperrdatei());
    testutil::WriteBytes(Sperrdatei(), "von einem frueheren Lauf, dessen Text laenger war als der dieses Laufs\n");
    EXPECT_EQ(Run(), lodrin4::kEndeGelaufen);
    EXPECT_EQ(testutil::ReadBytes(Sperrdatei()), lodrin4::Sperrinhaber::DieserLauf().Eintrag());
}

// The holder writes itself into the lock file (here the test, as another
// installation would): the waiting line and the box of a run that waited in
// vain say who holds the lock, and a holder that comes after another during
// the wait is shown anew.
TEST_F(Installationssperre, TheWaitSaysWhoHoldsTheLock) {
    Halten();
    const lodrin4::Sperrinhaber anna{"anna", "pc7", "4711", "14.03.2012 08:00:00"};
    const lodrin4::Sperrinhaber bruno{"bruno", "pc9", "815", "14.03.2012 09:05:20"};
    gehalten_->WriteHolder(anna.Eintrag());
    schritt_ = [&] {
        if (clock_.ticks == 10000) gehalten_->WriteHolder(bruno.Eintrag());
    };
    EXPECT_EQ(Run(), lodrin4::kEndeVorzeitig);
    EXPECT_EQ(zeilen_, (std::vector<std::string>{Zusatz(2851) + "\r\nanna@pc7, PID 4711, 14.03.2012 08:00:00",
                                                 Zusatz(2851) + "\r\nbruno@pc9, PID 815, 14.03.2012 09:05:20"}));
    EXPECT_EQ(Prompts(), (std::vector<std::string>{Zusatz(2851) + "\r\nbruno@pc9, PID 815, 14.03.2012 09:05:20"}));
    EXPECT_TRUE(env_.Errors().empty());
    NichtsGeaendert();
}

// A lock file the run creates serves every user who may write in the
// master-data folder, whatever the creator's umask.
TEST_F(Installationssperre, ANewLockFileMayBeWrittenByWhoeverMayWriteInTheFolder) {
    const mode_t alt = ::umask(077);
    const struct {
        mode_t ordner, datei;
    } faelle[] = {{0700, 0600}, {0755, 0600}, {0770, 0660}, {02775, 0660}, {0777, 0666}};
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.ordner);
        fs::remove(Sperrdatei());
        ASSERT_EQ(::chmod(Inst().MasterPath().c_str(), f.ordner), 0);
        Run();
        struct stat st {};
        ASSERT_EQ(::stat(Sperrdatei().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, f.datei);
    }
    ::umask(alt);
    ::chmod(Inst().MasterPath().c_str(), 0755);
    // Root, running the installation in a folder of another user, gives the
    // file to the folder's owner and group: that user's next run can use it.
    if (::geteuid() != 0) return;
    const struct passwd* pw = ::getpwnam("nobody");
    if (!pw) return;
    ASSERT_EQ(::chown(Inst().MasterPath().c_str(), pw->pw_uid, pw->pw_gid), 0);
    fs::remove(Sperrdatei());
    Run();
    struct stat st {};
    ASSERT_EQ(::stat(Sperrdatei().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, pw->pw_uid);
    EXPECT_EQ(st.st_gid, pw->pw_gid);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ::chown(Inst().MasterPath().c_str(), 0, 0);
}

}  // namespace

// Where the master-data folder is missing there are no lists for two runs to
// meet in: the run goes on without the lock, and its steps report their own
// failures, as they did before there was a lock.
TEST_F(Installationssperre, WithoutAMasterDataFolderTheStepsReportTheirOwnFailures) {
    fs::remove_all(fs::path(Sperrdatei()).parent_path());
    EXPECT_EQ(Run(), lodrin4::kEndeLaufzeitfehler);
    const std::vector<std::string> fehler = env_.Errors();
    ASSERT_FALSE(fehler.empty());
    for (const std::string& f : fehler) EXPECT_EQ(f.find("Sub Main"), std::string::npos) << f;
    EXPECT_NE(std::find_if(fehler.begin(), fehler.end(),
                           [](const std::string& f) { return f.find("Sub KvKapLstErneuern") != std::string::npos; }),
              fehler.end());
    EXPECT_FALSE(fs::exists(Sperrdatei()));
}
