// Files in a folder that several users write in: a log that a run keeps open
// (every line goes to the file it created, whatever is put under its name
// later), a lock file that lets one holder at a time in (opened without
// following a link, never cut, usable by whoever may write in the folder),
// and a held file (a database) that its users share or one has alone.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "platform/rterror.h"
#include "support/error_of.h"
#include "support/test_files.h"
#include "support/waiting_child.h"

namespace fs = std::filesystem;

namespace {

mode_t Modus(const std::string& pfad) {
    struct stat st {};
    return ::lstat(pfad.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(LogFile, LinesGoToTheFileItCreatedWhateverIsPutUnderTheNameLater) {
    testutil::TempFolder tmp;
    const std::string draussen = tmp / "draussen.txt";
    testutil::WriteBytes(draussen, "fremd");
    // A link planted before: the log takes its place.
    fs::create_symlink(draussen, tmp / "log.txt");
    auto log = plat::Files().CreateLog(tmp / "log.txt", "a\r\n");
    EXPECT_FALSE(fs::is_symlink(tmp / "log.txt"));
    log->Append("b\r\n");
    // A link renamed over it meanwhile leads nowhere.
    fs::rename(tmp / "log.txt", tmp / "beiseite.txt");
    fs::create_symlink(draussen, tmp / "log.txt");
    log->Append("c\r\n");
    EXPECT_EQ(testutil::ReadBytes(tmp / "beiseite.txt"), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(testutil::ReadBytes(draussen), "fremd");
    // No temporary is left, and the file is not held locked: a sweep leaves it.
    EXPECT_EQ(testutil::Listing(tmp.path()), (std::vector<std::string>{"beiseite.txt", "draussen.txt", "log.txt"}));
}

TEST(LogFile, ReplacesAnEarlierFileKeepingItsBits) {
    testutil::TempFolder tmp;
    testutil::WriteBytes(tmp / "log.txt", "von frueher\r\n");
    ASSERT_EQ(::chmod((tmp / "log.txt").c_str(), 0640), 0);
    plat::Files().CreateLog(tmp / "log.txt", "neu\r\n")->Append("x\r\n");
    EXPECT_EQ(testutil::ReadBytes(tmp / "log.txt"), "neu\r\nx\r\n");
    EXPECT_EQ(Modus(tmp / "log.txt"), 0640u);
    ASSERT_EQ(::chmod((tmp / "log.txt").c_str(), 0440), 0);
    EXPECT_EQ(testutil::ErrorOf([&] { plat::Files().CreateLog(tmp / "log.txt", ""); }), plat::errPermission);
    EXPECT_EQ(testutil::ErrorOf([&] { plat::Files().CreateLog(tmp / "fehlt/log.txt", ""); }), plat::errPathNotFound);
}

TEST(LockFile, OneHolderAtATimeInThisProcessOrAnother) {
    testutil::TempFolder tmp;
    const std::string pfad = tmp / "x.lck";
    auto a = plat::Files().OpenLock(pfad);
    auto b = plat::Files().OpenLock(pfad);
    EXPECT_TRUE(a->TryLock());
    EXPECT_TRUE(a->TryLock());   // held already
    EXPECT_FALSE(b->TryLock());
    {
        testutil::WaitingChild nebenan([&] { return !plat::Files().OpenLock(pfad)->TryLock(); });
        EXPECT_GT(nebenan.Pid(), 0) << "another process got the lock";
    }
    a.reset();
    EXPECT_TRUE(b->TryLock());
    // Held by another process, which ends without letting go: the system lets go.
    b.reset();
    {
        testutil::WaitingChild nebenan([&] {
            static std::unique_ptr<plat::LockFile> l = plat::Files().OpenLock(pfad);
            return l->TryLock();
        });
        ASSERT_GT(nebenan.Pid(), 0);
        EXPECT_FALSE(plat::Files().OpenLock(pfad)->TryLock());
        nebenan.Kill();
    }
    EXPECT_TRUE(plat::Files().OpenLock(pfad)->TryLock());
}

TEST(LockFile, AFileThatStandsThereIsUsedAsItIsNeverCut) {
    testutil::TempFolder tmp;
    testutil::WriteBytes(tmp / "x.lck", "inhalt");
    ASSERT_EQ(::chmod((tmp / "x.lck").c_str(), 0640), 0);
    EXPECT_TRUE(plat::Files().OpenLock(tmp / "X.LCK")->TryLock());   // found regardless of case
    EXPECT_EQ(testutil::ReadBytes(tmp / "x.lck"), "inhalt");
    EXPECT_EQ(Modus(tmp / "x.lck"), 0640u);
    EXPECT_EQ(testutil::Listing(tmp.path()), std::vector<std::string>{"x.lck"});
}

TEST(LockFile, NothingButARegularFileUnderTheName) {
    testutil::TempFolder tmp;
    const std::string draussen = tmp / "draussen.txt";
    testutil::WriteBytes(draussen, "fremd");
    ASSERT_EQ(::chmod(draussen.c_str(), 0600), 0);
    fs::create_symlink(draussen, tmp / "link.lck");
    fs::create_symlink(tmp / "nirgends", tmp / "tot.lck");
    fs::create_directory(tmp / "ordner.lck");
    ASSERT_EQ(::mkfifo((tmp / "rohr.lck").c_str(), 0600), 0);
    for (const char* name : {"link.lck", "tot.lck", "ordner.lck", "rohr.lck"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(testutil::ErrorOf([&] { plat::Files().OpenLock(tmp / name); }), plat::errPathFileAccess);
    }
    EXPECT_EQ(testutil::ReadBytes(draussen), "fremd");
    EXPECT_EQ(Modus(draussen), 0600u);
    EXPECT_FALSE(fs::exists(tmp / "nirgends"));
    EXPECT_EQ(testutil::ErrorOf([&] { plat::Files().OpenLock(tmp / "fehlt/x.lck"); }), plat::errPathNotFound);
}

// A lock file removed and made again under its name while a holder has the
// old one: the lock counts on the file that stands there now.
TEST(LockFile, TheLockCountsOnTheFileUnderTheName) {
    testutil::TempFolder tmp;
    const std::string pfad = tmp / "x.lck";
    auto a = plat::Files().OpenLock(pfad);
    ASSERT_TRUE(a->TryLock());
    fs::remove(pfad);
    auto b = plat::Files().OpenLock(pfad);   // makes a new one
    EXPECT_TRUE(b->TryLock());
    auto c = plat::Files().OpenLock(pfad);
    EXPECT_FALSE(c->TryLock());
    EXPECT_FALSE(a->TryLock());   // a gives up its old file for the one b holds
}

TEST(LockFile, ANewLockFileServesWhoeverMayWriteInTheFolder) {
    testutil::TempFolder tmp;
    const mode_t alt = ::umask(077);
    const struct {
        mode_t ordner, datei;
    } faelle[] = {{0700, 0600}, {0755, 0600}, {0770, 0660}, {02775, 0660}, {0777, 0666}, {01777, 0666}};
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.ordner);
        const std::string ordner = tmp / ("o" + std::to_string(f.ordner));
        fs::create_directory(ordner);
        ASSERT_EQ(::chmod(ordner.c_str(), f.ordner), 0);
        plat::Files().OpenLock(ordner + "/x.lck");
        EXPECT_EQ(Modus(ordner + "/x.lck"), f.datei);
        EXPECT_EQ(testutil::Listing(ordner), std::vector<std::string>{"x.lck"});   // no temporary left
    }
    ::umask(alt);
}

// What its holder writes into the lock file replaces what an earlier holder
// wrote, longer or shorter; any other opener of the file reads it.
TEST(LockFile, TheHoldersTextReplacesTheOneBefore) {
    testutil::TempFolder tmp;
    const std::string pfad = tmp / "x.lck";
    testutil::WriteBytes(pfad, "von einem frueheren Halter, ein langer Text\n");
    auto halter = plat::Files().OpenLock(pfad);
    ASSERT_TRUE(halter->TryLock());
    auto wartend = plat::Files().OpenLock(pfad);
    EXPECT_EQ(wartend->ReadHolder(1024), "von einem frueheren Halter, ein langer Text\n");
    halter->WriteHolder("kurz\n");
    EXPECT_EQ(testutil::ReadBytes(pfad), "kurz\n");
    EXPECT_EQ(wartend->ReadHolder(1024), "kurz\n");
    EXPECT_EQ(wartend->ReadHolder(3), "kur");   // no more than asked for
    halter->WriteHolder("ein wenig laenger\n");
    EXPECT_EQ(wartend->ReadHolder(1024), "ein wenig laenger\n");
    EXPECT_FALSE(wartend->TryLock());
}

// A lock file that root made in a folder others may write in serves another
// user; one that user may not write is refused (70), not taken for free.
TEST(LockFile, AnotherUsersLockFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run a child as another user";
    const struct passwd* pw = ::getpwnam("nobody");
    if (!pw) GTEST_SKIP() << "no user \"nobody\"";
    testutil::TempFolder tmp;
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0777), 0);
    auto gehalten = plat::Files().OpenLock(tmp / "x.lck");
    testutil::WriteBytes(tmp / "fremd.lck", "");
    ASSERT_EQ(::chmod((tmp / "fremd.lck").c_str(), 0644), 0);
    // What the child running as "nobody" finds: 1 held by another, 2 taken, 100 + the error number.
    const auto AlsNobody = [&](const std::string& name) {
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::setgid(pw->pw_gid) != 0 || ::setuid(pw->pw_uid) != 0) ::_exit(99);
            const int32_t fehler = testutil::ErrorOf([&] { ::_exit(plat::Files().OpenLock(tmp / name)->TryLock() ? 2 : 1); });
            ::_exit(100 + fehler);
        }
        int status = 0;
        return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(AlsNobody("x.lck"), 2);
    ASSERT_TRUE(gehalten->TryLock());
    EXPECT_EQ(AlsNobody("x.lck"), 1);
    EXPECT_EQ(AlsNobody("fremd.lck"), 100 + plat::errPermission);
}

