/*
 * Exposes the Jet conversion as an automation class. A class description maps each member name and
 * dispatch id to a lambda that reaches the object through Self. A static registrar registers the
 * ProgID when the component is linked in. Datenbankwandeln calls WandleDatenbank with the
 * workgroup password and maps its outcome to -1 or 0. Every error, including a file already of
 * this engine or a failed conversion, is thrown inside the try, caught, and handed to fs.fail(),
 * so the caller only ever sees 0.
 */
#include "components/dbconv/CAppDbConv.h"

#include "components/dbconv/BoundedReader.h"
#include "components/dbconv/Wandlung.h"
#include "platform/settings.h"
#include "trace/trace.h"

namespace dbconv {

namespace {

using automation::Args;
using automation::Dispatchable;
using automation::MemberKind;
using automation::Variant;
using automation::VarType;

constexpr const char* kModul = "CAppDbConv";

// Valid only because every member lambda is registered on this class, whose factory makes
// CAppDbConv objects.
CAppDbConv& Self(Dispatchable& o) { return static_cast<CAppDbConv&>(o); }

automation::ClassInfo MakeClassInfo() {
    automation::ClassInfo c;
    c.name = "CAppDbConv";
    c.progId = CAppDbConv::kProgId;
    c.flags = automation::kCreatableClassFlags;
    c.defaultInterface = {"_CAppDbConv", "", automation::kDualInterfaceFlags};
    c.members.push_back({"ProgrammVerzeichnis", 0x68030000, MemberKind::PropertyGet, VarType::String, {}, "",
                         [](Dispatchable& o, Args&) { return Variant(Self(o).ProgrammVerzeichnis); }});
    c.members.push_back({"ProgrammVerzeichnis", 0x68030000, MemberKind::PropertyLet, VarType::String, {}, "",
                         [](Dispatchable& o, Args& a) {
                             // For a Let the assigned value comes as the last argument, hence
                             // a.back().
                             Self(o).ProgrammVerzeichnis = a.back().AsString();
                             return Variant();
                         }});
    c.members.push_back({"Starten", 0x60030001, MemberKind::Method, VarType::Boolean, {}, "",
                         [](Dispatchable& o, Args&) { return Variant(Self(o).Starten()); }});
    c.members.push_back({"Datenbankwandeln", 0x60030002, MemberKind::Method, VarType::Integer,
                         {{"sPfad", VarType::String, true}, {"bMeldung", VarType::Boolean}}, "",
                         [](Dispatchable& o, Args& a) {
                             return Variant(Self(o).Datenbankwandeln(a[0].AsString(), a[1].AsBoolean()));
                         }});
    c.members.push_back({"Original", 0x68030003, MemberKind::PropertyGet, VarType::String, {}, "",
                         [](Dispatchable& o, Args&) { return Variant(Self(o).Original); }});
    c.factory = [] { return std::make_shared<CAppDbConv>(); };
    c.defined = true;
    return c;
}

// Runs during static initialisation, so linking the file is enough to make the ProgID creatable.
const automation::Registrar gRegistration([] { RegisterDbConvComponent(); });

}  // namespace

const automation::ClassInfo& CAppDbConv::Class() const {
    // Built once, on the first call, and shared by every instance.
    static const automation::ClassInfo info = MakeClassInfo();
    return info;
}

bool CAppDbConv::Starten() { return true; }

int16_t CAppDbConv::Datenbankwandeln(const std::string& pfad, bool) {
    int16_t result = 0;
    trace::Proc fs(kModul, "Function Datenbankwandeln");
    try {
        fs.at(10);
        result = 0;
        // Cleared first, so any failed call leaves Original as "".
        Original.clear();
        fs.at(20);
        const Ergebnis e = WandleDatenbank(pfad, plat::WorkgroupPassword());
        fs.at(30);
        // A file the engine itself could open is not converted; the call answers 0 with this
        // reason.
        if (e.art == Ergebnis::Art::SchonUnseres)
            throw plat::ReasonedError(db::errUnrecognizedFormat, kProgId,
                                      "not a Jet or ACE database: a database of this engine");
        if (e.art == Ergebnis::Art::Fehlgeschlagen) {
            // The reason of a refusal of the conversion's own goes into the
            // error report after the number's text (what it quotes of the
            // reader's messages goes to the trace with them); the description
            // of an error the engine or the file system raised (which may
            // hold a path) does not.
            if (e.fehler.source == kProgId)
                throw plat::ReasonedError(e.fehler.number, kProgId, ReasonWithoutReaderWords(e.fehler.description));
            throw e.fehler;
        }
        fs.at(40);
        Original = e.original;
        // -1 is the automation True; it is set only after every step succeeded, so every thrown
        // path returns 0.
        result = -1;
    } catch (...) {
        fs.fail();
    }
    return result;
}

void RegisterDbConvComponent() {
    automation::RegisterComponent(CAppDbConv::kProgId, [] { return std::make_shared<CAppDbConv>(); });
}

}  // namespace dbconv
