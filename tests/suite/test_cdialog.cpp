// CDialog.cpp: dialog texts, the fallback table, null texts, the number
// marker, the language from "korvo.ini", the messages for missing databases,
// opening and closing, and the published identity.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <tuple>

#include "test_korini_env.h"

using namespace lodrin4;

using automation::Variant;
using suite_test::SuiteEnv;
using suite_test::WriteIni;

namespace {

// One row of GText. Nr and Sprache form the key, so each number holds at most one text per
// language.
struct TextRow {
    int32_t nr;
    int16_t language;
    std::optional<std::string> text;   // nullopt: Null
};

// Builds a dialog database holding only the GText table. A row without text gets a Null Txt field,
// which the Null cases below rely on.
void MakeDialogDb(const std::string& path, const std::vector<TextRow>& rows) {
    dbfix::DbBuilder b;
    auto& t = b.Table("GText")
                  .Col("Nr", "LONG")
                  .Col("Sprache", "SHORT")
                  .Col("Txt", "TEXT(255)")
                  .PrimaryKey({"Nr", "Sprache"});
    for (const auto& r : rows)
        t.Row({Variant(r.nr), Variant(r.language), r.text ? Variant(*r.text) : Variant(automation::kNull)});
    b.Write(path);
}

// The rows of both databases; the base texts carry a "g-" in front.
std::vector<TextRow> Rows(const char* prefix) {
    // The prefix marks which database answered. For example, number 12 in language 1 reads
    // "g-Hallo" from the base file and "Hallo" from the additional one.
    auto p = [&](const char* s) { return std::string(prefix) + s; };
    // Each number covers one fallback case. 12 exists in languages 1 and 2, and 13 in language 1
    // only. 15 has a Null text in language 2, and 16 a Null text in language 1. 17 exists in
    // language 3 only, and 14 is absent.
    return {
        {12, 1, p("Hallo")},     {12, 2, p("Salut")},
        {13, 1, p("Nur deutsch")},
        {15, 1, p("D15")},       {15, 2, std::nullopt},
        {16, 1, std::nullopt},
        {17, 3, p("Solo italiano")},
    };
}

// The databases are used whole: exclusive access fails while anything holds them open.
bool HeldOpen(const std::string& path) {
    // Opens the file with the second argument true, the exclusive open named above, and closes it
    // at once so the check itself holds nothing.
    try {
        db::Database d = db::Engine().OpenDatabase(path, true, false);
        d.Close();
        return false;
    } catch (const plat::RtError& e) {
        return true;
    }
}

class DialogTest : public ::testing::Test {
protected:
    // Both files get the same rows, the base file with the "g-" prefix, so every expected text
    // shows which file supplied it.
    void SetUp() override {
        grund_ = env_.Path("dlg/ko_grund.mdb");
        korvo_ = env_.Path("dlg/ko_korvo.mdb");
        std::filesystem::create_directories(env_.Path("dlg"));
        MakeDialogDb(grund_, Rows("g-"));
        MakeDialogDb(korvo_, Rows(""));
    }
    // A dialog with its language and both paths set explicitly, so the default paths in the dialog
    // directory play no part.
    std::shared_ptr<CDialog> Named(int16_t language) {
        auto d = std::make_shared<CDialog>();
        d->gDSprache(language);
        d->DiaGrndDbName(grund_);
        d->DiaZusDbName(korvo_);
        return d;
    }
    // The missing-database messages show the path in capitals, so the expected text upper-cases
    // the same path. The unsigned char cast keeps bytes above 127 from reaching toupper as
    // negative values.
    static std::string Upper(std::string s) {
        for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }
    SuiteEnv env_;
    std::string grund_, korvo_;
};

}  // namespace

// ---------------------------------------------------------------- the fallback table

