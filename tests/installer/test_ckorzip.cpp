// CKorZip over a scripted component: its properties, what it hands to the
// component, the result from the component's Error reports, the list, the
// FileStatus event with its stop request, a component that cannot be created,
// the error trace, and the class as automation clients see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>

#include "lodrin4/CKorZip.h"
#include "trace/failsafe.h"
#include "trace/trace.h"
#include "support/test_files.h"
#include "zip_fake.h"
#include "support/scripted_report_window.h"

using namespace lodrin4;
using automation::Args;
using automation::EventInfo;
using automation::Variant;
using ziptest::Error;
using ziptest::Info;
using ziptest::Started;
using ziptest::Status;

namespace {

// Each test gets a fresh fixture: the scripted report window that ResetDefaultForTests returns, a
// new fake component state, a factory override aimed at that state, and a trace recorder. Because
// of this, counts such as created, destroyed, calls and the trace lines only ever show what that
// one test did.
class KorZipTest : public ::testing::Test {
protected:
    void SetUp() override { window = testutil::ResetDefaultForTests(); }
    // The trace's error lines ("ERROR <number> CKorZip : <label> : Line <n>").
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        // rfind with position 0 is a prefix test, so only lines that start with ERROR are kept;
        // the PUSH and POP lines of the trace are dropped here.
        for (const auto& l : rec.Lines())
            if (l.rfind("ERROR", 0) == 0) out.push_back(l);
        return out;
    }
    std::shared_ptr<testutil::ScriptedReportWindow> window;
    // zip is declared before useFake, so it already exists when FakeFactory(zip) runs. Every
    // CKorZip built during the test then shares this state, and the test can script runs and read
    // back calls through it.
    std::shared_ptr<ziptest::FakeZipState> zip = std::make_shared<ziptest::FakeZipState>();
    components::ScopedZipComponentFactory useFake{ziptest::FakeFactory(zip)};
    trace::Recorder rec;
};

using Strings = std::vector<std::string>;

}  // namespace

// The defaults are a level of 9, a separator of "|", overwrite off and empty strings. Index 0 and
// index 1 of an empty list give "" and trace no error. Building the object creates the component
// once but sets nothing on it.
TEST_F(KorZipTest, NewObjectHasItsDefaults) {
    CKorZip k;
    EXPECT_EQ(zip->created, 1);
    EXPECT_EQ(k.ZipDateiName(), "");
    EXPECT_EQ(k.DateiNamenAuswahl(), "");
    EXPECT_EQ(k.QuellPfad(), "");
    EXPECT_EQ(k.ZielPfad(), "");
    EXPECT_EQ(k.KomprimierungsGrad(), 9);
    EXPECT_EQ(k.DateiTrennZeichen(), "|");
    EXPECT_FALSE(k.DateienUeberschreiben());
    EXPECT_EQ(k.AnzahDateienInZipDatei(), 0);
    EXPECT_EQ(k.GetDateiInZipDatei(0), "");
    EXPECT_EQ(k.GetDateiInZipDatei(1), "");
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(zip->calls.empty());
}

// A backslash is added only when the value does not already end in one. "/data/ka_12/" therefore
// still gains one, "" stays empty, and "a\\\\" (a followed by two backslashes) is kept as it is.
// Both folder properties follow the same rule.
TEST_F(KorZipTest, FolderPropertiesEndInOneBackslash) {
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\Bilder", "C:\\Bilder\\"}, {"C:\\Bilder\\", "C:\\Bilder\\"}, {"", ""},
        {"/data/ka_12/", "/data/ka_12/\\"}, {"\\", "\\"}, {"a\\\\", "a\\\\"}};
    CKorZip k;
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        k.ZielPfad(in);
        EXPECT_EQ(k.ZielPfad(), out);
        k.QuellPfad(in);
        EXPECT_EQ(k.QuellPfad(), out);
    }
}

