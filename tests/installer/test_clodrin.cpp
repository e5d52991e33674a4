// The installer object: its published identity, creation and release, the
// cancel question of its info window, the handler of its zip object's
// progress events, and the reorganisation flag.
#include <gtest/gtest.h>

#include <filesystem>

#include <limits>

#include "lodrin4/CKorZip.h"
#include "installer/CLodrin.h"
#include "installer_test_env.h"
#include "support/test_files.h"
#include "support/zip_archives.h"
#include "zip_fake.h"
#include "suite/CKoInfo.h"
#include "suite/frmInfo.h"

using lodrin4::CKoInfo;
using lodrin4::CKorZip;
using lodrin4::CLodrin;
using lodrin4::gKorIni;
using lodrin4::automation::Args;
using lodrin4::automation::Variant;
using installer_test::InstallerEnv;
namespace automation = lodrin4::automation;

namespace {

// What the tests look at inside the object.
struct Zugang {
    using State = CLodrin::State;
    // Each accessor reaches the object's inner state through State::Of and returns a reference or
    // copy, so tests can read the fields and also preset them.
    static bool& Abbruch(CLodrin& l) { return State::Of(l).mAbbruch; }
    static int32_t& Anzahl(CLodrin& l) { return State::Of(l).mZipStatusAnzahl; }
    static std::string& InfoText(CLodrin& l) { return State::Of(l).mZipInfoText; }
    static std::shared_ptr<CKoInfo> Info(CLodrin& l) { return State::Of(l).mInfo; }
    static std::shared_ptr<CKorZip> Zip(CLodrin& l) { return State::Of(l).mZip; }
    static void ZipHalten(CLodrin& l, std::shared_ptr<CKorZip> z) { State::Of(l).ZipHalten(std::move(z)); }
    static void FileStatus(CLodrin& l, const std::string& name, bool& abbrechen) {
        // The counts passed to the handler are fixed; only the file name and the in/out abort flag
        // vary between calls.
        State::Of(l).mZip_FileStatus(name, 1, 1, 100, 10, true, abbrechen);
    }
};

class CLodrinTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment is written and set up as Main leaves it. The trace is then cleared so
        // each test sees only the lines of its own calls.
        env_.Write();
        env_.SetUpAsAfterMain();
        env_.Rec().Clear();
    }
    lodrinfix::Installation& Inst() { return env_.Inst(); }
    // Looks up the numbered text of the database texts; at() throws for a number that is not
    // there.
    std::string Zusatz(int nr) { return lodrinfix::KorvoDbTexts().at(nr); }
    // The text the info window shows; "-" while there is no window.
    static std::string Infotext(CLodrin& l) {
        auto form = lodrin4::InfoFormOf(*Zugang::Info(l));
        return form ? form->InfoText() : "-";
    }
    InstallerEnv env_;
};

TEST_F(CLodrinTest, PublishedAsACreatableClass) {
    const auto& c = automation::TypeLib().Get("CLodrin");
    auto o = automation::CreateObject("Lodrin4.CLodrin");
    ASSERT_TRUE(o);
    // The created object's class must be the very entry of the type library, not a copy of it.
    EXPECT_EQ(&o->Class(), &c);
    EXPECT_EQ(c.clsid, "DF8034B2-F1FB-451A-8349-6D9F53DCC4D9");
    EXPECT_EQ(c.defaultInterface.name, "_CLodrin");
    EXPECT_EQ(c.defaultInterface.iid, "6B32D8A4-604D-458D-B75B-23B2F00362B4");
    EXPECT_EQ(c.flags, automation::kCreatableClassFlags);
    EXPECT_FALSE(c.IsGlobal());
    // Exactly three members are published, in this order, each with its DISPID. KapKopieren takes
    // one Integer passed by reference.
    ASSERT_EQ(c.members.size(), 3u);
    EXPECT_EQ(c.members[0].name, "KapKopieren");
    EXPECT_EQ(c.members[0].dispid, 0x60030001);
    ASSERT_EQ(c.members[0].params.size(), 1u);
    EXPECT_EQ(c.members[0].params[0].type, automation::VarType::Integer);
    EXPECT_TRUE(c.members[0].params[0].byRef);
    EXPECT_EQ(c.members[1].name, "KvKapLstErneuern");
    EXPECT_EQ(c.members[1].dispid, 0x60030002);
    EXPECT_EQ(c.members[2].name, "SetReorgFlag");
    EXPECT_EQ(c.members[2].dispid, 0x6003000A);
    EXPECT_EQ(c.eventInterface.name, "");
    // Late-bound calls by name and by DISPID.
    Args jahr{Variant(int32_t(2012))};
    // A lower-case name still finds KapKopieren, so lookup by name ignores case. The year argument
    // comes back unchanged.
    o->CallRef("kapkopieren", jahr);
    EXPECT_EQ(jahr[0], Variant(int32_t(2012)));
    Args none;
    // Invoking SetReorgFlag by its DISPID with no arguments leaves exactly one row in tblReorg.
    o->Invoke(0x6003000A, automation::MemberKind::Method, none);
    EXPECT_EQ(Inst().Rows(Inst().MasterPath("Kapliste.mdb"), "SELECT fldReorg FROM tblReorg").size(), 1u);
}

