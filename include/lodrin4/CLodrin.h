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
#include <string>

#include "lodrin4/automation.h"
#include "lodrin4/export.h"

namespace lodrin4 {

class CKoInfo;
class CKorZip;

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
    Kopierende LetztesKopierende() const { return mKopierende; }

private:
    friend struct CLodrinPruefzugang;   // tests look at the private state and call the handlers

    // ---- handlers of the held objects' events
    // Esc in the info window: asks whether to cancel; Yes sets the abort flag.
    void mInfo_InfoAbbrechen();
    // Progress of the zip object: counts the events of the object's life, shows
    // every tenth file in the info window and hands a set abort flag back.
    void mZip_FileStatus(const std::string& sFileName, int32_t lSize, int32_t lCompressedSize, double FilePercent,
                         double TotalPercent, bool bFileCompleted, bool& pAbort);

    // Holds another zip object (or none), moving the event connection to it.
    void ZipHalten(std::shared_ptr<CKorZip> zip);

    // ---- the steps of KapKopieren, over the state of one call
    struct KopierLauf;
    // One chapter of the loop; false when the copy is to end here (a cancel).
    bool KapitelInstallieren(KopierLauf& lauf);
    // The extra files of one language set of an installed chapter; false on a cancel.
    bool Zusatzdateien(KopierLauf& lauf);
    // The chapter's line in the error file, which the first failure creates.
    void Fehlerzeile(KopierLauf& lauf);
    // After the chapter loop: the year databases, the picture archives and the
    // closing steps.
    void JahresdatenUndBilder(KopierLauf& lauf);
    // Ends the copy early: closes the info window and opens an error file of the run.
    void KopierenAbbrechen(KopierLauf& lauf);

    std::string mZipInfoText;
    bool mAbbruch = false;
    int32_t mZipStatusAnzahl = 0;
    std::shared_ptr<CKoInfo> mInfo;
    int mInfoCookie = 0;
    std::shared_ptr<CKorZip> mZip;
    int mZipCookie = 0;
    Kopierende mKopierende = Kopierende::Gelaufen;
};

}  // namespace lodrin4
