// The automation layer: what COM gave Lodrin4's public classes.
//
//  - Variant: empty, null, Integer (16-bit), Long (32-bit), Single, Double,
//    Boolean, String (UTF-8 inside the programs), Object.
//  - The type library "Lodrin4" 1.0 (locale 0x409): classes with CLSID, flags,
//    default interface (IID, flags, members in interface order with DISPIDs,
//    kinds and types), an optional event interface, and the public enumerations.
//  - Dispatch by member name (case ignored) and by DISPID, with the errors a
//    late-bound caller saw: 438 unknown member, 450 wrong number of arguments,
//    13 type mismatch (from the Variant conversions).
//  - Predeclared instances of the global classes, events delivered synchronously
//    to the holder, creation by ProgID (429 when the component is not registered).
//
// Errors are thrown as lodrin4::RtError with these numbers.
//
// How a class registers itself: one function in the same .cpp as its methods
// defines it, once per process, and two callers run it, a Registrar when the
// object file is loaded and the class's Class() on first use. The shared library
// loads every object file, so its type library is complete before any client
// looks; a program built from the static areas (the tests) loads only the
// object files it references, and there Class() is what registers the class.
// Either way the guard makes it happen exactly once.
//
//     namespace {
//     using namespace automation;
//     void DefineCKorZip() {
//         static const bool done = [] {
//             ClassDef d("CKorZip");                 // identity comes from the
//             d.factory = [] { return std::make_shared<CKorZip>(); };   // declaration
//             d.Get("ZipDateiName", 0x68030007, VarType::String,
//                   [](Dispatchable& o, Args&) { return Variant(static_cast<CKorZip&>(o).ZipDateiName()); });
//             d.Let("ZipDateiName", 0x68030007, VarType::String, [](Dispatchable& o, Args& a) {
//                 static_cast<CKorZip&>(o).SetZipDateiName(a[0].AsString());
//                 return Variant();
//             });
//             d.Method("GetDateiInZipDatei", 0x60030010, VarType::String, {{"Index", VarType::Long}},
//                   [](Dispatchable& o, Args& a) { return Variant(static_cast<CKorZip&>(o).GetDateiInZipDatei(a[0].AsLong())); });
//             d.Event("FileStatus", 1, {{"sFileName", VarType::String}, ..., {"pAbort", VarType::Boolean, true}});
//             TypeLib().Define(std::move(d));         // fills the declared class
//             return true;
//         }();
//         (void)done;
//     }
//     const Registrar registrar([] { DefineCKorZip(); });
//     }
//
// The class itself derives from automation::Dispatchable and answers its entry:
//
//     class LODRIN4_API CKorZip : public automation::Dispatchable {
//     public:
//         const automation::ClassInfo& Class() const override;   // DefinedClass(DefineCKorZip, "CKorZip")
//         ...
//         void Progress() { Args a{Variant("x.bmp"), ..., Variant(false)}; RaiseEvent("FileStatus", a);
//                           if (a[6].AsBoolean()) abort(); }   // by-reference argument read back
//     };
//
// A client (namespace lodrin4::automation):
//
//     auto zip = automation::CreateObject("Lodrin4.CKorZip");        // 429 if not registered
//     zip->PutProperty("ZipDateiName", Variant("/tmp/a.zip"));
//     zip->PutProperty("ZielPfad", Variant("/tmp/x"));
//     Variant ok = zip->Call("ZIPDateiEntpacken");                   // True when every entry was unpacked
//     zip->Call("ZipDateiInhaltLesen");                             // lists the archive's names
//     Variant first = zip->Call("GetDateiInZipDatei", {Variant(int32_t(1))});   // the first of them
//     auto cookie = zip->Advise([](const EventInfo& e, Args& a) { if (e.name == "FileStatus") a[6] = Variant(true); });
//     Variant dir = automation::Predeclared("CKorConst")->GetProperty("KAT_JAHR_DIR");   // "ka_"
//     Variant v = obj->Invoke(dispid, MemberKind::PropertyGet, args);                     // by DISPID
//
// Tests may register fakes of sibling components with RegisterComponent(progId, factory)
// and remove them with UnregisterComponent.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lodrin4/RtError.h"
#include "lodrin4/export.h"

