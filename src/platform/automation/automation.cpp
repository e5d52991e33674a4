/*
 * Provides Variant conversions, a type library of class metadata with member lookup, late-bound
 * dispatch by name or dispid, event sinks and object creation. TypeLibrary's constructor declares
 * classes with fixed identities, and Define later fills one from a ClassDef. Invoke checks the
 * argument count against the member's params, pads omitted optional arguments with Empty and calls
 * the handler. CreateObject looks first in a registry of factories keyed by ProgID or CLSID, then
 * among the library's classes. Predeclared keeps one instance per global class until
 * ResetPredeclared.
 */
#include "platform/automation/automation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "platform/rterror.h"
#include "platform/text.h"
#include "platform/vbnum.h"

namespace lodrin4::automation {

namespace {

using plat::EqualsIgnoreAsciiCase;
using plat::LowerAscii;

// Key of a component: its ProgID, or its CLSID with or without braces; case ignored.
std::string Key(std::string_view id) {
    // Strips one pair of braces, so "{ABC}" and "ABC" both give the key "abc"; a ProgID is only
    // lowered.
    if (id.size() >= 2 && id.front() == '{' && id.back() == '}') id = id.substr(1, id.size() - 2);
    return LowerAscii(id);
}

// Shortest text that reads back as the same number, with the precision that
// the number's type carries (7 significant digits for Single, 15 for Double).
std::string FormatReal(double v, int digits) {
    // NaN and the infinities get fixed words rather than the "NAN" or "INF" that %G would print.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    char buf[64];
    // %G with the type's significant digits drops trailing zeros and switches to exponent form for
    // large or small magnitudes. For example, 0.1f gives "0.1" with 7 digits but would give
    // "0.100000001490116" with 15.
    std::snprintf(buf, sizeof buf, "%.*G", digits, v);
    std::string s(buf);
    // "1.5E-05" -> "1.5E-05" is the runtime's form too; only drop a "+" in exponents.
    auto e = s.find("E+");
    // For example, 1e20 prints as "1E+20" and becomes "1E20".
    if (e != std::string::npos) s.erase(e + 1, 1);
    return s;
}

}  // namespace

// ---------------------------------------------------------------- Variant

const char* TypeName(VarType t) {
    switch (t) {
        case VarType::Empty: return "Empty";
        case VarType::Null: return "Null";
        case VarType::Integer: return "Integer";
        case VarType::Long: return "Long";
        case VarType::Single: return "Single";
        case VarType::Double: return "Double";
        case VarType::String: return "String";
        case VarType::Object: return "Object";
        case VarType::Boolean: return "Boolean";
        case VarType::Variant: return "Variant";
        case VarType::Void: return "Void";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

const char* KindName(MemberKind k) {
    switch (k) {
        case MemberKind::PropertyGet: return "get";
        case MemberKind::PropertyLet: return "let";
        case MemberKind::PropertySet: return "set";
        case MemberKind::Method: return "method";
    }
    return "?";
}

VarType Variant::type() const {
    // Follows the order of the alternatives in v_, where index 6 is bool and 7 is string, which
    // differs from the VarType order. Every index from 8 on counts as Object.
    switch (v_.index()) {
        case 0: return VarType::Empty;
        case 1: return VarType::Null;
        case 2: return VarType::Integer;
        case 3: return VarType::Long;
        case 4: return VarType::Single;
        case 5: return VarType::Double;
        case 6: return VarType::Boolean;
        case 7: return VarType::String;
        default: return VarType::Object;
    }
}

double Variant::AsDouble() const {
    switch (type()) {
        case VarType::Empty: return 0.0;
        // Empty counts as 0, while Null raises the invalid-use-of-Null error.
        case VarType::Null: plat::Raise(plat::errInvalidNull);
        case VarType::Integer: return *get_if<int16_t>();
        case VarType::Long: return *get_if<int32_t>();
        case VarType::Single: return *get_if<float>();
        case VarType::Double: return *get_if<double>();
        // True is -1, as in Basic.
        case VarType::Boolean: return *get_if<bool>() ? -1.0 : 0.0;
        case VarType::String: return plat::TextToDouble(*get_if<std::string>());
        default: plat::Raise(plat::errTypeMismatch);
    }
}

int16_t Variant::AsInteger() const {
    if (auto p = get_if<int16_t>()) return *p;
    if (auto p = get_if<bool>()) return *p ? -1 : 0;
    // Other types go through AsDouble and then CInt, so text such as "12" is parsed first and then
    // rounded and range-checked by CInt.
    return plat::CInt(AsDouble());
}

int32_t Variant::AsLong() const {
    if (auto p = get_if<int32_t>()) return *p;
    if (auto p = get_if<int16_t>()) return *p;
    if (auto p = get_if<bool>()) return *p ? -1 : 0;
    // Integer widens to Long directly; other types are rounded and range-checked by CLng after
    // AsDouble.
    return plat::CLng(AsDouble());
}

float Variant::AsSingle() const {
    if (auto p = get_if<float>()) return *p;
    double d = AsDouble();
    // Only finite values beyond float range overflow; NaN and the infinities convert as they are.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) plat::Raise(plat::errOverflow);
    return static_cast<float>(d);
}

bool Variant::AsBoolean() const {
    if (auto p = get_if<bool>()) return *p;
    if (auto p = get_if<std::string>()) {
        // The words "True" and "False", in any ASCII case, are taken before any number parse. Text
        // like "-1" goes on to AsDouble and gives true.
        if (EqualsIgnoreAsciiCase(*p, "True")) return true;
        if (EqualsIgnoreAsciiCase(*p, "False")) return false;
    }
    // Any nonzero number is true; Null and objects raise through AsDouble.
    return AsDouble() != 0.0;
}

std::string Variant::AsString() const {
    switch (type()) {
        case VarType::Empty: return {};
        case VarType::Null: plat::Raise(plat::errInvalidNull);
        case VarType::Integer: return std::to_string(*get_if<int16_t>());
        case VarType::Long: return std::to_string(*get_if<int32_t>());
        case VarType::Single: return FormatReal(*get_if<float>(), 7);
        case VarType::Double: return FormatReal(*get_if<double>(), 15);
        case VarType::Boolean: return *get_if<bool>() ? "True" : "False";
        case VarType::String: return *get_if<std::string>();
        default: plat::Raise(plat::errTypeMismatch);
    }
}

ObjectRef Variant::AsObject() const {
    // Empty gives a null reference; any other non-object raises type mismatch.
    if (IsEmpty()) return nullptr;
    if (auto p = get_if<ObjectRef>()) return *p;
    plat::Raise(plat::errTypeMismatch);
}

// Compares both the alternative and the value, so Integer 1 and Long 1 are unequal. Objects
// compare as their ObjectRef values compare.
bool Variant::operator==(const Variant& o) const { return v_ == o.v_; }

// ---------------------------------------------------------------- metadata

const MemberInfo* ClassInfo::FindMember(std::string_view n, MemberKind kind) const {
    // Linear search in definition order. The get and the let of one property share a name, and the
    // kind picks between them.
    for (const auto& m : members)
        if (m.kind == kind && EqualsIgnoreAsciiCase(m.name, n)) return &m;
    return nullptr;
}

// The kind must match as well, since a get and a let may share one dispid.
const MemberInfo* ClassInfo::FindMember(int32_t dispid, MemberKind kind) const {
    for (const auto& m : members)
        if (m.kind == kind && m.dispid == dispid) return &m;
    return nullptr;
}

const EventInfo* ClassInfo::FindEvent(std::string_view n) const {
    for (const auto& e : events)
        if (EqualsIgnoreAsciiCase(e.name, n)) return &e;
    return nullptr;
}

const EnumMember* EnumInfo::Find(std::string_view n) const {
    for (const auto& m : members)
        if (EqualsIgnoreAsciiCase(m.name, n)) return &m;
    return nullptr;
}

ClassDef& ClassDef::Get(std::string n, int32_t dispid, VarType t, Handler h, std::vector<ParamInfo> params) {
    members.push_back({std::move(n), dispid, MemberKind::PropertyGet, t, std::move(params), {}, std::move(h)});
    return *this;
}
ClassDef& ClassDef::Let(std::string n, int32_t dispid, VarType t, Handler h, std::vector<ParamInfo> params) {
    members.push_back({std::move(n), dispid, MemberKind::PropertyLet, t, std::move(params), {}, std::move(h)});
    return *this;
}
ClassDef& ClassDef::Set(std::string n, int32_t dispid, Handler h, std::vector<ParamInfo> params) {
    members.push_back({std::move(n), dispid, MemberKind::PropertySet, VarType::Object, std::move(params), {}, std::move(h)});
    return *this;
}
ClassDef& ClassDef::Method(std::string n, int32_t dispid, VarType result, std::vector<ParamInfo> params, Handler h) {
    members.push_back({std::move(n), dispid, MemberKind::Method, result, std::move(params), {}, std::move(h)});
    return *this;
}
ClassDef& ClassDef::Event(std::string n, int32_t dispid, std::vector<ParamInfo> params) {
    events.push_back({std::move(n), dispid, std::move(params)});
    return *this;
}

namespace {

// ProgID "<library name>.<class>", default interface "_<class>" and, only with an event IID, event
// interface "__<class>"; members stay empty until Define.
ClassInfo Declare(const char* name, const char* clsid, uint32_t flags, const char* iid,
                  const char* eventIid = nullptr) {
    ClassInfo c;
    c.name = name;
    c.progId = std::string(TypeLibrary::kName) + "." + name;
    c.clsid = clsid;
    c.flags = flags;
    c.defaultInterface = {std::string("_") + name, iid, kDualInterfaceFlags};
    if (eventIid) c.eventInterface = {std::string("__") + name, eventIid, kEventInterfaceFlags};
    return c;
}

}  // namespace

// A deque keeps ClassInfo addresses stable when Define appends, so pointers from Find stay valid.
struct TypeLibrary::Entries {
    std::deque<ClassInfo> classes;
    std::vector<EnumInfo> enums;
};

TypeLibrary::~TypeLibrary() = default;

const std::deque<ClassInfo>& TypeLibrary::Classes() const { return entries_->classes; }
const std::vector<EnumInfo>& TypeLibrary::Enums() const { return entries_->enums; }

TypeLibrary::TypeLibrary() : entries_(std::make_unique<Entries>()) {
    std::deque<ClassInfo>& classes = entries_->classes;
    // The classes of the library, in library order, with the identities that
    // clients of the original compiled against.
    classes.push_back(Declare("CGlbConst", "AED81928-80BC-4B9C-A60D-4855022868B4", kGlobalClassFlags,
                              "BFCC58F0-522D-49C1-90AB-CF1FF702721A"));
    classes.push_back(Declare("CKorConst", "48466243-6104-49F2-8A75-B6AF478704AF", kGlobalClassFlags,
                              "E0311791-AAF9-4B97-81BC-0B5B55B0C2F2"));
    classes.push_back(Declare("CKorIni", "A0A9DD4F-1024-4DCC-8B5B-BB8B4D551FA1", kGlobalClassFlags,
                              "1F90D921-1A08-4F78-9EA0-5524FE163759"));
    classes.push_back(Declare("CDialog", "1FA8B110-0B0E-450C-BC6A-8E7D4A6BBE51", kGlobalClassFlags,
                              "A8731ED7-6748-414B-BF3B-743981B69401"));
    classes.push_back(Declare("CKoInfo", "9F59FAE4-B0E4-40F9-8481-CFD7C8C046FF", kGlobalClassFlags,
                              "A91AA89D-8DB3-4E5B-BF45-B3D884C2B126", "FBE6C057-E736-46CF-9D42-540CC427F4D9"));
    classes.push_back(Declare("CFormPosition", "A842C769-B1BA-47CC-99B0-C23321A746A6", kGlobalClassFlags,
                              "E7498958-7B23-4DB9-A0CC-AB707C8D4B8D"));
    classes.push_back(Declare("CKorZip", "429C4356-B7F6-481D-815A-6F4EF944AC2B", kCreatableClassFlags,
                              "E65FF04F-12E1-4B78-B678-AFBC4DD1B7C5", "E433263E-03EF-456A-9741-B07D3A428344"));
    classes.push_back(Declare("CLodrin", "DF8034B2-F1FB-451A-8349-6D9F53DCC4D9", kCreatableClassFlags,
                              "6B32D8A4-604D-458D-B75B-23B2F00362B4"));
}

TypeLibrary& TypeLib() {
    // Built on first use; the language makes the initialization of a function-local static
    // thread-safe.
    static TypeLibrary lib;
    return lib;
}

const ClassInfo* TypeLibrary::Find(std::string_view className) const {
    for (const auto& c : entries_->classes)
        if (EqualsIgnoreAsciiCase(c.name, className)) return &c;
    return nullptr;
}

// An unknown class raises can't-create-object instead of giving null.
const ClassInfo& TypeLibrary::Get(std::string_view className) const {
    if (auto c = Find(className)) return *c;
    plat::Raise(plat::errCantCreateObject);
}

void TypeLibrary::Define(ClassDef def) {
    std::deque<ClassInfo>& classes = entries_->classes;
    ClassInfo* target = nullptr;
    // The loop does not stop at a match, so the last equal name would win. Define appends only
    // when none matches, which keeps the names distinct.
    for (auto& c : classes)
        if (EqualsIgnoreAsciiCase(c.name, def.name)) target = &c;
    if (!target) {
        // A class outside the declared eight: kept as a creatable class of its own.
        classes.push_back(Declare(def.name.c_str(), "", kCreatableClassFlags, ""));
        // Such a class has an empty CLSID and IID. It is found by ProgID only, because the CLSID
        // comparisons skip an empty clsid.
        target = &classes.back();
    }
    // Members, events and factory are replaced wholesale, while the declared identity stays. A
    // second Define of the same class drops what the first one set.
    target->members = std::move(def.members);
    target->events = std::move(def.events);
    target->factory = std::move(def.factory);
    target->defined = true;
}

const EnumInfo* TypeLibrary::FindEnum(std::string_view name) const {
    for (const auto& e : entries_->enums)
        if (EqualsIgnoreAsciiCase(e.name, name)) return &e;
    return nullptr;
}

void TypeLibrary::AddEnum(EnumInfo e) {
    std::vector<EnumInfo>& enums = entries_->enums;
    for (auto& x : enums) {
        if (EqualsIgnoreAsciiCase(x.name, e.name)) {
            // An enum of an existing name replaces the old one in its place in the list.
            x = std::move(e);
            return;
        }
    }
    enums.push_back(std::move(e));
}

// ---------------------------------------------------------------- dispatch

int32_t Dispatchable::GetIDOfName(std::string_view name) const {
    // Searches every kind and returns the first member of that name in definition order. The kind
    // given to Invoke must then match that dispid.
    for (const auto& m : Class().members)
        if (EqualsIgnoreAsciiCase(m.name, name)) return m.dispid;
    plat::Raise(plat::errNoSuchMember);
}

Variant Dispatchable::Invoke(int32_t dispid, MemberKind kind, Args& args) {
    const MemberInfo* m = Class().FindMember(dispid, kind);
    // A member declared without a handler counts as unknown, the same as a missing member.
    if (!m || !m->handler) plat::Raise(plat::errNoSuchMember);
    size_t all = m->params.size();
    size_t required = 0;
    // A let or set needs every index that is not optional, plus its value.
    for (const auto& p : m->params)
        if (!p.optional) ++required;
    // A let or set carries the new value after its indexes.
    if (kind == MemberKind::PropertyLet || kind == MemberKind::PropertySet) {
        ++all;
        ++required;
    }
    // For example, a get with params (Index, optional Flag) takes 1 or 2 arguments, and its let
    // takes 2 or 3, the value last.
    if (args.size() < required || args.size() > all) plat::Raise(plat::errWrongArgCount);
    if (args.size() < all) {
        // Omitted optional arguments reach the body as Empty; the value of a let stays last.
        if (kind == MemberKind::PropertyLet || kind == MemberKind::PropertySet) {
            Variant value = std::move(args.back());
            args.pop_back();
            // For example, a let with two optional indexes called with only the value turns args
            // [v] into [Empty, Empty, v].
            args.resize(all - 1);
            args.push_back(std::move(value));
        } else {
            args.resize(all);
        }
    }
    // Keep the object alive during the call, as a COM caller's reference did.
    std::shared_ptr<Dispatchable> keep = weak_from_this().lock();
    // lock() gives an empty pointer when no shared_ptr owns the object; the call proceeds all the
    // same.
    return m->handler(*this, args);
}

Variant Dispatchable::Invoke(std::string_view name, MemberKind kind, Args& args) {
    const MemberInfo* m = Class().FindMember(name, kind);
    if (!m) plat::Raise(plat::errNoSuchMember);
    // The name is turned into a dispid for that kind, and the call then takes the dispid path with
    // its argument checks.
    return Invoke(m->dispid, kind, args);
}

Variant Dispatchable::GetProperty(std::string_view name) {
    Args none;
    return Invoke(name, MemberKind::PropertyGet, none);
}

Variant Dispatchable::GetProperty(std::string_view name, Args args) {
    // Args arrive by value here, so a handler's changes to them never reach the caller.
    return Invoke(name, MemberKind::PropertyGet, args);
}

void Dispatchable::PutProperty(std::string_view name, Variant value) {
    Args a{std::move(value)};
    Invoke(name, MemberKind::PropertyLet, a);
}

void Dispatchable::PutRef(std::string_view name, ObjectRef value) {
    Args a{Variant(std::move(value))};
    Invoke(name, MemberKind::PropertySet, a);
}

Variant Dispatchable::Call(std::string_view name, Args args) {
    // Takes a copy of the arguments, so a handler's writes to them are lost.
    return Invoke(name, MemberKind::Method, args);
}

Variant Dispatchable::CallRef(std::string_view name, Args& args) {
    // Works on the caller's own vector, so a handler's writes to an argument stay visible after
    // the call.
    return Invoke(name, MemberKind::Method, args);
}

struct Dispatchable::Sinks {
    std::vector<std::pair<int, EventSink>> list;
    // Cookies start at 1 and only grow, so an object never hands out the same cookie twice while
    // the counter stays in range.
    int nextCookie = 1;
};

Dispatchable::Dispatchable() = default;
Dispatchable::~Dispatchable() = default;

int Dispatchable::Advise(EventSink sink) {
    // The sink list is made on the first Advise; an object nobody listens to has none.
    if (!sinks_) sinks_ = std::make_unique<Sinks>();
    int cookie = sinks_->nextCookie++;
    sinks_->list.emplace_back(cookie, std::move(sink));
    return cookie;
}

void Dispatchable::Unadvise(int cookie) {
    // An unknown cookie, or one already removed, does nothing.
    if (!sinks_) return;
    auto& list = sinks_->list;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& s) { return s.first == cookie; }), list.end());
}

