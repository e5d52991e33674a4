// The temporary files that killed runs left behind: at the start of a run only
// the file layer's own go, of writers that no longer hold them, in the folders
// given (and below the year directory); everything else stays as it is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "installer/temporaerdateien.h"
#include "support/test_files.h"
#include "support/waiting_child.h"

namespace fs = std::filesystem;

namespace {

using lodrin4::AlteTemporaerdateienEntfernen;
using testutil::Listing;
using testutil::WriteBytes;

// A temporary name of the file layer's form, numbered.
std::string T(int n) {
    char b[32];
    std::snprintf(b, sizeof b, ".~lodrin4~%016x", static_cast<unsigned>(n));
    return b;
}

// A run going on beside this one holds its temporary file locked, in another
// container or on another host as far as the sweep can tell (it reads no
// process id).
struct Halter : testutil::WaitingChild {
    explicit Halter(const std::string& datei) : WaitingChild([datei] { return testutil::HoldLocked(datei); }) {}
};

TEST(AlteTemporaerdateien, OnlyTheLayersOwnThatNoWriterHoldsGo) {
    testutil::TempFolder tmp;
    const std::string stamm = tmp / "stamm";
    const struct {
        std::string pfad;   // below tmp
        bool geht;
    } dateien[] = {
        {"stamm/" + T(1), true},                               // a run killed while it copied
        {"stamm/Benutzerdaten/" + T(2), true},
        {"katalog/ka_12/" + T(3), true},                       // ... while it extracted a chapter
        {"katalog/ka_12/ZOVOBld/Industr/" + T(4), true},       // ... while it unpacked a picture
        {"katalog/ka_12/" + T(5), false},                      // a run going on beside this one
        {"stamm/Unter/" + T(6), false},                        // the master-data folder is not walked down
        {"katalog/" + T(7), false},                            // the catalogue folder itself is not given
        // A user's files, whatever they look like: the names runs once used,
        // the process in them long gone.
        {"stamm/.notizen.tmp4000000-1", false},
        {"stamm/.KvLodrin.mdb.tmp1111-0", false},
        {"katalog/ka_12/.N2411112.ka1.tmp9162-86", false},
        {"stamm/.~1a2b3c4d", false},
        {"stamm/KvKaplst.mdb", false},
        {"stamm/" + T(8) + ".bak", false},
    };
    for (const auto& d : dateien) WriteBytes(tmp / d.pfad, "x");
    Halter nebenan(tmp / ("katalog/ka_12/" + T(5)));
    ASSERT_GT(nebenan.Pid(), 0);
    // A folder and a link under such a name stay, and so does what the link points at.
    fs::create_directories(tmp / ("katalog/ka_12/" + T(9)));
    WriteBytes(tmp / "ziel.txt", "bleibt");
    fs::create_symlink(tmp / "ziel.txt", tmp / ("katalog/ka_12/" + T(10)));
    // A link to a folder is not followed.
    fs::create_directories(tmp / "draussen");
    WriteBytes(tmp / ("draussen/" + T(11)), "x");
    fs::create_directory_symlink(tmp / "draussen", tmp / "katalog/ka_12/draussen");

    const int entfernt = AlteTemporaerdateienEntfernen(
        {{stamm, false}, {stamm + "\\Benutzerdaten", false}, {tmp.path() + "\\KATALOG\\KA_12", true}});

    int erwartet = 0;
    for (const auto& d : dateien) {
        EXPECT_EQ(fs::exists(tmp / d.pfad), !d.geht) << d.pfad;
        erwartet += d.geht;
    }
    EXPECT_EQ(entfernt, erwartet);
    EXPECT_TRUE(fs::is_directory(tmp / ("katalog/ka_12/" + T(9))));
    EXPECT_TRUE(fs::is_symlink(tmp / ("katalog/ka_12/" + T(10))));
    EXPECT_EQ(testutil::ReadBytes(tmp / "ziel.txt"), "bleibt");
    EXPECT_TRUE(fs::exists(tmp / ("draussen/" + T(11))));
}

TEST(AlteTemporaerdateien, AFileOfAnotherUserStays) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs to give a file to another user";
    testutil::TempFolder tmp;
    const std::string fremd = tmp / T(1), eigen = tmp / T(2);
    WriteBytes(fremd, "x");
    WriteBytes(eigen, "x");
    ASSERT_EQ(::chown(fremd.c_str(), 65534, 65534), 0);
    EXPECT_EQ(AlteTemporaerdateienEntfernen({{tmp.path(), false}}), 1);
    EXPECT_EQ(Listing(tmp.path()), (std::vector<std::string>{T(1)}));
}

// A writer that ended frees its file; one that runs keeps it; a missing
// folder or an empty setting is passed by.
TEST(AlteTemporaerdateien, AWriterThatEndedFreesItsFile) {
    testutil::TempFolder tmp;
    const std::string alt = tmp / T(1), neben = tmp / T(2);
    WriteBytes(alt, "x");
    WriteBytes(neben, "x");
    {
        Halter beendet(alt);
        ASSERT_GT(beendet.Pid(), 0);
    }
    Halter laeuft(neben);
    ASSERT_GT(laeuft.Pid(), 0);
    EXPECT_EQ(AlteTemporaerdateienEntfernen({{tmp.path(), false}, {tmp / "fehlt", true}, {"", true}}), 1);
    EXPECT_FALSE(fs::exists(alt));
    EXPECT_TRUE(fs::exists(neben));
}

}  // namespace