// The component receives ZipFileName, Mask, Destination and Overwrite, in that order, and then
// Extract. QuellPfad and KomprimierungsGrad never reach it during an unpack, yet the getter still
// returns the last value set (0).
TEST_F(KorZipTest, UnpackHandsArchiveMaskDestinationAndOverwriteInOrder) {
    CKorZip k;
    k.ZipDateiName("/data/ZOVOBld.zip");
    k.ZielPfad("/data/out");
    k.QuellPfad("/src");
    k.KomprimierungsGrad(100);
    EXPECT_TRUE(k.ZIPDateiEntpacken());   // the mask never set goes as ""
    k.DateiNamenAuswahl("*.BMP");
    k.DateienUeberschreiben(true);
    k.KomprimierungsGrad(0);
    EXPECT_TRUE(k.ZIPDateiEntpacken());
    EXPECT_EQ(zip->calls, (Strings{"ZipFileName=/data/ZOVOBld.zip", "Mask=", "Destination=/data/out\\",
                                   "Overwrite=False", "Extract", "ZipFileName=/data/ZOVOBld.zip", "Mask=*.BMP",
                                   "Destination=/data/out\\", "Overwrite=True", "Extract"}));
    EXPECT_EQ(k.KomprimierungsGrad(), 0);
}

// A listing always sends Mask=* whatever DateiNamenAuswahl holds. It sends both folders but no
// Overwrite, and the mask property itself is left unchanged.
TEST_F(KorZipTest, ListHandsStarMaskAndBothFoldersAndKeepsTheMaskProperty) {
    CKorZip k;
    k.ZipDateiName("a.zip");
    k.DateiNamenAuswahl("*.bmp");
    k.QuellPfad("q");
    k.ZielPfad("z");
    k.DateienUeberschreiben(true);
    EXPECT_TRUE(k.ZipDateiInhaltLesen());
    EXPECT_EQ(zip->calls, (Strings{"Mask=*", "Source=q\\", "ZipFileName=a.zip", "Destination=z\\", "List"}));
    EXPECT_EQ(k.DateiNamenAuswahl(), "*.bmp");
}

// Names are numbered from 1, so with three names 1..3 are valid. Index 0 and 4 give "" silently,
// while -1 gives "" and traces error 9.
TEST_F(KorZipTest, ListedNamesByNumber) {
    zip->listRun = {Started(), Info("a"), Info("b"), Info("c")};
    CKorZip k;
    EXPECT_TRUE(k.ZipDateiInhaltLesen());
    EXPECT_EQ(k.AnzahDateienInZipDatei(), 3);
    EXPECT_EQ(k.GetDateiInZipDatei(1), "a");
    EXPECT_EQ(k.GetDateiInZipDatei(2), "b");
    EXPECT_EQ(k.GetDateiInZipDatei(3), "c");
    EXPECT_EQ(k.GetDateiInZipDatei(0), "");
    EXPECT_EQ(k.GetDateiInZipDatei(4), "");
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(k.GetDateiInZipDatei(-1), "");
    EXPECT_EQ(Errors(), Strings{"ERROR 9 CKorZip : Function GetDateiInZipDatei : Line 30"});

    // A second listing holds only its own names.
    zip->listRun = {Started(), Info("x")};
    // A new listing replaces the earlier names: the count drops from 3 to 1, and index 2 now gives
    // "".
    EXPECT_TRUE(k.ZipDateiInhaltLesen());
    EXPECT_EQ(k.AnzahDateienInZipDatei(), 1);
    EXPECT_EQ(k.GetDateiInZipDatei(1), "x");
    EXPECT_EQ(k.GetDateiInZipDatei(2), "");
}

// Info reports during an unpack are appended to the list without clearing it. The listing leaves
// one name ("a"), and the unpack brings the count to 2, with "b" at index 2.
TEST_F(KorZipTest, NamesReportedDuringUnpackJoinTheList) {
    zip->listRun = {Started(), Info("a")};
    zip->extractRun = {Started(), Info("b")};
    CKorZip k;
    k.ZipDateiInhaltLesen();
    k.ZIPDateiEntpacken();
    EXPECT_EQ(k.AnzahDateienInZipDatei(), 2);
    EXPECT_EQ(k.GetDateiInZipDatei(2), "b");
}

