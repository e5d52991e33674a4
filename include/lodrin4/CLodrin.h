// The installer object of Lodrin4: renews the suite's catalogue lists
// (KvKapLstErneuern), installs the catalogue of one version year
// (KapKopieren) and sets the suite's reorganisation flag (SetReorgFlag).
//
// Published through the automation layer as the creatable class "CLodrin"
// (ProgID "Lodrin4.CLodrin"); every object has its own abort flag, info
// window object, zip object and count of the zip object's progress events.
//
//     auto installer = std::make_shared<CLodrin>();
//     installer->KvKapLstErneuern();
//     int16_t jahr = 2012;
//     installer->KapKopieren(jahr);
//     installer->SetReorgFlag();
#pragma once
#include <cstdint>
#include <memory>

#include "lodrin4/automation.h"
#include "lodrin4/export.h"

namespace lodrin4 {

class LODRIN4_API CLodrin : public automation::Dispatchable {
public:
    CLodrin();             // Class_Initialize
    ~CLodrin() override;   // Class_Terminate
    CLodrin(const CLodrin&) = delete;
    CLodrin& operator=(const CLodrin&) = delete;
    const automation::ClassInfo& Class() const override;

    // ---- the published methods
    void KapKopieren(int16_t& pVersJahr);
    void KvKapLstErneuern();
    void SetReorgFlag();

    // ---- not published (no member of the type library): how the last
    // KapKopieren ended, for the program's exit status. A run-time error is
    // not among them: the error trace tells of it.
    enum class Kopierende {
        Gelaufen,      // ran to its end (chapters that failed are in the error file)
        Vorzeitig,     // stopped at one of its early stops with a box, or a year database was not installed
        Abgebrochen,   // the user cancelled
    };
    Kopierende LetztesKopierende() const;

    // What an object holds (its abort flag, the info window and zip object it
    // holds with their event connections, the count of the zip object's
    // progress events, how the last KapKopieren ended), defined by the library
    // alone: a program built against it can name it but not look inside, and
    // does not depend on its layout.
    struct State;

private:
    std::unique_ptr<State> m_state;
};

}  // namespace lodrin4