TEST_F(DialogTest, FallbackTable) {
    struct Case {
        bool zusatz;
        int16_t language;
        bool number;
        int32_t nr;
        const char* expected;
        const char* error;   // the trace's error record, or ""
    };
    // The cases show the fallback order. First comes the requested language, then language 1, then
    // the missing-text message, which is worded differently for DzText and DgText. With the number
    // marker, a found row gives the letter z or g plus the number instead of its text. Language 1
    // never falls back to another language, as number 17 shows.
    const Case cases[] = {
        {true, 2, false, 12, "Salut", ""},
        {false, 2, false, 12, "g-Salut", ""},
        {true, 2, false, 13, "Nur deutsch", ""},          // only German: the German text
        {false, 2, false, 13, "g-Nur deutsch", ""},
        {true, 2, false, 14, "Kein Text vorhanden", ""},
        {false, 2, false, 14, "Kein Grundtext vorhanden", ""},
        {true, 1, false, 12, "Hallo", ""},
        {true, 1, false, 14, "Kein Text vorhanden", ""},
        {false, 1, false, 17, "Kein Grundtext vorhanden", ""},   // German asks no other language
        {true, 3, false, 17, "Solo italiano", ""},
        {true, 3, false, 12, "Hallo", ""},
        // The number marker, also for a German fallback; a missing text stays the missing text.
        {true, 2, true, 12, "z12", ""},
        {false, 2, true, 13, "g13", ""},
        {true, 1, true, 13, "z13", ""},
        {true, 2, true, 14, "Kein Text vorhanden", ""},
        {false, 2, true, 14, "Kein Grundtext vorhanden", ""},
        // Null texts: DzText of the requested language gives "" silently; a
        // German fallback row or DgText is an invalid use of Null, reported.
        {true, 2, false, 15, "", ""},
        {true, 1, false, 16, "", ""},
        {false, 2, false, 15, "", "ERROR 94 CKoDialog : Function DgText : Line 90"},
        {false, 1, false, 16, "", "ERROR 94 CKoDialog : Function DgText : Line 90"},
        {true, 2, false, 16, "", "ERROR 94 CKoDialog : Function DzText : Line 140"},
        {true, 2, true, 16, "z16", ""},
    };
    // Each case gets a fresh dialog, so no open database or earlier language carries over.
    // Clearing the trace leaves only this request's error records.
    for (const auto& c : cases) {
        auto d = Named(c.language);
        d->DSprachNummer(c.number);
        env_.Rec().Clear();
        // DzText answers from the additional database and DgText from the base one. For number 12
        // in language 2 they give "Salut" and "g-Salut".
        const std::string got = c.zusatz ? d->DzText(c.nr) : d->DgText(c.nr);
        const std::string where = std::string(c.zusatz ? "DzText(" : "DgText(") + std::to_string(c.nr) +
                                  ") language " + std::to_string(c.language) + (c.number ? " number" : "");
        EXPECT_EQ(got, c.expected) << where;
        // An empty error string in a case means no error record is expected.
        EXPECT_EQ(env_.Errors(), c.error[0] ? std::vector<std::string>{c.error} : std::vector<std::string>{})
            << where;
    }
    // Even the reported Null uses show no message box.
    EXPECT_TRUE(env_.Ui().boxes.empty());
}

// Changing the language on an open dialog applies at the next request; no reopening is needed.
TEST_F(DialogTest, ANewLanguageTakesEffectAtTheNextRequest) {
    auto d = Named(2);
    EXPECT_EQ(d->DzText(12), "Salut");
    d->gDSprache(1);
    EXPECT_EQ(d->DzText(12), "Hallo");
    // Set to 0 while open: "korvo.ini" is not read, language 0 has no rows, German it is.
    WriteIni(env_.Path("dlg/korvo.ini"), {"[Namen]", "ProgrammSprache=2"});
    env_.SetDialogSetting(env_.Path("dlg"));
    d->gDSprache(0);
    EXPECT_EQ(d->DzText(12), "Hallo");
    EXPECT_EQ(d->gDSprache(), 0);
}

// ---------------------------------------------------------------- language from korvo.ini

