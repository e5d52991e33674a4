// The installer object: creation and release, the handlers of its info
// window's cancel event and of its zip object's progress event, the
// reorganisation flag, and its entry in the type library.
#include "installer/CLodrin.h"

#include <limits>

#include "installer/Lodrin.h"
#include "lodrin4/CKorZip.h"
#include "platform/db/dao.h"
#include "platform/form.h"
#include "platform/rterror.h"
#include "suite/CDialog.h"
#include "suite/CKoInfo.h"
#include "suite/CKorIni.h"
#include "trace/trace.h"

namespace lodrin4 {

using automation::Args;
using automation::Dispatchable;
using automation::EventInfo;
using automation::Variant;
using automation::VarType;

namespace {

const char* const kModul = "CLodrin";

// Dialog texts of the cancel question.
constexpr int32_t kTxtAbbrechenFrage = 3314;
constexpr int32_t kTxtAbbrechenHinweis = 2408;

void DefineCLodrin();

}  // namespace

// ---------------------------------------------------------------- creation and release

CLodrin::CLodrin() : m_state(std::make_unique<State>()) {
    trace::Proc fs(kModul, "Sub Class_Initialize");
    // The handler keeps the raw State pointer; this is sound because the destructor unadvises
    // before the info object and the State are released.
    State* const z = m_state.get();
    try {
        fs.at(10);
        z->mAbbruch = false;
        fs.at(20);
        z->mInfo = std::make_shared<CKoInfo>();
        // Only the "InfoAbbrechen" event is answered; any other event of the info object passes
        // without effect.
        z->mInfoCookie = z->mInfo->Advise([z](const EventInfo& e, Args&) {
            if (e.name == "InfoAbbrechen") z->mInfo_InfoAbbrechen();
        });
    } catch (...) {
        // A failure goes to the trace instead of out of the constructor, so mInfo may stay empty;
        // the destructor checks for that.
        fs.fail();
    }
}

CLodrin::~CLodrin() {
    trace::Proc fs(kModul, "Sub Class_Terminate");
    State& z = *m_state;
    try {
        fs.at(10);
        // Passing null drops the zip object's connection and releases the object, so no progress
        // event reaches the State once it is gone.
        z.ZipHalten(nullptr);
        fs.at(20);
        if (z.mInfo) z.mInfo->Unadvise(z.mInfoCookie);
        z.mInfo.reset();
    } catch (...) {
        fs.fail();
    }
}

CLodrin::Kopierende CLodrin::LetztesKopierende() const { return m_state->mKopierende; }

void CLodrin::State::ZipHalten(std::shared_ptr<CKorZip> zip) {
    // The old object's connection ends first, so a replaced zip object no longer calls into this
    // State.
    if (mZip) mZip->Unadvise(mZipCookie);
    mZip = std::move(zip);
    // With no new zip object the method stops here, leaving the cookie at 0.
    mZipCookie = 0;
    if (!mZip) return;
    mZipCookie = mZip->Advise([this](const EventInfo& e, Args& a) {
        // FileStatus carries seven arguments, with the abort flag at index 6; a call with fewer
        // arguments is ignored.
        if (e.name != "FileStatus" || a.size() < 7) return;
        bool abbrechen = false;
        try {
            abbrechen = a[6].AsBoolean();
        } catch (...) {
            return;  // an argument the handler cannot read: it does not run
        }
        const bool vorher = abbrechen;
        try {
            // The arguments are converted in order. A failing conversion, or a throw from the
            // handler, leaves a[6] as it was.
            mZip_FileStatus(a[0].AsString(), a[1].AsLong(), a[2].AsLong(), a[3].AsDouble(), a[4].AsDouble(),
                            a[5].AsBoolean(), abbrechen);
        } catch (...) {
            return;
        }
        // Only a change goes back: otherwise the component finds its own value.
        if (abbrechen != vorher) a[6] = Variant(abbrechen);
    });
}

// ---------------------------------------------------------------- handlers

void CLodrin::State::mInfo_InfoAbbrechen() {
    trace::Proc fs(kModul, "Sub mInfo_InfoAbbrechen");
    try {
        fs.at(10);
        // The question and the hint are separated by a blank line.
        const std::string frage =
            gDialog().DzText(kTxtAbbrechenFrage) + "\r\n\r\n" + gDialog().DzText(kTxtAbbrechenHinweis);
        fs.at(20);
        ResetMaus();
        fs.at(30);
        // Only a Yes sets the flag, and nothing here clears it, so every later check of mAbbruch
        // and every FileStatus event sees the cancel.
        if (gKoInfo().QBox(frage, "", false)) {
            fs.at(40);
            mAbbruch = true;
        }
    } catch (...) {
        fs.fail();
    }
}

void CLodrin::State::mZip_FileStatus(const std::string& sFileName, int32_t, int32_t, double, double, bool,
                                     bool& pAbort) {
    trace::Proc fs(kModul, "Sub mZip_FileStatus");
    try {
        fs.at(10);
        // The count covers the object's whole life and is never reset, so at the maximum an
        // overflow error is raised instead of wrapping; the catch below hands it to the trace.
        if (mZipStatusAnzahl == std::numeric_limits<int32_t>::max()) plat::Raise(plat::errOverflow);
        ++mZipStatusAnzahl;
        fs.at(20);
        // Events 1 to 9 only count. The 10th lets pending events run, such as the info window's
        // Esc, and shows mZipInfoText followed by the file name; the 20th does the same again.
        if (mZipStatusAnzahl % 10 == 0) {
            fs.at(30);
            plat::PumpEvents();
            fs.at(40);
            mInfo->infoup(mZipInfoText + sFileName);
        }
        fs.at(50);
        // pAbort is only ever set, never cleared, so a true passed in by the component stays true.
        if (mAbbruch) pAbort = true;
    } catch (...) {
        fs.fail();
    }
}

// ---------------------------------------------------------------- the installer's steps

void CLodrin::SetReorgFlag() {
    trace::Proc fs(kModul, "Sub SetReorgFlag");
    db::Database d;
    db::Recordset rs;
    try {
        fs.at(10);
        const std::string pfad = gKorIni().gStammDir() + "\\Kapliste.mdb";
        fs.at(20);
        // Without the chapter list in the master-data directory, nothing is set and nothing is
        // reported.
        if (!DateiVorhanden(pfad)) return;
        fs.at(30);
        d = DbOeffnen(pfad);
        fs.at(40);
        // Without a database (conversion refused) this fails like any other open.
        rs = d.OpenRecordset("SELECT fldReorg FROM tblReorg");
        fs.at(50);
        // The current row is edited when rows exist, otherwise one is added; either way Update
        // writes fldReorg as true.
        if (rs.RecordCount() > 0) {
            rs.Edit();
        } else {
            fs.at(60);
            rs.AddNew();
        }
        fs.at(70);
        rs.Fields("fldReorg") = Variant(true);
        fs.at(80);
        rs.Update();
        fs.at(90);
        rs.Close();
        fs.at(100);
        d.Close();
    } catch (...) {
        // Any failure, including a missing table, goes to the trace and leaves the flag unwritten.
        fs.fail();
    }
}

// ---------------------------------------------------------------- type library

const automation::ClassInfo& CLodrin::Class() const {
    // The function-local static defines the class once and hands the same reference to every later
    // call.
    static const automation::ClassInfo& info = automation::DefinedClass(DefineCLodrin, "CLodrin");
    return info;
}

namespace {

CLodrin& Self(Dispatchable& o) { return static_cast<CLodrin&>(o); }

void DefineCLodrin() {
    // The lambda runs once per process, whether the registrar or Class() gets there first; later
    // calls do nothing.
    static const bool done = [] {
        automation::ClassDef d("CLodrin");
        d.factory = [] { return std::make_shared<CLodrin>(); };
        d.Method("KapKopieren", 0x60030001, VarType::Void, {{"pVersJahr", VarType::Integer, true}},
                 [](Dispatchable& o, Args& a) {
                     // By reference, but the method does not change it: the caller's value stays.
                     int16_t jahr = a[0].AsInteger();
                     // The local copy is what gets passed, so even a change made by KapKopieren
                     // would not reach a[0].
                     Self(o).KapKopieren(jahr);
                     return Variant();
                 });
        d.Method("KvKapLstErneuern", 0x60030002, VarType::Void, {}, [](Dispatchable& o, Args&) {
            Self(o).KvKapLstErneuern();
            return Variant();
        });
        d.Method("SetReorgFlag", 0x6003000A, VarType::Void, {}, [](Dispatchable& o, Args&) {
            Self(o).SetReorgFlag();
            return Variant();
        });
        // The finished definition is moved into the type library; d is not used after this.
        automation::TypeLib().Define(std::move(d));
        return true;
    }();
    (void)done;
}

// Registers when the library is loaded, so the type library is complete
// before any client looks at it.
const automation::Registrar registrar([] { DefineCLodrin(); });

}  // namespace

}  // namespace lodrin4
