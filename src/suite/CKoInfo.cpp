/*
 * Gives clients message boxes, the hourglass pointer, placement of forms and controls, an error
 * report box and a single info window through one automation class. Placement works on any object
 * through its Top, Left, Width and Height properties, and most placement methods end in outscreen,
 * which pulls the object back onto the screen. The info window is created by the first infoup,
 * updated or shown by later calls, and removed by Infodown, which raises IfoEnde. A cancel from
 * the window sets the InfoAbbrechen flag and raises the InfoAbbrechen event. gKoInfo is a shared
 * instance for the program's own code.
 */
#include "suite/CKoInfo.h"

#include <vector>

#include "constants/constants.h"
#include "lodrin4/enums.h"
#include "platform/form.h"
#include "platform/rterror.h"
#include "platform/ui.h"
#include "platform/vbnum.h"
#include "suite/frmInfo.h"
#include "trace/trace.h"

namespace lodrin4 {

using automation::ObjectRef;
using automation::Variant;

namespace {

// Module name given to every trace::Proc and traced accessor in this file.
const char* const kModule = "CKoInfo";

// 32-bit products and sums, with the original's overflow.
using plat::LongResult;

// Raises errObjectNotSet on a null reference, so a Num or Put on a missing object fails and
// reaches the calling method's fs.fail.
ObjectRef Need(const ObjectRef& o) {
    if (!o) plat::Raise(plat::errObjectNotSet);
    return o;
}

// Reads the property afresh on each call, so a value set by an earlier Put is seen.
double Num(const ObjectRef& o, const char* property) {
    return Need(o)->GetProperty(property).AsDouble();
}

void Put(const ObjectRef& o, const char* property, double value) {
    Need(o)->PutProperty(property, Variant(value));
}

// Number in the sign-position format: a blank for a positive sign, then the digits.
std::string SignText(int64_t n) {
    // For example, 42 gives " 42" and -7 gives "-7".
    return (n < 0 ? "" : " ") + std::to_string(n);
}

// Info windows whose CKoInfo went away while they were open: a released
// CKoInfo does not close its window, so the window is kept until the end.
// Never destroyed: a window must not unload during the program's own end.
std::vector<std::shared_ptr<frmInfo>>& OrphanWindows() {
    // The vector is allocated with new and never deleted, so nothing in it is released when the
    // program ends.
    static auto* w = new std::vector<std::shared_ptr<frmInfo>>;
    return *w;
}

void DefineCKoInfo();

}  // namespace

struct CKoInfo::State {
    bool abbrechen = false;               // the cancel flag behind InfoAbbrechen
    std::shared_ptr<frmInfo> m_InfoForm;  // the object's own info window, or none
};

CKoInfo::CKoInfo() : m_state(std::make_unique<State>()) {
    trace::Proc fs(kModule, "Sub Class_Initialize");
    try {
        fs.at(10);
        m_state->abbrechen = false;
    } catch (...) {
        fs.fail();
    }
}

CKoInfo::~CKoInfo() {
    // The callbacks capture this, so they are cleared before the object goes. A window that is
    // still loaded moves to OrphanWindows instead of being released with the object.
    if (m_state->m_InfoForm) {
        m_state->m_InfoForm->onLoad = nullptr;
        m_state->m_InfoForm->onInfoAbbrechen = nullptr;
        if (m_state->m_InfoForm->IsLoaded()) OrphanWindows().push_back(m_state->m_InfoForm);
    }
}

bool CKoInfo::InfoAbbrechen() { return trace::TracedGet(kModule, "InfoAbbrechen", m_state->abbrechen); }

void CKoInfo::SetInfoAbbrechen(bool value) { trace::TracedLet(kModule, "InfoAbbrechen", m_state->abbrechen, value); }

// ------------------------------------------------------------------ boxes

void CKoInfo::Box(const std::string& sbtxt, const std::string& sbtitel, int style) {
    // Errors are ignored here, as the boxes never reach the error trace.
    try {
        // Any error from the box is swallowed, and an empty title is replaced by kDefaultTitle.
        plat::CurrentUi().MsgBox(sbtxt, style, sbtitel.empty() ? kDefaultTitle : sbtitel);
    } catch (...) {
    }
}

void CKoInfo::IBox(const std::string& sbtxt, const std::string& sbtitel) {
    // IBox, EBox and Wbox differ only in the icon style passed to Box.
    Box(sbtxt, sbtitel, plat::vbOKOnly | plat::vbInformation);
}

void CKoInfo::EBox(const std::string& sbtxt, const std::string& sbtitel) {
    Box(sbtxt, sbtitel, plat::vbOKOnly | plat::vbCritical);
}

void CKoInfo::Wbox(const std::string& sbtxt, const std::string& sbtitel) {
    Box(sbtxt, sbtitel, plat::vbOKOnly | plat::vbExclamation);
}

bool CKoInfo::QBox(const std::string& sbtxt, const std::string& sbtitel, bool NeinDefault) {
    int style = plat::vbYesNo | plat::vbQuestion;
    // NeinDefault makes the second button, No, the default.
    if (NeinDefault) style |= plat::vbDefaultButton2;
    int answer = 0;
    try {
        answer = plat::CurrentUi().MsgBox(sbtxt, style, sbtitel.empty() ? kDefaultTitle : sbtitel);
    } catch (...) {
        // A failing box counts as answer 0, which reads as No.
        answer = 0;
    }
    // Only vbYes gives true.
    return answer == plat::vbYes;
}

// ------------------------------------------------------------------ pointer

void CKoInfo::Uhrmaus() {
    trace::Proc fs(kModule, "Sub Uhrmaus");
    try {
        fs.at(10);
        // The pointer is simply set with no counting, so one ResetMaus undoes any number of
        // Uhrmaus calls.
        plat::CurrentUi().SetMousePointer(plat::vbHourglass);
    } catch (...) {
        fs.fail();
    }
}

void CKoInfo::ResetMaus() {
    trace::Proc fs(kModule, "Sub ResetMaus");
    try {
        fs.at(10);
        plat::CurrentUi().SetMousePointer(plat::vbDefault);
    } catch (...) {
        fs.fail();
    }
}

// ------------------------------------------------------------------ placement

void CKoInfo::outscreen(const ObjectRef& a_frm) {
    trace::Proc fs(kModule, "Sub outscreen");
    try {
        plat::Ui& ui = plat::CurrentUi();
        // The screen size is read once, while the object's properties are read again after each
        // change. This uses the screen size from Ui, not the virtual screen as CFormPosition does.
        double sh = ui.ScreenHeightTwips(), sw = ui.ScreenWidthTwips();
        fs.at(10);
        if (Num(a_frm, "Top") < 0) Put(a_frm, "Top", 0);
        fs.at(20);
        if (Num(a_frm, "Left") < 0) Put(a_frm, "Left", 0);
        fs.at(30);
        // For example, with sh 9000, a Top of 8000 and a Height of 2000, Top becomes 7000. This
        // clamp runs after the one for 0, so a taller object ends with a negative Top.
        if (Num(a_frm, "Top") + Num(a_frm, "Height") > sh) Put(a_frm, "Top", sh - Num(a_frm, "Height"));
        fs.at(40);
        if (Num(a_frm, "Left") + Num(a_frm, "Width") > sw) Put(a_frm, "Left", sw - Num(a_frm, "Width"));
    } catch (...) {
        fs.fail();
    }
}

void CKoInfo::centerOnHwnd(int32_t pParentHwnd, const ObjectRef& pfrm) {
    trace::Proc fs(kModule, "Sub centerOnHwnd");
    try {
        fs.at(10);
        plat::Rect r;
        // When no rectangle is obtained, the form is not moved but is still kept on screen.
        bool ok = plat::GetWindowRect(pParentHwnd, r);
        fs.at(20);
        if (ok) {
            fs.at(30);
            // For example, r.left 100 and r.right 500 with a form Width of 3000 give 1500 + (6000
            // - 3000) / 2 = 3000.
            Put(pfrm, "Left",
                double(LongResult(int64_t(r.left) * 15)) +
                    (double(LongResult(int64_t(LongResult(int64_t(r.right) - r.left)) * 15)) - Num(pfrm, "Width")) / 2);
            fs.at(40);
            Put(pfrm, "Top",
                double(LongResult(int64_t(r.top) * 15)) +
                    (double(LongResult(int64_t(LongResult(int64_t(r.bottom) - r.top)) * 15)) - Num(pfrm, "Height")) / 2);
        }
        fs.at(50);
        outscreen(pfrm);
    } catch (...) {
        fs.fail();
    }
}

void CKoInfo::centerOnMDI(const ObjectRef& ref_frm, const ObjectRef& pos_frm) {
    trace::Proc fs(kModule, "Sub centerOnMDI");
    try {
        fs.at(10);
        // Centres pos_frm vertically on ref_frm, then moves it 1090 down; the horizontal centring
        // has no offset.
        Put(pos_frm, "Top",
            Num(ref_frm, "Top") + Num(ref_frm, "Height") / 2 - Num(pos_frm, "Height") / 2 + 1090);
        fs.at(20);
        Put(pos_frm, "Left", Num(ref_frm, "Left") + Num(ref_frm, "Width") / 2 - Num(pos_frm, "Width") / 2);
        fs.at(30);
        outscreen(pos_frm);
    } catch (...) {
        fs.fail();
    }
}

void CKoInfo::centerOnObject(const ObjectRef& pobj, const ObjectRef& pfrm) {
    trace::Proc fs(kModule, "Sub centerOnObject");
    try {
        fs.at(10);
        // pobj must expose hWnd, Height and Width. Its client origin in pixels is scaled by the
        // per-pixel factors and rounded half to even.
        int32_t hwnd = Need(pobj)->GetProperty("hWnd").AsLong();
        fs.at(20);
        int32_t ox = 0, oy = 0;
        // If the origin cannot be read, the object is taken to start at 0,0.
        if (!plat::GetClientOrigin(hwnd, ox, oy)) ox = oy = 0;
        fs.at(30);
        plat::Ui& ui = plat::CurrentUi();
        double x = plat::RoundHalfEven(double(ox) * ui.TwipsPerPixelX());
        double y = plat::RoundHalfEven(double(oy) * ui.TwipsPerPixelY());
        fs.at(40);
        Put(pfrm, "Top", y + Num(pobj, "Height") / 2 - Num(pfrm, "Height") / 2);
        fs.at(50);
        Put(pfrm, "Left", x + Num(pobj, "Width") / 2 - Num(pfrm, "Width") / 2);
        fs.at(60);
        outscreen(pfrm);
    } catch (...) {
        fs.fail();
    }
}

void CKoInfo::center(const ObjectRef& ref_frm, const ObjectRef& pos_frm) {
    trace::Proc fs(kModule, "Sub center");
    try {
        fs.at(10);
        // With ref_frm minimized, pos_frm is centred on the screen, and the method returns without
        // calling outscreen.
        if (Need(ref_frm)->GetProperty("WindowState").AsInteger() == plat::vbMinimized) {
            plat::Ui& ui = plat::CurrentUi();
            fs.at(20);
            Put(pos_frm, "Top", double(ui.ScreenHeightTwips()) / 2 - Num(pos_frm, "Height") / 2);
            fs.at(30);
            Put(pos_frm, "Left", double(ui.ScreenWidthTwips()) / 2 - Num(pos_frm, "Width") / 2);
            return;
        }
        fs.at(40);
        // A form that is not an MDI child is centred using ref_frm's Top and Left. An MDI child
        // ignores them, using only ref_frm's size, less 1090 from Top and 60 from Left.
        if (!Need(pos_frm)->GetProperty("MDIChild").AsBoolean())
            Put(pos_frm, "Top", Num(ref_frm, "Top") + Num(ref_frm, "Height") / 2 - Num(pos_frm, "Height") / 2);
        else
            Put(pos_frm, "Top", Num(ref_frm, "Height") / 2 - Num(pos_frm, "Height") / 2 - 1090);
        fs.at(50);
        if (!Need(pos_frm)->GetProperty("MDIChild").AsBoolean())
            Put(pos_frm, "Left", Num(ref_frm, "Left") + Num(ref_frm, "Width") / 2 - Num(pos_frm, "Width") / 2);
        else
            Put(pos_frm, "Left", Num(ref_frm, "Width") / 2 - Num(pos_frm, "Width") / 2 - 60);
        fs.at(60);
        outscreen(pos_frm);
    } catch (...) {
        fs.fail();
    }
}

void CKoInfo::SetFcs(const ObjectRef& ctrl) {
    trace::Proc fs(kModule, "Sub SetFcs");
    try {
        fs.at(10);
        // SetFocus is called only when the control is both visible and enabled; Need has already
        // checked ctrl for null.
        if (Need(ctrl)->GetProperty("Visible").AsBoolean() && ctrl->GetProperty("Enabled").AsBoolean()) {
            fs.at(20);
            ctrl->Call("SetFocus");
        }
    } catch (...) {
        fs.fail();
    }
}

// ------------------------------------------------------------------ ErrInfo

std::string CKoInfo::ErrInfoText(int16_t ErrNo, int32_t Zeilennr, const std::string& errtxt,
                                 const std::string& fnam) {
    const std::string nl = "\r\n";
    // For example, ErrNo 5, Zeilennr 0 and an empty errtxt produce no "Fehler:" line and no
    // "Zeile:" line, and a "Nummer:  5" line.
    std::string t = "Ein unvorhergesehener Fehler ist aufgetreten." + nl;
    t += "Bitte notieren Sie Fehler, Nummer und Dateiname." + nl + nl;
    if (!errtxt.empty()) t += "Fehler: " + errtxt + nl + nl;
    if (ErrNo > 0) t += "Nummer: " + SignText(ErrNo) + nl;
    if (Zeilennr > 0) t += "Zeile: " + SignText(Zeilennr) + nl;
    t += "Dateiname: " + fnam + nl;
    t += "Verlassen Sie das Programm und fordern Sie Unterst\xC3\xBCtzung an.";
    return t;
}

void CKoInfo::ErrInfo(int16_t ErrNo, int32_t Zeilennr, const std::string& errtxt, const std::string& fnam) {
    trace::Proc fs(kModule, "Sub ErrInfo");
    try {
        fs.at(10);
        std::string text = ErrInfoText(ErrNo, Zeilennr, errtxt, fnam);
        fs.at(20);
        // An empty title: the box shows the program's name.
        plat::CurrentUi().MsgBox(text, plat::vbOKOnly | plat::vbCritical, "");
    } catch (...) {
        fs.fail();
    }
}

// ------------------------------------------------------------------ info window

void CKoInfo::infoup(const std::string& infostr, const Variant& pcaption, const Variant& phwnd) {
    trace::Proc fs(kModule, "Sub infoup");
    try {
        fs.at(10);
        // The window is created on the first call, and its load and cancel notifications are
        // routed back to this object.
        if (!m_state->m_InfoForm) {
            m_state->m_InfoForm = std::make_shared<frmInfo>();
            m_state->m_InfoForm->onLoad = [this] { m_InfoForm_Load(); };
            m_state->m_InfoForm->onInfoAbbrechen = [this] { m_InfoForm_InfoAbbrechen(); };
        }
        fs.at(20);
        // When the window is already visible, only its text changes; position, caption and topmost
        // state stay as they are.
        if (m_state->m_InfoForm->Visible()) {
            fs.at(30);
            m_state->m_InfoForm->SetInfoText(infostr);
        } else {
            if (!phwnd.IsEmpty()) {
                fs.at(40);
                int32_t hwnd = phwnd.AsLong();
                int32_t pos = static_cast<int32_t>(PosOrt::posBezParent);
                // With a window handle, the info window is started relative to that parent using
                // posBezParent.
                m_state->m_InfoForm->Starten(hwnd, pos);
            } else {
                fs.at(50);
                int32_t hwnd = 0;
                int32_t pos = static_cast<int32_t>(PosOrt::posMitte);
                m_state->m_InfoForm->Starten(hwnd, pos);
                fs.at(60);
                // Without a handle, the window is started centred and then its Top is moved to a
                // third of the screen height. For example, a screen of 9000 and a ScaleHeight of
                // 1200 give 3000 - 600 = 2400.
                m_state->m_InfoForm->SetTop(double(plat::CurrentUi().ScreenHeightTwips()) / 3 -
                                            m_state->m_InfoForm->ScaleHeight() / 2);
            }
            fs.at(70);
            // The caption is changed only when one is given; otherwise it keeps its previous text.
            if (!pcaption.IsEmpty()) m_state->m_InfoForm->SetCaption(pcaption.AsString());
            fs.at(80);
            m_state->m_InfoForm->SetInfoText(infostr);
            fs.at(90);
            // Makes the window topmost and shows it, keeping its position and size.
            plat::SetWindowPos(m_state->m_InfoForm->hWnd(), gGlbConst().HWND_TOPMOST(), 0, 0, 0, 0,
                               static_cast<uint32_t>(gGlbConst().SWP_NOMOVE() + gGlbConst().SWP_NOSIZE() +
                                                     gGlbConst().SWP_SHOWWINDOW()));
        }
        fs.at(100);
        // Lets queued events run before infoup returns, on both the update path and the show path.
        plat::PumpEvents();
    } catch (...) {
        fs.fail();
    }
}

void CKoInfo::InfoNotTopMost() {
    trace::Proc fs(kModule, "Sub InfoNotTopMost");
    try {
        fs.at(10);
        if (m_state->m_InfoForm) {
            fs.at(20);
            // Only drops the topmost state, leaving the window shown; without a window this does
            // nothing.
            plat::SetWindowPos(m_state->m_InfoForm->hWnd(), gGlbConst().HWND_NOTOPMOST(), 0, 0, 0, 0,
                               static_cast<uint32_t>(gGlbConst().SWP_NOMOVE() + gGlbConst().SWP_NOSIZE() +
                                                     gGlbConst().SWP_SHOWWINDOW()));
        }
    } catch (...) {
        fs.fail();
    }
}

void CKoInfo::Infodown() {
    trace::Proc fs(kModule, "Sub Infodown");
    try {
        fs.at(10);
        if (m_state->m_InfoForm) {
            fs.at(20);
            // The window is hidden and events are pumped before IfoEnde is raised, so handlers run
            // with the window already out of sight.
            plat::SetWindowPos(m_state->m_InfoForm->hWnd(), 0, 0, 0, 0, 0,
                               static_cast<uint32_t>(gGlbConst().SWP_HIDEWINDOW()));
            fs.at(30);
            plat::PumpEvents();
            fs.at(40);
            RaiseEvent("IfoEnde");
            fs.at(50);
            // The window is checked again because an IfoEnde handler can reach this object, for
            // example by calling Infodown again. An Unload that returns false raises
            // errInvalidCall, and the window stays referenced.
            if (m_state->m_InfoForm && !m_state->m_InfoForm->Unload()) plat::Raise(plat::errInvalidCall);
            fs.at(60);
            // The next infoup then creates a new window.
            m_state->m_InfoForm.reset();
        }
    } catch (...) {
        fs.fail();
    }
}

void CKoInfo::m_InfoForm_Load() {
    trace::Proc fs(kModule, "Sub m_InfoForm_Load");
    try {
        fs.at(10);
    } catch (...) {
        fs.fail();
    }
}

void CKoInfo::m_InfoForm_InfoAbbrechen() {
    trace::Proc fs(kModule, "Sub m_InfoForm_InfoAbbrechen");
    try {
        fs.at(10);
        // The flag is set before the event, so handlers already read true. It stays true until a
        // client sets InfoAbbrechen back to false.
        SetInfoAbbrechen(true);
        fs.at(20);
        RaiseEvent("InfoAbbrechen");
    } catch (...) {
        fs.fail();
    }
}

CKoInfo& gKoInfo() {
    // Created on the first call and held by a static shared_ptr until the program ends.
    static std::shared_ptr<CKoInfo> instance = std::make_shared<CKoInfo>();
    return *instance;
}

// ------------------------------------------------------------------ automation

ObjectRef CKoInfo::InfoForm() const { return m_state->m_InfoForm; }

std::shared_ptr<frmInfo> InfoFormOf(const CKoInfo& info) {
    // The static cast holds because infoup stores only frmInfo objects in m_InfoForm.
    return std::static_pointer_cast<frmInfo>(info.InfoForm());
}

const automation::ClassInfo& CKoInfo::Class() const {
    static const automation::ClassInfo& info = automation::DefinedClass(DefineCKoInfo, "CKoInfo");
    return info;
}

namespace {
using namespace automation;
CKoInfo& Self(Dispatchable& o) {
    return static_cast<CKoInfo&>(o);
}
// Gives Empty for an optional argument the caller left out.
Variant Arg(Args& a, size_t i) {
    return i < a.size() ? a[i] : Variant();
}
void DefineCKoInfo() {
    // The static initialiser makes the definition run only once, even though both the Registrar
    // and Class() call it.
    static const bool done = [] {
        ClassDef d("CKoInfo");
        d.factory = [] { return std::make_shared<CKoInfo>(); };
        d.Get("InfoAbbrechen", 0x68030000, VarType::Boolean,
              [](Dispatchable& o, Args&) { return Variant(Self(o).InfoAbbrechen()); });
        d.Let("InfoAbbrechen", 0x68030000, VarType::Boolean, [](Dispatchable& o, Args& a) {
            Self(o).SetInfoAbbrechen(a.back().AsBoolean());
            return Variant();
        });
        const std::vector<ParamInfo> boxParams{{"sbtxt", VarType::String, true}, {"sbtitel", VarType::String, true}};
        d.Method("IBox", 0x60030001, VarType::Void, boxParams, [](Dispatchable& o, Args& a) {
            Self(o).IBox(a[0].AsString(), a[1].AsString());
            return Variant();
        });
        d.Method("EBox", 0x60030002, VarType::Void, boxParams, [](Dispatchable& o, Args& a) {
            Self(o).EBox(a[0].AsString(), a[1].AsString());
            return Variant();
        });
        d.Method("Wbox", 0x60030003, VarType::Void, boxParams, [](Dispatchable& o, Args& a) {
            Self(o).Wbox(a[0].AsString(), a[1].AsString());
            return Variant();
        });
        d.Method("QBox", 0x60030004, VarType::Variant,
                 {{"sbtxt", VarType::String, true}, {"sbtitel", VarType::String, true},
                  {"NeinDefault", VarType::Boolean, true, true}},
                 [](Dispatchable& o, Args& a) {
                     // A missing NeinDefault means false, so Yes is the default button.
                     Variant nd = Arg(a, 2);
                     return Variant(
                         Self(o).QBox(a[0].AsString(), a[1].AsString(), nd.IsEmpty() ? false : nd.AsBoolean()));
                 });
        d.Method("Uhrmaus", 0x60030005, VarType::Void, {{"f", VarType::Variant, true, true}},
                 [](Dispatchable& o, Args&) {
                     Self(o).Uhrmaus();
                     return Variant();
                 });
        d.Method("ResetMaus", 0x60030006, VarType::Void, {{"f", VarType::Variant, true, true}},
                 [](Dispatchable& o, Args&) {
                     Self(o).ResetMaus();
                     return Variant();
                 });
        d.Method("outscreen", 0x60030007, VarType::Void, {{"a_frm", VarType::Object, true}},
                 [](Dispatchable& o, Args& a) {
                     Self(o).outscreen(a[0].AsObject());
                     return Variant();
                 });
        d.Method("infoup", 0x60030008, VarType::Void,
                 {{"infostr", VarType::String, true},
                  {"pcaption", VarType::Variant, true, true},
                  {"phwnd", VarType::Variant, true, true}},
                 [](Dispatchable& o, Args& a) {
                     // Missing caption or handle arguments arrive as Empty, which infoup treats as
                     // not given.
                     Self(o).infoup(a[0].AsString(), Arg(a, 1), Arg(a, 2));
                     return Variant();
                 });
        d.Method("InfoNotTopMost", 0x60030009, VarType::Void, {}, [](Dispatchable& o, Args&) {
            Self(o).InfoNotTopMost();
            return Variant();
        });
        d.Method("Infodown", 0x6003000A, VarType::Void, {}, [](Dispatchable& o, Args&) {
            Self(o).Infodown();
            return Variant();
        });
        d.Method("centerOnHwnd", 0x6003000E, VarType::Void,
                 {{"pParentHwnd", VarType::Long, true}, {"pfrm", VarType::Object, true}}, [](Dispatchable& o, Args& a) {
                     Self(o).centerOnHwnd(a[0].AsLong(), a[1].AsObject());
                     return Variant();
                 });
        d.Method("centerOnMDI", 0x6003000F, VarType::Void,
                 {{"ref_frm", VarType::Object, true}, {"pos_frm", VarType::Object, true}},
                 [](Dispatchable& o, Args& a) {
                     Self(o).centerOnMDI(a[0].AsObject(), a[1].AsObject());
                     return Variant();
                 });
        d.Method("centerOnObject", 0x60030010, VarType::Void,
                 {{"pobj", VarType::Object, true}, {"pfrm", VarType::Object, true}}, [](Dispatchable& o, Args& a) {
                     Self(o).centerOnObject(a[0].AsObject(), a[1].AsObject());
                     return Variant();
                 });
        d.Method("ErrInfo", 0x60030011, VarType::Void,
                 {{"ErrNo", VarType::Integer, true},
                  {"Zeilennr", VarType::Long, true},
                  {"errtxt", VarType::String, true},
                  {"fnam", VarType::String, true}},
                 [](Dispatchable& o, Args& a) {
                     Self(o).ErrInfo(a[0].AsInteger(), a[1].AsLong(), a[2].AsString(), a[3].AsString());
                     return Variant();
                 });
        d.Method("SetFcs", 0x60030012, VarType::Void, {{"ctrl", VarType::Object, true}}, [](Dispatchable& o, Args& a) {
            Self(o).SetFcs(a[0].AsObject());
            return Variant();
        });
        d.Method("center", 0x60030013, VarType::Void,
                 {{"ref_frm", VarType::Object, true}, {"pos_frm", VarType::Object, true}},
                 [](Dispatchable& o, Args& a) {
                     Self(o).center(a[0].AsObject(), a[1].AsObject());
                     return Variant();
                 });
        // InfoAbbrechen is raised from the window's cancel callback, and IfoEnde from Infodown.
        d.Event("InfoAbbrechen", 1);
        d.Event("IfoEnde", 2);
        TypeLib().Define(std::move(d));
        return true;
    }();
    (void)done;
}

// Registers when the library is loaded, so the type library is complete
// before any client looks at it.
const Registrar registrar([] { DefineCKoInfo(); });
}  // namespace

}  // namespace lodrin4
