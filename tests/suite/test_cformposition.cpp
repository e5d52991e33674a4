// CFormPosition.cpp: form placement, corners and centre of a parent window or
// the screen, the clamp to the virtual screen, the size cap, and the ".frt"
// form size files.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/form.h"
#include "platform/numformat.h"
#include "suite/CFormPosition.h"
#include "test_koinfo_support.h"

using namespace lodrin4;

using automation::Args;
using automation::Dispatchable;
using automation::Variant;
using uitest::FormAtPixels;
using uitest::kVirtualW;
using uitest::MakeForm;

namespace {

// A toolbar band: the four properties CFormPosition uses by name.
class FakeBand : public Dispatchable {
public:
    // Held as UTF-8 here; the file stores it in CP1252, as the band test below expects.
    std::string name = "tbM\xC3\xA4";  // "tbMä"
    // The values behind DockingArea, DockedHorzHeight and DockedVertWidth. puts counts each write
    // to any of them.
    double area = 0, horz = 0, vert = 0;
    int puts = 0;
    const automation::ClassInfo& Class() const override {
        using namespace automation;
        // Built once in a static. Name is a Get only; each number gets a Get and a Let. Dispids
        // run from 1 in the order the members are added.
        static const ClassInfo info = [] {
            ClassInfo c;
            c.name = "Band";
            c.defined = true;
            auto B = [](Dispatchable& o) -> FakeBand& { return static_cast<FakeBand&>(o); };
            auto add = [&c](const char* n, MemberKind k, VarType t, Handler h) {
                MemberInfo m;
                m.name = n;
                m.kind = k;
                m.type = t;
                m.handler = std::move(h);
                m.dispid = int32_t(c.members.size() + 1);
                c.members.push_back(m);
            };
            add("Name", MemberKind::PropertyGet, VarType::String,
                [B](Dispatchable& o, Args&) { return Variant(B(o).name); });
            // Adds a Get/Let pair for one double member through a pointer to member. The Get
            // truncates to int32, so 450.7 would read as 450.
            auto num = [&](const char* n, double FakeBand::*field) {
                add(n, MemberKind::PropertyGet, VarType::Long,
                    [B, field](Dispatchable& o, Args&) { return Variant(int32_t(B(o).*field)); });
                add(n, MemberKind::PropertyLet, VarType::Long, [B, field](Dispatchable& o, Args& a) {
                    // A property Let receives its new value as the last argument.
                    B(o).*field = a.back().AsDouble();
                    B(o).puts++;
                    return Variant();
                });
            };
            num("DockingArea", &FakeBand::area);
            num("DockedHorzHeight", &FakeBand::horz);
            num("DockedVertWidth", &FakeBand::vert);
            return c;
        }();
        return info;
    }
};

class FormPositionTest : public uitest::ScriptedFixture {
protected:
    // The tests' flag field becomes the source. Flag 0 turns the .frt files off; 1 and -1 turn
    // them on, as the file tests show.
    void SetUp() override {
        uitest::ScriptedFixture::SetUp();
        lodrin4::SetBenSpezSource([this] { return flag; });
        // A full stop by default, so number texts in the tests read the same on every machine.
        UseDecimalSeparator(".");
    }
    void TearDown() override {
        // Resets the source and the number format so later tests see the defaults.
        lodrin4::SetBenSpezSource(nullptr);
        plat::SetUserNumberFormat(std::nullopt);
        uitest::ScriptedFixture::TearDown();
    }
    // The user's regional number format.
    static void UseDecimalSeparator(const std::string& separator) {
        plat::NumberFormat f;
        f.decimalSeparator = separator;
        // The group separator always differs from the decimal one: a full stop with a decimal
        // comma, otherwise an apostrophe.
        f.groupSeparator = separator == "," ? "." : "'";
        plat::SetUserNumberFormat(f);
    }
    int16_t flag = 0;
};

struct PlaceCase {
    const char* what;
    bool parent;          // the parent window (100, 50, 500, 350 pixels) or the screen
    int32_t position;     // -1: omitted
    double left, top;     // expected
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.what; }

class PlacementTable : public FormPositionTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlacementTable, PlacesTheFormAsTheRuleSays) {
    const PlaceCase& c = GetParam();
    // 15 twips per pixel make the parent run from 1500, 750 to 7500, 5250 twips. Centring the 3000
    // x 2000 form gives left 1500 + (6000 - 3000) / 2 = 3000 and top 750 + (4500 - 2000) / 2 =
    // 2000. Top right gives 7500 - 3000 = 4500.
    auto parent = FormAtPixels(100, 50, 400, 300);  // 100, 50, 500, 350 pixels
    auto form = MakeForm(700, 800, 3000, 2000);
    CFormPosition pos;
    // A zero handle means no parent, so the screen is used.
    int32_t h = c.parent ? parent->hWnd() : 0;
    pos.SetParentHwnd(h);
    pos.SetChildForm(form);
    // The call without an argument centres: on the parent when there is one, otherwise on the
    // screen.
    if (c.position < 0)
        pos.Positionieren();
    else
        pos.Positionieren(c.position);
    EXPECT_DOUBLE_EQ(form->Left(), c.left) << c.what;
    EXPECT_DOUBLE_EQ(form->Top(), c.top) << c.what;
    // None of the placements reports an error.
    EXPECT_TRUE(report->shown.empty());
}

