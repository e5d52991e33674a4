// CKorIniConnStr.cpp: the suite's connection strings, the absent component
// (the normal case on Linux), a scripted fake that shows the fetch order, the
// caches and the rewrite, and the rewrite itself.
//
// The strings hold logins: no expectation here prints a connection string on
// failure (see ExpectSame), so no password reaches the test log.
#include <gtest/gtest.h>

#include <map>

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

// Compares two texts that may hold a login without printing either.
void ExpectSame(const std::string& actual, const std::string& expected, const char* what) {
    // Equal texts return at once. Only a mismatch walks the common prefix, so the report holds a
    // position and two lengths but never a character of either text.
    if (actual == expected) return;
    size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
    ADD_FAILURE() << what << ": differs at character " << i << " (lengths " << actual.size() << " and "
                  << expected.size() << ")";
}

// Every rewritten non-empty string is expected to begin with this clause. The rewrite tests pass
// "11.0", the version this clause names, and build each expectation as kDriver plus the rewritten
// remainder.
constexpr const char* kDriver = "Driver={SQL Server Native Client 11.0};";

// The scripted connection-string component: answers from a table, records
// every call, counts the living objects.
struct Script {
    // Maps a lookup name to its answer. A name missing from the map is answered with an empty
    // string, not with an error.
    std::map<std::string, std::string> answers;
    // Each call is recorded in arrival order as "lookup <name> <path>" or "prepare <first>
    // <second>", so a test can compare the whole sequence at once.
    std::vector<std::string> calls;
    // The lookup with this name raises plat::errAutomation. It is still recorded in calls before
    // it raises.
    std::string failOn;     // a name whose lookup fails
    // created only rises, while alive rises on construction and falls in the destructor. alive
    // back at 0 after a fetch shows every object made was released again.
    int created = 0;
    int alive = 0;
};

// The class info carries whatever iid is passed in. A different iid lets a test offer the
// registered class id with an interface the code under test does not expect.
class FakeConnStr : public Dispatchable {
public:
    // info_ is built by MakeInfo after s_ is bound, because s_ is declared first. The lambdas
    // capture this and only read s_ when they are called.
    explicit FakeConnStr(Script& s, const char* iid) : s_(s), info_(MakeInfo(iid)) {
        ++s_.created;
        ++s_.alive;
    }
    ~FakeConnStr() override { --s_.alive; }
    const automation::ClassInfo& Class() const override { return info_; }

private:
    automation::ClassInfo MakeInfo(const char* iid) {
        automation::ClassInfo c;
        c.name = "CConnStr";
        c.clsid = "17B7F0B0-A892-4F81-9827-5EA8C947C4C1";
        c.defaultInterface = {"_CConnStr", iid, automation::kDualInterfaceFlags};
        // Argument 0 is the name and argument 1 the path. The call is recorded before the failure
        // check, so a failing lookup still counts among the calls.
        auto lookup = [this](Dispatchable&, Args& a) {
            const std::string name = a[0].AsString();
            s_.calls.push_back("lookup " + name + " " + a[1].AsString());
            if (name == s_.failOn) plat::Raise(plat::errAutomation);
            auto it = s_.answers.find(name);
            // An unknown name yields an empty string, which the tests use for a component that has
            // no string under that name.
            return Variant(it == s_.answers.end() ? std::string() : it->second);
        };
        // Records both arguments and returns an empty Variant, matching the Void result type
        // declared below.
        auto prepare = [this](Dispatchable&, Args& a) {
            s_.calls.push_back("prepare " + a[0].AsString() + " " + a[1].AsString());
            return Variant();
        };
        // The names are the component's own; the caller goes by position.
        c.members.push_back({"ConnectionStringLesen", 0x60020000, MemberKind::Method, VarType::String,
                             {{"Name", VarType::String}, {"Pfad", VarType::String}}, "", lookup});
        c.members.push_back({"Vorbereiten", 0x60020001, MemberKind::Method, VarType::Void,
                             {{"Stamm", VarType::String}, {"Pfad", VarType::String}}, "", prepare});
        c.defined = true;
        return c;
    }
    Script& s_;
    automation::ClassInfo info_;
};

