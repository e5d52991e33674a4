// The temporary files that killed runs left behind: at the start of a run only
// our own go, of writers that have ended, in the folders given (and below the
// year directory); everything else stays as it is.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "installer/Temporaerdateien.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

using installer::AlteTemporaerdateienEntfernen;
using testutil::Listing;
using testutil::WriteBytes;

// In the fixtures, process 4242 runs and every other has ended.
bool Laeuft(long pid) { return pid == 4242; }

TEST(AlteTemporaerdateien, OnlyOurOwnOfEndedWritersGo) {
    testutil::TempFolder tmp;
    const std::string stamm = tmp / "stamm", jahr = tmp / "katalog/ka_12";
    const std::string selbst = std::to_string(::getpid());
    const struct {
        std::string pfad;   // below tmp
        bool geht;
    } dateien[] = {
        {"stamm/.KvLodrin.mdb.tmp1111-0", true},                  // a run killed while it copied
        {"stamm/Benutzerdaten/.LodrinErr.txt.tmp1111-0", true},
        {"katalog/ka_12/.N2411112.ka1.tmp9162-86", true},         // ... while it extracted a chapter
        {"katalog/ka_12/ZOVOBld/Industr/.B1.jpg.tmp77-3", true},  // ... while it unpacked a picture
        {"katalog/ka_12/.N2411112.ka1.tmp4242-0", false},         // a run going on beside this one
        {"katalog/ka_12/.N2411112.ka1.tmp" + selbst + "-5", false},   // this run's own
        {"stamm/Unter/.x.ka1.tmp1111-0", false},                  // the master-data folder is not walked down
        {"stamm/N2411112.ka1.tmp1111-3", false},                  // not hidden: not ours
        {"stamm/.N2411112.ka1.tmp1111", false},                   // no number after the process
        {"stamm/.N2411112.ka1.tmpabc-1", false},
        {"stamm/.tmp1111-2", false},                              // no target name
        {"stamm/.~1a2b3c4d", false},                              // a short temporary name names no writer
        {"stamm/KvKaplst.mdb", false},
        {"katalog/.N2411112.ka1.tmp1111-2", false},               // the catalogue folder itself is not given
    };
    for (const auto& d : dateien) WriteBytes(tmp / d.pfad, "x");
    // A folder and a link under such a name stay, and so does what the link points at.
    fs::create_directories(tmp / "katalog/ka_12/.ordner.tmp1111-1");
    WriteBytes(tmp / "ziel.txt", "bleibt");
    fs::create_symlink(tmp / "ziel.txt", tmp / "katalog/ka_12/.link.tmp1111-1");
    // A link to a folder is not followed.
    fs::create_directories(tmp / "draussen");
    WriteBytes(tmp / "draussen/.y.ka1.tmp1111-0", "x");
    fs::create_directory_symlink(tmp / "draussen", tmp / "katalog/ka_12/draussen");

    const int entfernt = AlteTemporaerdateienEntfernen(
        {{stamm, false}, {stamm + "\\Benutzerdaten", false}, {tmp.path() + "\\KATALOG\\KA_12", true}}, Laeuft);

    int erwartet = 0;
    for (const auto& d : dateien) {
        EXPECT_EQ(fs::exists(tmp / d.pfad), !d.geht) << d.pfad;
        erwartet += d.geht;
    }
    EXPECT_EQ(entfernt, erwartet);
    EXPECT_TRUE(fs::is_directory(tmp / "katalog/ka_12/.ordner.tmp1111-1"));
    EXPECT_TRUE(fs::is_symlink(tmp / "katalog/ka_12/.link.tmp1111-1"));
    EXPECT_EQ(testutil::ReadBytes(tmp / "ziel.txt"), "bleibt");
    EXPECT_TRUE(fs::exists(tmp / "draussen/.y.ka1.tmp1111-0"));
}

TEST(AlteTemporaerdateien, AFileOfAnotherUserStays) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs to give a file to another user";
    testutil::TempFolder tmp;
    const std::string fremd = tmp / ".N1.ka1.tmp1111-0", eigen = tmp / ".N2.ka1.tmp1111-0";
    WriteBytes(fremd, "x");
    WriteBytes(eigen, "x");
    ASSERT_EQ(::chown(fremd.c_str(), 65534, 65534), 0);
    EXPECT_EQ(AlteTemporaerdateienEntfernen({{tmp.path(), false}}, Laeuft), 1);
    EXPECT_EQ(Listing(tmp.path()), (std::vector<std::string>{".N1.ka1.tmp1111-0"}));
}

// The system's answer: a writer that still runs keeps its file, one that has
// ended does not; a missing folder or an empty setting is passed by.
TEST(AlteTemporaerdateien, TheSystemSaysWhichWritersHaveEnded) {
    testutil::TempFolder tmp;
    const pid_t beendet = ::fork();
    if (beendet == 0) ::_exit(0);
    ASSERT_GT(beendet, 0);
    ASSERT_EQ(::waitpid(beendet, nullptr, 0), beendet);
    int rohr[2];
    ASSERT_EQ(::pipe(rohr), 0);
    const pid_t laeuft = ::fork();
    if (laeuft == 0) {   // runs until the test closes the pipe
        char c;
        ::close(rohr[1]);
        while (::read(rohr[0], &c, 1) > 0) {
        }
        ::_exit(0);
    }
    ::close(rohr[0]);
    const std::string alt = tmp / (".N1.ka1.tmp" + std::to_string(beendet) + "-0");
    const std::string neben = tmp / (".N2.ka1.tmp" + std::to_string(laeuft) + "-0");
    WriteBytes(alt, "x");
    WriteBytes(neben, "x");
    EXPECT_EQ(AlteTemporaerdateienEntfernen({{tmp.path(), false}, {tmp / "fehlt", true}, {"", true}}), 1);
    EXPECT_FALSE(fs::exists(alt));
    EXPECT_TRUE(fs::exists(neben));
    ::close(rohr[1]);
    ::waitpid(laeuft, nullptr, 0);
}

}  // namespace