// The parent rectangle and the screen's 1024 x 768 pixels are turned into twips
// with 15: the screen's centre for this form is 6180, 4760, its top right 12360,
// which lies beyond the primary screen (12288 twips) but on the virtual one.
INSTANTIATE_TEST_SUITE_P(
    Corners, PlacementTable,
    ::testing::Values(PlaceCase{"parent centre", true, 5, 3000, 2000},
                      PlaceCase{"parent top right", true, 1, 4500, 750},
                      PlaceCase{"parent top left", true, 2, 1500, 750},
                      PlaceCase{"parent posMitte", true, 0, 3000, 2000},
                      PlaceCase{"parent bottom right centres", true, 3, 3000, 2000},
                      PlaceCase{"parent bottom left centres", true, 4, 3000, 2000},
                      PlaceCase{"parent value outside the enumeration", true, 17, 3000, 2000},
                      PlaceCase{"parent omitted argument", true, -1, 3000, 2000},
                      PlaceCase{"screen omitted argument", false, -1, 6180, 4760},
                      PlaceCase{"screen centre", false, 0, 6180, 4760},
                      PlaceCase{"screen posBezParent", false, 5, 6180, 4760},
                      PlaceCase{"screen top right", false, 1, 12360, 0},
                      PlaceCase{"screen top left", false, 2, 0, 0}));

struct BadHandleCase {
    int32_t position;
    double left, top;
};
void PrintTo(const BadHandleCase& c, std::ostream* os) { *os << "position " << c.position; }
class BadHandleTable : public FormPositionTest, public ::testing::WithParamInterface<BadHandleCase> {};

TEST_P(BadHandleTable, UnreadableRectangle) {
    // No rectangle: 5, 1 and 2 place on 0,0,0,0 (the clamp takes it to the top
    // left corner); every other value leaves the form where it is.
    auto form = MakeForm(700, 800, 3000, 2000);
    CFormPosition pos;
    // A handle with no window behind it, so the rectangle cannot be read.
    int32_t h = 987654;
    pos.SetParentHwnd(h);
    pos.SetChildForm(form);
    pos.Positionieren(GetParam().position);
    EXPECT_DOUBLE_EQ(form->Left(), GetParam().left);
    EXPECT_DOUBLE_EQ(form->Top(), GetParam().top);
}
INSTANTIATE_TEST_SUITE_P(Handles, BadHandleTable,
                         ::testing::Values(BadHandleCase{5, 0, 0}, BadHandleCase{1, 0, 0}, BadHandleCase{2, 0, 0},
                                           BadHandleCase{0, 700, 800}, BadHandleCase{3, 700, 800}));

struct ClampCase {
    const char* what;
    int32_t parentLeft, parentTop;  // pixels; the parent is 400 x 300 pixels
    double width, height;
    int32_t position;
    double left, top;
};
void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.what; }
class ClampTable : public FormPositionTest, public ::testing::WithParamInterface<ClampCase> {};

// A parent at 1700 pixels has its right edge at (1700 + 400) * 15 = 31500 twips. Top right would
// put the form at 28500, which the clamp pulls back to 27648 - 3000 = 24648.
TEST_P(ClampTable, KeepsTheFormOnTheVirtualScreen) {
    const ClampCase& c = GetParam();
    auto parent = FormAtPixels(c.parentLeft, c.parentTop, 400, 300);
    auto form = MakeForm(0, 0, c.width, c.height);
    CFormPosition pos;
    int32_t h = parent->hWnd();
    pos.SetParentHwnd(h);
    pos.SetChildForm(form);
    pos.Positionieren(c.position);
    // A form wider or taller than the virtual screen gets a negative left or top: the right or
    // bottom edge is kept, not the left or top.
    EXPECT_DOUBLE_EQ(form->Left(), c.left) << c.what;
    EXPECT_DOUBLE_EQ(form->Top(), c.top) << c.what;
}
// The virtual screen is 27648 x 10240 twips at the screen's own factors.
INSTANTIATE_TEST_SUITE_P(
    Clamp, ClampTable,
    ::testing::Values(
        // Top right of a parent at 1700 pixels: 28500, beyond 27648 - 3000.
        ClampCase{"right edge of the virtual screen", 1700, 100, 3000, 2000, 1, 24648, 1500},
        // Right of the primary screen, on the second monitor: stays.
        ClampCase{"beyond the primary screen", 1100, 100, 3000, 2000, 2, 16500, 1500},
        // Centred on a parent at 500 pixels down: 6750, below 10240 - 6000.
        ClampCase{"bottom edge", 100, 500, 3000, 6000, 5, 3000, 4240},
        ClampCase{"wider than the virtual screen", 100, 100, 30000, 2000, 2, kVirtualW - 30000, 1500},
        ClampCase{"taller than the virtual screen", 100, 100, 3000, 12000, 2, 1500, uitest::kVirtualH - 12000},
        ClampCase{"negative left and top", -1000, -100, 3000, 2000, 2, 0, 0}));