// The factory captures s by reference, so the Script must outlive every object the code under test
// creates. Each test keeps its Script on the stack for the whole test. The default iid is the one
// CKorIni expects.
void Register(Script& s, const char* iid = CKorIni::kConnStrIid) {
    automation::RegisterComponent(CKorIni::kConnStrClsid,
                                  [&s, iid] { return std::make_shared<FakeConnStr>(s, iid); });
}

std::string Prog(const SuiteEnv& env) { return env.Dir() + "/prog"; }

// The StammPfad value written here is what the fetch passes as the first argument of prepare:
// "prepare C:\\Stamm <prog>".
void WriteStammIni(const SuiteEnv& env) {
    WriteIni(Prog(env) + "/korvo.ini",
             {"[Dateien]", "ProjektPfad=P", "VeravuvPfad=V", "StammPfad=C:\\Stamm", "LogoPfad=L", "BitmapPfad=B",
              "RapportPfad=R", "SIAPfad=S", "DiversPfad=D"});
}

}  // namespace

// ---------------------------------------------------------------- absent component

TEST(ConnStr, AbsentComponentLeavesEverythingEmpty) {
    SuiteEnv env;
    WriteStammIni(env);
    // Nothing is registered under the component's class id on Linux.
    try {
        // This call must throw errCantCreateObject. If it returns an object, the failure below is
        // added.
        automation::CreateObject(CKorIni::kConnStrClsid);
        ADD_FAILURE() << "the component should not exist";
    } catch (const plat::RtError& e) {
        EXPECT_EQ(e.number, plat::errCantCreateObject);
    }
    auto k = CKorIni::New();
    k->KoGlbProgrammVerzeichnis(Prog(env));
    EXPECT_EQ(k->gConnectionStringKorvoMaster(), "");
    EXPECT_EQ(k->gConnectionStringKorvoMasterMobil(), "");
    EXPECT_EQ(k->gConnectionStringMaster(), "");
    EXPECT_FALSE(k->gIsKorvoEF());
    EXPECT_EQ(k->GetConnectionStringMasterAdmin(false), "");
    // Two calls in mobile mode both yield empty, and the component's absence is never reported.
    EXPECT_EQ(k->GetConnectionStringMasterAdmin(true), "");
    EXPECT_EQ(k->GetConnectionStringMasterAdmin(true), "");
    // No message box, error record or shown window: a missing component stays silent.
    EXPECT_TRUE(env.Ui().boxes.empty());
    EXPECT_TRUE(env.Errors().empty());
    EXPECT_TRUE(env.Window().shown.empty());
}

TEST(ConnStr, ComponentWithoutTheExpectedInterfaceCountsAsAbsent) {
    SuiteEnv env;
    WriteStammIni(env);
    Script s;
    s.answers["KorvoMaster"] = "Server=a";
    // The class id is registered, but with an interface id other than CKorIni::kConnStrIid.
    Register(s, "00000000-0000-0000-0000-000000000000");
    auto k = CKorIni::New();
    k->KoGlbProgrammVerzeichnis(Prog(env));
    // Not even prepare ran, so the component was rejected before any member was called.
    EXPECT_TRUE(s.calls.empty());
    EXPECT_EQ(k->gConnectionStringMaster(), "");
    // Anything that was created has been released again.
    EXPECT_EQ(s.alive, 0);
}

// ---------------------------------------------------------------- fetch with the fake

