// The settings object as Lodrin4's own code uses it: the published class
// (lodrin4/CKorIni.h), the program's shared instance and the rewrite of the
// connection strings.
#pragma once
#include <memory>
#include <string>

#include "lodrin4/CKorIni.h"

namespace lodrin4 {

// The state of a settings object behind its properties (the directories, the
// network values) and of its connection strings, which carry the database
// login and are held in memory only.
struct CKorIni::State {
    std::string diversDir, rapportDir, siaDir, logoDir, veravuvDir;
    std::string progDir, projektDir, stammDir, bitMapDir, dokumentDir;
    Long wsSendTimeOut = 0, wsSendDelay = 0, wsWorkDelay = 0;
    bool isKorvoEF = false;
    std::string connKorvoMaster, connKorvoMasterMobil, connMaster;
    std::string driverVersion;
    std::string adminCache, adminCacheMobil;
    bool connFetched = false;
};

// The shared settings object: the object on which KoGlbProgrammVerzeichnis was
// assigned last; before any assignment an unread object created on first use.
CKorIni& gKorIni();
std::shared_ptr<CKorIni> gKorIniRef();
// Tests: forget the shared settings object.
void ResetgKorIni();

// The rewrite of an answer of the connection-string component into an ODBC
// connection string for the given driver version: empty stays empty; otherwise
// "Driver={SQL Server Native Client <version>};" in front, and the keywords
// "User Id" and "Password" (exact case, in keyword position: at the start or
// after ";", before "=") become "Uid" and "Pwd". Values are never touched.
std::string RewriteConnectionString(const std::string& s, const std::string& driverVersion);

}  // namespace lodrin4
