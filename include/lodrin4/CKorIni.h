// The suite's settings object: keeps the program directory, reads "korvo.ini"
// from it into its properties, fetches the suite's SQL Server connection
// strings from the outside connection-string component, and serves as the
// settings object of the whole program.
//
// Published through the automation layer as the global class "CKorIni".
//
// An object becomes the program's shared settings object when
// KoGlbProgrammVerzeichnis is assigned on it; that needs the object to be owned
// by a std::shared_ptr (as every object made by the automation layer or
// CKorIni::New is).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "lodrin4/automation.h"
#include "lodrin4/export.h"

namespace lodrin4 {

class LODRIN4_API CKorIni : public automation::Dispatchable {
public:
    using Long = int32_t;
    using Integer = int16_t;

    // The outside connection-string component: created by its class id, used
    // through the interface below (its first method looks a connection string
    // up by name, its second hands it the master-data and program directories).
    static constexpr const char* kConnStrClsid = "{17B7F0B0-A892-4F81-9827-5EA8C947C4C1}";
    static constexpr const char* kConnStrIid = "3AA24898-87B1-4926-8E3C-FFFB946363EB";

    CKorIni();             // Class_Initialize
    ~CKorIni() override;
    CKorIni(const CKorIni&) = delete;
    CKorIni& operator=(const CKorIni&) = delete;
    static std::shared_ptr<CKorIni> New() { return std::make_shared<CKorIni>(); }
    const automation::ClassInfo& Class() const override;

    // ---- public fields (read and written directly; no trace) ----
    Long gDbDelay = 0;
    Integer gPosVMode = 0;
    Integer gPosVOverlap = 0;
    Integer gPosVRows = 0;
    Integer gBenSpezSpeichern = 0;
    Integer gPageBreakZeiele = 0;
    Integer gPageBreakTotale = 0;
    Integer gPageBreakAbschnitt = 0;
    Integer gPageBreakUnterstrichCheck = 0;
    Integer gPageBreakNeueSeiteTotal = 0;
    Integer gPositionAbstand = 0;
    Integer gDokBezDokKopfAusrichten = 0;
    std::string gDolmetConnStr;  // never shown, traced or logged
    bool gAdrFensterImport = false;
    bool gVarianteRusko = false;

    // ---- properties (traced get and let) ----
    std::string gDiversDir();
    void gDiversDir(const std::string& v);
    std::string gRapportDir();
    void gRapportDir(const std::string& v);
    std::string gSIADir();
    void gSIADir(const std::string& v);
    std::string gLogoDir();
    void gLogoDir(const std::string& v);
    std::string gVeravuvDir();
    void gVeravuvDir(const std::string& v);
    // Stores the program directory, reads "korvo.ini" from it, fetches the
    // connection strings (once per object) and makes this object gKorIni.
    void KoGlbProgrammVerzeichnis(const std::string& v);
    std::string gProgDir();
    void gProgDir(const std::string& v);  // stores only: reads nothing
    std::string gProjektDir();
    void gProjektDir(const std::string& v);
    std::string gStammDir();
    void gStammDir(const std::string& v);
    std::string gBitMapDir();
    void gBitMapDir(const std::string& v);
    std::string gDokumentDir();
    void gDokumentDir(const std::string& v);
    Long gWsSendTimeOut();
    void gWsSendTimeOut(Long v);
    Long gWsSendDelay();
    void gWsSendDelay(Long v);
    Long gWsWorkDelay();
    void gWsWorkDelay(Long v);
    bool gIsKorvoEF();
    void gIsKorvoEF(bool v);
    std::string gConnectionStringKorvoMaster();
    void gConnectionStringKorvoMaster(const std::string& v);
    std::string gConnectionStringKorvoMasterMobil();
    void gConnectionStringKorvoMasterMobil(const std::string& v);
    std::string gConnectionStringMaster();
    void gConnectionStringMaster(const std::string& v);

    // The administrator connection string of the normal or the mobile mode,
    // fetched on first request and cached while not empty.
    std::string GetConnectionStringMasterAdmin(bool isMobilModus);

    // Reads "korvo.ini" of the program directory into the properties; true
    // when the file was there and every row was read.
    bool ReadIni();

private:
    void ReadConnectionStrings();
    std::string FetchAdmin(bool mobil);

    // What lies behind the properties and the connection strings, defined by
    // the library alone: a program built against it does not depend on its layout.
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace lodrin4
