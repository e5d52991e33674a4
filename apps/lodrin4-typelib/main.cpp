// lodrin4-typelib: looks at Lodrin4's type library from outside, as a client
// of the installed liblodrin4 (its public headers only).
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
//                                        the same, and on stderr the lines the error trace
//                                        wrote meanwhile, received as its monitor
//   lodrin4-typelib --help | --version   its help text (made from the README) or version
//
// A text value is printed in double quotes (a quote inside doubled, a control
// character as "\xHH"), so that leading and trailing blanks show. The value of
// the workgroup password is never printed.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "help_text.h"  // made from the README by the build
#include "lodrin4/RtError.h"
#include "lodrin4/automation.h"
#include "platform/consoletext.h"
#include "trace_monitor.h"

using namespace lodrin4::automation;

namespace {

std::string Hex(uint32_t v, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", width, v);
    return buf;
}

int Usage() {
    std::cerr << generated::kUsageText;
    return 2;
}

// The classes whose members are the library's constants.
const char* const kConstantClasses[] = {"CGlbConst", "CKorConst"};

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool IsPassword(const ClassInfo& c, const MemberInfo& m) {
    return Lower(c.name) == "ckorconst" && Lower(m.name) == "korvo_password";
}

// The standard text of an error number, as the library gives it.
std::string ErrorText(int32_t number) { return lodrin4::RtError(number).description; }

// A trace line (Windows-1252) as UTF-8 for the console.
std::string TraceLineText(const std::string& line) {
    std::string out;
    for (unsigned char c : line) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return plat::ConsoleText(out);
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
            } catch (const lodrin4::RtError& e) {
                std::cout << "error " << e.number << "\n";
                rc = 1;
            }
        }
    }
    for (const auto& e : TypeLib().Enums()) rc |= PrintEnum(e.name);
    return rc;
}

int Get(const std::string& what, TraceMonitor* monitor) {
    auto dot = what.find('.');
    if (dot == std::string::npos) return Usage();
    std::string cls = what.substr(0, dot), member = what.substr(dot + 1);
    try {
        const ClassInfo& c = TypeLib().Get(cls);
        const MemberInfo* m = c.FindMember(member, MemberKind::PropertyGet);
        if (!m) throw lodrin4::RtError(438);  // no such property
        if (IsPassword(c, *m)) {
            std::cerr << "the value of " << c.name << "." << m->name << " is not shown\n";
            return 0;
        }
        ObjectRef obj = Predeclared(c.name);
        Variant v = obj->GetProperty(m->name);
        std::cout << TypeName(v.type()) << " " << ValueText(v) << std::endl;
        if (monitor)
            for (const auto& line : monitor->Lines()) std::cerr << TraceLineText(line) << "\n";
        return 0;
    } catch (const lodrin4::RtError& e) {
        std::cerr << "error " << e.number << ": " << ErrorText(e.number) << "\n";
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        PrintLibrary();
        return 0;
    }
    std::string cmd = argv[1];
    if (cmd == "--help" && argc == 2) return generated::Answer("lodrin4-typelib", generated::kHelpText);
    if (cmd == "--version" && argc == 2) return generated::Answer("lodrin4-typelib", "lodrin4-typelib " LODRIN_VERSION "\n");
    if (cmd == "class" && argc == 3) return PrintClass(argv[2]);
    if (cmd == "enums" && argc == 2) {
        PrintEnums();
        return 0;
    }
    if (cmd == "enum" && argc == 3) return PrintEnum(argv[2]);
    if (cmd == "constants" && argc == 2) return PrintConstants();
    if (cmd == "get" && argc == 3) return Get(argv[2], nullptr);
    if (cmd == "get" && argc == 4 && std::strcmp(argv[2], "--trace") == 0) {
        // Listening before the trace writes its first line, which looks for its monitor.
        TraceMonitor monitor;
        if (!monitor.Start()) {
            std::cerr << "lodrin4-typelib: cannot listen for the trace\n";
            return 1;
        }
        return Get(argv[3], &monitor);
    }
    return Usage();
}