// The result counts the Error reports since the component last reported
// ProcessStarted, across runs; an error of the call itself does not count.
struct RunCase {
    // Shows as the test-name prefix and in failure messages through PrintTo.
    const char* name;
    // One scripted step sequence for each call, played in order on the same object.
    std::vector<std::vector<ziptest::ZipStep>> runs;
    std::vector<bool> results;
    // Makes the fake's Extract or List call itself fail. The expected results show that this alone
    // does not turn the result to false.
    bool callFails = false;
};
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }
// Combines each case with a flag: true runs it through ZIPDateiEntpacken, false through
// ZipDateiInhaltLesen.
class RunResults : public KorZipTest, public ::testing::WithParamInterface<std::tuple<RunCase, bool>> {};

// Take ErrorsOfAnEarlierRunCount as an example. Run 1 reports Started and no errors, so it gives
// true. Run 2 reports an Error with no Started, so the count becomes 1 and it gives false. Run 3
// has an Error followed by Started, which resets the count, so it gives true.
TEST_P(RunResults, FollowTheErrorCount) {
    const auto& [c, unpack] = GetParam();
    zip->callFails = c.callFails;
    CKorZip k;
    std::vector<bool> results;
    for (const auto& run : c.runs) {
        (unpack ? zip->extractRun : zip->listRun) = run;
        results.push_back(unpack ? k.ZIPDateiEntpacken() : k.ZipDateiInhaltLesen());
    }
    EXPECT_EQ(results, c.results);
    // Even the callFails cases leave no ERROR line in the trace.
    EXPECT_TRUE(Errors().empty());
}
INSTANTIATE_TEST_SUITE_P(
    Runs, RunResults,
    ::testing::Combine(
        ::testing::Values(
            RunCase{"ErrorBeforeStart", {{Error(), Started()}}, {true}},
            RunCase{"ErrorAfterStart", {{Started(), Error()}}, {false}},
            RunCase{"LaterCleanRun", {{Started(), Error(), Error()}, {Started(), Status("a")}}, {false, true}},
            RunCase{"RunWithoutStartKeepsTheCount", {{Started(), Error()}, {}}, {false, false}},
            RunCase{"ErrorsOfAnEarlierRunCount", {{Started()}, {Error()}, {Error(), Started()}}, {true, false, true}},
            RunCase{"CallFailsWithoutError", {{Started()}}, {true}, true},
            RunCase{"CallFailsAfterError", {{Started(), Error()}}, {false}, true}),
        ::testing::Bool()),
    [](const auto& info) {
        // Builds names such as LaterCleanRunUnpack or CallFailsAfterErrorList.
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Unpack" : "List");
    });

// The seven arguments come in this order: the name, the size, the compressed size, two
// percentages, the completed flag and the ByRef stop flag at index 6. The listener sets the stop
// flag only for c.bmp, while b.bmp is scripted with the stop flag already true.
TEST_F(KorZipTest, FileStatusReachesTheHolderWithItsArgumentsAndStopRequest) {
    zip->extractRun = {Started(), Status("a.bmp"), Status("b.bmp", true), Status("c.bmp")};
    auto k = std::make_shared<CKorZip>();
    std::vector<Args> seen;
    k->Advise([&](const EventInfo& e, Args& a) {
        EXPECT_EQ(e.name, "FileStatus");
        seen.push_back(a);
        if (a[0].AsString() == "c.bmp") a[6] = Variant(true);
    });
    EXPECT_TRUE(k->ZIPDateiEntpacken());
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (Args{Variant("a.bmp"), Variant(int32_t(10)), Variant(int32_t(5)), Variant(100.0),
                             Variant(50.0), Variant(true), Variant(false)}));
    EXPECT_EQ(seen[1][6], Variant(true));   // the component's own value arrives as it is
    // Left alone: the component finds its own value; set by the listener: True.
    EXPECT_EQ(zip->abortReturned, (std::vector<bool>{false, true, true}));
}