TEST(ConnStr, FetchOrderAndRewrite) {
    SuiteEnv env;
    WriteStammIni(env);
    Script s;
    s.answers["KorvoMasterMobil"] = "Server=mobil;User Id=ko;Password=m0bil";
    s.answers["KorvoMaster"] = "Server=haupt;User Id=ko;Password=h4upt";
    Register(s);
    auto k = CKorIni::New();
    k->KoGlbProgrammVerzeichnis(Prog(env));
    // The order is prepare with StammPfad and the program folder, then the mobile lookup, then the
    // master lookup, each with the program folder as path.
    EXPECT_EQ(s.calls, (std::vector<std::string>{"prepare C:\\Stamm " + Prog(env),
                                                 "lookup KorvoMasterMobil " + Prog(env),
                                                 "lookup KorvoMaster " + Prog(env)}));
    EXPECT_EQ(s.created, 1);
    EXPECT_EQ(s.alive, 0);   // released at the end of the fetch
    // "User Id" became "Uid" and "Password" became "Pwd", with the driver clause put in front.
    ExpectSame(k->gConnectionStringKorvoMasterMobil(), std::string(kDriver) + "Server=mobil;Uid=ko;Pwd=m0bil",
               "mobile");
    ExpectSame(k->gConnectionStringKorvoMaster(), std::string(kDriver) + "Server=haupt;Uid=ko;Pwd=h4upt", "master");
    // The string in use equals the master string.
    ExpectSame(k->gConnectionStringMaster(), k->gConnectionStringKorvoMaster(), "in use");
    EXPECT_TRUE(k->gIsKorvoEF());
    EXPECT_TRUE(env.Ui().boxes.empty());
}

TEST(ConnStr, OnlyTheMasterAnswers) {
    SuiteEnv env;
    WriteStammIni(env);
    Script s;
    s.answers["KorvoMaster"] = "Server=haupt";
    Register(s);
    auto k = CKorIni::New();
    k->KoGlbProgrammVerzeichnis(Prog(env));
    // The mobile answer was empty and stays empty; it gets no driver clause either.
    EXPECT_EQ(k->gConnectionStringKorvoMasterMobil(), "");
    EXPECT_EQ(k->gConnectionStringKorvoMaster(), std::string(kDriver) + "Server=haupt");
    EXPECT_EQ(k->gConnectionStringMaster(), k->gConnectionStringKorvoMaster());
    EXPECT_TRUE(k->gIsKorvoEF());
    // A later change of the master property does not reach the string in use.
    k->gConnectionStringKorvoMaster("anders");
    EXPECT_EQ(k->gConnectionStringMaster(), std::string(kDriver) + "Server=haupt");
}

// Only the mobile string answers, yet the flag is set. So one non-empty answer is enough, while
// the string in use stays empty.
TEST(ConnStr, OnlyTheMobileAnswers) {
    SuiteEnv env;
    WriteStammIni(env);
    Script s;
    s.answers["KorvoMasterMobil"] = "Server=mobil";
    Register(s);
    auto k = CKorIni::New();
    k->KoGlbProgrammVerzeichnis(Prog(env));
    EXPECT_EQ(k->gConnectionStringKorvoMasterMobil(), std::string(kDriver) + "Server=mobil");
    EXPECT_EQ(k->gConnectionStringMaster(), "");
    EXPECT_TRUE(k->gIsKorvoEF());
}

TEST(ConnStr, EmptyAnswersLeaveTheFlagOff) {
    SuiteEnv env;
    WriteStammIni(env);
    Script s;
    Register(s);
    auto k = CKorIni::New();
    k->KoGlbProgrammVerzeichnis(Prog(env));
    // With no answers there are still three calls (prepare and two lookups), but the flag stays
    // off.
    EXPECT_EQ(s.calls.size(), 3u);
    EXPECT_FALSE(k->gIsKorvoEF());
    EXPECT_EQ(k->gConnectionStringMaster(), "");
}

