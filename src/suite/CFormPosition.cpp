/*
 * Saves and restores a form's size and position, and optionally a docking band's state, in a
 * per-user text file, and places a form over a parent window or on the screen. A client sets
 * WertPfad, Benutzer, FormZusatzBezeichnung, ParentHwnd, ChildForm and optionally Band, then calls
 * Positionieren. With ParentHwnd -1, Positionieren first tries FormLaden, which reads the file
 * named by FileName field by field through ZeileLesen. FormSpeichern writes the same fields in the
 * same order, and also runs when the object is destroyed; both do nothing while the settings flag
 * from BenSpezSpeichern is 0. While a child form is set, its resize notification caps its size.
 */
#include "suite/CFormPosition.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "lodrin4/enums.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/form.h"
#include "platform/numformat.h"
#include "platform/rterror.h"
#include "platform/ui.h"
#include "platform/vbnum.h"
#include "suite/CKorIni.h"
#include "trace/trace.h"

namespace lodrin4 {

using automation::ObjectRef;
using automation::Variant;

namespace {

// Module name given to every trace::Proc and traced property accessor in this file, so trace
// entries name this class.
const char* const kModule = "CFormPosition";

// 32-bit products and sums, with the original's overflow.
using plat::LongResult;

// The test source set by SetBenSpezSource. It is a function-local static so it exists on first
// use, and it stays empty until a test sets one.
std::function<int16_t()>& BenSpezSource() {
    static std::function<int16_t()> source;
    return source;
}

// gBenSpezSpeichern of the shared settings object (created on first use).
int16_t KorIniBenSpezSpeichern() {
    return gKorIni().gBenSpezSpeichern;
}

// Uses the test source when one is set, else gKorIni. A result of 0 makes FormLaden return false
// and FormSpeichern write nothing.
int16_t BenSpezSpeichern() {
    auto& s = BenSpezSource();
    return s ? s() : KorIniBenSpezSpeichern();
}

// A Single as the user's regional number format writes it: up to 7 significant
// digits, plain digits for a whole number, the locale's decimal separator. A
// value beyond the Single range is an overflow, as assigning it to one was.
std::string SingleText(double value, const plat::NumberFormat& format) {
    float f = plat::CSng(value);
    char buf[64];
    // %.7G keeps at most 7 significant digits and switches to exponent form for very large or
    // small values. For example, 123456789 becomes "1.234568E+08", which is then split into
    // mantissa and exponent.
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(f));
    std::string s = buf;
    auto e = s.find('E');
    std::string mant = e == std::string::npos ? s : s.substr(0, e);
    std::string exp = e == std::string::npos ? "" : s.substr(e);
    // Trailing zeros and a bare point are dropped only when the mantissa has a point, so a whole
    // number such as "12000" keeps its zeros.
    if (mant.find('.') != std::string::npos) {
        while (!mant.empty() && mant.back() == '0') mant.pop_back();
        if (!mant.empty() && mant.back() == '.') mant.pop_back();
    }
    if (!exp.empty()) {
        // "E+07" as the original wrote it: sign and at least two digits.
        char sign = exp[1];
        std::string digits = exp.substr(2);
        while (digits.size() > 2 && digits[0] == '0') digits.erase(0, 1);
        exp = std::string("E") + sign + digits;
    }
    const size_t point = mant.find('.');
    // The point is replaced by the locale separator, so 12.5 with separator "," gives "12,5".
    // FormLaden reads height and width back with the same user format.
    if (point != std::string::npos) mant.replace(point, 1, format.decimalSeparator);
    return mant + exp;
}

// A number as a numeric field: sign, digits, full stop; no blanks. A Single
// keeps its own 7 significant digits (12.3, not 12.3000001907349).
std::string NumberField(double v, int digits = 15) {
    // Whole values below 1e15 print with no point or exponent, so 42 gives "42". A whole value
    // such as 1e20 takes the %G path and gives "1E+20".
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    char buf[64];
    // digits is 7 when ValueField passes a Single and 15 for every other number.
    std::snprintf(buf, sizeof buf, "%.*G", digits, v);
    std::string s = buf;
    auto e = s.find('E');
    std::string mant = e == std::string::npos ? s : s.substr(0, e);
    if (mant.find('.') != std::string::npos) {
        while (mant.back() == '0') mant.pop_back();
        if (mant.back() == '.') mant.pop_back();
    }
    return mant + (e == std::string::npos ? "" : s.substr(e));
}

// One field of a value as the band returns it.
std::string ValueField(const Variant& v) {
    // The output form follows the Variant kind: Empty gives nothing, Null and Booleans give marked
    // words, strings are quoted, and numbers are bare. An object cannot be written and raises a
    // type mismatch.
    switch (v.type()) {
        case automation::VarType::Empty: return "";
        case automation::VarType::Null: return "#NULL#";
        case automation::VarType::Boolean: return v.AsBoolean() ? "#TRUE#" : "#FALSE#";
        case automation::VarType::String: return "\"" + v.AsString() + "\"";
        case automation::VarType::Object: plat::Raise(plat::errTypeMismatch);
        case automation::VarType::Single: return NumberField(v.AsSingle(), 7);
        default: return NumberField(v.AsDouble());
    }
}

// Quoting makes ZeileLesen read the text as one field even when it holds a comma, such as a comma
// decimal separator.
std::string TextField(const std::string& s) {
    return "\"" + s + "\"";
}

// The open form size file: its bytes and the read position.
struct FrtFile {
    // The whole file is read into memory once, and pos moves forward field by field as ZeileLesen
    // consumes it.
    std::string bytes;
    size_t pos = 0;
    bool Eof() const { return pos >= bytes.size(); }
};

// One field: quoted text between its quotes, else the text up to the next comma
// or line end with leading blanks skipped; the empty text at the end of the file.
std::string ZeileLesen(FrtFile& f) {
    std::string result;
    trace::Proc fs(kModule, "Function ZeileLesen");
    try {
        fs.at(10);
        // Once the end is reached, every further read gives the empty text, so reading past the
        // last field does not fail here.
        if (f.Eof()) return result;
        fs.at(20);
        const std::string& b = f.bytes;
        size_t& p = f.pos;
        while (p < b.size() && (b[p] == ' ' || b[p] == '\t')) ++p;
        std::string raw;
        // For the input `"12,5",` the quoted branch collects 12,5 and stops at the closing quote.
        // The unquoted branch would have ended the field at the inner comma.
        if (p < b.size() && b[p] == '"') {
            ++p;
            while (p < b.size() && b[p] != '"') raw += b[p++];
            if (p < b.size()) ++p;  // closing quote
            // Whatever stands between the quote and the delimiter is skipped.
            while (p < b.size() && b[p] != ',' && b[p] != '\r' && b[p] != '\n') ++p;
        } else {
            while (p < b.size() && b[p] != ',' && b[p] != '\r' && b[p] != '\n') raw += b[p++];
            while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t')) raw.pop_back();
        }
        // Exactly one delimiter is consumed: a comma, CR, LF or a CRLF pair, so the next call
        // starts at the following field. Two line ends in a row therefore yield one empty field.
        if (p < b.size()) {
            if (b[p] == ',') {
                ++p;
            } else if (b[p] == '\r') {
                ++p;
                if (p < b.size() && b[p] == '\n') ++p;
            } else if (b[p] == '\n') {
                ++p;
            }
        }
        fs.at(30);
        // The file holds code page 1252 text, as FormSpeichern writes it through ToCp1252Lines.
        // The field is converted to UTF-8 before it is compared with program strings.
        result = plat::Cp1252ToUtf8(raw);
    } catch (...) {
        fs.fail();
    }
    return result;
}

// True for any slash, backslash or NUL in the text, which makes FileName return the empty path.
bool UnusableNamePart(const std::string& s) {
    for (char c : s)
        if (c == '/' || c == '\\' || c == '\0') return true;
    return false;
}

// Keeps a form inside the virtual screen.
void outscreen(plat::Form& frm) {
    trace::Proc fs(kModule, "Sub outscreen");
    try {
        fs.at(10);
        plat::Ui& ui = plat::CurrentUi();
        // The virtual-screen size is the factor times the pixel count, computed as a 32-bit
        // product through LongResult. For example, a factor of 15 and 1920 pixels give 28800.
        double vw = double(LongResult(int64_t(ui.TwipsPerPixelX()) * plat::GetSystemMetrics(plat::SM_CXVIRTUALSCREEN)));
        double vh = double(LongResult(int64_t(ui.TwipsPerPixelY()) * plat::GetSystemMetrics(plat::SM_CYVIRTUALSCREEN)));
        fs.at(20);
        // The top and left clamps run before the right and bottom ones, so the latter win. With a
        // limit of 28800 and a Width of 30000, Left ends at -1200.
        if (frm.Top() < 0) frm.SetTop(0);
        fs.at(30);
        if (frm.Left() < 0) frm.SetLeft(0);
        fs.at(40);
        if (frm.Left() > vw - frm.Width()) frm.SetLeft(vw - frm.Width());
        fs.at(50);
        if (frm.Top() > vh - frm.Height()) frm.SetTop(vh - frm.Height());
    } catch (...) {
        fs.fail();
    }
}

void DefineCFormPosition();

}  // namespace

