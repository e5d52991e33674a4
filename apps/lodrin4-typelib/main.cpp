// lodrin4-typelib: looks at Lodrin4's type library from outside.
//
//   lodrin4-typelib                      the library, its classes and enumerations
//   lodrin4-typelib class <Class>        a class's identity and members (DISPID, kind, type)
//   lodrin4-typelib enums                the enumerations with their member counts
//   lodrin4-typelib enum <Enumeration>   an enumeration's members in published order
//   lodrin4-typelib constants            every constant: the members of the two constant classes
//                                        (DISPID, name, declared type, value) and every enumeration
//   lodrin4-typelib get <Class>.<Member> reads a property of the class's predeclared instance:
//                                        the value's type and the value
//   lodrin4-typelib get --trace <Class>.<Member>
//                                        the same, and the trace's entries and exits on stderr
//
// A text value is printed in double quotes (a quote inside doubled, a control
// character as "\xHH"), so that leading and trailing blanks show. The value of
// the workgroup password is never printed.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "constants/constants.h"
#include "platform/automation/automation.h"
#include "platform/consoletext.h"
#include "platform/rterror.h"
#include "platform/text.h"
#include "trace/trace.h"

using namespace automation;

namespace {

std::string Hex(uint32_t v, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", width, v);
    return buf;
}

int Usage() {
    std::cerr << "usage: lodrin4-typelib [class <Class> | enums | enum <Enumeration> | constants | "
                 "get [--trace] <Class>.<Member>]\n";
    return 2;
}

// The classes whose members are the library's constants.
const char* const kConstantClasses[] = {"CGlbConst", "CKorConst"};

bool IsPassword(const ClassInfo& c, const MemberInfo& m) {
    return plat::LowerAscii(c.name) == "ckorconst" && plat::LowerAscii(m.name) == "korvo_password";
}

// A text in double quotes on one line.
std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"') {
            out += "\"\"";
        } else if (u < 0x20 || u == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return plat::ConsoleText(out + "\"");
}

std::string ValueText(const Variant& v) {
    return v.type() == VarType::String ? Quoted(v.AsString()) : v.AsString();
}

void PrintLibrary() {
    const TypeLibrary& lib = TypeLib();
    std::cout << "library " << TypeLibrary::kName << " " << TypeLibrary::kVersionMajor << "."
              << TypeLibrary::kVersionMinor << " LIBID {" << TypeLibrary::kLibId << "} locale "
              << Hex(TypeLibrary::kLcid, 4) << "\n";
    std::cout << "classes: " << lib.Classes().size() << "\n";
    for (const auto& c : lib.Classes()) {
        std::cout << "  " << c.name << "  CLSID {" << c.clsid << "}  flags " << Hex(c.flags, 2) << "  "
                  << (c.IsGlobal() ? "global" : "creatable") << "  ";
        if (c.defined)
            std::cout << c.members.size() << " members";
        else
            std::cout << "declared only";
        if (!c.eventInterface.name.empty()) std::cout << ", events " << c.eventInterface.name;
        std::cout << "\n";
    }
    std::cout << "enumerations: " << lib.Enums().size() << "\n";
}

void PrintParams(const std::vector<ParamInfo>& params) {
    std::cout << "(";
    for (size_t i = 0; i < params.size(); ++i) {
        const auto& p = params[i];
        if (i) std::cout << ", ";
        if (p.optional) std::cout << "Optional ";
        std::cout << (p.byRef ? "ByRef " : "ByVal ") << p.name << " As " << TypeName(p.type);
    }
    std::cout << ")";
}

int PrintClass(const std::string& name) {
    const ClassInfo* c = TypeLib().Find(name);
    if (!c) {
        std::cerr << "no class " << name << " in the library\n";
        return 1;
    }
    std::cout << "class " << c->name << " CLSID {" << c->clsid << "} version " << c->versionMajor << "."
              << c->versionMinor << " flags " << Hex(c->flags, 2) << " ProgID " << c->progId << "\n";
    std::cout << "interface " << c->defaultInterface.name << " IID {" << c->defaultInterface.iid << "} flags "
              << Hex(c->defaultInterface.flags, 4) << "\n";
    if (!c->eventInterface.name.empty())
        std::cout << "events " << c->eventInterface.name << " IID {" << c->eventInterface.iid << "} flags "
                  << Hex(c->eventInterface.flags, 4) << "\n";
    if (!c->defined) {
        std::cout << "declared only\n";
        return 0;
    }
    std::cout << "members: " << c->members.size() << "\n";
    for (const auto& m : c->members) {
        std::cout << "  " << Hex(static_cast<uint32_t>(m.dispid), 8) << "  " << KindName(m.kind) << "  " << m.name;
        if (!m.params.empty() || m.kind == MemberKind::Method) PrintParams(m.params);
        if (m.type != VarType::Void) std::cout << " As " << TypeName(m.type);
        if (!m.helpString.empty()) std::cout << "  \"" << m.helpString << "\"";
        std::cout << "\n";
    }
    for (const auto& e : c->events) {
        std::cout << "  " << Hex(static_cast<uint32_t>(e.dispid), 8) << "  event  " << e.name;
        PrintParams(e.params);
        std::cout << "\n";
    }
    return 0;
}