// Neither a minimized nor a maximized form is moved, even from negative coordinates.
TEST_F(FormPositionTest, MinimizedOrMaximizedFormIsNotMoved) {
    for (int16_t state : {plat::vbMinimized, plat::vbMaximized}) {
        auto form = MakeForm(-500, -600, 3000, 2000);
        form->SetWindowState(state);
        CFormPosition pos;
        pos.SetChildForm(form);
        pos.Positionieren(2);
        EXPECT_DOUBLE_EQ(form->Left(), -500);
        EXPECT_DOUBLE_EQ(form->Top(), -600);
    }
}

// Without a child form, Positionieren does nothing and reports nothing.
TEST_F(FormPositionTest, WithoutFormNothingHappens) {
    CFormPosition pos;
    pos.Positionieren(5);
    EXPECT_TRUE(report->shown.empty());
}

// While the form is the child form, each width or height above 32768 twips is cut to 32768,
// 32768.5 included.
TEST_F(FormPositionTest, SizeCapOnEveryResize) {
    auto form = MakeForm(0, 0, 3000, 2000);
    CFormPosition pos;
    pos.SetChildForm(form);
    form->SetWidth(40000);
    EXPECT_DOUBLE_EQ(form->Width(), 32768);
    form->SetHeight(50000);
    EXPECT_DOUBLE_EQ(form->Height(), 32768);
    form->SetWidth(32768);
    EXPECT_DOUBLE_EQ(form->Width(), 32768);
    form->SetWidth(32768.5);
    EXPECT_DOUBLE_EQ(form->Width(), 32768);

    // A minimized form is not capped; a released form no longer is.
    form->SetWindowState(plat::vbMinimized);
    form->SetWidth(40000);
    EXPECT_DOUBLE_EQ(form->Width(), 40000);
    form->SetWindowState(plat::vbNormal);
    // Releasing the form ends the cap, so 45000 stays.
    pos.SetChildForm(nullptr);
    form->SetWidth(45000);
    EXPECT_DOUBLE_EQ(form->Width(), 45000);
}

// An object that is no form is reported with error 13, and the form held before stays the child
// form.
TEST_F(FormPositionTest, ChildFormMustBeAForm) {
    auto form = MakeForm(0, 0, 3000, 2000);
    CFormPosition pos;
    pos.SetChildForm(form);
    pos.SetChildForm(std::make_shared<FakeBand>());
    ASSERT_EQ(report->shown.size(), 1u);
    EXPECT_EQ(report->shown[0].number[0], 13);
    form->SetWidth(40000);  // the form held before stays held
    EXPECT_DOUBLE_EQ(form->Width(), 32768);
}

// Compares the lines recorded by rec: Positionieren with one outscreen call nested one level
// deeper.
TEST_F(FormPositionTest, TraceLabels) {
    auto form = MakeForm(0, 0, 3000, 2000);
    CFormPosition pos;
    pos.SetChildForm(form);
    trace::Recorder rec;
    pos.Positionieren(2);
    std::vector<std::string> expected{"PUSH 1 CFormPosition : Sub Positionieren",
                                      "PUSH 2 CFormPosition : Sub outscreen",
                                      "POP 2 CFormPosition : Sub outscreen",
                                      "POP 1 CFormPosition : Sub Positionieren"};
    EXPECT_EQ(rec.Lines(), expected);
}

// ------------------------------------------------------------------ files

class FrtTest : public FormPositionTest {
protected:
    uitest::TempFolder dir;
    // The name is joined to the test folder with "/", while FileName joins with a backslash; the
    // tests below read the same file through both.
    std::string File(const std::string& name) { return dir.path() + "/" + name; }
    // A placement object for the form, keeping its sizes in the test folder for user "AB".
    void Attach(CFormPosition& pos, const std::shared_ptr<plat::Form>& form) {
        pos.SetChildForm(form);
        pos.SetWertPfad(dir.path());
        pos.SetBenutzer("AB");
    }
    // Behaves like no parent: with position 1 the form goes to the screen's top right, 12360.
    static void NoParent(CFormPosition& pos) {
        int32_t h = -1;
        pos.SetParentHwnd(h);
    }
};