// Per-object settings and references, kept behind m_state so the published header shows none of
// them.
struct CFormPosition::State {
    // A positive value is a window to place over, -1 asks FormLaden for the saved placement, and
    // any other value uses the whole screen.
    int32_t parentHwnd = 0;
    std::shared_ptr<plat::Form> m_childForm;  // the form being placed
    // 0 means no notification is registered; only a nonzero cookie is unadvised.
    int resizeCookie = 0;                     // its resize notification to m_childForm_Resize
    automation::ObjectRef band;
    std::string benutzer;
    std::string wertPfad;
    std::string zusatz;                       // FormZusatzBezeichnung
};

// Passing an empty function restores the default, because BenSpezSpeichern tests the source for
// emptiness.
void SetBenSpezSource(std::function<int16_t()> source) { BenSpezSource() = std::move(source); }

CFormPosition::CFormPosition() : m_state(std::make_unique<State>()) {
    trace::Proc fs(kModule, "Sub Class_Initialize");
    try {
        fs.at(10);
        m_state->zusatz.clear();
    } catch (...) {
        fs.fail();
    }
}

CFormPosition::~CFormPosition() {
    {
        trace::Proc fs(kModule, "Sub Class_Terminate");
        try {
            fs.at(10);
            // The save runs before Release, because FormSpeichern needs the child form that
            // Release drops.
            FormSpeichern();
        } catch (...) {
            fs.fail();
        }
    }
    try {
        Release();
    } catch (...) {
    }
}

