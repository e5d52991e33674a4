// The automation layer: variants, the type library's identities, late-bound
// dispatch with its errors, events, creation by ProgID and predeclared instances.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/automation/automation.h"
#include "platform/rterror.h"
#include "support/error_of.h"

using namespace automation;

namespace {

using testutil::ErrorOf;

// A small class of our own, defined the way the library's classes define themselves.
class CDummy : public Dispatchable {
public:
    // Looks the class up by name in the type library on every call, and Get raises
    // errCantCreateObject for an unknown name, so DefineDummy must have run before any dispatch
    // reaches a CDummy.
    const ClassInfo& Class() const override { return TypeLib().Get("CAutomationDummy"); }
    // Backs the Name property through the Get and Let handlers that DefineDummy registers.
    std::string name;
    // Backs the Partner property; its Set handler stores the ObjectRef that AsObject returns, so
    // one dummy can hold another.
    ObjectRef partner;
    int created = 0;
    // Raises Progress for each step; stops when a sink sets the by-reference abort flag.
    int32_t Run(int32_t steps) {
        // Counts the steps whose Progress event was raised, including the step on which a sink
        // asked to stop: with 5 steps and an abort at percent 2, the result is 2.
        int32_t done = 0;
        for (int32_t i = 1; i <= steps; ++i) {
            // The arguments are rebuilt on each step, so the abort flag starts false every time;
            // sinks get them by reference through RaiseEvent and may overwrite a[1].
            Args a{Variant(i), Variant(false)};
            RaiseEvent("Progress", a);
            ++done;
            // Checked after the increment, so the step that was aborted still counts as done.
            if (a[1].AsBoolean()) break;
        }
        // Finished is raised with no arguments whether the loop ran out or was aborted.
        RaiseEvent("Finished");
        return done;
    }
};

// Every fixture SetUp calls this; the static flag makes the class get defined only once per
// process.
void DefineDummy() {
    static bool done = false;
    if (done) return;
    done = true;
    ClassDef d("CAutomationDummy");
    // The factory is what CreateInstance and CreateObject call to make each new dummy.
    d.factory = [] { return std::make_shared<CDummy>(); };
    // Get and Let of Name share one dispid; the member kind of the call decides which handler
    // runs.
    d.Get("Name", 0x68030001, VarType::String,
          [](Dispatchable& o, Args&) { return Variant(static_cast<CDummy&>(o).name); });
    d.Let("Name", 0x68030001, VarType::String, [](Dispatchable& o, Args& a) {
        static_cast<CDummy&>(o).name = a[0].AsString();
        return Variant();
    });
    d.Get("Partner", 0x68030000, VarType::Object,
          [](Dispatchable& o, Args&) { return Variant(static_cast<CDummy&>(o).partner); });
    // Partner holds an object, so it is assigned through Set, which PutRef reaches, and not
    // through Let.
    d.Set("Partner", 0x68030000, [](Dispatchable& o, Args& a) {
        static_cast<CDummy&>(o).partner = a[0].AsObject();
        return Variant();
    });
    // The third field of a parameter marks it by reference, the fourth optional; an omitted b
    // arrives Empty and 100 is used, so Add(1) gives 101.
    d.Method("Add", 0x60030002, VarType::Long, {{"a", VarType::Long}, {"b", VarType::Long, false, true}},
             [](Dispatchable&, Args& a) { return Variant(a[0].AsLong() + (a[1].IsEmpty() ? 100 : a[1].AsLong())); });
    // The handler writes n + 1 back into a[0] as int16_t, so the by-reference argument keeps type
    // Integer and CallRef turns 41 into 42.
    d.Method("Bump", 0x60030003, VarType::Void, {{"n", VarType::Integer, true}}, [](Dispatchable&, Args& a) {
        a[0] = Variant(static_cast<int16_t>(a[0].AsInteger() + 1));
        return Variant();
    });
    // The handler calls CDummy::Run, so the events raised there reach sinks while the Call is
    // still running.
    d.Method("Run", 0x60030004, VarType::Long, {{"steps", VarType::Long}},
             [](Dispatchable& o, Args& a) { return Variant(static_cast<CDummy&>(o).Run(a[0].AsLong())); });
    // percent goes by value and abort by reference, which is what lets a sink stop Run.
    d.Event("Progress", 1, {{"percent", VarType::Long}, {"abort", VarType::Boolean, true}});
    d.Event("Finished", 2);
    // After this the class is found by name, and by ProgID Lodrin4.CAutomationDummy, in any case.
    TypeLib().Define(std::move(d));
}

class AutomationTest : public ::testing::Test {
protected:
    // Only the tests that dispatch on the dummy need it defined; the Variant and type-library
    // tests do without the fixture.
    void SetUp() override { DefineDummy(); }
};

}  // namespace

