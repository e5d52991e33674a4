// The conversion component as its callers reach it: created by its ProgID
// through the automation layer, given the program directory, started, and
// asked to convert a path; the answer -1 or 0, the reason of a 0 on the error
// trace, and the workgroup password of the deployment settings on the new
// database; libmdb's warnings on a file it converts go to the trace's file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "components/dbconv/CAppDbConv.h"
#include "jet_patch.h"
#include "platform/codepage.h"
#include "platform/db/dao.h"
#include "platform/settings.h"
#include "support/error_of.h"
#include "support/jet_fixtures.h"
#include "support/test_files.h"
#include "trace/failsafe.h"
#include "trace/trace.h"
#include "support/scripted_report_window.h"

using automation::Args;
using automation::Variant;

namespace {

class Komponente : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = testutil::ResetDefaultForTests();
        db::Engine().Reset();
        testutil::WriteBytes(dir_ / "lodrin4.deploy", "[Deployment]\r\nWorkgroupPassword=Ab3_x\r\n");
        ::chmod((dir_ / "lodrin4.deploy").c_str(), 0600);
        plat::SetDeploymentFolder(dir_.path());
        dbconv::RegisterDbConvComponent();
    }
    void TearDown() override {
        plat::SetDeploymentFolder("");
        automation::UnregisterComponent(dbconv::CAppDbConv::kProgId);
        testutil::ResetDefaultForTests();
    }
    // The calls DbOeffnen makes: the answer of Datenbankwandeln (and where
    // the original was kept, in `original`).
    Variant Wandle(const std::string& pfad, std::string* original = nullptr) {
        automation::ObjectRef k = automation::CreateObject("kv4_1dbc.cappdbconv");
        k->PutProperty("ProgrammVerzeichnis", Variant(dir_.path()));
        EXPECT_EQ(k->GetProperty("ProgrammVerzeichnis"), Variant(dir_.path()));
        EXPECT_EQ(k->Call("Starten"), Variant(true));
        EXPECT_EQ(k->GetProperty("Original"), Variant(""));
        Args a{Variant(pfad), Variant(true)};
        const Variant antwort = k->CallRef("Datenbankwandeln", a);
        if (original) *original = k->GetProperty("Original").AsString();
        return antwort;
    }
    testutil::TempFolder dir_;
    std::shared_ptr<testutil::ScriptedReportWindow> window_;
};

TEST_F(Komponente, ConvertsAndAnswersMinusOne) {
    const std::string pfad = jetfix::CopyInto("ASampleDatabase.accdb", dir_.path(), "liste.mdb");
    ASSERT_FALSE(pfad.empty());
    trace::Recorder rec;
    std::string original;
    EXPECT_EQ(Wandle(pfad, &original), Variant(int16_t(-1)));
    EXPECT_EQ(original, pfad + ".jet");
    EXPECT_EQ(rec.Lines(), (std::vector<std::string>{"PUSH 1 CAppDbConv : Function Datenbankwandeln",
                                                      "POP 1 CAppDbConv : Function Datenbankwandeln"}));
    EXPECT_TRUE(window_->shown.empty());
    // The workgroup password of the deployment settings is the database's password.
    db::Database d = db::Engine().OpenDatabase(pfad, false, true, ";pwd=Ab3_x");
    EXPECT_EQ(d.OpenRecordset("SELECT COUNT(*) AS n FROM [Asset Items]", db::dbOpenSnapshot).Fields("n").Value(),
              Variant(int32_t(65)));
    EXPECT_EQ(testutil::ErrorOf([&] { db::Engine().OpenDatabase(pfad, false, true, ";pwd=ab3_x"); }), 3031);
}