void PrintEnums() {
    std::cout << "enumerations: " << TypeLib().Enums().size() << "\n";
    for (const auto& e : TypeLib().Enums()) std::cout << "  " << e.name << " (" << e.members.size() << ")\n";
}

int PrintEnum(const std::string& name) {
    const EnumInfo* e = TypeLib().FindEnum(name);
    if (!e) {
        std::cerr << "no enumeration " << name << " in the library\n";
        return 1;
    }
    std::cout << "enum " << e->name << ": " << e->members.size() << " members\n";
    for (const auto& m : e->members)
        std::cout << "  " << m.name << " = " << m.value << " (" << Hex(static_cast<uint32_t>(m.value), 8) << ")\n";
    return 0;
}

// Every constant row once: the members of the constant classes with the value
// each returns, then every enumeration.
int PrintConstants() {
    trace::Recorder quiet;  // the getters' trace lines are not part of the listing
    int rc = 0;
    for (const char* name : kConstantClasses) {
        const ClassInfo& c = TypeLib().Get(name);
        ObjectRef obj = Predeclared(c.name);
        std::cout << "class " << c.name << ": " << c.members.size() << " constants\n";
        for (const auto& m : c.members) {
            std::cout << "  " << Hex(static_cast<uint32_t>(m.dispid), 8) << "  " << m.name << "  " << TypeName(m.type)
                      << "  ";
            if (IsPassword(c, m)) {
                std::cout << "(not shown)\n";
                continue;
            }
            try {
                const Variant v = obj->GetProperty(m.name);
                std::cout << ValueText(v);
                if (v.type() != m.type) std::cout << "  (returned as " << TypeName(v.type()) << ")";
                std::cout << "\n";
            } catch (const plat::RtError& e) {
                std::cout << "error " << e.number << "\n";
                rc = 1;
            }
        }
    }
    for (const auto& e : TypeLib().Enums()) rc |= PrintEnum(e.name);
    return rc;
}

int Get(const std::string& what, bool showTrace) {
    auto dot = what.find('.');
    if (dot == std::string::npos) return Usage();
    std::string cls = what.substr(0, dot), member = what.substr(dot + 1);
    try {
        const ClassInfo& c = TypeLib().Get(cls);
        const MemberInfo* m = c.FindMember(member, MemberKind::PropertyGet);
        if (!m) plat::Raise(plat::errNoSuchMember);
        if (IsPassword(c, *m)) {
            std::cerr << "the value of " << c.name << "." << m->name << " is not shown\n";
            return 0;
        }
        ObjectRef obj = Predeclared(c.name);
        trace::Recorder rec;
        Variant v = obj->GetProperty(m->name);
        std::cout << TypeName(v.type()) << " " << ValueText(v) << std::endl;
        if (showTrace)
            for (const auto& line : rec.Lines()) std::cerr << line << "\n";
        return 0;
    } catch (const plat::RtError& e) {
        std::cerr << "error " << e.number << ": " << plat::StandardErrorText(e.number) << "\n";
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    lodrin4::RegisterTypeLibrary();
    if (argc == 1) {
        PrintLibrary();
        return 0;
    }
    std::string cmd = argv[1];
    if (cmd == "class" && argc == 3) return PrintClass(argv[2]);
    if (cmd == "enums" && argc == 2) {
        PrintEnums();
        return 0;
    }
    if (cmd == "enum" && argc == 3) return PrintEnum(argv[2]);
    if (cmd == "constants" && argc == 2) return PrintConstants();
    if (cmd == "get" && argc == 3) return Get(argv[2], false);
    if (cmd == "get" && argc == 4 && std::strcmp(argv[2], "--trace") == 0) return Get(argv[3], true);
    return Usage();
}
