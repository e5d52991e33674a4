// CKorZip: a zip archive behind a few properties, one call that unpacks it,
// one that lists it, and the event FileStatus for every unpacked file, through
// which the holder can stop the unpacking.
//
//     auto zip = std::make_shared<lodrin4::CKorZip>();   // or CreateObject("Lodrin4.CKorZip")
//     zip->Advise([](const automation::EventInfo& e, automation::Args& a) {
//         if (e.name == "FileStatus") a[6] = automation::Variant(true);   // pAbort: stop after this file
//     });
//     zip->ZielPfad("/data/ka_12/ZOVOBld");              // stored with "\" appended
//     zip->ZipDateiName("/data/ka_12/ZOVOBld/ZOVOBld.zip");
//     zip->DateiNamenAuswahl("*");
//     bool ok = zip->ZIPDateiEntpacken();                  // False when the component reported an error
//
// Every member reports to the error trace under the module "CKorZip" and never
// lets an error reach its caller.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "lodrin4/automation.h"
#include "lodrin4/export.h"

namespace lodrin4 {

class LODRIN4_API CKorZip : public automation::Dispatchable {
public:
    CKorZip();             // Class_Initialize
    ~CKorZip() override;   // Class_Terminate
    CKorZip(const CKorZip&) = delete;
    CKorZip& operator=(const CKorZip&) = delete;
    const automation::ClassInfo& Class() const override;

    void ZipDateiName(const std::string& value);
    std::string ZipDateiName();
    void DateiNamenAuswahl(const std::string& value);
    std::string DateiNamenAuswahl();
    void KomprimierungsGrad(int32_t value);
    int32_t KomprimierungsGrad();
    std::string DateiTrennZeichen();
    // Stored with "\" appended unless empty or already ending in "\".
    void QuellPfad(const std::string& value);
    std::string QuellPfad();
    void ZielPfad(const std::string& value);
    std::string ZielPfad();
    void DateienUeberschreiben(bool value);
    bool DateienUeberschreiben();

    // Unpack and list: True when the component reported no Error since its
    // last ProcessStarted.
    bool ZIPDateiEntpacken();
    bool ZipDateiInhaltLesen();
    // The names the component listed: 1 to the count; 0 and above the count "".
    int32_t AnzahDateienInZipDatei();
    std::string GetDateiInZipDatei(int32_t Index);

private:
    bool ZipAuflisten();
    bool ZipEntpacken();
    // The zip component's reports.
    void mZip_ProcessStarted();
    void mZip_Error(int32_t ErrorCode, const std::string& ErrorDesc);
    void mZip_FileInfo(const std::string& sFileName);
    void mZip_FileStatus(const std::string& sFileName, int32_t lSize, int32_t lCompressedSize, double FilePercent,
                         double TotalPercent, bool bFileCompleted, bool& pAbort);

    // The properties, the names listed, the count of the component's errors and
    // the zip component with its connection to the four handlers above, defined
    // by the library alone: a program built against it does not depend on its layout.
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace lodrin4
