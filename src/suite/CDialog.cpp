// Dialog texts by number and language from the two dialog databases.
#include "suite/CDialog.h"

#include "constants/constants.h"
#include "platform/db/dao.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/progenv.h"
#include "platform/rterror.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "platform/unicode.h"
#include "platform/vbnum.h"
#include "trace/failsafe.h"
#include "trace/trace.h"

namespace lodrin4 {

using automation::Args;
using automation::Dispatchable;
using automation::Variant;
using automation::VarType;

namespace {

// This is the module name that every trace::Proc in this file reports under.
const char* const kModule = "CKoDialog";

// The language German, the fallback of every missing text.
constexpr CDialog::Integer kDeutsch = 1;

// Closes a database or recordset that is being replaced or dropped; one that
// is already closed (a recordset of a closed database) needs nothing more.
template <typename H>
void CloseQuietly(H& h) {
    if (!h) return;
    try {
        h.Close();
    } catch (...) {
    }
    // The handle is reset even when Close threw, so the slot tests false afterwards.
    h = H();
}

// Opens one dialog database and its text table into the given slots.
void OpenDialogDb(const std::string& path, db::Database& dbSlot, db::Recordset& rsSlot) {
    // The new database is opened before anything is closed. If opening throws, both slots keep the
    // database and recordset they held.
    db::Database d = db::Engine().OpenDatabase(path, false, true);
    // The database and recordset held before are closed, not left open behind
    // the new ones.
    CloseQuietly(rsSlot);
    CloseQuietly(dbSlot);
    dbSlot = d;
    db::Recordset rs = d.OpenRecordset(CDialog::kTable, db::dbOpenTable);
    // Text seeks this index with two values, text number then language, so the index must have
    // those keys in that order.
    rs.SetIndex(CDialog::kIndex);
    rsSlot = rs;
}

std::shared_ptr<CDialog>& SharedSlot();
void DefineCDialog();

}  // namespace

// These are the per-object fields. m_gDSprache 0 means the language is not yet known, and IniDlgDb
// then reads it from the ini. m_DSprachNummer true makes texts return a marker and number instead
// of the text. mDiaVerzeichnis is the folder for the default database names and the ini.
struct CDialog::State {
    bool m_DSprachNummer = false;
    Integer m_gDSprache = 0;
    std::string m_DiaGrndDbName;
    std::string m_DiaZusDbName;
    std::string mDiaVerzeichnis;
    // The two dialog databases and their text tables, open from the first
    // text request until DiaSchliessen or the end of the object.
    db::Database mDiaGrndDb;
    db::Recordset mDiaGrndRs;
    db::Database mDiaZusDb;
    db::Recordset mDiaZusRs;
};

// ---------------------------------------------------------------- creation and end

CDialog::CDialog() : m_state(std::make_unique<State>()) {
    // Each step is marked with fs.at before it runs, and any exception is handed to fs.fail.
    trace::Proc fs(kModule, "Sub Class_Initialize");
    try {
        fs.at(10);
        m_state->m_DSprachNummer = false;
        fs.at(20);
        m_state->m_gDSprache = 0;
        fs.at(30);
        m_state->m_DiaGrndDbName.clear();
        fs.at(40);
        m_state->m_DiaZusDbName.clear();
        fs.at(50);
        m_state->mDiaVerzeichnis.clear();
    } catch (...) {
        fs.fail();
    }
}

CDialog::~CDialog() {
    trace::Proc fs(kModule, "Sub Class_Terminate");
    try {
        fs.at(10);
        // Unlike DiaSchliessen, the handles are only closed, not reset, since the state ends with
        // the object.
        if (m_state->mDiaGrndRs) m_state->mDiaGrndRs.Close();
        fs.at(20);
        if (m_state->mDiaGrndDb) m_state->mDiaGrndDb.Close();
        fs.at(30);
        if (m_state->mDiaZusRs) m_state->mDiaZusRs.Close();
        fs.at(40);
        if (m_state->mDiaZusDb) m_state->mDiaZusDb.Close();
    } catch (...) {
        fs.fail();
    }
}

const automation::ClassInfo& CDialog::Class() const {
    // The class info is looked up once and kept in a function-local static.
    static const automation::ClassInfo& info = automation::DefinedClass(DefineCDialog, "CDialog");
    return info;
}

// ---------------------------------------------------------------- properties

namespace {


}  // namespace

// Setting a name does not reopen an open database. The names are used only when Text finds its
// recordset closed, for example after DiaSchliessen.
void CDialog::DiaZusDbName(const std::string& v) {
    trace::TracedLet(kModule, "DiaZusDbName", m_state->m_DiaZusDbName, v);
}
std::string CDialog::DiaZusDbName() { return trace::TracedGet(kModule, "DiaZusDbName", m_state->m_DiaZusDbName); }
void CDialog::DiaGrndDbName(const std::string& v) {
    trace::TracedLet(kModule, "DiaGrndDbName", m_state->m_DiaGrndDbName, v);
}
std::string CDialog::DiaGrndDbName() { return trace::TracedGet(kModule, "DiaGrndDbName", m_state->m_DiaGrndDbName); }
// Setting 0 makes the next IniDlgDb read the language from the ini again.
void CDialog::gDSprache(Integer v) { trace::TracedLet(kModule, "gDSprache", m_state->m_gDSprache, v); }
CDialog::Integer CDialog::gDSprache() { return trace::TracedGet(kModule, "gDSprache", m_state->m_gDSprache); }
void CDialog::DSprachNummer(bool v) { trace::TracedLet(kModule, "DSprachNummer", m_state->m_DSprachNummer, v); }
bool CDialog::DSprachNummer() { return trace::TracedGet(kModule, "DSprachNummer", m_state->m_DSprachNummer); }

// ---------------------------------------------------------------- texts

std::string CDialog::DzText(const Long& TxtNr) { return Text(TxtNr, true); }
std::string CDialog::DgText(const Long& TxtNr) { return Text(TxtNr, false); }

// The body of the twins DzText (additional database, marker "z") and DgText
// (base database, marker "g").
std::string CDialog::Text(const Long& TxtNr, bool zusatz) {
    std::string result;
    trace::Proc fs(kModule, zusatz ? "Function DzText" : "Function DgText");
    try {
        // rs is a reference to the slot, so once IniDlgDb fills the slot, the Seek below uses the
        // newly opened recordset.
        db::Recordset& rs = zusatz ? m_state->mDiaZusRs : m_state->mDiaGrndRs;
        const char* marker = zusatz ? "z" : "g";
        const char* missing = zusatz ? "Kein Text vorhanden" : "Kein Grundtext vorhanden";
        fs.at(10);
        result.clear();
        fs.at(20);
        if (!rs) {
            fs.at(30);
            // These are copies of the properties. IniDlgDb writes default paths back into them and
            // into the properties.
            std::string grnd = DiaGrndDbName();
            std::string zus = DiaZusDbName();
            // IniDlgDb opens both databases whichever one was asked for. On failure the result is
            // the empty text.
            if (!IniDlgDb(grnd, zus)) return result;
        }
        fs.at(40);
        // DgText(12) under language 2 seeks (12, 2); when that is missing it seeks (12, 1) further
        // down.
        rs.Seek("=", {Variant(TxtNr), Variant(m_state->m_gDSprache)});
        fs.at(50);
        if (!rs.NoMatch()) {
            fs.at(60);
            if (m_state->m_DSprachNummer) {
                fs.at(70);
                // The marker is followed by the record's number field, so a value 12 in the
                // additional database gives "z12".
                result = marker + std::to_string(rs.Fields(kNrColumn).Value().AsLong());
            } else if (zusatz) {
                fs.at(80);
                // Appended to an empty text: a null text gives the empty text.
                Variant v = rs.Fields(kTextColumn).Value();
                result = v.IsNull() ? std::string() : v.AsString();
            } else {
                fs.at(90);
                result = rs.Fields(kTextColumn).Value().AsString();  // null: invalid use of Null
            }
        } else {
            fs.at(100);
            // German has nothing further to fall back to.
            if (m_state->m_gDSprache == kDeutsch) {
                fs.at(110);
                result = missing;
            } else {
                fs.at(120);
                // The same number is tried again in German.
                rs.Seek("=", {Variant(TxtNr), Variant(kDeutsch)});
                fs.at(130);
                if (!rs.NoMatch()) {
                    fs.at(140);
                    if (m_state->m_DSprachNummer)
                        result = marker + std::to_string(rs.Fields(kNrColumn).Value().AsLong());
                    else
                        result = rs.Fields(kTextColumn).Value().AsString();  // null: invalid use of Null
                } else {
                    fs.at(150);
                    // The text is missing in both the requested language and German.
                    result = missing;
                }
            }
        }
    } catch (...) {
        // Every assignment to result comes last in its branch, so an exception leaves it empty.
        fs.fail();
    }
    return result;
}

// ---------------------------------------------------------------- opening and closing

bool CDialog::IniDlgDb(std::string& grndDbName, std::string& zusDbName) {
    bool result = false;
    trace::Proc fs(kModule, "Function IniDlgDb");
    try {
        fs.at(10);
        result = false;
        fs.at(20);
        // The folder is read from the settings only while it is empty. An empty setting is read
        // again on the next call.
        if (m_state->mDiaVerzeichnis.empty())
            m_state->mDiaVerzeichnis = plat::GetSetting("VENTEKSoftware", "Dialog", "Verzeichnis", "");
        fs.at(30);
        // This must follow the folder lookup, because the language comes from the ini in that
        // folder.
        if (m_state->m_gDSprache == 0) GetSpracheAusIni();

        fs.at(40);
        if (!grndDbName.empty()) {
            fs.at(50);
            // Only a name that plat::Listed accepts is opened. Otherwise a box names the file and
            // the call returns false.
            if (plat::Listed(grndDbName)) {
                fs.at(60);
                OpenDialogDb(grndDbName, m_state->mDiaGrndDb, m_state->mDiaGrndRs);
            } else {
                fs.at(70);
                plat::CurrentUi().MsgBox("Dialog Datenbank" + plat::UCase(plat::NativePath(grndDbName)) + " nicht gefunden!",
                                         plat::vbCritical | plat::vbOKOnly, "");
                return result;
            }
        } else {
            fs.at(80);
            // With an empty folder the default becomes "\Ko_grund.mdb".
            const std::string def = m_state->mDiaVerzeichnis + "\\Ko_grund.mdb";
            if (plat::Listed(def)) {
                fs.at(90);
                OpenDialogDb(def, m_state->mDiaGrndDb, m_state->mDiaGrndRs);
                fs.at(100);
                // The default path is written back to the caller and the property, so the next
                // open uses the same file. An explicit name already is the property.
                grndDbName = def;
                DiaGrndDbName(def);
            } else {
                fs.at(110);
                plat::CurrentUi().MsgBox(plat::UCase(plat::NativePath(def)) + " nicht gefunden!",
                                         plat::vbCritical | plat::vbOKOnly, "");
                return result;
            }
        }

        fs.at(120);
        // The additional database is tried only after the base one opened. Failing here leaves the
        // base open and returns false. A later DzText reopens both, and OpenDialogDb closes the
        // old base first.
        if (!zusDbName.empty()) {
            fs.at(130);
            if (plat::Listed(zusDbName)) {
                fs.at(140);
                OpenDialogDb(zusDbName, m_state->mDiaZusDb, m_state->mDiaZusRs);
            } else {
                fs.at(150);
                plat::CurrentUi().MsgBox("Dialog Datenbank" + plat::UCase(plat::NativePath(zusDbName)) + " nicht gefunden!",
                                         plat::vbCritical | plat::vbOKOnly, "");
                return result;
            }
        } else {
            fs.at(160);
            const std::string def = m_state->mDiaVerzeichnis + "\\Ko_korvo.mdb";
            if (plat::Listed(def)) {
                fs.at(170);
                OpenDialogDb(def, m_state->mDiaZusDb, m_state->mDiaZusRs);
                fs.at(180);
                zusDbName = def;
                DiaZusDbName(def);
            } else {
                fs.at(190);
                plat::CurrentUi().MsgBox(plat::UCase(plat::NativePath(def)) + " nicht gefunden!",
                                         plat::vbCritical | plat::vbOKOnly, "");
                return result;
            }
        }
        fs.at(200);
        // The result is true only when both databases and their recordsets are open.
        result = true;
    } catch (...) {
        fs.fail();
    }
    return result;
}

void CDialog::GetSpracheAusIni() {
    trace::Proc fs(kModule, "Sub GetSpracheAusIni");
    try {
        fs.at(10);
        // German stands unless the ini gives a number.
        m_state->m_gDSprache = kDeutsch;
        std::string value;
        fs.at(20);
        if (!m_state->mDiaVerzeichnis.empty()) {
            fs.at(30);
            value = plat::GetPrivateProfileString("Namen", "ProgrammSprache", "", 255,
                                                  m_state->mDiaVerzeichnis + "\\" + gGlbConst().KORVO_INI_DAT());
        } else {
            fs.at(40);
            // The "korvo.ini" beside the program file, when there is one.
            const std::string beside = plat::Program().folder + "\\" + gGlbConst().KORVO_INI_DAT();
            // Without a dialog folder, the ini beside the program is read only if it is listed.
            // Otherwise value stays empty and the language stays German.
            if (plat::Listed(beside)) {
                fs.at(50);
                value = plat::GetPrivateProfileString("Namen", "ProgrammSprache", "", 255, beside);
            }
        }
        fs.at(60);
        // "2" gives 2, "2.5" rounds half-to-even to 2, and "abc" gives 0, so the language is
        // unknown again. 40000 makes CInt raise overflow, which is caught below with German kept.
        if (!value.empty()) m_state->m_gDSprache = plat::CInt(plat::Val(value));
    } catch (...) {
        fs.fail();
    }
}

void CDialog::DiaSchliessen() {
    trace::Proc fs(kModule, "Sub DiaSchliessen");
    try {
        fs.at(10);
        // Each slot is closed and then reset, so Text sees a closed recordset and reopens through
        // IniDlgDb with the current property names.
        if (m_state->mDiaGrndRs) {
            m_state->mDiaGrndRs.Close();
            m_state->mDiaGrndRs = db::Recordset();
        }
        fs.at(20);
        if (m_state->mDiaZusRs) {
            m_state->mDiaZusRs.Close();
            m_state->mDiaZusRs = db::Recordset();
        }
        fs.at(30);
        if (m_state->mDiaGrndDb) {
            m_state->mDiaGrndDb.Close();
            m_state->mDiaGrndDb = db::Database();
        }
        fs.at(40);
        if (m_state->mDiaZusDb) {
            m_state->mDiaZusDb.Close();
            m_state->mDiaZusDb = db::Database();
        }
    } catch (...) {
        fs.fail();
    }
}

// ---------------------------------------------------------------- shared instance

namespace {

std::shared_ptr<CDialog>& SharedSlot() {
    // The engine and the trace are brought up first, so that they outlive the
    // shared object, whose end closes its databases and reports to the trace.
    static std::shared_ptr<CDialog> slot = [] {
        db::Engine();
        trace::Default();
        return std::shared_ptr<CDialog>();
    }();
    return slot;
}

}  // namespace

CDialog& gDialog() {
    auto& slot = SharedSlot();
    // The shared object is created on first use. After ResetgDialog a fresh one starts with
    // language 0 and empty names.
    if (!slot) slot = std::make_shared<CDialog>();
    return *slot;
}

// The slot drops its reference. When no other holder remains, the destructor closes the object's
// databases.
void ResetgDialog() { SharedSlot().reset(); }

// ---------------------------------------------------------------- type library

namespace {

CDialog& Self(Dispatchable& o) { return static_cast<CDialog&>(o); }

void DefineCDialog() {
    // The static flag makes the definition run once, although both Class() and the registrar call
    // this function.
    static const bool done = [] {
        automation::ClassDef d("CDialog");
        d.factory = [] { return std::make_shared<CDialog>(); };
        d.Let("DiaZusDbName", 0x68030003, VarType::String, [](Dispatchable& o, Args& a) {
            // A property assignment's value is its last argument.
            Self(o).DiaZusDbName(a.back().AsString());
            return Variant();
        });
        d.Get("DiaZusDbName", 0x68030003, VarType::String,
              [](Dispatchable& o, Args&) { return Variant(Self(o).DiaZusDbName()); });
        d.Let("DiaGrndDbName", 0x68030002, VarType::String, [](Dispatchable& o, Args& a) {
            Self(o).DiaGrndDbName(a.back().AsString());
            return Variant();
        });
        d.Get("DiaGrndDbName", 0x68030002, VarType::String,
              [](Dispatchable& o, Args&) { return Variant(Self(o).DiaGrndDbName()); });
        d.Let("gDSprache", 0x68030001, VarType::Integer, [](Dispatchable& o, Args& a) {
            Self(o).gDSprache(a.back().AsInteger());
            return Variant();
        });
        d.Get("gDSprache", 0x68030001, VarType::Integer,
              [](Dispatchable& o, Args&) { return Variant(Self(o).gDSprache()); });
        d.Let("DSprachNummer", 0x68030000, VarType::Boolean, [](Dispatchable& o, Args& a) {
            Self(o).DSprachNummer(a.back().AsBoolean());
            return Variant();
        });
        d.Get("DSprachNummer", 0x68030000, VarType::Boolean,
              [](Dispatchable& o, Args&) { return Variant(Self(o).DSprachNummer()); });
        d.Method("DzText", 0x60030007, VarType::String, {{"TxtNr", VarType::Long, true}},
                 [](Dispatchable& o, Args& a) {
                     // The number is copied out, and nothing is written back to the argument.
                     const CDialog::Long nr = a[0].AsLong();  // by reference, only read
                     return Variant(Self(o).DzText(nr));
                 });
        d.Method("DgText", 0x60030008, VarType::String, {{"TxtNr", VarType::Long, true}},
                 [](Dispatchable& o, Args& a) {
                     const CDialog::Long nr = a[0].AsLong();
                     return Variant(Self(o).DgText(nr));
                 });
        d.Method("DiaSchliessen", 0x6003000A, VarType::Void, {}, [](Dispatchable& o, Args&) {
            Self(o).DiaSchliessen();
            return Variant();
        });
        automation::TypeLib().Define(std::move(d));
        return true;
    }();
    (void)done;
}

// The registrar defines the class at registration, and later calls to DefineCDialog do nothing.
const automation::Registrar registrar([] { DefineCDialog(); });

}  // namespace

}  // namespace lodrin4