void Dispatchable::RaiseEvent(std::string_view eventName, Args& args) {
    const EventInfo* e = Class().FindEvent(eventName);
    // An event the class does not declare raises even when no sink is attached.
    if (!e) plat::Raise(plat::errNoSuchMember);
    if (!sinks_) return;
    // A sink may unadvise (or drop the object's holder) while it runs: deliver to a copy.
    auto sinks = sinks_->list;
    for (auto& s : sinks) s.second(*e, args);
}

// ---------------------------------------------------------------- creation

namespace {

std::map<std::string, std::function<ObjectRef()>>& Components() {
    // Built on first use, so a registration made during another file's static initialization finds
    // the map ready.
    static std::map<std::string, std::function<ObjectRef()>> c;
    return c;
}

std::map<std::string, ObjectRef>& PredeclaredInstances() {
    static std::map<std::string, ObjectRef> p;
    return p;
}

}  // namespace

void RegisterComponent(std::string progId, std::function<ObjectRef()> factory) {
    // Registering the same key again replaces the earlier factory.
    Components()[Key(progId)] = std::move(factory);
}

void UnregisterComponent(std::string_view progId) { Components().erase(Key(progId)); }

bool IsRegistered(std::string_view progId) {
    // A registered factory counts even if it later returns null.
    if (Components().count(Key(progId))) return true;
    // A library class counts only with a factory and FCANCREATE. Its ProgID compares ignoring
    // ASCII case, and its CLSID compares ignoring case and braces.
    for (const auto& c : TypeLib().Classes())
        if ((EqualsIgnoreAsciiCase(c.progId, progId) || (!c.clsid.empty() && LowerAscii(c.clsid) == Key(progId))) && c.factory && (c.flags & FCANCREATE))
            return true;
    return false;
}

