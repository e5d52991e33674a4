// The real program Lodrin4 on a suite whose master-data folder its users
// share, run as the test's user and, where the test runs as root, as an
// ordinary one ("nobody") too: the error file takes every line itself,
// whatever is put under its name during the run; and two installations on
// one suite run one after the other, never at once.
#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "installer/CLodrin.h"
#include "installer/sperrdatei.h"
#include "platform/files.h"
#include "platform/identity.h"
#include "support/child_process.h"
#include "support/lodrin4_program.h"
#include "support/lodrin_installation.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using Uhr = std::chrono::steady_clock;

std::string Gebaut() {
    const char* bin = std::getenv("LODRIN_TEST_BIN");
    if (bin && *bin) return std::string(bin) + "/Lodrin4";
    return (fs::read_symlink("/proc/self/exe").parent_path() / "Lodrin4").string();
}

// Who runs the program: the test's user, or "nobody" when the test runs as root.
struct Benutzer {
    const char* name;
    long uid = -1, gid = -1;
};

// The users a test runs the program as; those of them the test cannot use are left out.
std::vector<Benutzer> Benutzerliste() {
    std::vector<Benutzer> out{{"the test's user"}};
    if (::geteuid() == 0) {
        if (const struct passwd* pw = ::getpwnam("nobody"))
            out.push_back({"nobody", static_cast<long>(pw->pw_uid), static_cast<long>(pw->pw_gid)});
    }
    return out;
}

// An installation with the program beside it, given to the user who runs it.
class Suite {
public:
    explicit Suite(const Benutzer& b) : b_(b) {}

    lodrinfix::Installation& Inst() { return inst_; }

    // Writes the installation; false when the user cannot run the program of
    // this build (its libraries lie in the build folder).
    bool Schreiben() {
        inst_.Write();
        fs::create_directories(Bin());
        fs::create_directories(Ausgaben(0));
        fs::create_directories(Ausgaben(1));
        fs::create_directories(inst_.Root() + "/home");
        fs::copy_file(Gebaut(), Bin() + "/Lodrin4");
        fs::permissions(Bin() + "/Lodrin4", fs::perms::owner_all);
        inst_.WriteDeployment(Bin());
        if (b_.uid < 0) return true;
        for (const auto& e : fs::recursive_directory_iterator(inst_.Root()))
            if (::lchown(e.path().c_str(), b_.uid, b_.gid) != 0) return false;
        if (::lchown(inst_.Root().c_str(), b_.uid, b_.gid) != 0) return false;
        ::chmod(inst_.Root().c_str(), 0755);
        testutil::Child probe = Kind(0);
        probe.argv = {Bin() + "/Lodrin4"};
        return testutil::RunChild(probe).status == 1;
    }
    // Starts the installation of 2012; its outputs go to folder n (0 or 1).
    pid_t Starten(int n) { return testutil::StartChild(Kind(n)); }
    testutil::ChildExit Warten(pid_t pid, int n) { return testutil::WaitForChild(pid, Ausgaben(n)); }
    std::string Fehlerausgabe(int n) { return testutil::ReadBytes(Ausgaben(n) + "/stderr"); }

    // The keys of a list's rows that stand there more than once.
    std::vector<std::string> Doppelte(const std::string& datenbank, const std::string& tabelle,
                                      const std::vector<std::string>& schluessel) {
        std::set<std::string> gesehen;
        std::vector<std::string> doppelt;
        for (auto& r : inst_.Rows(inst_.MasterPath(datenbank), "SELECT * FROM " + tabelle)) {
            std::string k;
            for (const auto& s : schluessel) k += r[s].AsString() + "|";
            if (!gesehen.insert(k).second) doppelt.push_back(k);
        }
        return doppelt;
    }

private:
    std::string Bin() { return inst_.Root() + "/bin"; }
    std::string Ausgaben(int n) { return inst_.Root() + "/ausgaben" + std::to_string(n); }
    testutil::Child Kind(int n) {
        testutil::Child k;
        k.argv = {Bin() + "/Lodrin4", inst_.CommandLine(2012, 1)};
        k.outputDir = Ausgaben(n);
        k.env = {"HOME=" + inst_.Root() + "/home"};
        k.unset = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"};
        k.user = b_.uid;
        k.group = b_.gid;
        return k;
    }