// ---------------------------------------------------------------- Variant

TEST(AutomationVariant, HoldsEachTypeExactly) {
    EXPECT_EQ(Variant().type(), VarType::Empty);
    EXPECT_EQ(Variant(kNull).type(), VarType::Null);
    // The C++ argument type picks Integer or Long, and the Variant keeps it.
    EXPECT_EQ(Variant(int16_t{7}).type(), VarType::Integer);
    EXPECT_EQ(Variant(int32_t{7}).type(), VarType::Long);
    EXPECT_EQ(Variant(5.5f).type(), VarType::Single);
    EXPECT_EQ(Variant(5.5).type(), VarType::Double);
    EXPECT_EQ(Variant(true).type(), VarType::Boolean);
    EXPECT_EQ(Variant("x").type(), VarType::String);
    EXPECT_EQ(Variant(std::string("x")).type(), VarType::String);
    // A null ObjectRef still makes a Variant of type Object.
    EXPECT_EQ(Variant(ObjectRef()).type(), VarType::Object);
    // A 16-bit value stays 16-bit, a 32-bit one 32-bit, even where either would fit.
    EXPECT_NE(Variant(int16_t{1}), Variant(int32_t{1}));
    // get_if yields a pointer to the held value, or nullptr when the held type differs.
    EXPECT_EQ(*Variant(int16_t{-3}).get_if<int16_t>(), -3);
    EXPECT_EQ(Variant(int16_t{1}).get_if<int32_t>(), nullptr);
}

TEST(AutomationVariant, ConvertsLikeALateBoundCall) {
    EXPECT_EQ(Variant("12").AsLong(), 12);
    // The string is trimmed, parsed as 2.5 and rounded half to even, giving 2; 3.5 rounds to 4 by
    // the same rule.
    EXPECT_EQ(Variant(" 2.5 ").AsInteger(), 2);   // half to even
    EXPECT_EQ(Variant(3.5).AsLong(), 4);
    // True converts to -1 in both integer widths, and -1 converts back to True.
    EXPECT_EQ(Variant(true).AsLong(), -1);
    EXPECT_EQ(Variant(true).AsInteger(), -1);
    // Empty converts to 0, "" and False without raising.
    EXPECT_EQ(Variant().AsLong(), 0);
    EXPECT_EQ(Variant().AsString(), "");
    EXPECT_FALSE(Variant().AsBoolean());
    EXPECT_TRUE(Variant("True").AsBoolean());
    EXPECT_TRUE(Variant(int32_t{-1}).AsBoolean());
    EXPECT_EQ(Variant(int32_t{-2147483640}).AsString(), "-2147483640");
    // Singles and doubles print in their shortest form, 5.5 and 0.1, not with every binary digit.
    EXPECT_EQ(Variant(5.5f).AsString(), "5.5");
    EXPECT_EQ(Variant(0.1).AsString(), "0.1");
    EXPECT_EQ(Variant(false).AsString(), "False");
    EXPECT_FLOAT_EQ(Variant(int16_t{3}).AsSingle(), 3.0f);
}

TEST(AutomationVariant, ConversionErrors) {
    // Each conversion failure raises a runtime error, and ErrorOf catches it and returns its
    // number.
    EXPECT_EQ(ErrorOf([] { Variant("abc").AsLong(); }), plat::errTypeMismatch);
    EXPECT_EQ(ErrorOf([] { Variant(ObjectRef()).AsString(); }), plat::errTypeMismatch);
    EXPECT_EQ(ErrorOf([] { Variant("x").AsObject(); }), plat::errTypeMismatch);
    // Null is not Empty: it has no string form and raises errInvalidNull where Empty gives "".
    EXPECT_EQ(ErrorOf([] { Variant(kNull).AsString(); }), plat::errInvalidNull);
    // 40000 lies outside the Integer range -32768..32767, and 1e40 above the largest float, so
    // both overflow.
    EXPECT_EQ(ErrorOf([] { Variant(int32_t{40000}).AsInteger(); }), plat::errOverflow);
    EXPECT_EQ(ErrorOf([] { Variant(1e40).AsSingle(); }), plat::errOverflow);
}

// ---------------------------------------------------------------- type library

TEST(AutomationTypeLibrary, LibraryIdentity) {
    EXPECT_STREQ(TypeLibrary::kName, "Lodrin4");
    EXPECT_STREQ(TypeLibrary::kLibId, "87221B05-C707-4582-A58D-AF68DC6E2C2C");
    EXPECT_EQ(TypeLibrary::kVersionMajor, 1);
    EXPECT_EQ(TypeLibrary::kVersionMinor, 0);
    EXPECT_EQ(TypeLibrary::kLcid, 0x409u);
}