void CFormPosition::Release() {
    // Unadvising removes the callback that captures this object, so the form cannot call into it
    // after it is gone.
    if (m_state->m_childForm && m_state->resizeCookie) m_state->m_childForm->UnadviseResize(m_state->resizeCookie);
    m_state->resizeCookie = 0;
    m_state->m_childForm.reset();
    m_state->band.reset();
}

void CFormPosition::SetParentHwnd(int32_t& value) {
    trace::TracedLet(kModule, "ParentHwnd", m_state->parentHwnd, value);
}

void CFormPosition::SetChildForm(const ObjectRef& form) {
    trace::Proc fs(kModule, "Property (Set) ChildForm");
    try {
        fs.at(10);
        std::shared_ptr<plat::Form> f;
        // A null reference clears the child form. A non-null object that is not a plat::Form
        // raises a type mismatch before the old form is touched.
        if (form) {
            f = std::dynamic_pointer_cast<plat::Form>(form);
            if (!f) plat::Raise(plat::errTypeMismatch);
        }
        fs.at(20);
        // The old form's notification is removed before the new form is stored, so only the
        // current form's resizes reach m_childForm_Resize.
        if (m_state->m_childForm && m_state->resizeCookie) m_state->m_childForm->UnadviseResize(m_state->resizeCookie);
        m_state->resizeCookie = 0;
        m_state->m_childForm = f;
        fs.at(30);
        if (m_state->m_childForm)
            m_state->resizeCookie = m_state->m_childForm->AdviseResize([this] { m_childForm_Resize(); });
    } catch (...) {
        fs.fail();
    }
}

