// A password held in the settings (the DOLMET connection string) and in the
// connection strings never reaches a trace file, the error report, the error
// report window or the program's output, also when an error is reported while
// it is held.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_korini_env.h"

using namespace lodrin4;

using automation::Args;
using automation::Dispatchable;
using automation::MemberKind;
using automation::Variant;
using automation::VarType;
using suite_test::SuiteEnv;
using suite_test::WriteIni;

namespace {

// Put together at run time, so that not even this file's own text could match a
// search of the test output for it by accident of a printed source line.
const std::string& Secret() {
    static const std::string s = std::string("Zq7!Gh") + "x#Kennw9";
    return s;
}

class SecretConnStr : public Dispatchable {
public:
    SecretConnStr() {
        info_.name = "CConnStr";
        info_.defaultInterface = {"_CConnStr", CKorIni::kConnStrIid, automation::kDualInterfaceFlags};
        info_.members.push_back({"Lesen", 1, MemberKind::Method, VarType::String, {{"a"}, {"b"}}, "",
                                 [](Dispatchable&, Args& a) {
                                     return Variant("Server=s;User Id=" + a[0].AsString() + ";Password=" + Secret());
                                 }});
        info_.members.push_back({"Setzen", 2, MemberKind::Method, VarType::Void, {{"a"}, {"b"}}, "",
                                 [](Dispatchable&, Args&) { return Variant(); }});
        info_.defined = true;
    }
    const automation::ClassInfo& Class() const override { return info_; }

private:
    automation::ClassInfo info_;
};

bool Contains(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

}  // namespace

TEST(ConnStrSecret, PasswordAppearsInNoTraceFileReportOrOutput) {
    SuiteEnv env;
    // Tracing on: circular log, capture file and error report file beside the program.
    WriteIni(env.ProgramFolder() + "/FSCLIENT.INI",
             {"[Log File]", "CircularLog=1", "Write To Disk=1", "Capture To Disk=1", "Log File=error.log",
              "[CircularLog]", "FileName=circ0001.log", "RecordSize=512", "MaxRecords=400"});
    const std::string prog = env.Dir() + "/prog";
    WriteIni(prog + "/korvo.ini",
             {"[Dateien]", "ProjektPfad=P", "VeravuvPfad=V", "StammPfad=S", "LogoPfad=L", "BitmapPfad=B",
              "RapportPfad=R", "SIAPfad=I", "DiversPfad=D",
              "[Schnittstelle DOLMET]", "DolmetConnectionString=DSN=Dolmet;Password=" + Secret()});
    WriteIni(env.Dir() + "/kaputt/korvo.ini", {"[Spread]", "PosVRows=40000"});
    automation::RegisterComponent(CKorIni::kConnStrClsid, [] { return std::make_shared<SecretConnStr>(); });

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        auto k = automation::CreateObject("Lodrin4.CKorIni");
        k->PutProperty("KoGlbProgrammVerzeichnis", Variant(prog));
        // Every member read through the automation layer, as a client does.
        for (const auto& m : k->Class().members)
            if (m.kind == MemberKind::PropertyGet) (void)k->GetProperty(m.name);
        Args mobil{Variant(true)};
        (void)k->CallRef("GetConnectionStringMasterAdmin", mobil);
        Args normal{Variant(false)};
        (void)k->CallRef("GetConnectionStringMasterAdmin", normal);
        // An error reported while the secrets are held: the report is written.
        auto other = CKorIni::New();
        other->KoGlbProgrammVerzeichnis(env.Dir() + "/kaputt");
        // The secrets were really there to leak.
        EXPECT_TRUE(Contains(k->GetProperty("gDolmetConnStr").AsString(), Secret()));
        EXPECT_TRUE(Contains(k->GetProperty("gConnectionStringMaster").AsString(), "Pwd=" + Secret()));
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(Contains(out, Secret())) << "standard output holds the password";
    EXPECT_FALSE(Contains(err, Secret())) << "standard error holds the password";
    ASSERT_EQ(env.Errors().size(), 1u);
    ASSERT_EQ(env.Window().shown.size(), 1u);
    const trace::ErrorRecord& r = env.Window().shown[0];
    for (const auto& t : r.text) EXPECT_FALSE(Contains(t, Secret())) << "error text";
    for (const auto& t : r.stack) EXPECT_FALSE(Contains(t, Secret())) << "call stack";
    for (const auto& l : env.Rec().Lines()) EXPECT_FALSE(Contains(l, Secret())) << "trace record";

    // Every file the run wrote, the trace files and the report among them.
    int traceFiles = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(env.Dir())) {
        if (!e.is_regular_file()) continue;
        const std::string p = e.path().string();
        if (p == prog + "/korvo.ini") continue;   // where the test put it
        const std::string name = e.path().filename().string();
        if (name == "error.log" || name == "circ0001.log") ++traceFiles;
        EXPECT_FALSE(Contains(platform_test::ReadBytes(p), Secret())) << "file " << name << " holds the password";
    }
    EXPECT_EQ(traceFiles, 2) << "the trace wrote no log or report to search";
}