    Benutzer b_;
    lodrinfix::Installation inst_;
};

// Whether the child still runs (an ended one is left to be waited for).
bool Laeuft(pid_t pid) {
    siginfo_t info {};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

size_t Zeilen(const std::string& text) {
    size_t n = 0;
    for (size_t a = text.find("\r\n"); a != std::string::npos; a = text.find("\r\n", a + 2)) ++n;
    return n;
}

// ------------------------------------------------------------ the error file

// Someone who may write in "Benutzerdaten" moves the error file aside once
// the run has created it and puts a link to a file of theirs under its name
// (the program is stopped meanwhile, so the swap falls between two lines):
// the later lines go to the file the run created, nothing to the link's target.
TEST(Lodrin4Gemeinsam, TheErrorFileTakesEveryLineWhateverIsPutUnderItsName) {
    ASSERT_TRUE(fs::exists(Gebaut())) << "build the Lodrin4 target first: " << Gebaut();
    constexpr int kKapitel = 400;
    for (const Benutzer& b : Benutzerliste()) {
        SCOPED_TRACE(b.name);
        // On a busy machine the run may write all its lines before the test
        // sees the file: the swap then falls after the run, and the run is
        // made again (the file's lines are checked whenever the swap falls).
        for (int versuch = 1;; ++versuch) {
            Suite s(b);
            delivery::Builder d(2012);
            d.Pictures(0, 0);
            for (int k = 1; k <= kKapitel; ++k) d.Chapter("N", k, 2011).NotInCab();
            s.Inst().WithCatalogueDelivery(d).Reorg({false});
            fs::create_directories(s.Inst().MasterPath("Benutzerdaten"));
            if (!s.Schreiben()) {
                std::printf("\"%s\" cannot run the build's program: left out\n", b.name);
                break;
            }
            const std::string draussen = s.Inst().Root() + "/draussen.txt",
                              beiseite = s.Inst().MasterPath("Benutzerdaten/alt.txt");
            testutil::WriteBytes(draussen, "fremd\n");
            ::chmod(draussen.c_str(), 0666);
            const std::string fehlerdatei = s.Inst().ErrorFile();

            const pid_t pid = s.Starten(0);
            ASSERT_GT(pid, 0);
            size_t vorher = 0;
            bool getauscht = false;
            for (const auto bis = Uhr::now() + std::chrono::seconds(60); Uhr::now() < bis && Laeuft(pid);) {
                if (!fs::exists(fehlerdatei)) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    continue;
                }
                ::kill(pid, SIGSTOP);
                vorher = Zeilen(testutil::ReadBytes(fehlerdatei));
                fs::rename(fehlerdatei, beiseite);
                fs::create_symlink(draussen, fehlerdatei);
                ::kill(pid, SIGCONT);
                getauscht = true;
                break;
            }
            const testutil::ChildExit l = s.Warten(pid, 0);
            if (!getauscht && versuch < 5) continue;
            ASSERT_TRUE(getauscht) << "the run ended before it created its error file:\n" << l.err;
            EXPECT_EQ(l.status, 0) << l.err;
            EXPECT_TRUE(testutil::ReadBytes(draussen) == "fremd\n")
                << "the link's target got " << testutil::ReadBytes(draussen).size() - 6 << " bytes more";
            EXPECT_EQ(Zeilen(testutil::ReadBytes(beiseite)), size_t(2 + kKapitel));
            EXPECT_TRUE(fs::is_symlink(fehlerdatei));
            // The date, the heading and a line per chapter, most of them written after the swap.
            if (vorher >= size_t(kKapitel) && versuch < 5) continue;
            EXPECT_LT(vorher, size_t(kKapitel));
            break;
        }
    }
}

// ------------------------------------------------------------ the members of a group

// A suite that the members of a group share, as an administrator sets it up:
// the master-data and catalogue folders belong to the group, each folder
// setgid and writable by the group, each file readable and writable by it.
void FuerGruppe(const lodrinfix::Installation& inst, gid_t gruppe) {
    for (const std::string& ordner : {inst.MasterPath(), inst.CataloguePath()}) {
        std::vector<fs::path> pfade{ordner};
        for (const auto& e : fs::recursive_directory_iterator(ordner)) pfade.push_back(e.path());
        for (const fs::path& p : pfade) {
            if (fs::is_symlink(p)) continue;
            ::chown(p.c_str(), static_cast<uid_t>(-1), gruppe);
            ::chmod(p.c_str(), fs::is_directory(p) ? 02775 : 0664);
        }
    }
}