// With no listener, each stop value goes back to the component exactly as the component set it.
TEST_F(KorZipTest, WithoutListenerTheStopRequestStaysAsTheComponentSetIt) {
    zip->extractRun = {Started(), Status("a"), Status("b", true)};
    CKorZip k;
    EXPECT_TRUE(k.ZIPDateiEntpacken());
    EXPECT_EQ(zip->abortReturned, (std::vector<bool>{false, true}));
}

// Writing a string that is not a Boolean into the stop slot traces error 13 in mZip_FileStatus.
// The component's false is kept, "b" is still reported, and the unpack still returns true.
TEST_F(KorZipTest, AListenerThatFailsLeavesTheStopRequestAndTheRunGoesOn) {
    zip->extractRun = {Started(), Status("a"), Status("b")};
    auto k = std::make_shared<CKorZip>();
    k->Advise([](const EventInfo&, Args& a) {
        if (a[0].AsString() == "a") a[6] = Variant("kein Wahrheitswert");
    });
    EXPECT_TRUE(k->ZIPDateiEntpacken());
    EXPECT_EQ(zip->abortReturned, (std::vector<bool>{false, false}));
    EXPECT_EQ(Errors(), Strings{"ERROR 13 CKorZip : Sub mZip_FileStatus : Line 10"});
}

// With no component, error 429 is traced during construction. The separator is still "|", but the
// level reads 0 here, not the usual 9.
TEST_F(KorZipTest, ComponentThatCannotBeCreated) {
    components::ScopedZipComponentFactory missing(ziptest::MissingFactory());
    CKorZip k;
    EXPECT_EQ(Errors(), Strings{"ERROR 429 CKorZip : Sub Class_Initialize : Line 40"});
    EXPECT_EQ(k.DateiTrennZeichen(), "|");
    EXPECT_EQ(k.KomprimierungsGrad(), 0);
    EXPECT_FALSE(k.DateienUeberschreiben());
    // The trace is cleared so that only the two error-91 lines from the operations are compared.
    rec.Clear();
    EXPECT_FALSE(k.ZIPDateiEntpacken());
    EXPECT_FALSE(k.ZipDateiInhaltLesen());
    EXPECT_EQ(Errors(), (Strings{"ERROR 91 CKorZip : Function ZIPDateiEntpacken : Line 10",
                                 "ERROR 91 CKorZip : Function ZipDateiInhaltLesen : Line 30"}));
    EXPECT_EQ(k.AnzahDateienInZipDatei(), 0);
}

// When the component rejects a value, both operations stop before Extract or List, so no call is
// recorded. Each traces error 5 and returns false.
TEST_F(KorZipTest, ARejectedValueEndsTheOperationWithFalse) {
    zip->settersFail = true;
    zip->extractRun = zip->listRun = {Started()};
    CKorZip k;
    EXPECT_FALSE(k.ZIPDateiEntpacken());
    EXPECT_FALSE(k.ZipDateiInhaltLesen());
    EXPECT_EQ(zip->calls, Strings{});
    EXPECT_EQ(Errors(), (Strings{"ERROR 5 CKorZip : Function ZIPDateiEntpacken : Line 10",
                                 "ERROR 5 CKorZip : Function ZipDateiInhaltLesen : Line 30"}));
}

// The run reports 32768 errors after Started, and error 6 is traced once in mZip_Error when the
// count can go no higher. On the following run, the Error comes before Started, Started resets the
// count, and the unpack succeeds.
TEST_F(KorZipTest, ErrorCountStopsAtItsLargestValue) {
    std::vector<ziptest::ZipStep> run{Started()};
    run.insert(run.end(), 32768, Error());
    zip->extractRun = run;
    CKorZip k;
    EXPECT_FALSE(k.ZIPDateiEntpacken());
    EXPECT_EQ(Errors(), Strings{"ERROR 6 CKorZip : Sub mZip_Error : Line 10"});
    zip->extractRun = {Error(), Started()};
    EXPECT_TRUE(k.ZIPDateiEntpacken());
}