// While the folders are shared (a run of an installation), what the layer
// makes takes its folder's access whatever the umask: a folder the folder's
// bits with its setgid, a file read and write for group and others where the
// folder lets them write; what is made for its owner alone stays so. Root
// gives what it makes to the folder's owner and group.
TEST(SharedFolders, WhatIsMadeTakesItsFoldersAccess) {
    testutil::TempFolder tmp;
    const mode_t alt = ::umask(077);
    testutil::WriteBytes(tmp / "quelle.txt", "geliefert");
    ASSERT_EQ(::chmod((tmp / "quelle.txt").c_str(), 0444), 0);
    // What each way of making a thing in the folder `o` makes, by name.
    const auto Machen = [&](const std::string& o) {
        plat::Files().MkDir(o + "/ordner");
        plat::Files().MkPrivateDir(o + "/privat");
        plat::Files().OpenFolder(o)->MkDir("unter");
        auto w = plat::Files().CreateAtomic(o + "/datei");
        w->Write("x", 1);
        w->Commit();
        plat::Files().Copy(tmp / "quelle.txt", o + "/kopie");
        plat::Files().OpenFolder(o)->Copy(tmp / "quelle.txt", "kopie2");
        plat::Files().CreateLog(o + "/log.txt", "erste Zeile\r\n");
        auto n = plat::Files().CreateNew(o + "/eigen", plat::NewFileOptions{true, false});
        n->Commit();
    };
    const std::vector<std::string> namen{"ordner", "privat", "unter", "datei", "kopie", "kopie2", "log.txt", "eigen"};
    const struct {
        mode_t ordner;
        bool geteilt;
        std::vector<mode_t> modi;   // in the order of `namen`
    } faelle[] = {
        // A private folder keeps the setgid bit every folder made in such a folder gets.
        {02775, true, {02775, 02700, 02775, 0660, 0664, 0664, 0660, 0600}},
        {0755, true, {0755, 0700, 0755, 0600, 0644, 0644, 0600, 0600}},
        {0777, true, {0777, 0700, 0777, 0666, 0666, 0666, 0666, 0600}},
        {02775, false, {02700, 02700, 02700, 0600, 0644, 0644, 0600, 0600}},
    };
    int nr = 0;
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::to_string(f.ordner) + (f.geteilt ? " shared" : " not shared"));
        const std::string o = tmp / ("o" + std::to_string(++nr));
        fs::create_directory(o);
        ASSERT_EQ(::chmod(o.c_str(), f.ordner), 0);
        {
            std::optional<plat::SharedFolders> geteilt;
            if (f.geteilt) geteilt.emplace();
            Machen(o);
        }
        for (size_t i = 0; i < namen.size(); ++i) EXPECT_EQ(Modus(o + "/" + namen[i]), f.modi[i]) << namen[i];
    }
    ::umask(alt);
    if (::geteuid() != 0) return;
    const struct passwd* pw = ::getpwnam("nobody");
    if (!pw) return;
    const std::string o = tmp / "vonNobody";
    fs::create_directory(o);
    ASSERT_EQ(::chown(o.c_str(), pw->pw_uid, pw->pw_gid), 0);
    {
        const plat::SharedFolders geteilt;
        Machen(o);
    }
    for (const std::string& name : namen) {
        SCOPED_TRACE(name);
        struct stat st {};
        ASSERT_EQ(::lstat((o + "/" + name).c_str(), &st), 0);
        const bool eigen = name == "privat" || name == "eigen";
        EXPECT_EQ(st.st_uid, eigen ? 0u : pw->pw_uid);
        EXPECT_EQ(st.st_gid, eigen ? 0u : pw->pw_gid);
    }
}

}  // namespace