TEST(ConnStr, AFailingLookupIsSkippedAndTheNextStepRuns) {
    SuiteEnv env;
    WriteStammIni(env);
    Script s;
    s.failOn = "KorvoMasterMobil";
    s.answers["KorvoMaster"] = "Server=haupt";
    Register(s);
    auto k = CKorIni::New();
    // Sets a value in advance, which the failing lookup will leave in place.
    k->gConnectionStringKorvoMasterMobil("vorher");
    k->KoGlbProgrammVerzeichnis(Prog(env));
    // The failed mobile lookup did not stop the master lookup that follows it.
    EXPECT_EQ(s.calls.size(), 3u);
    // The failed lookup left its target as it was, and the next step rewrote that value.
    EXPECT_EQ(k->gConnectionStringKorvoMasterMobil(), std::string(kDriver) + "vorher");
    EXPECT_EQ(k->gConnectionStringMaster(), std::string(kDriver) + "Server=haupt");
    // The failure leaves no error record and no message box.
    EXPECT_TRUE(env.Errors().empty());
    EXPECT_TRUE(env.Ui().boxes.empty());
}

TEST(ConnStr, FetchedOncePerObject) {
    SuiteEnv env;
    WriteStammIni(env);
    auto k = CKorIni::New();
    // The fetch happens here with nothing registered and yields empty strings.
    k->KoGlbProgrammVerzeichnis(Prog(env));   // nothing registered yet
    Script s;
    s.answers["KorvoMaster"] = "Server=haupt";
    Register(s);
    // A second call with another folder, now with a component registered, does not fetch again:
    // created stays 0.
    k->KoGlbProgrammVerzeichnis(env.Path("anderswo"));
    EXPECT_EQ(s.created, 0);
    EXPECT_EQ(k->gConnectionStringMaster(), "");
    // A new object fetches anew.
    auto k2 = CKorIni::New();
    k2->KoGlbProgrammVerzeichnis(Prog(env));
    EXPECT_EQ(s.created, 1);
    EXPECT_EQ(k2->gConnectionStringMaster(), std::string(kDriver) + "Server=haupt");
}

// ---------------------------------------------------------------- administrator strings

TEST(ConnStr, AdminStringsAreCachedPerModeWhenNotEmpty) {
    SuiteEnv env;
    Script s;
    s.answers["KorvoMasterMobilAdmin"] = "Server=m;User Id=sa";
    Register(s);
    auto k = CKorIni::New();
    // Sets the path the admin lookups pass. No ini is written, and no prepare call appears among
    // the recorded calls.
    k->gProgDir("C:\\Prog");
    EXPECT_EQ(k->GetConnectionStringMasterAdmin(true), std::string(kDriver) + "Server=m;Uid=sa");
    // The second mobile call is answered from the cache, so only one lookup is recorded.
    EXPECT_EQ(k->GetConnectionStringMasterAdmin(true), std::string(kDriver) + "Server=m;Uid=sa");
    EXPECT_EQ(s.calls, (std::vector<std::string>{"lookup KorvoMasterMobilAdmin C:\\Prog"}));
    // The normal mode asks for its own name; its empty answer is asked again next time.
    EXPECT_EQ(k->GetConnectionStringMasterAdmin(false), "");
    EXPECT_EQ(k->GetConnectionStringMasterAdmin(false), "");
    EXPECT_EQ(s.calls, (std::vector<std::string>{"lookup KorvoMasterMobilAdmin C:\\Prog",
                                                 "lookup KorvoMasterAdmin C:\\Prog",
                                                 "lookup KorvoMasterAdmin C:\\Prog"}));
    // Each admin lookup released its object.
    EXPECT_EQ(s.alive, 0);
    // The master properties are not touched.
    EXPECT_FALSE(k->gIsKorvoEF());
    EXPECT_EQ(k->gConnectionStringMaster(), "");
}