struct RoundTripCase {
    const char* separator;  // of the user's number format
    double left, top, width, height;
    std::string bytes;
    double readLeft, readTop;  // top and left are read as leading numbers with a full stop
};
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << "separator " << c.separator; }
class RoundTripTable : public FrtTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTripTable, ExactBytesInTheUsersNumberFormat) {
    const RoundTripCase& c = GetParam();
    // -1 turns the files on just as 1 does.
    flag = -1;
    UseDecimalSeparator(c.separator);
    auto form = MakeForm(c.left, c.top, c.width, c.height);
    {
        CFormPosition pos;
        Attach(pos, form);
        pos.SetFormZusatzBezeichnung("X");
        // The name is the folder, a backslash, frmTest, the addition X and the user AB.
        EXPECT_EQ(pos.FileName(), dir.path() + "\\frmTestXAB.frt");
    }  // the end of the object saves
    // The file holds the marker, then height, width, top and left, each quoted and ended by CR LF.
    // The numbers use the user's decimal separator.
    EXPECT_EQ(uitest::ReadBytes(File("frmTestXAB.frt")), c.bytes);

    auto other = MakeForm(0, 0, 100, 100);
    CFormPosition pos;
    Attach(pos, other);
    pos.SetFormZusatzBezeichnung("X");
    NoParent(pos);
    pos.Positionieren(2);
    EXPECT_DOUBLE_EQ(other->Height(), c.height);
    EXPECT_DOUBLE_EQ(other->Width(), c.width);
    // The stored top and left replace the placement that position 2 asks for.
    EXPECT_DOUBLE_EQ(other->Top(), c.readTop);
    EXPECT_DOUBLE_EQ(other->Left(), c.readLeft);
    EXPECT_TRUE(report->shown.empty());
    EXPECT_TRUE(ui->boxes.empty());
    // Clearing the folder before the end keeps the end of the object from saving again.
    pos.SetWertPfad("");
}
// With a comma, the sizes are read whole in the user's format, as 3000.5 and 2000.75. Top and left
// are read only up to the comma, so 750,25 becomes 750 and 1234,5 becomes 1234.
INSTANTIATE_TEST_SUITE_P(
    Formats, RoundTripTable,
    ::testing::Values(RoundTripCase{".", 1234.5, 750, 3000, 2000,
                                    "\"Version 1\"\r\n\"2000\"\r\n\"3000\"\r\n\"750\"\r\n\"1234.5\"\r\n", 1234.5, 750},
                      RoundTripCase{",", 1234.5, 750.25, 3000.5, 2000.75,
                                    "\"Version 1\"\r\n\"2000,75\"\r\n\"3000,5\"\r\n\"750,25\"\r\n\"1234,5\"\r\n", 1234,
                                    750}));

TEST_F(FrtTest, BandLinesWrittenAndRestored) {
    flag = 1;
    auto band = std::make_shared<FakeBand>();
    band->area = 2;
    band->horz = 450;
    band->vert = 999;
    auto form = MakeForm(-30, 15, 6000, 4000);
    {
        CFormPosition pos;
        pos.SetChildForm(form);
        pos.SetBand(band);
        pos.SetWertPfad(dir.path());
        pos.SetBenutzer("ZZ");
        pos.FormSpeichern();
    }
    // Line 9 from DockedHorzHeight in area 2; the band's name in CP1252.
    std::string expected = "\"Version 1\"\r\n\"4000\"\r\n\"6000\"\r\n\"15\"\r\n\"-30\"\r\n"
                           "\"tbM\xE4\"\r\n\"DockingArea\"\r\n2\r\n450\r\n";
    EXPECT_EQ(uitest::ReadBytes(File("frmTestZZ.frt")), expected);

    auto fresh = std::make_shared<FakeBand>();
    auto other = MakeForm(0, 0, 100, 100);
    CFormPosition pos;
    pos.SetChildForm(other);
    pos.SetBand(fresh);
    pos.SetWertPfad(dir.path());
    pos.SetBenutzer("ZZ");
    NoParent(pos);
    // Area and height are restored to the band of the same name; the width property is never set,
    // so it stays 0.
    pos.Positionieren();
    EXPECT_EQ(fresh->area, 2);
    EXPECT_EQ(fresh->horz, 450);
    EXPECT_EQ(fresh->vert, 0);
    EXPECT_DOUBLE_EQ(other->Left(), 0);  // -30 kept on the screen
    EXPECT_DOUBLE_EQ(other->Top(), 15);
}