TEST_F(CLodrinTest, CreationAndReleaseOnTheTrace) {
    {
        // The object lives only inside this block, so its Class_Terminate is on the trace before
        // the check. A new object has no abort, a count of 0, an empty text, an info object and no
        // zip object.
        auto l = std::make_shared<CLodrin>();
        EXPECT_FALSE(Zugang::Abbruch(*l));
        EXPECT_EQ(Zugang::Anzahl(*l), 0);
        EXPECT_EQ(Zugang::InfoText(*l), "");
        EXPECT_TRUE(Zugang::Info(*l));
        EXPECT_FALSE(Zugang::Zip(*l));
    }
    // CKoInfo's Initialize is traced nested inside CLodrin's, one level deeper. No Terminate line
    // of CKoInfo is expected.
    EXPECT_EQ(env_.Rec().Lines(), (std::vector<std::string>{
                                      "PUSH 1 CLodrin : Sub Class_Initialize",
                                      "PUSH 2 CKoInfo : Sub Class_Initialize",
                                      "POP 2 CKoInfo : Sub Class_Initialize",
                                      "POP 1 CLodrin : Sub Class_Initialize",
                                      "PUSH 1 CLodrin : Sub Class_Terminate",
                                      "POP 1 CLodrin : Sub Class_Terminate",
                                  }));
}

TEST_F(CLodrinTest, EscInTheInfoWindowAsksWhetherToCancel) {
    auto l = std::make_shared<CLodrin>();
    auto info = Zugang::Info(*l);
    info->infoup("Kapitel");
    auto form = lodrin4::InfoFormOf(*info);
    ASSERT_TRUE(form);
    env_.Ui().pointerChanges.clear();
    // Each Esc (key 27) asks the question once, and the answers are used in this order. No leaves
    // the flag false, Yes sets it, and the third answer checks that a later No does not clear it.
    env_.Ui().answers = {plat::vbNo, plat::vbYes, plat::vbNo};
    form->PressKey(27);
    EXPECT_FALSE(Zugang::Abbruch(*l));
    form->PressKey(27);
    EXPECT_TRUE(Zugang::Abbruch(*l));
    form->PressKey(27);   // a No after a Yes changes nothing
    EXPECT_TRUE(Zugang::Abbruch(*l));
    ASSERT_EQ(env_.Ui().boxes.size(), 3u);
    const auto& box = env_.Ui().boxes[0];
    // The prompt is text 3314 and text 2408 with a blank line between them. The box has Yes/No
    // buttons with the question icon and shows the title "KORVO".
    EXPECT_EQ(box.prompt, Zusatz(3314) + "\r\n\r\n" + Zusatz(2408));
    EXPECT_EQ(box.style, plat::vbYesNo | plat::vbQuestion);
    EXPECT_EQ(box.shownTitle, "KORVO");
    // The pointer is set to 0 once for each of the three questions.
    EXPECT_EQ(env_.Ui().pointerChanges, (std::vector<int>{0, 0, 0}));
    // Each object has its own flag.
    auto zweites = std::make_shared<CLodrin>();
    EXPECT_FALSE(Zugang::Abbruch(*zweites));
}