// One who runs the program on a shared suite: a copy of the program of their
// own with the deployment settings beside it, a home folder (with the scratch
// folder "~/.lodrin4-scratch") and a folder for its outputs; as the test's
// user, or as another (uid, gid; root only). Each runs with the umask 022,
// Debian's default, under which the folders and files a program makes are
// writable by their maker alone.
class Mitglied {
public:
    Mitglied(const lodrinfix::Installation& inst, std::string name, long uid = -1, long gid = -1)
        : inst_(inst), name_(std::move(name)), uid_(uid), gid_(gid) {
        fs::create_directories(Ordner() + "/bin");
        fs::create_directories(Ordner() + "/home");
        fs::create_directories(Ordner() + "/ausgaben");
        fs::copy_file(Gebaut(), Ordner() + "/bin/Lodrin4");
        fs::permissions(Ordner() + "/bin/Lodrin4", fs::perms::owner_all);
        const std::string deploy = Ordner() + "/bin/lodrin4.deploy";
        testutil::WriteBytes(deploy, "[Deployment]\r\nWorkgroupPassword=" + inst.PasswordText() +
                                         "\r\nScratchFolder=~/.lodrin4-scratch\r\n");
        ::chmod(deploy.c_str(), 0600);
        ::chmod((Ordner() + "/home").c_str(), 0700);
        if (uid_ >= 0) {
            EXPECT_EQ(testutil::GiveTreeTo(Ordner(), static_cast<uid_t>(uid_), static_cast<gid_t>(gid_)),
                      std::vector<std::string>{});
        }
    }
    // Whether this member can run the program of this build at all (its
    // libraries lie in the build folder): without arguments it ends with 1.
    bool KannLaufen() {
        testutil::Child probe = Kind();
        probe.argv = {Ordner() + "/bin/Lodrin4"};
        return testutil::RunChild(probe).status == 1;
    }
    testutil::ChildExit Installieren() { return testutil::RunChild(Kind()); }
    const std::string& Name() const { return name_; }

private:
    std::string Ordner() const { return inst_.Root() + "/" + name_; }
    testutil::Child Kind() const {
        testutil::Child k;
        k.argv = {Ordner() + "/bin/Lodrin4", inst_.CommandLine(2012, 1)};
        k.outputDir = Ordner() + "/ausgaben";
        k.env = {"HOME=" + Ordner() + "/home"};
        k.unset = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"};
        k.user = uid_;
        k.group = gid_;
        k.fileModeMask = 022;
        return k;
    }

    const lodrinfix::Installation& inst_;
    std::string name_;
    long uid_, gid_;
};

// A delivery whose run makes every kind of thing in the shared folders: the
// error file (N500 is missing from the cabinet) and its folder, a chapter's
// folders of extra files, chapters, extra files, pictures.
// The chapters lie in the archive in reverse, so that the run keeps the
// ones it passes over until they are asked for.
void GeteilteLieferung(lodrinfix::Installation& inst) {
    delivery::Builder d(2012);
    d.Pictures(2, 2).ReversedInCab().Chapter("N", 241, 2011);
    d.Chapter("L", 102, 2011).Languages({1}).Extras('D', {"plan.pdf"});
    d.Chapter("N", 500, 2011).NotInCab();
    inst.WithCatalogueDelivery(d).Reorg({false});
    inst.Write();
    ::chmod(inst.Root().c_str(), 0755);
}