TEST_F(FrtTest, BandInOtherAreaUsesWidthAndOtherNameStaysUnchanged) {
    flag = 1;
    auto band = std::make_shared<FakeBand>();
    band->area = 3;
    band->horz = 450;
    band->vert = 1200;
    auto form = MakeForm(0, 0, 3000, 2000);
    {
        CFormPosition pos;
        pos.SetChildForm(form);
        pos.SetBand(band);
        pos.SetWertPfad(dir.path());
        pos.SetBenutzer("AB");
    }
    // In area 3 the stored size is DockedVertWidth, 1200. The file is written by the end of the
    // object, without FormSpeichern.
    EXPECT_NE(uitest::ReadBytes(File("frmTestAB.frt")).find("\"DockingArea\"\r\n3\r\n1200\r\n"), std::string::npos);

    auto stranger = std::make_shared<FakeBand>();
    stranger->name = "tbOther";
    auto other = MakeForm(0, 0, 100, 100);
    CFormPosition pos;
    pos.SetChildForm(other);
    pos.SetBand(stranger);
    pos.SetWertPfad(dir.path());
    pos.SetBenutzer("AB");
    NoParent(pos);
    pos.Positionieren();
    // A band with another name gets none of the stored values, yet the form's own size is still
    // restored.
    EXPECT_EQ(stranger->puts, 0);
    EXPECT_DOUBLE_EQ(other->Width(), 3000);
}

// A band whose numbers are Singles: written with a Single's own digits.
class SingleBand : public Dispatchable {
public:
    // Get-only properties returning fixed Single values.
    const automation::ClassInfo& Class() const override {
        using namespace automation;
        static const ClassInfo info = [] {
            ClassInfo c;
            c.name = "SingleBand";
            c.defined = true;
            auto add = [&c](const char* n, VarType t, Variant v) {
                MemberInfo m;
                m.name = n;
                m.kind = MemberKind::PropertyGet;
                m.type = t;
                m.handler = [v](Dispatchable&, Args&) { return v; };
                m.dispid = int32_t(c.members.size() + 1);
                c.members.push_back(m);
            };
            add("Name", VarType::String, Variant(std::string("tbS")));
            add("DockingArea", VarType::Single, Variant(1.0f));
            add("DockedHorzHeight", VarType::Single, Variant(12.3f));
            add("DockedVertWidth", VarType::Single, Variant(-0.25f));
            return c;
        }();
        return info;
    }
};

TEST_F(FrtTest, SingleBandValuesKeepTheirOwnDigits) {
    flag = 1;
    auto form = MakeForm(0, 0, 3000, 2000);
    {
        CFormPosition pos;
        pos.SetChildForm(form);
        pos.SetBand(std::make_shared<SingleBand>());
        pos.SetWertPfad(dir.path());
        pos.SetBenutzer("AB");
        pos.FormSpeichern();
    }
    // 12.3f is written as 12.3, not as the longer digits it has as a double. Area 1 takes
    // DockedHorzHeight, like area 2.
    EXPECT_EQ(uitest::ReadBytes(File("frmTestAB.frt")),
              "\"Version 1\"\r\n\"2000\"\r\n\"3000\"\r\n\"0\"\r\n\"0\"\r\n"
              "\"tbS\"\r\n\"DockingArea\"\r\n1\r\n12.3\r\n");
    EXPECT_TRUE(report->shown.empty());
}

// With flag 0, the planted width of 900 is not applied and the later width of 4000 is not saved.
TEST_F(FrtTest, FlagOffNeitherReadsNorWrites) {
    flag = 0;
    auto form = MakeForm(0, 0, 3000, 2000);
    uitest::WriteBytes(File("frmTestAB.frt"), "\"Version 1\"\r\n\"900\"\r\n\"900\"\r\n\"0\"\r\n\"0\"\r\n");
    {
        CFormPosition pos;
        Attach(pos, form);
        NoParent(pos);
        pos.Positionieren(2);
        EXPECT_DOUBLE_EQ(form->Width(), 3000);  // not read
        EXPECT_DOUBLE_EQ(form->Left(), 0);
        form->SetWidth(4000);
    }
    EXPECT_EQ(uitest::ReadBytes(File("frmTestAB.frt")),
              "\"Version 1\"\r\n\"900\"\r\n\"900\"\r\n\"0\"\r\n\"0\"\r\n");  // not written
    EXPECT_TRUE(ui->boxes.empty());
}

TEST_F(FrtTest, MissingUserOrFolderShowsMessageThenPlacesByPosition) {
    flag = 1;
    struct Case {
        std::string user, folder, message;
    };
    // The user is checked before the folder, so with both empty the message names Benutzer.
    for (const Case& c : {Case{"", "", "CFormPosition:FormLaden:  Eigenschaft Benutzer nicht gesetzt"},
                          Case{"", dir.path(), "CFormPosition:FormLaden:  Eigenschaft Benutzer nicht gesetzt"},
                          Case{"AB", "", "CFormPosition:FormLaden:  Eigenschaft WertPfad nicht gesetzt"}}) {
        ui->boxes.clear();
        auto form = MakeForm(0, 0, 3000, 2000);
        CFormPosition pos;
        pos.SetChildForm(form);
        pos.SetBenutzer(c.user);
        pos.SetWertPfad(c.folder);
        NoParent(pos);
        pos.Positionieren(1);
        ASSERT_EQ(ui->boxes.size(), 1u);
        EXPECT_EQ(ui->boxes[0].prompt, c.message);
        EXPECT_EQ(ui->boxes[0].title, "");
        EXPECT_EQ(ui->boxes[0].shownTitle, "Lodrin4");
        EXPECT_EQ(ui->boxes[0].style, plat::vbCritical);
        // After the message, position 1 still places the form: 15360 - 3000 = 12360 at the top of
        // the screen.
        EXPECT_DOUBLE_EQ(form->Left(), 12360);  // top right of the screen
        EXPECT_DOUBLE_EQ(form->Top(), 0);
        pos.SetWertPfad("");  // no save at the end
    }
}

