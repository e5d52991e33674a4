// The suite's small user-interface service: message boxes titled "KORVO", the
// yes/no question, the hourglass, the box for unforeseen errors, centring and
// keeping forms on the screen, the focus, and the info window with its cancel
// event InfoAbbrechen and closing event IfoEnde.
//
// Events go to the holder through automation::Dispatchable::Advise, synchronously:
//
//     auto info = std::make_shared<CKoInfo>();
//     info->Advise([&](const automation::EventInfo& e, automation::Args&) {
//         if (e.name == "InfoAbbrechen") ...;   // Esc in the info window
//     });
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "lodrin4/automation.h"
#include "lodrin4/export.h"

namespace lodrin4 {

class LODRIN4_API CKoInfo : public automation::Dispatchable {
public:
    CKoInfo();  // Class_Initialize
    ~CKoInfo() override;
    CKoInfo(const CKoInfo&) = delete;
    CKoInfo& operator=(const CKoInfo&) = delete;
    const automation::ClassInfo& Class() const override;

    bool InfoAbbrechen();
    void SetInfoAbbrechen(bool value);

    // The four boxes (not traced; errors inside them are ignored).
    void IBox(const std::string& sbtxt, const std::string& sbtitel);
    void EBox(const std::string& sbtxt, const std::string& sbtitel);
    void Wbox(const std::string& sbtxt, const std::string& sbtitel);
    bool QBox(const std::string& sbtxt, const std::string& sbtitel, bool NeinDefault = false);

    void Uhrmaus();
    void ResetMaus();
    void outscreen(const automation::ObjectRef& a_frm);

    // Optional arguments: Empty counts as omitted.
    void infoup(const std::string& infostr, const automation::Variant& pcaption = automation::Variant(),
                const automation::Variant& phwnd = automation::Variant());
    void InfoNotTopMost();
    void Infodown();

    void centerOnHwnd(int32_t pParentHwnd, const automation::ObjectRef& pfrm);
    void centerOnMDI(const automation::ObjectRef& ref_frm, const automation::ObjectRef& pos_frm);
    void centerOnObject(const automation::ObjectRef& pobj, const automation::ObjectRef& pfrm);
    void ErrInfo(int16_t ErrNo, int32_t Zeilennr, const std::string& errtxt, const std::string& fnam);
    void SetFcs(const automation::ObjectRef& ctrl);
    void center(const automation::ObjectRef& ref_frm, const automation::ObjectRef& pos_frm);

    // The object's own info window (a form object), or nullptr.
    automation::ObjectRef InfoForm() const;

    // The title of the boxes when none is given.
    static constexpr const char* kDefaultTitle = "KORVO";
    // The text ErrInfo shows (lines broken with CR LF).
    static std::string ErrInfoText(int16_t ErrNo, int32_t Zeilennr, const std::string& errtxt,
                                   const std::string& fnam);

private:
    void Box(const std::string& sbtxt, const std::string& sbtitel, int style);
    void m_InfoForm_Load();
    void m_InfoForm_InfoAbbrechen();

    // The cancel flag and the info window the object drives, defined by the
    // library alone: a program built against it does not depend on its layout.
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace lodrin4