// The object lives in an inner block so that Class_Terminate runs before the lines are checked.
// The handlers for the component's events appear at depth 2, nested inside the unpack at depth 1.
// Construction is traced too, but rec.Clear removes it.
TEST_F(KorZipTest, TracesEveryMemberButTheTwoComponentCalls) {
    zip->extractRun = {Started(), Status("a")};
    {
        CKorZip k;
        rec.Clear();
        k.ZipDateiName("a.zip");
        k.ZIPDateiEntpacken();
    }
    EXPECT_EQ(rec.Lines(), (Strings{"PUSH 1 CKorZip : Property (Let) ZipDateiName",
                                    "POP 1 CKorZip : Property (Let) ZipDateiName",
                                    "PUSH 1 CKorZip : Function ZIPDateiEntpacken",
                                    "PUSH 2 CKorZip : Sub mZip_ProcessStarted",
                                    "POP 2 CKorZip : Sub mZip_ProcessStarted",
                                    "PUSH 2 CKorZip : Sub mZip_FileStatus",
                                    "POP 2 CKorZip : Sub mZip_FileStatus",
                                    "POP 1 CKorZip : Function ZIPDateiEntpacken",
                                    "PUSH 1 CKorZip : Sub Class_Terminate",
                                    "POP 1 CKorZip : Sub Class_Terminate"}));
    EXPECT_EQ(zip->destroyed, 1);
}

// ---------------------------------------------------------------- automation

TEST_F(KorZipTest, PublishesItsSeventeenMembersAndTheEvent) {
    // The class is created by its registered name, the way an automation client would create it.
    auto o = automation::CreateObject("Lodrin4.CKorZip");
    const automation::ClassInfo& c = o->Class();
    using automation::MemberKind;
    using automation::VarType;
    struct M {
        const char* name;
        MemberKind kind;
        int32_t dispid;
        VarType type;
    };
    // Members are compared by position, so the order matters. Each Let comes before its Get, and
    // DateiTrennZeichen has only a Get.
    const M expected[] = {
        {"ZipDateiName", MemberKind::PropertyLet, 0x68030007, VarType::String},
        {"ZipDateiName", MemberKind::PropertyGet, 0x68030007, VarType::String},
        {"DateiNamenAuswahl", MemberKind::PropertyLet, 0x68030006, VarType::String},
        {"DateiNamenAuswahl", MemberKind::PropertyGet, 0x68030006, VarType::String},
        {"KomprimierungsGrad", MemberKind::PropertyLet, 0x68030005, VarType::Long},
        {"KomprimierungsGrad", MemberKind::PropertyGet, 0x68030005, VarType::Long},
        {"DateiTrennZeichen", MemberKind::PropertyGet, 0x68030004, VarType::String},
        {"QuellPfad", MemberKind::PropertyLet, 0x68030003, VarType::String},
        {"QuellPfad", MemberKind::PropertyGet, 0x68030003, VarType::String},
        {"ZielPfad", MemberKind::PropertyLet, 0x68030002, VarType::String},
        {"ZielPfad", MemberKind::PropertyGet, 0x68030002, VarType::String},
        {"DateienUeberschreiben", MemberKind::PropertyLet, 0x68030001, VarType::Boolean},
        {"DateienUeberschreiben", MemberKind::PropertyGet, 0x68030001, VarType::Boolean},
        {"ZIPDateiEntpacken", MemberKind::Method, 0x60030008, VarType::Boolean},
        {"ZipDateiInhaltLesen", MemberKind::Method, 0x6003000F, VarType::Boolean},
        {"AnzahDateienInZipDatei", MemberKind::PropertyGet, 0x68030000, VarType::Long},
        {"GetDateiInZipDatei", MemberKind::Method, 0x60030010, VarType::String},
    };
    ASSERT_EQ(c.members.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(c.members[i].name, expected[i].name);
        EXPECT_EQ(c.members[i].kind, expected[i].kind);
        EXPECT_EQ(c.members[i].dispid, expected[i].dispid);
        EXPECT_EQ(c.members[i].type, expected[i].type);
    }
    // Entry 16 is GetDateiInZipDatei. Its one parameter, Index, is passed by value.
    ASSERT_EQ(c.members[16].params.size(), 1u);
    EXPECT_EQ(c.members[16].params[0].name, "Index");
    EXPECT_FALSE(c.members[16].params[0].byRef);
    ASSERT_EQ(c.events.size(), 1u);
    const automation::EventInfo& e = c.events[0];
    EXPECT_EQ(e.name, "FileStatus");
    EXPECT_EQ(e.dispid, 1);
    Strings names;
    // A " ByRef" suffix marks the parameters passed by reference; only pAbort carries it.
    for (const auto& p : e.params) names.push_back(p.name + (p.byRef ? " ByRef" : ""));
    EXPECT_EQ(names, (Strings{"sFileName", "lSize", "lCompressedSize", "FilePercent", "TotalPercent",
                              "bFileCompleted", "pAbort ByRef"}));
}