// Any marker other than "Version 1" makes the file apply nothing, and position 2 is then ignored
// too.
TEST_F(FrtTest, OtherMarkerAppliesNothingAndIgnoresPosition) {
    flag = 1;
    uitest::WriteBytes(File("frmTestAB.frt"), "\"Version 2\"\r\n\"900\"\r\n\"900\"\r\n\"0\"\r\n\"0\"\r\n");
    auto form = MakeForm(26000, 300, 3000, 2000);
    CFormPosition pos;
    Attach(pos, form);
    NoParent(pos);
    pos.Positionieren(2);
    EXPECT_DOUBLE_EQ(form->Width(), 3000);
    // Left 26000 plus width 3000 exceeds 27648, so the clamp sets 24648; top 300 stays.
    EXPECT_DOUBLE_EQ(form->Left(), kVirtualW - 3000);  // only kept on the screen
    EXPECT_DOUBLE_EQ(form->Top(), 300);
    pos.SetWertPfad("");
}

TEST_F(FrtTest, ReadingRules) {
    // Unquoted fields with blanks, commas between fields, a stored left beyond
    // the right edge, a top with a leading number only.
    flag = 1;
    // Blanks before a field and commas between fields are accepted. "12x" gives its leading 12,
    // and 99999 lies past the right edge.
    uitest::WriteBytes(File("frmTestAB.frt"), "\"Version 1\"\r\n  2500, 4000.5\r\n\"12x\",\"99999\"\r\n");
    auto form = MakeForm(0, 0, 100, 100);
    CFormPosition pos;
    Attach(pos, form);
    NoParent(pos);
    pos.Positionieren();
    EXPECT_DOUBLE_EQ(form->Height(), 2500);
    EXPECT_DOUBLE_EQ(form->Width(), 4000.5);
    EXPECT_DOUBLE_EQ(form->Top(), 12);
    EXPECT_DOUBLE_EQ(form->Left(), kVirtualW - 4000.5);  // the virtual screen's edge, not the primary's
    pos.SetWertPfad("");
}

// error is the number expected in the report: 13 when a field is no number in the user's format, 6
// when it is out of range.
struct BadSizeCase {
    const char* what;
    const char* separator;
    std::string file;
    int32_t error;
    double height, width;  // what was set before the error
};
void PrintTo(const BadSizeCase& c, std::ostream* os) { *os << c.what; }
class BadSizeTable : public FrtTest, public ::testing::WithParamInterface<BadSizeCase> {};

// A bad height or width, or a top or left beyond the Single range: reported, the
// values set before stay, and the form is placed by the position asked for (the
// file is closed: nothing holds it).
TEST_P(BadSizeTable, IsReportedAndThePositionPlacesTheForm) {
    const BadSizeCase& c = GetParam();
    flag = 1;
    UseDecimalSeparator(c.separator);
    uitest::WriteBytes(File("frmTestAB.frt"), "\"Version 1\"\r\n" + c.file);
    auto form = MakeForm(0, 0, 3000, 2000);
    CFormPosition pos;
    Attach(pos, form);
    NoParent(pos);
    pos.Positionieren();
    ASSERT_EQ(report->shown.size(), 1u);
    EXPECT_EQ(report->shown[0].number[0], c.error);
    EXPECT_EQ(report->shown[0].procedure[0], "Function FormLaden");
    EXPECT_DOUBLE_EQ(form->Height(), c.height);
    EXPECT_DOUBLE_EQ(form->Width(), c.width);
    // Centred on the 1024 x 768 pixel screen at 15 twips per pixel. For width 800 that gives
    // (15360 - 800) / 2 = 7280.
    EXPECT_DOUBLE_EQ(form->Left(), (1024 * 15 - c.width) / 2);  // centred on the primary screen
    EXPECT_DOUBLE_EQ(form->Top(), (768 * 15 - c.height) / 2);
    pos.SetWertPfad("");
}
INSTANTIATE_TEST_SUITE_P(
    Sizes, BadSizeTable,
    ::testing::Values(
        BadSizeCase{"only the marker line: the empty height is no number", ".", "", 13, 2000, 3000},
        BadSizeCase{"height beyond the Single range", ".", "\"1E39\"\r\n\"900\"\r\n\"0\"\r\n\"0\"\r\n", 6, 2000, 3000},
        BadSizeCase{"width beyond the Single range", ".", "\"900\"\r\n\"-4E+38\"\r\n\"0\"\r\n\"0\"\r\n", 6, 900, 3000},
        BadSizeCase{"top beyond the Single range", ".", "\"900\"\r\n\"800\"\r\n\"5E38\"\r\n\"0\"\r\n", 6, 900, 800},
        BadSizeCase{"left beyond any number", ".", "\"900\"\r\n\"800\"\r\n\"0\"\r\n\"1E999\"\r\n", 6, 900, 800},
        BadSizeCase{"a full stop where the user writes a comma", ",", "\"900.5\"\r\n\"800\"\r\n\"0\"\r\n\"0\"\r\n", 13,
                    2000, 3000},
        BadSizeCase{"a comma where the user writes a full stop", ".", "\"900\"\r\n\"800,5\"\r\n\"0\"\r\n\"0\"\r\n", 13,
                    900, 3000}));

