// Form placement: puts one form of a client at a corner or the centre of a
// parent window or of the primary screen, or where the same user last left it
// (per-user ".frt" form size file), keeps it inside the virtual screen, caps its
// size while it holds it, and saves its size and position when it ends.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "lodrin4/automation.h"
#include "lodrin4/export.h"

namespace lodrin4 {

class LODRIN4_API CFormPosition : public automation::Dispatchable {
public:
    CFormPosition();            // Class_Initialize
    ~CFormPosition() override;  // Class_Terminate
    CFormPosition(const CFormPosition&) = delete;
    CFormPosition& operator=(const CFormPosition&) = delete;
    const automation::ClassInfo& Class() const override;

    void SetParentHwnd(int32_t& value);
    // The form to place (a form object of the library); nullptr releases it; other objects: 13.
    void SetChildForm(const automation::ObjectRef& form);
    // Optional toolbar band: any object with Name, DockingArea, DockedHorzHeight, DockedVertWidth.
    void SetBand(const automation::ObjectRef& band);
    void SetFormZusatzBezeichnung(const std::string& value);
    std::string FormZusatzBezeichnung();
    // Position: a PosOrt value; omitted counts as posMitte.
    void Positionieren(std::optional<int32_t> position = std::nullopt);
    void SetBenutzer(const std::string& value);
    void SetWertPfad(const std::string& value);
    void FormSpeichern();

    // The form size file of the held form: folder, "\", form name, addition, user,
    // ".frt". Empty when no form is held or the name is unusable (a "/", "\" or
    // NUL in the form name, the addition or the user code would leave the folder).
    std::string FileName() const;

    static constexpr double kSizeCap = 32768.0;

private:
    bool FormLaden();
    void m_childForm_Resize();
    void Release();

    // The parent window, the form and band held, the file name's parts,
    // defined by the library alone: a program built against it does not
    // depend on its layout.
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace lodrin4