TEST_F(DialogTest, LanguageFromKorvoIniOfTheDialogDirectory) {
    struct Case {
        std::optional<std::string> value;   // nullopt: no key
        int16_t language;
        const char* text12;
        bool error;
    };
    // The value is read as a number: the leading blank in " 3" is accepted and "2.5" gives 2. A
    // word gives 0, while a missing key or an empty value gives 1. 40000 does not fit 16 bits, so
    // it is reported with error 6 and gives 1.
    const Case cases[] = {
        {"2", 2, "Salut", false},
        {" 3", 3, "Hallo", false},       // no Italian row for 12: German
        {"2.5", 2, "Salut", false},
        {"0", 0, "Hallo", false},
        {"franz", 0, "Hallo", false},
        {std::nullopt, 1, "Hallo", false},
        {"", 1, "Hallo", false},
        {"40000", 1, "Hallo", true},     // beyond 16 bits: reported, German
    };
    env_.SetDialogSetting(env_.Path("dlg"));
    // Each case rewrites korvo.ini and builds a new dialog. The trace test below shows the file
    // being read within IniDlgDb, when the databases open.
    for (const auto& c : cases) {
        if (c.value)
            WriteIni(env_.Path("dlg/korvo.ini"), {"[Namen]", "ProgrammSprache=" + *c.value});
        else
            WriteIni(env_.Path("dlg/korvo.ini"), {"[Namen]", "DbDelay=1"});
        env_.Rec().Clear();
        CDialog d;   // language 0, default paths: the dialog directory's databases
        const std::string where = "ProgrammSprache=" + c.value.value_or("<none>");
        EXPECT_EQ(d.DzText(12), c.text12) << where;
        EXPECT_EQ(d.gDSprache(), c.language) << where;
        EXPECT_EQ(env_.Errors().size(), c.error ? 1u : 0u) << where;
        if (c.error) {
            EXPECT_EQ(env_.Errors()[0], "ERROR 6 CKoDialog : Sub GetSpracheAusIni : Line 60");
        }
        // The default paths are written into the path properties.
        EXPECT_EQ(d.DiaGrndDbName(), env_.Path("dlg") + "\\Ko_grund.mdb");
        EXPECT_EQ(d.DiaZusDbName(), env_.Path("dlg") + "\\Ko_korvo.mdb");
    }
    EXPECT_TRUE(env_.Ui().boxes.empty());
}

// Without korvo.ini in the dialog directory the language becomes 1 and nothing is reported.
TEST_F(DialogTest, NoKorvoIniInTheDialogDirectoryGivesGerman) {
    env_.SetDialogSetting(env_.Path("dlg"));
    CDialog d;
    EXPECT_EQ(d.DgText(12), "g-Hallo");
    EXPECT_EQ(d.gDSprache(), 1);
    EXPECT_TRUE(env_.Errors().empty());
}

// Without the dialog setting, korvo.ini is read from the program folder instead.
TEST_F(DialogTest, WithoutTheSettingTheLanguageComesFromBesideTheProgram) {
    WriteIni(env_.ProgramFolder() + "/korvo.ini", {"[Namen]", "ProgrammSprache=3"});
    CDialog d;
    d.DiaGrndDbName(grund_);
    d.DiaZusDbName(korvo_);
    EXPECT_EQ(d.DzText(17), "Solo italiano");
    EXPECT_EQ(d.gDSprache(), 3);
}

TEST_F(DialogTest, WithoutSettingAndDefaultsTheRootIsNeverUsed) {
    // The default paths are "\Ko_grund.mdb" and "\Ko_korvo.mdb": refused, and announced as missing.
    CDialog d;
    // The base database is refused first, so only one box appears. Its message lacks the "Dialog
    // Datenbank" prefix used for named paths.
    EXPECT_EQ(d.DzText(12), "");
    EXPECT_EQ(d.gDSprache(), 1);
    ASSERT_EQ(env_.Ui().boxes.size(), 1u);
    EXPECT_EQ(env_.Ui().boxes[0].prompt, "/KO_GRUND.MDB nicht gefunden!");
    EXPECT_EQ(env_.Ui().boxes[0].style, plat::vbCritical | plat::vbOKOnly);
    EXPECT_TRUE(env_.Errors().empty());
}

// ---------------------------------------------------------------- missing databases

TEST_F(DialogTest, MissingNamedBaseDatabaseAtEveryRequest) {
    // Every request tries to open again and fails again, so three requests give three identical
    // messages.
    auto d = Named(1);
    d->DiaGrndDbName(env_.Path("dlg/fehlt.mdb"));
    EXPECT_EQ(d->DzText(12), "");
    EXPECT_EQ(d->DgText(12), "");
    EXPECT_EQ(d->DzText(12), "");
    // The prefix is followed directly by the upper-cased path, with no blank between them.
    const std::string m1 = "Dialog Datenbank" + Upper(env_.Path("dlg/fehlt.mdb")) + " nicht gefunden!";
    EXPECT_EQ(env_.Prompts(), (std::vector<std::string>{m1, m1, m1}));
    // Each box is critical with an OK button only; the empty title is shown as Lodrin4.
    for (const auto& b : env_.Ui().boxes) {
        EXPECT_EQ(b.style, plat::vbCritical | plat::vbOKOnly);
        EXPECT_EQ(b.title, "");
        EXPECT_EQ(b.shownTitle, "Lodrin4");
    }
    EXPECT_TRUE(env_.Errors().empty());
}