void CFormPosition::SetBand(const ObjectRef& band) { trace::TracedSet(kModule, "Band", m_state->band, band); }

void CFormPosition::SetFormZusatzBezeichnung(const std::string& value) {
    trace::TracedLet(kModule, "FormZusatzBezeichnung", m_state->zusatz, value);
}

std::string CFormPosition::FormZusatzBezeichnung() {
    return trace::TracedGet(kModule, "FormZusatzBezeichnung", m_state->zusatz);
}

void CFormPosition::SetBenutzer(const std::string& value) {
    trace::TracedLet(kModule, "Benutzer", m_state->benutzer, value);
}

void CFormPosition::SetWertPfad(const std::string& value) {
    trace::TracedLet(kModule, "WertPfad", m_state->wertPfad, value);
}

// For example, WertPfad "W", form name "frmA", addition "_2" and user "U1" give "W\frmA_2U1.frt".
// With no child form, or with an unusable part, the result is "", which both FormLaden and
// FormSpeichern treat as no file.
std::string CFormPosition::FileName() const {
    if (!m_state->m_childForm) return "";
    const std::string& name = m_state->m_childForm->Name();
    // The addition and the user code come from the client: a separator or NUL in
    // them would put the file outside the folder, so such a name is not used.
    if (UnusableNamePart(name) || UnusableNamePart(m_state->zusatz) || UnusableNamePart(m_state->benutzer)) return "";
    return m_state->wertPfad + "\\" + name + m_state->zusatz + m_state->benutzer + ".frt";
}

void CFormPosition::Positionieren(std::optional<int32_t> position) {
    trace::Proc fs(kModule, "Sub Positionieren");
    try {
        fs.at(10);
        if (!m_state->m_childForm) return;
        fs.at(20);
        int16_t ws = m_state->m_childForm->WindowState();
        // A minimized or maximized form keeps its place.
        if (ws == plat::vbMinimized || ws == plat::vbMaximized) return;
        fs.at(30);
        plat::Rect r;
        bool valid = false;
        plat::Ui& ui = plat::CurrentUi();
        // Sets r to the whole screen in pixels: the screen size divided by the per-pixel factor,
        // rounded half to even.
        auto screenRect = [&] {
            r.left = 0;
            r.top = 0;
            r.right = plat::CLng(plat::RoundHalfEven(double(ui.ScreenWidthTwips()) / ui.TwipsPerPixelX()));
            r.bottom = plat::CLng(plat::RoundHalfEven(double(ui.ScreenHeightTwips()) / ui.TwipsPerPixelY()));
            valid = true;
        };
        if (m_state->parentHwnd > 0) {
            fs.at(40);
            plat::Rect got;
            // When GetWindowRect fails, valid stays false, so the default case below does not
            // centre the form.
            valid = plat::GetWindowRect(m_state->parentHwnd, got);
            if (valid) r = got;
        } else if (m_state->parentHwnd == -1) {
            fs.at(50);
            // A saved placement replaces any requested position; the form is then only pulled
            // inside the virtual screen.
            if (FormLaden()) {
                fs.at(60);
                outscreen(*m_state->m_childForm);
                return;
            }
            fs.at(70);
            screenRect();
        } else {
            fs.at(80);
            screenRect();
        }
        fs.at(90);
        // An omitted position means posMitte.
        int32_t pos = position.value_or(static_cast<int32_t>(PosOrt::posMitte));
        double width = m_state->m_childForm->Width();
        double height = m_state->m_childForm->Height();
        // The edges and extent of r are each multiplied by 15 as 32-bit values through LongResult.
        int32_t l15 = LongResult(int64_t(r.left) * 15), t15 = LongResult(int64_t(r.top) * 15);
        int32_t w15 = LongResult(int64_t(LongResult(int64_t(r.right) - r.left)) * 15);
        int32_t h15 = LongResult(int64_t(LongResult(int64_t(r.bottom) - r.top)) * 15);
        // For example, r.left 100 and r.right 500 give l15 1500 and w15 6000. With a Width of
        // 3000, Left becomes (6000 - 3000) / 2 + 1500 = 3000.
        auto centre = [&] {
            m_state->m_childForm->SetLeft((double(w15) - width) / 2 + l15);
            m_state->m_childForm->SetTop((double(h15) - height) / 2 + t15);
        };
        fs.at(100);
        switch (pos) {
            case static_cast<int32_t>(PosOrt::posBezParent):
                centre();
                break;
            case static_cast<int32_t>(PosOrt::posObenRechts):
                // The right edge of the rectangle minus the form's width puts the form flush with
                // the top-right corner.
                m_state->m_childForm->SetLeft(double(LongResult(int64_t(l15) + w15)) - width);
                m_state->m_childForm->SetTop(t15);
                break;
            case static_cast<int32_t>(PosOrt::posObenLinks):
                m_state->m_childForm->SetLeft(l15);
                m_state->m_childForm->SetTop(t15);
                break;
            default:
                // The default case centres only when a rectangle was obtained; otherwise the form
                // stays where it is.
                if (valid) centre();
                break;
        }
        fs.at(110);
        // Every placement that reaches this point is pulled back inside the virtual screen.
        outscreen(*m_state->m_childForm);
    } catch (...) {
        fs.fail();
    }
}