TEST(AutomationTypeLibrary, DeclaresTheEightClassesWithTheirIdentities) {
    struct Expect {
        const char* name;
        const char* clsid;
        const char* iid;
        uint32_t flags;
        const char* eventIid;
    };
    // The rows follow the order in which the library declares its classes; an empty event iid
    // means the class has no event interface.
    const Expect expected[] = {
        {"CGlbConst", "AED81928-80BC-4B9C-A60D-4855022868B4", "BFCC58F0-522D-49C1-90AB-CF1FF702721A", 0x0B, ""},
        {"CKorConst", "48466243-6104-49F2-8A75-B6AF478704AF", "E0311791-AAF9-4B97-81BC-0B5B55B0C2F2", 0x0B, ""},
        {"CKorIni", "A0A9DD4F-1024-4DCC-8B5B-BB8B4D551FA1", "1F90D921-1A08-4F78-9EA0-5524FE163759", 0x0B, ""},
        {"CDialog", "1FA8B110-0B0E-450C-BC6A-8E7D4A6BBE51", "A8731ED7-6748-414B-BF3B-743981B69401", 0x0B, ""},
        {"CKoInfo", "9F59FAE4-B0E4-40F9-8481-CFD7C8C046FF", "A91AA89D-8DB3-4E5B-BF45-B3D884C2B126", 0x0B,
         "FBE6C057-E736-46CF-9D42-540CC427F4D9"},
        {"CFormPosition", "A842C769-B1BA-47CC-99B0-C23321A746A6", "E7498958-7B23-4DB9-A0CC-AB707C8D4B8D", 0x0B, ""},
        {"CKorZip", "429C4356-B7F6-481D-815A-6F4EF944AC2B", "E65FF04F-12E1-4B78-B678-AFBC4DD1B7C5", 0x02,
         "E433263E-03EF-456A-9741-B07D3A428344"},
        {"CLodrin", "DF8034B2-F1FB-451A-8349-6D9F53DCC4D9", "6B32D8A4-604D-458D-B75B-23B2F00362B4", 0x02, ""},
    };
    // Classes defined later, such as the dummy, follow the eight declared ones, so only the first
    // eight are checked.
    const auto& classes = TypeLib().Classes();
    ASSERT_GE(classes.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(expected[i].name);
        const ClassInfo& c = classes[i];
        EXPECT_EQ(c.name, expected[i].name);
        EXPECT_EQ(c.clsid, expected[i].clsid);
        EXPECT_EQ(c.flags, expected[i].flags);
        // The ProgID is the library name, a dot and the class name; the default interface takes
        // one underscore before the class name, the event interface two.
        EXPECT_EQ(c.progId, std::string("Lodrin4.") + expected[i].name);
        EXPECT_EQ(c.defaultInterface.name, std::string("_") + expected[i].name);
        EXPECT_EQ(c.defaultInterface.iid, expected[i].iid);
        EXPECT_EQ(c.defaultInterface.flags, 0x11D0u);
        EXPECT_EQ(c.eventInterface.iid, expected[i].eventIid);
        if (*expected[i].eventIid) {
            EXPECT_EQ(c.eventInterface.name, std::string("__") + expected[i].name);
        }
        EXPECT_EQ(c.versionMajor, 1);
        EXPECT_EQ(c.versionMinor, 0);
    }
    // Find ignores case and points into Classes() itself, so the address of the second entry must
    // match.
    EXPECT_EQ(TypeLib().Find("ckorconst"), &classes[1]);
    EXPECT_EQ(ErrorOf([] { TypeLib().Get("CNoSuchClass"); }), plat::errCantCreateObject);
}

TEST(AutomationTypeLibrary, EnumerationsKeepOrderDuplicatesAndNegatives) {
    // Members keep their insertion order, including two names with the value 1 and a value near
    // the bottom of the Long range.
    TypeLib().AddEnum({"ETestOrder", {{"b", 2}, {"a", 1}, {"a2", 1}, {"neg", -2147483640}}});
    const EnumInfo* e = TypeLib().FindEnum("etestorder");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->members.size(), 4u);
    EXPECT_EQ(e->members[0].name, "b");
    EXPECT_EQ(e->members[2].value, 1);
    EXPECT_EQ(e->members[3].value, -2147483640);
    // Member lookup ignores case, and an unknown member gives nullptr, not an error.
    EXPECT_EQ(e->Find("NEG")->value, -2147483640);
    EXPECT_EQ(e->Find("none"), nullptr);
}