TEST_F(Komponente, AnswersZeroAndTracesTheReason) {
    testutil::WriteBytes(dir_ / "text.mdb", "no database at all");
    const std::string jet = testutil::ReadBytes(jetfix::Path("DateTestDatabase.mdb"));
    ASSERT_FALSE(jet.empty());
    testutil::WriteBytes(dir_ / "kurz.mdb", jet.substr(0, 10000));
    struct Fall {
        std::string datei;
        int32_t nummer;
    } const faelle[] = {{"text.mdb", 3343}, {"kurz.mdb", 3343}, {"fehlt.mdb", 3024}};
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.datei);
        window_->shown.clear();
        trace::Recorder rec;
        std::string original = "?";
        EXPECT_EQ(Wandle(dir_ / f.datei, &original), Variant(int16_t(0)));
        EXPECT_EQ(original, "");
        ASSERT_EQ(window_->shown.size(), 1u);
        EXPECT_EQ(window_->shown[0].number[0], f.nummer);
        EXPECT_EQ(window_->shown[0].line[0], 30);
        EXPECT_EQ(rec.Lines().at(1), "ERROR " + std::to_string(f.nummer) +
                                         " CAppDbConv : Function Datenbankwandeln : Line 30");
    }
    EXPECT_EQ(testutil::Listing(dir_.path()), (std::vector<std::string>{"kurz.mdb", "lodrin4.deploy", "text.mdb"}));
}

TEST_F(Komponente, ADatabaseOfOursIsNoJetFile) {
    const std::string pfad = jetfix::CopyInto("DateTestDatabase.mdb", dir_.path());
    ASSERT_EQ(Wandle(pfad), Variant(int16_t(-1)));
    const std::string unser = testutil::ReadBytes(pfad);
    EXPECT_EQ(Wandle(pfad), Variant(int16_t(0)));
    ASSERT_EQ(window_->shown.size(), 1u);
    EXPECT_EQ(window_->shown[0].number[0], 3343);
    EXPECT_EQ(testutil::ReadBytes(pfad), unser);
}

// A trace switched on to write its file, in a program folder of the test's.
class KomponenteMitTracedatei : public Komponente {
protected:
    void SetUp() override {
        Komponente::SetUp();
        testutil::WriteBytes(programm_ / "FSCLIENT.INI", "[log file]\r\nWrite To Disk=1\r\nCapture To Disk=1\r\n");
        trace::Services s;
        plat::ProgramInfo p;
        p.folder = programm_.path();
        p.name = "Lodrin4";
        s.program = p;
        s.window = window_;
        trace::ResetDefault(s);
    }
    std::string Tracedatei() { return plat::Cp1252ToUtf8(testutil::ReadBytes(programm_ / "error.log")); }
    testutil::TempFolder programm_;
};

// A file libmdb warns about (its page map names a page of another kind) is
// converted; the warning is written to the trace's file, not shown.
TEST_F(KomponenteMitTracedatei, LibmdbsWarningsGoToTheTrace) {
    const std::string pfad = jetfix::CopyInto("ASampleDatabase.accdb", dir_.path(), "liste.mdb");
    ASSERT_FALSE(pfad.empty());
    const size_t karte = jetpatch::PartsOf(pfad, "Asset Items").pageMap;
    jetpatch::WriteBytesAt(pfad, karte + 5, std::string(1, static_cast<char>(jetpatch::Byte(pfad, karte + 5) | 0x04)));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Wandle(pfad), Variant(int16_t(-1)));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(window_->shown.empty());
    const std::string log = Tracedatei();
    EXPECT_NE(log.find("[Lodrin4] Kv4_1dbc.CAppDbConv: warning: page 2 from map doesn't match"), std::string::npos)
        << log;
}

// The reason of a refusal stands in the error report after the number's
// standard text: in the window, the error line of the trace and the report
// written to the trace's file.
TEST_F(KomponenteMitTracedatei, TheReasonOfARefusalStandsInTheErrorReport) {
    const std::string ganz = testutil::ReadBytes(jetfix::Path("nwind.mdb"));
    ASSERT_FALSE(ganz.empty());
    testutil::WriteBytes(dir_ / "kurz.mdb", ganz.substr(0, 590 * 2048));
    EXPECT_EQ(Wandle(dir_ / "kurz.mdb"), Variant(int16_t(0)));
    ASSERT_EQ(window_->shown.size(), 1u);
    EXPECT_EQ(window_->shown[0].number[0], 3343);
    const std::string text = "Application-defined or object-defined error : the file is cut short: pages of table "
                             "'MSysObjects' lie beyond its end";
    EXPECT_EQ(window_->shown[0].text[0], text);
    const std::string log = Tracedatei();
    EXPECT_NE(log.find("ERROR 3343 at CAppDbConv : Function Datenbankwandeln : Line 30 : " + text + "\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("              Description   " + text + "\r\n"), std::string::npos) << log;
}

}  // namespace