TEST_F(CLodrinTest, FileStatusShowsEveryTenthFileAndCountsForTheObjectsLife) {
    auto l = std::make_shared<CLodrin>();
    Zugang::InfoText(*l) = "Bilder\r\n";
    bool abbrechen = false;
    std::vector<std::string> gezeigt;
    auto melde = [&](const std::string& name) {
        Zugang::FileStatus(*l, name, abbrechen);
        gezeigt.push_back(Infotext(*l));
    };
    // Seven events of a first archive and five of a second: the first update
    // is the third of the second archive, the tenth of the object.
    for (int i = 1; i <= 7; ++i) melde("a" + std::to_string(i) + ".jpg");
    for (int i = 1; i <= 5; ++i) melde("b" + std::to_string(i) + ".jpg");
    for (int i = 13; i <= 25; ++i) melde("c" + std::to_string(i) + ".jpg");
    EXPECT_EQ(Zugang::Anzahl(*l), 25);
    // The window text is set on every tenth event, as the info text followed by the file name.
    // Events 1 to 9 find no window yet ("-"). Event 10 is b3.jpg, shown through event 19. Event 20
    // is c20.jpg, shown through event 25.
    std::vector<std::string> erwartet(9, "-");
    erwartet.resize(19, "Bilder\r\nb3.jpg");
    erwartet.resize(25, "Bilder\r\nc20.jpg");
    EXPECT_EQ(gezeigt, erwartet);
    EXPECT_FALSE(abbrechen);
}

TEST_F(CLodrinTest, FileStatusOnlyEverSetsTheAbortRequest) {
    auto l = std::make_shared<CLodrin>();
    bool abbrechen = true;
    // With the object's flag false the handler leaves the caller's true in place; it never writes
    // false.
    Zugang::FileStatus(*l, "x", abbrechen);
    EXPECT_TRUE(abbrechen);   // the flag is False: the component's own value stays
    abbrechen = false;
    Zugang::FileStatus(*l, "x", abbrechen);
    EXPECT_FALSE(abbrechen);
    Zugang::Abbruch(*l) = true;
    Zugang::FileStatus(*l, "x", abbrechen);   // on every event, not only every tenth
    EXPECT_TRUE(abbrechen);
}

TEST_F(CLodrinTest, ACancelConfirmedWhileTheTenthEventLetsMessagesRunStopsThatEvent) {
    auto l = std::make_shared<CLodrin>();
    auto info = Zugang::Info(*l);
    info->infoup("Kapitel");
    auto form = lodrin4::InfoFormOf(*info);
    env_.Ui().answers = {plat::vbYes};
    bool abbrechen = false;
    for (int i = 1; i <= 9; ++i) Zugang::FileStatus(*l, "f", abbrechen);
    // After nine events the next one is the tenth, which lets messages run. The hook presses Esc
    // during the first DoEvents call of that event, and the Yes answer sets the flag.
    const int vorher = env_.Ui().doEventsCount;
    env_.Ui().onDoEvents = [&](int n) {
        if (n == vorher + 1) form->PressKey(27);
    };
    Zugang::FileStatus(*l, "zehn", abbrechen);
    env_.Ui().onDoEvents = nullptr;
    // The flag set during that event's message loop is passed on by the same event, not only by
    // the next one.
    EXPECT_TRUE(abbrechen);
}