ObjectRef CreateObject(std::string_view progId) {
    auto it = Components().find(Key(progId));
    // An entry holding an empty function falls through to the library's classes.
    if (it != Components().end() && it->second) {
        ObjectRef o = it->second();
        if (!o) plat::Raise(plat::errCantCreateObject);
        return o;
    }
    for (const auto& c : TypeLib().Classes())
        if (EqualsIgnoreAsciiCase(c.progId, progId) || (!c.clsid.empty() && LowerAscii(c.clsid) == Key(progId)))
            return CreateInstance(c.name);
    plat::Raise(plat::errCantCreateObject);
}

ObjectRef CreateInstance(std::string_view className) {
    const ClassInfo* c = TypeLib().Find(className);
    // A class lacking FCANCREATE raises here even when it has a factory.
    if (!c || !c->factory || !(c->flags & FCANCREATE)) plat::Raise(plat::errCantCreateObject);
    ObjectRef o = c->factory();
    if (!o) plat::Raise(plat::errCantCreateObject);
    return o;
}

ObjectRef Predeclared(std::string_view className) {
    const ClassInfo* c = TypeLib().Find(className);
    // Only a global class with a factory has a predeclared instance.
    if (!c || !c->IsGlobal() || !c->factory) plat::Raise(plat::errCantCreateObject);
    auto& map = PredeclaredInstances();
    // Keyed by the library's spelling of the name, so "cdialog" and "CDialog" share one instance.
    auto& slot = map[c->name];
    if (!slot) {
        slot = c->factory();
        // A null result leaves the slot empty, so the next call tries the factory again.
        if (!slot) plat::Raise(plat::errCantCreateObject);
    }
    return slot;
}

// Empties the map, so the next Predeclared call for a class makes a fresh instance.
void ResetPredeclared() { PredeclaredInstances().clear(); }

}  // namespace lodrin4::automation