// A left of 1e39 cannot be written as a Single: error 6 is reported and no file is created at all.
TEST_F(FrtTest, PositionBeyondTheSingleRangeIsNotWritten) {
    flag = 1;
    auto form = MakeForm(1e39, 0, 3000, 2000);
    CFormPosition pos;
    Attach(pos, form);
    pos.FormSpeichern();
    ASSERT_EQ(report->shown.size(), 1u);
    EXPECT_EQ(report->shown[0].number[0], 6);
    EXPECT_FALSE(std::filesystem::exists(File("frmTestAB.frt")));
    pos.SetWertPfad("");
}

// At the end of the object a minimized form is not saved, while a maximized one is.
TEST_F(FrtTest, MinimizedNotSavedMaximizedSaved) {
    flag = 1;
    auto form = MakeForm(100, 200, 3000, 2000);
    form->SetWindowState(plat::vbMinimized);
    {
        CFormPosition pos;
        Attach(pos, form);
    }
    EXPECT_FALSE(std::filesystem::exists(File("frmTestAB.frt")));
    form->SetWindowState(plat::vbMaximized);
    {
        CFormPosition pos;
        Attach(pos, form);
    }
    EXPECT_TRUE(std::filesystem::exists(File("frmTestAB.frt")));
}

// The file is written with no user part, but reading stops at the missing user, so this file is
// never read.
TEST_F(FrtTest, EmptyUserWritesAFileThatIsNeverRead) {
    flag = 1;
    auto form = MakeForm(100, 200, 3000, 2000);
    {
        CFormPosition pos;
        pos.SetChildForm(form);
        pos.SetWertPfad(dir.path());
    }
    EXPECT_TRUE(std::filesystem::exists(File("frmTest.frt")));
}

// Saving without a form gives error 91. Saving into a folder that does not exist gives a second
// report.
TEST_F(FrtTest, SaveWithoutFormOrIntoMissingFolderIsReported) {
    flag = 1;
    {
        CFormPosition pos;
        pos.SetWertPfad(dir.path());
        pos.FormSpeichern();
        pos.SetWertPfad("");
    }
    ASSERT_EQ(report->shown.size(), 1u);
    EXPECT_EQ(report->shown[0].number[0], 91);
    auto form = MakeForm(100, 200, 3000, 2000);
    CFormPosition pos;
    pos.SetChildForm(form);
    pos.SetWertPfad(dir.path() + "/missing");
    pos.SetBenutzer("AB");
    pos.FormSpeichern();
    EXPECT_EQ(report->shown.size(), 2u);
    pos.SetWertPfad("");
}

// A user code or addition with a separator or NUL would put the file outside the
// folder: such a name is neither written nor read.
class UnsafeNameTable : public FrtTest, public ::testing::WithParamInterface<std::pair<std::string, std::string>> {};

