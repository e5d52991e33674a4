// The bounded reading of a Jet file, and dbconv/reader/ReaderMain.cpp, the
// reader program's own start: the reader program is found beside the
// programs, its stream is the source, its messages go where the caller says
// (the error trace), never to the terminal; every way a reader can fail (a
// crash, a limit on processor time, on waiting, on its output or its
// messages, a stream of no form, a status) is a refusal (3343) that says why,
// with no reader left running. The reader itself refuses a wrong command
// line, and under a small memory limit a file is refused, not the program.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

#include "components/dbconv/BoundedReader.h"
#include "components/dbconv/Wandlung.h"
#include "platform/db/dao.h"
#include "support/error_of.h"
#include "support/jet_fixtures.h"
#include "support/child_process.h"
#include "support/recording_files.h"
#include "support/test_files.h"
#include "support/watched_files.h"

namespace fs = std::filesystem;
using dbconv::ReaderLimits;
using dbconv::ReaderSetup;

namespace {

std::string Bin() {
    const char* bin = std::getenv("LODRIN_TEST_BIN");
    return bin ? bin : fs::read_symlink("/proc/self/exe").parent_path().string();
}

ReaderLimits Klein() {
    ReaderLimits l = dbconv::LimitsFor(0);
    l.cpuSeconds = 20;
    l.waitSeconds = 20;
    return l;
}

struct Ausgang {
    int32_t fehler = 0;
    std::string grund;
    std::vector<std::string> meldungen;
    std::vector<std::vector<db::Variant>> zeilen;
};

// Reads a file through a reader as the conversion does, to the end.
Ausgang Lies(const std::string& datei, const std::string& programm, const ReaderLimits& l) {
    Ausgang a;
    ReaderSetup s;
    s.program = programm;
    s.limits = l;
    s.messages = [&](const std::string& m) { a.meldungen.push_back(m); };
    try {
        std::unique_ptr<dbconv::JetQuelle> q = dbconv::OpenBounded(datei, s);
        for (size_t i = 0; i < q->Tabellen().size(); ++i)
            q->Zeilen(i, [&](const std::vector<db::Variant>& z) { a.zeilen.push_back(z); });
        q->Finish();
    } catch (const plat::RtError& e) {
        a.fehler = e.number;
        a.grund = e.description;
    }
    return a;
}

bool KeinKindMehr() {
    errno = 0;
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

class Leser : public ::testing::Test {
protected:
    std::string Datei(const std::string& art) {
        const std::string p = dir_ / (art + ".mdb");
        testutil::WriteBytes(p, art + "\n");
        return p;
    }
    testutil::TempFolder dir_;
};

TEST_F(Leser, ASoundStreamIsTheSourceAndTheReadersWarningsGoToTheCaller) {
    ::testing::internal::CaptureStderr();
    const Ausgang a = Lies(Datei("warning"), Bin() + "/fake_jetreader", Klein());
    const std::string terminal = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(a.fehler, 0) << a.grund;
    ASSERT_EQ(a.zeilen.size(), 2u);
    EXPECT_EQ(a.zeilen[0][1], db::Variant("eins"));
    EXPECT_TRUE(a.zeilen[1][1].IsNull());
    EXPECT_EQ(a.meldungen,
              (std::vector<std::string>{"Warning: mdb_col_to_string called on unsupported data type 0."}));
    EXPECT_EQ(terminal, "");
    EXPECT_TRUE(KeinKindMehr());
}

TEST_F(Leser, EachWayAReaderFailsIsARefusalThatSaysWhy) {
    struct Fall {
        const char* art;
        std::function<void(ReaderLimits&)> grenzen;
        int32_t nummer;
        const char* grund;
    } const faelle[] = {
        {"crash", nullptr, 3343, "the reader of the file crashed (SIGSEGV)"},
        {"status", nullptr, 3343, "the reader of the file ended with status 5"},
        {"loop", [](ReaderLimits& l) { l.cpuSeconds = 1; }, 3343,
         "the reader of the file was stopped by its limit of 1 s of processor time"},
        {"sleep", [](ReaderLimits& l) { l.waitSeconds = 1; }, 3343,
         "the reader of the file stood still for 1 s: it neither ran nor wrote"},
        {"flood", [](ReaderLimits& l) { l.output = 1 << 20; }, 3343,
         "the reader of the file wrote more than its limit of 1048576 bytes"},
        {"chatter", [](ReaderLimits& l) { l.messages = 1 << 16; }, 3343,
         "the reader of the file wrote more than its limit of 65536 bytes of messages (the first: \"Warning: "
         "mdb_col_to_string called on unsupported data type 0.\")"},
        {"garbage", nullptr, 3343, "the reader's answer is damaged"},
        {"trailing", nullptr, 3343, "the reader's answer is damaged (more after its end)"},
        {"error", nullptr, 3031, "the file is encrypted"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.art);
        ReaderLimits l = Klein();
        if (f.grenzen) f.grenzen(l);
        const Ausgang a = Lies(Datei(f.art), Bin() + "/fake_jetreader", l);
        EXPECT_EQ(a.fehler, f.nummer);
        EXPECT_EQ(a.grund.rfind(f.grund, 0), 0u) << a.grund;
        EXPECT_LE(a.meldungen.size(), 65u);
        EXPECT_TRUE(KeinKindMehr());
    }
}

// The backstop on waiting stops a reader that stands still, not one that is
// slow: one that works long without a word, or writes its stream in pieces
// with pauses, takes longer than the backstop in all and is read whole.
TEST_F(Leser, AReaderThatIsSlowButWorksIsNotStoppedByTheBackstop) {
    for (const char* art : {"slow", "busy"}) {
        SCOPED_TRACE(art);
        ReaderLimits l = Klein();
        l.waitSeconds = 1;
        const auto t0 = std::chrono::steady_clock::now();
        const Ausgang a = Lies(Datei(art), Bin() + "/fake_jetreader", l);
        EXPECT_GT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
        EXPECT_EQ(a.fehler, 0) << a.grund;
        EXPECT_EQ(a.zeilen.size(), 2u);
        EXPECT_TRUE(KeinKindMehr());
    }
}

// The conversion holds a row whole, bounded as the reader is: a row larger
// than its limit is refused before it is held.
TEST_F(Leser, ARowLargerThanItsLimitIsRefused) {
    const std::string pfad = dir_ / "gross.mdb";
    testutil::WriteBytes(pfad, "bigrow 20 1\n");
    ReaderLimits l = Klein();
    l.row = 8u << 20;
    const Ausgang a = Lies(pfad, Bin() + "/fake_jetreader", l);
    EXPECT_EQ(a.fehler, 3343);
    EXPECT_EQ(a.grund, "a row of table 't' is larger than the limit of 8388608 bytes");
    EXPECT_TRUE(a.zeilen.empty());
    EXPECT_TRUE(KeinKindMehr());
}

#if !defined(__SANITIZE_ADDRESS__)
// Memory that runs out while the reader writes a row is said as such, not
// taken for a damaged answer.
TEST_F(Leser, AReaderThatRunsOutOfMemoryInARowSaysSo) {
    ReaderLimits l = Klein();
    l.addressSpace = 128u << 20;
    l.row = l.output;
    const Ausgang a = Lies(Datei("hungry"), Bin() + "/fake_jetreader", l);
    EXPECT_EQ(a.fehler, 3343);
    EXPECT_EQ(a.grund, "the reader of the file ran out of memory");
    EXPECT_TRUE(KeinKindMehr());
}
#endif

// What a refusal quotes of the reader's messages (libmdb's words) is left
// out of the reason the error report shows.
TEST(ReaderRefusal, TheReasonWithoutTheReadersWords) {
    EXPECT_EQ(dbconv::ReasonWithoutReaderWords("the reader of the file crashed (SIGSEGV) (the first: \"Warning: x\")"),
              "the reader of the file crashed (SIGSEGV)");
    for (const char* grund : {"the reader of the file crashed (SIGSEGV)", "table 'a (the first: \"b': 1 of its 2 rows"})
        EXPECT_EQ(dbconv::ReasonWithoutReaderWords(grund), grund);
}

TEST_F(Leser, AReaderThatCannotBeStartedOrFoundIsNoCrash) {
    const std::string datei = Datei("good");
    const size_t offen = testutil::Listing("/proc/self/fd").size();
    const Ausgang a = Lies(datei, dir_ / "kein-leser", Klein());
    EXPECT_EQ(a.fehler, 3343);
    EXPECT_NE(a.grund.find("cannot be started"), std::string::npos) << a.grund;
    EXPECT_EQ(testutil::Listing("/proc/self/fd").size(), offen) << "a pipe for the reader is left open";
    // The real reader lies beside the test programs, as beside the programs.
    const std::optional<std::string> gefunden = dbconv::FindReader();
    ASSERT_TRUE(gefunden);
    EXPECT_EQ(fs::canonical(*gefunden), fs::canonical(Bin() + "/lodrin4-jetreader"));
}

// Where the reader lies and how large the file is (which sets its limits)
// are asked of the file layer.
TEST_F(Leser, TheReaderAndTheFileAreAskedOfTheFileLayer) {
    const std::string datei = Datei("good");
    testutil::RecordingFiles files;
    {
        testutil::ScopedFileLayer layer(files);
        const std::optional<std::string> gefunden = dbconv::FindReader();
        ASSERT_TRUE(gefunden);
        ReaderSetup s;
        s.program = Bin() + "/fake_jetreader";
        s.messages = [](const std::string&) {};
        EXPECT_EQ(dbconv::OpenBounded(datei, s)->Tabellen().size(), 1u);
    }
    const std::vector<std::string> gefragt = files.Of("Status");
    ASSERT_EQ(gefragt.size(), 2u);
    EXPECT_EQ(gefragt[0], "Status " + dbconv::ReaderFolders().at(0) + "/lodrin4-jetreader");
    EXPECT_EQ(gefragt[1], "Status " + datei);
    EXPECT_TRUE(KeinKindMehr());
}

TEST_F(Leser, TheReaderRefusesAWrongCommandLine) {
    for (const std::vector<std::string>& argumente :
         {std::vector<std::string>{}, {"x.mdb"}, {"--cpu", "10", "--", "x.mdb"}, {"--cpu", "zehn", "--memory", "9",
                                                                                   "--", "x.mdb"}}) {
        testutil::Child k;
        k.argv = {Bin() + "/lodrin4-jetreader"};
        k.argv.insert(k.argv.end(), argumente.begin(), argumente.end());
        k.outputDir = dir_.path();
        const testutil::ChildExit e = testutil::RunChild(k);
        EXPECT_EQ(e.status, 2);
        EXPECT_EQ(e.out, "");
        EXPECT_EQ(e.err.rfind("usage: lodrin4-jetreader", 0), 0u) << e.err;
    }
}

// A Jet file cut where libmdb loops without end, eating memory and writing
// warnings, is refused and the reader stopped; the original stays as it was.
TEST_F(Leser, AFileThatSendsLibmdbIntoAnEndlessLoopIsRefused) {
    const std::string ganz = testutil::ReadBytes(jetfix::Path("ASampleDatabase.accdb"));
    ASSERT_GT(ganz.size(), 107u * 4096);
    const std::string kurz = ganz.substr(0, 107 * 4096);
    const std::string pfad = dir_ / "kurz.accdb";
    testutil::WriteBytes(pfad, kurz);
    std::vector<std::string> meldungen;
    const dbconv::Ergebnis e = dbconv::WandleDatenbank(pfad, "Kv4pw", [&](const std::string& p) {
        ReaderSetup s;
        s.messages = [&](const std::string& m) { meldungen.push_back(m); };
        return dbconv::OpenBounded(p, s);
    });
    EXPECT_EQ(e.art, dbconv::Ergebnis::Art::Fehlgeschlagen);
    EXPECT_EQ(e.fehler.number, 3343);
    EXPECT_NE(e.fehler.description.find("the reader of the file"), std::string::npos) << e.fehler.description;
    EXPECT_LE(meldungen.size(), 65u);
    EXPECT_EQ(testutil::ReadBytes(pfad), kurz);
    EXPECT_EQ(testutil::Listing(dir_.path()), (std::vector<std::string>{"kurz.accdb"}));
    EXPECT_TRUE(KeinKindMehr());
}

#if !defined(__SANITIZE_ADDRESS__)
// (A sanitizer build cannot limit the address space: its shadow takes it.)
TEST_F(Leser, UnderASmallMemoryLimitTheFileIsRefusedNotTheProgram) {
    const std::string pfad = jetfix::CopyInto("nwind.mdb", dir_.path());
    ASSERT_FALSE(pfad.empty());
    ReaderLimits l = dbconv::LimitsFor(fs::file_size(pfad));
    l.addressSpace = 12u << 20;
    const Ausgang a = Lies(pfad, Bin() + "/lodrin4-jetreader", l);
    EXPECT_EQ(a.fehler, 3343);
    EXPECT_NE(a.grund.find("the reader of the file"), std::string::npos) << a.grund;
    EXPECT_TRUE(KeinKindMehr());
}
#endif

TEST(ReaderLimits, GrowWithTheFileFromAFloor) {
    const ReaderLimits klein = dbconv::LimitsFor(0), gross = dbconv::LimitsFor(100u << 20);
    EXPECT_GE(klein.cpuSeconds, 10u);
    EXPECT_GT(gross.cpuSeconds, klein.cpuSeconds);
    EXPECT_GT(gross.addressSpace, klein.addressSpace + (100u << 20));
    EXPECT_GT(gross.output, klein.output + (100u << 20));
    // A row: a quarter of what the reader may write, or hold for a large file.
    EXPECT_EQ(klein.row, klein.output / 4);
    EXPECT_EQ(gross.row, gross.addressSpace / 4);
    // The backstop does not grow with the file: processor time bounds the work.
    EXPECT_GE(klein.waitSeconds, 60u);
    EXPECT_EQ(gross.waitSeconds, klein.waitSeconds);
}

}  // namespace
