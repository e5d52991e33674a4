// A conversion cut off: the real program Kv4_1dbc, with a reader that stops
// in the middle of a file, interrupted (Ctrl+C) or told to end leaves nothing
// beside the file, and its reader is stopped; killed outright it leaves the
// new database under its temporary name, which the next Kv4_1dbc in that
// folder and Lodrin4's sweep remove, but only once no conversion writes it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "installer/temporaerdateien.h"
#include "platform/files.h"
#include "support/child_process.h"
#include "support/jet_fixtures.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

const std::string kPasswort = "Kv4pw";

std::string Bin() {
    const char* bin = std::getenv("LODRIN_TEST_BIN");
    return bin ? bin : fs::read_symlink("/proc/self/exe").parent_path().string();
}

// Whether the process runs (not ended, nor ended and not yet reaped).
bool Laeuft(pid_t pid) {
    const std::string stat = testutil::ReadBytes("/proc/" + std::to_string(pid) + "/stat");
    const size_t klammer = stat.rfind(')');
    return klammer != std::string::npos && klammer + 2 < stat.size() && stat[klammer + 2] != 'Z';
}

template <typename F>
bool Binnen(std::chrono::milliseconds frist, F&& bedingung) {
    const auto ende = std::chrono::steady_clock::now() + frist;
    while (!bedingung()) {
        if (std::chrono::steady_clock::now() > ende) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Whether the writer holds its lock on the file (by another process, as a
// sweep sees it). Only the bytes below SQLite's lock bytes count: the engine
// holds a lock of its own there while it makes the database, before the
// writer's lock is taken, and a sweep may take the file in that moment.
bool Gesperrt(const std::string& datei) {
    const int fd = ::open(datei.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0x40000000;
    const bool gesperrt = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return gesperrt;
}

// The temporary files of the file layer's form in a folder.
std::vector<std::string> Temporaere(const std::string& ordner) {
    std::vector<std::string> t;
    for (const std::string& n : testutil::Listing(ordner))
        if (plat::IsTempFileName(n)) t.push_back(n);
    return t;
}

class Abbruch : public ::testing::Test {
protected:
    void SetUp() override {
        // Kv4_1dbc as deployed, its reader one that stops in the middle of a
        // file; and one with the real reader.
        for (const auto& [ordner, leser] :
             {std::pair<std::string, std::string>{prog_.path(), "fake_jetreader"}, {echt_.path(), "lodrin4-jetreader"}}) {
            fs::copy_file(Bin() + "/Kv4_1dbc", ordner + "/Kv4_1dbc");
            fs::copy_file(Bin() + "/" + leser, ordner + "/lodrin4-jetreader");
            testutil::WriteBytes(ordner + "/lodrin4.deploy", "[Deployment]\nWorkgroupPassword=" + kPasswort + "\n");
            ::chmod((ordner + "/lodrin4.deploy").c_str(), 0600);
        }
        // A file that begins as a Jet file does; the last line tells the reader to stop.
        const std::string jet = testutil::ReadBytes(jetfix::Path("DateTestDatabase.mdb"));
        ASSERT_GT(jet.size(), 4096u);
        inhalt_ = jet.substr(0, 4096) + "\nstall " + (aus_ / "leser.pid") + "\n";
        testutil::WriteBytes(Daten(), inhalt_);
    }
    // A reader left waiting by a program that was killed outright.
    void TearDown() override { StoppeLeser(); }
    std::string Daten() { return daten_ / "liste.mdb"; }
    pid_t Leser() {
        const std::string pid = testutil::ReadBytes(aus_ / "leser.pid");
        return pid.empty() ? -1 : static_cast<pid_t>(std::stol(pid));
    }
    // Stops the reader, if it is still the one that wrote its number.
    void StoppeLeser() {
        const pid_t pid = Leser();
        std::error_code ec;
        if (pid > 0 && fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) ==
                           fs::path(prog_ / "lodrin4-jetreader"))
            ::kill(pid, SIGKILL);
    }

    // Kv4_1dbc started on the data folder (the signals of the test in their
    // default state, whatever the test run ignores); returns once it writes
    // its new database, locked (the temporary's name).
    pid_t StarteUndWarte(std::string& temporaer) {
        fs::remove(aus_ / "leser.pid");
        testutil::Child k;
        k.argv = {prog_ / "Kv4_1dbc", daten_.path()};
        k.outputDir = aus_.path();
        struct sigaction standard {}, alt[2] {};
        standard.sa_handler = SIG_DFL;
        ::sigaction(SIGINT, &standard, &alt[0]);
        ::sigaction(SIGTERM, &standard, &alt[1]);
        const pid_t pid = testutil::StartChild(k);
        ::sigaction(SIGINT, &alt[0], nullptr);
        ::sigaction(SIGTERM, &alt[1], nullptr);
        EXPECT_GT(pid, 0);
        EXPECT_TRUE(Binnen(std::chrono::seconds(20), [&] {
            const auto t = Temporaere(daten_.path());
            return t.size() == 1 && Leser() > 0 && Gesperrt(daten_ / t[0]);
        })) << testutil::ReadBytes(aus_ / "stderr");
        const auto t = Temporaere(daten_.path());
        temporaer = t.empty() ? "" : daten_ / t[0];
        return pid;
    }

    testutil::TempFolder prog_, echt_, daten_, aus_;
    std::string inhalt_;
};

TEST_F(Abbruch, InterruptedOrToldToEndTheProgramLeavesNothingBesideTheFile) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        std::string temporaer;
        const pid_t pid = StarteUndWarte(temporaer);
        ASSERT_FALSE(temporaer.empty());
        const pid_t leser = Leser();
        ASSERT_TRUE(Laeuft(leser));
        ASSERT_EQ(::kill(pid, signal), 0);
        // (A program that did not end is ended, and the test fails.)
        if (!Binnen(std::chrono::seconds(10), [&] { return !Laeuft(pid); })) ::kill(pid, SIGKILL);
        const testutil::ChildExit e = testutil::WaitForChild(pid, aus_.path());
        // It ends as the signal ends a program, so that a calling shell stops too.
        EXPECT_EQ(e.signal, signal) << e.err;
        EXPECT_EQ(testutil::Listing(daten_.path()), (std::vector<std::string>{"liste.mdb"}));
        EXPECT_EQ(testutil::ReadBytes(Daten()), inhalt_);
        EXPECT_TRUE(Binnen(std::chrono::seconds(5), [&] { return !Laeuft(leser); }));
    }
}

// Killed outright, a program leaves its new database; the next run in the
// folder takes it, once its writer is gone, and says so. A run going on
// beside keeps its file.
TEST_F(Abbruch, ALeftoverGoesWithTheNextRunInItsFolderOnceNoConversionWritesIt) {
    std::string temporaer;
    const pid_t pid = StarteUndWarte(temporaer);
    ASSERT_FALSE(temporaer.empty());

    testutil::Child k;
    k.argv = {echt_ / "Kv4_1dbc", Daten()};
    k.outputDir = echt_.path();
    testutil::ChildExit nebenan = testutil::RunChild(k);
    EXPECT_EQ(nebenan.out.find("removed leftover"), std::string::npos) << nebenan.out;
    EXPECT_TRUE(fs::exists(temporaer));

    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    testutil::WaitForChild(pid, aus_.path());
    StoppeLeser();
    ASSERT_TRUE(fs::exists(temporaer));

    const testutil::ChildExit danach = testutil::RunChild(k);
    EXPECT_EQ(danach.out.rfind("removed leftover: " + temporaer + "\n", 0), 0u) << danach.out;
    EXPECT_EQ(testutil::Listing(daten_.path()), (std::vector<std::string>{"liste.mdb"}));
}

// Lodrin4's sweep at its start takes a conversion's leftover and the log or
// journal the engine may have left beside it, but not the file of a
// conversion that runs.
TEST_F(Abbruch, LodrinsSweepTakesALeftoverButNotTheFileOfAConversionThatRuns) {
    std::string temporaer;
    const pid_t pid = StarteUndWarte(temporaer);
    ASSERT_FALSE(temporaer.empty());
    EXPECT_EQ(lodrin4::AlteTemporaerdateienEntfernen({{daten_.path(), false}}), 0);
    EXPECT_TRUE(fs::exists(temporaer));

    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    testutil::WaitForChild(pid, aus_.path());
    StoppeLeser();
    // A journal SQLite wrote beside it (its mark, then anything).
    testutil::WriteBytes(temporaer + "-journal", std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + "rest");
    EXPECT_EQ(lodrin4::AlteTemporaerdateienEntfernen({{daten_.path(), false}}), 1);
    EXPECT_EQ(testutil::Listing(daten_.path()), (std::vector<std::string>{"liste.mdb"}));
}


}  // namespace