namespace lodrin4::automation {

class Dispatchable;
using ObjectRef = std::shared_ptr<Dispatchable>;

// ---------------------------------------------------------------- Variant

enum class VarType : int16_t {
    Empty = 0,    // VT_EMPTY
    Null = 1,     // VT_NULL
    Integer = 2,  // VT_I2
    Long = 3,     // VT_I4
    Single = 4,   // VT_R4
    Double = 5,   // VT_R8
    String = 8,   // VT_BSTR
    Object = 9,   // VT_DISPATCH
    Boolean = 11, // VT_BOOL
    Variant = 12, // VT_VARIANT: a parameter or result that takes any of the above
    Void = 24,    // VT_VOID: no result (a Sub, a property let or set)
};
// "Integer", "Long", "Single", "Double", "Boolean", "String", "Object", "Variant", "Empty", "Null", "Void"
LODRIN4_API const char* TypeName(VarType t);

struct NullTag {};
inline constexpr NullTag kNull{};
inline bool operator==(NullTag, NullTag) { return true; }

class LODRIN4_API Variant {
public:
    Variant() = default;                  // Empty
    Variant(NullTag) : v_(NullTag{}) {}   // Null
    Variant(int16_t v) : v_(v) {}
    Variant(int32_t v) : v_(v) {}
    Variant(float v) : v_(v) {}
    Variant(double v) : v_(v) {}
    Variant(bool v) : v_(v) {}
    Variant(std::string v) : v_(std::move(v)) {}
    Variant(std::string_view v) : v_(std::string(v)) {}
    Variant(const char* v) : v_(std::string(v)) {}
    Variant(ObjectRef v) : v_(std::move(v)) {}

    VarType type() const;
    bool IsEmpty() const { return v_.index() == 0; }
    bool IsNull() const { return v_.index() == 1; }
    bool IsObject() const { return type() == VarType::Object; }

    // Coercions as a late-bound call made them: numbers convert among each other
    // (rounded half to even, overflow 6), numeric text converts to a number
    // (else type mismatch 13), Boolean True is -1, Empty is 0 / "" / False,
    // Null raises 94 (invalid use of Null), an object converts to nothing but
    // an object (13).
    int16_t AsInteger() const;
    int32_t AsLong() const;
    float AsSingle() const;
    double AsDouble() const;
    bool AsBoolean() const;
    std::string AsString() const;   // numbers in their shortest decimal form, True "True"
    ObjectRef AsObject() const;     // Nothing (nullptr) for Empty; 13 for other types

    // Exact access without conversion (nullptr when the held type differs).
    template <typename T> const T* get_if() const { return std::get_if<T>(&v_); }

