// The suite's dialog texts: texts by number in the dialog language from the
// base dialog database ("ko_grund.mdb", DgText) and the additional one
// ("ko_korvo.mdb", DzText), with German as the fallback. Both databases are
// opened at the first text request and stay open until DiaSchliessen or the
// end of the object.
//
// Published through the automation layer as the global class "CDialog"
// (module file name "CKoDialog" on the error trace).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "lodrin4/automation.h"
#include "lodrin4/export.h"

namespace lodrin4 {

class LODRIN4_API CDialog : public automation::Dispatchable {
public:
    using Integer = int16_t;
    using Long = int32_t;

    // The dialog table, its key index and columns. The language column's
    // name is this program's own choice.
    static constexpr const char* kTable = "GText";
    static constexpr const char* kIndex = "PrimaryKey";
    static constexpr const char* kNrColumn = "Nr";
    static constexpr const char* kLanguageColumn = "Sprache";
    static constexpr const char* kTextColumn = "Txt";

    CDialog();            // Class_Initialize
    ~CDialog() override;  // Class_Terminate
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;
    const automation::ClassInfo& Class() const override;

    void DiaZusDbName(const std::string& v);
    std::string DiaZusDbName();
    void DiaGrndDbName(const std::string& v);
    std::string DiaGrndDbName();
    void gDSprache(Integer v);
    Integer gDSprache();
    void DSprachNummer(bool v);
    bool DSprachNummer();

    // The text of a number from the additional / the base dialog database.
    std::string DzText(const Long& TxtNr);
    std::string DgText(const Long& TxtNr);
    // Closes both databases; the next text request opens them again.
    void DiaSchliessen();

private:
    bool IniDlgDb(std::string& grndDbName, std::string& zusDbName);
    void GetSpracheAusIni();
    std::string Text(const Long& TxtNr, bool zusatz);

    // The settings of the object and its two open dialog databases with their
    // text tables, defined by the library alone: a program built against it
    // does not depend on its layout.
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace lodrin4