TEST_F(CLodrinTest, TheCountOverflowsAtItsLargestValue) {
    auto l = std::make_shared<CLodrin>();
    // Preset to the largest int32_t, so the next increment overflows.
    Zugang::Anzahl(*l) = std::numeric_limits<int32_t>::max();
    Zugang::Abbruch(*l) = true;
    bool abbrechen = false;
    Zugang::FileStatus(*l, "x", abbrechen);
    EXPECT_FALSE(abbrechen);
    EXPECT_EQ(Zugang::Anzahl(*l), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(env_.Errors(), (std::vector<std::string>{"ERROR 6 CLodrin : Sub mZip_FileStatus : Line 10"}));
}

TEST_F(CLodrinTest, TheZipObjectsEventsReachTheHandler) {
    auto st = std::make_shared<ziptest::FakeZipState>();
    // The fake run gives a start event and two status events. The second status comes with the
    // component's own abort already true.
    st->extractRun = {ziptest::Started(), ziptest::Status("a"), ziptest::Status("b", true)};
    // Zip objects made while this factory scope lives use the fake component, so the CKorZip below
    // must be built after it.
    components::ScopedZipComponentFactory use(ziptest::FakeFactory(st));
    auto l = std::make_shared<CLodrin>();
    auto zip = std::make_shared<CKorZip>();
    // The component's own value comes back when the handler leaves it alone.
    auto lauf = [&] {
        st->abortReturned.clear();
        zip->ZIPDateiEntpacken();
        return st->abortReturned;
    };
    Zugang::ZipHalten(*l, zip);
    // The handler leaves both values alone, and each run adds its two status events to the count.
    EXPECT_EQ(lauf(), (std::vector<bool>{false, true}));
    EXPECT_EQ(Zugang::Anzahl(*l), 2);
    Zugang::Abbruch(*l) = true;
    // With the object's flag set, both events come back with abort true, and the count goes on
    // from 2 to 4.
    EXPECT_EQ(lauf(), (std::vector<bool>{true, true}));
    EXPECT_EQ(Zugang::Anzahl(*l), 4);
    // A released zip object no longer reaches the object.
    Zugang::ZipHalten(*l, nullptr);
    // After release the component's own values come back and the count stays at 4.
    EXPECT_EQ(lauf(), (std::vector<bool>{false, true}));
    EXPECT_EQ(Zugang::Anzahl(*l), 4);
    Zugang::ZipHalten(*l, zip);
    l.reset();   // Class_Terminate disconnects
    // After the object is destroyed, the zip object still runs and gives the component's own
    // values.
    EXPECT_EQ(lauf(), (std::vector<bool>{false, true}));
}

// The zip object unpacking real archives while the object holds it, as the
// picture step uses it: one zip object for two archives.
class CLodrinZipTest : public CLodrinTest {
protected:
    void SetUp() override {
        CLodrinTest::SetUp();
        // Two folders each get the same twelve-file archive. The object holds the one zip object
        // used for both, and the info text prefix is preset.
        for (const char* ordner : {"eins", "zwei"}) std::filesystem::create_directory(t / ordner);
        ziptest::WriteTwelvePictures(t / "eins/Bilder.zip");
        ziptest::WriteTwelvePictures(t / "zwei/Bilder.zip");
        Zugang::ZipHalten(*l, zip);
        Zugang::InfoText(*l) = "Bilder...\r\n";
    }
    void Entpacke(const std::string& ordner) {
        // Target, archive and mask are set before every run; the overwrite setting is not changed.
        zip->ZielPfad(t / ordner);
        zip->ZipDateiName(t / (ordner + "/Bilder.zip"));
        zip->DateiNamenAuswahl("*");
        zip->ZIPDateiEntpacken();
    }
    // The files an archive left in its folder, the archive itself not counted.
    size_t Dateien(const std::string& ordner) {
        size_t n = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(t / ordner))
            if (e.is_regular_file() && e.path().filename() != "Bilder.zip") ++n;
        return n;
    }
    testutil::TempFolder t;
    std::shared_ptr<CLodrin> l = std::make_shared<CLodrin>();
    std::shared_ptr<CKorZip> zip = std::make_shared<CKorZip>();
};

TEST_F(CLodrinZipTest, TwoArchivesCountOnAndShowTheTwentiethFile) {
    Entpacke("eins");
    EXPECT_EQ(Zugang::Anzahl(*l), 12);
    EXPECT_EQ(Infotext(*l), "Bilder...\r\nIndustr/ind1.jpg");   // the tenth file of the first archive
    // The count goes on from 12, so the second archive's events are numbered 13 to 24.
    Entpacke("zwei");
    EXPECT_EQ(Zugang::Anzahl(*l), 24);
    EXPECT_EQ(Infotext(*l), "Bilder...\r\nbild8.bmp");   // the eighth of the second, the twentieth in all
    EXPECT_EQ(Dateien("eins"), 12u);
    EXPECT_EQ(Dateien("zwei"), 12u);
}

TEST_F(CLodrinZipTest, ASetAbortFlagStopsTheArchiveAfterItsFirstFile) {
    // A flag already set is passed on at the first event, so only bild1.bmp is written and the
    // count is 1.
    Zugang::Abbruch(*l) = true;
    Entpacke("eins");
    EXPECT_EQ(Zugang::Anzahl(*l), 1);
    EXPECT_EQ(testutil::Listing(t / "eins"), (std::vector<std::string>{"Bilder.zip", "bild1.bmp"}));
}

TEST_F(CLodrinZipTest, EscConfirmedAtTheTenthFileStopsTheArchiveThere) {
    auto info = Zugang::Info(*l);
    info->infoup("Kapitel");
    auto form = lodrin4::InfoFormOf(*info);
    ASSERT_TRUE(form);
    env_.Ui().answers = {plat::vbYes};
    const int vorher = env_.Ui().doEventsCount;
    // Esc is pressed during the first message loop of the tenth event, and the Yes answer stops
    // the archive. Ten files are present, so the tenth file itself was written before the stop.
    env_.Ui().onDoEvents = [&](int n) {
        if (n == vorher + 1) form->PressKey(27);
    };
    Entpacke("eins");
    env_.Ui().onDoEvents = nullptr;
    EXPECT_TRUE(Zugang::Abbruch(*l));
    EXPECT_EQ(Zugang::Anzahl(*l), 10);
    EXPECT_EQ(Dateien("eins"), 10u);
}