    // Same type and same value (objects: same object).
    bool operator==(const Variant& o) const;
    bool operator!=(const Variant& o) const { return !(*this == o); }

private:
    std::variant<std::monostate, NullTag, int16_t, int32_t, float, double, bool, std::string, ObjectRef> v_;
};

using Args = std::vector<Variant>;

// ---------------------------------------------------------------- type library

// Type flags of the type library (TYPEFLAGS).
enum TypeFlag : uint32_t {
    FAPPOBJECT = 0x1,
    FCANCREATE = 0x2,
    FLICENSED = 0x4,
    FPREDECLID = 0x8,
    FHIDDEN = 0x10,
    FCONTROL = 0x20,
    FDUAL = 0x40,
    FNONEXTENSIBLE = 0x80,
    FOLEAUTOMATION = 0x100,
    FRESTRICTED = 0x200,
    FAGGREGATABLE = 0x400,
    FREPLACEABLE = 0x800,
    FDISPATCHABLE = 0x1000,
};
// A global class: application object, creatable, predeclared.
inline constexpr uint32_t kGlobalClassFlags = FAPPOBJECT | FCANCREATE | FPREDECLID;   // 0x0B
// A class that clients create themselves.
inline constexpr uint32_t kCreatableClassFlags = FCANCREATE;                         // 0x02
// The default interface of every class: hidden, dual, non-extensible, OLE automation, dispatchable.
inline constexpr uint32_t kDualInterfaceFlags =
    FHIDDEN | FDUAL | FNONEXTENSIBLE | FOLEAUTOMATION | FDISPATCHABLE;               // 0x11D0
// An event (source) interface: a pure dispatch interface.
inline constexpr uint32_t kEventInterfaceFlags = FDISPATCHABLE;                      // 0x1000

enum class MemberKind { PropertyGet, PropertyLet, PropertySet, Method };
// "get", "let", "set", "method"
LODRIN4_API const char* KindName(MemberKind k);

struct ParamInfo {
    std::string name;
    VarType type = VarType::Variant;
    bool byRef = false;
    bool optional = false;
};

class Dispatchable;
// The body of a member: the object and its arguments (by-reference arguments
// may be changed in place). Let/Set receive the new value as the last argument.
using Handler = std::function<Variant(Dispatchable& self, Args& args)>;

struct MemberInfo {
    std::string name;
    int32_t dispid = 0;
    MemberKind kind = MemberKind::Method;
    VarType type = VarType::Void;       // result of a get or method; the value of a let/set
    std::vector<ParamInfo> params;      // for let/set: the indexes only (value not listed)
    std::string helpString;
    Handler handler;                    // empty while the member is declared only
};

struct EventInfo {
    std::string name;
    int32_t dispid = 0;
    std::vector<ParamInfo> params;
};

struct InterfaceInfo {
    std::string name;                   // "_CKorConst"
    std::string iid;                    // "E0311791-AAF9-4B97-81BC-0B5B55B0C2F2" (upper case, no braces)
    uint32_t flags = 0;
};

struct LODRIN4_API ClassInfo {
    std::string name;                   // "CKorConst"
    std::string progId;                 // "Lodrin4.CKorConst"
    std::string clsid;
    uint16_t versionMajor = 1, versionMinor = 0;
    uint32_t flags = 0;                 // class type flags
    InterfaceInfo defaultInterface;
    InterfaceInfo eventInterface;       // empty name: the class raises no events
    std::vector<MemberInfo> members;    // interface order
    std::vector<EventInfo> events;
    std::function<ObjectRef()> factory; // empty while declared only
    bool defined = false;               // members filled by the class's owner

    bool IsGlobal() const { return (flags & FPREDECLID) != 0; }
    // Lookup; nullptr when absent. Names ignore case.
    const MemberInfo* FindMember(std::string_view name, MemberKind kind) const;
    const MemberInfo* FindMember(int32_t dispid, MemberKind kind) const;
    const EventInfo* FindEvent(std::string_view name) const;
};

struct EnumMember {
    std::string name;
    int32_t value = 0;
};
struct LODRIN4_API EnumInfo {
    std::string name;
    std::vector<EnumMember> members;    // published order; values may repeat
    const EnumMember* Find(std::string_view name) const;   // case ignored; first match
};

// What the class's owner hands to TypeLibrary::Define.
struct LODRIN4_API ClassDef {
    explicit ClassDef(std::string className) : name(std::move(className)) {}
    std::string name;
    std::function<ObjectRef()> factory;
    std::vector<MemberInfo> members;
    std::vector<EventInfo> events;

    ClassDef& Get(std::string n, int32_t dispid, VarType t, Handler h, std::vector<ParamInfo> params = {});
    ClassDef& Let(std::string n, int32_t dispid, VarType t, Handler h, std::vector<ParamInfo> params = {});
    ClassDef& Set(std::string n, int32_t dispid, Handler h, std::vector<ParamInfo> params = {});
    ClassDef& Method(std::string n, int32_t dispid, VarType result, std::vector<ParamInfo> params, Handler h);
    ClassDef& Event(std::string n, int32_t dispid, std::vector<ParamInfo> params = {});
};

class TypeLibrary;
// The one type library of the process.
LODRIN4_API TypeLibrary& TypeLib();

class LODRIN4_API TypeLibrary {
public:
    static constexpr const char* kName = "Lodrin4";
    static constexpr const char* kLibId = "87221B05-C707-4582-A58D-AF68DC6E2C2C";
    static constexpr uint16_t kVersionMajor = 1, kVersionMinor = 0;
    static constexpr uint32_t kLcid = 0x409;

    // The eight classes of the library, in library order, each with its identity
    // (CLSID, ProgID, flags, interfaces); members come from Define.
    // (A deque: references to a ClassInfo stay valid while classes are defined.)
    const std::deque<ClassInfo>& Classes() const;
    const ClassInfo* Find(std::string_view className) const;   // case ignored
    const ClassInfo& Get(std::string_view className) const;    // throws 429 when absent
    // Fills a declared class with its members, events and factory. Identity
    // (CLSID, IID, flags) stays as declared. A second Define of a class replaces it.
    void Define(ClassDef def);

