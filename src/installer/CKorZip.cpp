/*
 * Wraps a zip component for automation clients. The properties keep the zip file name, the file
 * mask, the two folders and the overwrite flag. The two operations copy those settings into the
 * component and run Extract or List. The component reports through Component, which forwards to
 * the mZip_ handlers: ProcessStarted resets the error count, Error raises it, FileInfo appends a
 * name to a list counted from 1, and FileStatus raises the FileStatus event. An operation succeeds
 * when no Error report arrived. Each public call is traced by statement number; a run-time error
 * goes to the error trace, and the call returns whatever its result held.
 */
#include "lodrin4/CKorZip.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "components/ZipComponent.h"
#include "platform/rterror.h"
#include "trace/trace.h"

namespace lodrin4 {

using automation::Args;
using automation::Variant;

namespace {

const char* const kModule = "CKorZip";

// Declared ahead because Class() names it before its definition near the end of the file.
void DefineCKorZip();

// The rule of both folder properties: a "\" is appended to a value that does
// not end in one; only the last character is looked at.
std::string WithBackslash(const std::string& value) {
    // "C:\a" becomes "C:\a\"; an empty value and "C:\a\" stay as they are.
    if (!value.empty() && value.back() != '\\') return value + "\\";
    return value;
}

}  // namespace

// Kept out of the library's surface, although the class that holds it is published.
struct __attribute__((visibility("hidden"))) CKorZip::State {
    // The zip component with its connection to the four handlers.
    struct Component;

    // The component of the object, or error 91 when it has none.
    components::ZipComponent& Zip();

    std::string m_zipDateiName;
    std::string m_dateiNamenAuswahl;
    std::string m_quellPfad;
    std::string m_zielPfad;
    int32_t m_komprimierungsGrad = 0;
    std::string m_dateiTrennZeichen;
    std::vector<std::string> m_dateien;   // index 0 stays empty
    // The number of names from the last listing; it equals the last valid index of m_dateien.
    int32_t m_anzahlDateien = 0;
    // Only the Error reports raise it and only ProcessStarted resets it; a nonzero value makes an
    // operation return false.
    int16_t m_fehlerAnzahl = 0;
    bool m_ueberschreiben = false;
    std::unique_ptr<Component> mZip;   // none when it could not be created
};

// Connects in its constructor and disconnects in its destructor, so the component never reports
// through a destroyed forwarder. The owner must outlive it, which the destructor of CKorZip
// ensures by resetting mZip first.
struct CKorZip::State::Component : components::ZipComponentEvents {
    Component(CKorZip& owner, std::unique_ptr<components::ZipComponent> component)
        : owner(owner), zip(std::move(component)) {
        zip->Connect(this);
    }
    ~Component() override { zip->Connect(nullptr); }

    // The component's reports go to the four handlers.
    void ProcessStarted() override { owner.mZip_ProcessStarted(); }
    // The code and description are passed on, but the handler only counts the report.
    void Error(int32_t ErrorCode, const std::string& ErrorDesc) override { owner.mZip_Error(ErrorCode, ErrorDesc); }
    // Of the file details, only the name is kept.
    void FileInfo(const std::string& sFileName, const std::string&, int32_t, int32_t, int32_t, int32_t, double,
                  bool) override {
        owner.mZip_FileInfo(sFileName);
    }
    void FileStatus(const std::string& sFileName, int32_t lSize, int32_t lCompressedSize, double FilePercent,
                    double TotalPercent, bool bFileCompleted, bool& pAbort) override {
        owner.mZip_FileStatus(sFileName, lSize, lCompressedSize, FilePercent, TotalPercent, bFileCompleted, pAbort);
    }

