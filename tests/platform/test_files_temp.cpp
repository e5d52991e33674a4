// The file layer's temporary files: a name of their own form, locked by their
// writer while it writes, and removed by a sweep only when no writer holds
// them, whichever process (or container, or host) the writer is.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/rterror.h"
#include "support/error_of.h"
#include "support/test_files.h"
#include "support/waiting_child.h"

namespace fs = std::filesystem;

namespace {

TEST(TempFileName, AWriterInProgressUsesTheTemporariesForm) {
    testutil::TempFolder tmp;
    // A target name of the system's longest: the temporary's name stays short.
    const std::string lang(255, 'k');
    for (const std::string& ziel : {std::string("N2411112.ka1"), lang}) {
        SCOPED_TRACE(ziel.size());
        auto w = plat::Files().CreateAtomic(tmp / ziel);
        w->Write("abc", 3);
        const auto namen = testutil::Listing(tmp.path());
        ASSERT_EQ(namen.size(), 1u);
        EXPECT_TRUE(plat::IsTempFileName(namen[0])) << namen[0];
        w.reset();
        EXPECT_EQ(testutil::Listing(tmp.path()), std::vector<std::string>{});
    }
    auto neu = plat::Files().CreateNew(tmp / "neu.xml");
    const auto namen = testutil::Listing(tmp.path());
    ASSERT_EQ(namen.size(), 1u);
    EXPECT_TRUE(plat::IsTempFileName(namen[0])) << namen[0];
}

TEST(TempFileName, OnlyTheLayersFormIsATemporary) {
    const struct {
        const char* name;
        bool temporaer;
    } cases[] = {
        {".~lodrin4~0123456789abcdef", true},
        {".~lodrin4~ffffffffffffffff", true},
        {".~lodrin4~0123456789ABCDEF", false},   // the layer writes lower case
        {".~lodrin4~0123456789abcde", false},    // one digit short
        {".~lodrin4~0123456789abcdef0", false},
        {".~lodrin4~0123456789abcdeg", false},
        {"~lodrin4~0123456789abcdef", false},
        {".~lodrin4~0123456789abcdef.tmp", false},
        // What a user's file may be called, and what the layer once wrote.
        {".notizen.tmp4000000-1", false},
        {".N2411112.ka1.tmp9162-86", false},
        {".~1a2b3c4d", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::IsTempFileName(c.name), c.temporaer) << c.name;
}

// A child process that writes a temporary file and holds it until the test
// lets it go (then it commits) or kills it: a run going on beside the sweep.
std::unique_ptr<testutil::WaitingChild> Schreiber(const std::string& ziel) {
    auto writer = std::make_shared<std::unique_ptr<plat::FileWriter>>();
    return std::make_unique<testutil::WaitingChild>(
        [writer, ziel] {
            *writer = plat::Files().CreateAtomic(ziel);
            (*writer)->Write("halb", 4);
            return true;
        },
        [writer] {
            (*writer)->Write("fertig", 6);
            (*writer)->Commit();
            return 0;
        });
}

std::vector<std::string> Temporaere(const std::string& ordner) {
    std::vector<std::string> out;
    for (const auto& n : testutil::Listing(ordner))
        if (plat::IsTempFileName(n)) out.push_back(ordner + "/" + n);
    return out;
}

// The writer's lock, not its process id, keeps its file: the sweep cannot
// tell a process of another PID namespace or host from one that has ended.
TEST(TempFileSweep, ATemporaryBeingWrittenStaysAndOneLeftBehindGoes) {
    testutil::TempFolder tmp;
    auto schreiber = Schreiber(tmp / "N2411112.ka1");
    ASSERT_GT(schreiber->Pid(), 0);
    auto halb = Temporaere(tmp.path());
    ASSERT_EQ(halb.size(), 1u);
    EXPECT_FALSE(plat::Files().RemoveLeftoverTemp(halb[0]));
    EXPECT_TRUE(fs::exists(halb[0]));
    // The writer finishes undisturbed.
    EXPECT_EQ(schreiber->LetGo(), 0);
    EXPECT_EQ(testutil::ReadBytes(tmp / "N2411112.ka1"), "halbfertig");
    EXPECT_EQ(Temporaere(tmp.path()), std::vector<std::string>{});

    // A writer killed while it wrote: its file is left, unlocked, and goes.
    auto getoetet = Schreiber(tmp / "N3111112.ka1");
    ASSERT_GT(getoetet->Pid(), 0);
    getoetet->Kill();
    const auto links = Temporaere(tmp.path());
    ASSERT_EQ(links.size(), 1u);
    EXPECT_TRUE(plat::Files().RemoveLeftoverTemp(links[0]));
    EXPECT_FALSE(fs::exists(links[0]));
    EXPECT_FALSE(fs::exists(tmp / "N3111112.ka1"));
}

// A writer of this very process holds its file against the sweep too.
TEST(TempFileSweep, ThisProcesssOwnWriterKeepsItsFile) {
    testutil::TempFolder tmp;
    auto w = plat::Files().CreateAtomic(tmp / "x.mdb");
    w->Write("a", 1);
    const auto namen = Temporaere(tmp.path());
    ASSERT_EQ(namen.size(), 1u);
    EXPECT_FALSE(plat::Files().RemoveLeftoverTemp(namen[0]));
    w->Commit();
    EXPECT_EQ(testutil::ReadBytes(tmp / "x.mdb"), "a");
}

// A temporary that code outside the layer writes (the engine making a new
// database) and the layer locks for it stays while the lock is held, and goes
// once it is dropped; the lock leaves SQLite's lock bytes (from 1 GiB) free.
TEST(TempFileSweep, AFileLockedForAnotherWriterStaysWhileLocked) {
    testutil::TempFolder tmp;
    const std::string name = tmp / plat::NewTempFileName();
    testutil::WriteBytes(name, "SQLite format 3");
    auto sperre = plat::Files().LockTemp(name);
    ASSERT_TRUE(sperre);
    const auto gehalten = [&name](off_t start, off_t laenge) {
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        struct flock fl {};
        fl.l_type = F_RDLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = start;
        fl.l_len = laenge;
        const bool ja = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type == F_WRLCK;
        ::close(fd);
        return ja;
    };
    EXPECT_TRUE(gehalten(0, 0x40000000));
    EXPECT_FALSE(gehalten(0x40000000, 0));
    EXPECT_FALSE(plat::Files().RemoveLeftoverTemp(name));
    EXPECT_TRUE(fs::exists(name));
    sperre.reset();
    EXPECT_TRUE(plat::Files().RemoveLeftoverTemp(name));
    EXPECT_FALSE(fs::exists(name));
}

// Only a regular file of the temporaries' form goes: no other name, no link
// (nor what it points at), no folder.
TEST(TempFileSweep, NothingButALeftoverOfTheFormGoes) {
    testutil::TempFolder tmp;
    const std::string form = ".~lodrin4~00000000000000a1";
    testutil::WriteBytes(tmp / ".notizen.tmp4000000-1", "des Benutzers");
    testutil::WriteBytes(tmp / "ziel.txt", "bleibt");
    fs::create_symlink(tmp / "ziel.txt", tmp / ".~lodrin4~00000000000000b2");
    fs::create_directory(tmp / ".~lodrin4~00000000000000c3");
    testutil::WriteBytes(tmp / form, "liegen geblieben");
    ::chmod((tmp / form).c_str(), 0444);   // its bits do not matter
    for (const char* n : {".notizen.tmp4000000-1", ".~lodrin4~00000000000000b2", ".~lodrin4~00000000000000c3", "fehlt"})
        EXPECT_FALSE(plat::Files().RemoveLeftoverTemp(tmp / n)) << n;
    EXPECT_TRUE(plat::Files().RemoveLeftoverTemp(tmp.path() + "\\" + form));
    EXPECT_EQ(testutil::Listing(tmp.path()),
              (std::vector<std::string>{".notizen.tmp4000000-1", ".~lodrin4~00000000000000b2",
                                        ".~lodrin4~00000000000000c3", "ziel.txt"}));
    EXPECT_EQ(testutil::ReadBytes(tmp / "ziel.txt"), "bleibt");
}

TEST(TempFileSweep, AFileOfAnotherUserStays) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs to give a file to another user";
    testutil::TempFolder tmp;
    const std::string fremd = tmp / ".~lodrin4~00000000000000d4";
    testutil::WriteBytes(fremd, "x");
    ASSERT_EQ(::chown(fremd.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(plat::Files().RemoveLeftoverTemp(fremd));
    EXPECT_TRUE(fs::exists(fremd));
}

// A file without a name: written and read at offsets, nothing shows in its folder.
TEST(UnnamedFile, HoldsBytesWithoutAName) {
    testutil::TempFolder tmp;
    auto f = plat::Files().CreateUnnamed(tmp.path());
    EXPECT_EQ(testutil::Listing(tmp.path()), std::vector<std::string>{});
    ASSERT_TRUE(f->WriteAt(0, "abcdef"));
    ASSERT_TRUE(f->WriteAt(6, std::string(100000, 'x')));
    char b[8] = {};
    EXPECT_EQ(f->ReadAt(2, b, 3), 3u);
    EXPECT_EQ(std::string(b, 3), "cde");
    EXPECT_EQ(f->ReadAt(100004, b, 8), 2u);   // fewer only at the end
    EXPECT_EQ(testutil::Listing(tmp.path()), std::vector<std::string>{});
    EXPECT_THROW(plat::Files().CreateUnnamed(tmp / "fehlt"), plat::RtError);
}

// The blocks the disk holds for the one file without a name in the folder,
// seen through the process's descriptor of it.
long BlocksOfTheUnnamedFileIn(const std::string& folder) {
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = fs::read_symlink(e.path(), ec).string();
        if (ec || target.rfind(folder + "/", 0) != 0) continue;
        struct stat st {};
        if (::stat(e.path().c_str(), &st) == 0) return static_cast<long>(st.st_blocks);
    }
    return -1;
}

// Bytes given back leave a hole: they read as zeros, the file keeps its
// length, and the disk has their room again. The room left on its disk is
// told as the system tells it.
TEST(UnnamedFile, GivesBackTheRoomOfBytesAndTellsTheRoomLeft) {
    testutil::TempFolder tmp;
    auto f = plat::Files().CreateUnnamed(tmp.path());
    const std::string bytes(size_t(1) << 20, 'x');
    ASSERT_TRUE(f->WriteAt(0, bytes));
    ASSERT_TRUE(f->WriteAt(int64_t(1) << 20, bytes));
    const long before = BlocksOfTheUnnamedFileIn(fs::canonical(tmp.path()).string());
    ASSERT_GT(before, 0);
    f->Punch(0, int64_t(1) << 20);
    std::string back(4096, '\0');
    EXPECT_EQ(f->ReadAt(4096, back.data(), back.size()), back.size());
    EXPECT_EQ(back, std::string(4096, '\0'));
    EXPECT_EQ(f->ReadAt((int64_t(2) << 20) - 3, back.data(), 8), 3u);   // the length stays
    const long after = BlocksOfTheUnnamedFileIn(fs::canonical(tmp.path()).string());
    if (after != before) {   // a file system that cannot punch holes keeps them
        EXPECT_LE(after, before - (1 << 20) / 512);
    }
    ASSERT_TRUE(f->Room().has_value());
    EXPECT_GT(*f->Room(), 0);
}

// Files made without a name in a folder and published there: each shows
// under its name only on Commit, with the bytes written once, the permissions
// a writer of CreateAtomic gives (the kept ones of a file it replaces), and
// nothing else left in the folder; dropped unpublished, it leaves nothing.
// Files can be made on several threads at once.
TEST(UnnamedFolder, PublishesAFileWrittenOnceAsCreateAtomicWouldWriteIt) {
    testutil::TempFolder tmp;
    std::unique_ptr<plat::UnnamedFolder> folder = plat::Files().OpenUnnamedFolder(tmp.path());
    if (!folder) GTEST_SKIP() << "this file system names no file made without a name";
    EXPECT_EQ(testutil::Listing(tmp.path()), std::vector<std::string>{});
    ASSERT_TRUE(folder->Room().has_value());

    std::vector<std::unique_ptr<plat::UnnamedFile>> made(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < made.size(); ++t)
        threads.emplace_back([&, t] {
            made[t] = folder->Make();
            if (made[t]) made[t]->WriteAt(0, std::string(100000 + t, static_cast<char>('a' + t)));
        });
    for (std::thread& t : threads) t.join();
    for (const auto& f : made) ASSERT_TRUE(f);
    EXPECT_EQ(testutil::Listing(tmp.path()), std::vector<std::string>{});

    // A new name; and a file standing there (its permissions stay).
    testutil::WriteBytes(tmp / "Alt.ka1", "old");
    ::chmod((tmp / "Alt.ka1").c_str(), 0640);
    auto neu = plat::Files().PublishAtomic(*made[0], tmp / "Neu.ka1");
    auto alt = plat::Files().PublishAtomic(*made[1], tmp.path() + "\\ALT.KA1");
    ASSERT_TRUE(neu);
    ASSERT_TRUE(alt);
    EXPECT_EQ(testutil::ReadBytes(tmp / "Alt.ka1"), "old");
    neu->Commit();
    alt->Commit();
    EXPECT_EQ(testutil::ReadBytes(tmp / "Neu.ka1"), std::string(100000, 'a'));
    EXPECT_EQ(testutil::ReadBytes(tmp / "Alt.ka1"), std::string(100001, 'b'));
    {
        // Published, it is locked by nobody, though its maker's holder still has it open.
        const int fd = ::open((tmp / "Neu.ka1").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        EXPECT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
        ::close(fd);
    }
    auto normal = plat::Files().CreateAtomic(tmp / "Normal.ka1");
    normal->Commit();
    struct stat st {}, like {};
    ::stat((tmp / "Neu.ka1").c_str(), &st);
    ::stat((tmp / "Normal.ka1").c_str(), &like);
    EXPECT_EQ(st.st_mode & 07777, like.st_mode & 07777);
    ::stat((tmp / "Alt.ka1").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Dropped without Commit: nothing of it stays; a read-only file refuses it as CreateAtomic does.
    plat::Files().PublishAtomic(*made[2], tmp / "Verworfen.ka1").reset();
    ::chmod((tmp / "Neu.ka1").c_str(), 0444);
    EXPECT_EQ(testutil::ErrorOf([&] { plat::Files().PublishAtomic(*made[3], tmp / "Neu.ka1"); }), plat::errPermission);
    EXPECT_EQ(testutil::Listing(tmp.path()), (std::vector<std::string>{"Alt.ka1", "Neu.ka1", "Normal.ka1"}));
    // The published file is no longer anybody's to write: the maker's holder
    // going changes nothing.
    made.clear();
    EXPECT_EQ(testutil::ReadBytes(tmp / "Neu.ka1"), std::string(100000, 'a'));
}

// A file without a name of another kind is not published: the caller writes it.
TEST(UnnamedFolder, AFileOfAnotherKindIsNotPublished) {
    testutil::TempFolder tmp;
    auto f = plat::Files().CreateUnnamed(tmp.path());
    ASSERT_TRUE(f->WriteAt(0, "abc"));
    EXPECT_FALSE(plat::Files().PublishAtomic(*f, tmp / "x.ka1"));
    EXPECT_EQ(testutil::Listing(tmp.path()), std::vector<std::string>{});
    EXPECT_THROW(plat::Files().OpenUnnamedFolder(tmp / "fehlt"), plat::RtError);
}

}  // namespace