// ---------------------------------------------------------------- dispatch

TEST_F(AutomationTest, DispatchByNameIgnoresCaseAndByDispid) {
    // CreateInstance takes the bare class name, where CreateObject takes a ProgID or a CLSID.
    ObjectRef o = CreateInstance("CAutomationDummy");
    o->PutProperty("NAME", Variant("abc"));
    EXPECT_EQ(o->GetProperty("name").AsString(), "abc");
    EXPECT_EQ(o->GetIDOfName("nAmE"), 0x68030001);
    Args none;
    EXPECT_EQ(o->Invoke(0x68030001, MemberKind::PropertyGet, none).AsString(), "abc");
    // The string "3" is converted by the declared Long type of b; the result is a Long 5, which an
    // Integer 5 would not equal.
    Args two{Variant(int32_t{2}), Variant("3")};
    EXPECT_EQ(o->Invoke(0x60030002, MemberKind::Method, two), Variant(int32_t{5}));
}

TEST_F(AutomationTest, UnknownMemberIs438) {
    ObjectRef o = CreateInstance("CAutomationDummy");
    EXPECT_EQ(ErrorOf([&] { o->GetProperty("Nope"); }), plat::errNoSuchMember);
    EXPECT_EQ(ErrorOf([&] { o->GetIDOfName("Nope"); }), plat::errNoSuchMember);
    Args none;
    EXPECT_EQ(ErrorOf([&] { o->Invoke(0x12345, MemberKind::PropertyGet, none); }), plat::errNoSuchMember);
    // A known DISPID with the wrong kind: "Add" is a method, not a property.
    EXPECT_EQ(ErrorOf([&] { o->Invoke(0x60030002, MemberKind::PropertyGet, none); }), plat::errNoSuchMember);
    // A property without a let cannot be assigned.
    EXPECT_EQ(ErrorOf([&] { o->PutProperty("Add", Variant(int32_t{1})); }), plat::errNoSuchMember);
}

TEST_F(AutomationTest, WrongArgumentCountIs450AndOptionalArgumentsAreEmpty) {
    ObjectRef o = CreateInstance("CAutomationDummy");
    // Add needs one argument and takes at most two; Name takes none, so even one argument to its
    // Get fails the same way.
    EXPECT_EQ(ErrorOf([&] { o->Call("Add"); }), plat::errWrongArgCount);
    EXPECT_EQ(ErrorOf([&] { o->Call("Add", {Variant(int32_t{1}), Variant(int32_t{2}), Variant(int32_t{3})}); }),
              plat::errWrongArgCount);
    EXPECT_EQ(ErrorOf([&] { o->GetProperty("Name", {Variant(int32_t{1})}); }), plat::errWrongArgCount);
    EXPECT_EQ(o->Call("Add", {Variant(int32_t{1})}).AsLong(), 101);   // b omitted
}

TEST_F(AutomationTest, TypeMismatchInAnArgumentIs13) {
    ObjectRef o = CreateInstance("CAutomationDummy");
    // "x" cannot become a Long for a, so the call fails before the handler runs.
    EXPECT_EQ(ErrorOf([&] { o->Call("Add", {Variant("x"), Variant(int32_t{1})}); }), plat::errTypeMismatch);
}

TEST_F(AutomationTest, ByReferenceArgumentsAreWrittenBack) {
    ObjectRef o = CreateInstance("CAutomationDummy");
    Args a{Variant(int16_t{41})};
    o->CallRef("Bump", a);
    EXPECT_EQ(a[0], Variant(int16_t{42}));
}

TEST_F(AutomationTest, ObjectPropertiesBySet) {
    ObjectRef o = CreateInstance("CAutomationDummy");
    ObjectRef p = CreateInstance("CAutomationDummy");
    // PutRef assigns through the Set handler, and the getter hands back the very object p.
    o->PutRef("Partner", p);
    EXPECT_EQ(o->GetProperty("Partner").AsObject(), p);
    // A new dummy's Name is the empty string.
    EXPECT_EQ(o->GetProperty("Partner").AsObject()->GetProperty("Name").AsString(), "");
}