struct Zugang {
    uid_t uid;
    gid_t gid;
    mode_t modus;
};
Zugang ZugangVon(const std::string& pfad) {
    struct stat st {};
    if (::lstat(pfad.c_str(), &st) != 0) return {static_cast<uid_t>(-1), static_cast<gid_t>(-1), 0};
    return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

// The first member of a group installs with the umask 022 into the group's
// setgid folders: every folder the run makes takes the group's setgid bits
// (drwxrwsr-x), every file it makes is writable by the group, whatever that
// umask says; so the next member of the group (where the test runs as root,
// another user of the same group) installs too, replacing what the first one
// made.
TEST(Lodrin4Gemeinsam, WhatARunMakesInTheGroupsFoldersServesTheNextMember) {
    ASSERT_TRUE(fs::exists(Gebaut())) << "build the Lodrin4 target first: " << Gebaut();
    lodrinfix::Installation inst;
    GeteilteLieferung(inst);
    const bool root = ::geteuid() == 0;
    // As root: two users of a group of their own, which no other user is in.
    const gid_t gruppe = root ? 61000 : ::getegid();
    FuerGruppe(inst, gruppe);
    std::vector<std::unique_ptr<Mitglied>> mitglieder;
    if (root) {
        mitglieder.push_back(std::make_unique<Mitglied>(inst, "erstes", 61001, gruppe));
        mitglieder.push_back(std::make_unique<Mitglied>(inst, "zweites", 61002, gruppe));
    } else {
        mitglieder.push_back(std::make_unique<Mitglied>(inst, "erstes"));
    }
    if (!mitglieder[0]->KannLaufen()) GTEST_SKIP() << "another user cannot run the build's program";

    const testutil::ChildExit erster = mitglieder[0]->Installieren();
    ASSERT_EQ(erster.status, 0) << erster.err;
    const struct {
        std::string pfad;
        mode_t modus;
    } gemacht[] = {
        {inst.MasterPath("Benutzerdaten"), 02775},
        {inst.ErrorFile(), 0664},
        {inst.MasterPath("Lodrin4.lck"), 0660},
        {inst.CataloguePath("ka_12/L102"), 02775},
        {inst.CataloguePath("ka_12/L102/D"), 02775},
        {inst.CataloguePath("ka_12/L102/D/plan.pdf"), 0664},
        {inst.CataloguePath("ka_12/N2411112.ka1"), 0664},
        {inst.CataloguePath("ka_12/L1021112.ka1"), 0664},
        {inst.CataloguePath("ka_12/zovo_12.mdb"), 0664},
        {inst.CataloguePath("ka_12/ZOVOBld/Bild001.jpg"), 0664},
        {inst.CataloguePath("ka_12/ZOVOBld/Industr/Industr002.jpg"), 0664},
    };
    for (const auto& g : gemacht) {
        SCOPED_TRACE(g.pfad);
        const Zugang z = ZugangVon(g.pfad);
        EXPECT_EQ(z.modus, g.modus);
        EXPECT_EQ(z.gid, gruppe);
    }
    if (!root) return;

    const testutil::ChildExit zweiter = mitglieder[1]->Installieren();
    EXPECT_EQ(zweiter.status, 0) << zweiter.err;
    // The second member's run made the chapters, the extra files and the error file anew.
    for (const char* datei : {"ka_12/N2411112.ka1", "ka_12/L1021112.ka1", "ka_12/L102/D/plan.pdf"})
        EXPECT_EQ(ZugangVon(inst.CataloguePath(datei)).uid, 61002u) << datei;
    EXPECT_EQ(ZugangVon(inst.ErrorFile()).uid, 61002u);
    EXPECT_EQ(inst.Rows(inst.MasterPath("Kapliste.mdb"), "SELECT fldReorg FROM tblReorg")[0]["fldReorg"].AsInteger(), -1);
}

// An administrator (root) installs into the suite's folders of an ordinary
// user: what the run makes there takes the owner and group of the folder it
// lies in, so the user's own next run replaces it as well.
TEST(Lodrin4Gemeinsam, WhatRootMakesInAUsersFoldersIsTheUsers) {
    ASSERT_TRUE(fs::exists(Gebaut())) << "build the Lodrin4 target first: " << Gebaut();
    if (::geteuid() != 0) GTEST_SKIP() << "only root installs into another user's folders";
    const struct passwd* pw = ::getpwnam("nobody");
    if (!pw) GTEST_SKIP() << "no user \"nobody\"";
    lodrinfix::Installation inst;
    GeteilteLieferung(inst);
    for (const std::string& ordner : {inst.MasterPath(), inst.CataloguePath()})
        EXPECT_EQ(testutil::GiveTreeTo(ordner, pw->pw_uid, pw->pw_gid), std::vector<std::string>{});
    Mitglied verwalter(inst, "root");
    Mitglied benutzer(inst, "nobody", pw->pw_uid, pw->pw_gid);
    if (!benutzer.KannLaufen()) GTEST_SKIP() << "\"nobody\" cannot run the build's program";

    const testutil::ChildExit erster = verwalter.Installieren();
    ASSERT_EQ(erster.status, 0) << erster.err;
    for (const std::string& pfad :
         {inst.MasterPath("Benutzerdaten"), inst.ErrorFile(), inst.MasterPath("Lodrin4.lck"),
          inst.CataloguePath("ka_12/L102"), inst.CataloguePath("ka_12/L102/D"), inst.CataloguePath("ka_12/L102/D/plan.pdf"),
          inst.CataloguePath("ka_12/N2411112.ka1"), inst.CataloguePath("ka_12/ZOVOBld/Bild001.jpg")}) {
        SCOPED_TRACE(pfad);
        const Zugang z = ZugangVon(pfad);
        EXPECT_EQ(z.uid, pw->pw_uid);
        EXPECT_EQ(z.gid, pw->pw_gid);
    }
    const testutil::ChildExit zweiter = benutzer.Installieren();
    EXPECT_EQ(zweiter.status, 0) << zweiter.err;
    EXPECT_EQ(inst.Rows(inst.MasterPath("Kapliste.mdb"), "SELECT fldReorg FROM tblReorg")[0]["fldReorg"].AsInteger(), -1);
}

// ------------------------------------------------------------ one installation at a time

// The lock that another installation holds (here the test, which also makes
// the lock file, so that for "nobody" it is a file another user made): the run
// says in its info window that the chapter list is in use and waits, changing
// nothing; once the lock is free it installs.
TEST(Lodrin4Gemeinsam, ARunWaitsWhileAnotherInstallationHoldsTheLock) {
    ASSERT_TRUE(fs::exists(Gebaut())) << "build the Lodrin4 target first: " << Gebaut();
    for (const Benutzer& b : Benutzerliste()) {
        SCOPED_TRACE(b.name);
        Suite s(b);
        delivery::Builder d(2012);
        d.Pictures(0, 0).Chapter("N", 241, 2011);
        s.Inst().WithCatalogueDelivery(d).Reorg({false});
        if (!s.Schreiben()) {
            std::printf("\"%s\" cannot run the build's program: left out\n", b.name);
            continue;
        }
        auto sperre = plat::Files().OpenLock(s.Inst().MasterPath(lodrin4::kSperrdatei));
        ASSERT_TRUE(sperre->TryLock());

        const pid_t pid = s.Starten(0);
        ASSERT_GT(pid, 0);
        const std::string wartet = "[Kataloginstallation] " + lodrinfix::KorvoDbTexts().at(2851) + "\n";
        bool gesehen = false;
        for (const auto bis = Uhr::now() + std::chrono::seconds(20); Uhr::now() < bis && Laeuft(pid);) {
            if ((gesehen = s.Fehlerausgabe(0).find(wartet) != std::string::npos)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(gesehen) << s.Fehlerausgabe(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(Laeuft(pid));
        EXPECT_EQ(s.Inst().Rows(s.Inst().MasterPath("KvKaplst.mdb"), "SELECT * FROM tblKapliste").size(), 0u);
        EXPECT_FALSE(fs::exists(s.Inst().MasterPath("KvLodrin.mdb")));
        EXPECT_FALSE(fs::exists(s.Inst().CataloguePath("ka_12/N2411112.ka1")));

        sperre.reset();
        const testutil::ChildExit l = s.Warten(pid, 0);
        EXPECT_EQ(l.status, 0) << l.err;
        EXPECT_TRUE(fs::exists(s.Inst().CataloguePath("ka_12/N2411112.ka1")));
        EXPECT_EQ(s.Inst().Rows(s.Inst().MasterPath("KvKaplst.mdb"), "SELECT * FROM tblKapliste").size(), 1u);
        EXPECT_EQ(s.Inst().Rows(s.Inst().MasterPath("Kapliste.mdb"), "SELECT fldReorg FROM tblReorg")[0]["fldReorg"]
                      .AsInteger(),
                  -1);
    }
}

// A lock file that cannot be used ends the run before it changes anything,
// as a run-time error whose report names the lock file and what stands there.
TEST(Lodrin4Gemeinsam, AnUnusableLockFileIsNamedWithWhatStandsThere) {
    ASSERT_TRUE(fs::exists(Gebaut())) << "build the Lodrin4 target first: " << Gebaut();
    const struct {
        const char* was;
        std::function<void(const std::string&)> machen;
        const char* grund;
    } faelle[] = {
        {"link", [](const std::string& p) { fs::create_symlink(p + ".anderswo", p); },
         "a symbolic link stands under its name"},
        {"folder", [](const std::string& p) { fs::create_directory(p); }, "a folder stands under its name"},
        {"pipe", [](const std::string& p) { ::mkfifo(p.c_str(), 0666); },
         "a pipe, a device or a socket stands under its name"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        Suite s(Benutzerliste()[0]);
        delivery::Builder d(2012);
        d.Pictures(0, 0).Chapter("N", 241, 2011);
        s.Inst().WithCatalogueDelivery(d).Reorg({false});
        ASSERT_TRUE(s.Schreiben());
        const std::string sperrdatei = s.Inst().MasterPath(lodrin4::kSperrdatei);
        f.machen(sperrdatei);
        const testutil::ChildExit l = s.Warten(s.Starten(0), 0);
        EXPECT_EQ(l.status, 2) << l.err;
        EXPECT_NE(l.err.find("lock file " + sperrdatei + ": " + f.grund), std::string::npos) << l.err;
        EXPECT_FALSE(fs::exists(s.Inst().CataloguePath("ka_12/N2411112.ka1")));
    }
}

// The run that holds the lock has written who it is into the lock file (its
// user, host, process and the time it took the lock): the run that waits for
// it shows that in its waiting line. Here the first run is held still (by
// the test) once it has the lock, until the second shows its line.
TEST(Lodrin4Gemeinsam, AWaitingRunSaysWhoHoldsTheLock) {
    ASSERT_TRUE(fs::exists(Gebaut())) << "build the Lodrin4 target first: " << Gebaut();
    for (int versuch = 1;; ++versuch) {
        Suite s(Benutzerliste()[0]);
        delivery::Builder d(2012);
        d.Pictures(0, 0);
        for (int k = 1; k <= 200; ++k) d.Chapter("N", k, 2011);
        s.Inst().WithCatalogueDelivery(d).Reorg({false});
        ASSERT_TRUE(s.Schreiben());
        const std::string sperrdatei = s.Inst().MasterPath(lodrin4::kSperrdatei);
        const pid_t erster = s.Starten(0);
        ASSERT_GT(erster, 0);
        // Held still once the lock file names it as the holder.
        bool gehalten = false;
        for (const auto bis = Uhr::now() + std::chrono::seconds(60); Uhr::now() < bis && Laeuft(erster);) {
            const auto inhaber = lodrin4::Sperrinhaber::Lesen(testutil::ReadBytes(sperrdatei));
            if (inhaber && inhaber->prozess == std::to_string(erster)) {
                ::kill(erster, SIGSTOP);
                gehalten = Laeuft(erster);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!gehalten) {
            ::kill(erster, SIGCONT);
            s.Warten(erster, 0);
            ASSERT_LT(versuch, 5) << "the first run ended before it was seen holding the lock";
            continue;
        }
        const auto inhaber = lodrin4::Sperrinhaber::Lesen(testutil::ReadBytes(sperrdatei));
        ASSERT_TRUE(inhaber);
        EXPECT_EQ(inhaber->benutzer, plat::UserName());
        EXPECT_EQ(inhaber->rechner, plat::HostName());
        const std::string zeile = "[Kataloginstallation] " + lodrinfix::KorvoDbTexts().at(2851) + "\n" +
                                  inhaber->Anzeige() + "\n";
        const pid_t zweiter = s.Starten(1);
        bool gesehen = false;
        for (const auto bis = Uhr::now() + std::chrono::seconds(20); Uhr::now() < bis && Laeuft(zweiter);) {
            if ((gesehen = s.Fehlerausgabe(1).find(zeile) != std::string::npos)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(erster, SIGCONT);
        EXPECT_TRUE(gesehen) << s.Fehlerausgabe(1);
        const testutil::ChildExit a = s.Warten(erster, 0), b = s.Warten(zweiter, 1);
        EXPECT_EQ(a.status, 0) << a.err;
        EXPECT_EQ(b.status, 0) << b.err;
        break;
    }
}

// Two installations started on one suite a moment apart (an administrator and
// a user, or one run started twice) run one after the other. Each ends as a
// run of its own (0), or, had it waited past the wait time, as a copy whose
// chapter list is in use (4), with its box, having changed nothing; no list
// holds a key twice and every chapter is installed.
struct Paar {
    int a = -1, b = -1;             // the exit statuses, in the order the runs started
    std::vector<std::string> fehler;   // what was not so, one line each
};

Paar ZweiLaeufe(std::chrono::milliseconds abstand, int kapitel) {
    Paar paar;
    Suite s(Benutzer{"the test's user"});
    delivery::Builder d(2012);
    d.Pictures(0, 0);
    for (int k = 1; k <= kapitel; ++k) d.Chapter("N", k, 2011);
    s.Inst().WithCatalogueDelivery(d).Reorg({false});
    if (!s.Schreiben()) {
        paar.fehler.push_back("the installation could not be written");
        return paar;
    }
    const pid_t erster = s.Starten(0);
    std::this_thread::sleep_for(abstand);
    const pid_t zweiter = s.Starten(1);
    const testutil::ChildExit a = s.Warten(erster, 0), b = s.Warten(zweiter, 1);
    paar.a = a.status;
    paar.b = b.status;
    const std::string benutzt = "[KORVO] " + lodrinfix::KorvoDbTexts().at(2851) + "\n  [OK]\n  -> OK\n";
    for (const auto* l : {&a, &b}) {
        if (l->status != 0 && (l->status != 4 || l->err.find(benutzt) == std::string::npos))
            paar.fehler.push_back("a run ended with " + std::to_string(l->status) + ":\n" + l->err);
    }
    if (a.status != 0 && b.status != 0) paar.fehler.push_back("neither run installed");
    const auto doppelt =
        s.Doppelte("KvKaplst.mdb", "tblKapliste", {"Art", "VKapitel", "VSprache", "Ausgabejahr", "Versionsjahr"});
    const auto doppeltKapitel = s.Doppelte("kapliz.mdb", "tblGesamtKapLst", {"Art", "VKapitel", "VSprache", "Versionsjahr"});
    if (!doppelt.empty()) paar.fehler.push_back(std::to_string(doppelt.size()) + " keys twice in tblKapliste");
    if (!doppeltKapitel.empty())
        paar.fehler.push_back(std::to_string(doppeltKapitel.size()) + " keys twice in tblGesamtKapLst");
    int fehlend = 0;
    for (int k = 1; k <= kapitel; ++k)
        fehlend += fs::exists(s.Inst().CataloguePath("ka_12/N" + std::to_string(k) + "1112.ka1")) ? 0 : 1;
    if (fehlend > 0) paar.fehler.push_back(std::to_string(fehlend) + " chapters not installed");
    return paar;
}

// Pairs 0 to 0.5 s apart, each on a suite of its own; prints a line of what they did.
void Paare(int anzahl, int kapitel) {
    int beide = 0, einer = 0, schlecht = 0;
    for (int p = 0; p < anzahl; ++p) {
        const auto abstand = std::chrono::milliseconds(anzahl > 1 ? 500 * p / (anzahl - 1) : 0);
        const Paar paar = ZweiLaeufe(abstand, kapitel);
        EXPECT_EQ(paar.fehler, std::vector<std::string>{}) << "pair " << p << ", " << abstand.count() << " ms apart";
        (!paar.fehler.empty() ? schlecht : paar.a == 0 && paar.b == 0 ? beide : einer) += 1;
    }
    std::printf("%d pairs of runs 0 to 0.5 s apart: %d with both runs installing one after the other, %d with one "
                "ending as \"in use\", %d with lists or chapters not as they should be\n",
                anzahl, beide, einer, schlecht);
}

TEST(Lodrin4Gemeinsam, TwoRunsStartedAMomentApartRunOneAfterTheOther) {
    ASSERT_TRUE(fs::exists(Gebaut())) << "build the Lodrin4 target first: " << Gebaut();
    Paare(3, 20);
}

// The longer check: 20 pairs of a larger delivery. Run it with
//   build/bin/test_installer --gtest_also_run_disabled_tests --gtest_filter='*TwentyPairs*'
TEST(Lodrin4Gemeinsam, DISABLED_TwentyPairs) {
    ASSERT_TRUE(fs::exists(Gebaut())) << "build the Lodrin4 target first: " << Gebaut();
    Paare(20, 300);
}

}  // namespace
