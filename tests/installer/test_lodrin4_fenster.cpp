// The real program Lodrin4 with windows, under a virtual X server: the test
// program runs itself again under xvfb-run for the case inside. A run-time
// error that ends the chapter installation leaves its info window open; the
// program ends only when the user has closed it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/progenv.h"
#include "support/child_process.h"
#include "support/lodrin_installation.h"
#include "support/test_files.h"
#include "support/x_windows.h"


namespace {

namespace fs = std::filesystem;
using Uhr = std::chrono::steady_clock;

const char* const kInnen = "LODRIN_FENSTER_LAUF";

std::string Selbst() { return fs::read_symlink("/proc/self/exe").string(); }

// The exit status once the process has ended within the time; -1 when it
// still runs, -2 when a signal ended it.
int Ende(pid_t pid, std::chrono::milliseconds zeit) {
    const auto bis = Uhr::now() + zeit;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        if (Uhr::now() >= bis) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Lodrin4 on an installation whose chapter lacks its Info table: reading it
// is a run-time error of the chapter installation while its info window is
// shown, so the window stays open when Main has returned. The error report is
// silent, so no report window waits for an answer.
//
// Or, with a chapter that installs, a run that stops at its closing message
// ("Die Kataloge wurden installiert."), a box that waits for its OK while the
// run still has its reorganisation flag to set.
class LaufMitOffenemFenster {
public:
    enum Fall { FensterBleibt, Schlussmeldung };
    // Starts the program on the display (the inherited DISPLAY when empty).
    explicit LaufMitOffenemFenster(const std::string& anzeige = "", Fall fall = FensterBleibt) : fall_(fall) {
        delivery::Builder d(2012);
        if (fall == FensterBleibt) {
            d.Pictures(0, 0).Chapter("N", 1, 2011).WithoutInfo();
        } else {
            d.Pictures(0, 0).Chapter("N", 1, 2011);
        }
        inst_.WithCatalogueDelivery(d).Reorg({false});
        inst_.Write();
        const std::string bin = inst_.Root() + "/bin";
        ausgaben_ = inst_.Root() + "/ausgaben";
        fs::create_directories(bin);
        fs::create_directories(ausgaben_);
        fs::copy_file(fs::path(Selbst()).parent_path() / "Lodrin4", bin + "/Lodrin4");
        inst_.WriteDeployment(bin);
        testutil::WriteBytes(bin + "/FSCLIENT.INI", "[preferences]\r\nSilent Run=1\r\n");
        testutil::Child lodrin4;
        lodrin4.argv = {bin + "/Lodrin4", inst_.CommandLine(2012, 1)};
        lodrin4.outputDir = ausgaben_;
        lodrin4.unset = {};  // the display of this run
        if (!anzeige.empty()) {
            lodrin4.unset = {"WAYLAND_DISPLAY"};
            lodrin4.env = {"DISPLAY=" + anzeige, "QT_QPA_PLATFORM=xcb"};
        }
        pid_ = testutil::StartChild(lodrin4);
    }
    ~LaufMitOffenemFenster() {   // never left behind
        if (pid_ > 0 && Ende(pid_, std::chrono::milliseconds(0)) == -1) {
            ::kill(pid_, SIGKILL);
            Ende(pid_, std::chrono::seconds(5));
        }
    }
    // Waits for the end of the installer's steps (the flag is set last) with
    // the window shown; false when the program ended first (status() tells
    // how) or never got there.
    bool Bereit(testutil::XWindows& x) {
        for (const auto bis = Uhr::now() + std::chrono::seconds(60); pid_ > 0 && Uhr::now() < bis;) {
            status_ = Ende(pid_, std::chrono::milliseconds(100));
            if (status_ != -1) {
                pid_ = -1;
                return false;
            }
            if (x.Shown("Lodrin4").empty()) continue;
            if (fall_ == Schlussmeldung) {
                // The last year database is in; the box follows the info window.
                if (std::filesystem::exists(inst_.CataloguePath("ka_12/Vizer12.mdb"))) return true;
                continue;
            }
            if (Reorganisiert()) return true;
        }
        return false;
    }
    // The exit status once the program has ended within the time; -1 when it still runs.
    int Warte(std::chrono::milliseconds zeit) {
        if (pid_ <= 0) return status_;
        status_ = Ende(pid_, zeit);
        if (status_ != -1) pid_ = -1;
        return status_;
    }
    int Status() const { return status_; }
    // Whether the run has set its reorganisation flag (its last step).
    bool Reorganisiert() {
        const auto zeilen = inst_.Rows(inst_.MasterPath("Kapliste.mdb"), "SELECT fldReorg FROM tblReorg");
        return zeilen.size() == 1 && zeilen[0].at("fldReorg").AsLong() == -1;
    }
    std::string Fehler() const { return testutil::ReadBytes(ausgaben_ + "/stderr"); }

private:
    Fall fall_;
    lodrinfix::Installation inst_;
    std::string ausgaben_;
    pid_t pid_ = -1;
    int status_ = -1;
};

TEST(Lodrin4Fenster, AnInfoWindowLeftOpenByARunTimeErrorKeepsTheProgramUntilClosed) {
    if (std::getenv(kInnen)) GTEST_SKIP() << "inside the run under xvfb-run";
    if (!testutil::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    const int status = plat::StartProcess({"xvfb-run", "-a", "-s", "-screen 0 1024x768x24", "env",
                                           "QT_QPA_PLATFORM=xcb", std::string(kInnen) + "=1", Selbst(),
                                           "--gtest_filter=Lodrin4FensterLauf.*"},
                                          true);
    EXPECT_EQ(status, 0) << "the run under xvfb-run failed";
}

// Runs only under xvfb-run, started by the test above.
TEST(Lodrin4FensterLauf, TheProgramEndsWhenTheInfoWindowIsClosed) {
    if (!std::getenv(kInnen)) GTEST_SKIP() << "runs only under xvfb-run, started by Lodrin4Fenster";
    testutil::XWindows x;
    ASSERT_TRUE(x.Connected()) << "no X server at DISPLAY";
    LaufMitOffenemFenster lauf;
    ASSERT_TRUE(lauf.Bereit(x)) << "the run ended (status " << lauf.Status()
                                << ") or never showed its info window:\n"
                                << lauf.Fehler();
    // Main has returned; the program keeps running for its open window.
    EXPECT_EQ(lauf.Warte(std::chrono::milliseconds(1500)), -1) << "the program ended with its info window open";
    const std::vector<uint32_t> fenster = x.Shown("Lodrin4");
    EXPECT_EQ(fenster.size(), 1u);
    for (uint32_t f : fenster) x.Close(f);
    // The run-time error decides the exit status.
    const int status = lauf.Warte(std::chrono::seconds(20));
    ASSERT_NE(status, -1) << "the program did not end when its window was closed";
    EXPECT_EQ(status, 2) << lauf.Fehler();
}

// A virtual X server of the test's own, on a display it chooses; ended when
// the object goes (or before, by Beenden).
class EigenerXServer {
public:
    EigenerXServer() {
        int rohr[2];
        if (::pipe(rohr) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(rohr[0]);
            if (::dup2(rohr[1], 3) < 0) ::_exit(127);
            const int leer = ::open("/dev/null", O_WRONLY);
            if (leer >= 0) {
                ::dup2(leer, 1);
                ::dup2(leer, 2);
            }
            ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(rohr[1]);
        std::string nummer;
        char c;
        while (::read(rohr[0], &c, 1) == 1 && c != '\n') nummer += c;
        ::close(rohr[0]);
        if (!nummer.empty()) anzeige_ = ":" + nummer;
    }
    ~EigenerXServer() { Beenden(); }
    EigenerXServer(const EigenerXServer&) = delete;
    EigenerXServer& operator=(const EigenerXServer&) = delete;
    // ":<n>", or empty when the server did not start.
    const std::string& Anzeige() const { return anzeige_; }
    void Beenden() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        if (Ende(pid_, std::chrono::seconds(10)) == -1) {
            ::kill(pid_, SIGKILL);
            Ende(pid_, std::chrono::seconds(5));
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string anzeige_;
};

// Runs the case on a display of its own and ends the display (its X server)
// once the run is where the case wants it: Qt's X11 platform then ends the
// program, which must still end with the status of its run (2), never with 1,
// which says that its start was refused. reorganisiert: whether the run had
// set its reorganisation flag, its last step, by then.
void AnzeigeGehtWeg(LaufMitOffenemFenster::Fall fall, bool reorganisiert) {
    if (std::getenv(kInnen)) GTEST_SKIP() << "inside the run under xvfb-run";
    if (!testutil::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    EigenerXServer server;
    ASSERT_FALSE(server.Anzeige().empty()) << "Xvfb did not start";
    testutil::XWindows x(server.Anzeige().c_str());
    ASSERT_TRUE(x.Connected()) << "no X server at " << server.Anzeige();

    LaufMitOffenemFenster lauf(server.Anzeige(), fall);
    ASSERT_TRUE(lauf.Bereit(x)) << "the run ended (status " << lauf.Status() << ") or never showed its window:\n"
                                << lauf.Fehler();
    server.Beenden();
    const int status = lauf.Warte(std::chrono::seconds(20));
    ASSERT_NE(status, -1) << "the program did not end when its display went away";
    EXPECT_EQ(status, 2) << lauf.Fehler();
    EXPECT_EQ(lauf.Reorganisiert(), reorganisiert);
}

// Main has returned and the program waits for the info window that a
// run-time error left open; the display goes.
TEST(Lodrin4Fenster, WhenTheDisplayGoesAwayTheProgramEndsWithTheStatusOfItsRun) {
    AnzeigeGehtWeg(LaufMitOffenemFenster::FensterBleibt, true);
}

// The display goes while the run is still under way (its closing message
// waits for an OK; the reorganisation flag is still to be set): the lists are
// renewed and chapters installed, so the status is that of a run cut off.
TEST(Lodrin4Fenster, WhenTheDisplayGoesAwayDuringTheRunTheProgramEndsWithTwo) {
    AnzeigeGehtWeg(LaufMitOffenemFenster::Schlussmeldung, false);
}

}  // namespace