    const std::vector<EnumInfo>& Enums() const;
    const EnumInfo* FindEnum(std::string_view name) const;     // case ignored
    // Adds (or replaces, by name) a public enumeration; library order is the order of adding.
    void AddEnum(EnumInfo e);

    TypeLibrary(const TypeLibrary&) = delete;
    TypeLibrary& operator=(const TypeLibrary&) = delete;

private:
    friend TypeLibrary& TypeLib();
    TypeLibrary();
    ~TypeLibrary();
    // The classes and enumerations, defined by the library alone.
    struct Entries;
    std::unique_ptr<Entries> entries_;
};

// The entry of a class whose members `define` fills in (a function that guards
// itself, so calling it again costs nothing): what each class's Class() answers.
inline const ClassInfo& DefinedClass(void (*define)(), std::string_view className) {
    define();
    return TypeLib().Get(className);
}

// Runs a registration function during static initialisation.
struct Registrar {
    explicit Registrar(const std::function<void()>& fn) { fn(); }
};

// ---------------------------------------------------------------- objects

using EventSink = std::function<void(const EventInfo& event, Args& args)>;

class LODRIN4_API Dispatchable : public std::enable_shared_from_this<Dispatchable> {
public:
    Dispatchable();
    virtual ~Dispatchable();
    Dispatchable(const Dispatchable&) = delete;
    Dispatchable& operator=(const Dispatchable&) = delete;
    virtual const ClassInfo& Class() const = 0;

    // DISPID of a member name (case ignored); 438 when the class has no such member.
    int32_t GetIDOfName(std::string_view name) const;
    // Late-bound call. Checks: unknown DISPID or kind 438; argument count outside
    // [required, all] 450. Missing optional arguments are passed as Empty.
    Variant Invoke(int32_t dispid, MemberKind kind, Args& args);
    Variant Invoke(std::string_view name, MemberKind kind, Args& args);
    // Shorthands.
    Variant GetProperty(std::string_view name);
    Variant GetProperty(std::string_view name, Args args);
    void PutProperty(std::string_view name, Variant value);    // let
    void PutRef(std::string_view name, ObjectRef value);       // set
    Variant Call(std::string_view name, Args args = {});       // method (by-value arguments)
    Variant CallRef(std::string_view name, Args& args);        // method, by-reference arguments written back

    // Events: delivered synchronously, in the order of Advise, to every sink.
    int Advise(EventSink sink);
    void Unadvise(int cookie);

protected:
    // Raises an event of the class's event interface; sinks may change by-reference
    // arguments in place. 438 when the class declares no such event.
    void RaiseEvent(std::string_view eventName, Args& args);
    void RaiseEvent(std::string_view eventName) { Args none; RaiseEvent(eventName, none); }

private:
    // The event sinks of the object, made at its first Advise and defined by the
    // library alone: a class derived in a program built against the library
    // does not depend on their layout.
    struct Sinks;
    std::unique_ptr<Sinks> sinks_;
};

// Creation by ProgID: a class of the library ("Lodrin4.CKorZip") that is defined and
// creatable, or a component registered with RegisterComponent. 429 otherwise.
// A CLSID ("{17B7F0B0-...}", braces optional) may stand for the ProgID, both
// here and in RegisterComponent, for components that are created by CLSID.
LODRIN4_API ObjectRef CreateObject(std::string_view progId);
// Creation by class name of the library (the "New" of a client). 429 when not creatable.
LODRIN4_API ObjectRef CreateInstance(std::string_view className);
// Components outside the library (sibling programs' classes, fakes in tests). ProgIDs ignore case.
LODRIN4_API void RegisterComponent(std::string progId, std::function<ObjectRef()> factory);
LODRIN4_API void UnregisterComponent(std::string_view progId);
LODRIN4_API bool IsRegistered(std::string_view progId);

// The predeclared instance of a global class: created on first use, shared after.
// 429 when the class is not global or not defined.
LODRIN4_API ObjectRef Predeclared(std::string_view className);

}  // namespace lodrin4::automation
