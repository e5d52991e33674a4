// Seed inputs of the ini reader: settings files as the suite writes and reads
// them, in the forms the reader must take (quotes, blanks, repeated sections
// and keys, comments, line ends of both kinds, CP1252 text).
#include "harness.h"

std::vector<fuzz::Seed> fuzz::Seeds() {
    return {
        {"korvo.ini", "[Korvo]\r\nPfad=C:\\KORVO\r\nSprache=1\r\n\r\n[Datenbank]\r\nName=\"ko_grund.mdb\"\r\n"},
        {"deploy.ini", "[Deployment]\nWorkgroupPassword=Xq7#p\nScratchFolder=/var/tmp/lodrin\n"},
        {"repeated.ini", "; first wins\n[A]\nk=1\nk=2\n[a]\nK = ' drei '\n[B]\nk=\n=leer\n"},
        {"cp1252.ini", "[Benutzer]\r\nName=M\xFCller\r\nOrt=Z\xFCrich \x80\r\n[ Leer ]\r\n  schl\xFCssel  =  \"\"  \r\n"},
        {"broken.ini", "[ohne Ende\nkey=value\n]\n[x]]\n==\n[y]\n\"a\"=\"b\n"},
    };
}