namespace {

// A database file held by its users: any number share it, one has it alone,
// in this process or another; the system lets go of a holder that ends.
TEST(HeldFile, SharedUsesTogetherAnExclusiveOneAlone) {
    testutil::TempFolder tmp;
    const std::string pfad = tmp / "Ko_grund.mdb";
    testutil::WriteBytes(pfad, "daten");
    auto a = plat::Files().OpenHeld(pfad);
    auto b = plat::Files().OpenHeld(tmp.path() + "\\KO_GRUND.MDB");   // found regardless of case
    EXPECT_TRUE(a->TryUse(false));
    EXPECT_TRUE(b->TryUse(false));
    EXPECT_FALSE(b->TryUse(true));   // a shares it
    {
        testutil::WaitingChild nebenan([&] {
            auto c = plat::Files().OpenHeld(pfad);
            return c->TryUse(false) && !c->TryUse(true);
        });
        EXPECT_GT(nebenan.Pid(), 0) << "another process was kept from sharing it, or had it alone";
    }
    a->EndUse();
    EXPECT_TRUE(b->TryUse(true));
    EXPECT_FALSE(a->TryUse(false));
    b->EndUse();
    {
        testutil::WaitingChild nebenan([&] {
            static std::unique_ptr<plat::HeldFile> c = plat::Files().OpenHeld(pfad);
            return c->TryUse(true);
        });
        ASSERT_GT(nebenan.Pid(), 0);
        EXPECT_FALSE(a->TryUse(false));
        nebenan.Kill();
    }
    EXPECT_TRUE(a->TryUse(true));
    EXPECT_EQ(testutil::ReadBytes(pfad), "daten");
}

// Only a regular file is held; a pipe under the name is refused at once.
// Opened without following a link, a link under the name is refused as
// well, and so is anything else that is not a regular file (75).
TEST(HeldFile, NothingButARegularFileAndTheOpenNeverWaits) {
    testutil::TempFolder tmp;
    fs::create_directory(tmp / "ordner.mdb");
    ASSERT_EQ(::mkfifo((tmp / "rohr.mdb").c_str(), 0600), 0);
    testutil::WriteBytes(tmp / "echt.mdb", "daten");
    fs::create_symlink(tmp / "echt.mdb", tmp / "link.mdb");
    const struct {
        const char* name;
        int32_t folgen, nicht;   // with and without following a link
    } faelle[] = {
        {"ordner.mdb", plat::errFileNotFound, plat::errPathFileAccess},
        {"rohr.mdb", plat::errFileNotFound, plat::errPathFileAccess},
        {"link.mdb", 0, plat::errPathFileAccess},
        {"echt.mdb", 0, 0},
        {"fehlt.mdb", plat::errFileNotFound, plat::errFileNotFound},
        {"fehlt/x.mdb", plat::errFileNotFound, plat::errFileNotFound},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(testutil::ErrorOf([&] { plat::Files().OpenHeld(tmp / f.name); }), f.folgen);
        EXPECT_EQ(testutil::ErrorOf([&] { plat::Files().OpenHeld(tmp / f.name, plat::Link::Refuse); }), f.nicht);
        EXPECT_EQ(testutil::ErrorOf([&] { plat::Files().OpenRead(tmp / f.name, plat::Link::Refuse); }), f.nicht);
    }
}

// What the holder reads and the status it gives are those of the file it
// holds, whatever is put under its name later; a change of the file shows
// in its change times.
TEST(HeldFile, BytesAndStatusOfTheFileHeld) {
    testutil::TempFolder tmp;
    const std::string pfad = tmp / "Ko_grund.mdb";
    testutil::WriteBytes(pfad, "SQLite format 3");
    auto held = plat::Files().OpenHeld(pfad);
    const plat::FileStatus vorher = *plat::Files().Status(pfad);
    testutil::WriteBytes(tmp / "neu", "anderes");
    fs::rename(tmp / "neu", pfad);
    char kopf[6] = {};
    EXPECT_EQ(held->ReadAt(0, kopf, sizeof kopf), sizeof kopf);
    EXPECT_EQ(std::string(kopf, sizeof kopf), "SQLite");
    EXPECT_EQ(held->ReadAt(12, kopf, sizeof kopf), 3u);
    EXPECT_TRUE(held->Status().SameFile(vorher));
    EXPECT_EQ(held->Status().size, 15);
    EXPECT_EQ(held->Status().changedNs, vorher.changedNs);
    EXPECT_EQ(held->Status().modifiedNs, vorher.modifiedNs);
    EXPECT_FALSE(held->Status().SameFile(*plat::Files().Status(pfad)));
    // The times to the nanosecond: a modification time set back shows as
    // given, the change it makes as a change of the file now.
    const struct timespec zeiten[2] = {{1000000000, 123456789}, {1000000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, pfad.c_str(), zeiten, 0), 0);
    const plat::FileStatus gesetzt = *plat::Files().Status(pfad);
    EXPECT_EQ(gesetzt.modifiedNs, 1000000000123456789);
    EXPECT_EQ(gesetzt.modified, 1000000000);
    EXPECT_GT(gesetzt.changedNs, gesetzt.modifiedNs);
}

}  // namespace