// The base database opens first and stays open when the additional one fails.
TEST_F(DialogTest, MissingNamedAdditionalDatabaseLeavesTheBaseOpen) {
    auto d = Named(1);
    d->DiaZusDbName(env_.Path("dlg/weg.mdb"));
    const std::string m1 = "Dialog Datenbank" + Upper(env_.Path("dlg/weg.mdb")) + " nicht gefunden!";
    // A DgText request that does the opening returns the empty text ...
    EXPECT_EQ(d->DgText(12), "");
    // ... later ones read the base database, which stayed open.
    EXPECT_EQ(d->DgText(12), "g-Hallo");
    EXPECT_EQ(env_.Prompts(), (std::vector<std::string>{m1}));
    // DzText opens again at every request, with the message again.
    EXPECT_EQ(d->DzText(12), "");
    EXPECT_EQ(d->DzText(12), "");
    EXPECT_EQ(env_.Prompts(), (std::vector<std::string>{m1, m1, m1}));
    // Other numbers are also read from the base database that stayed open.
    EXPECT_EQ(d->DgText(13), "g-Nur deutsch");
}

// With the default path, the message names the capitalised directory plus "/KO_KORVO.MDB". After
// the failure, DiaZusDbName is cleared to "" while the base path is kept. The following DgText
// reads the base file without a second box.
TEST_F(DialogTest, MissingDefaultAdditionalDatabase) {
    std::filesystem::remove(korvo_);
    env_.SetDialogSetting(env_.Path("dlg"));
    CDialog d;
    d.gDSprache(1);
    EXPECT_EQ(d.DzText(12), "");
    EXPECT_EQ(env_.Prompts(),
              (std::vector<std::string>{Upper(env_.Path("dlg")) + "/KO_KORVO.MDB nicht gefunden!"}));
    EXPECT_EQ(d.DgText(12), "g-Hallo");
    EXPECT_EQ(d.DiaGrndDbName(), env_.Path("dlg") + "\\Ko_grund.mdb");
    EXPECT_EQ(d.DiaZusDbName(), "");
    EXPECT_EQ(env_.Ui().boxes.size(), 1u);
}

// A text file is no database: error 3343 is recorded from IniDlgDb, the text is empty, and no box
// is shown.
TEST_F(DialogTest, AFileThatIsNoDatabaseIsReported) {
    dbfix::WriteFile(env_.Path("dlg/kaputt.mdb"), "Dies ist keine Datenbank, nur Text.\r\n");
    auto d = Named(1);
    d->DiaGrndDbName(env_.Path("dlg/kaputt.mdb"));
    EXPECT_EQ(d->DgText(12), "");
    EXPECT_EQ(env_.Errors(), (std::vector<std::string>{"ERROR 3343 CKoDialog : Function IniDlgDb : Line 60"}));
    EXPECT_TRUE(env_.Ui().boxes.empty());
}

TEST_F(DialogTest, ADialogDatabaseFromWindowsIsReportedAsOneToConvert) {
    // The dialog object opens its databases directly, without the conversion
    // offer: a Jet file is reported with the engine's number for it.
    std::string jet(4096 * 4, '\0');
    std::memcpy(&jet[4], "Standard Jet DB", 15);
    jet[20] = 1;
    dbfix::WriteFile(env_.Path("dlg/jet.mdb"), jet);
    auto d = Named(1);
    d->DiaZusDbName(env_.Path("dlg/jet.mdb"));
    EXPECT_EQ(d->DzText(12), "");
    EXPECT_EQ(env_.Errors(), (std::vector<std::string>{"ERROR 3033 CKoDialog : Function IniDlgDb : Line 140"}));
    // The file is reported but left byte for byte as it was; nothing is converted.
    EXPECT_EQ(dbfix::ReadFile(env_.Path("dlg/jet.mdb")), jet);
}

// ---------------------------------------------------------------- opening and closing