bool CFormPosition::FormLaden() {
    bool result = false;
    trace::Proc fs(kModule, "Function FormLaden");
    try {
        fs.at(10);
        result = false;
        fs.at(20);
        // With the flag at 0 nothing is read, and Positionieren falls back to the screen
        // rectangle.
        if (BenSpezSpeichern() == 0) return result;
        fs.at(30);
        if (m_state->benutzer.empty()) {
            // A missing user or value path is reported in a box, and the method returns false.
            plat::CurrentUi().MsgBox("CFormPosition:FormLaden:  Eigenschaft Benutzer nicht gesetzt",
                                     plat::vbCritical | plat::vbOKOnly, "");
            return result;
        }
        fs.at(40);
        if (m_state->wertPfad.empty()) {
            plat::CurrentUi().MsgBox("CFormPosition:FormLaden:  Eigenschaft WertPfad nicht gesetzt",
                                     plat::vbCritical | plat::vbOKOnly, "");
            return result;
        }
        fs.at(50);
        if (!m_state->m_childForm) plat::Raise(plat::errObjectNotSet);
        std::string path = FileName();
        if (path.empty()) return result;
        const plat::FileSystem& files = plat::Files();
        if (!files.FileExists(path)) return result;
        // Hidden files, system files and directories are not read, even when the path exists.
        if (files.GetAttr(path) & (plat::attrHidden | plat::attrSystem | plat::attrDirectory)) return result;
        fs.at(60);
        FrtFile file;
        file.bytes = files.ReadAll(path);
        fs.at(70);
        // If the first field is not "Version 1", the form is left as it is. The method still
        // returns true, so Positionieren skips its own placement.
        if (ZeileLesen(file) == "Version 1") {
            plat::Form& frm = *m_state->m_childForm;
            // Height and width in the user's number format, top and left with a full
            // stop; each is a Single of the form (beyond its range: overflow).
            const char decimal = plat::UserNumberFormat().DecimalChar();
            fs.at(80);
            // Fields are read in the order FormSpeichern writes them: height, width, top, left,
            // then the four band fields.
            frm.SetHeight(plat::CSng(plat::TextToDouble(ZeileLesen(file), decimal)));
            fs.at(90);
            frm.SetWidth(plat::CSng(plat::TextToDouble(ZeileLesen(file), decimal)));
            fs.at(100);
            frm.SetTop(plat::CSng(plat::Val(ZeileLesen(file))));
            fs.at(110);
            frm.SetLeft(plat::CSng(plat::Val(ZeileLesen(file))));
            fs.at(120);
            plat::Ui& ui = plat::CurrentUi();
            // These limits are float products, unlike outscreen's 32-bit LongResult, so this clamp
            // does not raise on overflow.
            float vw = static_cast<float>(ui.TwipsPerPixelX()) * plat::GetSystemMetrics(plat::SM_CXVIRTUALSCREEN);
            float vh = static_cast<float>(ui.TwipsPerPixelY()) * plat::GetSystemMetrics(plat::SM_CYVIRTUALSCREEN);
            if (frm.Top() < 0) frm.SetTop(0);
            if (frm.Left() < 0) frm.SetLeft(0);
            fs.at(130);
            if (static_cast<float>(frm.Left()) > vw - static_cast<float>(frm.Width()))
                frm.SetLeft(vw - static_cast<float>(frm.Width()));
            if (static_cast<float>(frm.Top()) > vh - static_cast<float>(frm.Height()))
                frm.SetTop(vh - static_cast<float>(frm.Height()));
            fs.at(140);
            // Without a band, the remaining four fields are not read.
            if (m_state->band) {
                std::string name = ZeileLesen(file);
                std::string key = ZeileLesen(file);
                std::string value = ZeileLesen(file);
                std::string size = ZeileLesen(file);
                fs.at(150);
                // The docking values apply only when the saved name equals the current band's Name
                // and the key field is "DockingArea"; otherwise the band keeps its state.
                if (m_state->band->GetProperty("Name").AsString() == name && key == "DockingArea") {
                    m_state->band->PutProperty("DockingArea", Variant(plat::Val(value)));
                    fs.at(160);
                    // The area is read back after it is set. A value of 1 or 2 restores the
                    // horizontal height, and any other value the vertical width, matching
                    // FormSpeichern.
                    double area = m_state->band->GetProperty("DockingArea").AsDouble();
                    if (area == 1 || area == 2)
                        m_state->band->PutProperty("DockedHorzHeight", Variant(plat::Val(size)));
                    else
                        m_state->band->PutProperty("DockedVertWidth", Variant(plat::Val(size)));
                }
            }
        }
        fs.at(170);
        // The result becomes true only here, once the file was read, whatever its version.
        result = true;
    } catch (...) {
        fs.fail();
    }
    return result;
}