// A separator or NUL in either the addition or the user empties FileName. Nothing is then read, so
// the width stays 3000, and nothing is written, so only two entries exist.
TEST_P(UnsafeNameTable, NameIsUnusable) {
    flag = 1;
    std::filesystem::create_directories(dir.path() + "/sub");
    const auto& [zusatz, user] = GetParam();
    // A file where the escaped name would point: it must not be read.
    uitest::WriteBytes(dir.path() + "/sub/frmTest.frt", "\"Version 1\"\r\n\"900\"\r\n\"900\"\r\n\"0\"\r\n\"0\"\r\n");
    auto form = MakeForm(0, 0, 3000, 2000);
    {
        CFormPosition pos;
        pos.SetChildForm(form);
        pos.SetWertPfad(dir.path() + "/sub");
        pos.SetFormZusatzBezeichnung(zusatz);
        pos.SetBenutzer(user);
        EXPECT_EQ(pos.FileName(), "");
        NoParent(pos);
        pos.Positionieren(2);
        EXPECT_DOUBLE_EQ(form->Width(), 3000);
        form->SetWidth(5000);
        pos.FormSpeichern();
    }
    size_t count = 0;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
        (void)e;
        ++count;
    }
    EXPECT_EQ(count, 2u);  // the folder "sub" and the planted file only
    EXPECT_TRUE(report->shown.empty());
}
INSTANTIATE_TEST_SUITE_P(
    Names, UnsafeNameTable,
    ::testing::Values(std::make_pair(std::string("/../"), std::string("AB")),
                      std::make_pair(std::string(""), std::string("..\\..\\x")),
                      std::make_pair(std::string("a/b"), std::string("AB")),
                      std::make_pair(std::string(""), std::string("A\0B", 3)),
                      std::make_pair(std::string("\\"), std::string(""))));

// FormZusatzBezeichnung appears twice, for Let and Get. ParentHwnd has only a Let, as the last
// check confirms.
TEST(FormPositionAutomation, Identity) {
    const auto& c = automation::TypeLib().Get("CFormPosition");
    EXPECT_EQ(c.clsid, "A842C769-B1BA-47CC-99B0-C23321A746A6");
    EXPECT_EQ(c.defaultInterface.iid, "E7498958-7B23-4DB9-A0CC-AB707C8D4B8D");
    EXPECT_EQ(c.flags, automation::kGlobalClassFlags);
    ASSERT_TRUE(c.defined);
    std::vector<std::pair<std::string, int32_t>> order;
    for (const auto& m : c.members) order.emplace_back(m.name, m.dispid);
    std::vector<std::pair<std::string, int32_t>> expected{
        {"ParentHwnd", 0x68030005}, {"ChildForm", 0x68030004},     {"Band", 0x68030003},
        {"FormZusatzBezeichnung", 0x68030002}, {"FormZusatzBezeichnung", 0x68030002},
        {"Positionieren", 0x60030006}, {"Benutzer", 0x68030001},  {"WertPfad", 0x68030000},
        {"FormSpeichern", 0x60030009}};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(c.FindMember("ParentHwnd", automation::MemberKind::PropertyGet), nullptr);
}

TEST_F(FormPositionTest, LateBoundUse) {
    auto obj = automation::CreateObject("Lodrin4.CFormPosition");
    auto form = MakeForm(0, 0, 3000, 2000);
    // Object properties are set by reference, plain values by PutProperty.
    obj->PutRef("ChildForm", form);
    obj->PutProperty("FormZusatzBezeichnung", Variant("Z"));
    EXPECT_EQ(obj->GetProperty("FormZusatzBezeichnung").AsString(), "Z");
    // No parent, so position 2 puts the form at the screen's left edge, and the call without an
    // argument centres it at 6180.
    obj->Call("Positionieren", {Variant(int32_t(2))});
    EXPECT_DOUBLE_EQ(form->Left(), 0);
    obj->Call("Positionieren");
    EXPECT_DOUBLE_EQ(form->Left(), 6180);
}

}  // namespace

namespace {

class FormPositionQtTest : public uitest::QtFixture {};

TEST_F(FormPositionQtTest, QtFormGeometryAndCapOnAUserResize) {
    auto f = std::make_shared<plat::Form>("frmQt");
    f->Move(1500, 750);
    f->SetWidth(3000);
    f->SetHeight(1500);
    f->Show();
    QWidget* w = uitest::WidgetOf(*f);
    ASSERT_NE(w, nullptr);
    // Twips divided by twips per pixel give the pixel rectangle the window must have.
    int32_t tx = ui->TwipsPerPixelX();
    plat::Rect r;
    ASSERT_TRUE(plat::GetWindowRect(f->hWnd(), r));
    EXPECT_EQ(r.left, 1500 / tx);
    EXPECT_EQ(r.right - r.left, 3000 / tx);
    // The rectangle must still hold after the window system has answered the placement, frame
    // included.
    Pump(50);  // the window system's answer to the placement
    ASSERT_TRUE(plat::GetWindowRect(f->hWnd(), r));
    EXPECT_EQ(r.left, 1500 / tx);
    EXPECT_EQ(r.right - r.left, 3000 / tx);
    QRect outer = w->frameGeometry();
    EXPECT_EQ(outer.x(), 1500 / tx);
    EXPECT_EQ(outer.width(), 3000 / tx);
    CFormPosition pos;
    pos.SetChildForm(f);
    // A resize in pixels past the cap comes back as a width of exactly 32768 twips.
    w->resize(40000 / tx + 10, w->height());  // the user drags the window wider than the cap
    EXPECT_DOUBLE_EQ(f->Width(), 32768);
    f->Unload();
}

}  // namespace