TEST(ConnStr, AdminThroughTheAutomationLayerLeavesTheArgument) {
    SuiteEnv env;
    Script s;
    s.answers["KorvoMasterAdmin"] = "Server=n";
    s.answers["KorvoMasterMobilAdmin"] = "Server=m";
    Register(s);
    // Created by its ProgID, so the calls below go through the automation layer.
    auto o = automation::CreateObject("Lodrin4.CKorIni");
    Args a{Variant(int16_t(5))};   // any non-zero value means True
    EXPECT_EQ(o->CallRef("GetConnectionStringMasterAdmin", a).AsString(), std::string(kDriver) + "Server=m");
    // The by-reference argument comes back unchanged.
    EXPECT_EQ(a[0], Variant(int16_t(5)));
    Args b{Variant(false)};
    EXPECT_EQ(o->CallRef("GetConnectionStringMasterAdmin", b).AsString(), std::string(kDriver) + "Server=n");
    // Calling by dispid gives the same result as calling by name.
    EXPECT_EQ(o->Invoke(0x60030014, MemberKind::Method, b).AsString(), std::string(kDriver) + "Server=n");
    // The mobile call and the first normal call each created one object. The normal answer
    // "Server=n" is not empty, so it was cached and the last two calls created none.
    EXPECT_EQ(s.created, 2);
}

// ---------------------------------------------------------------- the rewrite

struct RewriteCase {
    const char* in;
    const char* out;   // without the driver clause
};

class ConnStrRewrite : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(ConnStrRewrite, KeywordsOnlyInKeywordPosition) {
    const RewriteCase& c = GetParam();
    // The input is rewritten with version "11.0", and the result must equal kDriver followed by
    // the case's out text.
    ExpectSame(RewriteConnectionString(c.in, "11.0"), std::string(kDriver) + c.out, "rewrite");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConnStrRewrite,
    ::testing::Values(
        RewriteCase{"Server=s;Database=d;User Id=ko;Password=x1", "Server=s;Database=d;Uid=ko;Pwd=x1"},
        RewriteCase{"User Id=ko;Password=x1", "Uid=ko;Pwd=x1"},
        RewriteCase{"Password=x1;User Id=ko;", "Pwd=x1;Uid=ko;"},
        // Other letter case stays unchanged.
        RewriteCase{"Server=s;user id=ko;PASSWORD=x1", "Server=s;user id=ko;PASSWORD=x1"},
        RewriteCase{"Server=s;Database=d", "Server=s;Database=d"},
        RewriteCase{"Driver={Other};Server=s", "Driver={Other};Server=s"},
        // Blanks around keyword and "=" as connection strings are often written.
        RewriteCase{"Server=s; User Id = ko ;  Password=x1", "Server=s; Uid = ko ;  Pwd=x1"},
        // The fault the original had: values that contain the keywords stay intact.
        RewriteCase{"Server=s;User Id=User Idee;Password=MyPassword1", "Server=s;Uid=User Idee;Pwd=MyPassword1"},
        RewriteCase{"Server=s;User Id=Password;Password=User Id", "Server=s;Uid=Password;Pwd=User Id"},
        RewriteCase{"Server=Password-Host;Password=a=Password", "Server=Password-Host;Pwd=a=Password"},
        // Quoted and braced values may hold ";" and keywords.
        RewriteCase{"Password={a;Password=b}};c};User Id=ko", "Pwd={a;Password=b}};c};Uid=ko"},
        RewriteCase{"Password='x;User Id=y';User Id=ko", "Pwd='x;User Id=y';Uid=ko"},
        RewriteCase{"Password=\"p\"\";Password=q\";Server=s", "Pwd=\"p\"\";Password=q\";Server=s"},
        // A name that only contains a keyword is no keyword.
        RewriteCase{"Old Password=x;My User Id=y", "Old Password=x;My User Id=y"},
        RewriteCase{";;Password=x", ";;Pwd=x"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Empty input yields an empty string without the driver clause.
TEST(ConnStrRewriteEmpty, EmptyStaysEmpty) { EXPECT_EQ(RewriteConnectionString("", "11.0"), ""); }