TEST_F(AutomationTest, EventsReachTheHolderSynchronouslyInOrder) {
    auto o = CreateInstance("CAutomationDummy");
    std::vector<std::string> seen;
    // Advise returns a cookie for Unadvise; the sink runs inside RaiseEvent, before Call returns.
    int cookie = o->Advise([&](const EventInfo& e, Args& a) {
        seen.push_back(e.name + (a.empty() ? "" : " " + a[0].AsString()));
        // Writing a[1] sets the by-reference abort flag, so Run stops after step 2 and returns 2.
        if (e.name == "Progress" && a[0].AsLong() == 2) a[1] = Variant(true);   // by-reference abort
    });
    EXPECT_EQ(o->Call("Run", {Variant(int32_t{5})}).AsLong(), 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"Progress 1", "Progress 2", "Finished"}));
    // Without a sink nothing is seen and Run goes through all three steps.
    o->Unadvise(cookie);
    seen.clear();
    EXPECT_EQ(o->Call("Run", {Variant(int32_t{3})}).AsLong(), 3);
    EXPECT_TRUE(seen.empty());
    // FindEvent ignores case; the flag of the second parameter is what makes abort writable.
    const EventInfo* e = o->Class().FindEvent("progress");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->dispid, 1);
    EXPECT_TRUE(e->params[1].byRef);
}

// ---------------------------------------------------------------- creation

TEST_F(AutomationTest, UnregisteredComponentIs429) {
    EXPECT_FALSE(IsRegistered("Kv4_1dbc.CAppDbConv"));
    EXPECT_EQ(ErrorOf([] { CreateObject("Kv4_1dbc.CAppDbConv"); }), plat::errCantCreateObject);
    // Declared but not (yet) defined classes cannot be created either.
    if (!TypeLib().Get("CLodrin").defined) {
        EXPECT_EQ(ErrorOf([] { CreateObject("Lodrin4.CLodrin"); }), plat::errCantCreateObject);
    }
}

TEST_F(AutomationTest, RegisteredComponentIsCreatedByProgIdIgnoringCase) {
    int made = 0;
    // The factory runs once for each CreateObject; the ProgID is matched in any case.
    RegisterComponent("Kv4_2Kil.CAppKill", [&] {
        ++made;
        return std::make_shared<CDummy>();
    });
    EXPECT_TRUE(IsRegistered("kv4_2kil.cappkill"));
    ObjectRef o = CreateObject("KV4_2KIL.CAPPKILL");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(made, 1);
    // Unregistering makes creation fail again, leaving the registry as the test found it.
    UnregisterComponent("Kv4_2Kil.CAppKill");
    EXPECT_EQ(ErrorOf([] { CreateObject("Kv4_2Kil.CAppKill"); }), plat::errCantCreateObject);
}

TEST_F(AutomationTest, ComponentsCreatedByClsid) {
    // Before registration the CLSID cannot be created; afterwards braces and case do not matter,
    // neither for creating nor for unregistering.
    const char* clsid = "{17B7F0B0-A892-4F81-9827-5EA8C947C4C1}";
    EXPECT_EQ(ErrorOf([&] { CreateObject(clsid); }), plat::errCantCreateObject);
    RegisterComponent(clsid, [] { return std::make_shared<CDummy>(); });
    EXPECT_NE(CreateObject("17b7f0b0-a892-4f81-9827-5ea8c947c4c1"), nullptr);   // braces and case do not matter
    UnregisterComponent("17B7F0B0-A892-4F81-9827-5EA8C947C4C1");
    EXPECT_FALSE(IsRegistered(clsid));
}

TEST_F(AutomationTest, PredeclaredInstancesOnlyForGlobalClasses) {
    // The dummy is creatable but not global.
    EXPECT_EQ(ErrorOf([] { Predeclared("CAutomationDummy"); }), plat::errCantCreateObject);
    EXPECT_EQ(ErrorOf([] { Predeclared("CNoSuchClass"); }), plat::errCantCreateObject);
    EXPECT_NE(CreateObject("Lodrin4.CAutomationDummy"), nullptr);
}

TEST(AutomationPredeclared, SharedUntilReset) {
    // A global class of our own, so the test needs none of the library's classes.
    static bool once = [] {
        ClassDef d("CAutomationGlobalDummy");
        d.factory = [] { return std::make_shared<CDummy>(); };
        TypeLib().Define(std::move(d));
        return true;
    }();
    (void)once;
    // Defined outside the declared eight: creatable, not global. Make it global for this test.
    auto& c = const_cast<ClassInfo&>(TypeLib().Get("CAutomationGlobalDummy"));
    c.flags = kGlobalClassFlags;
    // Predeclared hands out one shared instance for any spelling of the name until
    // ResetPredeclared, after which a new one is made.
    ObjectRef a = Predeclared("CAutomationGlobalDummy");
    EXPECT_EQ(Predeclared("cautomationglobaldummy"), a);
    ResetPredeclared();
    EXPECT_NE(Predeclared("CAutomationGlobalDummy"), a);
}