TEST_F(KorZipTest, LateBoundClientUnpacksAndStops) {
    zip->listRun = {Started(), Info("eins.bmp")};
    zip->extractRun = {Started(), Status("eins.bmp")};
    auto o = automation::CreateObject("Lodrin4.CKorZip");
    // The name is looked up without regard to case, so "zieLPfad" sets ZielPfad, and the trailing
    // backslash rule still applies.
    o->PutProperty("zieLPfad", Variant("/ziel"));
    EXPECT_EQ(o->GetProperty("ZielPfad").AsString(), "/ziel\\");
    o->Advise([](const EventInfo& e, Args& a) {
        if (e.name == "FileStatus") a[6] = Variant(true);
    });
    EXPECT_EQ(o->Call("ZIPDateiEntpacken"), Variant(true));
    EXPECT_EQ(zip->abortReturned, std::vector<bool>{true});
    EXPECT_EQ(o->Call("ZipDateiInhaltLesen"), Variant(true));
    Args none;
    // 0x68030000 is the dispid listed for AnzahDateienInZipDatei. It gives 1 because the listing
    // replaced the names added during the unpack.
    EXPECT_EQ(o->Invoke(0x68030000, automation::MemberKind::PropertyGet, none), Variant(int32_t(1)));
    // The index arrives as a 16-bit integer and is still accepted.
    EXPECT_EQ(o->Call("GetDateiInZipDatei", {Variant(int16_t(1))}), Variant("eins.bmp"));
    // Releasing the last reference destroys the component exactly once.
    o.reset();
    EXPECT_EQ(zip->destroyed, 1);
}

// The client example of the public header automation.h is what a client of
// CKorZip copies: every member it calls or sets is one the class has, of that kind.
TEST_F(KorZipTest, TheHeadersClientExampleUsesMembersTheClassHas) {
    // The source root comes from LODRIN_SOURCE_DIR. The test fails outright if that variable is
    // unset or empty, and does not skip.
    const char* quelle = std::getenv("LODRIN_SOURCE_DIR");
    ASSERT_TRUE(quelle && *quelle);
    const std::string header = testutil::ReadBytes(std::string(quelle) + "/include/lodrin4/automation.h");
    const automation::ClassInfo& c = automation::CreateObject("Lodrin4.CKorZip")->Class();
    // Captures the kind of access and the quoted member name from each zip->Call, PutProperty or
    // GetProperty use in the header text.
    const std::regex use(R"(zip->(Call|PutProperty|GetProperty)\("([^"]*)\")");
    int uses = 0;
    for (auto m = std::sregex_iterator(header.begin(), header.end(), use); m != std::sregex_iterator(); ++m, ++uses) {
        const std::string how = (*m)[1], name = (*m)[2];
        SCOPED_TRACE(how + " " + name);
        // Call maps to Method, PutProperty to PropertyLet, and anything else the regex matched
        // (only GetProperty) to PropertyGet.
        const automation::MemberKind kind = how == "Call"          ? automation::MemberKind::Method
                                            : how == "PutProperty" ? automation::MemberKind::PropertyLet
                                                                   : automation::MemberKind::PropertyGet;
        EXPECT_TRUE(std::any_of(c.members.begin(), c.members.end(),
                                [&](const automation::MemberInfo& i) { return i.name == name && i.kind == kind; }));
    }
    // Requiring at least four matches keeps the test from passing with nothing checked if the
    // regex stops matching the header.
    EXPECT_GE(uses, 4);
}
