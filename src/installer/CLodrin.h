// The installer object as Lodrin4's own code and its tests see it: the
// published class (lodrin4/CLodrin.h) and what an object holds, with the
// handlers of its held objects' events and the steps of KapKopieren.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "installer/ExtractFileFromCab.h"
#include "lodrin4/CLodrin.h"
#include "platform/files.h"

namespace lodrin4 {

class CKoInfo;
class CKorZip;
struct KopierLauf;

// How long a run waits for another installation of the suite to end.
constexpr uint32_t kSperreWartezeitMs = 30000;
// The suite's lock file in the master-data directory.
constexpr const char* kSperrdatei = "Lodrin4.lck";

// Kept out of the library's surface, although the class that holds it is published.
struct __attribute__((visibility("hidden"))) CLodrin::State {
    // The state of an object.
    static State& Of(CLodrin& objekt) { return *objekt.m_state; }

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
    // One chapter of the loop; false when the copy is to end here (a cancel).
    bool KapitelInstallieren(KopierLauf& lauf);
    // The extra files of one language set of an installed chapter; false on a cancel.
    bool Zusatzdateien(KopierLauf& lauf);
    // The chapter's line in the error file, which the first failure creates.
    void Fehlerzeile(KopierLauf& lauf);
    // One line in the error file, which the first one creates.
    void Fehlereintrag(KopierLauf& lauf, const std::string& zeile);
    // Whether a picture archive stands in the year folder as a regular file
    // under its own name (others may write there: a link is not read);
    // otherwise it is listed in the error file as not installed.
    bool Bildarchiv(KopierLauf& lauf, const std::string& archiv);
    // After the chapter loop: the year databases, the picture archives and the
    // closing steps.
    void JahresdatenUndBilder(KopierLauf& lauf);
    // Ends the copy early: closes the info window and opens an error file of the run.
    void KopierenAbbrechen(KopierLauf& lauf);

    // ---- before the lists are renewed (the run of Main)
    // Guesses from the delivered list (the renewal makes the year's chapter
    // list of it) which members of the delivery's archive the copy of the
    // version year will ask for, in what order, and has the archive's cache
    // begin the folders that this order takes far out of theirs on its
    // threads: they are unpacked while the lists are renewed. Silent and out
    // of the trace: without a guess the copy goes as it always did.
    // KapKopieren goes on with the cache for the same year, archive and
    // scratch folder, and drops it otherwise.
    void Vorausschauen(int16_t versJahr);
    struct Vorab {
        int16_t versJahr = 0;
        std::string sprachOrdner, archivName, scratchFolder;
        CabCache cabs;
    };
    std::unique_ptr<Vorab> mVorab;

    // ---- one installation at a time per suite (the run of Main)
    // While another installation holds the suite's lock: waits for it at most
    // kSperreWartezeitMs by the program's clock, with a line in the info
    // window, which is closed again; Esc asks whether to cancel, as during the
    // copy. True once the lock is taken. False when the user cancelled
    // (mKopierende Abgebrochen) or the time ran out, which ends as a copy
    // whose chapter list is in use: the box of text 2851 (mKopierende
    // Vorzeitig); also after a run-time error.
    bool InstallationAbwarten(plat::LockFile& sperre);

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
