// The suite's lock file: the holder's line written and read back, a line
// others wrote (or one read while its holder writes it) taken only when whole
// and shown harmless, and a lock file that cannot be used named with what is
// wrong with it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "installer/sperrdatei.h"
#include "platform/files.h"
#include "platform/identity.h"
#include "platform/progenv.h"
#include "platform/rterror.h"
#include "support/fixed_clock.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using lodrin4::Sperrinhaber;

// The program's clock at 31.01.2012 14:05:09 while it lives.
struct Uhr {
    testutil::FixedClock c;
    Uhr() {
        c.now = {2012, 1, 31, 14, 5, 9};
        plat::SetClock(&c);
    }
    ~Uhr() { plat::SetClock(nullptr); }
};

TEST(Sperrinhaber, ThisRunIsWrittenAndReadBack) {
    const Sperrinhaber ich = [] {
        const Uhr uhr;
        return Sperrinhaber::DieserLauf();
    }();
    EXPECT_EQ(ich.benutzer, plat::UserName());
    EXPECT_EQ(ich.rechner, plat::HostName());
    EXPECT_EQ(ich.prozess, std::to_string(plat::ProcessId()));
    EXPECT_EQ(ich.seit, "31.01.2012 14:05:09");
    EXPECT_EQ(ich.Eintrag(), "user=" + ich.benutzer + ";host=" + ich.rechner + ";pid=" + ich.prozess +
                                 ";since=31.01.2012 14:05:09\n");
    const std::optional<Sperrinhaber> gelesen = Sperrinhaber::Lesen(ich.Eintrag());
    ASSERT_TRUE(gelesen);
    EXPECT_EQ(gelesen->Anzeige(), ich.benutzer + "@" + ich.rechner + ", PID " + ich.prozess + ", 31.01.2012 14:05:09");
}

// Whoever may write in the master-data folder may write into the lock file,
// and a waiting run may read it half written: a line is taken only when it
// is whole and holds the four fields; what is shown of it is one line of
// bounded length.
TEST(Sperrinhaber, OnlyAWholeLineOfTheFourFieldsIsTaken) {
    const std::string gut = "user=anna;host=pc7;pid=4711;since=31.01.2012 14:05:09\n";
    const struct {
        std::string text;
        std::optional<std::string> anzeige;
    } faelle[] = {
        {gut, "anna@pc7, PID 4711, 31.01.2012 14:05:09"},
        {gut + "user=rest eines frueheren", "anna@pc7, PID 4711, 31.01.2012 14:05:09"},
        {gut.substr(0, 30), std::nullopt},   // read while its holder wrote it
        {"", std::nullopt},
        {"von einem frueheren Lauf", std::nullopt},
        {"user=anna;host=pc7;pid=47x1;since=heute\n", std::nullopt},
        {"user=anna;host=pc7;since=heute;pid=4711\n", std::nullopt},
        {"user=anna;host=pc7;pid=4711\n", std::nullopt},
        {"user=anna;host=pc7;pid=4711;since=heute;mehr=x\n", std::nullopt},
        {"user=an\x1B[2Jna;host=pc\r7;pid=1;since=\n", std::string("an [2Jna@pc 7, PID 1, ")},
        {"user=" + std::string(200, 'x') + ";host=h;pid=1;since=s\n", std::string(64, 'x') + "@h, PID 1, s"},
        {"user=" + std::string(70, 'x') + "\xC3\xA4;host=h;pid=1;since=s\n", std::string(64, 'x') + "@h, PID 1, s"},
        {"user=" + std::string(63, 'x') + "\xC3\xA4\xC3\xA4;host=h;pid=1;since=s\n",
         std::string(63, 'x') + "\xC3\xA4@h, PID 1, s"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.text);
        const std::optional<Sperrinhaber> h = Sperrinhaber::Lesen(f.text);
        ASSERT_EQ(h.has_value(), f.anzeige.has_value());
        if (h) {
            EXPECT_EQ(h->Anzeige(), *f.anzeige);
        }
    }
    // A value of this run that would end a field or the line is written harmless.
    const Sperrinhaber krumm{"a;b=c", "h\nx", "12", "heute"};
    EXPECT_EQ(krumm.Eintrag(), "user=a?b?c;host=h?x;pid=12;since=heute\n");
    ASSERT_TRUE(Sperrinhaber::Lesen(krumm.Eintrag()));
}

// The holder writes itself into the lock file it holds, in place of what was
// there; one who waits reads it from there.
TEST(Sperrdatei, TheHolderWritesItselfAndAWaitingRunReadsIt) {
    testutil::TempFolder tmp;
    const Uhr uhr;
    const std::string pfad = tmp / "Lodrin4.lck";
    testutil::WriteBytes(pfad, "von einem frueheren Lauf, der laenger schrieb als dieser hier es tut\n");
    auto halter = lodrin4::SperreOeffnen(pfad);
    ASSERT_TRUE(halter && halter->TryLock());
    auto wartend = lodrin4::SperreOeffnen(pfad);
    EXPECT_EQ(lodrin4::InhaberZusatz(*wartend), "");
    lodrin4::InhaberEintragen(*halter);
    const Sperrinhaber ich = Sperrinhaber::DieserLauf();
    EXPECT_EQ(testutil::ReadBytes(pfad), ich.Eintrag());
    EXPECT_EQ(lodrin4::InhaberZusatz(*wartend), "\r\n" + ich.Anzeige());
    EXPECT_FALSE(wartend->TryLock());
}

// A lock file that cannot be used is named, with what is wrong with it; a
// missing master-data folder is no lock file at all.
TEST(Sperrdatei, AnUnusableLockFileIsNamedWithTheReason) {
    testutil::TempFolder tmp;
    testutil::WriteBytes(tmp / "draussen.txt", "fremd");
    fs::create_symlink(tmp / "draussen.txt", tmp / "link.lck");
    fs::create_directory(tmp / "ordner.lck");
    ASSERT_EQ(::mkfifo((tmp / "rohr.lck").c_str(), 0600), 0);
    const struct {
        const char* name;
        const char* grund;
    } faelle[] = {
        {"link.lck", "a symbolic link stands under its name"},
        {"ordner.lck", "a folder stands under its name"},
        {"rohr.lck", "a pipe, a device or a socket stands under its name"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        try {
            lodrin4::SperreOeffnen(tmp.path() + "\\" + f.name);
            ADD_FAILURE() << "opened";
        } catch (const plat::ReasonedError& e) {
            EXPECT_EQ(e.number, plat::errPathFileAccess);
            EXPECT_EQ(e.reason, "lock file " + (tmp / f.name) + ": " + f.grund);
        }
    }
    EXPECT_EQ(lodrin4::SperreOeffnen(tmp / "fehlt/Lodrin4.lck"), nullptr);
    // One this user may not write (root may write any).
    if (::geteuid() != 0) {
        testutil::WriteBytes(tmp / "fremd.lck", "");
        ASSERT_EQ(::chmod((tmp / "fremd.lck").c_str(), 0444), 0);
        try {
            lodrin4::SperreOeffnen(tmp / "fremd.lck");
            ADD_FAILURE() << "opened";
        } catch (const plat::ReasonedError& e) {
            EXPECT_EQ(e.number, plat::errPermission);
            EXPECT_EQ(e.reason, "lock file " + (tmp / "fremd.lck") + ": this user may not write it");
        }
    }
    EXPECT_EQ(testutil::ReadBytes(tmp / "draussen.txt"), "fremd");
}

}  // namespace