TEST_F(DialogTest, DatabasesStayOpenUntilDiaSchliessen) {
    // Nothing is open before the first request; the databases open on demand.
    auto d = Named(1);
    EXPECT_FALSE(HeldOpen(grund_));
    EXPECT_EQ(d->DzText(12), "Hallo");
    EXPECT_TRUE(HeldOpen(grund_));
    EXPECT_TRUE(HeldOpen(korvo_));
    d->DiaSchliessen();
    EXPECT_FALSE(HeldOpen(grund_));
    EXPECT_FALSE(HeldOpen(korvo_));
    d->DiaSchliessen();   // nothing open: nothing happens
    EXPECT_TRUE(env_.Errors().empty());
    EXPECT_EQ(d->DgText(12), "g-Hallo");   // opens again
    EXPECT_TRUE(HeldOpen(grund_));
    // Dropping the only shared_ptr ends the object, and its end closes both files.
    d.reset();                              // the end of the object closes them
    EXPECT_FALSE(HeldOpen(grund_));
    EXPECT_FALSE(HeldOpen(korvo_));
    EXPECT_TRUE(env_.Errors().empty());
}

// A new path is ignored while the databases are open and takes effect only at the next opening.
TEST_F(DialogTest, NewPathTakesEffectOnlyAfterDiaSchliessen) {
    const std::string other = env_.Path("dlg/anders.mdb");
    MakeDialogDb(other, {{12, 1, std::string("Anders")}});
    auto d = Named(1);
    EXPECT_EQ(d->DgText(12), "g-Hallo");
    d->DiaGrndDbName(other);
    EXPECT_EQ(d->DgText(12), "g-Hallo");
    d->DiaSchliessen();
    EXPECT_EQ(d->DgText(12), "Anders");
    EXPECT_FALSE(HeldOpen(grund_));
}

TEST_F(DialogTest, DatabasesReplacedOnReopeningAreClosed) {
    const std::string other = env_.Path("dlg/anders.mdb");
    MakeDialogDb(other, {{12, 1, std::string("Anders")}});
    auto d = Named(1);
    d->DiaZusDbName(env_.Path("dlg/spaeter.mdb"));
    EXPECT_EQ(d->DzText(12), "");          // the base opened, the additional one missing
    EXPECT_TRUE(HeldOpen(grund_));
    // The next opening opens both anew, from the current paths, and closes what it replaces.
    d->DiaGrndDbName(other);
    MakeDialogDb(env_.Path("dlg/spaeter.mdb"), {{12, 1, std::string("Spaeter")}});
    EXPECT_EQ(d->DzText(12), "Spaeter");
    EXPECT_EQ(d->DgText(12), "Anders");
    // The old base file was closed when the new opening replaced it.
    EXPECT_FALSE(HeldOpen(grund_));
    EXPECT_TRUE(HeldOpen(other));
    EXPECT_TRUE(env_.Errors().empty());
}

// gDialog returns one shared instance. ResetgDialog closes its databases, and afterwards gDialog()
// reports language 0 again.
TEST_F(DialogTest, SharedInstanceAndItsEnd) {
    gDialog().gDSprache(2);
    gDialog().DiaGrndDbName(grund_);
    gDialog().DiaZusDbName(korvo_);
    EXPECT_EQ(&gDialog(), &gDialog());
    EXPECT_EQ(gDialog().DzText(12), "Salut");
    EXPECT_TRUE(HeldOpen(korvo_));
    ResetgDialog();
    EXPECT_FALSE(HeldOpen(korvo_));
    EXPECT_EQ(gDialog().gDSprache(), 0);
}

// ---------------------------------------------------------------- trace and identity