    CKorZip& owner;
    std::unique_ptr<components::ZipComponent> zip;
};

// Raises errObjectNotSet when the component could not be created; every caller catches this in its
// trace block.
components::ZipComponent& CKorZip::State::Zip() {
    if (!mZip) plat::Raise(plat::errObjectNotSet);
    return *mZip->zip;
}

// If creating the component throws at step 40, the catch skips steps 50 and 60. The level then
// stays at its default of 0 instead of 9.
CKorZip::CKorZip() : m_state(std::make_unique<State>()) {
    trace::Proc fs(kModule, "Sub Class_Initialize");
    try {
        fs.at(10);
        // Index 0 is a placeholder, so names can be stored from index 1 on.
        m_state->m_dateien.assign(1, std::string());
        fs.at(20);
        m_state->m_anzahlDateien = 0;
        fs.at(30);
        m_state->m_dateiTrennZeichen = "|";
        fs.at(40);
        // *this is handed over so the component's reports reach this object's handlers.
        m_state->mZip = std::make_unique<State::Component>(*this, components::CreateZipComponent());
        fs.at(50);
        m_state->m_komprimierungsGrad = 9;
        fs.at(60);
        m_state->m_ueberschreiben = false;
    } catch (...) {
        fs.fail();
    }
}

CKorZip::~CKorZip() {
    trace::Proc fs(kModule, "Sub Class_Terminate");
    try {
        fs.at(10);
        // Disconnects the component while the handlers' state still exists.
        m_state->mZip.reset();
    } catch (...) {
        fs.fail();
    }
}

const automation::ClassInfo& CKorZip::Class() const {
    // Bound once, on the first call, to the class that DefineCKorZip registers.
    static const automation::ClassInfo& info = automation::DefinedClass(DefineCKorZip, "CKorZip");
    return info;
}

// ---------------------------------------------------------------- properties

void CKorZip::ZipDateiName(const std::string& value) {
    // Stores the value through the trace wrapper under the property's label.
    trace::TracedLet(kModule, "ZipDateiName", m_state->m_zipDateiName, value);
}
std::string CKorZip::ZipDateiName() { return trace::TracedGet(kModule, "ZipDateiName", m_state->m_zipDateiName); }

void CKorZip::DateiNamenAuswahl(const std::string& value) {
    trace::TracedLet(kModule, "DateiNamenAuswahl", m_state->m_dateiNamenAuswahl, value);
}
std::string CKorZip::DateiNamenAuswahl() {
    return trace::TracedGet(kModule, "DateiNamenAuswahl", m_state->m_dateiNamenAuswahl);
}

void CKorZip::KomprimierungsGrad(int32_t value) {
    trace::TracedLet(kModule, "KomprimierungsGrad", m_state->m_komprimierungsGrad, value);
}
int32_t CKorZip::KomprimierungsGrad() {
    return trace::TracedGet(kModule, "KomprimierungsGrad", m_state->m_komprimierungsGrad);
}

// There is no setter; the separator is fixed at "|" by the constructor.
std::string CKorZip::DateiTrennZeichen() {
    return trace::TracedGet(kModule, "DateiTrennZeichen", m_state->m_dateiTrennZeichen);
}

void CKorZip::QuellPfad(const std::string& value) {
    // The trailing backslash is added before storing, so the getter returns the completed path.
    trace::TracedLet(kModule, "QuellPfad", m_state->m_quellPfad, WithBackslash(value));
}
std::string CKorZip::QuellPfad() { return trace::TracedGet(kModule, "QuellPfad", m_state->m_quellPfad); }

void CKorZip::ZielPfad(const std::string& value) {
    trace::TracedLet(kModule, "ZielPfad", m_state->m_zielPfad, WithBackslash(value));
}
std::string CKorZip::ZielPfad() { return trace::TracedGet(kModule, "ZielPfad", m_state->m_zielPfad); }

void CKorZip::DateienUeberschreiben(bool value) {
    trace::TracedLet(kModule, "DateienUeberschreiben", m_state->m_ueberschreiben, value);
}
bool CKorZip::DateienUeberschreiben() {
    return trace::TracedGet(kModule, "DateienUeberschreiben", m_state->m_ueberschreiben);
}

// Set only by the FileInfo reports of the last listing.
int32_t CKorZip::AnzahDateienInZipDatei() {
    return trace::TracedGet(kModule, "AnzahDateienInZipDatei", m_state->m_anzahlDateien);
}

// ---------------------------------------------------------------- operations

bool CKorZip::ZIPDateiEntpacken() {
    bool result = false;
    trace::Proc fs(kModule, "Function ZIPDateiEntpacken");
    try {
        fs.at(10);
        m_state->Zip().SetZipFileName(m_state->m_zipDateiName);
        fs.at(20);
        m_state->Zip().SetFileMask(m_state->m_dateiNamenAuswahl);
        fs.at(30);
        m_state->Zip().SetDestinationFolder(m_state->m_zielPfad);
        fs.at(40);
        m_state->Zip().SetOverwrite(m_state->m_ueberschreiben);
        fs.at(50);
        // The result depends only on the error count left by the component's reports.
        result = ZipEntpacken();
    } catch (...) {
        fs.fail();
    }
    return result;
}

// Clears the list first, so a failed listing leaves it empty. The mask "*" lists every entry.
bool CKorZip::ZipDateiInhaltLesen() {
    bool result = false;
    trace::Proc fs(kModule, "Function ZipDateiInhaltLesen");
    try {
        fs.at(10);
        m_state->m_dateien.assign(1, std::string());
        fs.at(20);
        m_state->m_anzahlDateien = 0;
        fs.at(30);
        m_state->Zip().SetFileMask("*");
        fs.at(40);
        m_state->Zip().SetSourceFolder(m_state->m_quellPfad);
        fs.at(50);
        m_state->Zip().SetZipFileName(m_state->m_zipDateiName);
        fs.at(60);
        m_state->Zip().SetDestinationFolder(m_state->m_zielPfad);
        fs.at(70);
        result = ZipAuflisten();
    } catch (...) {
        fs.fail();
    }
    return result;
}

// After a listing of 3 names, Index 1 to 3 gives a name. Index 0 gives the empty placeholder, and
// Index 4 gives "" without an error.
std::string CKorZip::GetDateiInZipDatei(int32_t Index) {
    std::string result;
    trace::Proc fs(kModule, "Function GetDateiInZipDatei");
    try {
        fs.at(10);
        result.clear();
        fs.at(20);
        if (Index <= m_state->m_anzahlDateien) {
            fs.at(30);
            // A negative index passes the test above; it raises here and ends as "" through the
            // catch.
            if (Index < 0 || static_cast<size_t>(Index) >= m_state->m_dateien.size()) plat::Raise(plat::errSubscript);
            result = m_state->m_dateien[static_cast<size_t>(Index)];
        }
    } catch (...) {
        fs.fail();
    }
    return result;
}

// Not traced: an error of the component's own call is passed over, and the
// result rests on the Error reports alone.
bool CKorZip::ZipAuflisten() {
    // Reached only after Zip() has succeeded in the caller, so mZip is set here.
    try {
        m_state->mZip->zip->List();
    } catch (...) {
    }
    // The count reflects only this run if the component reported ProcessStarted before any Error.
    return m_state->m_fehlerAnzahl == 0;
}

bool CKorZip::ZipEntpacken() {
    try {
        m_state->mZip->zip->Extract();
    } catch (...) {
    }
    return m_state->m_fehlerAnzahl == 0;
}

// ---------------------------------------------------------------- the component's reports

void CKorZip::mZip_ProcessStarted() {
    trace::Proc fs(kModule, "Sub mZip_ProcessStarted");
    try {
        fs.at(10);
        // Starts a run's error count afresh.
        m_state->m_fehlerAnzahl = 0;
    } catch (...) {
        fs.fail();
    }
}

void CKorZip::mZip_Error(int32_t, const std::string&) {
    trace::Proc fs(kModule, "Sub mZip_Error");
    try {
        fs.at(10);
        // At the int16 maximum the count is not raised further and stays nonzero, so the operation
        // still fails.
        if (m_state->m_fehlerAnzahl == std::numeric_limits<int16_t>::max()) plat::Raise(plat::errOverflow);
        ++m_state->m_fehlerAnzahl;
    } catch (...) {
        fs.fail();
    }
}

void CKorZip::mZip_FileInfo(const std::string& sFileName) {
    trace::Proc fs(kModule, "Sub mZip_FileInfo");
    try {
        fs.at(10);
        // Guards the increment against int32 overflow.
        if (m_state->m_anzahlDateien == std::numeric_limits<int32_t>::max()) plat::Raise(plat::errOverflow);
        ++m_state->m_anzahlDateien;
        fs.at(20);
        // Grows the list so that index m_anzahlDateien is valid.
        m_state->m_dateien.resize(static_cast<size_t>(m_state->m_anzahlDateien) + 1);
        fs.at(30);
        m_state->m_dateien[static_cast<size_t>(m_state->m_anzahlDateien)] = sFileName;
    } catch (...) {
        fs.fail();
    }
}

void CKorZip::mZip_FileStatus(const std::string& sFileName, int32_t lSize, int32_t lCompressedSize,
                              double FilePercent, double TotalPercent, bool bFileCompleted, bool& pAbort) {
    trace::Proc fs(kModule, "Sub mZip_FileStatus");
    try {
        fs.at(10);
        // The order must match the parameters declared for the FileStatus event below; index 6 is
        // pAbort.
        Args a{Variant(sFileName), Variant(lSize),        Variant(lCompressedSize), Variant(FilePercent),
               Variant(TotalPercent), Variant(bFileCompleted), Variant(pAbort)};
        RaiseEvent("FileStatus", a);
        // pAbort goes to the listeners and back by reference.
        pAbort = a[6].AsBoolean();
    } catch (...) {
        fs.fail();
    }
}

// ---------------------------------------------------------------- automation

namespace {
using namespace automation;

CKorZip& Self(Dispatchable& o) { return static_cast<CKorZip&>(o); }

// The local static runs the definition once, whether it is first called from Class() or from the
// registrar.
void DefineCKorZip() {
    static const bool done = [] {
        ClassDef d("CKorZip");
        d.factory = [] { return std::make_shared<CKorZip>(); };
// Defines a Let and a Get under the same dispid; the Let takes its value from the last argument.
#define KORZIP_STRING_PROP(dispid, NAME)                                                  \
    d.Let(#NAME, dispid, VarType::String, [](Dispatchable& o, Args& a) {                  \
        Self(o).NAME(a.back().AsString());                                                \
        return Variant();                                                                 \
    });                                                                                   \
    d.Get(#NAME, dispid, VarType::String, [](Dispatchable& o, Args&) { return Variant(Self(o).NAME()); });
        KORZIP_STRING_PROP(0x68030007, ZipDateiName)
        KORZIP_STRING_PROP(0x68030006, DateiNamenAuswahl)
        d.Let("KomprimierungsGrad", 0x68030005, VarType::Long, [](Dispatchable& o, Args& a) {
            Self(o).KomprimierungsGrad(a.back().AsLong());
            return Variant();
        });
        d.Get("KomprimierungsGrad", 0x68030005, VarType::Long,
              [](Dispatchable& o, Args&) { return Variant(Self(o).KomprimierungsGrad()); });
        d.Get("DateiTrennZeichen", 0x68030004, VarType::String,
              [](Dispatchable& o, Args&) { return Variant(Self(o).DateiTrennZeichen()); });
        KORZIP_STRING_PROP(0x68030003, QuellPfad)
        KORZIP_STRING_PROP(0x68030002, ZielPfad)
#undef KORZIP_STRING_PROP
        d.Let("DateienUeberschreiben", 0x68030001, VarType::Boolean, [](Dispatchable& o, Args& a) {
            Self(o).DateienUeberschreiben(a.back().AsBoolean());
            return Variant();
        });
        d.Get("DateienUeberschreiben", 0x68030001, VarType::Boolean,
              [](Dispatchable& o, Args&) { return Variant(Self(o).DateienUeberschreiben()); });
        d.Method("ZIPDateiEntpacken", 0x60030008, VarType::Boolean, {},
                 [](Dispatchable& o, Args&) { return Variant(Self(o).ZIPDateiEntpacken()); });
        d.Method("ZipDateiInhaltLesen", 0x6003000F, VarType::Boolean, {},
                 [](Dispatchable& o, Args&) { return Variant(Self(o).ZipDateiInhaltLesen()); });
        // Read-only: there is no Let.
        d.Get("AnzahDateienInZipDatei", 0x68030000, VarType::Long,
              [](Dispatchable& o, Args&) { return Variant(Self(o).AnzahDateienInZipDatei()); });
        // The index is the first argument.
        d.Method("GetDateiInZipDatei", 0x60030010, VarType::String, {{"Index", VarType::Long}},
                 [](Dispatchable& o, Args& a) { return Variant(Self(o).GetDateiInZipDatei(a[0].AsLong())); });
        // pAbort is the one parameter declared with the extra true; it is the value read back
        // after RaiseEvent.
        d.Event("FileStatus", 1,
                {{"sFileName", VarType::String},
                 {"lSize", VarType::Long},
                 {"lCompressedSize", VarType::Long},
                 {"FilePercent", VarType::Double},
                 {"TotalPercent", VarType::Double},
                 {"bFileCompleted", VarType::Boolean},
                 {"pAbort", VarType::Boolean, true}});
        // d is moved into the type library; `done` then records that registration ran.
        TypeLib().Define(std::move(d));
        return true;
    }();
    (void)done;
}

// Registers when the library is loaded, so the type library is complete
// before any client looks at it.
const Registrar registrar([] { DefineCKorZip(); });

}  // namespace

}  // namespace lodrin4
