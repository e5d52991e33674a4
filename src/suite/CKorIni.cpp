// The suite's settings object: properties, the reading of "korvo.ini", the
// shared instance and the registration in the type library. The connection
// strings are in CKorIniConnStr.cpp.
#include "suite/CKorIni.h"

#include <optional>

#include "constants/constants.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/rterror.h"
#include "platform/ui.h"
#include "platform/vbnum.h"
#include "trace/trace.h"

namespace lodrin4 {

using automation::Args;
using automation::Dispatchable;
using automation::Variant;
using automation::VarType;

namespace {

// The module name passed to every trace call in this file, so each trace report and failure can be
// traced back to this class.
const char* const kModule = "CKorIni";


// The slot sits in a function-local static, so it is built on its first call, whichever
// translation unit or load-time registration calls first. gKorIniRef fills it on demand,
// KoGlbProgrammVerzeichnis replaces its content and ResetgKorIni empties it.
std::shared_ptr<CKorIni>& SharedSlot() {
    static std::shared_ptr<CKorIni> slot;
    return slot;
}

// Declared ahead because Class() below refers to it; it is defined in the second unnamed-namespace
// block further down, which is the same namespace.
void DefineCKorIni();

// ---------------------------------------------------------------- rows of korvo.ini

// A directory of section "Dateien": the statement that reads it and its property.
struct DirectorySetting {
    // The number handed to fs.at just before this row is read, so a failure while reading the key
    // is reported at that statement (50 to 120).
    int32_t statement;
    const char* key;
    // The string setter, taken as a member pointer: its type picks the setter overload, so each
    // directory is stored through the traced property and not straight into State.
    void (CKorIni::*store)(const std::string&);
};
// The rows are read in this order, so a file that lacks several keys shows one message per missing
// key in this order.
const DirectorySetting kDirectories[] = {
    {50, "ProjektPfad", &CKorIni::gProjektDir}, {60, "VeravuvPfad", &CKorIni::gVeravuvDir},
    {70, "StammPfad", &CKorIni::gStammDir},     {80, "LogoPfad", &CKorIni::gLogoDir},
    {90, "BitmapPfad", &CKorIni::gBitMapDir},   {100, "RapportPfad", &CKorIni::gRapportDir},
    {110, "SIAPfad", &CKorIni::gSIADir},        {120, "DiversPfad", &CKorIni::gDiversDir},
};

// A number: the statement that reads it, where it stands, the value that a
// missing or empty key takes, and how it is kept (the leading number of a
// present value, rounded to the field's type; no number at all gives 0).
struct NumberSetting {
    int32_t statement;
    const char* section;
    const char* key;
    int32_t fallback;
    // Receives the result of number(): nothing for a missing or empty key, otherwise Val of the
    // text. Text without a leading number thus gives 0, not the fallback.
    void (*store)(CKorIni&, std::optional<double> value, int32_t fallback);
};

// Writes a public field through a member pointer, rounding with CInt. Example: a value "12.6 cm"
// gives 12.6 and is stored as 13; a missing key stores the row's fallback.
template <CKorIni::Integer CKorIni::*field>
void StoreInteger(CKorIni& o, std::optional<double> n, int32_t fallback) {
    o.*field = n ? plat::CInt(*n) : static_cast<CKorIni::Integer>(fallback);
}
// The fallback is an int32_t and is stored into the Long field unchanged.
template <CKorIni::Long CKorIni::*field>
void StoreLong(CKorIni& o, std::optional<double> n, int32_t fallback) {
    o.*field = n ? plat::CLng(*n) : fallback;
}
// Goes through the let property rather than the field, so each WinSock value is stored by
// TracedLet and reported like any other property assignment.
template <void (CKorIni::*let)(CKorIni::Long)>
void StoreLongProperty(CKorIni& o, std::optional<double> n, int32_t fallback) {
    (o.*let)(n ? plat::CLng(*n) : fallback);
}
// Inverted: a positive number switches the alignment off.
void AlignmentOff(CKorIni& o, std::optional<double> n, int32_t) {
    // The fallback argument is ignored. A missing key, 0, a negative number or text without a
    // number all leave -1; "1" stores 0.
    o.gDokBezDokKopfAusrichten = (n && *n > 0) ? 0 : -1;
}

// Read in order as statements 130 to 240, all before DokumentPfad.
const NumberSetting kLayoutNumbers[] = {
    {130, "Namen", "DbDelay", 100, StoreLong<&CKorIni::gDbDelay>},
    {140, "Namen", "BenSpezSpeichern", -1, StoreInteger<&CKorIni::gBenSpezSpeichern>},
    {150, "KorvoOptionen", "DruckOptionDokBezDokRap", -1, AlignmentOff},
    {160, "Spread", "PosVMode", -1, StoreInteger<&CKorIni::gPosVMode>},
    {170, "Spread", "PosVOverlap", 100, StoreInteger<&CKorIni::gPosVOverlap>},
    {180, "Spread", "PosVRows", 50, StoreInteger<&CKorIni::gPosVRows>},
    {190, "Drucker", "PageBreakZeiele", 110, StoreInteger<&CKorIni::gPageBreakZeiele>},
    {200, "Drucker", "PageBreakTotale", 120, StoreInteger<&CKorIni::gPageBreakTotale>},
    {210, "Drucker", "PageBreakAbschnitt", 400, StoreInteger<&CKorIni::gPageBreakAbschnitt>},
    {220, "Drucker", "PageBreakUnterstrichCheck", 120, StoreInteger<&CKorIni::gPageBreakUnterstrichCheck>},
    {230, "Drucker", "PageBreakNeueSeiteTotal", 300, StoreInteger<&CKorIni::gPageBreakNeueSeiteTotal>},
    {240, "Drucker", "PositionAbstand", 0, StoreInteger<&CKorIni::gPositionAbstand>},
};
// Read as statements 260 to 280, after DokumentPfad. They go through the properties, not public
// fields.
const NumberSetting kWinSockNumbers[] = {
    {260, "WinSock", "SendTimeOut", 60, StoreLongProperty<&CKorIni::gWsSendTimeOut>},
    {270, "WinSock", "SendDelay", 5, StoreLongProperty<&CKorIni::gWsSendDelay>},
    {280, "WinSock", "WorkDelay", 5, StoreLongProperty<&CKorIni::gWsWorkDelay>},
};

}  // namespace

// ---------------------------------------------------------------- creation

CKorIni::CKorIni() : m_state(std::make_unique<State>()) {
    // The procedure name for the trace. Each fs.at marks the step about to run, so fs.fail can
    // tell where the constructor stopped.
    trace::Proc fs(kModule, "Sub Class_Initialize");
    try {
        fs.at(10);
        m_state->isKorvoEF = false;
        fs.at(20);
        m_state->connKorvoMaster.clear();
        fs.at(30);
        m_state->connKorvoMasterMobil.clear();
        fs.at(40);
        m_state->connMaster.clear();
        fs.at(50);
        // The version RewriteConnectionString puts into the driver name, giving the prefix
        // "Driver={SQL Server Native Client 11.0};".
        m_state->driverVersion = "11.0";
    } catch (...) {
        // An exception in the body is handed to fs.fail and not rethrown, so the object is still
        // constructed with whatever fields were set so far.
        fs.fail();
    }
}

// Defaulted here, where State is a complete type, as the unique_ptr member needs to destroy it.
CKorIni::~CKorIni() = default;

const automation::ClassInfo& CKorIni::Class() const {
    // Looked up once and kept in the function-local static. DefineCKorIni is passed along with the
    // class name, and it guards itself against running twice.
    static const automation::ClassInfo& info = automation::DefinedClass(DefineCKorIni, "CKorIni");
    return info;
}

// ---------------------------------------------------------------- properties

std::string CKorIni::gDiversDir() { return trace::TracedGet(kModule, "gDiversDir", m_state->diversDir); }
// Each property pair reads or writes one State field through TracedGet or TracedLet, tagged with
// the property name.
void CKorIni::gDiversDir(const std::string& v) { trace::TracedLet(kModule, "gDiversDir", m_state->diversDir, v); }
std::string CKorIni::gRapportDir() { return trace::TracedGet(kModule, "gRapportDir", m_state->rapportDir); }
void CKorIni::gRapportDir(const std::string& v) { trace::TracedLet(kModule, "gRapportDir", m_state->rapportDir, v); }
std::string CKorIni::gSIADir() { return trace::TracedGet(kModule, "gSIADir", m_state->siaDir); }
void CKorIni::gSIADir(const std::string& v) { trace::TracedLet(kModule, "gSIADir", m_state->siaDir, v); }
std::string CKorIni::gLogoDir() { return trace::TracedGet(kModule, "gLogoDir", m_state->logoDir); }
void CKorIni::gLogoDir(const std::string& v) { trace::TracedLet(kModule, "gLogoDir", m_state->logoDir, v); }
std::string CKorIni::gVeravuvDir() { return trace::TracedGet(kModule, "gVeravuvDir", m_state->veravuvDir); }
void CKorIni::gVeravuvDir(const std::string& v) { trace::TracedLet(kModule, "gVeravuvDir", m_state->veravuvDir, v); }
std::string CKorIni::gProgDir() { return trace::TracedGet(kModule, "gProgDir", m_state->progDir); }
void CKorIni::gProgDir(const std::string& v) { trace::TracedLet(kModule, "gProgDir", m_state->progDir, v); }
std::string CKorIni::gProjektDir() { return trace::TracedGet(kModule, "gProjektDir", m_state->projektDir); }
void CKorIni::gProjektDir(const std::string& v) { trace::TracedLet(kModule, "gProjektDir", m_state->projektDir, v); }
std::string CKorIni::gStammDir() { return trace::TracedGet(kModule, "gStammDir", m_state->stammDir); }
void CKorIni::gStammDir(const std::string& v) { trace::TracedLet(kModule, "gStammDir", m_state->stammDir, v); }
std::string CKorIni::gBitMapDir() { return trace::TracedGet(kModule, "gBitMapDir", m_state->bitMapDir); }
void CKorIni::gBitMapDir(const std::string& v) { trace::TracedLet(kModule, "gBitMapDir", m_state->bitMapDir, v); }
std::string CKorIni::gDokumentDir() { return trace::TracedGet(kModule, "gDokumentDir", m_state->dokumentDir); }
void CKorIni::gDokumentDir(const std::string& v) { trace::TracedLet(kModule, "gDokumentDir", m_state->dokumentDir, v); }
CKorIni::Long CKorIni::gWsSendTimeOut() { return trace::TracedGet(kModule, "gWsSendTimeOut", m_state->wsSendTimeOut); }
void CKorIni::gWsSendTimeOut(Long v) { trace::TracedLet(kModule, "gWsSendTimeOut", m_state->wsSendTimeOut, v); }
CKorIni::Long CKorIni::gWsSendDelay() { return trace::TracedGet(kModule, "gWsSendDelay", m_state->wsSendDelay); }
void CKorIni::gWsSendDelay(Long v) { trace::TracedLet(kModule, "gWsSendDelay", m_state->wsSendDelay, v); }
CKorIni::Long CKorIni::gWsWorkDelay() { return trace::TracedGet(kModule, "gWsWorkDelay", m_state->wsWorkDelay); }
void CKorIni::gWsWorkDelay(Long v) { trace::TracedLet(kModule, "gWsWorkDelay", m_state->wsWorkDelay, v); }
bool CKorIni::gIsKorvoEF() { return trace::TracedGet(kModule, "gIsKorvoEF", m_state->isKorvoEF); }
void CKorIni::gIsKorvoEF(bool v) { trace::TracedLet(kModule, "gIsKorvoEF", m_state->isKorvoEF, v); }
// The three connection strings are filled by ReadConnectionStrings, already rewritten by
// RewriteConnectionString, or left empty by the constructor.
std::string CKorIni::gConnectionStringKorvoMaster() {
    return trace::TracedGet(kModule, "gConnectionStringKorvoMaster", m_state->connKorvoMaster);
}
void CKorIni::gConnectionStringKorvoMaster(const std::string& v) {
    trace::TracedLet(kModule, "gConnectionStringKorvoMaster", m_state->connKorvoMaster, v);
}
std::string CKorIni::gConnectionStringKorvoMasterMobil() {
    return trace::TracedGet(kModule, "gConnectionStringKorvoMasterMobil", m_state->connKorvoMasterMobil);
}
void CKorIni::gConnectionStringKorvoMasterMobil(const std::string& v) {
    trace::TracedLet(kModule, "gConnectionStringKorvoMasterMobil", m_state->connKorvoMasterMobil, v);
}
std::string CKorIni::gConnectionStringMaster() {
    return trace::TracedGet(kModule, "gConnectionStringMaster", m_state->connMaster);
}
void CKorIni::gConnectionStringMaster(const std::string& v) {
    trace::TracedLet(kModule, "gConnectionStringMaster", m_state->connMaster, v);
}

// The loading entry point. progDir must be set first, because ReadIni builds its path from it.
// ReadIni must run before ReadConnectionStrings, which passes the stammDir read from the file to
// the component.
void CKorIni::KoGlbProgrammVerzeichnis(const std::string& v) {
    trace::Proc fs(kModule, "Property (Let) KoGlbProgrammVerzeichnis");
    try {
        fs.at(10);
        m_state->progDir = v;
        fs.at(20);
        ReadIni();  // its outcome is not tested: a missing file still goes on
        fs.at(30);
        // Runs only once per object because of connFetched. A second assignment with another
        // directory rereads the ini but keeps the first connection strings.
        ReadConnectionStrings();
        // The object becomes the shared instance only after both reads, so later calls of
        // gKorIni() return this loaded object.
        fs.at(40);
        // Only an object owned by a shared pointer can be held as the shared
        // instance; every object the program and the automation layer make is.
        if (auto self = std::static_pointer_cast<CKorIni>(weak_from_this().lock())) SharedSlot() = self;
    } catch (...) {
        // Any exception, including one from the reads, is reported and swallowed; the assignment
        // itself never throws here.
        fs.fail();
    }
}

// ---------------------------------------------------------------- korvo.ini

bool CKorIni::ReadIni() {
    // Stays false unless every step up to statement 340 runs.
    bool result = false;
    trace::Proc fs(kModule, "Function ReadIni");
    try {
        fs.at(10);
        // The file is expected directly in progDir. Example: progDir "C:\Korvo" gives "C:\Korvo\"
        // followed by the file name from KORVO_INI_DAT.
        const std::string path = m_state->progDir + "\\" + gGlbConst().KORVO_INI_DAT();
        // Used only in messages; every read uses path.
        const std::string shown = plat::NativePath(path);
        auto text = [&](const char* section, const char* key, size_t size) {
            // The default is "", so a missing key and an empty value look the same to every
            // caller. size caps the length read.
            return plat::GetPrivateProfileString(section, key, "", size, path);
        };
        // The leading number of a present, non-empty value; nothing for a key
        // that is missing or empty (which takes the default).
        auto number = [&](const char* section, const char* key) -> std::optional<double> {
            std::string v = text(section, key, 255);
            if (v.empty()) return std::nullopt;
            return plat::Val(v);
        };
        // Rows 1 to 8: a directory of section "Dateien"; a missing one is
        // announced and then stored empty.
        auto directory = [&](const char* key) {
            // Directories are read with the FMSIZE buffer length, the other keys with 255.
            std::string v = text("Dateien", key, static_cast<size_t>(gGlbConst().FMSIZE()));
            if (v.empty()) {
                plat::CurrentUi().MsgBox(std::string(key) + " in " + shown + " nicht gefunden", plat::vbOKOnly, "");
                v.clear();
            }
            return v;
        };

        fs.at(20);
        // Without the file, nothing is read: a critical message is shown, every field keeps its
        // earlier value and the result is false.
        if (!plat::Listed(path)) {
            fs.at(30);
            plat::CurrentUi().MsgBox(shown + " nicht gefunden. KORVO Vori kann nicht gestartet werden.",
                                     plat::vbCritical | plat::vbOKOnly, "");
            fs.at(40);
            return result;
        }
        for (const DirectorySetting& d : kDirectories) {
            // Marks the row's own statement number, so the trace shows which directory key was
            // being read.
            fs.at(d.statement);
            (this->*d.store)(directory(d.key));
        }
        // Generic, so the same loop walks both number tables.
        auto numbers = [&](const auto& rows) {
            for (const NumberSetting& r : rows) {
                fs.at(r.statement);
                r.store(*this, number(r.section, r.key), r.fallback);
            }
        };
        numbers(kLayoutNumbers);
        fs.at(250);
        // Unlike the eight rows above, a missing DokumentPfad shows no message and is stored
        // empty.
        gDokumentDir(text("Dateien", "DokumentPfad", 255));
        numbers(kWinSockNumbers);
        fs.at(290);
        // Stored as read, without the rewrite that the connection-string component's answers get.
        gDolmetConnStr = text("Schnittstelle DOLMET", "DolmetConnectionString", 255);
        fs.at(300);
        // AdressFensterImport is read only when a DOLMET string is present; otherwise
        // gAdrFensterImport keeps its earlier value.
        if (!gDolmetConnStr.empty()) {
            fs.at(310);
            std::string v = text("Schnittstelle DOLMET", "AdressFensterImport", 255);
            // Only the exact text "0" gives false. A missing or empty key, "1" or any other text
            // gives true.
            gAdrFensterImport = v.empty() ? true : v != "0";
        }
        fs.at(320);
        // Reset first, so a reread without the key switches the variant off again.
        gVarianteRusko = false;
        fs.at(330);
        std::optional<double> rusko = number("KorvoOptionen", "VarianteRusko");
        // Only a positive leading number switches it on: "2" gives true, while "0", "-1" or text
        // without a number give false.
        if (rusko && *rusko > 0) gVarianteRusko = true;
        fs.at(340);
        result = true;
    } catch (...) {
        // A failure part way through leaves the fields read so far set and returns false.
        fs.fail();
    }
    return result;
}

// ---------------------------------------------------------------- shared instance

std::shared_ptr<CKorIni> gKorIniRef() {
    auto& slot = SharedSlot();
    // Before any KoGlbProgrammVerzeichnis, this creates a fresh object via New that has read no
    // ini, so its directories are empty.
    if (!slot) slot = CKorIni::New();
    return slot;
}

// The reference stays valid while the slot or another owner holds the object.
CKorIni& gKorIni() { return *gKorIniRef(); }

// The next call to gKorIni then creates a new unread object.
void ResetgKorIni() { SharedSlot().reset(); }

// ---------------------------------------------------------------- type library

namespace {

// The lambdas below receive the object as a Dispatchable and cast it back to CKorIni without a
// check.
CKorIni& Self(Dispatchable& o) { return static_cast<CKorIni&>(o); }

void DefineCKorIni() {
    // The static initialiser runs the definition once, although both Class() and the registrar
    // call DefineCKorIni; C++ makes that initialisation happen once even across threads.
    static const bool done = [] {
        automation::ClassDef d("CKorIni");
        // New makes objects owned by a shared pointer, which KoGlbProgrammVerzeichnis needs to
        // store the object as the shared instance.
        d.factory = [] { return CKorIni::New(); };

        // The fifteen public fields: get before let, one DISPID each.
#define KORINI_FIELD(DISPID, NAME, VT, AS)                                                        \
    d.Get(#NAME, DISPID, VarType::VT, [](Dispatchable& o, Args&) { return Variant(Self(o).NAME); }); \
    d.Let(#NAME, DISPID, VarType::VT, [](Dispatchable& o, Args& a) {                               \
        Self(o).NAME = a.back().AS();                                                               \
        return Variant();                                                                           \
    });
        // Each entry adds a get and a let under the same DISPID. The let takes the last argument
        // as the new value and writes the public field directly, without a trace.
        KORINI_FIELD(0x40030015, gDbDelay, Long, AsLong)
        KORINI_FIELD(0x40030016, gPosVMode, Integer, AsInteger)
        KORINI_FIELD(0x40030017, gPosVOverlap, Integer, AsInteger)
        KORINI_FIELD(0x40030018, gPosVRows, Integer, AsInteger)
        KORINI_FIELD(0x40030019, gBenSpezSpeichern, Integer, AsInteger)
        KORINI_FIELD(0x4003001A, gPageBreakZeiele, Integer, AsInteger)
        KORINI_FIELD(0x4003001B, gPageBreakTotale, Integer, AsInteger)
        KORINI_FIELD(0x4003001C, gPageBreakAbschnitt, Integer, AsInteger)
        KORINI_FIELD(0x4003001D, gPageBreakUnterstrichCheck, Integer, AsInteger)
        KORINI_FIELD(0x4003001E, gPageBreakNeueSeiteTotal, Integer, AsInteger)
        KORINI_FIELD(0x4003001F, gPositionAbstand, Integer, AsInteger)
        KORINI_FIELD(0x40030020, gDokBezDokKopfAusrichten, Integer, AsInteger)
        KORINI_FIELD(0x40030021, gDolmetConnStr, String, AsString)
        KORINI_FIELD(0x40030022, gAdrFensterImport, Boolean, AsBoolean)
        KORINI_FIELD(0x40030023, gVarianteRusko, Boolean, AsBoolean)
#undef KORINI_FIELD

        // The property procedures: let before get, one DISPID per property.
#define KORINI_PROP(DISPID, NAME, VT, AS)                                                          \
    d.Let(#NAME, DISPID, VarType::VT, [](Dispatchable& o, Args& a) {                               \
        Self(o).NAME(a.back().AS());                                                                \
        return Variant();                                                                           \
    });                                                                                             \
    d.Get(#NAME, DISPID, VarType::VT, [](Dispatchable& o, Args&) { return Variant(Self(o).NAME()); });
        KORINI_PROP(0x68030011, gDiversDir, String, AsString)
        KORINI_PROP(0x68030010, gRapportDir, String, AsString)
        KORINI_PROP(0x6803000F, gSIADir, String, AsString)
        KORINI_PROP(0x6803000E, gLogoDir, String, AsString)
        KORINI_PROP(0x6803000D, gVeravuvDir, String, AsString)
        d.Let("KoGlbProgrammVerzeichnis", 0x6803000C, VarType::String, [](Dispatchable& o, Args& a) {
            // This property has a let only; no get is registered for it.
            Self(o).KoGlbProgrammVerzeichnis(a.back().AsString());
            return Variant();
        });
        KORINI_PROP(0x6803000B, gProgDir, String, AsString)
        KORINI_PROP(0x6803000A, gProjektDir, String, AsString)
        KORINI_PROP(0x68030009, gStammDir, String, AsString)
        KORINI_PROP(0x68030008, gBitMapDir, String, AsString)
        KORINI_PROP(0x68030007, gDokumentDir, String, AsString)
        KORINI_PROP(0x68030006, gWsSendTimeOut, Long, AsLong)
        KORINI_PROP(0x68030005, gWsSendDelay, Long, AsLong)
        KORINI_PROP(0x68030004, gWsWorkDelay, Long, AsLong)
        KORINI_PROP(0x68030003, gIsKorvoEF, Boolean, AsBoolean)
        KORINI_PROP(0x68030002, gConnectionStringKorvoMaster, String, AsString)
        KORINI_PROP(0x68030001, gConnectionStringKorvoMasterMobil, String, AsString)
        KORINI_PROP(0x68030000, gConnectionStringMaster, String, AsString)
#undef KORINI_PROP

        d.Method("GetConnectionStringMasterAdmin", 0x60030014, VarType::String,
                 {{"isMobilModus", VarType::Boolean, true}}, [](Dispatchable& o, Args& a) {
                     // By reference, but only read: the caller's value stays as it was.
                     return Variant(Self(o).GetConnectionStringMasterAdmin(a[0].AsBoolean()));
                 });
        // The finished definition is moved into the type library; d is not used afterwards.
        automation::TypeLib().Define(std::move(d));
        // The value only initialises done; the lambda's effect is the definition above.
        return true;
    }();
    (void)done;
}

// Registers when the library is loaded, so the type library is complete
// before any client looks at it.
const automation::Registrar registrar([] { DefineCKorIni(); });

}  // namespace

}  // namespace lodrin4