TEST_F(DialogTest, TraceOfTheFirstRequest) {
    // Only selected trace lines are checked. The depth after PUSH shows IniDlgDb called from
    // DzText, with the ini read nested inside it. The Let of DiaGrndDbName appears because the
    // default path is written into the property.
    env_.SetDialogSetting(env_.Path("dlg"));
    auto d = std::make_shared<CDialog>();
    env_.Rec().Clear();
    d->DzText(12);
    const auto& l = env_.Rec().Lines();
    ASSERT_GE(l.size(), 8u);
    EXPECT_EQ(l[0], "PUSH 1 CKoDialog : Function DzText");
    EXPECT_EQ(l[1], "PUSH 2 CKoDialog : Property (Get) DiaGrndDbName");
    EXPECT_EQ(l[3], "PUSH 2 CKoDialog : Property (Get) DiaZusDbName");
    EXPECT_EQ(l[5], "PUSH 2 CKoDialog : Function IniDlgDb");
    EXPECT_EQ(l[6], "PUSH 3 CKoDialog : Sub GetSpracheAusIni");
    EXPECT_EQ(l[7], "PUSH 4 CGlbConst : Property (Get) KORVO_INI_DAT");
    EXPECT_EQ(l.back(), "POP 1 CKoDialog : Function DzText");
    EXPECT_NE(std::find(l.begin(), l.end(), "PUSH 3 CKoDialog : Property (Let) DiaGrndDbName"), l.end());
    env_.Rec().Clear();
    d.reset();
    // The end of the object traces only Class_Terminate, one PUSH and one POP, even though it
    // closes the open databases.
    EXPECT_EQ(env_.Rec().Lines(), (std::vector<std::string>{"PUSH 1 CKoDialog : Sub Class_Terminate",
                                                            "POP 1 CKoDialog : Sub Class_Terminate"}));
}

TEST_F(DialogTest, TypeLibraryIdentityAndLateBoundCalls) {
    // The members are compared in order, with name, dispid and kind, so any reordering or
    // renumbering fails here.
    const automation::ClassInfo& c = std::make_shared<CDialog>()->Class();
    EXPECT_EQ(c.clsid, "1FA8B110-0B0E-450C-BC6A-8E7D4A6BBE51");
    EXPECT_EQ(c.defaultInterface.iid, "A8731ED7-6748-414B-BF3B-743981B69401");
    EXPECT_EQ(c.flags, automation::kGlobalClassFlags);
    using K = automation::MemberKind;
    const std::vector<std::tuple<std::string, int32_t, K>> expected = {
        {"DiaZusDbName", 0x68030003, K::PropertyLet},  {"DiaZusDbName", 0x68030003, K::PropertyGet},
        {"DiaGrndDbName", 0x68030002, K::PropertyLet}, {"DiaGrndDbName", 0x68030002, K::PropertyGet},
        {"gDSprache", 0x68030001, K::PropertyLet},     {"gDSprache", 0x68030001, K::PropertyGet},
        {"DSprachNummer", 0x68030000, K::PropertyLet}, {"DSprachNummer", 0x68030000, K::PropertyGet},
        {"DzText", 0x60030007, K::Method},             {"DgText", 0x60030008, K::Method},
        {"DiaSchliessen", 0x6003000A, K::Method},
    };
    ASSERT_EQ(c.members.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(c.members[i].name, std::get<0>(expected[i]));
        EXPECT_EQ(c.members[i].dispid, std::get<1>(expected[i]));
        EXPECT_EQ(c.members[i].kind, std::get<2>(expected[i]));
    }
    // members[8] is DzText; its number parameter is passed by reference.
    EXPECT_TRUE(c.members[8].params.at(0).byRef);

    auto o = automation::Predeclared("CDialog");
    o->PutProperty("gDSprache", Variant(int16_t(2)));
    o->PutProperty("DiaGrndDbName", Variant(grund_));
    o->PutProperty("DiaZusDbName", Variant(korvo_));
    // An int16 -1 given to DSprachNummer reads back as the Boolean true.
    o->PutProperty("DSprachNummer", Variant(int16_t(-1)));
    EXPECT_EQ(o->GetProperty("DSprachNummer"), Variant(true));
    automation::Args a{Variant(int32_t(12))};
    // With the marker on, the by-reference call returns "z12" and leaves the argument at 12.
    EXPECT_EQ(o->CallRef("DzText", a), Variant("z12"));
    EXPECT_EQ(a[0], Variant(int32_t(12)));
    o->PutProperty("DSprachNummer", Variant(false));
    // DgText called by dispid accepts an int16 number as well as an int32 one.
    automation::Args b{Variant(int16_t(13))};
    EXPECT_EQ(o->Invoke(0x60030008, K::Method, b), Variant("g-Nur deutsch"));
    // DiaSchliessen through the late-bound object closes the files it opened.
    o->Call("DiaSchliessen");
    EXPECT_FALSE(HeldOpen(grund_));
}