class ReorgFlag : public CLodrinTest {
protected:
    // Reads fldReorg of every row in table order. The cases expect -1 for Yes and 0 for No.
    std::vector<int> Flags() {
        std::vector<int> out;
        for (auto& z : Inst().Rows(Inst().MasterPath("Kapliste.mdb"), "SELECT fldReorg, fldNotiz FROM tblReorg"))
            out.push_back(z["fldReorg"].AsInteger());
        return out;
    }
};

TEST_F(ReorgFlag, SetInTheFirstRowOrInANewOne) {
    struct Case {
        std::vector<Variant> vorher;
        std::vector<int> nachher;
    } cases[] = {
        {{}, {-1}},
        {{Variant(false), Variant(false)}, {-1, 0}},
        {{Variant(true)}, {-1}},
        {{Variant(false), Variant(true)}, {-1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vorher.size());
        // Each case rebuilds Kapliste.mdb from nothing with the installation's password, so no
        // case sees another's rows.
        std::filesystem::remove(Inst().MasterPath("Kapliste.mdb"));
        dbfix::DbBuilder b;
        auto& t = b.Table("tblReorg").Col("fldReorg", "YESNO", "False").Col("fldNotiz", "TEXT(20)", "'frei'");
        for (const auto& v : c.vorher) t.Row({v});
        b.Password(Inst().PasswordText()).Write(Inst().MasterPath("Kapliste.mdb"));
        std::make_shared<CLodrin>()->SetReorgFlag();
        EXPECT_EQ(Flags(), c.nachher);
    }
    // The added row takes the table's defaults in its other columns.
    EXPECT_EQ(Inst().Rows(Inst().MasterPath("Kapliste.mdb"), "SELECT fldNotiz FROM tblReorg")[0]["fldNotiz"],
              Variant("frei"));
    EXPECT_TRUE(env_.Errors().empty());
    EXPECT_TRUE(env_.Ui().boxes.empty());
}

TEST_F(ReorgFlag, AMissingListIsNoFailureAndCreatesNothing) {
    // Without the list, SetReorgFlag neither fails nor shows a box, and it creates no file.
    std::filesystem::remove(Inst().MasterPath("Kapliste.mdb"));
    std::make_shared<CLodrin>()->SetReorgFlag();
    EXPECT_FALSE(std::filesystem::exists(Inst().MasterPath("Kapliste.mdb")));
    EXPECT_TRUE(env_.Errors().empty());
    EXPECT_TRUE(env_.Ui().boxes.empty());
}

TEST_F(ReorgFlag, FailuresGoToTheTrace) {
    // No table tblReorg.
    std::filesystem::remove(Inst().MasterPath("Kapliste.mdb"));
    dbfix::DbBuilder b;
    b.Table("tblAnders").Col("x", "LONG");
    b.Password(Inst().PasswordText()).Write(Inst().MasterPath("Kapliste.mdb"));
    std::make_shared<CLodrin>()->SetReorgFlag();
    ASSERT_EQ(env_.Errors().size(), 1u);
    EXPECT_EQ(env_.Errors()[0].rfind("ERROR ", 0), 0u);
    EXPECT_NE(env_.Errors()[0].find("CLodrin : Sub SetReorgFlag : Line 40"), std::string::npos);
    // Held exclusively elsewhere: the open fails.
    env_.Rec().Clear();
    db::Database halter =
        db::Engine().OpenDatabase(Inst().MasterPath("Kapliste.mdb"), true, false, ";pwd=" + Inst().PasswordText());
    std::make_shared<CLodrin>()->SetReorgFlag();
    EXPECT_EQ(env_.Errors(), (std::vector<std::string>{"ERROR 3356 CLodrin : Sub SetReorgFlag : Line 30"}));
    EXPECT_TRUE(env_.Ui().boxes.empty());
}

TEST_F(ReorgFlag, AnEmptyMasterDataSettingLooksNowhereElse) {
    // With an empty master data setting the flag is looked for nowhere else: no file at the root,
    // no error, and the fixture's list gains no row.
    gKorIni().gStammDir("");
    std::make_shared<CLodrin>()->SetReorgFlag();
    EXPECT_TRUE(env_.Errors().empty());
    EXPECT_FALSE(std::filesystem::exists("/Kapliste.mdb"));
    EXPECT_EQ(Flags(), (std::vector<int>{}));
}

}  // namespace