void CFormPosition::FormSpeichern() {
    trace::Proc fs(kModule, "Sub FormSpeichern");
    try {
        fs.at(10);
        // WertPfad is checked before the settings flag. Benutzer is not checked; an empty user
        // only shortens the file name.
        if (m_state->wertPfad.empty()) return;
        fs.at(20);
        if (BenSpezSpeichern() == 0) return;
        fs.at(30);
        if (!m_state->m_childForm) plat::Raise(plat::errObjectNotSet);
        plat::Form& frm = *m_state->m_childForm;
        // A minimized form is not saved, so the file keeps the last size and position from before
        // it was minimized.
        if (frm.WindowState() == plat::vbMinimized) return;
        fs.at(40);
        std::string path = FileName();
        if (path.empty()) return;  // a name that would leave the folder is never written
        fs.at(50);
        const plat::NumberFormat format = plat::UserNumberFormat();
        std::vector<std::string> lines;
        // Each field goes on its own line. Sizes and positions are quoted text, so a comma
        // separator stays inside its field.
        lines.push_back(TextField("Version 1"));
        lines.push_back(TextField(SingleText(frm.Height(), format)));
        lines.push_back(TextField(SingleText(frm.Width(), format)));
        lines.push_back(TextField(SingleText(frm.Top(), format)));
        lines.push_back(TextField(SingleText(frm.Left(), format)));
        fs.at(60);
        if (m_state->band) {
            // The band fields are written in the order FormLaden reads them: name, the key
            // "DockingArea", the area, then one size.
            lines.push_back(ValueField(m_state->band->GetProperty("Name")));
            lines.push_back(TextField("DockingArea"));
            lines.push_back(ValueField(m_state->band->GetProperty("DockingArea")));
            fs.at(70);
            double area = m_state->band->GetProperty("DockingArea").AsDouble();
            if (area == 1 || area == 2)
                lines.push_back(ValueField(m_state->band->GetProperty("DockedHorzHeight")));
            else
                lines.push_back(ValueField(m_state->band->GetProperty("DockedVertWidth")));
        }
        fs.at(80);
        // The file is written in one call at the end, after every property has been read, so a
        // failing read leaves the file as it was.
        plat::Files().WriteAtomic(path, plat::ToCp1252Lines(lines));
    } catch (...) {
        fs.fail();
    }
}

// Runs from the resize notification that SetChildForm registers.
void CFormPosition::m_childForm_Resize() {
    trace::Proc fs(kModule, "Sub m_childForm_Resize");
    try {
        fs.at(10);
        if (!m_state->m_childForm) return;
        plat::Form& frm = *m_state->m_childForm;
        if (frm.WindowState() == plat::vbMinimized) return;
        fs.at(20);
        // Width and height above kSizeCap are cut down to it; a minimized form is left alone.
        if (frm.Width() > kSizeCap) frm.SetWidth(kSizeCap);
        fs.at(30);
        if (frm.Height() > kSizeCap) frm.SetHeight(kSizeCap);
    } catch (...) {
        fs.fail();
    }
}

// ------------------------------------------------------------------ automation

const automation::ClassInfo& CFormPosition::Class() const {
    // DefinedClass runs DefineCFormPosition, and the static keeps the resulting class info for
    // later calls.
    static const automation::ClassInfo& info = automation::DefinedClass(DefineCFormPosition, "CFormPosition");
    return info;
}

namespace {
using namespace automation;
CFormPosition& Self(Dispatchable& o) {
    return static_cast<CFormPosition&>(o);
}
void DefineCFormPosition() {
    // The static initialiser makes the definition run only once, even though both the Registrar
    // and Class() call it.
    static const bool done = [] {
        ClassDef d("CFormPosition");
        d.factory = [] { return std::make_shared<CFormPosition>(); };
        d.Let("ParentHwnd", 0x68030005, VarType::Long, [](Dispatchable& o, Args& a) {
            // The assigned value is the last argument of a property Let.
            int32_t v = a.back().AsLong();
            Self(o).SetParentHwnd(v);
            return Variant();
        });
        d.Set("ChildForm", 0x68030004, [](Dispatchable& o, Args& a) {
            Self(o).SetChildForm(a.back().AsObject());
            return Variant();
        });
        d.Set("Band", 0x68030003, [](Dispatchable& o, Args& a) {
            Self(o).SetBand(a.back().AsObject());
            return Variant();
        });
        d.Let("FormZusatzBezeichnung", 0x68030002, VarType::String, [](Dispatchable& o, Args& a) {
            Self(o).SetFormZusatzBezeichnung(a.back().AsString());
            return Variant();
        });
        d.Get("FormZusatzBezeichnung", 0x68030002, VarType::String,
              [](Dispatchable& o, Args&) { return Variant(Self(o).FormZusatzBezeichnung()); });
        d.Method("Positionieren", 0x60030006, VarType::Void, {{"Position", VarType::Long, true, true}},
                 [](Dispatchable& o, Args& a) {
                     std::optional<int32_t> p;
                     // A missing or Empty argument becomes nullopt, which Positionieren treats as
                     // posMitte.
                     if (!a.empty() && !a[0].IsEmpty()) p = a[0].AsLong();
                     Self(o).Positionieren(p);
                     return Variant();
                 });
        d.Let("Benutzer", 0x68030001, VarType::String, [](Dispatchable& o, Args& a) {
            Self(o).SetBenutzer(a.back().AsString());
            return Variant();
        });
        d.Let("WertPfad", 0x68030000, VarType::String, [](Dispatchable& o, Args& a) {
            Self(o).SetWertPfad(a.back().AsString());
            return Variant();
        });
        d.Method("FormSpeichern", 0x60030009, VarType::Void, {}, [](Dispatchable& o, Args&) {
            Self(o).FormSpeichern();
            return Variant();
        });
        TypeLib().Define(std::move(d));
        return true;
    }();
    (void)done;
}

// Registers when the library is loaded, so the type library is complete
// before any client looks at it.
const Registrar registrar([] { DefineCFormPosition(); });
}  // namespace

}  // namespace lodrin4
